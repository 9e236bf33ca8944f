/*
 * Fixes the corner radius at 0.175 of the rect's smaller side, whatever the adjust values; 400 by
 * 200 gives 35.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

#include <algorithm>

namespace pd_geometric {

long AlternateProcess::GetRadius() {
  const Rect& r = GetGemProp()->rect;
  return RoundToInt(static_cast<double>(std::min(r.width, r.height)) * 0.175);
}

}  // namespace pd_geometric
