/*
 * Draws a band with wavy top and bottom edges as one closed path of four half-ellipse arcs.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool PunchedTape::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  // A height of 100 gives arc boxes 20 high, so each edge swings 10 up and 10 down.
  const int64_t a = RoundFloatProduct(r.height, 0.2f);
  const int64_t c = r.width / 2;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (path == nullptr) return false;
  // Four half ellipses in one box moved round the band.
  Rect box = Box(r.left, r.top, c, a);
  path->AddArc(box, 180, -180);
  box.left = Sat(r.left + c);
  path->AddArc(box, 180, 180);
  // The bottom arcs run right to left, continuing round from the top edge's right end.
  box.top = Sat(int64_t{r.top} + r.height - a);
  path->AddArc(box, 0, -180);
  box.left = r.left;
  path->AddArc(box, 0, 180);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
