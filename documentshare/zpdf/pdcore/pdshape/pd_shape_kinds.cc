/*
 * Reads, writes and draws the preset, adjustable, polyline and freeform shapes, decides which
 * parts of a shape group are drawn, and registers the shape classes with the object factory. A
 * read fills a local record and fresh PDAllocMem buffers first and hands them to the shape once
 * they are complete; the shape then owns them and frees them in its destructor. Drawing passes a
 * visibility check, takes the centroid and the formats, and sends everything to the renderer from
 * PDShapeRendererOrNone. The byte size stored beside each buffer must match the count in m_kind,
 * because the writers take their loop lengths from the size and the drawing code takes its count
 * from the record.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "documentshare/image/img_color.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

namespace {

// Masks for the byte from GetShapeFlag(); a value of 0x0C asks the renderer for both flips.
constexpr unsigned char kFlipH = 0x04, kFlipV = 0x08;

// A new PDAllocMem array of count points read from the archive; null on a
// short read or when the bytes are not there (checked first).
tagPDPoint16* ReadPoints(CPDArchive& ar, unsigned long count, bool withTypes, unsigned char** types) {
  // An entry is two 16-bit coordinates, plus one type byte when types are interleaved: 3 points
  // take 12 bytes without types and 15 with them.
  const unsigned long long each = withTypes ? 5 : 4;
  if (!pdobj::Fits(ar, count * each)) return nullptr;
  auto* points = static_cast<tagPDPoint16*>(PDAllocMem(static_cast<long>(4 * count)));
  unsigned char* t = withTypes ? static_cast<unsigned char*>(PDAllocMem(static_cast<long>(count))) : nullptr;
  // One allocation may have succeeded when the other failed, so both pointers are released.
  if (points == nullptr || (withTypes && t == nullptr)) {
    PDFreeMem(points);
    PDFreeMem(t);
    return nullptr;
  }
  CPDReadErrorScope scope(ar);
  for (unsigned long i = 0; i < count; ++i) {
    ar >> points[i].x >> points[i].y;
    if (withTypes) ar >> t[i];
  }
  // The error state is looked at once after the loop, so a partly filled array is freed here and
  // never reaches the caller.
  if (scope.Failed()) {
    PDFreeMem(points);
    PDFreeMem(t);
    return nullptr;
  }
  // Both arrays now belong to the caller. A call with withTypes set must pass a non-null types,
  // the only way the type array gets out.
  if (types != nullptr) *types = t;
  return points;
}

void WritePoints(CPDArchive& ar, const tagPDPoint16* points, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) ar << points[i].x << points[i].y;
}

// The two leading fields of a kind's body; false, with both untouched by
// the caller's record, when they are not there.
template <class A, class B>
bool ReadPair(CPDArchive& ar, A& a, B& b) {
  CPDReadErrorScope scope(ar);
  ar >> a >> b;
  return !scope.Failed();
}

// Takes ownership of buffer and frees what the slot held. The buffer must come from PDAllocMem and
// must not be the slot's present pointer, which is freed before the new one is stored.
template <class T>
void Replace(T*& slot, uint32_t& size, T* buffer, unsigned long bytes) {
  PDFreeMem(slot);
  slot = buffer;
  size = static_cast<uint32_t>(bytes);
}

}  // namespace

// ---- the group's draw decision ------------------------------------------------------

unsigned char CPDShapeGroup::GetDrawFlag() {
  // The result is a bit mask that CPDShapeAutoBase::Draw tests: 1 is the shape, 2 the text box, 3
  // both. With no animation settings, a finished animation or no text box animation, the two are
  // drawn together.
  if (!HasAnimationSettings() || IsAnimatingOver() || !HasTextBoxAnimation()) return 3;
  // This test comes before IsAnimating(), so a pure text box animation yields 2 whether or not it
  // is running.
  if (IsPureTextBoxAnimation()) return 2;
  if (!IsAnimating()) return 3;
  // Past the first step or child step only the text box is left to draw: step 1 with child step 2
  // gives 2. While both are at most 1, the attached shape is drawn alone unless it is set not to
  // animate.
  if (m_dwCurStep > 1 || m_dwCurChildStep > 1) return 2;
  return DoesntAnimateAttachedShape() ? 2 : 1;
}

// ---- preset kinds -------------------------------------------------------------------

bool CPDShapeAutoBase::Draw(void* context, tagPDPoint at, CPDWbPage* page) {
  CPDShapeGroup* group = GetShapeGroup();
  if (group == nullptr || GetVisibility() == 0) return false;
  const unsigned char flags = group->GetDrawFlag();
  // A hidden shape is still drawn while its group is animating.
  if ((flags & 0x01) != 0 && (!IsHidden() || group->IsAnimating())) DrawShape(context, at, page);
  // The text box keeps its own hidden and dimmed state.
  if ((flags & 0x02) != 0) return DrawTextBox(context, page);
  // The result speaks for the text box only: with a flag of 1 the shape may have been drawn and
  // the call still returns false.
  return false;
}

bool CPDShapeAutoBase::DrawTextBox(void* context, CPDWbPage* page) {
  CPDTextBox* box = GetCPDTextBox(page);
  if (box == nullptr) return false;
  box->Draw(context, page);
  return true;
}

// The body is a single type byte. The version flag, start and budget go unused here; of the kinds
// in this file only the freeform needs them.
bool CPDShapeAutoBoxedShape::ReadKindData(CPDArchive& ar, bool, long, unsigned long) {
  return ar.ReadExact(&m_kind.autoShapeType, 1);
}

void CPDShapeAutoBoxedShape::WriteKindData(CPDArchive& ar, bool) { ar << m_kind.autoShapeType; }

// Common path of both preset kinds. The boxed shape passes no adjust values and a null original
// size, while the adjustable shape passes its array and the address of a local size, valid only
// during the call.
bool CPDShapeAutoBase::RenderPreset(void* context, tagPDPoint at, CPDWbPage* page, unsigned char type,
                                    unsigned char count, const int32_t* values, tagPDSize* original) {
  const tagPDPoint centre = TakeDrawCentroid(at, true);
  const unsigned char flag = GetShapeFlag();
  return PDShapeRendererOrNone().RenderPDShapeAutoShape(
      context, type, count, values, static_cast<unsigned short>(GetShapeRotation()), centre, at, GetShapeSize(),
      flag & kFlipH, flag & kFlipV, GetCPDFillFormat(page), GetCPDStrokeLineFormat(page), GetCPDShadowFormat(page),
      GetCPDThreeDFormat(page), GetPDDocument(), page, GetCPDTextBox(page), original);
}

bool CPDShapeAutoBoxedShape::DrawShape(void* context, tagPDPoint at, CPDWbPage* page) {
  return RenderPreset(context, at, page, m_kind.autoShapeType, 0, nullptr, nullptr);
}

CPDShapeAutoShape::~CPDShapeAutoShape() { PDFreeMem(m_pAdjust); }

// m_kind must be set first, since its count fixes the accepted size: 3 adjust values need exactly
// 12 bytes. On success the shape owns the buffer, which must come from PDAllocMem; on a mismatch
// the caller keeps it. An accepted empty buffer also returns 0.
unsigned long CPDShapeAutoShape::SetExtraData(unsigned char* buffer, unsigned long size) {
  // The writer stores the count and then the buffer: they must agree.
  if (size != 4ul * m_kind.adjustCount || (size != 0 && buffer == nullptr)) return 0;
  Replace(m_pAdjust, m_nAdjustSize, reinterpret_cast<int32_t*>(buffer), size);
  return size;
}

// Values are read into a new array and m_kind is assigned last, so a failed read leaves the
// earlier record and values in place.
bool CPDShapeAutoShape::ReadKindData(CPDArchive& ar, bool, long, unsigned long) {
  tagPDShapeAutoShape r{};
  if (!ReadPair(ar, r.autoShapeType, r.adjustCount)) return false;
  int32_t* values = nullptr;
  if (r.adjustCount != 0) {
    if (!pdobj::Fits(ar, 4ull * r.adjustCount)) return false;
    values = static_cast<int32_t*>(PDAllocMem(4l * r.adjustCount));
    if (values == nullptr) return false;
    CPDReadErrorScope scope(ar);
    for (unsigned i = 0; i < r.adjustCount; ++i) ar >> values[i];
    if (scope.Failed()) {
      PDFreeMem(values);
      return false;
    }
    Replace(m_pAdjust, m_nAdjustSize, values, 4ul * r.adjustCount);
  }
  m_kind = r;
  // A zero count skips Replace. Any earlier buffer then stays allocated until it is replaced or
  // the shape is destroyed, and the size of 0 keeps the writer from emitting it.
  m_nAdjustSize = 4u * r.adjustCount;
  return true;
}

void CPDShapeAutoShape::WriteKindData(CPDArchive& ar, bool) {
  ar << m_kind.autoShapeType << m_kind.adjustCount;
  if (m_nAdjustSize == 0 || m_pAdjust == nullptr) return;
  for (uint32_t i = 0; i < m_nAdjustSize / 4; ++i) ar << m_pAdjust[i];
}

bool CPDShapeAutoShape::DrawShape(void* context, tagPDPoint at, CPDWbPage* page) {
  tagPDSize original = GetOrgSize();
  // Without a buffer the count is forced to 0, so the renderer is never given a count with a null
  // array.
  const unsigned char count = m_pAdjust != nullptr ? m_kind.adjustCount : 0;
  return RenderPreset(context, at, page, m_kind.autoShapeType, count, m_pAdjust, &original);
}

tagPDRect CPDShapeAutoShape::GetDisplayBoundRect() {
  // m_rcDisplayBound is a cache in which four zeros mean "not computed yet". Code that moves or
  // resizes the shape has to clear it to get a new result.
  if (m_rcDisplayBound.left != 0 || m_rcDisplayBound.top != 0 || m_rcDisplayBound.right != 0 ||
      m_rcDisplayBound.bottom != 0) {
    return m_rcDisplayBound;
  }
  const tagPDPoint p = GetShapePosition();
  const tagPDSize s = GetShapeSize();
  tagPDRect r{p.x, p.y, p.x + s.cx, p.y + s.cy};
  // This type gets half its size added on each side. At (10,20) with size 100 by 40, the rectangle
  // 10,20 to 110,60 becomes -40,0 to 160,80.
  if (m_kind.autoShapeType == 60) {
    r.left -= s.cx / 2;
    r.right += s.cx / 2;
    r.top -= s.cy / 2;
    r.bottom += s.cy / 2;
  }
  // Computing the bounds also sets the centroid, from the plain position and size and not from the
  // widened rectangle: (60,40) for that same shape.
  SetShapeCentroid(tagPDPoint{p.x + (s.cx >> 1), p.y + (s.cy >> 1)});
  InflateDisplayBoundRect(&r);
  // Keeps the bounds of the shape alone, while m_rcDisplayBound takes in the text box as well.
  m_rcShapeDisplayBound = r;
  if (!HasTextBox()) {
    m_rcDisplayBound = r;
    return m_rcDisplayBound;
  }
  if (CPDTextBox* box = GetCPDTextBox(nullptr)) {
    const tagPDRect t = box->GetDisplayBoundRect();
    m_rcDisplayBound = tagPDRect{std::min(r.left, t.left), std::min(r.top, t.top), std::max(r.right, t.right),
                                 std::max(r.bottom, t.bottom)};
  }
  return m_rcDisplayBound;
}

// ---- point lists --------------------------------------------------------------------

tagDMatrix PDShapeOutlineMatrix(CPDShape& shape, tagPDPoint at) {
  // Builds the mapping from points stored at the original size to the place and size being drawn.
  // The offset is the distance between the two centres and the scale is current over original.
  // With own position (10,10), original size 100 by 50, at (30,10) and current size 200 by 50, the
  // centres are (60,35) and (130,35), giving offset (70,0) and scales 2.0 and 1.0.
  const tagPDSize s = shape.GetShapeSize();
  const tagPDSize o = shape.GetOrgSize();
  const tagPDPoint own = shape.GetShapePosition();
  const int16_t curX = static_cast<int16_t>(at.x + s.cx / 2), curY = static_cast<int16_t>(at.y + s.cy / 2);
  const int16_t orgX = static_cast<int16_t>(own.x + o.cx / 2), orgY = static_cast<int16_t>(own.y + o.cy / 2);
  tagDMatrix m{};
  m.xOffset = static_cast<int16_t>(curX - orgX);
  m.yOffset = static_cast<int16_t>(curY - orgY);
  // An original extent of zero keeps the scale at 1 and avoids a division by zero.
  m.xScale = o.cx != 0 ? static_cast<float>(s.cx) / static_cast<float>(o.cx) : 1.0f;
  m.yScale = o.cy != 0 ? static_cast<float>(s.cy) / static_cast<float>(o.cy) : 1.0f;
  m.xCentre = curX;
  m.yCentre = curY;
  // Rotation stays 0 because the Draw methods pass the shape's rotation to the renderer as a
  // separate argument.
  m.rotation = 0;
  return m;
}

CPDShapeAutoPolyline::~CPDShapeAutoPolyline() { PDFreeMem(m_pPoints); }

// Follows the same ownership rule as the adjust values. The bytes are used in place as
// tagPDPoint16, 4 to a point, so 5 points need a size of 20.
unsigned long CPDShapeAutoPolyline::SetExtraData(unsigned char* points, unsigned long size) {
  if (size != 4ul * m_kind.pointCount || (size != 0 && points == nullptr)) return 0;
  Replace(m_pPoints, m_nPointsSize, reinterpret_cast<tagPDPoint16*>(points), size);
  return size;
}

bool CPDShapeAutoPolyline::ReadKindData(CPDArchive& ar, bool, long, unsigned long) {
  tagPDShapeAutoPolyline r{};
  if (!ReadPair(ar, r.autoShapeType, r.pointCount)) return false;
  if (r.pointCount != 0) {
    tagPDPoint16* points = ReadPoints(ar, r.pointCount, false, nullptr);
    if (points == nullptr) return false;
    Replace(m_pPoints, m_nPointsSize, points, 4ul * r.pointCount);
  }
  // Assigned only after the points have arrived, so a short read leaves the old record and array
  // paired.
  m_kind = r;
  m_nPointsSize = 4u * r.pointCount;
  return true;
}

void CPDShapeAutoPolyline::WriteKindData(CPDArchive& ar, bool) {
  ar << m_kind.autoShapeType << m_kind.pointCount;
  if (m_nPointsSize != 0 && m_pPoints != nullptr) WritePoints(ar, m_pPoints, m_nPointsSize / 4);
}

bool CPDShapeAutoPolyline::Draw(void* context, tagPDPoint at, CPDWbPage*) {
  if (!PassesDrawGate()) return false;
  tagDMatrix matrix{};
  // The matrix is built only when a custom draw flag is set; otherwise the renderer gets a null
  // matrix.
  const bool transformed = GetCustomDrawFlag() != 0;
  if (transformed) matrix = PDShapeOutlineMatrix(*this, at);
  const tagPDPoint centre = TakeDrawCentroid(at, false);
  const unsigned char flag = GetShapeFlag();
  const unsigned short count = m_pPoints != nullptr ? m_kind.pointCount : 0;
  // A polyline passes no fill format, and its other formats are requested with a null page, so
  // Draw ignores its page argument.
  return PDShapeRendererOrNone().RenderPDShapeAutoPolyline(context, count, m_pPoints, static_cast<unsigned short>(GetShapeRotation()),
                                           centre, at, GetShapeSize(), flag & kFlipH, flag & kFlipV,
                                           GetCPDStrokeLineFormat(nullptr), GetCPDShadowFormat(nullptr),
                                           GetCPDThreeDFormat(nullptr), GetPDDocument(),
                                           transformed ? &matrix : nullptr);
}

CPDShapeAutoFreeform::~CPDShapeAutoFreeform() {
  PDFreeMem(m_pPoints);
  PDFreeMem(m_pSegTypes);
  PDFreeMem(m_pCurPoints);
  PDFreeMem(m_pCurTypes);
}

unsigned long CPDShapeAutoFreeform::SetExtraData(unsigned char* points, unsigned long pointsSize,
                                                 unsigned char* types, unsigned long typesSize) {
  const unsigned long n = m_kind.pointCount;
  // Both sizes and pointers are checked before either array is replaced, so the call takes over
  // both arrays or neither.
  if (pointsSize != 4 * n || typesSize != n || (n != 0 && (points == nullptr || types == nullptr))) return 0;
  Replace(m_pPoints, m_nPointsSize, reinterpret_cast<tagPDPoint16*>(points), pointsSize);
  Replace(m_pSegTypes, m_nSegTypesSize, types, typesSize);
  return typesSize;
}

bool CPDShapeAutoFreeform::UsesCurrentList() const {
  // Chooses between the two stored lists by the document's original version; a shape without a
  // document uses the older one. GetPointData, GetPointDataSize and Draw all ask here, which keeps
  // pointer, size and count on the same list.
  return GetPDDocument() != nullptr && GetPDDocument()->GetOriginalDocVersion() >= 100;
}

const tagPDPoint16* CPDShapeAutoFreeform::GetPointData() const { return UsesCurrentList() ? m_pCurPoints : m_pPoints; }

unsigned long CPDShapeAutoFreeform::GetPointDataSize() const {
  return UsesCurrentList() ? m_nCurPointsSize : m_nPointsSize;
}

bool CPDShapeAutoFreeform::ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) {
  // The older list comes first, as all points followed by all type bytes. When current is set, a
  // 32-bit count and a second list may follow, in which each type byte comes right after its
  // point.
  tagPDShapeAutoFreeform r{};
  if (!ReadPair(ar, r.autoShapeType, r.pointCount)) return false;
  if (r.pointCount != 0) {
    // Covers points and types together, 5 bytes per entry, before anything is allocated;
    // ReadPoints below checks only the 4 bytes of each point.
    if (!pdobj::Fits(ar, 5ull * r.pointCount)) return false;
    tagPDPoint16* points = ReadPoints(ar, r.pointCount, false, nullptr);
    if (points == nullptr) return false;
    auto* types = static_cast<unsigned char*>(PDAllocMem(r.pointCount));
    if (types == nullptr || !ar.ReadExact(types, r.pointCount)) {
      PDFreeMem(points);
      PDFreeMem(types);
      return false;
    }
    Replace(m_pPoints, m_nPointsSize, points, 4ul * r.pointCount);
    Replace(m_pSegTypes, m_nSegTypesSize, types, r.pointCount);
  }
  // The older list is committed here, so a later failure in the second list returns false with
  // this part already replaced.
  m_kind = r;
  m_nPointsSize = 4u * r.pointCount;
  m_nSegTypesSize = r.pointCount;
  if (!current) return true;
  // Measures how much of the record is consumed. A record that ends right after the older list is
  // valid and simply has no second list, so reaching the budget counts as success.
  const long used = ar.GetPosition() - start;
  if (used < 0 || static_cast<unsigned long>(used) >= budget) return true;
  uint32_t m = 0;
  {
    CPDReadErrorScope scope(ar);
    ar >> m;
    if (scope.Failed()) return false;
  }
  // A count the renderer cannot carry, or more entries than the record
  // holds, fails the record before anything is allocated.
  if (m > kMaxCurrentPoints) return false;
  if (m == 0) return true;
  unsigned char* types = nullptr;
  tagPDPoint16* points = ReadPoints(ar, m, true, &types);
  if (points == nullptr) return false;
  Replace(m_pCurPoints, m_nCurPointsSize, points, 4ul * m);
  Replace(m_pCurTypes, m_nCurTypesSize, types, m);
  m_nCurCount = m;
  return true;
}

void CPDShapeAutoFreeform::WriteKindData(CPDArchive& ar, bool current) {
  ar << m_kind.autoShapeType << m_kind.pointCount;
  if (m_nPointsSize != 0 && m_pPoints != nullptr) WritePoints(ar, m_pPoints, m_nPointsSize / 4);
  // Types go out as one block after all the points, the order in which ReadKindData takes them
  // back.
  if (m_nSegTypesSize != 0 && m_pSegTypes != nullptr) ar.Write(m_pSegTypes, m_nSegTypesSize);
  if (!current) return;
  // The count is written even when it is 0, so the reader finds its 32-bit field whenever current
  // is set.
  ar << m_nCurCount;
  if (m_nCurCount == 0 || m_pCurPoints == nullptr || m_pCurTypes == nullptr) return;
  // Interleaved as x, y, type, matching ReadPoints when it is called with types.
  for (uint32_t i = 0; i < m_nCurCount; ++i) ar << m_pCurPoints[i].x << m_pCurPoints[i].y << m_pCurTypes[i];
}

bool CPDShapeAutoFreeform::Draw(void* context, tagPDPoint at, CPDWbPage* page) {
  if (!PassesDrawGate()) return false;
  tagDMatrix matrix{};
  const bool transformed = GetCustomDrawFlag() != 0;
  if (transformed) matrix = PDShapeOutlineMatrix(*this, at);
  const tagPDPoint centre = TakeDrawCentroid(at, false);
  const unsigned char flag = GetShapeFlag();
  const bool current = UsesCurrentList();
  // The narrowing to 16 bits relies on ReadKindData having refused counts above kMaxCurrentPoints.
  const unsigned short count = static_cast<unsigned short>(current ? (m_pCurPoints != nullptr ? m_nCurCount : 0)
                                                                   : (m_pPoints != nullptr ? m_kind.pointCount : 0));
  return PDShapeRendererOrNone().RenderPDShapeAutoFreeform(
      context, count, current ? m_pCurPoints : m_pPoints, current ? m_pCurTypes : m_pSegTypes,
      static_cast<unsigned short>(GetShapeRotation()), centre, at, GetShapeSize(), flag & kFlipH, flag & kFlipV,
      GetCPDFillFormat(page), GetCPDStrokeLineFormat(page), GetCPDShadowFormat(page), GetCPDThreeDFormat(page),
      GetPDDocument(), page, transformed ? &matrix : nullptr, m_kind.autoShapeType != 202 ? 1 : 0);
}

void CPDShapeAutoFreeform::InflateByShadowFormat(tagPDRect* rect) {
  if (rect == nullptr || !HasShadowFormat()) return;
  CPDShadowFormat* format = GetCPDShadowFormat(nullptr);
  if (format == nullptr) return;
  const tagPDShadowFormat rec = format->GetShadowFormatStru();
  // A shadow without the extended flag is left to the base class. Of the extended kinds only the
  // outer one enlarges the rectangle; the others leave it as it came in.
  if (rec.extendedFlag == 0) {
    CPDShape::InflateByShadowFormat(rect);
    return;
  }
  if (rec.extendedKind != CPDShadowFormat::kOuter) return;
  const tagPDPoint own = GetShapePosition();
  const tagPDPoint org = GetOrgPosition();
  const tagPDSize s = GetShapeSize();
  std::vector<tagGemIntPoint> points;
  points.reserve(m_pCurPoints != nullptr ? m_nCurCount : 0);
  for (uint32_t i = 0; m_pCurPoints != nullptr && i < m_nCurCount; ++i) {
    // Stored points are relative to the original position, so they are shifted by the distance the
    // shape has moved: x 50 with original left 40 and present left 100 becomes 110.
    points.push_back(tagGemIntPoint{m_pCurPoints[i].x + (own.x - org.x), m_pCurPoints[i].y + (own.y - org.y)});
  }
  ComputeBoundedRectByShadow(points.data(), static_cast<unsigned int>(points.size()), rec,
                             tagGemIntPoint{own.x + s.cx / 2, own.y + s.cy / 2}, GetShapeRotation(), rect);
  // Runs after the shadow bounds are known, so the line's extent is added to the rectangle that
  // already includes the shadow.
  InflateByLineFormat(rect);
}

// ---- registration ---------------------------------------------------------------------

bool PDTextureFillAverageColor(CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page, tagPDColor* colour) {
  // Only fill type 4 goes to the renderer; for other types or null arguments the result is false
  // and the colour is not written.
  if (fill == nullptr || colour == nullptr || fill->GetPDFillFormatStru().fillType != 4) return false;
  return PDShapeRendererOrNone().TextureFillAverageColor(fill, doc, page, colour);
}

void RegisterShapeKinds() {
  // Installs the averaging function as a hook, so code that needs a texture's colour can reach the
  // renderer without calling it directly.
  PDSetTextureColorHook(&PDTextureFillAverageColor);
  // Creators take no arguments, so a shape starts out default-constructed and gets its kind data
  // later. A new shape class needs its own entry in this list before the factory can create it.
  CPDObjectFactory::RegisterShape(PDShapeClass::AutoBoxedShape, []() -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapeAutoBoxedShape>();
  });
  CPDObjectFactory::RegisterShape(PDShapeClass::AutoShape, []() -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapeAutoShape>();
  });
  CPDObjectFactory::RegisterShape(PDShapeClass::AutoPolyline, []() -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapeAutoPolyline>();
  });
  CPDObjectFactory::RegisterShape(PDShapeClass::AutoFreeform, []() -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapeAutoFreeform>();
  });
  CPDObjectFactory::RegisterShape(PDShapeClass::General, []() -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapeGeneral>();
  });
  CPDObjectFactory::RegisterShape(PDShapeClass::Picture, []() -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapePicture>();
  });
  CPDObjectFactory::RegisterShape(PDShapeClass::Media, []() -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapeMedia>();
  });
}
