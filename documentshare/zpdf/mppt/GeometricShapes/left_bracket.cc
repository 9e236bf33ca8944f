/*
 * Draws an open bracket along the left side as two quarter ellipses, or as three straight lines
 * when the corner height rounds to nothing. A separate helper flips a finished shape and reverses
 * its first path.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool MirrorAndReverse(Shape& shape) {
  TransformShape(shape, 1, 0, 0);
  if (shape.GetPathCount() > 0) shape.GetPath(0)->Reverse();
  return true;
}

bool LeftBracket::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, w = r.width, h = r.height, right = l + w, b = t + h;
  const float adj = AdjustAt(*this, 0);
  // Capped at half the height, so the two corners at most meet: 0.7 of a 200 high box gives d =
  // 100, not 140.
  const int64_t d = RoundFloatProduct(h, adj > 0.5f ? 0.5f : adj);
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNormal);
  if (!CheckPath(path)) return false;
  if (d != 0) {
    // Quarter ellipses of the box's width; their join is the straight side.
    if (!path->AddArc(Box(l, b - 2 * d, 2 * w, 2 * d), 90, 90)) return false;
    if (!path->AddArc(Box(l, t, 2 * w, 2 * d), 180, 90)) return false;
  } else {
    const Point square[4] = {Pt(right, t), Pt(l, t), Pt(l, b), Pt(right, b)};
    path->AddLines(square, 4);
  }
  AddPath(path);
  Transform();
  return true;
}

}  // namespace pd_geometric
