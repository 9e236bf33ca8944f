// Helpers shared by the geometry sources: rounding, saturation, wide
// integer products and the growable output buffer.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_types.h"

namespace gem {

using Wide = __int128;  // exact products and sums of 32-bit coordinates

inline int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

inline int32_t Saturate(Wide v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// An already integral double to int32, saturating; NaN gives 0.
inline int32_t SaturateIntegral(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Half away from zero: v > 0 gives trunc(v + 0.5), otherwise -trunc(0.5 - v).
inline int32_t Round(double v) {
  return SaturateIntegral(v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v));
}

inline int32_t Trunc(double v) { return SaturateIntegral(std::trunc(v)); }

// An integer halved toward zero.
inline int32_t Halve(int64_t v) { return Saturate(v / 2); }

inline double Square(int64_t d) { return static_cast<double>(static_cast<Wide>(d) * d); }

// malloc of count elements; never asked for 0 bytes, so an empty result is
// still a valid array. Null when the size overflows or malloc fails.
template <class T>
T* AllocArray(size_t count) {
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return static_cast<T*>(std::malloc((count == 0 ? 1 : count) * sizeof(T)));
}

// Appends points to a malloc'd array with doubling capacity; Take() trims
// it to the count and hands it over.
template <class T>
class GrowBuffer {
 public:
  GrowBuffer() = default;
  GrowBuffer(const GrowBuffer&) = delete;
  GrowBuffer& operator=(const GrowBuffer&) = delete;
  ~GrowBuffer() { std::free(data_); }

  bool Push(const T& v) {
    if (count_ == capacity_) {
      size_t want = capacity_ < 16 ? 16 : capacity_ * 2;
      if (want > SIZE_MAX / sizeof(T)) return false;
      T* grown = static_cast<T*>(std::realloc(data_, want * sizeof(T)));
      if (grown == nullptr) return false;
      data_ = grown;
      capacity_ = want;
    }
    data_[count_++] = v;
    return true;
  }
  size_t count() const { return count_; }
  T* Take() {
    T* out = data_;
    if (out == nullptr) out = AllocArray<T>(0);
    else if (T* trimmed = static_cast<T*>(std::realloc(out, (count_ == 0 ? 1 : count_) * sizeof(T))))
      out = trimmed;
    data_ = nullptr;
    count_ = capacity_ = 0;
    return out;
  }

 private:
  T* data_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

// Smallest and largest x and y over the first count points (at least the
// first point is read).
template <class P>
void Extremes(const P* points, int64_t count, P* lo, P* hi) {
  *lo = *hi = points[0];
  for (int64_t i = 1; i < count; ++i) {
    if (points[i].x < lo->x) lo->x = points[i].x;
    if (points[i].y < lo->y) lo->y = points[i].y;
    if (points[i].x > hi->x) hi->x = points[i].x;
    if (points[i].y > hi->y) hi->y = points[i].y;
  }
}

// Angle of a radial point about the centre, from +x toward +y; a point on
// the positive x axis gives `onAxis` (0 for a start, 2 pi for an end).
inline double RadialAngle(double px, double py, double cx, double cy, double onAxis) {
  double dx = px - cx, dy = py - cy;
  double ref = std::fabs(std::atan(dy / dx));
  switch (GetQuadrant(px, py, cx, cy)) {
    case 1: return ref;
    case 2: return M_PI / 2;
    case 3: return M_PI - ref;
    case 4: return M_PI;
    case 5: return M_PI + ref;
    case 6: return 3 * M_PI / 2;
    case 7: return 2 * M_PI - ref;
    default: return onAxis;
  }
}

}  // namespace gem
