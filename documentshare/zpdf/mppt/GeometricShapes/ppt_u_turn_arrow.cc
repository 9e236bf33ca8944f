#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool PptUTurnArrow::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const double w = p.rect.width;
  const double h = p.rect.height;
  const double factors[11][2] = {
      {0.2257, 0.1614},   // tip
      {0.5, -0.1157},     // head outer corner
      {0.3629, -0.1157},  // outer arc, right end
      {-0.07, -0.5},      // outer arc, top
      {-0.5, -0.1157},    // outer arc, left end
      {-0.5, 0.5},        // bottom left
      {-0.2171, 0.5},     // left leg, inner edge
      {-0.2171, -0.1157}, // inner arc, left end
      {-0.07, -0.23},     // inner arc, top
      {0.08, -0.1157},    // inner arc, right end
      {-0.05, -0.1157},   // head inner corner
  };
  Point q[11];
  for (int i = 0; i < 11; ++i) q[i] = Point(RoundToInt(factors[i][0] * w), RoundToInt(factors[i][1] * h));
  MoveBy(q, 11, p.center.x, p.center.y);

  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (path == nullptr) return false;
  path->AddLines(q, 2);
  // The outer arc's box starts at the shape's own corner.
  path->AddArc(Box(p.rect.left, p.rect.top, int64_t{q[2].x} - q[4].x, 2 * (int64_t{q[2].y} - p.rect.top)), 0, -180);
  path->AddLines(&q[5], 2);
  path->AddArc(Box(q[7].x, q[8].y, int64_t{q[9].x} - q[7].x, 2 * (int64_t{q[9].y} - q[8].y)), 180, 180);
  path->AddLines(&q[10], 1);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
