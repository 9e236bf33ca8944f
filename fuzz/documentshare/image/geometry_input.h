// Input layout of the geometry fuzz target, read by the target and written
// by its seed tool: one operation byte, a fixed block of parameters, then
// the point list, all little-endian. A short input reads as zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace geometry_fuzz {

enum Op : uint8_t {
  kBezierChain,   // BezierToPolyline, RotateBezierToPolyline: 16-bit points
  kOneCubic,      // BezierToPolyline2: 4 points of 32 bits
  kFlatten,       // BezierCircle, BezierCircle2: raw doubles
  kFit,           // FitCurve, FitPointsToBezier / ToPolyline: 16-bit points
  kParallel,      // CalculateParallelPolyline / Polygon, FilterPoints: 32-bit points
  kShadow,        // GetShadowPoint: 32-bit points
  kArcs,          // arc, ellipse, round-rectangle, chord and pie outlines
  kOpCount,
};

// Parameters: 8 raw 32-bit words (ints or floats as each op reads them).
constexpr size_t kParamWords = 8;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <class T>
  T Read() {
    T v{};
    unsigned char bytes[sizeof(T)] = {};
    for (size_t i = 0; i < sizeof(T) && at_ < size_; ++i) bytes[i] = data_[at_++];
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }
  size_t left() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class Writer {
 public:
  explicit Writer(Op op) { bytes_.push_back(op); }
  template <class T>
  Writer& Put(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bytes_.insert(bytes_.end(), b, b + sizeof(T));
    return *this;
  }
  // Pads the parameters to their fixed block.
  Writer& EndParams() {
    bytes_.resize(1 + 4 * kParamWords, 0);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace geometry_fuzz
