// Animated drawing of the shape kinds through the renderer's facade: the
// snapshot in the original state, the current geometry and formats
// otherwise; callout rectangles, the freeform's turned bound, and the
// picture's attributes and bullet centres. (The general shape draws
// without the facade: pd_shape_general.cc, so that what links general
// shapes alone need not link the renderer.)
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"
#include "documentshare/image/gem_point.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"

namespace {

constexpr unsigned char kFlipH = CPDShape::kFlagFlipH;
constexpr unsigned char kFlipV = CPDShape::kFlagFlipV;

// A shape without a document counts as below 100, which sends InflateByRotationXP to the base
// bound. CalculateRealDrawingRect tests for the document beforehand, because false here would
// otherwise pick the early callout rule.
bool OriginalVersionFrom100(CPDShape& shape) {
  CPDDocument* doc = shape.GetPDDocument();
  return doc != nullptr && doc->GetOriginalDocVersion() >= 100;
}

}  // namespace

// ---- picture and media -----------------------------------------------------------------

void CPDShapePicture::DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim,
                             CPDWbPage* page) {
  // The point argument is unused: position, size and rotation come from the frame BeginDrawXP
  // returns. A side of 0 ends the draw, so a 300 x 0 picture shows nothing.
  const AnimFrame f = BeginDrawXP(original, anim);
  if (!f.draw || f.size.cx == 0 || f.size.cy == 0) return;
  // The centre is that of the animated frame. At position 100 a width of 51 gives 100 + 25 = 125,
  // the odd unit being dropped.
  tagPDPoint centre{f.position.x + (f.size.cx >> 1), f.position.y + (f.size.cy >> 1)};
  const unsigned char flag = GetShapeFlag();
  // Fill, line and shadow are fetched alike for both values of original, where the preset kinds
  // pass it to FillXP, LineXP and ShadowXP. The float argument is 0 when the picture has a
  // paragraph and 1 when it has none; CPDShapePicture::Draw passes 0 in that place.
  PDShapeRendererOrNone().RenderPDShapePicture(context, this, f.position, f.size, GetCPDFillFormat(page), GetCPDStrokeLineFormat(page),
                               GetCPDShadowFormat(page), GetPDDocument(), page, m_pParagraph != nullptr ? 0.0f : 1.0f,
                               f.rotation, &centre, flag & kFlipH, flag & kFlipV);
}

tagPDPoint CPDShapePicture::CalcOrgAnimCenter(tagPDAnimObject* anim) {
  // With no anim object, or at the whole or shape level, the shape's own centre applies. At other
  // levels a negative first selects the paragraph and 0 or more the text unit. If the selected one
  // is missing, the result is an empty point, not an error, so callers cannot tell it from a real
  // centre there.
  if (anim == nullptr || anim->level == PDANIM_LEVEL_WHOLE || anim->level == PDANIM_LEVEL_SHAPE) {
    return CPDShape::CalcOrgAnimCenter(anim);
  }
  if (anim->first < 0) {
    return m_pParagraph != nullptr ? PDTextBoxAnimOps().ParagraphOrgAnimCenter(*m_pParagraph) : tagPDPoint{};
  }
  return m_pTextUnit != nullptr ? PDTextBoxAnimOps().TextUnitOrgAnimCenter(*m_pTextUnit) : tagPDPoint{};
}

tagPDPoint CPDShapePicture::CalcCurAnimCenter(tagPDAnimObject* anim) {
  // The branches must match CalcOrgAnimCenter, or the original and current centres of one anim
  // object would be taken from different things.
  if (anim == nullptr || anim->level == PDANIM_LEVEL_WHOLE || anim->level == PDANIM_LEVEL_SHAPE) {
    return CPDShape::CalcCurAnimCenter(anim);
  }
  if (anim->first < 0) {
    return m_pParagraph != nullptr ? PDTextBoxAnimOps().ParagraphCurAnimCenter(*m_pParagraph) : tagPDPoint{};
  }
  return m_pTextUnit != nullptr ? PDTextBoxAnimOps().TextUnitCurAnimCenter(*m_pTextUnit) : tagPDPoint{};
}

void CPDShapePicture::ResetPictureAtrr(uint32_t value, uint8_t fields) {
  m_bChangingContrast = 0;
  // The three attributes are saved together, before the first change only, so a later change
  // cannot replace them with animated values. WriteKindData puts them back into the record. Fields
  // without bits 0x01, 0x02 and 0x08 save nothing.
  if ((fields & 0x0B) != 0 && !m_bAttrsChanged) {
    m_storedAttrs[0] = m_pic.mode;
    m_storedAttrs[1] = m_pic.brightness;
    m_storedAttrs[2] = m_pic.contrast;
    m_bAttrsChanged = true;
  }
  // The bits are tested independently and share one value: fields 0x03 with value 40 sets contrast
  // and brightness to 40. Just the low 8 bits are kept, so 300 becomes 44. Mode also gains bit
  // 0x10, so a value of 2 is held as 0x12.
  if ((fields & 0x01) != 0) m_pic.contrast = static_cast<uint8_t>(value);
  if ((fields & 0x02) != 0) m_pic.brightness = static_cast<uint8_t>(value);
  if ((fields & 0x08) != 0) m_pic.mode = static_cast<uint8_t>(value | 0x10);
}

uint32_t CPDShapePicture::GetCurPictureAtrr(uint8_t field) {
  // One attribute is returned per call, and the lowest bit wins: 0x03 gives the contrast. Mode
  // needs bits 0x01, 0x02 and 0x04 clear, so 0x0C gives 0, which a caller cannot tell from an
  // attribute whose value is 0.
  if ((field & 0x01) != 0) return m_pic.contrast;
  if ((field & 0x02) != 0) return m_pic.brightness;
  if ((field & 0x04) == 0 && (field & 0x08) != 0) return m_pic.mode;
  return 0;
}

void CPDShapeMedia::DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim,
                           CPDWbPage* page) {
  const AnimFrame f = BeginDrawXP(original, anim);
  if (!f.draw || f.size.cx == 0 || f.size.cy == 0) return;
  // Unlike a picture, media are drawn from position and size alone; the frame's rotation and the
  // flip flags are not passed on.
  PDShapeRendererOrNone().RenderPDShapeMedia(context, this, f.position, f.size, GetCPDFillFormat(page), GetCPDStrokeLineFormat(page),
                             GetCPDShadowFormat(page), GetPDDocument(), page);
}

// ---- preset kinds -----------------------------------------------------------------------

void CPDShapeAutoBoxedShape::DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim,
                                    CPDWbPage* page) {
  const AnimFrame f = BeginDrawXP(original, anim);
  if (!f.draw || f.size.cx == 0 || f.size.cy == 0) return;
  const tagPDPoint centre = Centroid(&f.position, &f.size);
  const unsigned char flag = GetShapeFlag();
  // This kind has no adjust values, hence the count of 0 with a null list. The original state
  // reaches the formats through the XP getters, so geometry and formats are asked for in the same
  // state.
  PDShapeRendererOrNone().RenderPDShapeAutoShape(context, m_kind.autoShapeType, 0, nullptr, static_cast<unsigned short>(f.rotation),
                                 centre, f.position, f.size, flag & kFlipH, flag & kFlipV, FillXP(original, page),
                                 LineXP(original, page), ShadowXP(original, page), ThreeDXP(original, page),
                                 GetPDDocument(), page, GetCPDTextBox(page), nullptr);
}

void CPDShapeAutoShape::DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim,
                               CPDWbPage* page) {
  const AnimFrame f = BeginDrawXP(original, anim);
  if (!f.draw || f.size.cx == 0 || f.size.cy == 0) return;
  const tagPDPoint centre = Centroid(&f.position, &f.size);
  const unsigned char flag = GetShapeFlag();
  // The renderer also gets the original size, next to the animated one in f.size. It is passed by
  // address, so the local has to outlive the call below.
  tagPDSize snapshot = GetOrgSize();
  // The record's count may be set before SetExtraData supplies the values; without a buffer 0 is
  // passed, so count and pointer agree.
  const unsigned char count = m_pAdjust != nullptr ? m_kind.adjustCount : 0;
  PDShapeRendererOrNone().RenderPDShapeAutoShape(context, m_kind.autoShapeType, count, m_pAdjust, static_cast<unsigned short>(f.rotation),
                                 centre, f.position, f.size, flag & kFlipH, flag & kFlipV, FillXP(original, page),
                                 LineXP(original, page), ShadowXP(original, page), ThreeDXP(original, page),
                                 GetPDDocument(), page, GetCPDTextBox(page), &snapshot);
}

tagPDRect CPDShapeAutoShape::GetCurDrawingRectXP(unsigned char withSkew) {
  tagPDRect r{};
  // The rectangle is widened before CurDrawingRectFrom works on it, so whatever that adds starts
  // from the leader points and not from the bare frame.
  CalculateRealDrawingRect(r);
  return CurDrawingRectFrom(r, withSkew);
}

void CPDShapeAutoShape::CalculateRealDrawingRect(tagPDRect& rect) {
  const tagPDPoint p = GetShapePosition();
  const tagPDSize s = GetShapeSize();
  rect = {p.x, p.y, p.x + s.cx, p.y + s.cy};
  // Half the size is added on each side, doubling both dimensions: position (100, 100) with size
  // 200 x 80 gives left 0, top 60, right 400, bottom 220. This needs no document, so it comes
  // before the document test.
  if (m_kind.autoShapeType == 60) {
    rect.left -= s.cx / 2;
    rect.right += s.cx / 2;
    rect.top -= s.cy / 2;
    rect.bottom += s.cy / 2;
    return;
  }
  // Which value is x and which is y depends on the document's version, so without a document the
  // plain frame is kept.
  if (GetPDDocument() == nullptr) return;
  if (OriginalVersionFrom100(*this)) {
    CalculateForCalloutXML(rect);
  } else {
    CalculateForCallout(rect);
  }
}

namespace {

// The callout types and the leader points (x index, y index) of each rule.
struct CalloutRule {
  // The exact number of values the rule expects. Each index in leaders must be below it, since
  // ApplyCallout indexes its values with them unchecked.
  unsigned char adjustments;
  std::vector<std::pair<int, int>> leaders;
};

const CalloutRule* EarlyRule(unsigned char type) {
  // Here the values run x, y, x, y. The tables are built on the first call and shared afterwards,
  // so the returned pointers stay valid.
  static const CalloutRule four{4, {{0, 1}, {2, 3}}};
  static const CalloutRule six{6, {{0, 1}, {2, 3}, {4, 5}}};
  static const CalloutRule eight{8, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}};
  switch (type) {
    case 109: case 110: case 113: case 114: case 117: case 118: case 121: case 122:
      return &four;
    case 111: case 115: case 119: case 123:
      return &six;
    case 112: case 116: case 120: case 124:
      return &eight;
    default:
      return nullptr;
  }
}

const CalloutRule* XmlRule(unsigned char type) {
  // Here y comes before x, so each pair is swapped against EarlyRule. The types shift too: 110 has
  // four values there and six here, and 112, 116, 120 and 124 have no rule here. Mixing up the
  // tables would fail the count test or swap the axes.
  static const CalloutRule four{4, {{1, 0}, {3, 2}}};
  static const CalloutRule six{6, {{1, 0}, {3, 2}, {5, 4}}};
  static const CalloutRule eight{8, {{1, 0}, {3, 2}, {5, 4}, {7, 6}}};
  switch (type) {
    case 109: case 113: case 117: case 121:
      return &four;
    case 110: case 114: case 118: case 122:
      return &six;
    case 111: case 115: case 119: case 123:
      return &eight;
    default:
      return nullptr;
  }
}

void ApplyCallout(const CalloutRule* rule, unsigned char count, const int32_t* values, size_t available,
                  tagPDRect& rect) {
  // The count must equal the rule's, and the buffer must really hold that many values; otherwise
  // the rectangle is left as it came in.
  if (rule == nullptr || count != rule->adjustments || values == nullptr || available < count) return;
  std::vector<float> a(count);
  for (unsigned char i = 0; i < count; ++i) a[i] = ConvertPDAdjustmentToPPTAdjustment(values[i]);
  // The subtraction is done in 64 bits, since the difference of two 32-bit edges may not fit in
  // 32.
  const int64_t w = static_cast<int64_t>(rect.right) - rect.left, h = static_cast<int64_t>(rect.bottom) - rect.top;
  // The frame's corners join the leader points, so a leader that ends inside the frame does not
  // shrink the rectangle.
  std::vector<tagPOINT> points{{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom},
                               {rect.left, rect.bottom}};
  for (const auto& [i, j] : rule->leaders) {
    // A converted value is a share of the width or height, measured from the left or top edge.
    // With left 100 and width 200, 1.5 gives 100 + 300 = 400, beyond the right edge at 300; -0.5
    // gives 0.
    points.push_back({PDRound<int32_t>(rect.left + PDRound<int64_t>(static_cast<double>(w) * a[i])),
                      PDRound<int32_t>(rect.top + PDRound<int64_t>(static_cast<double>(h) * a[j]))});
  }
  const tagPOINT lo = MinimumPoint(points.data(), static_cast<int>(points.size()));
  const tagPOINT hi = MaximumPoint(points.data(), static_cast<int>(points.size()));
  rect = {lo.x, lo.y, hi.x, hi.y};
}

}  // namespace

void CPDShapeAutoShape::CalculateForCallout(tagPDRect& rect) {
  // The size is held in bytes, so it is divided by 4 to get the number of values.
  ApplyCallout(EarlyRule(m_kind.autoShapeType), m_kind.adjustCount, m_pAdjust, m_nAdjustSize / 4, rect);
}

void CPDShapeAutoShape::CalculateForCalloutXML(tagPDRect& rect) {
  ApplyCallout(XmlRule(m_kind.autoShapeType), m_kind.adjustCount, m_pAdjust, m_nAdjustSize / 4, rect);
}

// ---- point-list kinds -----------------------------------------------------------------------

void CPDShapeAutoPolyline::DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim,
                                  CPDWbPage* page) {
  const AnimFrame f = BeginDrawXP(original, anim);
  if (!f.draw) return;
  // A current frame is skipped only if both sides are below 30: 29 x 29 is dropped, 500 x 0 is
  // drawn. Testing for a zero side, as the preset kinds do, would lose straight horizontal and
  // vertical lines.
  if (original == 0 && f.size.cx < 30 && f.size.cy < 30) return;
  const tagPDPoint centre = Centroid(&f.position, &f.size);
  const unsigned char flag = GetShapeFlag();
  tagDMatrix matrix{};
  // The matrix belongs to the current state only; in the original state the renderer gets null in
  // its place.
  if (original == 0) matrix = DMatrixGet(anim);
  const unsigned short count = m_pPoints != nullptr ? m_kind.pointCount : 0;
  PDShapeRendererOrNone().RenderPDShapeAutoPolyline(context, count, m_pPoints, static_cast<unsigned short>(f.rotation), centre,
                                    f.position, f.size, flag & kFlipH, flag & kFlipV, LineXP(original, page),
                                    ShadowXP(original, page), ThreeDXP(original, page), GetPDDocument(),
                                    original == 0 ? &matrix : nullptr);
}

void CPDShapeAutoFreeform::DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim,
                                  CPDWbPage* page) {
  const AnimFrame f = BeginDrawXP(original, anim);
  if (!f.draw) return;
  if (original == 0 && f.size.cx < 30 && f.size.cy < 30) return;
  const tagPDPoint centre = Centroid(&f.position, &f.size);
  const unsigned char flag = GetShapeFlag();
  tagDMatrix matrix{};
  if (original == 0) matrix = DMatrixGet(anim);
  // Count, points and types must all come from the same list. The early and the current list may
  // differ in length, so a count from one with points from the other could read past the end.
  const bool current = UsesCurrentList();
  // The count becomes 0 when the chosen list has no points. The 16-bit cast loses nothing only
  // while m_nCurCount stays within kMaxCurrentPoints.
  const unsigned short count = static_cast<unsigned short>(current ? (m_pCurPoints != nullptr ? m_nCurCount : 0)
                                                                   : (m_pPoints != nullptr ? m_kind.pointCount : 0));
  PDShapeRendererOrNone().RenderPDShapeAutoFreeform(
      context, count, current ? m_pCurPoints : m_pPoints, current ? m_pCurTypes : m_pSegTypes,
      static_cast<unsigned short>(f.rotation), centre, f.position, f.size, flag & kFlipH, flag & kFlipV,
      FillXP(original, page), LineXP(original, page), ShadowXP(original, page), ThreeDXP(original, page),
      GetPDDocument(), page, original == 0 ? &matrix : nullptr, m_kind.autoShapeType != 202 ? 1 : 0);
}

void CPDShapeAutoFreeform::InflateByRotationXP(tagPDRect* rect, int16_t angle, tagPDPoint& centre) {
  if (rect == nullptr) return;
  // Besides choosing the base bound for early documents, this guarantees at least one point, which
  // the read of pts[0] below relies on.
  if (!OriginalVersionFrom100(*this) || m_pCurPoints == nullptr || m_nCurCount == 0) {
    CPDShape::InflateByRotationXP(rect, angle, centre);
    return;
  }
  const double radians = PDRotationToWindowsRotation(angle);
  const tagPDPoint own = GetShapePosition();
  const tagPDPoint org = GetOrgPosition();
  const tagPDSize s = GetShapeSize();
  // The stored points are 16-bit; moved by the shape's displacement they
  // are kept in 32 bits (saturating), so a shape moved far does not wrap.
  const int64_t dx = static_cast<int64_t>(own.x) - org.x, dy = static_cast<int64_t>(own.y) - org.y;
  std::vector<tagGemIntPoint> moved(m_nCurCount);
  for (uint32_t i = 0; i < m_nCurCount; ++i) {
    // The points are stored relative to where the shape originally stood, so they move by its
    // displacement. A shape moved from x 100 to 40000 takes a point at 200 to 40100, which 16 bits
    // could not hold.
    moved[i] = {PDTruncate<int32_t>(static_cast<double>(m_pCurPoints[i].x + dx)),
                PDTruncate<int32_t>(static_cast<double>(m_pCurPoints[i].y + dy))};
  }
  // The outline turns about the centre of the current frame; the centre argument goes only to the
  // base method. At x 10 with width 5 the pivot is 12.5, cut to 12.
  const tagGemIntPoint pivot{PDTruncate<int32_t>(own.x + s.cx / 2.0), PDTruncate<int32_t>(own.y + s.cy / 2.0)};
  tagGemIntPoint* turned = RotatePolygonToPolygon(moved.data(), static_cast<int>(moved.size()), &pivot, radians);
  // If no turned polygon is returned, the moved but unturned points are used for the bound.
  const tagGemIntPoint* pts = turned != nullptr ? turned : moved.data();
  int32_t minX = pts[0].x, minY = pts[0].y, maxX = pts[0].x, maxY = pts[0].y;
  for (uint32_t i = 1; i < m_nCurCount; ++i) {
    minX = std::min(minX, pts[i].x);
    minY = std::min(minY, pts[i].y);
    maxX = std::max(maxX, pts[i].x);
    maxY = std::max(maxY, pts[i].y);
  }
  // The turned points are owned here and may be released only after the extremes are read; freeing
  // null does nothing.
  std::free(turned);
  // The base method has to run before the outline is merged, as it works on rect itself.
  CPDShape::InflateByRotationXP(rect, angle, centre);
  // Each side takes the outer of both bounds plus a margin of 20, even where the outline lies
  // inside: left 100 with minX 80 gives 60, right 300 with maxX 290 gives 320. The sums are made
  // in double and narrowed last, so the margin cannot overflow 32 bits.
  rect->left = PDTruncate<int32_t>(std::min<int64_t>(rect->left, minX) - 20.0);
  rect->top = PDTruncate<int32_t>(std::min<int64_t>(rect->top, minY) - 20.0);
  rect->right = PDTruncate<int32_t>(std::max<int64_t>(rect->right, maxX) + 20.0);
  rect->bottom = PDTruncate<int32_t>(std::max<int64_t>(rect->bottom, maxY) + 20.0);
}
