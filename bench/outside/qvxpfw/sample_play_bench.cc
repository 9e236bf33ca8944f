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
// And a jump into the streamed movie, to its due picture (BM_StreamJumpInWindow).
// And the claps in a window played to the sound server: each clap's white
// frame handed to the view against when the server plays its click
// (BM_ClapsInWindow; goal: within 40 ms).
//
// And as a user converts it: played headless on a manual clock from start
// to end, its voices into a WAV file and its eight snapshots into PNGs
// (BM_SampleHeadless), against its parts played alone one after the other,
// the voices (channels 5 and 20) to the WAV file and the rest with the
// snapshots (BM_SampleHeadlessPartsAlone). Goal: the whole costs at most
// 1.5 times the CPU of its parts. The counter cpu_percent_of_length is the
// whole's CPU time over the recording's length, in % (goal: at most 1),
// with the web engine's processes it starts (bench/tree_cpu.h), whose own
// share is web_cpu_percent_of_length.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/player_window.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/pulse_backend.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/gfx/shown_picture_tap.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "tools/mkclip/clip_writer.h"
#include "tools/qvxcams/camera_records.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxrepeat/repeat_recording.h"
#include "tools/qvxstream/stream_records.h"
#include "bench/tree_cpu.h"

extern char** environ;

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

// The sound server the voices play to, when PULSE_SERVER names its socket
// ("unix:PATH", as scripts/bench starts one): the peer of a connection to
// it. 0 when there is none.
pid_t SoundServer() {
  const char* server = std::getenv("PULSE_SERVER");
  if (server == nullptr || std::strncmp(server, "unix:", 5) != 0) return 0;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = server + 5;
  if (path.size() >= sizeof addr.sun_path) return 0;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  ucred peer{};
  socklen_t size = sizeof peer;
  const bool found = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
                     getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
  close(fd);
  return found ? peer.pid : 0;
}

// The process's CPU time so far, in seconds.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The bundles of the sample's camera and media-stream channels.
bool IsVideoChannel(const qvxpfw::RecordedChannel& c) { return c.bundle == "qvxvideo" || c.bundle == "qvxmstream"; }

// What a stretch of play in a window cost: its real seconds, the CPU
// seconds of the process, of its tree (the web engine's processes) and of
// the sound server (0 without one known), the voluntary context switches.
struct WindowCost {
  double seconds = 0, process = 0, tree = 0, server = 0;
  long long wakes = 0;
  bool server_known = false;
};

// The sample in a GTK window on the real clock from `from` (1.5 s of play
// first, then paused when asked): what `measured` costs while it runs the
// loop, the player its to use (and first, when given, before it is
// measured). Empty, or why the stretch was refused.
std::string InWindow(uint32_t from, bool paused, bool cameras, const std::function<void(qvxpfw::Player&)>& measured,
                     WindowCost* cost, const std::function<std::string(qvxpfw::Player&)>& first = {}) {
  // The loop first: its reset drops the waiter that runs GTK's events.
  platform::RunLoop::ResetForTesting();
  if (!(platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk()))
    return "no display (scripts/bench runs under xvfb-run when there is none)";
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  std::string why;
  {
    std::string error;
    qvxpfw::Recording recording;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) return "the sample: " + error;
    if (!cameras && std::erase_if(recording.channels(), IsVideoChannel) == 0)
      return "the sample has no camera or media-stream channel to leave out";
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = false;
    config.backend = platform::ui::WindowBackendKind::kGtk;
    std::unique_ptr<qvxpfw::Player> player = qvxpfw::Player::Create(std::move(recording), config, &error);
    if (!player) return error;
    platform::RunLoop& loop = platform::RunLoop::Current();
    player->Play(from);
    // 1.5 s of play, however long its channels keep the clock waiting for
    // their data first (on a busy machine the document loads slowly).
    for (int i = 0; i < 300 && player->PlayTime() < from + 1500; ++i) loop.RunFor(100ms);
    if (player->PlayTime() < from + 1500) return "the play did not start";
    if (paused) {
      player->Pause();
      loop.RunFor(500ms);
    }
    if (first) {
      std::string refused = first(*player);
      if (!refused.empty()) return refused;
    }
    const uint32_t played_from = player->PlayTime();
    const pid_t sound_server = SoundServer();
    const auto start = std::chrono::steady_clock::now();
    const long long before = VoluntarySwitches();
    const double process_before = ProcessCpuSeconds();
    const double tree_before = qvxbench::TreeCpuSeconds();
    const double server_before = sound_server ? qvxbench::RunningCpuSeconds(sound_server) : 0;
    measured(*player);
    cost->server = sound_server ? qvxbench::RunningCpuSeconds(sound_server) - server_before : 0;
    cost->server_known = sound_server != 0;
    cost->tree = qvxbench::TreeCpuSeconds() - tree_before;
    cost->process = ProcessCpuSeconds() - process_before;
    cost->wakes = VoluntarySwitches() - before;
    cost->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto expected = paused ? qvxpfw::Player::State::kPaused : qvxpfw::Player::State::kPlaying;
    if (player->state() != expected) why = "the play left its state";
    // Playing, the clock ran all along: no channel held it waiting.
    if (!paused && player->PlayTime() - played_from < 0.9 * cost->seconds * 1000)
      why = "the play waited for a channel while measured";
    player.reset();
  }
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
  return why;
}

void SampleInWindow(benchmark::State& state, bool paused, uint32_t from, bool cameras = true) {
  WindowCost cost;
  const std::string why = InWindow(
      from, paused, cameras,
      [&](qvxpfw::Player&) {
        for (auto _ : state) platform::RunLoop::Current().RunFor(1s);
      },
      &cost);
  if (cost.seconds > 0) {
    state.counters["wakes_per_second"] = double(cost.wakes) / cost.seconds;
    // With the web engine's processes (the media page's movie), the share
    // of a core, and theirs alone.
    state.counters["tree_core_share"] = cost.tree / cost.seconds;
    state.counters["web_core_share"] = (cost.tree - cost.process) / cost.seconds;
    // And with the sound server (found only when PULSE_SERVER names it).
    if (cost.server_known) {
      state.counters["sound_server_core_share"] = cost.server / cost.seconds;
      state.counters["whole_core_share"] = (cost.tree + cost.server) / cost.seconds;
    }
  }
  if (!why.empty()) state.SkipWithError(why.c_str());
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

// On the media page (from 286.5 s: its Flash movie plays from 286 s for
// three and a half seconds and holds, its sound clip from 296 s), playing
// or paused there while the movie plays (paused for 60 s): the share of a
// core of the player and the web engine's processes (tree_core_share),
// theirs alone (web_core_share), with the sound server
// (whole_core_share), beside the process's own as the time.
void BM_MediaPageInWindow(benchmark::State& state) {
  SampleInWindow(state, state.range(0) != 0, 285000);
}
BENCHMARK(BM_MediaPageInWindow)
    ->ArgNames({"paused"})
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_MediaPageInWindow)
    ->ArgNames({"paused"})
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// The media page's movie clip (291 to 301 s, its Flash movie standing)
// against mpv playing the same clip at the same size in the same display,
// in turns, three of each: the player's own CPU over 9 s of the clip
// (from 291.5 s) against mpv's over 9 s of it (from 1 s in: its start
// left out as the player's is), each a share of a core. The clip's box is
// found in the window: what changes between two snapshots 0.4 s apart, in
// the rows and columns where at least 100 pixels do. mpv draws with its
// plain X11 output (its pictures scaled in software, no GPU in a virtual
// display) and plays its sound to the same server. Counters, the median of
// the three: ratio (of each turn's two shares), player_core_share,
// mpv_core_share, whole_core_share (the player, the web engine's processes
// and the sound server while the clip plays), web_core_share and
// sound_server_core_share (theirs alone), box_width and box_height.
void BM_MediaPageClipAgainstMpv(benchmark::State& state) {
  std::vector<double> ratios, players, mpvs, wholes, webs, servers;
  int box_w = 0, box_h = 0;
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  for (auto _ : state) {
    WindowCost cost;
    const auto find_box = [&](qvxpfw::Player& player) -> std::string {
      platform::RunLoop& loop = platform::RunLoop::Current();
      const platform::gfx::Image a = player.window().Snapshot();
      loop.RunFor(400ms);
      const platform::gfx::Image b = player.window().Snapshot();
      if (a.width() != b.width() || a.height() != b.height()) return "the window changed size";
      std::vector<int> rows(size_t(a.height())), cols(size_t(a.width()));
      for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
          const auto p = a.PixelAt(x, y), q = b.PixelAt(x, y);
          if (p.r != q.r || p.g != q.g || p.b != q.b) ++rows[size_t(y)], ++cols[size_t(x)];
        }
      int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
      for (int y = 0; y < a.height(); ++y)
        if (rows[size_t(y)] >= 100) y0 = std::min(y0, y), y1 = std::max(y1, y);
      for (int x = 0; x < a.width(); ++x)
        if (cols[size_t(x)] >= 100) x0 = std::min(x0, x), x1 = std::max(x1, x);
      if (x1 - x0 < 100 || y1 - y0 < 100) return "the clip does not play on the media page";
      box_w = x1 - x0 + 1, box_h = y1 - y0 + 1;
      return {};
    };
    const std::string why = InWindow(
        289500, false, true, [](qvxpfw::Player&) { platform::RunLoop::Current().RunFor(9s); }, &cost, find_box);
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    const double player_share = cost.process / cost.seconds;
    // mpv at the box's size, 11 s of the clip, its seconds 1 to 10 measured.
    std::vector<std::string> args = {"mpv",
                                     "--no-config",
                                     "--no-terminal",
                                     "--vo=x11",
                                     "--hwdec=no",
                                     "--ao=pulse",
                                     "--geometry=" + std::to_string(box_w) + "x" + std::to_string(box_h),
                                     "--length=11",
                                     QVX_SAMPLE_CLIP};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "mpv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("no mpv (scripts/bench installs it)");
      break;
    }
    std::this_thread::sleep_for(1s);
    const auto start = std::chrono::steady_clock::now();
    const double mpv_before = qvxbench::RunningCpuSeconds(pid);
    std::this_thread::sleep_for(9s);
    const double mpv_cpu = qvxbench::RunningCpuSeconds(pid) - mpv_before;
    const double mpv_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      state.SkipWithError("mpv did not end");
      break;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || mpv_cpu <= 0) {
      state.SkipWithError("mpv did not play the clip");
      break;
    }
    const double mpv_share = mpv_cpu / mpv_seconds;
    players.push_back(player_share);
    mpvs.push_back(mpv_share);
    ratios.push_back(player_share / mpv_share);
    wholes.push_back(cost.server_known ? (cost.tree + cost.server) / cost.seconds : 0);
    webs.push_back((cost.tree - cost.process) / cost.seconds);
    servers.push_back(cost.server / cost.seconds);
    state.SetIterationTime(cost.seconds);
  }
  state.counters["ratio"] = median(ratios);
  state.counters["player_core_share"] = median(players);
  state.counters["mpv_core_share"] = median(mpvs);
  state.counters["whole_core_share"] = median(wholes);
  state.counters["web_core_share"] = median(webs);
  state.counters["sound_server_core_share"] = median(servers);
  state.counters["box_width"] = box_w;
  state.counters["box_height"] = box_h;
}
BENCHMARK(BM_MediaPageClipAgainstMpv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same while the presenter shares her application (from 305 s: its
// drawing, pattern, tiles, scrolls and chart come in the seconds measured).
// Goal: at most 5 % of a core.
void BM_ShareInWindow(benchmark::State& state) { SampleInWindow(state, false, 305000); }
BENCHMARK(BM_ShareInWindow)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The sample's channels that keep shows: all, only the voices, or all
// but the voices.
enum class Part { kAll, kVoices, kRest };

// Plays the recording headless to its end, its voices into a WAV in folder
// (unless it is the rest) and its snapshots (unless it is the voices);
// false with error set.
bool PlayHeadless(qvxpfw::Recording recording, Part part, const std::string& folder, std::string* error) {
  // As a conversion plays it: the media page's movie through the web
  // engine, on a display of its own without one.
  platform::ui::WindowSystem::SetPrivateDisplayAllowed(true);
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
    loop.RunFor(std::chrono::hours(100));
  }
  platform::audio::SetProcessWavOutput({});
  platform::RunLoop::ResetForTesting();
  if (!finished) *error = "the play did not end";
  return finished;
}

// Plays the part of the sample headless to its end; false with error set.
bool PlayHeadless(Part part, const std::string& folder, std::string* error) {
  qvxpfw::Recording recording;
  if (!recording.Load(QVX_SAMPLE_RECORDING, error)) return false;
  std::erase_if(recording.channels(), [part](const qvxpfw::RecordedChannel& c) {
    const bool voice = c.id == 5 || c.id == 20;
    return (part == Part::kVoices && !voice) || (part == Part::kRest && voice);
  });
  return PlayHeadless(std::move(recording), part, folder, error);
}

void SampleHeadless(benchmark::State& state, std::vector<Part> parts) {
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qvxpfw-sample-bench";
  uint32_t length_ms = 0;
  {
    std::string error;
    qvxpfw::Recording recording;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) {
      state.SkipWithError(("the sample: " + error).c_str());
      return;
    }
    length_ms = recording.LastRecordTime();  // where the headless play ends
  }
  // Played once unmeasured first: the web engine's process and the
  // private display it starts serve the plays after it, so every measured
  // iteration finds them running, whatever ran in the process before.
  {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (Part part : parts) {
      std::string error;
      if (!PlayHeadless(part, folder.string(), &error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
  }
  const double cpu_before = ProcessCpuSeconds();
  const double tree_before = qvxbench::TreeCpuSeconds();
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
  const double cpu = ProcessCpuSeconds() - cpu_before;
  const double tree = qvxbench::TreeCpuSeconds() - tree_before;
  if (parts == std::vector<Part>{Part::kAll} && length_ms > 0 && state.iterations() > 0) {
    const double per = double(state.iterations()) * (length_ms / 1000.0);
    state.counters["cpu_percent_of_length"] = 100.0 * tree / per;
    state.counters["web_cpu_percent_of_length"] = 100.0 * (tree - cpu) / per;
  }
  std::filesystem::remove_all(folder);
  platform::paths::ResetForTesting();
}

void BM_SampleHeadless(benchmark::State& state) { SampleHeadless(state, {Part::kAll}); }
BENCHMARK(BM_SampleHeadless)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SampleHeadlessPartsAlone(benchmark::State& state) { SampleHeadless(state, {Part::kVoices, Part::kRest}); }
BENCHMARK(BM_SampleHeadlessPartsAlone)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The README's headless command as a user runs it: the built player
// converting the sample with no display, its snapshots at the times
// scripts/play-sample gives and its voices into a WAV, a process of its
// own each time (its web engine and private display started anew). The
// time is the CPU seconds of the player and of every process under it,
// from the kernel's accounting of what was reaped (the bench takes the
// orphans of the player's processes meanwhile, and waits for them); the
// counter cpu_percent_of_length is their share of the recording's length,
// in % (goal: 0.5 at the median of three).
std::string PlaySampleTimes() {
  std::ifstream in(QVX_PLAY_SAMPLE_SCRIPT);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("times=", 0) == 0) return line.substr(6);
  return {};
}

void BM_ReadmeHeadlessCommand(benchmark::State& state) {
  const std::string times = PlaySampleTimes();
  if (times.empty()) {
    state.SkipWithError("scripts/play-sample names no snapshot times");
    return;
  }
  uint32_t length_ms = 0;
  {
    std::string error;
    qvxpfw::Recording recording;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) {
      state.SkipWithError(("the sample: " + error).c_str());
      return;
    }
    length_ms = recording.LastRecordTime();
  }
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "qvxpfw-readme-bench";
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v(*e);
    if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(v);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (auto _ : state) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    std::vector<std::string> args = {QVX_PLAYER_BINARY, "--headless", "--snapshots=" + times,
                                     "--output=" + out.string(), "--audio=" + (out / "meeting.wav").string(),
                                     QVX_SAMPLE_RECORDING};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    std::vector<pid_t> had = qvxbench::ChildrenOf(getpid());
    std::sort(had.begin(), had.end());
    // The player's processes that outlive it come to this one, which reaps
    // them: what they spent counts too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      prctl(PR_SET_CHILD_SUBREAPER, 0);
      state.SkipWithError("the player did not start");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    // Orphans of the player (none when it reaps its own), for up to 30 s.
    for (int i = 0; i < 300; ++i) {
      bool left = false;
      for (pid_t child : qvxbench::ChildrenOf(getpid())) {
        if (std::binary_search(had.begin(), had.end(), child)) continue;
        left = waitpid(child, nullptr, WNOHANG) == 0 || left;
      }
      if (!left) break;
      std::this_thread::sleep_for(100ms);
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const rusage& r) {
      return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
    };
    const double cpu = seconds(after) - seconds(before);
    state.SetIterationTime(cpu);
    state.counters["cpu_percent_of_length"] = 100.0 * cpu / (length_ms / 1000.0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the player failed");
      break;
    }
    if (!std::filesystem::exists(out / "meeting.wav")) {
      state.SkipWithError("the player wrote no WAV");
      break;
    }
  }
  std::filesystem::remove_all(out);
}
BENCHMARK(BM_ReadmeHeadlessCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The sample repeated (copies, tools/qvxrepeat) converted headless as
// BM_SampleHeadless converts it, plays times one after the other, on the
// calling thread alone (pinned: 1, to the processor it is on) or wherever
// the system puts it. The eight times repeated sample played once against
// the sample played eight times: the same length of recording, so a cost
// that grows with what has been played shows as their ratio (goal: 1.15);
// pinned against not (goal: 1.3, the conversion hands no work between
// threads). Counters: cpu_percent_of_length, the CPU time of the process
// and the web engine's processes under it over the recording's length
// played, in % (goal at 8 times: 0.5; web_cpu_percent_of_length theirs), and
// wakes_per_recording_second, the voluntary context switches of all the
// process's threads per second of recording.
void BM_SampleRepeatedHeadless(benchmark::State& state) {
  const auto copies = static_cast<uint32_t>(state.range(0));
  const auto plays = static_cast<int>(state.range(1));
  const bool pinned = state.range(2) != 0;
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qvxpfw-repeated-bench";
  qvxpfw::Recording repeated;
  std::string error;
  if (!repeated.Load(QVX_SAMPLE_RECORDING, &error) || !qvxrepeat::RepeatRecording(repeated, copies, &error)) {
    state.SkipWithError(("the repeated sample: " + error).c_str());
    return;
  }
  const double length_s = repeated.LastRecordTime() / 1000.0 * plays;
  cpu_set_t was;
  CPU_ZERO(&was);
  sched_getaffinity(0, sizeof was, &was);
  if (pinned) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  double cpu = 0, tree = 0;
  long long wakes = 0;
  for (auto _ : state) {
    for (int k = 0; k < plays && !state.error_occurred(); ++k) {
      state.PauseTiming();
      qvxpfw::Recording recording = repeated;
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      state.ResumeTiming();
      const double cpu_before = ProcessCpuSeconds();
      const double tree_before = qvxbench::TreeCpuSeconds();
      const long long wakes_before = VoluntarySwitches();
      if (!PlayHeadless(std::move(recording), Part::kAll, folder.string(), &error)) state.SkipWithError(error.c_str());
      wakes += VoluntarySwitches() - wakes_before;
      tree += qvxbench::TreeCpuSeconds() - tree_before;
      cpu += ProcessCpuSeconds() - cpu_before;
    }
  }
  if (pinned) sched_setaffinity(0, sizeof was, &was);
  if (state.iterations() > 0 && length_s > 0) {
    const double per = double(state.iterations()) * length_s;
    state.counters["cpu_percent_of_length"] = 100.0 * tree / per;
    state.counters["web_cpu_percent_of_length"] = 100.0 * (tree - cpu) / per;
    state.counters["wakes_per_recording_second"] = double(wakes) / per;
  }
  std::filesystem::remove_all(folder);
  platform::paths::ResetForTesting();
}
BENCHMARK(BM_SampleRepeatedHeadless)
    ->ArgNames({"copies", "plays", "pinned"})
    ->Args({8, 1, 0})
    ->Args({8, 1, 1})
    ->Args({1, 8, 0})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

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

// A jump into the streamed movie as a user makes it: in a GTK window on the
// real clock, playing, from a second into the movie to 3 s or more into it
// by turns. The time measured runs from the jump to the first window
// snapshot whose stream picture is the one due at the play time then
// (within 40 ms; the snapshots are taken back to back, so their own cost
// bounds how finely it is seen). Goal: 100 ms. The counter stream_records
// is the media-stream records each jump hands over at once (those the
// channel fetches come after).
void BM_StreamJumpInWindow(benchmark::State& state) {
  constexpr uint32_t kStart = QVX_SAMPLE_STREAM_START;
  platform::RunLoop::ResetForTesting();
  if (!(platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk())) {
    state.SkipWithError("no display (scripts/bench runs under xvfb-run when there is none)");
    return;
  }
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  // The movie frame the stream's picture of play time t carries.
  const auto due = [](uint32_t t) {
    if (t < kStart) return -1;
    uint32_t k = qvxcams::FrameAt(t - kStart);
    while (qvxcams::FrameTime(k) > t - kStart) --k;
    return int(qvxstream::MovieFrameAt(qvxcams::FrameTime(k), QVX_SAMPLE_MOVIE_FPS));
  };
  {
    std::string error;
    qvxpfw::Recording recording;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) {
      state.SkipWithError(("the sample: " + error).c_str());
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
    const auto play_to = [&](uint32_t t) {
      for (int i = 0; i < 6000 && player->PlayTime() < t; ++i) loop.RunFor(10ms);
      return player->PlayTime() >= t;
    };
    player->Play(kStart + 500);
    // The stream's picture: the part of the document view that changes
    // while the stream plays.
    size_t doc = 0;
    while (player->player_window().channel_view(doc) != nullptr &&
           player->player_window().channel_title(doc) != "Document")
      ++doc;
    platform::ui::View* view = player->player_window().channel_view(doc);
    if (view == nullptr || !play_to(kStart + 900)) {
      state.SkipWithError("the play did not start");
      return;
    }
    const platform::gfx::Image a = player->window().Snapshot();
    play_to(kStart + 1500);
    const platform::gfx::Image b = player->window().Snapshot();
    const platform::gfx::Rect box = view->ConvertRectToWindow(view->bounds());
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = int(box.origin.y); y < int(box.max_y()); ++y)
      for (int x = int(box.origin.x); x < int(box.max_x()); ++x) {
        const auto p = a.PixelAt(x, y), q = b.PixelAt(x, y);
        if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    if (x1 - x0 < 20 || y1 - y0 < 20) {
      state.SkipWithError("the stream's picture does not change in the document view");
      return;
    }
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    size_t stream_records = 0;
    player->on_delivered = [&](uint32_t channel, uint32_t, uint32_t) {
      stream_records += channel == qvxstream::kStreamChannel;
    };
    const uint32_t targets[] = {kStart + 3000, kStart + 3800, kStart + 5300, kStart + 9000};
    size_t k = 0, jumps = 0, looks = 0;
    double jump_call = 0;
    for (auto _ : state) {
      player->Jump(kStart + 1000);
      play_to(kStart + 1300);
      const uint32_t target = targets[k++ % 4];
      const size_t before = stream_records;
      const auto start = std::chrono::steady_clock::now();
      player->Jump(target);
      jump_call += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      jumps += stream_records - before;
      bool seen = false;
      for (int i = 0; i < 3000 && !seen; ++i) {
        ++looks;
        const uint32_t t = player->PlayTime();
        const auto p = player->window().Snapshot().PixelAt(cx, cy);
        const int n = mkclip::FrameFromColour(p.r, p.g, p.b);
        seen = t >= target && n >= due(t - 40) && n <= due(t + 40);
        if (!seen) loop.RunFor(1ms);
      }
      state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (!seen) {
        state.SkipWithError("the due picture never showed after a jump");
        break;
      }
    }
    state.counters["stream_records"] = benchmark::Counter(double(jumps), benchmark::Counter::kAvgIterations);
    // The jump call's own share of the time, and the snapshots taken.
    state.counters["jump_call_ms"] = benchmark::Counter(1000 * jump_call, benchmark::Counter::kAvgIterations);
    state.counters["snapshots"] = benchmark::Counter(double(looks), benchmark::Counter::kAvgIterations);
    player->on_delivered = nullptr;
    player.reset();
  }
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}
BENCHMARK(BM_StreamJumpInWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// The sample's claps in a GTK window on the real clock, its voices played
// to the sound server (scripts/bench starts a private one): from the start
// of each clapper's first words, through the clap, to 700 ms after it,
// each clap's white frame handed to the video view against the moment the
// server plays its click. Both moments are taken where they happen: the
// picture as the view is handed it, the click from the write that sent it
// (the clock just after the write, plus the stream's latency then, less
// the sound after the click in that write). The counters, in ms over every
// clap of every iteration: worst_flash_to_click_ms the largest distance
// either way (goal: 40), flash_lead_ms the most a flash came before its
// click, flash_lag_ms the most one came after.
void BM_ClapsInWindow(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto ms_of = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
  };
  platform::RunLoop::ResetForTesting();
  if (!(platform::ui::WindowSystem::HasDisplay() && platform::ui::WindowSystem::UseGtk())) {
    state.SkipWithError("no display (scripts/bench runs under xvfb-run when there is none)");
    return;
  }
  std::vector<uint32_t> claps;
  {
    std::ifstream in(QVX_SAMPLE_VOICES_FILE);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string word;
      uint32_t ms = 0;
      if (words >> word && word == "clap" && words >> ms) claps.push_back(ms);
    }
  }
  if (claps.empty()) {
    state.SkipWithError("the sample's voices file has no claps");
    return;
  }
  // An idle null sink first wakes at its longest latency (about 2 s): its
  // monitor is captured for the run, so it runs from before the play.
  auto capture_backend = platform::audio::CreatePulseBackend("qvx-claps-bench-capture");
  if (!capture_backend) {
    state.SkipWithError("no sound server (scripts/bench starts one)");
    return;
  }
  std::mutex capture_mu;
  std::condition_variable captured_cv;
  size_t captured = 0;
  auto capture = capture_backend->OpenInput("@DEFAULT_MONITOR@", {{48000, 1}, 480, nullptr}, [&](const float*, size_t n) {
    std::lock_guard lock(capture_mu);
    captured += n;
    captured_cv.notify_all();
  });
  {
    std::unique_lock lock(capture_mu);
    if (!capture || !capture->Start() || !captured_cv.wait_for(lock, 60s, [&] { return captured > 0; })) {
      state.SkipWithError("the sound server's monitor stays silent");
      return;
    }
  }
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);

  // What the streams sent: each write's first channel and when its last
  // frame is heard.
  struct Write {
    size_t first, frames;
    double last_heard_ms;
  };
  std::mutex mu;
  std::vector<float> line;
  std::vector<Write> writes;
  constexpr double kRate = 48000;
  platform::audio::SetPulseWriteTapForTesting(
      [&](const void*, const float* buf, size_t frames, uint32_t channels, uint32_t latency_us) {
        const double now = ms_of(Clock::now());
        std::lock_guard lock(mu);
        writes.push_back({line.size(), frames, now + latency_us / 1000.0});
        for (size_t i = 0; i < frames; ++i) line.push_back(buf[i * channels]);
      });
  // When each clap's frame reached the view (-1: not yet): the first
  // nearly all white picture while its turn plays.
  std::vector<double> flash(claps.size(), -1);  // written by the tap while looking
  std::atomic<size_t> turn{0};
  std::atomic<bool> looking{false};
  std::atomic<size_t> pictures{0};
  platform::gfx::SetShownPictureTapForTesting([&](const void*, const uint8_t* bgr, size_t length, uint32_t width,
                                                   uint32_t height) {
    const double now = ms_of(Clock::now());
    ++pictures;
    const size_t k = turn;
    if (!looking || flash[k] >= 0 || width == 0 || height == 0 || length < size_t(width) * height * 3) return;
    size_t seen = 0, white = 0;
    for (uint32_t y = 0; y < height; y += 4)
      for (uint32_t x = 0; x < width; x += 4) {
        const uint8_t* px = bgr + (size_t(y) * width + x) * 3;
        ++seen;
        white += px[0] >= 243 && px[1] >= 243 && px[2] >= 243 ? 1 : 0;
      }
    if (white >= 0.85 * double(seen)) flash[k] = now;
  });
  // Whatever ends the run: no tap outlives what it writes to.
  struct Untap {
    ~Untap() {
      platform::gfx::SetShownPictureTapForTesting({});
      platform::audio::SetPulseWriteTapForTesting({});
    }
  } untap;
  // When the click around at_ms is heard: the first sample past half the
  // loudest within 300 ms; -1 when nothing loud was sent then.
  const auto click_heard = [&](double at_ms) {
    std::lock_guard lock(mu);
    float peak = 0;
    for (const Write& w : writes)
      for (size_t i = 0; i < w.frames; ++i) {
        const double heard = w.last_heard_ms - double(w.frames - 1 - i) * 1000 / kRate;
        if (std::fabs(heard - at_ms) <= 300) peak = std::max(peak, std::fabs(line[w.first + i]));
      }
    if (peak <= 4000.0f / 32768) return -1.0;
    for (const Write& w : writes)
      for (size_t i = 0; i < w.frames; ++i) {
        const double heard = w.last_heard_ms - double(w.frames - 1 - i) * 1000 / kRate;
        if (std::fabs(heard - at_ms) <= 300 && 2 * std::fabs(line[w.first + i]) > peak) return heard;
      }
    return -1.0;
  };
  double worst = 0, lead = 0, lag = 0;
  {
    std::string error;
    qvxpfw::Recording recording;
    if (!recording.Load(QVX_SAMPLE_RECORDING, &error)) {
      state.SkipWithError(("the sample: " + error).c_str());
      return;
    }
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = false;
    config.backend = platform::ui::WindowBackendKind::kGtk;
    config.window_size = {1280, 800};
    std::unique_ptr<qvxpfw::Player> player = qvxpfw::Player::Create(std::move(recording), config, &error);
    if (!player) {
      state.SkipWithError(error.c_str());
      return;
    }
    platform::RunLoop& loop = platform::RunLoop::Current();
    bool first = true;
    for (auto _ : state) {
      for (size_t k = 0; k < claps.size(); ++k) {
        const uint32_t c = claps[k];
        flash[k] = -1;
        turn = k;
        looking = true;
        const uint32_t from = c > 4000 ? c - 4000 : 0;
        if (first) {
          player->Play(from);
          first = false;
        } else {
          player->Jump(from);
        }
        for (int i = 0; i < 18000 && player->PlayTime() < c + 700; ++i) loop.RunFor(10ms);
        looking = false;
        if (player->PlayTime() < c + 700) {
          state.SkipWithError("the play never reached a clap");
          break;
        }
        if (flash[k] < 0) {
          state.SkipWithError(("a clap's white frame never reached the view (" + std::to_string(pictures.load()) +
                               " pictures)").c_str());
          break;
        }
        const double heard = click_heard(flash[k]);
        if (heard < 0) {
          state.SkipWithError("no click was heard around a flash");
          break;
        }
        const double offset = flash[k] - heard;
        worst = std::max(worst, std::fabs(offset));
        lead = std::max(lead, -offset);
        lag = std::max(lag, offset);
      }
      if (state.error_occurred()) break;
    }
    player.reset();
  }
  capture->Stop();
  state.counters["worst_flash_to_click_ms"] = worst;
  state.counters["flash_lead_ms"] = lead;
  state.counters["flash_lag_ms"] = lag;
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}
BENCHMARK(BM_ClapsInWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
