// The arithmetic every outline function shares. Scaled coordinates are
// evaluated one operation at a time on float variables (the library is
// built with -ffp-contract=off: a fused multiply-add would round once
// where the outlines round twice), then rounded half away from zero in
// double. Every float that becomes an integer goes through SaturateToInt32.
//
// Integer edge arithmetic (widths, halvings, centre lines) runs in 64 bits,
// so a rectangle near the ends of the 32-bit range gives the true centre
// and width instead of an overflow.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace pdpptasp {

// NaN gives 0; values beyond the int32 range give its nearest end; others
// are truncated toward zero.
inline int32_t SaturateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Half away from zero: 2.5 -> 3, -2.5 -> -3, -0.4 -> 0. The sums are formed
// in double, so v + 0.5 never rounds up a float just below a half. The
// double form serves coordinates computed in double.
inline int32_t RoundHalfAwayDouble(double d) {
  if (d > 0.0) return SaturateToInt32(std::trunc(d + 0.5));
  return SaturateToInt32(-std::trunc(0.5 - d));
}

inline int32_t RoundHalfAway(float v) { return RoundHalfAwayDouble(v); }

// An integer result of edge arithmetic, held to the int32 range.
inline int32_t SaturateInt64(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// 1 - f in single precision (the flipped fraction).
inline float Complement(float f) {
  const float one = 1.0f;
  return one - f;
}

// An integer halved toward minus infinity (-5 -> -3).
inline int64_t HalveDown(int64_t v) { return v >> 1; }

// A value known to lie between two int32 edges.
inline int32_t Narrow(int64_t v) { return static_cast<int32_t>(v); }

inline float ToFloat(int64_t v) { return static_cast<float>(v); }

// The golden-section fractions of the pentagon and the lightning bolt; the
// second is 1 - 0.618 in single precision (0.38200003, one unit in the last
// place above the float nearest 0.382).
constexpr float kGoldenCut = 0.618f;
constexpr float kGoldenRest = 1.0f - kGoldenCut;

// round(origin + extent * f), each operation in single precision.
inline int32_t ScaledCoord(int64_t origin, int64_t extent, float f) {
  const float product = ToFloat(extent) * f;
  const float sum = ToFloat(origin) + product;
  return RoundHalfAway(sum);
}

// round(edge - extent * f), each operation in single precision.
inline int32_t ScaledFromEdge(int64_t edge, int64_t extent, float f) {
  const float product = ToFloat(extent) * f;
  return RoundHalfAway(ToFloat(edge) - product);
}

// The rectangle with its extents and centre lines, in 64 bits.
struct Frame {
  int64_t L, T, R, B, W, H;

  explicit Frame(const tagPDRect& r)
      : L(r.left), T(r.top), R(r.right), B(r.bottom), W(R - L), H(B - T) {}

  int32_t X(float f) const { return ScaledCoord(L, W, f); }
  int32_t Y(float f) const { return ScaledCoord(T, H, f); }
  // round(origin + (extent * f) / 2): the product halved before the sum.
  int32_t HalfX(float f) const { return RoundHalfAway(ToFloat(L) + (ToFloat(W) * f) / 2.0f); }
  int32_t HalfY(float f) const { return RoundHalfAway(ToFloat(T) + (ToFloat(H) * f) / 2.0f); }
  int32_t MidX() const { return Narrow(L + HalveDown(W)); }
  int32_t MidY() const { return Narrow(T + HalveDown(H)); }
  int32_t Left() const { return Narrow(L); }
  int32_t Top() const { return Narrow(T); }
  int32_t Right() const { return Narrow(R); }
  int32_t Bottom() const { return Narrow(B); }
};

}  // namespace pdpptasp
