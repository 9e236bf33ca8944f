// The circle with a cross of two lines shared by the junction symbols.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

inline bool MakeCircleWithCross(Shape& shape, const Point (&cross)[4]) {
  auto circle = NewShapePath(shape, PathFillNormal, PathStrokeNoHead);
  auto lines = NewShapePath(shape, PathFillNone, PathStrokeNormal);
  Path scratch = ScratchPath(shape);
  if (!CheckPath(circle) || !CheckPath(lines) || !scratch.Valid()) return false;
  circle->AddEllipse(shape.GetGemProp()->rect);
  scratch.AddLine(cross[0], cross[1]);
  lines->AddPath(&scratch, 0);
  scratch.Reset();
  scratch.AddLine(cross[2], cross[3]);
  lines->AddPath(&scratch, 0);
  shape.AddPath(circle);
  return shape.AddPath(lines);
}

}  // namespace pd_geometric
