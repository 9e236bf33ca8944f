// Integer and rounding steps shared by the preset shapes. Coordinates are
// summed in 64 bits and saturated into 32, so adjust values taken from a
// document cannot overflow a point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

inline int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

inline Point Pt(int64_t x, int64_t y) { return Point(Sat(x), Sat(y)); }

inline Rect Box(int64_t left, int64_t top, int64_t width, int64_t height) {
  return Rect(Sat(left), Sat(top), Sat(width), Sat(height));
}

// v × f formed in single precision, then rounded half away from zero.
inline int32_t RoundFloatProduct(int64_t v, float f) {
  return RoundToInt(static_cast<double>(static_cast<float>(v) * f));
}

// The same product truncated toward zero.
inline int32_t TruncFloatProduct(int64_t v, float f) {
  return TruncToInt(static_cast<double>(static_cast<float>(v) * f));
}

// The smaller side of a box; the height when both are equal.
inline int32_t SmallerSide(const Rect& r) { return r.width < r.height ? r.width : r.height; }

// The adjust value at index, or 0 when the array is shorter (callers have
// checked the count they need).
inline float AdjustAt(const Shape& shape, long index) {
  const GeometricProperty& p = *shape.GetGemProp();
  if (p.adjustValues == nullptr || index < 0 || static_cast<unsigned long>(index) >= p.adjustCount) return 0.0f;
  return p.adjustValues[index];
}

// Moves points by one offset through the geometry library's translation.
inline void MoveBy(Point* points, size_t count, int32_t dx, int32_t dy) {
  std::vector<tagGemIntPoint> moved(count);
  for (size_t i = 0; i < count; ++i) moved[i] = {points[i].x, points[i].y};
  AddPoints1(moved.data(), static_cast<int>(count), dx, dy);
  for (size_t i = 0; i < count; ++i) points[i] = Point(moved[i].x, moved[i].y);
}

// A local path in which a figure is built before it joins a shape path
// as a new figure.
inline Path ScratchPath(const Shape& shape) {
  return Path(shape.GetPathGenerator(), PathFillNormal, PathStrokeNoHead);
}

}  // namespace pd_geometric
