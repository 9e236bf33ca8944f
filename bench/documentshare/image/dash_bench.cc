// Dashing a 10,000-point polyline against stroking it undashed, on the same
// bitmap context.
#include <benchmark/benchmark.h>

#include <vector>

#include "documentshare/image/gem_dash.h"
#include "documentshare/image/gem_path_action.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace {

std::vector<tagPOINT> Zigzag() {
  std::vector<tagPOINT> points;
  // x wraps at 1000 and y steps down 8 every 100 points. The last point is (993, 932), so the
  // whole line stays inside the 1000 x 1000 bitmap.
  for (int i = 0; i < 10000; ++i) points.push_back(tagPOINT{(i * 7) % 1000, 100 + (i % 2) * 40 + (i / 100) * 8});
  return points;
}

void BM_Polyline(benchmark::State& state) {
  // The argument picks the branch, so both runs share the same setup, pen and points.
  const bool dashed = state.range(0) != 0;
  platform::gfx::BitmapContext bitmap(1000, 1000);
  GraphicContext gc(&bitmap, PDFloatRect{0, 0, 1000, 1000}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  gc.SetPenAndPixPat(PDFloatSize{1, 1}, nullptr, 6);
  gc.SetCurrentGC();
  // Both drawing calls take the address of a pointer to the context, so a named pointer is needed.
  GraphicContext* current = &gc;
  const std::vector<tagPOINT> points = Zigzag();
  const int32_t pattern[] = {10, 3, 1, 3};
  for (auto _ : state) {
    if (dashed) {
      DashLine(points.data(), static_cast<int>(points.size()), pattern, 4, 0, 0, &current);
    } else {
      PolylineAction(points.data(), static_cast<int>(points.size()), &current);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
  // gc and bitmap are locals, so the current context is cleared before they are destroyed.
  DvSetCurrentGC(nullptr);
}
BENCHMARK(BM_Polyline)->Arg(0)->Arg(1)->ArgName("dashed")->Unit(benchmark::kMillisecond);

}  // namespace
