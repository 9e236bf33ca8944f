// The block arc: two concentric ellipse boxes and the band's four end
// points.
#include <cmath>

#include "documentshare/zpdf/mppt/pdpptasp/adj_numeric.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// The ten-decimal value the angles are converted with.
constexpr double kPi10 = 3.1415926535;

// Into (-180, 180] by whole turns; angles already in -180..180 are kept
// (so -180 stays -180).
float ReduceToHalfTurns(float a) {
  if (a >= -180.0f && a <= 180.0f) return a;
  // fmod keeps the sign of its dividend, so r can lie on either side of zero and both corrections
  // are needed: 270 becomes -90, -270 becomes 90, and -540 becomes 180.
  float r = std::fmod(a, 360.0f);
  if (r > 180.0f) r -= 360.0f;
  if (r <= -180.0f) r += 360.0f;
  return r;
}

// Offsets a centre by signed distances in 64 bits, narrowing only the final sums.
tagPDPoint At(int64_t cx, int64_t cy, int sx, int64_t dx, int sy, int64_t dy) {
  return tagPDPoint{SaturateInt64(cx + sx * dx), SaturateInt64(cy + sy * dy)};
}

}  // namespace

// The six result pointers are written without a check, so they must be valid. On false nothing has
// been written.
bool GetAdjBlockArc(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t /*flipH*/,
                    uint8_t flipV, tagAdjRect* outerRect, tagPDPoint* outerPoint1, tagPDPoint* outerPoint2,
                    tagAdjRect* innerRect, tagPDPoint* innerPoint1, tagPDPoint* innerPoint2) {
  if (!HasAdjust(adjustCount, adjust, 2) || !std::isfinite(adjust[0])) return false;
  const Frame f(rect);
  const float a0 = ReduceToHalfTurns(adjust[0]);
  const float a1 = adjust[1];
  const int64_t cx = f.L + HalveDown(f.W), cy = f.T + HalveDown(f.H);
  const int64_t hw = HalveDown(f.W), hh = HalveDown(f.H);
  // a1 is a share of the full width but is used as a half width: W = 200 and a1 = 0.25 give an
  // inner box 50 either side of the centre, against 100 for the outer.
  const float iw = ToFloat(f.W) * a1;
  const float ih = ToFloat(f.H) * a1;

  *outerRect = tagAdjRect{f.Top(), f.Left(), f.Bottom(), f.Right()};
  const int64_t riw = RoundHalfAwayDouble(iw), rih = RoundHalfAwayDouble(ih);
  *innerRect = tagAdjRect{SaturateInt64(cy - rih), SaturateInt64(cx - riw), SaturateInt64(cy + rih),
                          SaturateInt64(cx + riw)};

  // The angle reduced into a quarter turn, with the signs of its quadrant.
  const double q = kPi10 * static_cast<double>(a0) / 180.0;
  double t;
  int sx, sy;
  // y grows downward, so positive angles take sy = -1. For 120, t is 60 degrees with sx = -1, up
  // and left of the centre.
  if (a0 >= 90.0f) {
    t = kPi10 - q, sx = -1, sy = -1;
  } else if (a0 >= 0.0f) {
    t = q, sx = 1, sy = -1;
  } else if (a0 <= -90.0f) {
    t = kPi10 + q, sx = -1, sy = 1;
  } else {
    t = -q, sx = 1, sy = 1;
  }
  const double c = std::cos(t), s = std::sin(t);
  const int64_t ox = RoundHalfAwayDouble(static_cast<double>(hw) * c);
  const int64_t oy = RoundHalfAwayDouble(static_cast<double>(hh) * s);
  const int64_t ix = RoundHalfAwayDouble(static_cast<double>(iw) * c);
  const int64_t iy = RoundHalfAwayDouble(static_cast<double>(ih) * s);
  // Turns point 1 by a half turn. Point 2 is its left-right mirror, so the pair changes height and
  // also trades sides.
  if (flipV != 0) sx = -sx, sy = -sy;
  *outerPoint1 = At(cx, cy, sx, ox, sy, oy);
  *outerPoint2 = At(cx, cy, -sx, ox, sy, oy);
  *innerPoint1 = At(cx, cy, sx, ix, sy, iy);
  *innerPoint2 = At(cx, cy, -sx, ix, sy, iy);
  return true;
}
