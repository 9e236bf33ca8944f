/*
 * Draws a sheet with a straight top and a wavy bottom edge as one closed figure.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Document::MakePaths() {
  const Rect& rc = GetGemProp()->rect;
  const int64_t l = rc.left, t = rc.top, w = rc.width, h = rc.height, r = l + w, b = t + h;
  const int64_t y1 = t + RoundToInt(0.9343 * static_cast<double>(h));
  const int64_t x5 = l + RoundToInt(0.5018 * static_cast<double>(w));
  const int64_t y9 = t + RoundToInt(0.811 * static_cast<double>(h));
  const int64_t x3 = l + w / 4;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddLine(Pt(r, t), Pt(l, t));
  // A start and three cubic segments of three points each. Repeated points lay a control point on
  // a segment's end. For h = 1000 the edge starts at 934, dips towards 1000 and ends at 811.
  const Point wave[10] = {Pt(l, y1), Pt(l, y1), Pt((l + x3) / 2, b), Pt(x3, b),        Pt((x3 + x5) / 2, b),
                          Pt(x5, y1), Pt(x5, y1), Pt(x5, y1),       Pt((x5 + r) / 2, y9), Pt(r, y9)};
  path->AddBeziers(wave, 10);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
