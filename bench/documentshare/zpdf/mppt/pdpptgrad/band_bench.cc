// A linear banded fill of a 10-inch box in twips (7,200 bands) on a bitmap,
// against stroking the same lines straight on the platform context.
#include <benchmark/benchmark.h>

#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/recording_context.h"

namespace {

// Times a gradient fill in twips on a bitmap and, as its yardstick, the bare strokes that the same
// fill issues. Fill() serves both: BM_BandedFill calls it in the timed loop, while
// BM_DirectStrokes calls it once on a recording context and turns the recorded operations into a
// list of lines to replay. The box of 14400 twips falls on 960 pixels, 15 twips to a pixel.
constexpr int kTwips = 14400;  // 10 inches
constexpr int kPixels = 960;

std::vector<tagPDColor> Ramp() {
  std::vector<tagPDColor> c(kTwips);
  // One colour per twip, with red rising from 0 to 254: i = 7200 gives 127.
  for (int i = 0; i < kTwips; ++i) c[i] = {static_cast<unsigned char>(i * 255 / kTwips), 80, 160};
  return c;
}

// The last argument is the number of colours, so ramp must hold kTwips entries.
int Fill(GraphicContext& gc, const std::vector<tagPDColor>& ramp) {
  return pdpptwin::FillWithHorizontalGradientEx(&gc, nullptr, {0, 0}, {kTwips, kTwips}, 0, {0, 0}, 1,
                                                ramp.data(), nullptr, kTwips);
}

void BM_BandedFill(benchmark::State& state) {
  const auto ramp = Ramp();
  platform::gfx::BitmapContext bmp(kPixels, kPixels, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&bmp, PDFloatRect{0, 0, kPixels, kPixels}, 0);
  gc.SetMapMode(GraphicContext::kMapTwips);
  for (auto _ : state) benchmark::DoNotOptimize(Fill(gc, ramp));
  // Clears the current context while gc still exists, so that no pointer to it is left behind.
  DvSetCurrentGC(nullptr);
}
BENCHMARK(BM_BandedFill)->Unit(benchmark::kMillisecond);

// The fill's own strokes, recorded once and replayed.
void BM_DirectStrokes(benchmark::State& state) {
  using platform::gfx::RecordingContext;
  const auto ramp = Ramp();
  RecordingContext rec;
  {
    GraphicContext gc(&rec, PDFloatRect{0, 0, kPixels, kPixels}, 0);
    gc.SetMapMode(GraphicContext::kMapTwips);
    Fill(gc, ramp);
    DvSetCurrentGC(nullptr);
  }
  struct Line {
    platform::gfx::Point a, b;
    platform::gfx::Color color;
    double width;
  };
  std::vector<Line> lines;
  platform::gfx::Point a;
  for (const auto& op : rec.ops()) {
    if (op.kind == RecordingContext::OpKind::kMoveTo) a = op.points[0];
    // Colour and width are placeholders until the stroke that follows fills them in. This relies
    // on the order move, line, stroke, with one line to each stroke.
    if (op.kind == RecordingContext::OpKind::kLineTo) lines.push_back({a, op.points[0], {}, 1});
    if (op.kind == RecordingContext::OpKind::kStrokePath) {
      lines.back().color = op.color;
      lines.back().width = op.line_width;
    }
  }
  platform::gfx::BitmapContext bmp(kPixels, kPixels, platform::gfx::BitmapContext::Origin::kTopLeft);
  for (auto _ : state) {
    // Saved and restored once per pass, so the last line's width and colour do not carry over into
    // the next.
    bmp.Save();
    for (const Line& l : lines) {
      bmp.SetLineWidth(l.width);
      bmp.SetStrokeColor(l.color);
      bmp.BeginPath();
      bmp.MoveTo(l.a);
      bmp.LineTo(l.b);
      bmp.StrokePath();
    }
    bmp.Restore();
  }
  state.counters["strokes"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_DirectStrokes)->Unit(benchmark::kMillisecond);

}  // namespace
