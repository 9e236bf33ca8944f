// The sample meeting as a user watches it: in a GTK window on the real
// clock, with its voices and its document, from 20 s in (voices speak
// there), playing or paused. Process CPU time over real time is the share
// of a core it costs (goals: 1 % playing, 0.2 % paused), and the counter
// wakes_per_second the voluntary context switches of all the process's
// threads over the measured stretch, per second (goal paused: at most 50).
// With cameras:1 the recording played is the whole sample (its cameras
// speak at 20 s; the share and the media stream come later); with
// cameras:0 a copy of it without its camera and media-stream channels,
// what the rest costs. Both are held to the same goals.
// And from inside the shared application (BM_ShareInWindow).
//
// And as a user converts it: played headless on a manual clock from start
// to end, its voices into a WAV file and its eight snapshots into PNGs
// (BM_SampleHeadless), against its parts played alone one after the other,
// the voices (channels 5 and 20) to the WAV file and the rest with the
// snapshots (BM_SampleHeadlessPartsAlone). Goal: the whole costs at most
// 1.5 times the CPU of its parts.
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "outside/qvxpfw/player_window.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "tools/qvxcams/camera_records.h"

namespace {

using namespace std::chrono_literals;

// The sum of voluntary_ctxt_switches over the process's threads now.
long long VoluntarySwitches() {
  long long sum = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + e->d_name + "/status";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;  // the thread has ended
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      long long n = 0;
      if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &n) == 1) sum += n;
    }
    std::fclose(f);
  }
  closedir(tasks);
  return sum;
}

// The bundles of the sample's camera and media-stream channels.
bool IsVideoChannel(const qvxpfw::RecordedChannel& c) { return c.bundle == "qvxvideo" || c.bundle == "qvxmstream"; }

void SampleInWindow(benchmark::State& state, bool paused, uint32_t from, bool cameras = true) {
  // The loop first: its reset drops the waiter that runs GTK's events.
  platform::RunLoop::ResetForTesting();
  if (!(platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk())) {
    state.SkipWithError("no display (scripts/bench runs under xvfb-run when there is none)");
    return;
  }
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  {
    std::string error;
    qvxpfw::Recording recording;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) {
      state.SkipWithError(("the sample: " + error).c_str());
      return;
    }
    if (!cameras && std::erase_if(recording.channels(), IsVideoChannel) == 0) {
      state.SkipWithError("the sample has no camera or media-stream channel to leave out");
      return;
    }
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = false;
    config.backend = platform::ui::WindowBackendKind::kGtk;
    std::unique_ptr<qvxpfw::Player> player = qvxpfw::Player::Create(std::move(recording), config, &error);
    if (!player) {
      state.SkipWithError(error.c_str());
      return;
    }
    platform::RunLoop& loop = platform::RunLoop::Current();
    player->Play(from);
    // 1.5 s of play, however long its channels keep the clock waiting for
    // their data first (on a busy machine the document loads slowly).
    for (int i = 0; i < 300 && player->PlayTime() < from + 1500; ++i) loop.RunFor(100ms);
    if (player->PlayTime() < from + 1500) {
      state.SkipWithError("the play did not start");
      return;
    }
    if (paused) {
      player->Pause();
      loop.RunFor(500ms);
    }
    const uint32_t played_from = player->PlayTime();
    const auto start = std::chrono::steady_clock::now();
    const long long before = VoluntarySwitches();
    for (auto _ : state) loop.RunFor(1s);
    const long long after = VoluntarySwitches();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["wakes_per_second"] = double(after - before) / seconds;
    const auto expected = paused ? qvxpfw::Player::State::kPaused : qvxpfw::Player::State::kPlaying;
    if (player->state() != expected) state.SkipWithError("the play left its state");
    // Playing, the clock ran all along: no channel held it waiting.
    if (!paused && player->PlayTime() - played_from < 0.9 * seconds * 1000)
      state.SkipWithError("the play waited for a channel while measured");
    player.reset();
  }
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}
void BM_SampleInWindow(benchmark::State& state) {
  SampleInWindow(state, state.range(0) != 0, 20000, state.range(1) != 0);
}
BENCHMARK(BM_SampleInWindow)
    ->ArgNames({"paused", "cameras"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The same while the presenter shares her application (from 305 s: its
// drawing, pattern, tiles, scrolls and chart come in the seconds measured).
// Goal: at most 5 % of a core.
void BM_ShareInWindow(benchmark::State& state) { SampleInWindow(state, false, 305000); }
BENCHMARK(BM_ShareInWindow)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The sample's channels that keep shows: all, only the voices, or all
// but the voices.
enum class Part { kAll, kVoices, kRest };

// Plays the part of the sample headless to its end; false with error set.
bool PlayHeadless(Part part, const std::string& folder, std::string* error) {
  qvxpfw::Recording recording;
  if (!recording.Load(QVX_SAMPLE_RECORDING, error)) return false;
  std::erase_if(recording.channels(), [part](const qvxpfw::RecordedChannel& c) {
    const bool voice = c.id == 5 || c.id == 20;
    return (part == Part::kVoices && !voice) || (part == Part::kRest && voice);
  });
  platform::ManualClock clock;
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  platform::audio::WavBackendOptions wav;
  if (part != Part::kRest) wav.output_path = folder + "/meeting.wav";
  platform::audio::SetProcessWavOutput(wav);
  qvxpfw::Player::Config config;
  config.bundle_folder = QVX_BENCH_APP_DIR;
  config.headless = true;
  config.step_clock = &clock;
  config.output_folder = folder;
  if (part != Part::kVoices) config.snapshot_times_ms = {10000, 45000, 90000, 150000, 200000, 260000, 266000, 271000};
  bool finished = false;
  {
    std::unique_ptr<qvxpfw::Player> player = qvxpfw::Player::Create(std::move(recording), config, error);
    if (!player) return false;
    player->on_finished = [&] {
      finished = true;
      loop.Stop();
    };
    player->Play(0);
    loop.RunFor(std::chrono::hours(1));
  }
  platform::audio::SetProcessWavOutput({});
  platform::RunLoop::ResetForTesting();
  if (!finished) *error = "the play did not end";
  return finished;
}

void SampleHeadless(benchmark::State& state, std::vector<Part> parts) {
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qvxpfw-sample-bench";
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (Part part : parts) {
      std::string error;
      if (!PlayHeadless(part, folder.string(), &error)) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
  }
  std::filesystem::remove_all(folder);
  platform::paths::ResetForTesting();
}

void BM_SampleHeadless(benchmark::State& state) { SampleHeadless(state, {Part::kAll}); }
BENCHMARK(BM_SampleHeadless)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SampleHeadlessPartsAlone(benchmark::State& state) { SampleHeadless(state, {Part::kVoices, Part::kRest}); }
BENCHMARK(BM_SampleHeadlessPartsAlone)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A jump into the shared application, played headless on a manual clock
// while paused: from the jump to the window drawn with the share's screen,
// the channel having cleared it, fetched the key frame before the jump
// time with what it lists and the records after it, and drawn them. Four
// times inside the share by turns, forwards and back. Goal: 100 ms. The
// voices are left out (no sound device here); every other channel jumps.
void BM_JumpIntoShare(benchmark::State& state) {
  constexpr uint32_t kShareStart = 300000;  // the sample's share: 300 s to the end
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  platform::ManualClock clock;
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  loop.SetClock(&clock);
  {
    std::string error;
    qvxpfw::Recording recording;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) {
      state.SkipWithError(("the sample: " + error).c_str());
      return;
    }
    std::erase_if(recording.channels(), [](const qvxpfw::RecordedChannel& c) { return c.id == 5 || c.id == 20; });
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = true;
    config.step_clock = &clock;
    config.window_size = {1600, 800};
    std::unique_ptr<qvxpfw::Player> player = qvxpfw::Player::Create(std::move(recording), config, &error);
    if (!player) {
      state.SkipWithError(error.c_str());
      return;
    }
    player->Play(0);
    loop.RunFor(1s);
    player->Pause();
    const uint32_t times[] = {kShareStart + 23000, kShareStart + 46000, kShareStart + 35000, kShareStart + 54000};
    size_t k = 0, camera_records = 0;
    player->on_delivered = [&](uint32_t channel, uint32_t, uint32_t) { camera_records += channel == qvxcams::kVideoChannel; };
    for (auto _ : state) {
      player->Jump(times[k++ % 4]);
      // The fetched records come on the loop's next passes.
      loop.RunFor(50ms);
      benchmark::DoNotOptimize(player->window().Snapshot());
    }
    // The camera records each jump hands over.
    state.counters["camera_records"] = benchmark::Counter(double(camera_records), benchmark::Counter::kAvgIterations);
    player->on_delivered = nullptr;
    bool shown = false;
    for (size_t i = 0; player->player_window().channel_panel(i) != nullptr; ++i) {
      if (player->player_window().channel_title(i) == "Shared screen")
        shown = !player->player_window().channel_panel(i)->IsHidden();
    }
    if (!shown) state.SkipWithError("the share is not shown after the jump");
    player.reset();
  }
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}
BENCHMARK(BM_JumpIntoShare)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
