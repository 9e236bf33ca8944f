/*
 * Turns bounds and shape alike by -90 degrees with no flag set, and takes the head length as the
 * adjust value's own share, 50 of 200.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

void CurvedUpArrow::GetBounds(Rect& bounds) {
  Shape::GetBounds(bounds);
  RotateRect(bounds, -1.5707964f);
}

long CurvedUpArrow::GetArrowHeadHeight(long width, float adj) { return RoundFloatProduct(width, adj); }

bool CurvedUpArrow::Transform() {
  TransformShape(*this, 0, 0, -1.5707964f);
  return true;
}

}  // namespace pd_geometric
