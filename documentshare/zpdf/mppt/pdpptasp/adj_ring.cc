// Ellipse-based geometry: the arc's ellipse box and end points, and the
// ring boxes of the donut and the no-symbol.
#include <cmath>

#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// A divisor this close to zero means an unbounded semi-axis.
constexpr float kDivisorFloor = 1e-6f;

// sin and cos of an angle in degrees, in double, then rounded to float.
float SinDeg(float degrees) {
  return static_cast<float>(std::sin(static_cast<double>(degrees) * 3.141592653589793 / 180.0));
}
float CosDeg(float degrees) {
  return static_cast<float>(std::cos(static_cast<double>(degrees) * 3.141592653589793 / 180.0));
}

// Into [0, 360) by whole turns counted on the truncated angle; an angle
// that lands on 360 (a tiny negative one, or whole negative turns) is 0.
float ReduceDegrees(float angle) {
  int32_t q = SaturateToInt32(angle) / 360;
  if (angle < 0.0f) q -= 1;
  const float reduced = angle - ToFloat(int64_t(360) * q);
  return reduced == 360.0f ? 0.0f : reduced;
}

// One row of the ellipse table: rx = W / xDiv and ry = H / yDiv, and a
// rule for each coordinate of the centre. The shifted rules place the
// centre by a semi-axis times a sine or cosine (L - rx * shift, T + ry *
// shift).
enum class CentreX { kL, kR, kLPlusRx, kRMinusRx, kLMinusShift };
enum class CentreY { kT, kB, kTPlusRy, kBMinusRy, kTPlusShift };

struct Row {
  float xDiv, yDiv;
  CentreX cx;
  CentreY cy;
  float shift;
};

// The row for alpha and beta in [0, 360): going clockwise from alpha to
// beta the arc touches a side of the box at each extreme of the ellipse it
// passes; the other sides hold an end point or the centre.
Row ChooseRow(float alpha, float beta, float sa, float ca, float sb, float cb) {
  const float one = 1.0f;
  const float two = 2.0f;
  using X = CentreX;
  using Y = CentreY;
  if (alpha >= 270.0f) {
    const float turn = 360.0f - alpha;
    if (beta >= 270.0f && beta <= alpha) return {ca, -sb, X::kL, Y::kT, 0};
    if (beta >= 180.0f && beta < 270.0f) return {ca - cb, one, X::kLMinusShift, Y::kT, cb};
    if (beta >= 90.0f && beta < 180.0f) return {one + ca, one + sb, X::kLPlusRx, Y::kBMinusRy, 0};
    if (beta >= turn && beta < 90.0f) return {one + ca, two, X::kLPlusRx, Y::kTPlusRy, 0};
    if (beta >= 0.0f && beta < turn) return {one + cb, two, X::kLPlusRx, Y::kTPlusRy, 0};
    return {two, two, X::kLPlusRx, Y::kTPlusRy, 0};
  }
  if (alpha >= 180.0f) {
    const float turn = 540.0f - alpha;
    if (beta >= 180.0f && beta <= alpha) return {-cb, -sa, X::kR, Y::kT, 0};
    if (beta >= 90.0f && beta < 180.0f) return {one, sb - sa, X::kR, Y::kTPlusShift, sb};
    if (beta >= 0.0f && beta < 90.0f) return {one + cb, one - sa, X::kLPlusRx, Y::kTPlusRy, 0};
    if (beta >= turn && beta < 360.0f) return {two, one - sa, X::kLPlusRx, Y::kTPlusRy, 0};
    if (beta >= 270.0f && beta < turn) return {two, one - sb, X::kLPlusRx, Y::kTPlusRy, 0};
    return {two, two, X::kLPlusRx, Y::kTPlusRy, 0};
  }
  if (alpha >= 90.0f) {
    const float turn = 360.0f - alpha;
    if (beta >= 90.0f && beta <= alpha) return {-ca, sb, X::kR, Y::kB, 0};
    if (beta >= 0.0f && beta < 90.0f) return {cb - ca, one, X::kLMinusShift, Y::kB, ca};
    if (beta >= 270.0f && beta < 360.0f) return {one - ca, one - sb, X::kRMinusRx, Y::kTPlusRy, 0};
    if (beta >= turn && beta < 270.0f) return {one - ca, two, X::kRMinusRx, Y::kBMinusRy, 0};
    if (beta >= 180.0f && beta < turn) return {one - cb, two, X::kRMinusRx, Y::kBMinusRy, 0};
    return {two, two, X::kLPlusRx, Y::kTPlusRy, 0};
  }
  const float turn = 180.0f - alpha;
  if (beta >= 0.0f && beta <= alpha) return {cb, sa, X::kL, Y::kB, 0};
  if (beta >= 270.0f && beta < 360.0f) return {one, sa - sb, X::kL, Y::kTPlusShift, sa};
  if (beta >= 180.0f && beta < 270.0f) return {one - cb, one + sa, X::kRMinusRx, Y::kBMinusRy, 0};
  if (beta >= turn && beta < 180.0f) return {two, one + sa, X::kLPlusRx, Y::kBMinusRy, 0};
  if (beta >= 90.0f && beta < turn) return {two, one + sb, X::kLPlusRx, Y::kBMinusRy, 0};
  return {two, two, X::kLPlusRx, Y::kTPlusRy, 0};
}

struct Ellipse {
  float rx, ry, cx, cy;
};

// False for a row whose divisor is (almost) zero: the semi-axis would be
// unbounded.
bool FindEllipse(const Row& row, float L, float T, float R, float B, float W, float H,
                 Ellipse* e) {
  if (!(std::fabs(row.xDiv) > kDivisorFloor && std::fabs(row.yDiv) > kDivisorFloor)) return false;
  const float rx = W / row.xDiv;
  const float ry = H / row.yDiv;
  e->rx = rx;
  e->ry = ry;
  switch (row.cx) {
    case CentreX::kL: e->cx = L; break;
    case CentreX::kR: e->cx = R; break;
    case CentreX::kLPlusRx: e->cx = L + rx; break;
    case CentreX::kRMinusRx: e->cx = R - rx; break;
    case CentreX::kLMinusShift: {
      const float offset = rx * row.shift;
      e->cx = L - offset;
      break;
    }
  }
  switch (row.cy) {
    case CentreY::kT: e->cy = T; break;
    case CentreY::kB: e->cy = B; break;
    case CentreY::kTPlusRy: e->cy = T + ry; break;
    case CentreY::kBMinusRy: e->cy = B - ry; break;
    case CentreY::kTPlusShift: {
      const float offset = ry * row.shift;
      e->cy = T + offset;
      break;
    }
  }
  return true;
}

void RingBoxes(const tagPDRect& rect, float a0, tagAdjRect* outer, tagAdjRect* inner) {
  const Frame f(rect);
  *outer = tagAdjRect{f.Top(), f.Left(), f.Bottom(), f.Right()};
  const float far = Complement(a0);
  *inner = tagAdjRect{f.Y(a0), f.X(a0), f.Y(far), f.X(far)};
}

}  // namespace

bool GetAdjArc(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
               uint8_t flipV, tagAdjRect* arcRect, tagPDPoint* arcPoint1, tagPDPoint* arcPoint2) {
  if (!HasAdjust(adjustCount, adjust, 2)) return false;
  const float a0 = adjust[0];
  const float a1 = adjust[1];
  const bool h = flipH != 0;
  const bool v = flipV != 0;
  // A single flip exchanges the angles, so the mirrored arc still runs
  // clockwise from alpha to beta.
  float alpha = a0;
  float beta = a1;
  if (h && !v) {
    alpha = 180.0f - a1;
    beta = 180.0f - a0;
  } else if (v && !h) {
    alpha = 360.0f - a1;
    beta = 360.0f - a0;
  } else if (h && v) {
    alpha = a0 + 180.0f;
    beta = a1 + 180.0f;
  }
  const float sa = SinDeg(alpha);
  const float ca = CosDeg(alpha);
  const float sb = SinDeg(beta);
  const float cb = CosDeg(beta);
  alpha = ReduceDegrees(alpha);
  beta = ReduceDegrees(beta);
  // NaN, and angles too large to reduce, match no row.
  if (!(alpha >= 0.0f && alpha < 360.0f && beta >= 0.0f && beta < 360.0f)) return false;

  const Frame f(rect);
  const float L = ToFloat(f.L), T = ToFloat(f.T), R = ToFloat(f.R), B = ToFloat(f.B);
  const float W = ToFloat(f.W), H = ToFloat(f.H);
  Ellipse e{};
  if (!FindEllipse(ChooseRow(alpha, beta, sa, ca, sb, cb), L, T, R, B, W, H, &e)) return false;

  *arcRect = tagAdjRect{RoundHalfAway(e.cy - e.ry), RoundHalfAway(e.cx - e.rx),
                        RoundHalfAway(e.cy + e.ry), RoundHalfAway(e.cx + e.rx)};

  const float xa = e.cx + e.rx * ca;
  const float ya = e.cy - e.ry * sa;
  const float xb = e.cx + e.rx * cb;
  const float yb = e.cy - e.ry * sb;
  // arcPoint1 is always the point of a0: after a single flip that is beta.
  const bool swapped = h != v;
  const float x1 = swapped ? xb : xa, y1 = swapped ? yb : ya;
  const float x2 = swapped ? xa : xb, y2 = swapped ? ya : yb;
  tagPDPoint p1{RoundHalfAway(x1), RoundHalfAway(y1)};
  tagPDPoint p2{RoundHalfAway(x2), RoundHalfAway(y2)};
  // Distinct end points stay distinct after rounding: the larger value
  // moves one unit on.
  auto separate = [](int32_t& c1, int32_t& c2, float v1, float v2) {
    if (c1 != c2 || v1 == v2) return;
    int32_t& larger = v1 > v2 ? c1 : c2;
    if (larger < INT32_MAX) larger += 1;
  };
  separate(p1.x, p2.x, x1, x2);
  separate(p1.y, p2.y, y1, y2);
  *arcPoint1 = p1;
  *arcPoint2 = p2;
  return true;
}

bool GetAdjDonut(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t /*flipH*/,
                 uint8_t /*flipV*/, tagAdjRect* outerRect, tagAdjRect* innerRect) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  RingBoxes(rect, adjust[0], outerRect, innerRect);
  return true;
}

bool GetAdjNoSymbol(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                    uint8_t flipV, tagAdjRect* outerRect, tagAdjRect* innerRect,
                    float* slashAngle) {
  if (!HasAdjust(adjustCount, adjust, 1)) return false;
  RingBoxes(rect, adjust[0], outerRect, innerRect);
  *slashAngle = (flipH != 0) == (flipV != 0) ? 135.0f : 45.0f;
  return true;
}
