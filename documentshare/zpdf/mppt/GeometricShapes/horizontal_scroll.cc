/*
 * Mirrors the scroll and turns it a quarter counter-clockwise; GetBounds turns the box by the same
 * angle, so both must change together.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

void HorizontalScroll::GetBounds(Rect& bounds) {
  Shape::GetBounds(bounds);
  RotateRect(bounds, -1.5707964f);
}

bool HorizontalScroll::Transform() {
  TransformShape(*this, 1, 0, -1.5707964f);
  return true;
}

}  // namespace pd_geometric
