/*
 * Builds the left half of a heart, from the notch at the top down to the tip, as one chain of
 * cubic curves placed from the rect's top left corner.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// A rounder lobe with a straight run into the tip.
std::unique_ptr<Path> PptHeart::GetHalfHeartPath() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height;
  const double dw = static_cast<double>(w), dh = static_cast<double>(h);
  const Point p0 = Pt(l + w / 2, t + RoundToInt(0.1029 * dh));
  const Point p1 = Pt(l + RoundToInt(0.28 * dw), t);
  const Point p2 = Pt(l + RoundToInt(0.0071 * dw), t + RoundToInt(0.2486 * dh));
  const Point p3 = Pt(l + RoundToInt(0.05 * dw), t + RoundToInt(0.3829 * dh));
  const Point p4 = Pt(l + w / 2, t + h);
  // Thirteen points are one start plus three for each of four curves. The controls beside p1 share
  // its y and those beside p2 share its x, which keeps the lobe smooth there. The last curve has
  // its controls on its own ends p3 and p4, so it is straight.
  const Point chain[13] = {p0,
                           p0,
                           Pt((int64_t{p0.x} + p1.x) / 2, p1.y),
                           p1,
                           Pt((int64_t{p2.x} + p1.x) / 2, p1.y),
                           Pt(p2.x, (int64_t{p1.y} + p2.y) / 2),
                           p2,
                           Pt(p2.x, (int64_t{p2.y} + p3.y) / 2),
                           p3,
                           p3,
                           p3,
                           p4,
                           p4};
  auto half = std::make_unique<Path>(GetPathGenerator(), PathFillNormal, PathStrokeNoHead);
  half->AddBeziers(chain, 13);
  return half;
}

}  // namespace pd_geometric
