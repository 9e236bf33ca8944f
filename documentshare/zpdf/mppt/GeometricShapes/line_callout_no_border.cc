/*
 * Builds a separate rectangle from the same property, turns off its first path's stroke and adds
 * it here.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/line_callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"

namespace pd_geometric {

bool LineCalloutNoBorder::MakePaths() {
  Rectangle box(*GetGemProp());
  if (!box.Make()) return false;
  box.GetPath(0)->SetStrokeType(PathStrokeNone);
  AddShape(box);
  return true;
}

}  // namespace pd_geometric
