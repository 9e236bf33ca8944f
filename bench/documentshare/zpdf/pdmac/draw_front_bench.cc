// The calls of 1,000 path records of a slide (filled and outlined rectangles,
// polylines, ellipses and typed paths, inline colours and a pen) drawn
// through the drawing front, against the same outlines drawn directly on
// the platform layer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdmac/pd_draw_front.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace {

using platform::gfx::Point;

constexpr int kWidth = 1280, kHeight = 720, kRecords = 1000;

// Kinds 5 and 1 hold two opposite corners of a box; 9 and 10 hold four vertices. The benchmark
// passes one count for both arrays, so types must have exactly one entry per point.
struct Shape {
  unsigned char kind;  // 5 rectangle, 9 polyline, 1 ellipse, 10 typed path
  std::vector<tagPDPoint> points;
  std::vector<unsigned char> types;
  tagPDColor fill;
};

// The list depends on the index alone, so both benchmarks build the same 1,000 shapes. The four
// kinds take turns, 250 of each.
std::vector<Shape> Slide() {
  std::vector<Shape> shapes;
  for (int i = 0; i < kRecords; ++i) {
    // Steps that wrap scatter the shapes: record 40 starts at 1480 % 1200 = 280 and 2120 % 660 =
    // 140. The margins of 80 and 60 leave room for the widest outline, the rectangle that Outline
    // makes 78 by 58, so no shape is cut off at an edge.
    const int32_t x = (i * 37) % (kWidth - 80), y = (i * 53) % (kHeight - 60);
    // The casts keep the low eight bits, so record 40 gets red 280 - 256 = 24, green 8 and blue
    // 136.
    const tagPDColor c{static_cast<unsigned char>(i * 7), static_cast<unsigned char>(i * 13),
                       static_cast<unsigned char>(i * 29)};
    switch (i % 4) {
      case 0: shapes.push_back({5, {{x, y}, {x + 60, y + 40}}, {2, 2}, c}); break;
      case 1:
        shapes.push_back({9, {{x, y}, {x + 30, y + 20}, {x + 50, y}, {x + 70, y + 30}}, {2, 2, 2, 2}, c});
        break;
      case 2: shapes.push_back({1, {{x, y}, {x + 50, y + 35}}, {2, 2}, c}); break;
      default:
        shapes.push_back({10, {{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}}, {6, 2, 2, 3}, c});
        break;
    }
  }
  return shapes;
}

// Red goes in the low byte, then green, then blue, under a fixed top byte of 0xFE. Red 24, green 8
// and blue 136 give 0xFE880818.
uint32_t Inline(tagPDColor c) { return 0xFE000000u | c.red | c.green << 8 | c.blue << 16; }

void BM_PathRecordsThroughTheFront(benchmark::State& state) {
  PDInstallDrawingFront();
  // The shapes, pen and surface are made before the loop, so only the drawing calls are timed.
  const std::vector<Shape> shapes = Slide();
  CPDPen pen;
  tagPDPen penStru{};
  penStru.width = 2;
  penStru.color = {0, 0, 0};
  pen.SetPDPenStru(penStru);
  platform::gfx::BitmapContext surface(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&surface, PDFloatRect{0, 0, float(kWidth), float(kHeight)}, 0);
  gc.SetMapMode(GraphicContext::kMapPixels);
  const unsigned char low = 0, middle = 0;
  for (auto _ : state) {
    for (const Shape& s : shapes) {
      // The call a path record makes, its pen resolved and its brush an
      // inline colour.
      PDFront::DrawPath(&gc, s.kind, static_cast<unsigned short>(s.points.size()), s.types.data(),
                        s.points.data(), 3, low, middle, {}, {}, 13, &pen, nullptr,
                        Inline(s.fill), nullptr);
    }
    // Makes the compiler treat the pixels as read, so it can't drop the writes to the bitmap.
    benchmark::ClobberMemory();
  }
  // The drawing front and the current context are settings that outlive this function, while gc is
  // a local. Both are cleared here so that a later benchmark doesn't start with them.
  PDSetDrawFront(nullptr);
  DvSetCurrentGC(nullptr);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PathRecordsThroughTheFront)->Unit(benchmark::kMillisecond);

// The outline each record gives, as plain platform calls.
void Outline(platform::gfx::Context& c, const Shape& s) {
  // Starts a new path for each call, so nothing of an earlier record is filled or stroked again.
  c.BeginPath();
  const auto& p = s.points;
  switch (s.kind) {
    case 5: {
      // The far corner is moved out by 18 each way: record 0, with points (0, 0) and (60, 40),
      // gives a rectangle to (78, 58).
      const double x0 = p[0].x, y0 = p[0].y, x1 = p[1].x + 18, y1 = p[1].y + 18;
      c.MoveTo({x0, y0});
      c.LineTo({x1, y0});
      c.LineTo({x1, y1});
      c.LineTo({x0, y1});
      c.ClosePath();
      break;
    }
    case 1: {
      // Half the box in each direction: record 2 runs from (74, 106) to (124, 141), so a = 25, b =
      // 17.5 and the centre is (99, 123.5).
      const double a = (p[1].x - p[0].x) / 2.0, b = (p[1].y - p[0].y) / 2.0;
      // k, about 0.5523, is the usual handle length for drawing a quarter circle as one cubic
      // curve; scaled by a and b it fits the ellipse too.
      const double cx = p[0].x + a, cy = p[0].y + b, k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);
      c.MoveTo({cx + a, cy});
      // Four quarter arcs, each starting where the last one ended. Sines are subtracted because y
      // grows downwards, so the first arc goes from the right end (cx + a, cy) to the top (cx, cy
      // - b).
      for (int q = 0; q < 4; ++q) {
        const double t0 = q * std::numbers::pi / 2, t1 = t0 + std::numbers::pi / 2;
        const Point p0{cx + a * std::cos(t0), cy - b * std::sin(t0)};
        const Point p1{cx + a * std::cos(t1), cy - b * std::sin(t1)};
        // Each control point lies on the tangent at its end of the arc, which makes the quarters
        // join smoothly. For the first arc that is (cx + a, cy - k * b).
        c.CurveTo({p0.x - k * a * std::sin(t0), p0.y - k * b * std::cos(t0)},
                  {p1.x + k * a * std::sin(t1), p1.y + k * b * std::cos(t1)}, p1);
      }
      c.ClosePath();
      break;
    }
    // Kinds 9 and 10 both come here and must have at least one point, since p[0] is read
    // unchecked. Only kind 10 is closed; the polyline stays open when stroked.
    default:
      c.MoveTo({double(p[0].x), double(p[0].y)});
      for (size_t i = 1; i < p.size(); ++i) c.LineTo({double(p[i].x), double(p[i].y)});
      if (s.kind == 10) c.ClosePath();
      break;
  }
}

void BM_SamePathsOnThePlatform(benchmark::State& state) {
  const std::vector<Shape> shapes = Slide();
  platform::gfx::BitmapContext surface(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  for (auto _ : state) {
    for (const Shape& s : shapes) {
      // Width and colours are set again for each record, as the other benchmark also hands over a
      // pen and a colour with each call.
      surface.SetLineWidth(20);
      surface.SetStrokeColor(platform::gfx::Color::Black());
      surface.SetFillColor(platform::gfx::Color::FromRgba8(s.fill.red, s.fill.green, s.fill.blue));
      Outline(surface, s);
      surface.FillPath();
      // The outline is built a second time so that the stroke doesn't depend on what FillPath
      // leaves of the path.
      Outline(surface, s);
      surface.StrokePath();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SamePathsOnThePlatform)->Unit(benchmark::kMillisecond);

}  // namespace
