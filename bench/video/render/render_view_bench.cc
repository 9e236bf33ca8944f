// A 1280 x 720 YUY2 picture handed to the render view, drawn into its
// surface as a display-link tick does and presented into a window of the
// same size, against libyuv's conversion into a plain buffer plus one
// cairo paint of it, in the same run.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <libyuv/convert_argb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/window.h"
#include "video/render/vlx_mac_opengl_render_view.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<char> Yuy2Picture() {
  std::vector<char> p(size_t(kWidth) * 2 * kHeight);
  for (size_t i = 0; i < p.size(); ++i) p[i] = char(i * 7 + (i >> 11));
  return p;
}

void BM_UploadAndPresent(benchmark::State& state) {
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;  // the display link never ticks by itself here
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(&loop);
  std::vector<char> picture = Yuy2Picture();
  {
    auto window = platform::ui::Window::Create({kWidth, kHeight});
    auto* view = new VlxMacOpenGLRenderView(platform::gfx::Rect(0, 0, kWidth, kHeight));
    window->content_view().AddSubview(std::unique_ptr<platform::ui::View>(view));
    // Past the transition: the surface carries the pictures.
    for (int i = 0; i < 20; ++i) {
      view->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), kWidth,
                                                       kHeight, VlxRenderColorSpaceYUY2);
      loop.RunUntilIdle();
      if (window->NeedsDisplay()) (void)window->Snapshot();
    }
    if (!view->surface()->shown()) state.SkipWithError("the surface never took over");
    const uint64_t presented = view->surface()->presents_composited();
    for (auto _ : state) {
      view->renderFrame_Length_Width_Height_ColorSpace(picture.data(), picture.size(), kWidth,
                                                       kHeight, VlxRenderColorSpaceYUY2);
      view->drawRenderViewThreaded();
      loop.RunUntilIdle();  // the present, composited into the window
    }
    if (view->surface()->presents_composited() - presented != uint64_t(state.iterations()))
      state.SkipWithError("not every picture was presented");
  }
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
  loop.SetClock(nullptr);
  platform::RunLoop::ResetForTesting();
}
BENCHMARK(BM_UploadAndPresent);

void BM_LibyuvPlusPaint(benchmark::State& state) {
  const std::vector<char> picture = Yuy2Picture();
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, kWidth);
  std::vector<uint8_t> argb(size_t(stride) * kHeight);
  cairo_surface_t* source = cairo_image_surface_create_for_data(argb.data(), CAIRO_FORMAT_ARGB32,
                                                                kWidth, kHeight, stride);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(target);
  for (auto _ : state) {
    libyuv::YUY2ToARGB(reinterpret_cast<const uint8_t*>(picture.data()), kWidth * 2, argb.data(),
                       stride, kWidth, kHeight);
    cairo_surface_mark_dirty(source);
    cairo_set_source_surface(cr, source, 0, 0);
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
