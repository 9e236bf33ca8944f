#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

bool PptChord::GetChordPara(Rect& box, float& start, float& sweep) {
  // The chord's arc starts at adj0 degrees; the outline library gives its ellipse.
  if (CheckAdjustPoint(1)) start = GetGemProp()->adjustValues[0];
  return GetPptArcInfo(box, start, sweep, *GetGemProp());
}

}  // namespace pd_geometric
