// A 1280 x 720 picture converted into its reused image and painted into a
// window-sized bitmap, against libyuv's conversion into a plain buffer plus
// one cairo paint of it: the layer should cost little beyond those two.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <libyuv/convert_argb.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap_context.h"
#include "platform/video/picture_converter.h"

namespace {

// Both benchmarks turn the same YUY2 bytes into 32-bit pixels and paint them unscaled on every
// pass, so the difference in time is what the converter and the drawing layer add. Buffers,
// surfaces and the converter are made before the loop and reused.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<uint8_t> Yuy2Picture() {
  std::vector<uint8_t> p(size_t(kWidth) * 2 * kHeight);
  // A row is 2560 bytes and i * 7 repeats every 256, so without the shifted term all rows would be
  // equal; with it, row 0 starts with 0 and row 1 with 1.
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7 + (i >> 11));
  return p;
}

void BM_ConvertAndDraw(benchmark::State& state) {
  const std::vector<uint8_t> picture = Yuy2Picture();
  platform::video::PictureConverter converter;
  platform::gfx::BitmapContext window(kWidth, kHeight, platform::gfx::BitmapContext::Origin::kTopLeft);
  platform::gfx::ImageDraw how;
  how.smooth = false;
  for (auto _ : state) {
    converter.Convert(platform::video::PictureFormat::kYuy2, picture, kWidth, kHeight);
    window.DrawImage(platform::gfx::Rect(0, 0, kWidth, kHeight), converter.image().image(), how);
    benchmark::DoNotOptimize(converter.pixels().data());
  }
}
BENCHMARK(BM_ConvertAndDraw);

void BM_LibyuvPlusPaint(benchmark::State& state) {
  const std::vector<uint8_t> picture = Yuy2Picture();
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, kWidth);
  std::vector<uint8_t> argb(size_t(stride) * kHeight);
  // The surface uses argb's memory without copying it, so the vector must outlive it.
  cairo_surface_t* source = cairo_image_surface_create_for_data(argb.data(), CAIRO_FORMAT_ARGB32,
                                                                kWidth, kHeight, stride);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(target);
  for (auto _ : state) {
    libyuv::YUY2ToARGB(picture.data(), kWidth * 2, argb.data(), stride, kWidth, kHeight);
    // libyuv writes the pixels without cairo knowing, so cairo must be told before it reads them
    // again.
    cairo_surface_mark_dirty(source);
    cairo_set_source_surface(cr, source, 0, 0);
    // The filter belongs to the pattern, which the call above makes anew, so it is set on every
    // pass.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_flush(target);
    benchmark::DoNotOptimize(argb.data());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
}
BENCHMARK(BM_LibyuvPlusPaint);

}  // namespace
