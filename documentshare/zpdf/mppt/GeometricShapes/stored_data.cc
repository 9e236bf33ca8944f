/*
 * Draws one closed figure whose left side bulges outward and whose right side curves inward.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool StoredData::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t k = RoundToInt(0.3343 * static_cast<double>(r.width));
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  Rect box = Box(r.left, r.top, k, r.height);
  path->AddArc(box, 90, 180);
  // For width 300, k is 100 and this ellipse starts at 250, so its centre falls on the box's right
  // edge.
  box.left = Sat(int64_t{r.left} + (r.width - k / 2));  // the concave right side
  path->AddArc(box, 270, -180);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
