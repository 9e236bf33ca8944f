/*
 * Takes the adjust value's own share of the width, 50 of 200 at 0.25; Transform turns by no angle.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

long CurvedLeftArrow::GetArrowHeadHeight(long width, float adj) { return RoundFloatProduct(width, adj); }

bool CurvedLeftArrow::Transform() {
  TransformShape(*this, 1, 0, 0);
  return true;
}

}  // namespace pd_geometric
