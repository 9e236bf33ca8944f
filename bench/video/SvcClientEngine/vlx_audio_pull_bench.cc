// One 512-frame pull of the audio renderer's output unit from a full
// queue (48 kHz stereo, 30 ms frames), against converting and copying the
// same samples in a plain loop, in one run; the pull must not allocate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/mediasession/alloc_count.h"
#include "platform/base/run_loop.h"
#include "video/SvcClientEngine/vlx_audio_device.h"
#include "video/SvcClientEngine/vlx_mac_audio_player.h"

namespace {

// Calls the player's render callback by hand, in place of a sound device. PullBackend is installed
// with VlxSetAudioBackend and keeps the callback that arrives through OpenOutput; BM_RenderPull512
// queues frames with RenderFrame, then invokes that callback and counts allocations around it.
// BM_PlainConvertCopy512 works on the same TestFrame samples without the player. The backend has
// to be installed before the player starts and removed only after the player is gone.
constexpr size_t kFrames = 512;
// 30 ms at 48 kHz is 1440 stereo frames of 16-bit samples, 5760 bytes, so one queued frame feeds a
// little under three pulls.
constexpr unsigned int kFrameBytes = 1440 * 2 * 2;
constexpr unsigned int kSource = 5;

// Keeps the render callback for the benchmark to call.
class PullBackend : public platform::audio::Backend {
 public:
  // An output that plays nothing: it reports success and a running state whatever is called, and
  // gives back the format it was opened with.
  class Unit : public platform::audio::AudioUnit {
   public:
    explicit Unit(platform::audio::StreamFormat f) : f_(f) {}
    bool Start() override { return true; }
    void Stop() override {}
    bool Close() override { return true; }
    bool IsRunning() const override { return true; }
    platform::audio::StreamFormat format() const override { return f_; }

   private:
    platform::audio::StreamFormat f_;
  };
  std::string Name() const override { return "bench"; }
  std::vector<platform::audio::DeviceInfo> Devices() override { return {{"out", "Out", 1, true, false}}; }
  std::string DefaultOutputUid() override { return "out"; }
  std::string DefaultInputUid() override { return ""; }
  void SetDevicesChangedCallback(std::function<void()>) override {}
  std::unique_ptr<platform::audio::AudioUnit> OpenOutput(const std::string&, const platform::audio::UnitOptions& o,
                                                         platform::audio::RenderCallback r) override {
    // Kept in the backend, not the unit, where the benchmark reaches it through its raw pointer.
    // Opening another output would replace it.
    render = std::move(r);
    return std::make_unique<Unit>(o.format);
  }
  std::unique_ptr<platform::audio::AudioUnit> OpenInput(const std::string&, const platform::audio::UnitOptions&,
                                                        platform::audio::InputCallback) override {
    return nullptr;
  }
  platform::audio::VolumeControl* Volume(const std::string&, bool) override { return nullptr; }
  platform::audio::RenderCallback render;
};

std::vector<int16_t> TestFrame() {
  std::vector<int16_t> f(kFrameBytes / 2);
  // Values run from -10000 to 9999. Below 10000 the subtraction wraps in size_t and the cast
  // brings it back: i = 0 gives -10000, i = 1 gives -9963.
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  return f;
}

void BM_RenderPull512(benchmark::State& state) {
  auto owned = std::make_unique<PullBackend>();
  // Taken before ownership moves away in the next statement.
  PullBackend* backend = owned.get();
  VlxSetAudioBackend(std::move(owned), &platform::RunLoop::Current());
  long allocs = 0;
  {
    // The inner scope destroys the player before the backend is taken out below.
    CVlxMacAudioPlayer player;
    player.StartRender(48000, 2, kSource, 0, kFrameBytes, 30);
    player.SetVolume(80);
    std::vector<int16_t> frame = TestFrame();
    auto fill = [&] {
      while (player.GetBufferManager()->GetQueuedCount() < CBufferManager::kPoolBlocks) {
        player.RenderFrame(kSource, reinterpret_cast<unsigned char*>(frame.data()), kFrameBytes, nullptr, 0);
      }
    };
    fill();
    std::vector<float> out(kFrames * 2);
    int since_fill = 0;
    for (auto _ : state) {
      // The refill comes before the pull, so at most 500 pulls run between fills: 500 * 512 / 1440
      // is about 177.8 frames.
      if (++since_fill == 500) {  // about 180 of the 198 frames taken
        state.PauseTiming();
        fill();
        since_fill = 0;
        state.ResumeTiming();
      }
      // Read around the callback alone, so allocations made by fill are not counted.
      const long before = BenchAllocCount();
      backend->render(out.data(), kFrames);
      allocs += BenchAllocCount() - before;
      benchmark::DoNotOptimize(out.data());
    }
  }
  VlxSetAudioBackend(nullptr, nullptr);
  state.counters["allocs_per_pull"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RenderPull512);

// The same 512 stereo frames converted at the volume and copied out.
void BM_PlainConvertCopy512(benchmark::State& state) {
  std::vector<int16_t> frame = TestFrame();
  std::vector<float> staged(kFrames * 2);
  std::vector<float> out(kFrames * 2);
  size_t pos = 0;
  for (auto _ : state) {
    const int16_t* in = frame.data() + pos;
    // 0.8 matches the volume of 80 set on the player, and 32768 brings full scale to 1.0: a sample
    // of -10000 becomes about -0.244.
    const float scale = 0.8f / 32768.0f;
    for (size_t i = 0; i < kFrames * 2; ++i) staged[i] = scale * static_cast<float>(in[i]);
    std::memcpy(out.data(), staged.data(), out.size() * sizeof(float));
    benchmark::DoNotOptimize(out.data());
    // With 2880 samples and a step of 1024 the position wraps at 1856: 0, 1024, 192, 1216. It
    // stays below 1856, so a read never passes the end, and stays even, so left and right keep
    // their places.
    pos = (pos + kFrames * 2) % (frame.size() - kFrames * 2);
  }
}
BENCHMARK(BM_PlainConvertCopy512);

}  // namespace
