// The movie tap's two per-slice costs against their plain library or loop
// equivalents in the same run: a 1920 x 1080 picture into a 640 x 360
// slot, and 512-frame sound slices through the insert. The allocs
// counter is heap allocations per picture or slice.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/documentshare/zpdf/pdcore/alloc_count.h"
#include "moviekit/avprovider/core_video_fbo.h"
#include "moviekit/avprovider/qt_audio_data_provider.h"
#include "moviekit/common/av_slider.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/tests/fake_movie.h"
#include "moviekit/util/tnd_log.h"
#include "platform/media/picture_scaler.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

platform::media::MoviePicture HdPicture() {
  platform::media::MoviePicture p;
  p.width = 1920;
  p.height = 1080;
  p.words.resize(size_t(1920) * 1080);
  for (size_t i = 0; i < p.words.size(); ++i) p.words[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  return p;
}

void Quiet() {
  moviekit::SetTraceSinkForTesting([](int, const std::string&, const std::string&) {});
}

void BM_RenderHdIntoSlot(benchmark::State& state) {
  Quiet();
  const platform::media::MoviePicture picture = HdPicture();
  const platform::gfx::Size out{640, 360};
  CoreVideoFBO fbo(&out, out);
  fbo.renderCoreImageToFBO_moviePlaying_curTime(&picture, true, 1);
  const uint64_t before = g_allocs;
  for (auto _ : state) fbo.renderCoreImageToFBO_moviePlaying_curTime(&picture, true, 1);
  state.counters["allocs"] = double(g_allocs - before) / double(state.iterations());
}
BENCHMARK(BM_RenderHdIntoSlot)->Unit(benchmark::kMicrosecond);

void BM_SwsScaleAlone(benchmark::State& state) {
  const platform::media::MoviePicture picture = HdPicture();
  std::vector<uint8_t> slot(CoreVideoFBO::kBufferBytes);
  SwsContext* ctx = sws_getContext(1920, 1080, AV_PIX_FMT_RGB32, 640, 360, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
  const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(picture.words.data())};
  const int src_stride[4] = {1920 * 4};
  uint8_t* dst[4] = {slot.data()};
  const int dst_stride[4] = {1920};
  for (auto _ : state) benchmark::DoNotOptimize(sws_scale(ctx, src, src_stride, 0, 1080, dst, dst_stride));
  sws_freeContext(ctx);
}
BENCHMARK(BM_SwsScaleAlone)->Unit(benchmark::kMicrosecond);

// Slices per timed run, fewer than the 50 queued entries that warn.
constexpr int kSlicesPerRun = 32;

class Context : public platform::media::MovieAudioContext {
 public:
  double sampleRate() const override { return 48000; }
  int32_t registerInsert(platform::media::MovieAudioInsert*) override { return 0; }
};

// Counts what the deliverer hands on.
class CountingReceiver : public AVStreamDataListener {
 public:
  void newAudioFramesArrive_audioBufferList_frameAcount_asbd_timestamp(
      void*, const platform::audio::AudioBufferList*, uint32_t, const platform::audio::AudioStreamBasicDescription*,
      uint32_t) override {
    delivered.fetch_add(1, std::memory_order_release);
  }
  std::atomic<uint64_t> delivered{0};
};

void BM_InsertSlice512(benchmark::State& state) {
  Quiet();
  moviekit_testing::FakeMovie movie;
  movie.tracks_ = {moviekit_testing::SoundTrack()};
  movie.audio_ = true;
  Context context;
  movie.context_ = &context;
  auto player = QTVideoPlayer::newInstance();
  player->setPlayerType(1);
  player->setMovie(&movie);
  player->volumeSlider()->setDoubleValue(50);
  CountingReceiver receiver;
  auto provider = QTAudioDataProvider::Create(&receiver, &movie, player.get());
  provider->reset(48000, 512, nullptr, nullptr);
  std::vector<float> l(512, 0.3f), r(512, -0.3f), ol(512), orr(512);
  platform::audio::AudioBufferList in, out;
  in.mNumberBuffers = out.mNumberBuffers = 2;
  in.mBuffers[0] = {1, 2048, l.data()};
  in.mBuffers[1] = {1, 2048, r.data()};
  out.mBuffers[0] = {1, 2048, ol.data()};
  out.mBuffers[1] = {1, 2048, orr.data()};
  provider->process(512, 0, in, out);
  uint64_t handed = 1;
  const uint64_t before = g_allocs;
  for (auto _ : state) {
    for (int i = 0; i < kSlicesPerRun; ++i) benchmark::DoNotOptimize(provider->process(512, 0, in, out));
    handed += kSlicesPerRun;
    // Real time gives the deliverer 10 ms a slice: let it bring what waits
    // below the length that calls it, so the next run stays below the 50
    // that warn the renderer. (Fewer wait for its next look, a few ms on.)
    state.PauseTiming();
    while (handed - receiver.delivered.load(std::memory_order_acquire) >= QTAudioDataProvider::kWakeDelivererAt)
      std::this_thread::yield();
    state.ResumeTiming();
  }
  state.counters["allocs"] = double(g_allocs - before) / double(state.iterations() * kSlicesPerRun);
  provider->cancelDeliverAudioThread();
  provider->setReceiver(nullptr);
  provider->finalize();
  provider.reset();
  player->willDie();
}
BENCHMARK(BM_InsertSlice512);

void BM_PlainLoop512(benchmark::State& state) {
  std::vector<float> l(512, 0.3f), r(512, -0.3f);
  std::vector<int16_t> ready(1024);
  for (auto _ : state) {
    for (int n = 0; n < kSlicesPerRun; ++n) {
      for (size_t i = 0; i < 512; ++i) {
        ready[2 * i] = int16_t(std::clamp(l[i], -1.0f, 1.0f) * 32767);
        ready[2 * i + 1] = int16_t(std::clamp(r[i], -1.0f, 1.0f) * 32767);
      }
      benchmark::DoNotOptimize(ready.data());
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_PlainLoop512);

}  // namespace

