// CPU time of a headless play of the generated meetings' six text channels
// (scripts/gen-meeting), from the first record to the end, on a manual
// clock: the cost of the channels and the framework, not of waiting. Goal:
// a four-hour meeting costs at most 4.5 times a one-hour one. And a jump to
// any time of the four-hour meeting in an offscreen window, until the jump
// has handed every channel its records and they were parsed (goal: under
// 100 ms). And the cost of watching: the one-hour meeting played on the
// real clock in a window (GTK, when a display exists) and offscreen, from
// minute 50, as a share of one core; again after 300 jumps (goal: under 1 %).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/outside/qvxpfw/generated_meeting.h"
#include "outside/qvxpfw/player.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window_system.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using qvxbench::GeneratedScript;

// The application folder and a manual clock (or the real one) for one
// benchmark's plays.
struct PlayRig {
  explicit PlayRig(bool manual_clock = true) {
    platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
    platform::RunLoop::ResetForTesting();
    if (manual_clock) platform::RunLoop::Current().SetClock(&clock);
  }
  ~PlayRig() {
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
  }
  // A player of the script, or null with error set.
  static std::unique_ptr<qvxpfw::Player> Load(const std::string& script, bool headless, std::string* error,
                                              platform::ui::WindowBackendKind backend =
                                                  platform::ui::WindowBackendKind::kOffscreen) {
    qvxpfw::Recording recording;
    if (script.empty()) {
      *error = "scripts/gen-meeting failed";
      return nullptr;
    }
    if (!qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, error)) return nullptr;
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = headless;
    config.backend = backend;
    return qvxpfw::Player::Create(std::move(recording), config, error);
  }
  platform::ManualClock clock;
};

void BM_HeadlessPlay(benchmark::State& state) {
  const std::string script = GeneratedScript(static_cast<int>(state.range(0)));
  PlayRig rig;
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<qvxpfw::Player> player = PlayRig::Load(script, true, &error);
    if (!player) {
      state.SkipWithError(error.c_str());
      break;
    }
    bool finished = false;
    player->on_finished = [&] { finished = true; };
    player->Play();
    platform::RunLoop::Current().RunFor(std::chrono::hours(5));
    if (!finished) {
      state.SkipWithError("the play did not end");
      break;
    }
  }
}
BENCHMARK(BM_HeadlessPlay)->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JumpInFourHours(benchmark::State& state) {
  PlayRig rig;
  std::string error;
  std::unique_ptr<qvxpfw::Player> player = PlayRig::Load(GeneratedScript(240), false, &error);
  if (!player) {
    state.SkipWithError(error.c_str());
    return;
  }
  player->Play();
  platform::RunLoop::Current().RunFor(std::chrono::seconds(1));
  // Times spread over the meeting, the same in every run.
  uint32_t t = 1;
  for (auto _ : state) {
    t = (t * 1103515245u + 12345u) % (240u * 60000u);
    player->Jump(t);
  }
  player.reset();
}
BENCHMARK(BM_JumpInFourHours)->Unit(benchmark::kMillisecond)->Iterations(20);

// One second of real play per iteration; the process's CPU time over it is
// the share of a core that watching costs. Arguments: GTK window (1) or
// offscreen (0), jumps made before.
void BM_RealTimePlay(benchmark::State& state) {
  const bool gtk = state.range(0) != 0;
  const int jumps = static_cast<int>(state.range(1));
  // The rig first: its loop reset drops the waiter that runs GTK's events.
  PlayRig rig(false);
  if (gtk && !(platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk())) {
    state.SkipWithError("no display (scripts/bench runs under xvfb-run when there is none)");
    return;
  }
  std::string error;
  std::unique_ptr<qvxpfw::Player> player =
      PlayRig::Load(GeneratedScript(60), false, &error,
                    gtk ? platform::ui::WindowBackendKind::kGtk : platform::ui::WindowBackendKind::kOffscreen);
  if (!player) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::RunLoop& loop = platform::RunLoop::Current();
  player->Play();
  uint32_t t = 1;
  for (int i = 0; i < jumps; ++i) {
    t = (t * 1103515245u + 12345u) % (60u * 60000u);
    player->Jump(t);
    loop.RunFor(std::chrono::milliseconds(1));
  }
  // A jump past the end ends the play; the next jump leaves it paused.
  player->Jump(50u * 60000u);
  if (player->state() != qvxpfw::Player::State::kPlaying) player->Play(50u * 60000u);
  // What the jump brought is shown before the measured stretch.
  loop.RunFor(std::chrono::milliseconds(500));
  for (auto _ : state) loop.RunFor(std::chrono::seconds(1));
  if (player->state() != qvxpfw::Player::State::kPlaying) state.SkipWithError("the play stopped");
  player.reset();
  platform::ui::WindowSystem::ResetForTesting();
}
BENCHMARK(BM_RealTimePlay)
    ->ArgNames({"gtk", "jumps"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 300})
    ->Args({1, 300})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
