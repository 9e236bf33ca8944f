/*
 * Draws two brackets from one half and its mirror, stroked apart and filled as one figure.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool DoubleBracket::MakePaths() {
  const Rect& r = GetGemProp()->rect;
  const int64_t l = r.left, t = r.top, right = l + r.width, b = t + r.height;
  const int64_t d = RoundFloatProduct(SmallerSide(r), AdjustAt(*this, 0));
  auto stroke = NewShapePath(*this, PathFillNone, PathStrokeNormal);
  auto fill = NewShapePath(*this, PathFillNormal, PathStrokeNone);
  if (!CheckPath(stroke) || !CheckPath(fill)) return false;
  Path half = ScratchPath(*this);
  if (!half.Valid()) return false;
  if (d != 0) {
    // Quarter arcs at the right-hand corners: top to right side, then right side to bottom. With d
    // = 10 each box is 20 wide. AddArc fails without a path generator.
    if (!half.AddArc(Box(right - 2 * d, t, 2 * d, 2 * d), 270, 90)) return false;
    if (!half.AddArc(Box(right - 2 * d, b - 2 * d, 2 * d, 2 * d), 0, 90)) return false;
  } else {
    // With no radius a straight side replaces the arcs. It is the left one, and the mirror
    // supplies the right.
    const Point edge[2] = {Pt(l, t), Pt(l, b)};
    half.AddLines(edge, 2);
  }
  // Two stroked figures; one filled figure down one half and up the other.
  stroke->AddPath(&half, 0);
  fill->AddPath(&half, 1);
  half.Transform(GetGemProp()->center, 1, 0, 0);
  half.Reverse();
  stroke->AddPath(&half, 0);
  fill->AddPath(&half, 1);
  AddPath(fill);
  return AddPath(stroke);
}

}  // namespace pd_geometric
