/*
 * Computes the end points of two diagonals and leaves the drawing to MakeCircleWithCross.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/junction_cross.h"

namespace pd_geometric {

// The diagonal cross ends just inside the circle.
bool SummingJunction::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  auto X = [&](double f) { return int64_t{r.left} + RoundToInt(f * r.width); };
  auto Y = [&](double f) { return int64_t{r.top} + RoundToInt(f * r.height); };
  // The circle crosses the diagonal at about 0.1464 of the box, so 0.1471 falls just inside;
  // 0.8529 mirrors it.
  const Point cross[4] = {Pt(X(0.1471), Y(0.1471)), Pt(X(0.8529), Y(0.8529)), Pt(X(0.8529), Y(0.1471)),
                          Pt(X(0.1471), Y(0.8529))};
  return MakeCircleWithCross(*this, cross);
}

}  // namespace pd_geometric
