/*
 * Draws one closed figure: down the box's left edge, then up the right half of its ellipse, from
 * the bottom at 90 degrees to the top.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Delay::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddLine(Point(r.left, r.top), Pt(r.left, int64_t{r.top} + r.height));
  path->AddArc(r, 90, -180);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
