// 500 annotation strokes (polylines of 12 points with colour pens) drawn
// through the graphics-record renderer, against the same paths stroked
// directly on the platform layer at the same scale. And a converted page of
// 1,000 vector-draw records drawn by the renderer, each record looking its
// resources up on the page, against the same draws with them held.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/documentshare/zpdf/pdcore/graphics/graphics_draw_page.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_rendering.h"
#include "platform/gfx/bitmap_context.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kStrokes = 500, kPoints = 12;

struct Stroke {
  std::vector<tagPDPoint> points;  // record units, 15 a pixel
  tagPDColorAlpha colour;
  int32_t width;
};

// A slide-sized bitmap and its GraphicContext.
struct Target {
  // Must stay declared before gc: members are initialised in order of declaration, and gc is given
  // the address of this surface.
  platform::gfx::BitmapContext surface{kWidth, kHeight,
                                       platform::gfx::BitmapContext::Origin::kTopLeft};
  GraphicContext gc{&surface, PDFloatRect{0, 0, float(kWidth), float(kHeight)}, 0};
};

std::vector<Stroke> Annotations() {
  std::vector<Stroke> strokes;
  for (int i = 0; i < kStrokes; ++i) {
    Stroke s;
    // The remainder is taken in pixels and then scaled by 15: stroke 40 starts at 1480 % 1160 =
    // 320 pixels, which is 4800 units, and at 200 pixels down, which is 3000.
    const int32_t x = (i * 37) % (kWidth - 120) * 15, y = (i * 53) % (kHeight - 80) * 15;
    for (int k = 0; k < kPoints; ++k) {
      // Points lie 10 pixels apart and zigzag over 0 to 32 pixels. Twelve of them span 110 by at
      // most 32 pixels, inside the margins of 120 and 80 kept above.
      s.points.push_back({x + k * 150, y + ((k * 7 + i) % 5) * 120});
    }
    s.colour = {static_cast<unsigned char>(i * 7), static_cast<unsigned char>(i * 13),
                static_cast<unsigned char>(i * 29), 255};
    // Widths cycle through 30, 45 and 60 units, that is 2, 3 and 4 pixels.
    s.width = 30 + (i % 3) * 15;
    strokes.push_back(s);
  }
  return strokes;
}

void BM_AnnotationStrokesThroughTheRenderer(benchmark::State& state) {
  PDInstallGraphicsRenderer();
  const std::vector<Stroke> strokes = Annotations();
  // Vectors and pens are built once and held here for the whole run, so the loop times neither
  // making nor freeing them.
  std::vector<std::unique_ptr<CPDVector>> vectors;
  std::vector<std::unique_ptr<CPDPen2>> pens;
  for (const Stroke& s : strokes) {
    auto* lines = new CPDLines();
    lines->SetPoints(s.points.size(), s.points.data());
    auto v = std::make_unique<CPDVector>();
    v->SetLines(lines);
    vectors.push_back(std::move(v));
    auto pen = std::make_unique<CPDPen2>();
    pen->SetColor(s.colour);
    pen->SetWidth(s.width);
    pens.push_back(std::move(pen));
  }
  Target target;
  // The renderer takes the address of a context pointer, so the pointer needs a variable that
  // outlives each rendering.
  GraphicContext* handle = &target.gc;
  for (auto _ : state) {
    // Made anew for each pass, so its setup counts once per 500 strokes. The page is null: vector
    // and pen are handed over directly.
    CPDRendering rendering(&handle, nullptr);
    for (size_t i = 0; i < vectors.size(); ++i) {
      benchmark::DoNotOptimize(
          rendering.DrawVector(vectors[i].get(), pens[i].get(), nullptr, nullptr, nullptr));
    }
  }
  // Takes the installed renderer out again, so the setting doesn't carry over into later
  // benchmarks.
  PDSetGraphicsDrawing(nullptr);
}
BENCHMARK(BM_AnnotationStrokesThroughTheRenderer)->Unit(benchmark::kMillisecond);

void BM_SameStrokesOnThePlatform(benchmark::State& state) {
  const std::vector<Stroke> strokes = Annotations();
  platform::gfx::BitmapContext surface(kWidth, kHeight,
                                       platform::gfx::BitmapContext::Origin::kTopLeft);
  for (auto _ : state) {
    surface.Save();
    // Lets the points be used in record units: 4800 lands on pixel 320. Line widths shrink with
    // it, 45 units to 3 pixels.
    surface.Scale(1.0 / 15, 1.0 / 15);
    for (const Stroke& s : strokes) {
      surface.Save();
      surface.BeginPath();
      surface.MoveTo({double(s.points[0].x), double(s.points[0].y)});
      for (size_t k = 1; k < s.points.size(); ++k) {
        surface.LineTo({double(s.points[k].x), double(s.points[k].y)});
      }
      surface.SetLineWidth(s.width);
      surface.SetStrokeColor(platform::gfx::Color::FromRgba8(s.colour.red, s.colour.green,
                                                             s.colour.blue, s.colour.alpha));
      surface.StrokePath();
      surface.Restore();
    }
    // Undoes the scale. Without it the next pass would draw at 1/225, and smaller still after
    // that.
    surface.Restore();
  }
}
BENCHMARK(BM_SameStrokesOnThePlatform)->Unit(benchmark::kMillisecond);

// Built on first use and shared by both page benchmarks, so they draw the same records. It is
// deliberately not destroyed, which keeps pointers into it valid until the process ends.
pdgraphicsbench::Page& ThePage() {
  static auto* page = new pdgraphicsbench::Page();
  return *page;
}

void BM_PageDrawnLookingUp(benchmark::State& state) {
  PDInstallGraphicsRenderer();
  pdgraphicsbench::Page& p = ThePage();
  Target target;
  GraphicContext* handle = &target.gc;
  for (auto _ : state) {
    CPDRendering rendering(&handle, &p.page);
    // Each record gets only the page and has to find its resources there on every draw; that is
    // the cost compared with BM_PageDrawnHeld.
    for (CPDVectorDraw* d : p.records) d->Draw(rendering, &p.page);
  }
  PDSetGraphicsDrawing(nullptr);
}
BENCHMARK(BM_PageDrawnLookingUp)->Unit(benchmark::kMillisecond);

void BM_PageDrawnHeld(benchmark::State& state) {
  PDInstallGraphicsRenderer();
  pdgraphicsbench::Page& p = ThePage();
  // The lookups are done once, outside the timed loop. The results point at the page's resources,
  // so the page must not change while they are in use.
  const std::vector<pdgraphicsbench::Held> held = pdgraphicsbench::Resolve(p);
  Target target;
  GraphicContext* handle = &target.gc;
  for (auto _ : state) {
    CPDRendering rendering(&handle, &p.page);
    for (const pdgraphicsbench::Held& h : held) {
      benchmark::DoNotOptimize(rendering.DrawVector(h.vector, h.pen, h.brush, h.transform, &p.page));
    }
  }
  PDSetGraphicsDrawing(nullptr);
}
BENCHMARK(BM_PageDrawnHeld)->Unit(benchmark::kMillisecond);

}  // namespace
