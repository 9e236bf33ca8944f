/*
 * Turns the callout by a quarter; GetBounds and Transform use the same angle, so change one with
 * the other.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

void UpArrowCallout::GetBounds(Rect& bounds) {
  Shape::GetBounds(bounds);
  RotateRect(bounds, 1.5707964f);
}

bool UpArrowCallout::Transform() {
  TransformShape(*this, 0, 0, 1.5707964f);
  return true;
}

}  // namespace pd_geometric
