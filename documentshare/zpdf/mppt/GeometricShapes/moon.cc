#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Moon::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height;
  const int64_t right = l + w, bottom = t + h;
  const int64_t k = RoundFloatProduct(w, AdjustAt(*this, 0));
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  // Outer edge: the left half of an ellipse twice as wide as the box.
  path->AddArc(Box(l, t, 2 * w, h), 270, -180);
  // Inner edge back through the deepest point; >> 1 rounds toward minus
  // infinity.
  const Point m = Pt(l + k, t + h / 2);
  const Point chain[7] = {Pt(right, bottom), Pt(right, bottom), Pt(m.x, (int64_t{m.y} + bottom) >> 1), m,
                          Pt(m.x, (int64_t{m.y} + t) >> 1), Pt(right, t), Pt(right, t)};
  path->AddBeziers(chain, 7);
  return AddPath(path);
}

}  // namespace pd_geometric
