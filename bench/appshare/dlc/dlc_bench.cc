// Decoding a 1920 x 1200 screen-like picture: the DLC lossless coder against
// zlib inflating the same pixels stored zip (24-bit rows in the codec's zip
// container), in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "appshare/dlc/dlc.h"
#include "appshare/dlc/dlc_lossless.h"

namespace {

// Times two decoders on one synthetic screen. The first benchmark to ask for the data paints the
// picture, encodes it both ways and keeps the results for the rest of the run, so painting and
// encoding stay out of the timed loops. The lossless loop restarts one coder for each pass, and
// its last picture is compared with the source. The zip loop inflates the 24-bit rows into a
// buffer that it frees again within the timed pass, and checks just that a buffer came back.
constexpr int kW = 1920, kH = 1200;

// Windows with title bars, text-like glyph rows, borders, and a
// photographic area already replaced by the key colour.
std::vector<uint32_t> Screen() {
  std::vector<uint32_t> px(size_t(kW) * kH, 0x3A6EA5);
  uint32_t seed = 7;
  auto rnd = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of this generator repeat in short cycles (the lowest one simply alternates), so
    // they are shifted out before the remainder is taken.
    return (seed >> 8) % n;
  };
  // Right and bottom edges are exclusive and the box is clipped to the picture: a window at x0 =
  // 1100 with w = 1000 is cut at 1920. A box whose right edge is not past its left paints nothing,
  // which the random glyph strokes rely on.
  auto fill = [&px](int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kW, x1); ++x) px[size_t(y) * kW + size_t(x)] = c;
  };
  const uint32_t inks[] = {0x000000, 0x1F1F1F, 0x0000C0, 0x800000, 0x006400};
  for (int win = 0; win < 6; ++win) {
    const int x0 = int(rnd(1200)), y0 = int(rnd(700)), w = 500 + int(rnd(600)), h = 300 + int(rnd(400));
    fill(x0 - 1, y0 - 1, x0 + w + 1, y0 + h + 1, 0x808080);
    fill(x0, y0, x0 + w, y0 + h, 0xFFFFFF);
    fill(x0, y0, x0 + w, y0 + 24, 0x0A246A);
    for (int line = y0 + 32; line + 12 < y0 + h; line += 16) {
      int x = x0 + 6;
      const uint32_t ink = inks[rnd(5)];
      while (x < x0 + w - 60) {
        const int word = 3 + int(rnd(8));
        for (int g = 0; g < word; ++g, x += 7)
          for (int k = 0; k < 9; ++k)
            if (rnd(3) == 0) fill(x + int(rnd(6)), line + int(rnd(11)), x + int(rnd(6)) + 1, line + 12, ink);
        x += 7;
      }
    }
  }
  fill(1300, 200, 1800, 600, 0x000001);
  return px;
}

struct Coded {
  std::vector<uint32_t> px;
  std::vector<uint8_t> lossless;
  std::vector<uint8_t> zip;
  size_t rowsBytes = 0;
};

const Coded& Data() {
  static const Coded c = [] {
    Coded d;
    d.px = Screen();
    // Both the colour count given to the coder and the colours sent after it come from this set,
    // so they agree, with duplicates removed.
    std::set<uint32_t> colours(d.px.begin(), d.px.end());
    auto coder = std::make_unique<CLosslessCompressor>();
    coder->StartCompress(uint32_t(colours.size()), kW, kH);
    coder->CompressVersionNumber();
    coder->CompressColorNumber(uint32_t(colours.size()));
    for (uint32_t colour : colours) coder->m_tree.CompressOneColor(colour);
    if (!coder->CompressImage(kW, kH, d.px.data(), 4 * kW)) std::abort();
    coder->FinishCompress();
    size_t n = 0;
    uint8_t* out = coder->TakeOutput(&n);
    d.lossless.assign(out, out + n);
    std::free(out);

    DLCInitialize();
    std::vector<uint8_t> rows(DLCRowBytes(kW, 24) * kH);
    Convert32BitsTo24BitsColor(rows.data(), reinterpret_cast<const uint8_t*>(d.px.data()), kW, kH);
    // DLCZipDecompress is told the unpacked size, so it is kept beside the packed bytes.
    d.rowsBytes = rows.size();
    uint32_t zlen = 0;
    uint8_t* z = DLCZipCompress(rows.data(), uint32_t(rows.size()), &zlen);
    if (!z) std::abort();
    d.zip.assign(z, z + zlen);
    DLCFree(z);
    return d;
  }();
  return c;
}

void BM_LosslessDecode(benchmark::State& state) {
  const Coded& d = Data();
  std::vector<uint32_t> out(d.px.size());
  auto coder = std::make_unique<CLosslessCompressor>();
  uint64_t decisions = 0;
  for (auto _ : state) {
    if (!coder->StartDecompress(kW, kH, d.lossless.data(), d.lossless.size()) ||
        !coder->DecompressImage(kW, kH, 4 * kW, out.data()))
      state.SkipWithError("decode failed");
    // Taken before FinishDecompress and summed over the passes; kIsRate then divides the total by
    // the elapsed time.
    decisions += coder->m_coder.decisions;
    coder->FinishDecompress();
    benchmark::DoNotOptimize(out.data());
  }
  if (out != d.px) state.SkipWithError("decoded pixels differ");
  state.counters["decisions_per_second"] = benchmark::Counter(double(decisions), benchmark::Counter::kIsRate);
  state.counters["section_bytes"] = double(d.lossless.size());
}
BENCHMARK(BM_LosslessDecode)->Unit(benchmark::kMillisecond);

void BM_ZipInflateSamePixels(benchmark::State& state) {
  const Coded& d = Data();
  for (auto _ : state) {
    uint8_t* rows = DLCZipDecompress(d.zip.data(), uint32_t(d.zip.size()), uint32_t(d.rowsBytes));
    if (!rows) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(rows);
    DLCFree(rows);
  }
  state.counters["zip_bytes"] = double(d.zip.size());
}
BENCHMARK(BM_ZipInflateSamePixels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
