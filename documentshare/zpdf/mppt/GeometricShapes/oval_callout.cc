/*
 * Draws an ellipse with a pointed tail as one closed figure. The direction of the tip fixes where
 * the ellipse opens, and the width of the opening is blended from two reference spans, one for the
 * sides and one for the top and bottom. The arc covers the rest of the ellipse, and the tip is
 * then joined to both its ends.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include <cmath>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// The line through p1 and p2 can cut the ellipse twice; the cut nearer to ref is used, and the
// first one on a tie. The result is that point's angle about the centre.
float OvalCallout::GetIntersectAngleWithShape(const Point& p1, const Point& p2, const Point& ref) {
  const Rect& r = GetGemProp()->rect;
  tagGemIntPoint cut[2] = {{0, 0}, {0, 0}};
  const tagGemIntPoint a = {p1.x, p1.y};
  const tagGemIntPoint b = {p2.x, p2.y};
  const tagGemIntPoint near = {ref.x, ref.y};
  LineIntersectEllipse(r.GetLeft(), r.GetTop(), Sat(int64_t{r.left} + r.width), Sat(int64_t{r.top} + r.height), &a, &b,
                       cut);
  const tagGemIntPoint& taken =
      V2IntDistanceBetween2Points(&cut[0], &near) > V2IntDistanceBetween2Points(&cut[1], &near) ? cut[1] : cut[0];
  return CalculateAngle(Point(taken.x, taken.y), GetGemProp()->center);
}

namespace {

// The adjust values are offsets from the centre in full widths and heights: -0.2 and 0.6 in a 200
// by 100 box put the tip 40 to the left and 60 below.
Point Tip(const Shape& shape) {
  const GeometricProperty& p = *shape.GetGemProp();
  return Pt(int64_t{p.center.x} + RoundFloatProduct(p.rect.width, AdjustAt(shape, 0)),
            int64_t{p.center.y} + RoundFloatProduct(p.rect.height, AdjustAt(shape, 1)));
}

}  // namespace

float OvalCallout::GetCenterAngle() {
  const Point tip = Tip(*this);
  const Point center = GetGemProp()->center;
  // A tip on the centre gives no direction; the balloon then points down.
  if (tip == center) return 90.0f;
  return GetIntersectAngleWithShape(tip, center, tip);
}

float OvalCallout::GetVerticalSpanAngle() {
  const GeometricProperty& p = *GetGemProp();
  const Point edge = Pt(int64_t{p.rect.left} + p.rect.width, int64_t{p.center.y} - p.rect.height / 10);
  // Cuts the right side a tenth of the height above the centre, so theta falls just short of a
  // full turn; 348 gives a span of 24.
  const float theta = GetIntersectAngleWithShape(edge, Point(p.center.x, edge.y), edge);
  return static_cast<float>(std::fabs(360.0 - theta) * 2.0);
}

float OvalCallout::GetHorizonSpanAngle() {
  const GeometricProperty& p = *GetGemProp();
  const Point edge = Pt(int64_t{p.center.x} - p.rect.width / 10, int64_t{p.rect.top} + p.rect.height);
  // The same at the bottom, a tenth of the width left of the centre: 102 gives a span of 24.
  const float theta = GetIntersectAngleWithShape(edge, Point(edge.x, p.center.y), edge);
  return static_cast<float>(std::fabs(static_cast<double>(theta) - 90.0) * 2.0);
}

// Linear between the opening at the sides (0 and 180 degrees) and the one
// at the top and bottom (90 and 270).
float OvalCallout::GetSpanAngle(float vertical, float horizon, float angle) {
  // With 20 at the sides and 40 at top and bottom, an angle of 45 gives 30. The final return is
  // meant for 270 to 360 and comes back to the side value at 360.
  if (angle >= 0 && angle <= 90) return vertical + (horizon - vertical) * angle / 90.0f;
  if (angle > 90 && angle <= 180) return horizon + (vertical - horizon) * (angle - 90.0f) / 90.0f;
  if (angle > 180 && angle <= 270) return vertical + (horizon - vertical) * (angle - 180.0f) / 90.0f;
  return horizon + (vertical - horizon) * (angle - 270.0f) / 90.0f;
}

bool OvalCallout::MakePaths() {
  const Point tip = Tip(*this);
  const float a = GetCenterAngle();
  const float span = GetSpanAngle(GetVerticalSpanAngle(), GetHorizonSpanAngle(), a);
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  // Leaves the opening centred on a: with a = 90 and a span of 24 the arc starts at 102, sweeps
  // 336 and stops at 438, which is 78.
  path->AddArc(GetGemProp()->rect, a + span / 2.0f, 360.0f - span);
  path->AddLines(&tip, 1);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
