#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// The outline library's boxes, in 32 bits: far-off boxes keep their place.
bool PptDonut::GetDualRect(Rect& outer, Rect& inner) {
  calculatePptDualRect(*GetGemProp(), AdjustAt(*this, 0), outer, inner);
  return true;
}

}  // namespace pd_geometric
