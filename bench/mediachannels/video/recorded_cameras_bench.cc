// Three recorded cameras played by the video plug-in in real time, as the
// sample's are: qvxcams sends Ann's (640 x 360 over 320 x 180), Bob's and
// Cleo's (640 x 360) through the engine's send side, 60 pictures each at
// 15 a second. Each camera has its controller and its view: this thread
// hands the controllers their packets at the times they left, as the host
// delivers records, and draws what they queued on a 10 ms tick, as the
// host's timer does (Ann's view at the picture's size, the other two at
// half of it); the engine's threads decode. The process's CPU time over
// the real time is the share of one core the three cameras take.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mediachannels/video/mm_video_play.h"
#include "mediachannels/video/tests/video_test_support.h"
#include "mediachannels/video/video_bundle_util.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/ui/view.h"
#include "tools/qvxcams/camera_records.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"

namespace {

constexpr int kFrames = 60;
const char* const kCameras[] = {"Ann", "Bob", "Cleo"};

// A camera's records as the tool writes them: the index, then its packets
// from play time 5000 on.
std::vector<qvxpfw::RecordedRecord> CameraRecords(const std::string& name) {
  const std::string path = "/tmp/recorded_cameras_bench_" + name + "_" + std::to_string(::getpid()) + ".qvxscript";
  const std::string command = std::string(QVXCAMS_TOOL) + " '" + QVXCAMS_BENCH_APP_DIR + "' '" + path + "' " +
                              name + " 5000 " + std::to_string(kFrames) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  qvxpfw::Recording recording;
  std::string error;
  if (!qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) return {};
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(qvxcams::kVideoChannel);
  return channel ? channel->records : std::vector<qvxpfw::RecordedRecord>{};
}

const std::vector<std::vector<qvxpfw::RecordedRecord>>& AllCameras() {
  static const auto all = [] {
    std::vector<std::vector<qvxpfw::RecordedRecord>> out;
    for (const char* name : kCameras) out.push_back(CameraRecords(name));
    return out;
  }();
  return all;
}

// One camera's plug-in instance with its own controller, its view filling
// its parent.
struct Camera {
  Camera(int w, int h) : parent(platform::gfx::Rect(0, 0, w, h)), context(w, h) {
    play->Create(&parent);
    // The engine decodes these pictures, not the instance's own decoder,
    // whose functions are the process's: let it go while it is the only one.
    play->SetDecoderForTesting(nullptr);
    play->InitInterface(&host, nullptr, nullptr);
    play->SetPlayReady(true);
  }
  ~Camera() { play->CleanUp(); }
  void Deliver(const qvxpfw::RecordedRecord& r) {
    play->Controller()->OnDataIndication(qvxcams::kVideoChannel, r.sub_code, r.kind, uint32_t(r.bytes.size()),
                                         r.bytes.data());
  }
  // Draws the view when a new picture was shown in it.
  bool Draw() {
    const unsigned char* shown = play->DisplayBuffer().data();
    if (shown == nullptr || shown == drawn) return false;
    drawn = shown;
    play->View()->DoControlDraw(context);
    return true;
  }
  platform::ui::View parent;
  std::unique_ptr<CMmVideoPlay> play = std::make_unique<CMmVideoPlay>();
  video_test::RecordingHost host;
  platform::gfx::BitmapContext context;
  const unsigned char* drawn = nullptr;
};

void BM_RecordedCamerasRealTime(benchmark::State& state) {
  const auto& cameras = AllCameras();
  for (const auto& records : cameras) {
    if (records.size() < size_t(kFrames)) {
      state.SkipWithError("qvxcams wrote no camera");
      return;
    }
  }
  SetModuleFolderForTesting(QVXCAMS_BENCH_APP_DIR);
  using Clock = std::chrono::steady_clock;
  int64_t draws = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<Camera>> views;
    views.push_back(std::make_unique<Camera>(644, 364));
    views.push_back(std::make_unique<Camera>(320, 180));
    views.push_back(std::make_unique<Camera>(320, 180));
    // The index records at time 0.
    std::vector<size_t> next(cameras.size(), 0);
    for (size_t k = 0; k < cameras.size(); ++k)
      while (next[k] < cameras[k].size() && cameras[k][next[k]].time == 0) views[k]->Deliver(cameras[k][next[k]++]);
    const uint32_t first = cameras[0][next[0]].time;
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    for (bool more = true; more;) {
      const auto now = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      more = false;
      for (size_t k = 0; k < cameras.size(); ++k) {
        while (next[k] < cameras[k].size() && cameras[k][next[k]].time - first <= now)
          views[k]->Deliver(cameras[k][next[k]++]);
        more |= next[k] < cameras[k].size();
        draws += views[k]->Draw() ? 1 : 0;
      }
      // The main loop runs the plug-ins' posted pictures until the next tick.
      const auto tick = start + std::chrono::milliseconds(now / 10 * 10 + 10);
      platform::RunLoop::Current().RunFor(std::chrono::duration_cast<std::chrono::milliseconds>(tick - Clock::now()));
    }
    state.PauseTiming();
    views.clear();
    state.ResumeTiming();
  }
  SetModuleFolderForTesting("");
  state.counters["draws"] = benchmark::Counter(double(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecordedCamerasRealTime)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
