// Open lines: line-callout leaders with their accent bars, straight and
// elbow connectors, and the measure line with its ticks.
#include <cmath>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_numeric.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outline_rules.h"
#include "documentshare/zpdf/mppt/pdpptasp/adj_outlines.h"

using namespace pdpptasp;

namespace {

// origin + round(extent * f): the product rounded, then an integer sum.
int32_t Offset(int64_t origin, int64_t extent, float f) {
  return SaturateInt64(origin + RoundHalfAway(ToFloat(extent) * f));
}

struct LeaderKind {
  uint8_t points;  // of the leader line
  bool bar;        // an accent bar follows
  bool barAtLast;  // the bar stands at the last leader point's x
};

bool Leader(uint8_t type, LeaderKind& k) {
  switch (type) {
    case 109: case 117: k = {2, false, false}; return true;
    case 110: case 118: case 228: k = {3, false, false}; return true;
    case 111: case 112: case 119: case 120: case 227: k = {4, false, false}; return true;
    case 113: case 121: k = {2, true, false}; return true;
    case 114: case 122: k = {3, true, false}; return true;
    case 115: case 123: k = {4, true, false}; return true;
    case 116: case 124: k = {4, true, true}; return true;
    default: return false;
  }
}

tagPDPoint* NewPoints(uint32_t count) { return static_cast<tagPDPoint*>(PDAllocMem(8u * count)); }

}  // namespace

tagPDPoint* GetAdjPolyPolyline(uint8_t shapeType, tagPDRect rect, uint8_t adjustCount, const float* adjust,
                               uint8_t, uint8_t, uint32_t** pointCounts, uint32_t* polylineCount) {
  LeaderKind k;
  if (!Leader(shapeType, k) || !HasAdjust(adjustCount, adjust, uint8_t(2 * k.points))) return nullptr;
  const uint32_t lines = k.bar ? 2 : 1;
  *polylineCount = lines;
  auto* counts = static_cast<uint32_t*>(PDAllocMem(4u * lines));
  *pointCounts = counts;
  if (counts == nullptr) return nullptr;
  counts[0] = k.points;
  if (k.bar) counts[1] = 2;
  tagPDPoint* points = NewPoints(k.points + (k.bar ? 2u : 0u));
  if (points == nullptr) {
    // Nothing half made is left with the caller.
    PDFreeMem(counts);
    *pointCounts = nullptr;
    return nullptr;
  }
  const Frame f(rect);
  for (uint32_t i = 0; i < k.points; ++i)
    points[i] = tagPDPoint{Offset(f.L, f.W, adjust[2 * i]), Offset(f.T, f.H, adjust[2 * i + 1])};
  if (k.bar) {
    const int32_t x = points[k.barAtLast ? k.points - 1 : 0].x;
    points[k.points] = tagPDPoint{x, f.Top()};
    points[k.points + 1] = tagPDPoint{x, SaturateInt64(f.T + f.H)};
  }
  return points;
}

tagPDPoint* GetAdjStraightConnector(tagPDRect rect, uint8_t, const float*, uint8_t flipH, uint8_t flipV,
                                    uint32_t* pointCount) {
  *pointCount = 2;
  tagPDPoint* p = NewPoints(2);
  if (p == nullptr) return nullptr;
  const int32_t x0 = flipH ? rect.right : rect.left, x1 = flipH ? rect.left : rect.right;
  const int32_t y0 = flipV ? rect.bottom : rect.top, y1 = flipV ? rect.top : rect.bottom;
  p[0] = tagPDPoint{x0, y0};
  p[1] = tagPDPoint{x1, y1};
  return p;
}

tagPDPoint* GetAdjElbowConnector(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t flipH,
                                 uint8_t flipV, float rotation, uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 1)) return nullptr;
  *pointCount = 4;
  tagPDPoint* p = NewPoints(4);
  if (p == nullptr) return nullptr;
  const Frame f(rect);
  const float a0 = adjust[0];
  const int32_t L = f.Left(), T = f.Top(), R = f.Right(), B = f.Bottom();
  if (flipH != 0 && flipV != 0) {
    // The unflipped layout turned a half turn: from the bottom right,
    // bending where the vertically flipped one does.
    const int32_t xz = Offset(f.L, f.W, Complement(a0));
    p[0] = {R, B}, p[1] = {xz, B}, p[2] = {xz, T}, p[3] = {L, T};
  } else if (flipH != 0) {
    const int32_t yv = Offset(f.T, f.H, a0);
    p[0] = {L, T}, p[1] = {L, yv}, p[2] = {R, yv}, p[3] = {R, B};
  } else if (flipV != 0) {
    const int32_t xz = Offset(f.L, f.W, Complement(a0));
    p[0] = {L, B}, p[1] = {xz, B}, p[2] = {xz, T}, p[3] = {R, T};
  } else if (rotation != 0.0f) {
    // A quarter turn clockwise inside a box H wide and W high at (L, T).
    const int32_t xh = SaturateInt64(f.L + f.H), yu = Offset(f.T, f.W, a0);
    p[0] = {xh, T}, p[1] = {xh, yu}, p[2] = {L, yu}, p[3] = {L, SaturateInt64(f.T + f.W)};
  } else {
    const int32_t xu = Offset(f.L, f.W, a0);
    p[0] = {L, T}, p[1] = {xu, T}, p[2] = {xu, B}, p[3] = {R, B};
  }
  return p;
}

tagPDPoint* GetAdjMeasure(tagPDRect rect, uint8_t adjustCount, const float* adjust, uint8_t, uint8_t, float,
                          uint32_t* pointCount) {
  if (!HasAdjust(adjustCount, adjust, 9)) return nullptr;
  const Frame f(rect);
  const float m = ToFloat(f.W < f.H ? f.W : f.H);
  int64_t s[9];
  for (int k = 0; k < 9; ++k) s[k] = SaturateToInt32(std::trunc(m * adjust[k]));
  const int64_t ex = s[1] - s[3], ey = s[2] - s[0];
  // Squares, products and the root in 64 bits and beyond: no sizes wrap.
  const double n = std::trunc(std::sqrt(static_cast<double>(ex) * ex + static_cast<double>(ey) * ey));
  *pointCount = 6;
  tagPDPoint* p = NewPoints(6);
  if (p == nullptr) return nullptr;
  const int64_t e1 = s[5], e2 = s[4] - s[6] + s[7], e3 = s[4] - s[6] + s[8];
  auto along = [&](int64_t e, int64_t v) -> int64_t {
    // (e * v) / n truncated toward zero; 0 when the ends meet.
    if (n == 0) return 0;
    const __int128 product = static_cast<__int128>(e) * v;
    return static_cast<int64_t>(product / static_cast<__int128>(n));
  };
  auto at = [](int64_t x, int64_t y) { return tagPDPoint{SaturateInt64(x), SaturateInt64(y)}; };
  p[0] = at(s[0] - along(e1, ex), s[1] - along(e1, ey));
  p[1] = at(s[0] + along(e2, ex), s[1] + along(e2, ey));
  p[2] = at(s[2] + along(e3, ex), s[3] + along(e3, ey));
  p[3] = at(s[2] - along(e1, ex), s[3] - along(e1, ey));
  p[4] = at(s[0], s[1]);
  p[5] = at(s[2], s[3]);
  return p;
}
