/*
 * Passes the ends of the box's vertical and horizontal middle lines, in pairs, to the shared
 * builder of a circle with a cross.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/junction_cross.h"

namespace pd_geometric {

bool Or::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height;
  const Point cross[4] = {Pt(l + w / 2, t), Pt(l + w / 2, t + h), Pt(l, t + h / 2), Pt(l + w, t + h / 2)};
  return MakeCircleWithCross(*this, cross);
}

}  // namespace pd_geometric
