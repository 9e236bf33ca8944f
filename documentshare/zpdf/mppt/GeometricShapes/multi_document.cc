/*
 * Draws a stack of three pages as a single path. The first figure is the silhouette: the wavy
 * bottom from left to right, then the stepped edges of the pages behind. Four loose lines are then
 * added for the page edges that lie inside it.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool MultiDocument::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const int64_t l = p.rect.left, t = p.rect.top, w = p.rect.width, h = p.rect.height, r = l + w, b = t + h;
  const int64_t cx = p.center.x;
  const double dw = static_cast<double>(w), dh = static_cast<double>(h);
  // Both helpers place a fraction of the box from its left or top edge; in a 1000 wide box at left
  // 50, X(0.2214) is 271.
  auto X = [&](double f) { return l + RoundToInt(f * dw); };
  auto Y = [&](double f) { return t + RoundToInt(f * dh); };
  const int64_t y1 = t + RoundFloatProduct(h, 0.94471f);
  const int64_t x3 = X(0.2214), y5 = Y(0.92), x9 = X(0.8614), y9 = Y(0.8343);
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  Path scratch = ScratchPath(*this);
  if (!CheckPath(path) || !scratch.Valid()) return false;

  // The front page's wavy bottom dips to the centre.
  const Point front[10] = {Pt(l, y1),  Pt(l, y1),  Pt((l + x3) / 2, b), Pt(x3, b),           Pt((x3 + cx) / 2, b),
                           Pt(cx, y5), Pt(cx, y5), Pt(cx, y5),          Pt((cx + x9) / 2, y9), Pt(x9, y9)};
  // Ten points make three joined curves. In a 1000 by 1000 box at the origin they pass through (0,
  // 945), (221, 1000), (500, 920) and (861, 834).
  path->AddBeziers(front, 10);
  // The pages behind, stepped up and to the left.
  const Point behind[10] = {Pt(x9, Y(0.7571)),          Pt(X(0.9257), Y(0.7529)), Pt(X(0.9257), Y(0.67)),
                            Pt(r, Y(0.6657)),           Pt(r, t),                 Pt(X(0.1371), t),
                            Pt(X(0.1371), Y(0.0843)),   Pt(X(0.0714), Y(0.0843)), Pt(X(0.0714), Y(0.17)),
                            Pt(l, Y(0.17))};
  // Climbs the right-hand steps, runs left along the top and comes down the left-hand steps;
  // closing the figure draws the front page's left side.
  path->AddLines(behind, 10);
  path->CloseFigure();
  // The front and middle pages' top and right edges, seen through.
  const Point edges[4][2] = {{Pt(l, Y(0.17)), Pt(x9, Y(0.17))},
                             {Pt(x9, Y(0.17)), Pt(x9, y9)},
                             {Pt(X(0.0714), Y(0.0843)), Pt(X(0.9257), Y(0.0843))},
                             {Pt(X(0.9257), Y(0.0843)), Pt(X(0.9257), Y(0.7529))}};
  for (const auto& edge : edges) {
    // Without the reset the edges of earlier rounds would be added again.
    scratch.Reset();
    scratch.AddLine(edge[0], edge[1]);
    path->AddPath(&scratch, 0);
  }
  return AddPath(path);
}

}  // namespace pd_geometric
