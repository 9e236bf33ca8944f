#include "platform/gfx/raster/area_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::gfx::raster {

namespace {

// Weights sum to this for every destination pixel along one axis.
constexpr uint32_t kOne = 256;

// For each destination index along one axis: the first source index and
// the weight of each source index it covers.
struct Taps {
  std::vector<int32_t> first;
  std::vector<uint32_t> start;  // into weights; one more than first.size()
  std::vector<uint16_t> weights;
};

// Destination pixel i covers [i * s / d, (i + 1) * s / d) of the source in
// exact rational steps (units of 1 / d source pixels).
Taps MakeTaps(int64_t d, int64_t s) {
  Taps t;
  t.first.resize(size_t(d));
  t.start.resize(size_t(d) + 1);
  for (int64_t i = 0; i < d; ++i) {
    const int64_t lo = i * s, hi = (i + 1) * s;  // in 1/d
    const int64_t a = lo / d, b = (hi + d - 1) / d;  // covered source pixels [a, b)
    t.first[size_t(i)] = int32_t(a);
    t.start[size_t(i)] = uint32_t(t.weights.size());
    uint32_t sum = 0;
    size_t largest = t.weights.size();
    for (int64_t k = a; k < b; ++k) {
      const int64_t cover = std::min(hi, (k + 1) * d) - std::max(lo, k * d);  // of s, in 1/d
      const uint32_t w = uint32_t((cover * kOne * 2 + s) / (2 * s));
      if (t.weights.size() == largest || w > t.weights[largest]) largest = t.weights.size();
      t.weights.push_back(uint16_t(w));
      sum += w;
    }
    // Rounding leftovers go to the largest tap: a flat area stays flat.
    t.weights[largest] = uint16_t(int32_t(t.weights[largest]) + int32_t(kOne) - int32_t(sum));
  }
  t.start[size_t(d)] = uint32_t(t.weights.size());
  return t;
}

}  // namespace

void AreaScaledCopy(Bitmap32& dest, const IntRect& dest_rect, const Bitmap32& source, const IntRect& source_rect) {
  if (dest.empty() || source.empty() || &dest == &source) return;
  IntRect src;
  src.x = std::max(source_rect.x, 0);
  src.y = std::max(source_rect.y, 0);
  src.width = int32_t(std::min<int64_t>(int64_t(source_rect.x) + source_rect.width, source.width()) - src.x);
  src.height = int32_t(std::min<int64_t>(int64_t(source_rect.y) + source_rect.height, source.height()) - src.y);
  if (dest_rect.empty() || src.empty()) return;
  const int64_t dw = dest_rect.width, dh = dest_rect.height;
  const Taps across = MakeTaps(dw, src.width);
  const Taps down = MakeTaps(dh, src.height);
  const int64_t x0 = std::max<int64_t>(dest_rect.x, 0), x1 = std::min<int64_t>(dest_rect.x + dw, dest.width());
  const int64_t y0 = std::max<int64_t>(dest_rect.y, 0), y1 = std::min<int64_t>(dest_rect.y + dh, dest.height());
  if (x0 >= x1 || y0 >= y1) return;
  const size_t sw = size_t(src.width);
  // One destination row's source rows combined, per channel (8.8 bits).
  std::vector<uint16_t> r(sw), g(sw), b(sw);
  for (int64_t y = y0; y < y1; ++y) {
    const size_t j = size_t(y - dest_rect.y);
    std::fill(r.begin(), r.end(), 0);
    std::fill(g.begin(), g.end(), 0);
    std::fill(b.begin(), b.end(), 0);
    for (uint32_t k = down.start[j]; k < down.start[j + 1]; ++k) {
      const uint16_t w = down.weights[k];
      if (w == 0) continue;
      const uint32_t* row = source.Row(src.y + down.first[j] + int32_t(k - down.start[j])) + src.x;
      for (size_t x = 0; x < sw; ++x) {
        const uint32_t p = row[x];
        r[x] = uint16_t(r[x] + ((p >> 16) & 0xFF) * w);
        g[x] = uint16_t(g[x] + ((p >> 8) & 0xFF) * w);
        b[x] = uint16_t(b[x] + (p & 0xFF) * w);
      }
    }
    uint32_t* out = dest.Row(int(y));
    for (int64_t x = x0; x < x1; ++x) {
      const size_t i = size_t(x - dest_rect.x);
      uint32_t sr = 0, sg = 0, sb = 0;
      const size_t from = size_t(across.first[i]);
      for (uint32_t k = across.start[i]; k < across.start[i + 1]; ++k) {
        const uint32_t w = across.weights[k];
        const size_t at = from + (k - across.start[i]);
        sr += r[at] * w;
        sg += g[at] * w;
        sb += b[at] * w;
      }
      constexpr uint32_t kHalf = kOne * kOne / 2;
      out[x] = Bitmap32::kOpaque | ((sr + kHalf) >> 16) << 16 | ((sg + kHalf) >> 16) << 8 | ((sb + kHalf) >> 16);
    }
  }
}

}  // namespace platform::gfx::raster
