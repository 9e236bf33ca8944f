// One 640 x 480 I420 picture to packed R,G,B bytes: ours against libyuv's
// I420ToRAW (the same byte order) on the same planes.
#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdint>
#include <vector>

#include "outside/cadexvp/rgb_from_i420.h"

namespace {

// Both benchmarks read one shared set of planes and write into a buffer allocated before timing
// starts, with rows of kW * 3 bytes and no padding. An item is one whole picture, so the two
// reported rates compare directly as pictures per second.
constexpr int kW = 640, kH = 480, kCw = kW / 2, kCh = kH / 2;

struct Picture {
  std::vector<uint8_t> y, u, v;
  // Chroma is halved in both directions: 320 x 240 = 76,800 samples in u and in v, against 307,200
  // in y.
  Picture() : y(kW * kH), u(kCw * kCh), v(kCw * kCh) {
    for (int row = 0; row < kH; ++row) {
      // The modulus keeps luma within 16 to 235: x = 10, row = 2 gives 16 + 60 = 76.
      for (int x = 0; x < kW; ++x) y[row * kW + x] = static_cast<uint8_t>(16 + (x * 3 + row * 5 + x * row) % 220);
    }
    for (int i = 0; i < kCw * kCh; ++i) {
      u[i] = static_cast<uint8_t>(16 + (i * 7) % 225);
      v[i] = static_cast<uint8_t>(16 + (i * 11 + i / kCw) % 225);
    }
  }
};

const Picture& Planes() {
  // Built on the first call, which both benchmarks make before their timed loop.
  static const Picture picture;
  return picture;
}

void BM_RgbFromI420(benchmark::State& state) {
  const Picture& p = Planes();
  std::vector<uint8_t> rgb(kW * 3 * kH);
  cadexvp::RgbRowScratch scratch;
  for (auto _ : state) {
    cadexvp::RgbFromI420(p.y.data(), kW, p.u.data(), kCw, p.v.data(), kCw, rgb.data(), kW * 3, kW, kH, false, scratch);
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RgbFromI420);

void BM_LibyuvI420ToRaw(benchmark::State& state) {
  const Picture& p = Planes();
  std::vector<uint8_t> rgb(kW * 3 * kH);
  for (auto _ : state) {
    libyuv::I420ToRAW(p.y.data(), kW, p.u.data(), kCw, p.v.data(), kCw, rgb.data(), kW * 3, kW, kH);
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibyuvI420ToRaw);

}  // namespace
