// The drawing layer against the libraries under it, side by side in one
// run: retained images against painting a cairo surface directly, retained
// text layouts against showing Pango layouts directly, and raster
// operations against pixman's own composite of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include <string>
#include <vector>

#include "bench/platform/gfx/raster_noise.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/pango_support.h"
#include "platform/gfx/raster/bitmap32.h"

namespace platform::gfx {
namespace {

// The benchmarks come in three groups whose members work on equal content, so that their times can
// be compared: images drawn from TestImage, text drawn from Line in kTextFont, and full-screen
// bitmaps mostly filled by Noise with fixed seeds. Each prepares its source and target before the
// timed loop. In the image and text groups, one variant keeps a prepared object, one calls cairo
// or Pango itself, and one hands over the plain image or string on every pass.
constexpr int kImageW = 960, kImageH = 540;

// The casts keep the low eight bits, so the gradients repeat every 256 pixels: at x = 300, y = 10
// the first three channels are 44, 10 and 38. Alpha is 255 throughout, so the picture is opaque.
Image TestImage() {
  Image img(kImageW, kImageH);
  for (int y = 0; y < kImageH; ++y)
    for (int x = 0; x < kImageW; ++x)
      img.SetPixel(x, y, {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
  return img;
}

void BM_ImageRetained(benchmark::State& state) {
  const RetainedImage image(TestImage());
  BitmapContext ctx(kImageW, kImageH, BitmapContext::Origin::kTopLeft);
  for (auto _ : state) ctx.DrawImage(Rect(0, 0, kImageW, kImageH), image);
  // Completes any drawing cairo still holds back; it runs once, after the timed loop.
  cairo_surface_flush(ctx.surface());
}
BENCHMARK(BM_ImageRetained);

void BM_ImageCairoSurfaceDirect(benchmark::State& state) {
  // This function owns the surface and releases it at the end, while cr is borrowed from ctx and
  // must not be destroyed here.
  cairo_surface_t* source = cairo_pixels::SurfaceFromImage(TestImage());
  BitmapContext ctx(kImageW, kImageH, BitmapContext::Origin::kTopLeft);
  cairo_t* cr = ctx.cairo();
  for (auto _ : state) {
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
  }
  cairo_surface_flush(ctx.surface());
  cairo_surface_destroy(source);
}
BENCHMARK(BM_ImageCairoSurfaceDirect);

void BM_ImageConvertedEachPaint(benchmark::State& state) {
  const Image image = TestImage();
  BitmapContext ctx(kImageW, kImageH, BitmapContext::Origin::kTopLeft);
  for (auto _ : state) ctx.DrawImage(Rect(0, 0, kImageW, kImageH), image);
}
BENCHMARK(BM_ImageConvertedEachPaint);

constexpr int kLines = 40;
const Font kTextFont{"DejaVu Sans", 13};

// Line(3) gives "Participant 3: the slides for item 21 are on the share", so each line has its own
// text.
std::string Line(int i) {
  return "Participant " + std::to_string(i) + ": the slides for item " + std::to_string(i * 7) +
         " are on the share";
}

void BM_TextRetainedLayouts(benchmark::State& state) {
  std::vector<TextLayout> layouts;
  for (int i = 0; i < kLines; ++i) layouts.emplace_back(Line(i), kTextFont);
  // Lines are 16 pixels apart: the 40th sits at y = 640 in a bitmap 648 high, which leaves 8
  // pixels under it.
  BitmapContext ctx(600, kLines * 16 + 8, BitmapContext::Origin::kTopLeft);
  for (auto _ : state)
    for (int i = 0; i < kLines; ++i)
      ctx.DrawTextLayout(layouts[size_t(i)], {4, 16.0 * (i + 1)}, Color::Black());
}
BENCHMARK(BM_TextRetainedLayouts);

void BM_TextPangoLayoutsDirect(benchmark::State& state) {
  BitmapContext ctx(600, kLines * 16 + 8, BitmapContext::Origin::kTopLeft);
  cairo_t* cr = ctx.cairo();
  std::vector<PangoLayout*> layouts;
  PangoFontDescription* desc = pango_support::NewDescription(kTextFont);
  for (int i = 0; i < kLines; ++i) {
    PangoLayout* l = pango_cairo_create_layout(cr);
    pango_support::ApplyFontOptions(pango_layout_get_context(l));
    // A layout keeps results computed from its context, so it has to be told once the font options
    // there have changed.
    pango_layout_context_changed(l);
    pango_layout_set_font_description(l, desc);
    const std::string text = Line(i);
    // Pango copies the text and takes its length in bytes, so the local string may go at the end
    // of each turn. The font description is copied as well, which is why one can serve all the
    // layouts and be freed after the loop.
    pango_layout_set_text(l, text.data(), int(text.size()));
    layouts.push_back(l);
  }
  pango_font_description_free(desc);
  // Pango measures in units of 1/1024 pixel, so 12288 units are 12 pixels. The first layout's
  // baseline serves for all, since they share one font.
  const double baseline = pango_layout_get_baseline(layouts[0]) / double(PANGO_SCALE);
  for (auto _ : state)
    for (int i = 0; i < kLines; ++i) {
      // Pango draws a layout from its top left corner; taking the baseline off puts the letters on
      // y = 16, 32 and so on.
      cairo_move_to(cr, 4, 16.0 * (i + 1) - baseline);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      pango_cairo_show_layout(cr, layouts[size_t(i)]);
    }
  for (PangoLayout* l : layouts) g_object_unref(l);
}
BENCHMARK(BM_TextPangoLayoutsDirect);

void BM_TextLaidOutEachPaint(benchmark::State& state) {
  BitmapContext ctx(600, kLines * 16 + 8, BitmapContext::Origin::kTopLeft);
  // The strings are built inside the loop too, so their cost is part of this time but not of the
  // other two text benchmarks.
  for (auto _ : state)
    for (int i = 0; i < kLines; ++i)
      ctx.DrawText(Line(i), {4, 16.0 * (i + 1)}, kTextFont, Color::Black());
}
BENCHMARK(BM_TextLaidOutEachPaint);

constexpr int kScreenW = 1920, kScreenH = 1080;

// Arg: the three-operand code.
void BM_Rop3Blit1080p(benchmark::State& state) {
  const auto code = uint8_t(state.range(0));
  raster::Bitmap32 dst = Noise(kScreenW, kScreenH, 1), src = Noise(kScreenW, kScreenH, 2);
  raster::Bitmap32 pattern = Noise(8, 8, 3);
  const raster::Rop3Operands ops{&src, 0, 0, &pattern, 0, 0};
  for (auto _ : state) {
    raster::Blit3(dst, {0, 0, kScreenW, kScreenH}, code, ops);
    benchmark::DoNotOptimize(dst.Row(0));
  }
}
BENCHMARK(BM_Rop3Blit1080p)->Arg(0xCC)->Arg(0x66)->Arg(0xB8)->Arg(0xE2)->Arg(0x69);

// Arg: the pixman operator.
void BM_PixmanComposite1080p(benchmark::State& state) {
  const auto op = pixman_op_t(state.range(0));
  raster::Bitmap32 dst = Noise(kScreenW, kScreenH, 1), src = Noise(kScreenW, kScreenH, 2);
  auto* d = static_cast<pixman_image_t*>(dst.pixman_image());
  auto* s = static_cast<pixman_image_t*>(src.pixman_image());
  for (auto _ : state) {
    // The destination is not refilled between passes: with PIXMAN_OP_ADD, channels with a nonzero
    // source climb until they saturate, while PIXMAN_OP_SRC writes the same pixels again.
    pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
    benchmark::DoNotOptimize(dst.Row(0));
  }
}
BENCHMARK(BM_PixmanComposite1080p)->Arg(PIXMAN_OP_SRC)->Arg(PIXMAN_OP_ADD);

// A drawn 1920 x 1080 bitmap turned into an image, the raster layer's and
// the drawing layer's, against pixman copying the same pixels.
void BM_Bitmap32ToImage1080p(benchmark::State& state) {
  const raster::Bitmap32 bitmap = Noise(kScreenW, kScreenH, 1);
  for (auto _ : state) benchmark::DoNotOptimize(bitmap.ToImage());
}
BENCHMARK(BM_Bitmap32ToImage1080p);

void BM_BitmapContextToImage1080p(benchmark::State& state) {
  BitmapContext ctx(kScreenW, kScreenH, BitmapContext::Origin::kTopLeft);
  ctx.SetFillColor(Color{0.2, 0.4, 0.6, 0.8});
  ctx.FillRect(Rect(0, 0, kScreenW, kScreenH));
  for (auto _ : state) benchmark::DoNotOptimize(ctx.ToImage());
}
BENCHMARK(BM_BitmapContextToImage1080p);

}  // namespace
}  // namespace platform::gfx
