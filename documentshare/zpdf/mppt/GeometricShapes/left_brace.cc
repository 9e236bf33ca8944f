#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool LeftBrace::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height, b = t + h;
  int64_t q = RoundFloatProduct(h, AdjustAt(*this, 0) * 2.0f);  // a curl's box height
  if (q < 1) q = 1;
  const int64_t ym = t + RoundFloatProduct(h, AdjustAt(*this, 1));  // the point
  const int64_t x1 = l + w / 2;
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNormal);
  if (!CheckPath(path)) return false;
  // Four quarter ellipses; the joins are the straight parts.
  path->AddArc(Box(x1, b - q, w, q), 90, 90);
  path->AddArc(Box(x1 - w, ym, w, q), 0, -90);
  path->AddArc(Box(x1 - w, ym - q, w, q), 90, -90);
  path->AddArc(Box(x1, t, w, q), 180, 90);
  AddPath(path);
  Transform();
  return true;
}

}  // namespace pd_geometric
