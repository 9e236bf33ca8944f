#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

bool Donut::GetDualRect(Rect& outer, Rect& inner) {
  return calculateDualRect(*GetGemProp(), AdjustAt(*this, 0), outer, inner);
}

bool Donut::MakePaths() {
  Rect outer;
  Rect inner;
  GetDualRect(outer, inner);
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddEllipse(outer);
  // The hole runs the other way round, so the ring stays unfilled inside.
  Path scratch = ScratchPath(*this);
  scratch.AddArc(inner, 0, -180);
  scratch.AddArc(inner, 180, -180);
  path->AddPath(&scratch, 0);
  path->CloseFigure();
  return AddPath(path);
}

}  // namespace pd_geometric
