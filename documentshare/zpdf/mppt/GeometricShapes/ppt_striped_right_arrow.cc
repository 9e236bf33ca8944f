/*
 * Hands out up to four fixed stripe ratios; a null buffer or a negative count writes nothing.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include <algorithm>

namespace pd_geometric {

void PptStripedRightArrow::GetStripedRatio(float* ratios, long count) {
  static const float kRatios[4] = {-0.4686f, -0.4371f, -0.3743f, -0.3443f};
  if (ratios != nullptr) std::copy_n(kRatios, std::clamp<long>(count, 0, 4), ratios);
}

}  // namespace pd_geometric
