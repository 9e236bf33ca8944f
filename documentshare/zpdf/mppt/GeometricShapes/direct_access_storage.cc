/*
 * Turns the bounds a quarter one way and the shape a quarter the other way, both from one constant
 * so that the angles stay matched.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

namespace {
constexpr float kQuarterTurn = 1.5707964f;
}  // namespace

void DirectAccessStorage::GetBounds(Rect& bounds) {
  Shape::GetBounds(bounds);
  RotateRect(bounds, -kQuarterTurn);
}

bool DirectAccessStorage::Transform() {
  TransformShape(*this, 0, 0, kQuarterTurn);
  return true;
}

}  // namespace pd_geometric
