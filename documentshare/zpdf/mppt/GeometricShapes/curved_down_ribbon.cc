/*
 * Reads adjust values 1 and 2 as complements, 0.25 becoming 0.75, and turns the shape by 180
 * degrees.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float CurvedDownRibbon::GetAdj1() { return 1.0f - AdjustAt(*this, 1); }
float CurvedDownRibbon::GetAdj2() { return 1.0f - AdjustAt(*this, 2); }

bool CurvedDownRibbon::Transform() {
  TransformShape(*this, 0, 0, 3.1415927f);
  return true;
}

}  // namespace pd_geometric
