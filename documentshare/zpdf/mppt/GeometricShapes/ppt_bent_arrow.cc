#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include <cstdlib>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool PptBentArrow::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const double w = p.rect.width;
  const double h = p.rect.height;
  const float adj1 = AdjustAt(*this, 1);
  const double x0 = AdjustAt(*this, 0);
  const double y1 = adj1;
  const float k = 6079.0f / 21600.0f;  // the tip's height in 21600ths
  const double leg = static_cast<double>((k - adj1) * 2.0f) - 0.5;
  const int64_t shaftTop = RoundToInt((y1 - 0.5) * h);
  const int64_t shaftBottom = int64_t{RoundToInt(-0.4371 * h)} - shaftTop;
  Point q[11] = {
      Point(RoundToInt(0.5 * w), RoundToInt(-0.218 * h)),           // tip
      Point(RoundToInt((x0 - 0.5) * w), RoundToInt(-0.5 * h)),      // head top corner
      Point(RoundToInt((x0 - 0.5) * w), Sat(shaftTop)),             // head base, shaft top
      Point(RoundToInt(0.0757 * w), Sat(shaftTop)),                 // outer bend starts
      Point(RoundToInt(-0.5 * w), RoundToInt(0.0757 * h)),          // outer bend ends
      Point(RoundToInt(-0.5 * w), RoundToInt(0.5 * h)),             // bottom left
      Point(RoundToInt(leg * w), RoundToInt(0.5 * h)),              // leg, inner edge
      Point(RoundToInt(leg * w), RoundToInt(0.0757 * h)),           // inner bend starts
      Point(RoundToInt(0.0757 * w), Sat(shaftBottom)),              // inner bend ends
      Point(RoundToInt((x0 - 0.5) * w), Sat(shaftBottom)),          // head base, shaft bottom
      Point(RoundToInt((x0 - 0.5) * w), RoundToInt(0.0629 * h)),    // head bottom corner
  };
  MoveBy(q, 11, p.center.x, p.center.y);

  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (path == nullptr) return false;
  path->AddLines(q, 3);
  path->AddArc(Box(q[4].x, q[3].y, 2 * std::llabs(int64_t{q[3].x} - q[4].x), 2 * std::llabs(int64_t{q[3].y} - q[4].y)),
               -90, -90);
  path->AddLines(&q[5], 2);
  const Rect inner = Box(q[7].x, q[8].y, 2 * (int64_t{q[8].x} - q[7].x), 2 * (int64_t{q[7].y} - q[8].y));
  if (inner.width < 1 || inner.height < 1)
    path->AddLines(&q[7], 2);  // a shaft of no thickness: a sharp corner
  else
    path->AddArc(inner, 180, 90);
  path->AddLines(&q[9], 2);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
