/*
 * Draws one closed figure with a pointed left end and a half ellipse on the right.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Display::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height;
  // For w = 300 this is 100: the point is 50 deep and the arc's box starts at l + 200.
  const int64_t k = RoundToInt(0.3343 * static_cast<double>(w));
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  const Point point[3] = {Pt(l + k / 2, t), Pt(l, t + h / 2), Pt(l + k / 2, t + h)};
  path->AddLines(point, 3);
  path->AddArc(Box(l + w - k, t, k, h), 90, -180);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
