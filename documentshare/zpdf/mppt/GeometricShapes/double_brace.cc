/*
 * Borrows the path of a LeftBrace and mirrors it, giving two separate strokes and one joined fill.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// A left brace in a box as wide as one brace, and its mirror about this
// shape's centre.
bool DoubleBrace::MakePaths() {
  const GeometricProperty& p = *GetGemProp();
  const int64_t d = RoundFloatProduct(SmallerSide(p.rect), AdjustAt(*this, 0));
  const float adj[2] = {AdjustAt(*this, 0), 0.5f};
  GeometricProperty narrow = p;
  narrow.rect.width = Sat(2 * d);
  narrow.center.x = Sat(int64_t{p.rect.left} + d);
  // narrow points at the local array, so adj has to outlive brace.
  narrow.adjustValues = adj;
  narrow.adjustCount = 2;
  LeftBrace brace(narrow);
  brace.SetPathGenerator(GetPathGenerator());
  brace.Make();
  if (brace.GetPathCount() == 0) return false;
  auto stroke = NewShapePath(*this, PathFillNone, PathStrokeNormal);
  auto fill = NewShapePath(*this, PathFillNormal, PathStrokeNone);
  if (!CheckPath(stroke) || !CheckPath(fill)) return false;
  const std::shared_ptr<Path> half = brace.GetPath(0);
  stroke->AddPath(half.get(), 0);
  fill->AddPath(half.get(), 1);
  // Changes the brace's path in place, so it must wait until both paths have copied the left half.
  // Reversed, the mirrored half starts where the left one ended, and the fill runs on round.
  half->Reverse();
  half->Transform(p.center, 1, 0, 0);
  stroke->AddPath(half.get(), 0);
  fill->AddPath(half.get(), 1);
  AddPath(stroke);
  return AddPath(fill);
}

}  // namespace pd_geometric
