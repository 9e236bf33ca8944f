/*
 * Fixes this shape's ratio at -0.3043, whatever its size.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

namespace pd_geometric {

float PptInternalStorage::GetRatio() { return -0.3043f; }

}  // namespace pd_geometric
