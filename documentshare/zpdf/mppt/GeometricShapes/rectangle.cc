/*
 * Draws the shape's rect unchanged as one filled path; a path that fails CheckPath ends the build
 * with false.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

bool Rectangle::MakePaths() {
  auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
  if (!CheckPath(path)) return false;
  path->AddRectangle(GetGemProp()->rect);
  return AddPath(path);
}

}  // namespace pd_geometric
