// A rectangle-path gradient filling an 800 x 600 shape, against a linear
// gradient of the same box, in one run. The goal: the rectangle path stays
// within 4 times the linear one. The third case asks for a tile rectangle
// of -10000 % on every side (a buffer of gigabytes if the whole tile were
// drawn); it renders the box's part only, so it costs what the first does.
#include <benchmark/benchmark.h>

#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "platform/gfx/bitmap_context.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

void Fill(benchmark::State& state, int32_t pathKind, int32_t tile) {
  platform::gfx::BitmapContext ctx(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  std::vector<tagPDPptgs> stops = {{0x0000FF, 0, 0}, {0x00FF00, 0.2f, 40}, {0xFF0000, 0, 100}};
  tagPDPptFillFormat fill{};
  fill.kind = 13;
  fill.xmlGrad.pathKind = pathKind;
  fill.xmlGrad.rotateWithShape = 1;
  fill.xmlGrad.tileRect = {tile, tile, tile, tile};
  fill.xmlGrad.stopCount = static_cast<int32_t>(stops.size());
  fill.xmlGrad.stops = stops.data();
  GdiplusRender::CGPath box;
  box.AddEllipseInRect({0, 0, kWidth, kHeight});
  const tagPOINT position{0, 0}, centre{kWidth / 2, kHeight / 2};
  const tagSIZE size{kWidth, kHeight};
  for (auto _ : state) {
    GdiplusRender::GdiplusFillPath(&ctx, position, size, fill, 0, centre, 0, 0, box);
    benchmark::DoNotOptimize(ctx.surface());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RectPathGradient(benchmark::State& state) { Fill(state, 22, 0); }
void BM_LinearGradientSameBox(benchmark::State& state) { Fill(state, 17, 0); }
void BM_RectPathGradientHugeTile(benchmark::State& state) { Fill(state, 22, -10000); }

}  // namespace

BENCHMARK(BM_RectPathGradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearGradientSameBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectPathGradientHugeTile)->Unit(benchmark::kMillisecond);
