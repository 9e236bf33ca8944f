// Stars: the 4-point star with its inner points on the diagonals, the
// golden-section 5-point star, and the 8- to 32-point stars on two
// concentric ellipses, computed for one quadrant and mirrored.
#include <cmath>
#include <numbers>

#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// From this adjust value up the 4-point star's inner points sit on the
// centre.
constexpr double kCrossFrom = 0.496;

// The inset fraction of a w by h box: 0.5 on a box without a diagonal.
// Squares and products are formed exactly in 128 bits (the extents of a
// 32-bit rectangle reach 2^32); an inverted box takes the magnitude of its
// area, giving the mirrored star.
double InsetFraction(int64_t w, int64_t h, float a0) {
  const __int128 w2 = static_cast<__int128>(w) * w;
  const __int128 h2 = static_cast<__int128>(h) * h;
  __int128 area = static_cast<__int128>(w) * h;
  if (area < 0) area = -area;
  // The diagonal rounded half away from zero, kept in double: it passes
  // the 32-bit range on the largest rectangles.
  const double d = std::trunc(std::sqrt(static_cast<double>(w2 + h2)) + 0.5);
  if (d == 0.0) return 0.5;
  return 0.5 + ((double(a0) - 0.5) * std::sqrt(static_cast<double>(area))) / d;
}

// round(extent / ref * inset) in single precision.
int32_t StretchInset(int64_t extent, int32_t ref, int32_t inset) {
  const float ratio = ToFloat(extent) / ToFloat(ref);
  return RoundHalfAway(ratio * ToFloat(inset));
}

// The 2N vertices of an N-point star: tips on the inscribed ellipse, inner
// points on the one scaled by 1 - 2 a0, truncated toward zero; the upper
// right quadrant is computed and mirrored in integers about the centre
// lines.
template <int N>
tagPDPoint* RoundStar(const tagPDRect& rect, uint8_t adjustCount, const float* adjust,
                      uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  constexpr int Q = N / 2;
  tagPDPoint* p = NewOutline(2 * N, pointCount);
  if (p == nullptr) return nullptr;
  const Frame f(rect);
  const int64_t xc = f.MidX();
  const int64_t yc = f.MidY();
  const double inner = 0.5 - double(adjust[0]);
  const double step = std::numbers::pi / N;
  int64_t qx[Q + 1];
  int64_t qy[Q + 1];
  qx[0] = xc;
  qy[0] = f.T;
  qx[Q] = f.R;
  qy[Q] = yc;
  for (int k = 1; k < Q; ++k) {
    const double rx = (k % 2 == 0) ? double(f.W) * 0.5 : inner * double(f.W);
    const double ry = (k % 2 == 0) ? double(f.H) * 0.5 : inner * double(f.H);
    const double theta = double(Q - k) * step;
    qx[k] = SaturateToInt32(std::trunc(double(xc) + rx * std::cos(theta)));
    qy[k] = SaturateToInt32(std::trunc(double(yc) - ry * std::sin(theta)));
  }
  for (int k = 0; k <= Q; ++k) p[k] = {SaturateInt64(qx[k]), SaturateInt64(qy[k])};
  for (int k = Q + 1; k < N; ++k)
    p[k] = {SaturateInt64(qx[N - k]), SaturateInt64(2 * yc - qy[N - k])};
  p[N] = {f.MidX(), f.Bottom()};
  for (int k = N + 1; k < N + Q; ++k) {
    p[k] = {SaturateInt64(2 * xc - qx[k - N]), SaturateInt64(2 * yc - qy[k - N])};
  }
  p[N + Q] = {f.Left(), f.MidY()};
  for (int k = N + Q + 1; k < 2 * N; ++k) {
    p[k] = {SaturateInt64(2 * xc - qx[2 * N - k]), SaturateInt64(qy[2 * N - k])};
  }
  return p;
}

}  // namespace

tagPDPoint* GetAdj4PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                             uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount,
                             const tagSIZE* size) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  tagPDPoint* p = NewOutline(8, pointCount);
  if (p == nullptr) return nullptr;
  const Frame f(rect);
  const int32_t xc = f.MidX();
  const int32_t yc = f.MidY();
  const float a0 = adjust[0];
  if (double(a0) >= kCrossFrom) {
    const tagPDPoint cross[] = {{xc, f.Top()},    {xc, yc}, {f.Right(), yc}, {xc, yc},
                                {xc, f.Bottom()}, {xc, yc}, {f.Left(), yc},  {xc, yc}};
    std::copy(cross, cross + 8, p);
    return p;
  }
  int64_t m = 0;
  int64_t l = 0;
  // A reference size with an empty side counts as none.
  if (size != nullptr && size->cx > 0 && size->cy > 0) {
    const double k = InsetFraction(size->cx, size->cy, a0);
    m = StretchInset(f.W, size->cx, RoundHalfAwayDouble(double(size->cx) * k));
    l = StretchInset(f.H, size->cy, RoundHalfAwayDouble(double(size->cy) * k));
  } else {
    const double k = InsetFraction(f.W, f.H, a0);
    m = RoundHalfAwayDouble(double(f.W) * k);
    l = RoundHalfAwayDouble(double(f.H) * k);
  }
  const int32_t right = SaturateInt64(f.R - m);
  const int32_t left = SaturateInt64(f.L + m);
  const int32_t top = SaturateInt64(f.T + l);
  const int32_t bottom = SaturateInt64(f.B - l);
  const tagPDPoint star[] = {{xc, f.Top()},    {right, top},   {f.Right(), yc}, {right, bottom},
                             {xc, f.Bottom()}, {left, bottom}, {f.Left(), yc},  {left, top}};
  std::copy(star, star + 8, p);
  return p;
}

tagPDPoint* GetAdj5PointStar(tagPDRect rect, uint8_t /*adjustCount*/, const float* /*adjust*/,
                             uint8_t /*flipH*/, uint8_t flipV, uint32_t* pointCount) {
  const Frame f(rect);
  const float p = kGoldenCut;
  const float q = kGoldenRest;
  const int64_t e = HalveDown(f.W);
  const int32_t mid = SaturateInt64(f.L + e);
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  if (flipV == 0) {
    const int32_t y1 = f.Y(q);
    const int32_t y3 = f.Y(p);
    const int32_t y5 = SaturateInt64(int64_t(y1) + RoundHalfAway(ToFloat(f.B - y1) * p));
    const tagPDPoint v[] = {{mid, T},
                            {f.X(p), y1},
                            {R, y1},
                            {ScaledFromEdge(f.R, e, p), y3},
                            {ScaledFromEdge(f.R, e, q), B},
                            {mid, y5},
                            {ScaledCoord(f.L, e, q), B},
                            {ScaledCoord(f.L, e, p), y3},
                            {L, y1},
                            {f.X(q), y1}};
    return OutlineFromPoints(v, pointCount);
  }
  const int32_t ya = RoundHalfAway(ToFloat(f.T) + (ToFloat(f.H) * p) * q);
  const int32_t yb = f.Y(q);
  const int32_t yc = f.Y(p);
  const tagPDPoint v[] = {{ScaledCoord(f.L, e, q), T},
                          {mid, ya},
                          {ScaledFromEdge(f.R, e, q), T},
                          {ScaledFromEdge(f.R, e, p), yb},
                          {R, yc},
                          {f.X(p), yc},
                          {mid, B},
                          {f.X(q), yc},
                          {L, yc},
                          {ScaledCoord(f.L, e, p), yb}};
  return OutlineFromPoints(v, pointCount);
}

tagPDPoint* GetAdj8PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                             uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  return RoundStar<8>(rect, adjustCount, adjust, pointCount);
}

tagPDPoint* GetAdj16PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                              uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  return RoundStar<16>(rect, adjustCount, adjust, pointCount);
}

tagPDPoint* GetAdj24PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                              uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  return RoundStar<24>(rect, adjustCount, adjust, pointCount);
}

tagPDPoint* GetAdj32PointStar(tagPDRect rect, uint8_t adjustCount, const float* adjust,
                              uint8_t /*flipH*/, uint8_t /*flipV*/, uint32_t* pointCount) {
  return RoundStar<32>(rect, adjustCount, adjust, pointCount);
}
