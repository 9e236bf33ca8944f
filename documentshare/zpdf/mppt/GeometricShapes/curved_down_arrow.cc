/*
 * Turns the bounds by -90 degrees, given in radians, and passes the shape the same angle with the
 * first flag set.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

void CurvedDownArrow::GetBounds(Rect& bounds) {
  Shape::GetBounds(bounds);
  RotateRect(bounds, -1.5707964f);
}

bool CurvedDownArrow::Transform() {
  TransformShape(*this, 1, 0, -1.5707964f);
  return true;
}

}  // namespace pd_geometric
