#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"

namespace pd_geometric {

// The older documents light the lid less.
PathFillType PptCan::GetAdjustFillType() { return PathFillLighten; }

}  // namespace pd_geometric
