/*
 * Draws a box with scooped corners as one closed figure, going down the left side, along the
 * bottom and up the right; the joins between the arcs are the straight sides.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Plaque::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, right = l + r.width, bottom = t + r.height;
  // One radius for both directions keeps the scoops circular: 0.2 of a smaller side of 100 gives
  // 20.
  const int64_t k = RoundFloatProduct(SmallerSide(r), AdjustAt(*this, 0));
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  // A quarter circle about each corner, bulging into the box.
  path->AddArc(Box(l - k, t - k, 2 * k, 2 * k), 0, 90);
  path->AddArc(Box(l - k, bottom - k, 2 * k, 2 * k), 270, 90);
  path->AddArc(Box(right - k, bottom - k, 2 * k, 2 * k), 180, 90);
  path->AddArc(Box(right - k, t - k, 2 * k, 2 * k), 90, 90);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
