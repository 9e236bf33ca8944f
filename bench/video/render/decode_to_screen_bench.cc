// 300 pictures of 1280 x 720 at 30 per second: decoded by the decoder
// wrapper over the codec bundles, handed to the raw renderer, converted
// and drawn by its render view into a window of the same size, on a
// manual clock. The counter cpu_ms_per_frame is the process's CPU time per
// picture (8.3 ms is a quarter of one core at 30 per second); decoding
// alone is measured beside it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <memory>
#include <vector>

#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view_surface.h"
#include "platform/ui/window.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/common/vlx_module.h"
#include "video/common/vlx_result.h"
#include "video/render/vlx_mac_opengl_render_view.h"
#include "video/render/vlx_mac_opengl_render_view_parent.h"
#include "video/render/vlx_mac_video_raw_renderer.h"

namespace {

// Encodes a moving synthetic gradient once, then replays it through a fresh decoder on each
// iteration. Run holds the work common to both benchmarks; its draw flag decides whether decoded
// pictures go on to a renderer or stop at the sink. Each decoded picture comes back through
// Sink::OnDecoded, and Run then turns the loop by hand so that drawing happens between two decode
// calls. CPU time is summed by hand around the picture loop and divided by the pictures fed in.
constexpr int kW = 1280, kH = 720, kFrames = 300;

// Built on the first call and kept for the life of the process, so both benchmarks replay
// identical data. Run calls it before its timed loop, which keeps the encoding out of the figures.
// A failed encode ends the list early.
const std::vector<std::vector<uint8_t>>& Stream() {
  static const std::vector<std::vector<uint8_t>> units = [] {
    std::vector<std::vector<uint8_t>> out;
    cadex_testing::TestEncoder encoder(kW, kH, 3000000, 30);
    // One planar 4:2:0 picture, 1280 * 720 * 3 / 2 = 1,382,400 bytes. Only the first 921,600, the
    // luma, are rewritten below; chroma stays at neutral 128.
    std::vector<uint8_t> frame(size_t(kW) * kH * 3 / 2, 128);
    for (int i = 0; i < kFrames; ++i) {
      // Every fourth luma sample of a row gets a value from 30 to 219, and the pattern shifts by 4
      // per picture, so there is motion to code. At x = y = 0, picture 1 gets 34 and picture 48
      // gets 30 + 192 % 190 = 32.
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; x += 4) frame[size_t(y) * kW + x] = uint8_t(30 + (x + y + 4 * i) % 190);
      SFrameBSInfo info;
      if (!encoder.Encode(frame, i * 33, info)) break;
      out.push_back(cadex_testing::AccessUnit(info));
    }
    return out;
  }();
  return units;
}

// Counts all threads of the process, so work done off the calling thread is included and time
// asleep is not.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Sets each picture's format, as the listen channel does, and hands it on.
class Sink : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int, unsigned long ts, int width, int height, void* sample) override {
    auto* picture = static_cast<IVlxVideoSample*>(sample);
    const video_frame_struct_ format{VlxRGB24, uint32_t(width), uint32_t(height), 30.0f, uint32_t(ts)};
    picture->SetVideoFormat(&format);
    if (renderer) renderer->DeliverImage(picture);
    benchmark::DoNotOptimize(sample);
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override { return 0; }
  int32_t OnLTRrecoveryRequest(void*) override { return 0; }
  int32_t OnLTRMarking(void*) override { return 0; }
  // Not owned: Run releases it. Null when only decoding is measured, and pictures then end here.
  IVlxVideoRenderer* renderer = nullptr;
};

void Run(benchmark::State& state, bool draw) {
  const auto& units = Stream();
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(&loop);
  vlx_set_module_image_for_testing(VLX_BENCH_APP_DIR "/libvlxclientorvik.so");
  InitDecodeModule();
  IVlxVideoSampleAllocator* allocator = nullptr;
  CreateVideoSampleAllocator(64, &allocator);
  {
    // This scope destroys the window before the allocator, the decode module and the loop's clock
    // are taken down.
    auto window = platform::ui::Window::Create({kW, kH});
    platform::ui::View* host =
        window->content_view().AddSubview(std::make_unique<platform::ui::View>(platform::gfx::Rect(0, 0, kW, kH)));
    IVlxVideoRenderer* renderer = nullptr;
    if (draw && CreateVideoRenderer(host, &renderer) != VLX_S_OK) state.SkipWithError("no renderer");
    if (renderer) renderer->SetAspectRatioMode(1);
    Sink sink;
    sink.renderer = renderer;
    const auto frame_time = std::chrono::nanoseconds(33333333);
    double cpu = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
      CVlxH264SvcDecoder decoder(&sink, allocator);
      if (decoder.Init(VlxRGB24, 1) != VLX_S_OK) {
        state.SkipWithError("no codec bundles");
        break;
      }
      // Starts after the decoder's construction and Init, so the counter leaves them out, while
      // the benchmark's own time includes them.
      const double start = ProcessCpuSeconds();
      for (size_t i = 0; i < units.size(); ++i) {
        auto& unit = const_cast<std::vector<uint8_t>&>(units[i]);
        decoder.DecodeFrame(i * 3000, unit.data(), int(unit.size()));
        if (draw) {
          // One picture's time: two display refreshes, the parent's timer,
          // and the main thread's passes when they are asked for.
          loop.RunUntilIdle();
          if (window->NeedsDisplay()) window->DisplayIfNeeded();
          loop.RunFor(frame_time);
          loop.RunUntilIdle();
        }
      }
      cpu += ProcessCpuSeconds() - start;
      pictures += int64_t(units.size());
    }
    if (draw && renderer) {
      // Without this check, a run that drew nothing would pass as a fast one.
      auto* parent = dynamic_cast<VlxMacOpenGLRenderViewParent*>(host->subviews().front());
      if (!parent || !parent->drawing_view() || !parent->drawing_view()->surface()->shown())
        state.SkipWithError("the pictures never reached the surface");
    }
    // Three full iterations give 900 pictures, so 7.47 s of CPU time would read as 8.3 ms. Zero
    // pictures, as after a failed Init, give 0 instead of a division by zero.
    state.counters["cpu_ms_per_frame"] = pictures ? cpu * 1000 / double(pictures) : 0;
    state.SetItemsProcessed(pictures);
    if (renderer) renderer->Release();
  }
  allocator->Release();
  UninitDecodeModule();
  vlx_set_module_image_for_testing(nullptr);
  VlxMacOpenGLRenderView::SetDisplayLinkLoop(nullptr);
  // The clock is a local of this function, so the loop must let go of it before returning.
  loop.SetClock(nullptr);
  platform::RunLoop::ResetForTesting();
}

void BM_DecodeConvertDraw300(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_DecodeConvertDraw300)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Decode300(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_Decode300)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
