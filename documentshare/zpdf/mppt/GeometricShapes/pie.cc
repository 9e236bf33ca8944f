/*
 * Adds one slice of the box's ellipse, filled and outlined, with the start and sweep that
 * GetArcInfo derives from the shape's property.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

bool Pie::MakePaths() {
  float start = 0.0f;
  float sweep = 0.0f;
  GetArcInfo(start, sweep, *GetGemProp());
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddPie(GetGemProp()->rect, start, sweep);
  return AddPath(path);
}

}  // namespace pd_geometric
