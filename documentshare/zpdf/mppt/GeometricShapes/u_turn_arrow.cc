/*
 * Builds a U-turn arrow as one closed path. MakePaths turns five adjust values into lengths,
 * limits them against each other, then walks the head, the outer bend, the left leg and the inner
 * bend back to the head. Sums are taken in 64 bits, so 32-bit box values cannot overflow them.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool UTurnArrow::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int32_t m = SmallerSide(r);
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height, right = l + w, b = t + h;
  int64_t a0 = RoundFloatProduct(m, AdjustAt(*this, 0));                 // leg thickness
  const int64_t a1 = RoundFloatProduct(m, AdjustAt(*this, 1) * 2.0f);    // head width
  const int64_t a2 = RoundFloatProduct(m, AdjustAt(*this, 2));           // head length
  int64_t a3 = RoundFloatProduct(m, AdjustAt(*this, 3));                 // corner radius
  int64_t a4 = RoundFloatProduct(h, AdjustAt(*this, 4));                 // tip depth
  if (a0 > a1) a0 = a1;
  if (a0 + a2 == h) a4 = h;
  if (a3 > a4 - a2) a3 = a4 - a2;  // the corner ends above the head
  const int64_t e = (a1 - a0) / 2;  // the head's overhang of the right leg
  // Two corners of radius a3 must fit between the left edge and right - e: with w = 100 and e =
  // 20, an a3 of 45 becomes 40.
  if (2 * a3 > w - e) a3 = (w - e) / 2;

  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  const Point head[3] = {Pt(right - a1 / 2, t + a4), Pt(right, t + a4 - a2), Pt(right - e, t + a4 - a2)};
  path->AddLines(head, 3);
  if (a3 > 0) {
    path->AddArc(Box(right - e - 2 * a3, t, 2 * a3, 2 * a3), 0, -90);
    path->AddArc(Box(l, t, 2 * a3, 2 * a3), -90, -90);
  } else {
    const Point corners[4] = {Pt(right - e, t + a3), Pt(right - e - a3, t), Pt(l + a3, t), Pt(l, t + a3)};
    path->AddLines(corners, 4);
  }
  const Point leg[2] = {Pt(l, b), Pt(l + a0, b)};
  path->AddLines(leg, 2);
  Rect inner = Box(l + a0, t + a0, 2 * (a3 - a0), 2 * (a3 - a0));
  // The inner radius is a3 - a0, so a leg at least as thick as the corner radius leaves no arc,
  // and a straight line joins the inner sides.
  if (inner.width <= 0 || inner.height <= 0) {
    path->AddLine(Pt(l + a0, t + a0), Pt(right - e - a0, t + a0));
  } else {
    path->AddArc(inner, 180, 90);
    inner.left = Sat(right - e - a0 - inner.width);
    path->AddArc(inner, 270, 90);
  }
  const Point back[2] = {Pt(right - e - a0, t + a4 - a2), Pt(right - a1, t + a4 - a2)};
  path->AddLines(back, 2);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
