/*
 * Reads adjust values 0 and 2 as complements, 0.25 becoming 0.75, and turns bounds and shape by
 * the same -90 degrees so they stay in step.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

void DownArrowCallout::GetBounds(Rect& bounds) {
  Shape::GetBounds(bounds);
  RotateRect(bounds, -1.5707964f);
}

float DownArrowCallout::GetAdj0() { return 1.0f - AdjustAt(*this, 0); }
float DownArrowCallout::GetAdj2() { return 1.0f - AdjustAt(*this, 2); }

bool DownArrowCallout::Transform() {
  TransformShape(*this, 0, 0, -1.5707964f);
  return true;
}

}  // namespace pd_geometric
