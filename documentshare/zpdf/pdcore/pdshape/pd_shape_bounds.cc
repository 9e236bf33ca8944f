// Display bounds of shapes and shape groups: the frame widened for
// rotation, outline and shadow, with the text box, cached at the first
// request.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_point.h"
#include "documentshare/image/gem_shadow.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

namespace {

// All four edges at zero is the mark for "not computed yet" in m_rcDisplayBound, so bounds that
// really come out as all zero are worked out again at the next request.
bool IsZero(const tagPDRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Takes the outer edge on each side and has no notion of an empty rectangle, so r must already
// hold a real one when the first union is made.
void Unite(tagPDRect& r, const tagPDRect& o) {
  r.left = std::min(r.left, o.left);
  r.top = std::min(r.top, o.top);
  r.right = std::max(r.right, o.right);
  r.bottom = std::max(r.bottom, o.bottom);
}

// v + 0.5 truncated toward zero, saturated at 32 bits.
int32_t Rnd(double v) { return PDTruncate<int32_t>(v + 0.5); }

// Edges move in 64 bits and stop at the ends of 32: a shape an effect moved
// far out still has a rectangle.
int32_t Moved(int32_t edge, int64_t by) { return PDSaturate(int64_t{edge} + by); }

}  // namespace

// Tenths of a degree to radians: 900 becomes about 1.5708. The angles of an outer shadow go
// through here before GetShadowPoint.
float CPDShape::PDRotationToWindowsRotation(int16_t tenths) {
  return tenths == 0 ? 0.0f : static_cast<float>(tenths * 0.00174533);
}

// Whole percent to a factor: 150 becomes 1.5.
float CPDShape::ConvertPDPercentToPPTPercent(int32_t percent) { return static_cast<float>(percent / 100.0); }

// Fills two caches in one pass: the shape with its effects, and that rectangle joined with the
// text box. The steps depend on their order, since the effects are applied to the plain frame and
// the text box is added last.
void CPDShape::SetDisplayBoundRect() {
  if (!IsZero(m_rcDisplayBound)) return;
  const tagPDPoint p = m_ptPosition;
  tagPDRect r{p.x, p.y, Moved(p.x, m_rec.size.cx), Moved(p.y, m_rec.size.cy)};
  // Has to come before the inflating, because InflateByRotation turns the corners about the
  // centroid.
  SetShapeCentroid(tagPDPoint{Moved(p.x, m_rec.size.cx >> 1), Moved(p.y, m_rec.size.cy >> 1)});
  InflateDisplayBoundRect(&r);
  // Stored before the text box is looked at, so GetShapeDisplayBoundRect has an answer even when
  // the box can't be fetched.
  m_rcShapeDisplayBound = r;
  if (!HasTextBox()) {
    m_rcDisplayBound = r;
    return;
  }
  // Without its text box the bounds stay uncomputed and are tried again.
  CPDTextBox* box = GetCPDTextBox(nullptr);
  if (box == nullptr) return;
  Unite(r, box->GetDisplayBoundRect());
  m_rcDisplayBound = r;
}

// Computes on demand. While a shape's text box can't be fetched, the result is still the all-zero
// rectangle.
tagPDRect CPDShape::GetDisplayBoundRect() {
  SetDisplayBoundRect();
  return m_rcDisplayBound;
}

tagPDRect CPDShape::GetShapeDisplayBoundRect() {
  SetDisplayBoundRect();
  return m_rcShapeDisplayBound;
}

// The order matters. Rotation works on the bare frame, the outline then widens the upright box
// around the turned corners, and an offset shadow is measured from that widened box.
void CPDShape::InflateDisplayBoundRect(tagPDRect* rect) {
  InflateByRotation(rect);
  InflateByLineFormat(rect);
  InflateByShadowFormat(rect);
  InflateByThreeDFormat(rect);
}

// Turns the four corners about the centroid and takes the upright box around them. The frame
// 100,100 to 300,200 has its centre at 200,150; at rotation 900 (90 degrees) it becomes 150,50 to
// 250,250.
void CPDShape::InflateByRotation(tagPDRect* rect) {
  const int16_t r = m_rec.rotation;
  if (r == 0 || rect == nullptr) return;
  const float angle = static_cast<float>(r * 3.141592653589793 / 1800);
  const float s = std::sin(angle), c = std::cos(angle);
  const float cx = static_cast<float>(m_ptCentroid.x), cy = static_cast<float>(m_ptCentroid.y);
  const tagPDPoint corners[4] = {
      {rect->left, rect->top}, {rect->left, rect->bottom}, {rect->right, rect->bottom}, {rect->right, rect->top}};
  tagPDRect out{};
  for (int i = 0; i < 4; ++i) {
    const float dx = static_cast<float>(corners[i].x) - cx, dy = static_cast<float>(corners[i].y) - cy;
    const float x = cx + dx * c - dy * s;
    const float y = cy + dx * s + dy * c;
    // Each turned corner is written as a rectangle without size, so that Unite can collect the
    // corners. The first one seeds the result, which keeps the zeros of out from counting as a
    // point.
    const tagPDRect p{Rnd(x), Rnd(y), Rnd(x), Rnd(y)};
    if (i == 0) {
      out = p;
    } else {
      Unite(out, p);
    }
  }
  *rect = out;
}

// Left and top move out by one line width, right and bottom by one and a half: a width of 20 gives
// 20 and 30. An outer shadow runs this a second time, on the rectangle already joined with the
// shadow.
void CPDShape::InflateByLineFormat(tagPDRect* rect) {
  if (rect == nullptr || !HasStrokeLineFormat()) return;
  CPDStrokeLineFormat* line = GetCPDStrokeLineFormat(nullptr);
  if (line == nullptr) return;
  // Held in 64 bits and signed, so that -w is a true negative offset for Moved.
  const int64_t w = line->GetPDStrokeLineFormatStru().width;
  rect->left = Moved(rect->left, -w);
  rect->top = Moved(rect->top, -w);
  rect->right = Moved(rect->right, w + (w >> 1));
  rect->bottom = Moved(rect->bottom, w + (w >> 1));
}

// Two kinds of record are handled. With extendedFlag at zero, the shadow is a displaced copy of
// the rectangle, stretched according to shadowType; otherwise its outline comes from
// GetShadowPoint.
void CPDShape::InflateByShadowFormat(tagPDRect* rect) {
  if (rect == nullptr || !HasShadowFormat()) return;
  CPDShadowFormat* format = GetCPDShadowFormat(nullptr);
  if (format == nullptr) return;
  const tagPDShadowFormat rec = format->GetShadowFormatStru();
  if (rec.extendedFlag == 0) {
    // The differences are taken in 64 bits because edges near opposite ends of the 32-bit range
    // lie further apart than 32 bits can hold.
    const int64_t w = int64_t{rect->right} - rect->left, h = int64_t{rect->bottom} - rect->top;
    tagPDRect o{Moved(rect->left, rec.offsetX), Moved(rect->top, rec.offsetY), Moved(rect->right, rec.offsetX),
                Moved(rect->bottom, rec.offsetY)};
    const double k = 0.8660254;
    switch (rec.shadowType) {
      case 3:
        // The reach follows the height on both axes: with h at 100, Rnd(86.6) moves left and top
        // out by 87.
        o.left = Moved(o.left, -int64_t{Rnd(k * h)});
        o.top = Moved(o.top, -int64_t{Rnd(k * h)});
        break;
      case 4:
        o.left = Moved(o.left, -int64_t{Rnd(k * h)});
        o.top = Moved(o.top, -int64_t{Rnd(k * h)});
        o.right = Moved(o.right, Rnd(k * h));
        o.bottom = Moved(o.bottom, Rnd(k * h));
        break;
      case 7:
      case 8:
        // With h at 100, the sides move out by 87 and the top and bottom by 50.
        o.left = Moved(o.left, -int64_t{Rnd(k * h)});
        o.top = Moved(o.top, -int64_t{Rnd(0.5 * h)});
        o.right = Moved(o.right, Rnd(k * h));
        o.bottom = Moved(o.bottom, Rnd(0.5 * h));
        break;
      case 10:
        // A quarter of the size on each side, so the shadow box becomes one and a half times as
        // wide and as high.
        o.left = Moved(o.left, -int64_t{Rnd(0.25 * w)});
        o.top = Moved(o.top, -int64_t{Rnd(0.25 * h)});
        o.right = Moved(o.right, Rnd(0.25 * w));
        o.bottom = Moved(o.bottom, Rnd(0.25 * h));
        break;
      case 11:
        o.left = Moved(o.left, -2400);
        o.top = Moved(o.top, -2400);
        break;
      case 12:
        o.right = Moved(o.right, 2400);
        o.bottom = Moved(o.bottom, 2400);
        break;
      case 15:
      case 16:
        o.left = Moved(o.left, -2400);
        o.top = Moved(o.top, -1680);
        o.right = Moved(o.right, 2400);
        o.bottom = Moved(o.bottom, 1680);
        break;
      case 20:
        // One full height above and one below: a box 100 high becomes 300 high.
        o.top = Moved(o.top, -h);
        o.bottom = Moved(o.bottom, h);
        break;
      default:
        break;
    }
    // A union, so a shadow displaced inward or hidden behind the shape can't make the bounds
    // smaller.
    Unite(*rect, o);
    return;
  }
  if (rec.extendedKind != CPDShadowFormat::kOuter) return;  // an inner shadow stays inside
  const tagPDPoint p = m_ptPosition;
  const tagPDSize s = m_rec.size;
  const int32_t right = Moved(p.x, s.cx), bottom = Moved(p.y, s.cy);
  // The corners come from the unrotated frame, not from rect, because the rotation is handed over
  // separately; corners already turned would be turned twice.
  const tagGemIntPoint corners[4] = {{p.x, p.y}, {right, p.y}, {right, bottom}, {p.x, bottom}};
  ComputeBoundedRectByShadow(corners, 4, rec, tagGemIntPoint{Moved(p.x, s.cx / 2), Moved(p.y, s.cy / 2)},
                             m_rec.rotation, rect);
  // The outline reaches out by its width around the shadow too.
  InflateByLineFormat(rect);
}

void CPDShape::InflateByThreeDFormat(tagPDRect* rect) {
  (void)rect;
  if (HasThreeDFormat()) GetCPDThreeDFormat(nullptr);
}

// Replaces rect with the box around both the shadow's points and the old corners of rect, so the
// rectangle can grow but not shrink. Without shadow points it stays as it was.
void CPDShape::ComputeBoundedRectByShadow(const tagGemIntPoint* points, unsigned int count,
                                          const tagPDShadowFormat& rec, tagGemIntPoint centre, int16_t rotation,
                                          tagPDRect* rect) {
  if (rect == nullptr) return;
  tagGemIntPoint* shadow = GetShadowPoint(
      points, count, static_cast<unsigned char>(rec.extendedKind), rec.extendedBytes[0],
      ConvertPDPercentToPPTPercent(rec.percent1), ConvertPDPercentToPPTPercent(rec.percent2),
      PDRotationToWindowsRotation(rec.angle2), PDRotationToWindowsRotation(rec.angle3), rec.length,
      PDRotationToWindowsRotation(rec.angle), PDRotationToWindowsRotation(rotation), &centre, nullptr);
  if (shadow == nullptr) return;
  std::vector<tagPOINT> all;
  all.reserve(static_cast<size_t>(count) + 4);
  for (unsigned int i = 0; i < count; ++i) all.push_back(tagPOINT{shadow[i].x, shadow[i].y});
  // The point array belongs to this method once it is returned. Its values have been copied by
  // now, so it can be released before the minimum and maximum are taken.
  std::free(shadow);
  all.push_back({rect->left, rect->top});
  all.push_back({rect->right, rect->top});
  all.push_back({rect->right, rect->bottom});
  all.push_back({rect->left, rect->bottom});
  const tagPOINT lo = MinimumPoint(all.data(), static_cast<int>(all.size()));
  const tagPOINT hi = MaximumPoint(all.data(), static_cast<int>(all.size()));
  *rect = tagPDRect{lo.x, lo.y, hi.x, hi.y};
}

// ---- groups ---------------------------------------------------------------------

void CPDShapeGroup::SetDisplayBoundRect() {
  const int16_t* b = m_rec.bound;
  // As with single shapes, four zeros mean "not computed"; a group without any shape keeps them
  // and walks its items again at the next request.
  if (b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 0) return;
  // From the first item that has a shape: starting from zero would pull
  // the page origin into the union.
  bool any = false;
  tagPDRect r{};
  for (auto& item : m_items) {
    if (item == nullptr || item->shape == nullptr) continue;
    // The shape must get its position from the item first, because its bounds are built from that
    // position and then cached.
    item->shape->SetShapePosition(tagPDPoint{item->x, item->y});
    const tagPDRect s = item->shape->GetDisplayBoundRect();
    if (!any) {
      r = s;
      any = true;
    } else {
      Unite(r, s);
    }
  }
  m_rec.bound[0] = static_cast<int16_t>(r.left);
  m_rec.bound[1] = static_cast<int16_t>(r.top);
  m_rec.bound[2] = static_cast<int16_t>(r.right);
  m_rec.bound[3] = static_cast<int16_t>(r.bottom);
}

// Gives the bounds of the whole group, or, while text is animated, of just the part that the
// current step shows. Where the shape or text box for that step is missing, rect keeps the
// caller's values.
void CPDShapeGroup::GetDisplayBoundRect(tagPDRect* rect, bool whole) {
  if (rect == nullptr) return;
  SetDisplayBoundRect();
  if (whole || !HasTextBoxAnimation()) {
    *rect = tagPDRect{m_rec.bound[0], m_rec.bound[1], m_rec.bound[2], m_rec.bound[3]};
    return;
  }
  const tagPDTextAnimation* t = TextAnimation();
  if (m_dwCurStep == 1 && m_dwCurChildStep == 1 && t != nullptr && t->attachedShape != 0) {
    // The first child step builds the frame without its text.
    if (CPDShape* shape = ShapeAt(0)) *rect = shape->GetShapeDisplayBoundRect();
    return;
  }
  // Later steps report the rectangle of the text box being animated, not the group's.
  if (CPDTextBox* box = GetAnimatingTextBox()) *rect = box->GetCurrentDisplayBoundRect();
}
