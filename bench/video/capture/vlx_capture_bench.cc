// The capture engine's per-frame work: a 1280 x 720 YUYV camera frame
// copied into a pooled sample and handed to a deliverer, against a plain
// copy of the same bytes, in one run; the engine must not allocate.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/mediasession/alloc_count.h"
#include "platform/video/testing/fake_camera_source.h"
#include "video/SvcClientEngine/vlx_video_sample.h"
#include "video/capture/vlx_capture_exports.h"

namespace {

using platform::video::CameraFrame;
using platform::video::FakeCameraSource;
using platform::video::kFourCcYuyv;

// At two octets a pixel a frame is 1,843,200 octets, the size both benchmarks move.
constexpr uint32_t kW = 1280, kH = 720;

// A stack object, so its reference calls do nothing. Reading one octet of the sample makes the
// delivered data count as used.
class NullDeliverer : public IVlxVideoDeliverer {
 public:
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t DeliverImage(IVlxVideoSample* sample) override {
    unsigned char* p = nullptr;
    sample->GetDataPointer(&p);
    benchmark::DoNotOptimize(p[0]);
    return VLX_S_OK;
  }
};

void BM_CaptureDeliver720p(benchmark::State& state) {
  FakeCameraSource source;
  // Installed before the enumeration below, which then finds the fake camera.
  platform::video::SetCameraSourceForTesting(&source);
  source.Plug({"cam", "Bench", {{kFourCcYuyv, kW, kH, 1, 30}}});
  auto* allocator = new CVlxVideoSampleAllocator(16, 0, 0);
  allocator->AddRef();
  IVlxEnumVideoCapDevice* e = nullptr;
  IVlxVideoCapDevice* device = nullptr;
  VlxCreateEnumVideoCapDevice(&e);
  e->Next(&device);
  // The device came with its own reference, released near the end, so the enumerator can go now.
  e->Release();
  // The same layout, size and rate as the camera's one mode, so the engine has a plain copy to do.
  video_frame_struct_ format = {VlxYUY2, kW, kH, 30, 0};
  IVlxVideoCapEngine* engine = nullptr;
  VlxCreateVideoCapEngine(device, &format, allocator, &engine);
  NullDeliverer deliverer;
  engine->AppendVideoDeliverer(&deliverer);
  engine->Start(true);
  std::vector<uint8_t> frame(size_t(kW) * 2 * kH, 0x80);
  const CameraFrame f{frame.data(), frame.size(), kFourCcYuyv, kW, kH, kW * 2};
  source.Push(f);  // the pool's first sample
  long allocs = 0;
  for (auto _ : state) {
    // Read right around Push, so allocations made elsewhere in the loop don't count against the
    // engine.
    const long before = BenchAllocCount();
    source.Push(f);
    allocs += BenchAllocCount() - before;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
  // Stopped first, so that no frame is on its way to the deliverer while it is being removed. The
  // fake source, a local, is uninstalled last.
  engine->Stop();
  engine->RemoveVideoDeliverer(&deliverer);
  engine->Release();
  device->Release();
  allocator->Release();
  platform::video::SetCameraSourceForTesting(nullptr);
}
BENCHMARK(BM_CaptureDeliver720p);

void BM_PlainCopy720p(benchmark::State& state) {
  // Both buffers are allocated before the loop, so only the copy is timed.
  std::vector<uint8_t> frame(size_t(kW) * 2 * kH, 0x80), out(frame.size());
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_PlainCopy720p);

}  // namespace

// Defines main, so a program that links several benchmark files may have this line in only one of
// them.
BENCHMARK_MAIN();
