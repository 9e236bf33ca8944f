/*
 * Takes half the adjust value's share of the height for the ellipse, 25 of 200 at 0.25, and turns
 * the shape by 180 degrees.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

long DownRibbon::GetEllipseHeight() {
  const float h = static_cast<float>(GetGemProp()->rect.height);
  return RoundToInt(static_cast<double>(h * AdjustAt(*this, 1) / 2.0f));
}

bool DownRibbon::Transform() {
  TransformShape(*this, 0, 0, 3.1415927f);
  return true;
}

}  // namespace pd_geometric
