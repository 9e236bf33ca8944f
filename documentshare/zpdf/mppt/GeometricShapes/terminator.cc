/*
 * Traces a pill-shaped outline from two half-ellipse caps; the straight edges come from the path
 * joining the arcs and closing.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Terminator::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  // A box 200 wide gets caps from ellipses 66 wide, the right one starting 134 in.
  const int32_t a = RoundToInt(static_cast<double>(r.width) * 0.33);
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  Rect q(r.left, r.top, a, r.height);
  path->AddArc(q, 90, 180);  // left end, bottom to top
  // Summed in 64 bits, so a box near the integer limit cannot overflow before Sat.
  q.left = Sat(int64_t{r.left} + r.width - a);
  path->AddArc(q, 270, 180);  // right end, top to bottom
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
