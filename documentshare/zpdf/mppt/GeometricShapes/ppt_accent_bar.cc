#include "documentshare/zpdf/mppt/GeometricShapes/line_callout_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

// The x of the last pair.
float PptAccentBar::GetAccentBarOffsetRatio() {
  return AdjustAt(*this, static_cast<long>(GetGemProp()->adjustCount) - 2);
}

}  // namespace pd_geometric
