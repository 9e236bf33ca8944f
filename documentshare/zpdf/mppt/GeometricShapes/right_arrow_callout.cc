/*
 * Uses adjust values 0 and 2 as their complements to one, so 0.25 reads as 0.75, and transforms
 * through TransformShape.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float RightArrowCallout::GetAdj0() { return 1.0f - AdjustAt(*this, 0); }
float RightArrowCallout::GetAdj2() { return 1.0f - AdjustAt(*this, 2); }

bool RightArrowCallout::Transform() {
  TransformShape(*this, 1, 0, 0);
  return true;
}

}  // namespace pd_geometric
