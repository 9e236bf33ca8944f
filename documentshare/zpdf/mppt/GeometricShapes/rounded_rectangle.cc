/*
 * Draws a rectangle with quarter-circle corners. GetRadius gives the radius and MakePaths branches
 * on it: negative stops with false, zero gives a plain rectangle, and a positive one gives four
 * arcs run clockwise and closed.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

#include <algorithm>

namespace pd_geometric {

long RoundedRectangle::GetRadius() {
  // The check must precede the read of adjustValues[0]; its negative code is caught by the radius
  // test in MakePaths.
  if (!CheckAdjustPoint(1)) return -101;
  const Rect& r = GetGemProp()->rect;
  const float m = static_cast<float>(std::min(r.width, r.height));
  // The value is a fraction of the shorter side: 0.25 on a 200 by 100 rect gives radius 25 and arc
  // boxes 50 wide.
  return RoundToInt(static_cast<double>(m * GetGemProp()->adjustValues[0]));
}

bool RoundedRectangle::MakePaths() {
  const long radius = GetRadius();
  if (radius < 0) return false;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  const Rect& r = GetGemProp()->rect;
  if (radius == 0) {
    path->AddRectangle(r);
  } else {
    const int32_t d = TruncToInt(2.0 * static_cast<double>(radius));
    Rect q(r.left, r.top, d, d);
    path->AddArc(q, 180, 90);  // top left
    q.left = Sat(int64_t{r.left} + r.width - d);
    path->AddArc(q, 270, 90);  // top right
    q.top = Sat(int64_t{r.top} + r.height - d);
    path->AddArc(q, 0, 90);  // bottom right
    q.left = r.left;
    path->AddArc(q, 90, 90);  // bottom left
    path->CloseFigure();
  }
  return AddPath(path);
}

}  // namespace pd_geometric
