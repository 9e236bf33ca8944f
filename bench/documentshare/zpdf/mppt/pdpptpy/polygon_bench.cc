// The polygon member with a solid fill and a 2-pixel line against the same
// path filled and stroked straight on the bitmap context.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace {

// Draws one star on an 800 by 800 bitmap in two ways: through WindowsPlayPolygon with fill and
// line structures, and through direct path calls on the bitmap context. Both benchmarks take their
// points from Star and do their setup outside the timed loop, so the difference between their
// times is what the polygon member adds.
constexpr int kSide = 800;

// A 1,000-point star around the middle of the bitmap.
std::vector<tagPOINT> Star() {
  std::vector<tagPOINT> points;
  for (int i = 0; i < 1000; ++i) {
    // Even points lie at radius 380 and odd ones at 300. Point 0 lands on (780, 400) and point 500
    // on (20, 400), so the star stays inside the bitmap.
    const double a = 2 * M_PI * i / 1000, r = (i % 2 == 0) ? 380 : 300;
    points.push_back({static_cast<int32_t>(400 + r * std::cos(a)), static_cast<int32_t>(400 + r * std::sin(a))});
  }
  return points;
}

void BM_PlayPolygon(benchmark::State& state) {
  platform::gfx::BitmapContext bitmap(kSide, kSide, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, kSide, kSide}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  std::vector<tagPOINT> points = Star();
  tagPDPptFillFormat fill;
  std::memset(&fill, 0, sizeof fill);
  fill.kind = 1;
  // Red sits in the low byte here, giving the same red as {1, 0, 0, 1} in BM_DirectPolygon.
  fill.color.color = 0x0000FF;
  tagPDPptLineFormat line{};
  line.dashStyle = 1;
  line.lineStyle = 1;
  line.pattern = kPptNone;
  line.width = 2;
  line.startArrowStyle = line.endArrowStyle = kPptNone;
  for (auto _ : state) {
    // The box starts at (20, 20) and is 760 wide and high, which is the star's reach of 400 plus
    // or minus 380.
    pdpptwin::WindowsPlayPolygon(&gc, points.size(), points.data(), 0, tagPOINT{400, 400}, tagPOINT{20, 20},
                                 tagSIZE{760, 760}, 0, 0, &fill, &line, nullptr, nullptr);
    benchmark::DoNotOptimize(bitmap.Words());
  }
  pdpptwin::ResetLineStateForTesting();
  pdpptwin::ResetFillStateForTesting();
  // gc is a local, so the current context is cleared before it goes out of scope.
  DvSetCurrentGC(nullptr);
}
BENCHMARK(BM_PlayPolygon)->Unit(benchmark::kMillisecond);

void BM_DirectPolygon(benchmark::State& state) {
  platform::gfx::BitmapContext bitmap(kSide, kSide, platform::gfx::BitmapContext::Origin::kTopLeft);
  const std::vector<tagPOINT> points = Star();
  const auto path = [&] {
    bitmap.BeginPath();
    bitmap.MoveTo({double(points[0].x), double(points[0].y)});
    for (size_t i = 1; i < points.size(); ++i) bitmap.LineTo({double(points[i].x), double(points[i].y)});
    bitmap.ClosePath();
  };
  for (auto _ : state) {
    path();
    bitmap.SetFillColor({1, 0, 0, 1});
    bitmap.FillPath();
    // The stroke gets a freshly built path and does not rely on FillPath keeping the old one, so
    // path building is timed twice per iteration.
    path();
    bitmap.SetStrokeColor({0, 0, 0, 1});
    bitmap.SetLineWidth(2);
    bitmap.StrokePath();
    benchmark::DoNotOptimize(bitmap.Words());
  }
}
BENCHMARK(BM_DirectPolygon)->Unit(benchmark::kMillisecond);

}  // namespace
