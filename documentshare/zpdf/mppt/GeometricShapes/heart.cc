/*
 * Builds a heart as one closed outline from two mirrored halves. GetHalfHeartPath traces the left
 * half from the notch to the tip, and MakePaths joins it to its own mirror image run backwards.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

std::unique_ptr<Path> Heart::GetHalfHeartPath() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height;
  const int64_t tx = l + w / 2, ty = t + h / 4;  // the notch
  const int64_t l1x = l + w / 4, l1y = t;        // top of the lobe
  const int64_t l2x = l, l2y = t + h / 4;        // left of the lobe
  const int64_t bx = l + w / 2, by = t + h;      // the tip
  // A start point and three Bezier segments; entries 0, 3, 6 and 9 lie on the curve. A 100 by 80
  // box at the origin gives (50, 20), (25, 0), (0, 20) and (50, 80).
  const Point chain[10] = {Pt(tx, ty),
                           Pt(tx, ty),
                           Pt(l1x + (3 * (tx - l1x)) / 4, l1y),
                           Pt(l1x, l1y),
                           Pt((l2x + l1x) / 2, l1y),
                           Pt(l2x, (l1y + l2y) / 2),
                           Pt(l2x, l2y),
                           Pt(l2x, (l2y + by) / 2),
                           Pt(bx, by),
                           Pt(bx, by)};
  auto half = std::make_unique<Path>(GetPathGenerator(), PathFillNormal, PathStrokeNoHead);
  half->AddBeziers(chain, 10);
  return half;
}

bool Heart::MakePaths() {
  auto heart = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(heart)) return false;
  std::unique_ptr<Path> half = GetHalfHeartPath();
  if (half == nullptr) return false;
  heart->AddPath(half.get(), 1);
  half->Transform(GetGemProp()->center, 1, 0, 0);
  // Reversed, the mirrored half starts at the tip, where the left half ended. The two meet there
  // only if the centre's x equals l + w / 2.
  half->Reverse();
  heart->AddPath(half.get(), 1);
  heart->CloseFigure();
  return AddPath(heart);
}

}  // namespace pd_geometric
