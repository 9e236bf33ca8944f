// A 1920 x 1080 page of 50 autoshapes (solid, pattern and hatch fills,
// stroked, some with arrowheads) played through PlayAutoShape, against the
// same outlines, converted once beforehand, filled and stroked straight on
// cairo. The goal: playback stays within 2 times the straight drawing.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_path_generator.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gdiplus_play.h"
#include "documentshare/zpdf/mppt/GdiplusRender/gp_shape.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_factory.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"

namespace {

using GdiplusRender::CGPath;

// Lays out one page of shape descriptions with Page() and draws it in two ways. BM_PlayAutoShapes
// hands each description to PlayAutoShape inside the timed loop, so making, placing and painting
// the path all count. BM_SameOutlinesOnCairo makes and places the paths before its loop, through
// ShapeFactory, CShape and TransformMatrix, keeps them as Prepared records and then only replays
// those on cairo. The two stay comparable because both read the same Page(), g_adjust and kShapes.
constexpr int kWidth = 1920, kHeight = 1080, kShapes = 50;
// Rectangles, rounded rectangles, triangles, cans, arcs (open, with heads),
// stars and arrows.
constexpr unsigned long kTypes[] = {1, 2, 5, 13, 25, 12, 13, 25, 56, 1};

// Describes one shape in the form both benchmarks take their arguments from; a value changed here
// changes both sides of the comparison.
struct ShapeSpec {
  unsigned long type;
  tagPOINT position, centre;
  tagSIZE size;
  float rotation;
  tagPDPptFillFormat fill;
  tagPDPptLineFormat line;
};

std::vector<ShapeSpec> Page() {
  std::vector<ShapeSpec> page;
  for (int i = 0; i < kShapes; ++i) {
    ShapeSpec s{};
    s.type = kTypes[i % 10];
    // Ten columns and five rows. The last shape, i = 49, starts at (1705, 860) and, being 160 x
    // 170, ends at (1865, 1030), inside the 1920 x 1080 page.
    s.position = {40 + (i % 10) * 185, 40 + (i / 10) * 205};
    s.size = {160, 170};
    // Half of the 160 x 170 size; change it together with s.size, or the centre no longer matches
    // the box.
    s.centre = {s.position.x + 80, s.position.y + 85};
    // Rotation and fill kind both hang on i % 3, so the rotated shapes are exactly the solid ones.
    s.rotation = (i % 3 == 0) ? 0.3f : 0;
    switch (i % 3) {
      // The colour holds red in its low byte. The step per shape never carries past 24 bits within
      // the 50 shapes.
      case 0: s.fill.kind = 1; s.fill.color = {uint32_t(0x203040 + i * 0x030507), 0.2f}; break;
      case 1: s.fill.kind = 2; s.fill.pattern = {1 + i % 48, 0x0000C0, 0xF0F0F0}; break;
      // The index stays within 1 to 48: i = 7 gives 1 + 49 % 48 = 2.
      default: s.fill.kind = 7; s.fill.hatch = {1 + (i * 7) % 48, 0x006000, 0xFFFFFF, 0, 0, 0}; break;
    }
    s.line.dashStyle = 1;
    s.line.lineStyle = 1;
    s.line.pattern = kPptNone;
    s.line.color = 0x101010;
    s.line.width = 3;
    s.line.startArrowStyle = s.line.endArrowStyle = kPptNone;
    // kTypes has an even number of slots, so the same slots get arrowheads in each row.
    if (i % 2 == 0) {
      s.line.startArrowStyle = 2;
      s.line.endArrowStyle = 3;
      s.line.startLengthClass = s.line.startWidthClass = s.line.endLengthClass = s.line.endWidthClass = 2;
    }
    page.push_back(s);
  }
  return page;
}

float g_adjust[8] = {5400, 5400, 5400, 5400, 5400, 5400, 5400, 5400};

void BM_PlayAutoShapes(benchmark::State& state) {
  std::vector<ShapeSpec> page = Page();
  platform::gfx::BitmapContext ctx(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  GraphicContext gc(&ctx, nullptr, 0);
  tagPDPptShadowFormat shadow{};
  shadow.type = kPptNone;
  tagPDPptThreeDFormat threeD{};
  // One untimed pass first: a shape that does not return 1 ends the benchmark with an error, so a
  // page with shapes left unpainted cannot pass for a fast one.
  for (ShapeSpec& s : page)
    if (GdiplusRender::PlayAutoShape(s.type, &gc, s.position, s.size, s.rotation, s.centre, 0, 0, g_adjust, 8, s.fill,
                                     s.line, shadow, threeD, 100, nullptr) != 1)
      return state.SkipWithError("a shape of the page was not painted");
  for (auto _ : state) {
    for (ShapeSpec& s : page)
      GdiplusRender::PlayAutoShape(s.type, &gc, s.position, s.size, s.rotation, s.centre, 0, 0, g_adjust, 8, s.fill,
                                   s.line, shadow, threeD, 100, nullptr);
    benchmark::DoNotOptimize(ctx.surface());
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
}

// One outline to paint: placed path, then what fills and strokes it.
struct Prepared {
  CGPath path;
  bool fill = false, stroke = false, headFill = false, roundCaps = false;
  double r = 0, g = 0, b = 0, a = 1;
  // Owned through a plain pointer. There is no destructor, so moving a record into the vector is
  // harmless, and the benchmark must destroy each pattern itself at the end.
  cairo_pattern_t* pattern = nullptr;  // pattern and hatch fills
};

// Replaces cairo's current path. cairo_fill and cairo_stroke both use the path up, so the caller
// has to add it again for each of them.
void AddPath(cairo_t* cr, const CGPath& path) {
  cairo_new_path(cr);
  for (const auto& e : path.elements()) {
    switch (e.op) {
      case CGPath::Op::kMove: cairo_move_to(cr, e.p[0].x, e.p[0].y); break;
      case CGPath::Op::kLine: cairo_line_to(cr, e.p[0].x, e.p[0].y); break;
      case CGPath::Op::kCurve: cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
      case CGPath::Op::kClose: cairo_close_path(cr); break;
    }
  }
}

// Turns an 8 x 8 cell into a repeating cairo pattern that the caller must destroy.
cairo_pattern_t* CellPattern(unsigned long index, unsigned long fore, unsigned long back) {
  unsigned char* cell = CreatePDPatternPackedDIB(index, fore, back);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  unsigned char* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Four bytes a pixel, rows without padding: x = 3, y = 2 reads from byte 4 * 19 = 76. The
      // cairo side goes by its own stride instead.
      const unsigned char* c = cell + 4 * (y * 8 + x);
      *reinterpret_cast<uint32_t*>(px + y * stride + 4 * x) = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
  // Tells cairo that the pixels were written behind its back.
  cairo_surface_mark_dirty(s);
  PDFreeMem(cell);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  // The pattern holds its own reference to the surface, so this only drops the local one.
  cairo_surface_destroy(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  // Nearest sampling keeps the cell's pixels sharp instead of blending neighbours.
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

void BM_SameOutlinesOnCairo(benchmark::State& state) {
  std::vector<ShapeSpec> page = Page();
  std::vector<Prepared> outlines;
  tagPDPptShadowFormat shadow{};
  shadow.type = kPptNone;
  tagPDPptThreeDFormat threeD{};
  for (ShapeSpec& s : page) {
    pd_geometric::ShapeFactory factory;
    auto shape = factory.MakeShape(s.type, pd_geometric::GeometricProperty(
                                               pd_geometric::Rect(s.position.x, s.position.y, s.size.cx, s.size.cy),
                                               pd_geometric::Point(s.centre.x, s.centre.y), g_adjust, 8));
    GdiplusRender::GdiplusPathGenerator generator;
    shape->SetPathGenerator(&generator);
    shape->Make();
    GdiplusRender::tagShapeDrawingProperty property(nullptr, s.position, s.size, s.centre, s.rotation, 0, 0, g_adjust,
                                                    8, s.fill, s.line, shadow, threeD, nullptr);
    GdiplusRender::CShape painter(property, shape.get());
    platform::gfx::AffineTransform m;
    GdiplusRender::TransformMatrix(m, s.centre, s.rotation, 0, 0);
    for (const auto& gp : painter.GetPaths()) {
      Prepared p;
      // A transformed copy, so the record stays valid after shape and painter go out of scope at
      // the end of this pass.
      p.path = gp->path().Transformed(m);
      p.fill = gp->IsNormFill();
      p.stroke = gp->HasStroke() && gp->strokeType() != 3;
      // Outlines with stroke type 3 are filled in the line colour instead of being stroked; the
      // line above excludes them from stroking.
      p.headFill = gp->strokeType() == 3;
      p.roundCaps = gp->strokeType() == 4;
      if (p.fill && s.fill.kind == 1) {
        const uint32_t c = s.fill.color.color;
        // For the first shape, 0x203040 gives red 64 / 255, green 48 / 255 and blue 32 / 255, and
        // a transparency of 0.2 gives alpha 0.8.
        p.r = (c & 0xFF) / 255.0, p.g = (c >> 8 & 0xFF) / 255.0, p.b = (c >> 16 & 0xFF) / 255.0;
        p.a = 1 - s.fill.color.transparency;
      } else if (p.fill) {
        p.pattern = s.fill.kind == 2 ? CellPattern(s.fill.pattern.pattern, s.fill.pattern.foreColor, s.fill.pattern.backColor)
                                     : CellPattern(s.fill.hatch.style, s.fill.hatch.foreColor, s.fill.hatch.backColor);
      }
      outlines.push_back(std::move(p));
    }
  }
  platform::gfx::BitmapContext ctx(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  cairo_t* cr = cairo_create(ctx.surface());
  for (auto _ : state) {
    for (const Prepared& p : outlines) {
      if (p.fill) {
        AddPath(cr, p.path);
        if (p.pattern)
          cairo_set_source(cr, p.pattern);
        else
          cairo_set_source_rgba(cr, p.r, p.g, p.b, p.a);
        cairo_fill(cr);
      }
      if (p.headFill) {
        AddPath(cr, p.path);
        // Matches the page's line colour 0x101010, as 16 / 255 is about 0.06; the width of 3 below
        // likewise repeats s.line.width. Change them together.
        cairo_set_source_rgb(cr, 0.06, 0.06, 0.06);
        cairo_fill(cr);
      }
      if (p.stroke) {
        AddPath(cr, p.path);
        cairo_set_line_cap(cr, p.roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgb(cr, 0.06, 0.06, 0.06);
        cairo_stroke(cr);
      }
    }
    cairo_surface_flush(ctx.surface());
    benchmark::DoNotOptimize(ctx.surface());
  }
  cairo_destroy(cr);
  for (Prepared& p : outlines)
    if (p.pattern) cairo_pattern_destroy(p.pattern);
  // One shape may give several records, but items are counted in shapes, as in BM_PlayAutoShapes.
  state.SetItemsProcessed(state.iterations() * kShapes);
}

}  // namespace

BENCHMARK(BM_PlayAutoShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameOutlinesOnCairo)->Unit(benchmark::kMillisecond);
