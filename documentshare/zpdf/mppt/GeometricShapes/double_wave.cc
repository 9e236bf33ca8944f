#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include <cstdlib>

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

long DoubleWave::GetWaveLength() { return Wave::GetWaveLength() / 2; }

// Two periods: the single wave, then its points after the first moved on
// by one period.
std::vector<Point> DoubleWave::GetWavePoints(const Point* keys) {
  std::vector<Point> chain = Wave::GetWavePoints(keys);
  const size_t count = chain.size();
  const int64_t len = GetWaveLength();
  for (size_t i = 1; i < count; ++i) chain.push_back(Pt(chain[i].x + len, chain[i].y));
  return chain;
}

}  // namespace pd_geometric
