#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"

#include "documentshare/zpdf/mppt/GeometricShapes/shape_math.h"

namespace pd_geometric {

float InternalStorage::GetRatio() { return -0.3741f; }

// A vertical line near the left side and a horizontal one near the top.
std::unique_ptr<Point[]> InternalStorage::GetLines() {
  const int32_t w = GetGemProp()->rect.width;
  const int32_t h = GetGemProp()->rect.height;
  const float k = GetRatio();
  auto lines = std::make_unique<Point[]>(4);
  lines[0] = Point(RoundFloatProduct(w, k), RoundToInt(-0.5 * h));
  lines[1] = Point(RoundFloatProduct(w, k), RoundToInt(0.5 * h));
  lines[2] = Point(RoundToInt(-0.5 * w), RoundFloatProduct(h, k));
  lines[3] = Point(RoundToInt(0.5 * w), RoundFloatProduct(h, k));
  return lines;
}

}  // namespace pd_geometric
