// The document channel under the host: generated meetings
// (scripts/gen-meeting --doc) whose presenter shares the sample
// presentation beside the six text channels, played by the host with the
// document plug-in from the application folder.
//
// BM_DocumentHourPlay: one hour played on a manual clock in an offscreen
// window that is drawn whenever something changed (as a window system draws
// at its next frame); the process's CPU time over the hour of play is the
// share of a core the play costs (goal: under 1 %).
// BM_DocumentRealTimePlay: the same hour from minute 50 on the real clock,
// in a GTK window when a display exists or offscreen, one second of play
// an iteration.
// BM_DocumentJumpInFourHours: a jump to any time of a four-hour meeting,
// playing or paused, until the document view was drawn again with what
// the jump brought (goal: under 100 ms).
// BM_JumpToTheEnd: a jump to the end of a meeting with the document and a
// voice, one hour or four, until it is drawn (goals: under 100 ms for four
// hours, and four hours within 1.3x of one); BM_JumpToTheEndAlternating
// times the two meetings' jumps in turns within one run, by the CPU time of
// the thread that does the whole jump.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/outside/qvxpfw/generated_meeting.h"
#include "bench/thread_cpu.h"
#include "outside/qvxpfw/player.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kDocChannel = 6;

// The script with a voice on the VoIP channel: a line every minute (the
// sample meeting's spoken lines in turn), added by qvxvoices; empty when
// that fails.
std::string WithVoices(const std::string& script, int minutes) {
  char tmpl[] = "/tmp/qvx-bench-voices-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return {};
  const std::filesystem::path dir = tmpl;
  const std::filesystem::path spoken = QVX_BENCH_VOICES;
  int lines = 0;
  while (std::filesystem::exists(spoken / ("say-" + std::to_string(lines) + ".wav"))) ++lines;
  std::string out;
  if (lines > 0) {
    std::ofstream(dir / "base.qvxscript") << script;
    std::ofstream voices(dir / "voices.txt");
    voices << "voice Ann voip ssrc=7 codec=alaw espeak=en\n";
    for (int k = 0; k < minutes; ++k) {
      voices << "say " << 30000 + 60000 * k << " Ann line " << k << "\n";
      std::filesystem::create_symlink(spoken / ("say-" + std::to_string(k % lines) + ".wav"),
                                      dir / ("say-" + std::to_string(k) + ".wav"));
    }
    voices.close();
    out = qvxbench::ProgramOutput({QVX_BENCH_QVXVOICES, (dir / "base.qvxscript").string(),
                                   (dir / "voices.txt").string(), dir.string(), "/dev/stdout"});
  }
  std::filesystem::remove_all(dir);
  return out;
}

// The application folder and the clock of one benchmark's plays.
struct DocRig {
  explicit DocRig(bool manual_clock) {
    platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
    platform::RunLoop::ResetForTesting();
    if (manual_clock) platform::RunLoop::Current().SetClock(&clock);
  }
  ~DocRig() {
    player.reset();
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
  }
  // The script of a meeting of that many minutes with the document
  // channel; empty, with error set, when it cannot be made.
  static std::string Script(int minutes, bool voices, std::string* error) {
    std::string script = qvxbench::GeneratedScript(minutes, QVX_BENCH_PRESENTATION);
    if (script.empty()) {
      *error = "scripts/gen-meeting --doc failed";
      return "";
    }
    if (voices && (script = WithVoices(script, minutes)).empty())
      *error = "qvxvoices failed (or the sample meeting's spoken lines are missing)";
    return script;
  }
  // The meeting of that many minutes with the document channel, in a
  // window (never headless: the play runs until it is closed).
  bool Load(int minutes, platform::ui::WindowBackendKind backend, std::string* error, bool voices = false) {
    const std::string script = Script(minutes, voices, error);
    return !script.empty() && LoadScript(script, backend, error);
  }
  bool LoadScript(const std::string& script, platform::ui::WindowBackendKind backend, std::string* error) {
    qvxpfw::Recording recording;
    if (!qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, error)) return false;
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = false;
    config.backend = backend;
    player = qvxpfw::Player::Create(std::move(recording), config, error);
    if (!player) return false;
    for (size_t i = 0; i < player->Channels().size(); ++i) {
      if (player->Channels()[i].id == kDocChannel) doc_index = i;
    }
    return doc_index != SIZE_MAX;
  }
  // Offscreen; false, with the benchmark told why, when the load fails.
  bool LoadFor(benchmark::State& state, int minutes, bool voices = false) {
    std::string error;
    if (Load(minutes, platform::ui::WindowBackendKind::kOffscreen, &error, voices)) return true;
    state.SkipWithError(error.c_str());
    return false;
  }
  qvxpfw::ChannelStatus Doc() const { return player->Channels()[doc_index]; }
  // The document panel in window coordinates.
  platform::gfx::Rect DocArea() const {
    platform::ui::View* panel = player->player_window().channel_view(doc_index);
    return panel->ConvertRectToWindow(panel->bounds());
  }
  // What went wrong in the play, or "".
  std::string Failure() const {
    for (const qvxpfw::ChannelStatus& c : player->Channels()) {
      if (!c.failure.empty()) return "channel " + std::to_string(c.id) + " failed: " + c.failure;
    }
    return "";
  }

  platform::ManualClock clock;
  std::unique_ptr<qvxpfw::Player> player;
  size_t doc_index = SIZE_MAX;
};

void BM_DocumentHourPlay(benchmark::State& state) {
  // Written and loaded before the measured play.
  DocRig rig(true);
  std::string error;
  if (!rig.Load(60, platform::ui::WindowBackendKind::kOffscreen, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::RunLoop& loop = platform::RunLoop::Current();
  platform::ui::Window& window = rig.player->window();
  // The window draws what changed, at most once a frame.
  platform::ScopedTimer frames(loop, 16ms, 16ms, [&window] { window.DisplayIfNeeded(); });
  for (auto _ : state) {
    rig.player->Play();
    loop.RunFor(60min);
    state.SetIterationTime(3600.0);
  }
  const std::string failure = rig.Failure();
  if (!failure.empty() || rig.player->PlayTime() < 59u * 60000u)
    state.SkipWithError(failure.empty() ? "the play did not reach the hour" : failure.c_str());
}
BENCHMARK(BM_DocumentHourPlay)->MeasureProcessCPUTime()->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One second of real play an iteration, from minute 50; argument: GTK
// window (1) or offscreen (0).
void BM_DocumentRealTimePlay(benchmark::State& state) {
  const bool gtk = state.range(0) != 0;
  // The rig first: its loop reset drops the waiter that runs GTK's events.
  DocRig rig(false);
  if (gtk && !(platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk())) {
    state.SkipWithError("no display (scripts/bench runs under xvfb-run when there is none)");
    return;
  }
  std::string error;
  if (!rig.Load(60, gtk ? platform::ui::WindowBackendKind::kGtk : platform::ui::WindowBackendKind::kOffscreen,
                &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::RunLoop& loop = platform::RunLoop::Current();
  platform::ui::Window& window = rig.player->window();
  // GTK draws at its own frames; offscreen, a frame timer stands for them.
  platform::ScopedTimer frames;
  if (!gtk) frames = platform::ScopedTimer(loop, 16ms, 16ms, [&window] { window.DisplayIfNeeded(); });
  rig.player->Play(50u * 60000u);
  // What the jump brought is shown before the measured stretch.
  loop.RunFor(1s);
  for (auto _ : state) loop.RunFor(1s);
  if (rig.player->state() != qvxpfw::Player::State::kPlaying) state.SkipWithError("the play stopped");
  const std::string failure = rig.Failure();
  if (!failure.empty()) state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_DocumentRealTimePlay)
    ->ArgName("gtk")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

bool SameArea(const platform::gfx::Image& a, const platform::gfx::Image& b, const platform::gfx::Rect& r) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  const int x0 = std::max(0, int(r.min_x())), x1 = std::min(a.width(), int(r.max_x()));
  const int y0 = std::max(0, int(r.min_y())), y1 = std::min(a.height(), int(r.max_y()));
  for (int y = y0; y < y1; ++y) {
    const size_t at = y * a.stride() + size_t(x0) * 4;
    if (x1 > x0 && std::memcmp(&a.pixels()[at], &b.pixels()[at], size_t(x1 - x0) * 4) != 0) return false;
  }
  return true;
}

// Real clock, offscreen window. Each iteration jumps and runs the loop until
// the document channel waits for nothing, the clock runs again (or stands
// paused) and the document panel, changed since the jump, was drawn. Paused,
// the view must then stay as it is: a panel that still changes afterwards
// means the jump was taken as done too early, and the run fails. Argument:
// playing (1) or paused (0).
void BM_DocumentJumpInFourHours(benchmark::State& state) {
  const bool playing = state.range(0) != 0;
  DocRig rig(false);
  if (!rig.LoadFor(state, 240)) return;
  platform::RunLoop& loop = platform::RunLoop::Current();
  platform::ui::Window& window = rig.player->window();
  qvxpfw::Player& player = *rig.player;
  const platform::gfx::Rect area = rig.DocArea();
  player.Play();
  loop.RunFor(1s);
  if (!playing) player.Pause();
  loop.RunFor(100ms);
  window.DisplayIfNeeded();
  const auto settled = [&] {
    const qvxpfw::Player::State s = player.state();
    return !rig.Doc().waiting && s != qvxpfw::Player::State::kWaiting &&
           (s == qvxpfw::Player::State::kPlaying) == playing;
  };
  uint32_t t = 7;
  int64_t passes = 0;
  for (auto _ : state) {
    t = (t * 1103515245u + 12345u) % (240u * 60000u);
    player.Jump(t);
    const auto start = std::chrono::steady_clock::now();
    bool drawn = false;
    while (std::chrono::steady_clock::now() - start < 5s) {
      if (settled() && window.dirty_rect().Intersects(area)) {
        window.DisplayIfNeeded();
        drawn = true;
        break;
      }
      ++passes;
      loop.RunFor(1ms);
    }
    if (!drawn) {
      state.SkipWithError(
          ("the document view was not drawn within 5 s of the jump to " + std::to_string(t) + " ms").c_str());
      break;
    }
    if (!playing) {
      state.PauseTiming();
      const platform::gfx::Image shown = window.Snapshot();
      loop.RunFor(300ms);
      if (!SameArea(shown, window.Snapshot(), area)) {
        state.SkipWithError(
            ("the document view changed after the jump to " + std::to_string(t) + " ms was taken as drawn").c_str());
        break;
      }
      state.ResumeTiming();
    }
  }
  state.counters["loop_passes"] = benchmark::Counter(double(passes), benchmark::Counter::kAvgIterations);
  const std::string failure = rig.Failure();
  if (!failure.empty()) state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_DocumentJumpInFourHours)
    ->ArgName("playing")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Paused in an offscreen window on the real clock, 7.5 minutes before the
// end of a meeting of that many minutes with the document and a voice (not
// a whole number of the presenter's five-minute rounds: the page differs).
// Each jump to the end runs the loop until no channel waits, the play
// stands ended (as a user sees it after End while paused) and the document
// panel, changed since the jump, was drawn; the view must then stay as it
// is. Between jumps (not timed) it jumps back, where it stands paused.
class EndJump {
 public:
  EndJump(qvxpfw::Player& player, platform::gfx::Rect area)
      : player_(player), window_(player.window()), area_(area) {
    player_.on_delivered = [this](uint32_t, uint32_t, uint32_t) { ++handed_; };
  }
  // Plays a second and pauses.
  void Start() {
    player_.Play();
    loop_.RunFor(1s);
    player_.Pause();
    end_ = player_.EndTime();
  }
  // Not timed; "" or what went wrong.
  const char* Back() {
    player_.Jump(end_ - 450000);
    if (!Drawn(qvxpfw::Player::State::kPaused)) return "the jump back was not drawn paused within 5 s";
    loop_.RunFor(300ms);
    window_.DisplayIfNeeded();
    handed_ = 0;
    return "";
  }
  // The timed part.
  const char* ToTheEnd() {
    player_.Jump(end_);
    return Drawn(qvxpfw::Player::State::kEnded) ? ""
                                                : "the document view was not drawn ended within 5 s of the jump to the end";
  }
  // Not timed: the view stays as the jump left it.
  const char* Check() {
    handed_at_end_ += handed_;
    const platform::gfx::Image shown = window_.Snapshot();
    loop_.RunFor(300ms);
    return SameArea(shown, window_.Snapshot(), area_) ? ""
                                                      : "the document view changed after the jump to the end was "
                                                        "taken as drawn";
  }
  // What the jumps to the end handed the channels.
  int64_t handed_at_end() const { return handed_at_end_; }

 private:
  bool Settled(qvxpfw::Player::State stands) const {
    for (const qvxpfw::ChannelStatus& c : player_.Channels()) {
      if (c.waiting) return false;
    }
    return player_.state() == stands;
  }
  // Runs the loop until the jump is drawn, standing so; false after 5 s.
  bool Drawn(qvxpfw::Player::State stands) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 5s) {
      if (Settled(stands) && window_.dirty_rect().Intersects(area_)) {
        window_.DisplayIfNeeded();
        return true;
      }
      loop_.RunFor(1ms);
    }
    return false;
  }

  qvxpfw::Player& player_;
  platform::ui::Window& window_;
  const platform::gfx::Rect area_;
  platform::RunLoop& loop_ = platform::RunLoop::Current();
  uint32_t end_ = 0;
  int64_t handed_ = 0, handed_at_end_ = 0;
};

void BM_JumpToTheEnd(benchmark::State& state) {
  DocRig rig(false);
  if (!rig.LoadFor(state, static_cast<int>(state.range(0)), true)) return;
  EndJump jump(*rig.player, rig.DocArea());
  jump.Start();
  for (auto _ : state) {
    state.PauseTiming();
    if (const char* error = jump.Back(); *error != 0) {
      state.SkipWithError(error);
      break;
    }
    state.ResumeTiming();
    if (const char* error = jump.ToTheEnd(); *error != 0) {
      state.SkipWithError(error);
      break;
    }
    state.PauseTiming();
    if (const char* error = jump.Check(); *error != 0) {
      state.SkipWithError(error);
      break;
    }
    state.ResumeTiming();
  }
  state.counters["records"] = benchmark::Counter(double(jump.handed_at_end()), benchmark::Counter::kAvgIterations);
  const std::string failure = rig.Failure();
  if (!failure.empty()) state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_JumpToTheEnd)->ArgName("minutes")->Arg(60)->Arg(240)->Unit(benchmark::kMillisecond)->Iterations(20);

// The four-hour and the one-hour meeting in turns, order swapped each turn:
// a turn loads one meeting and times kJumps of its jumps to the end, then
// the other's; the ratio is the median four-hour jump over the median
// one-hour one (single jumps of about 10 ms sway by half under load). The pair of rows above takes the two from runs
// seconds apart, while a busy machine's load changes between them. (The
// document plug-in plays one meeting a process: the two cannot be loaded
// side by side.)
// A jump is timed by this thread's CPU time: the catch-up, the document's
// rebuild and the drawing all run on it, handing nothing to another thread
// (quiet, its real time is within a few per cent of that CPU time, the
// process's other threads add about 0.1 ms a jump), so beside a load
// of two processes a core the real time only adds the turns the scheduler
// gave the load; the *_real_ms counters show those medians.
void BM_JumpToTheEndAlternating(benchmark::State& state) {
  constexpr int kJumps = 4;
  std::string error;
  const std::string scripts[2] = {DocRig::Script(240, true, &error), DocRig::Script(60, true, &error)};
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  // One meeting's timed jumps added to times; failure "" or what went wrong.
  const auto jumps = [&](const std::string& script, std::vector<double>& times, std::vector<double>& reals,
                         std::string& failure) {
    DocRig rig(false);
    std::string why;
    if (!rig.LoadScript(script, platform::ui::WindowBackendKind::kOffscreen, &why)) {
      failure = why;
      return;
    }
    EndJump jump(*rig.player, rig.DocArea());
    jump.Start();
    for (int i = 0; i < kJumps && failure.empty(); ++i) {
      if (const char* e = jump.Back(); *e != 0) failure = e;
      const auto start = std::chrono::steady_clock::now();
      const double cpu = qvxbench::ThreadCpuMs();
      if (const char* e = jump.ToTheEnd(); *e != 0 && failure.empty()) failure = e;
      times.push_back(qvxbench::ThreadCpuMs() - cpu);
      reals.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (const char* e = jump.Check(); *e != 0 && failure.empty()) failure = e;
    }
    if (failure.empty()) failure = rig.Failure();
  };
  std::vector<double> fours, ones, fours_real, ones_real;
  bool first_four = true;
  for (auto _ : state) {
    std::string failure;
    if (first_four) {
      jumps(scripts[0], fours, fours_real, failure);
      if (failure.empty()) jumps(scripts[1], ones, ones_real, failure);
    } else {
      jumps(scripts[1], ones, ones_real, failure);
      if (failure.empty()) jumps(scripts[0], fours, fours_real, failure);
    }
    first_four = !first_four;
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
  }
  const double four = qvxbench::Median(fours), one = qvxbench::Median(ones);
  state.counters["ratio"] = one > 0 ? four / one : 0;
  state.counters["four_hours_ms"] = four;
  state.counters["one_hour_ms"] = one;
  state.counters["four_hours_real_ms"] = qvxbench::Median(fours_real);
  state.counters["one_hour_real_ms"] = qvxbench::Median(ones_real);
}
BENCHMARK(BM_JumpToTheEndAlternating)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
