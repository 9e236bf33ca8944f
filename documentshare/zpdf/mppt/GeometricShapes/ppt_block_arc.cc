/*
 * Works out the two ellipses and the angles of a ring segment from two adjust values. One value
 * sets the band's thickness, the other where it starts; the end follows by symmetry. The results
 * are left in the shape's members.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"

#include <cmath>

#include "documentshare/image/gem_point.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

namespace pd_geometric {

// The inner radius adj1 becomes the ring's inset 0.5 - adj1 of each side;
// the outline library's boxes are kept in 32 bits.
bool PptBlockArc::CalculateDualRect() {
  const GeometricProperty& p = *GetGemProp();
  // An inner radius of 0.3 gives an inset of 0.2, so the hole is 0.6 of the box across.
  const float inset = static_cast<float>(0.5 - static_cast<double>(AdjustAt(*this, 1)));
  const tagPDRect box = {p.rect.GetLeft(), p.rect.GetTop(), Sat(int64_t{p.rect.left} + p.rect.width),
                         Sat(int64_t{p.rect.top} + p.rect.height)};
  tagAdjRect outer{};
  tagAdjRect inner{};
  if (GetAdjDonut(box, 1, &inset, 0, 0, &outer, &inner)) {
    outerRect = Box(outer.left, outer.top, int64_t{outer.right} - outer.left, int64_t{outer.bottom} - outer.top);
    innerRect = Box(inner.left, inner.top, int64_t{inner.right} - inner.left, int64_t{inner.bottom} - inner.top);
  }
  return true;
}

// adj0 is an angle counted counter-clockwise; the band runs clockwise from
// it to its mirror image about the vertical axis.
void PptBlockArc::CalculateStartEndAngle() {
  const GeometricProperty& p = *GetGemProp();
  const float adj = AdjustAt(*this, 0);
  // Turns the angle clockwise: 150 becomes 210, and -150 becomes 150.
  const float a = adj < 0 ? -adj : 360.0f - adj;
  const double radians = AngleToRadian(a);
  const float sa = static_cast<float>(std::sin(radians));
  const float ca = static_cast<float>(std::cos(radians));
  const float hw = static_cast<float>(p.rect.width / 2);
  const float hh = static_cast<float>(p.rect.height / 2);
  // The angle is applied to half the width and half the height separately, which gives a point on
  // the ellipse. GetStartEndAngleOfArc then turns that point into the start angle; the arc's other
  // end is just the rightmost point, and its angle is not used.
  const int32_t sx = RoundToInt(static_cast<double>(static_cast<float>(p.center.x) + hw * ca));
  const int32_t sy = RoundToInt(static_cast<double>(static_cast<float>(p.center.y) + hh * sa));
  tagGemArc arc = {p.rect.GetLeft(),
                   p.rect.GetTop(),
                   Sat(int64_t{p.rect.left} + p.rect.width),
                   Sat(int64_t{p.rect.top} + p.rect.height),
                   sx,
                   sy,
                   Sat(int64_t{p.center.x} + p.rect.width / 2),
                   p.center.y,
                   1};
  float start = 0.0f;
  float end = 0.0f;
  GetStartEndAngleOfArc(&arc, &start, &end);
  startAngle = start;
  const float A = startAngle;
  // Mirroring about the vertical axis: 30 ends at 150, and 210 ends at 330.
  if (A >= 0 && A < 180) endAngle = 180 - A;
  if (A >= 180 && A < 360) endAngle = 540 - A;
  sweepAngle = endAngle - A;
  // Here the mirrored end is smaller than the start, so a full turn keeps the sweep positive: 150
  // to 30 gives 240.
  if ((A >= 90 && A < 180) || (A >= 270 && A < 360)) sweepAngle = endAngle + 360 - A;
}

}  // namespace pd_geometric
