#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

bool PptArc::ComputeArcPara() {
  // The arc starts at adj0 degrees; the outline library gives its ellipse.
  if (CheckAdjustPoint(1)) startAngle = GetGemProp()->adjustValues[0];
  return GetPptArcInfo(box, startAngle, sweepAngle, *GetGemProp());
}

}  // namespace pd_geometric
