// The Flash movie's costs, the web engine's processes included: the
// sample's movie (48 frames at 12 a second, 320 x 240) playing for 30 s
// through the Flash page control in a window, against the same movie at
// the same size in a bare page that holds only the runtime and a line that
// plays it; and the headless conversion of the whole sample by the built
// player, with no display (its own virtual display and web engine counted).
// CPU time is this process's (or the player's) and that of every process
// under it, read from /proc while they run; it is reported as the
// benchmark's time.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit/webkit_web_page.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "tools/mkswf/swf_writer.h"
#include "bench/tree_cpu.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPlay = std::chrono::seconds(30);

// CPU seconds of a process tree: each process's own user and system time
// (not its reaped children's), the largest seen while it lived.
class TreeCpu {
 public:
  explicit TreeCpu(pid_t root) : root_(root) {}
  void Sample() {
    std::map<pid_t, pid_t> parent;
    std::map<pid_t, double> own;
    if (DIR* d = opendir("/proc")) {
      while (dirent* e = readdir(d)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        // A process that ends while it is read is taken as ended.
        std::vector<unsigned long long> f;
        if (!qvxbench::StatFields(pid, &f) || f.size() < 12) continue;
        parent[pid] = static_cast<pid_t>(f[0]);
        own[pid] = double(f[10] + f[11]) / double(sysconf(_SC_CLK_TCK));
      }
      closedir(d);
    }
    for (const auto& [pid, cpu] : own) {
      for (pid_t p = pid, hops = 0; p > 1 && hops < 64; p = parent.count(p) ? parent[p] : 0, ++hops) {
        if (p == root_) {
          double& seen = seen_[pid];
          if (cpu > seen) seen = cpu;
          break;
        }
      }
    }
  }
  double Seconds() const {
    double sum = 0;
    for (const auto& [pid, cpu] : seen_) sum += cpu;
    return sum;
  }

 private:
  pid_t root_;
  std::map<pid_t, double> seen_;
};

std::string Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/flash_bench_XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) std::abort();
    return dir;
  }();
  return folder;
}

std::string Movie() {
  static const std::string path = [] {
    const std::string p = Folder() + "/count.swf";
    if (!platform::WriteFileAtomically(p, mkswf::CountingMovie(48, 12), 0600)) std::abort();
    return p;
  }();
  return path;
}

std::string AppFolder() {
  const char* app = std::getenv("QVX_APP_DIR");
  if (app != nullptr) return app;
  // The benchmarks sit in the build's bench/, the application in its app/.
  return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "app").string();
}

std::string RuntimeFolder() { return AppFolder() + "/inlayplayer.bundle/Resources"; }

bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (!done() && Clock::now() < end) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(20));
  return done();
}

// Plays for kPlay, the tree's CPU sampled every 100 ms: its CPU seconds.
double PlayAndMeasure() {
  TreeCpu cpu(getpid());
  cpu.Sample();
  const double before = cpu.Seconds();
  const auto end = Clock::now() + kPlay;
  while (Clock::now() < end) {
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
    cpu.Sample();
  }
  return cpu.Seconds() - before;
}

bool StartWindowSystem(benchmark::State& state) {
  if (!platform::ui::WindowSystem::HasDisplay()) {
    state.SkipWithError("no display");
    return false;
  }
  if (!std::filesystem::exists(RuntimeFolder() + "/awayfl-player.umd.js")) {
    state.SkipWithError("no Flash runtime (scripts/setup installs it)");
    return false;
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  if (!platform::ui::WindowSystem::UseGtk()) {
    state.SkipWithError("no GTK");
    return false;
  }
  SetFlashRuntimeFolderForTesting(RuntimeFolder());
  return true;
}

void BM_FlashMovieInWindow(benchmark::State& state) {
  if (!StartWindowSystem(state)) return;
  for (auto _ : state) {
    auto window = platform::ui::Window::Create({500, 400}, "flash bench");
    auto control = std::make_unique<CPDFlashContainerControl>();
    control->AttachPDFlashContainer_withFrame(&window->content_view(), platform::gfx::Rect(0, 0, 400, 300));
    control->WebView()->SetFrameSize({320, 240});
    control->FlashContainerView()->LayOut();
    window->Show();
    control->SetFlashMovieURL(("file://" + Movie()).c_str());
    if (!RunUntil([&] { return control->isLoadFinished(); }, std::chrono::seconds(60)) ||
        control->GetLength() != 48) {
      state.SkipWithError("the movie did not load");
      return;
    }
    control->Play();
    state.SetIterationTime(PlayAndMeasure());
    control.reset();
    window.reset();
  }
}
BENCHMARK(BM_FlashMovieInWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same movie in a page of the runtime alone, at the same size in a
// window of the same size, read and played as the runtime's own pages do.
void BM_BareRuntimePage(benchmark::State& state) {
  if (!StartWindowSystem(state)) return;
  const FlashRuntimeScripts* scripts = LoadFlashRuntimeScripts();
  if (scripts == nullptr) {
    state.SkipWithError("no Flash runtime");
    return;
  }
  const std::string url = "file://" + Movie();
  const std::string page =
      "<html><body style='margin:0;background:#000'><script>"
      "var x = new XMLHttpRequest(); x.open('GET', '" + url + "'); x.responseType = 'arraybuffer';"
      "x.onload = function () { var p = new awayflplayer.AVMPlayer({files: [{data: x.response, type: 'swf',"
      " resourceType: 'GAME', name: 'movie', path: '" + url + "', meta: {}}], x: 0, y: 0, w: 320, h: 240});"
      " p.addEventListener('loaderComplete', function () { p.play(); document.title = 'playing'; }); p.load(); };"
      "x.send();</script></body></html>";
  for (auto _ : state) {
    auto window = platform::ui::Window::Create({500, 400}, "bare runtime bench");
    auto web = std::make_unique<platform::ui::WebView>(platform::gfx::Rect(0, 0, 320, 240),
                                                        platform::ui::CreateWebKitWebPage());
    platform::ui::WebView* view = static_cast<platform::ui::WebView*>(window->content_view().AddSubview(std::move(web)));
    bool playing = false;
    platform::ui::WebPage::Callbacks c;
    c.decide_navigation = [](const std::string&, bool, bool) { return true; };
    c.title_changed = [&](const std::string& title) { playing = title == "playing"; };
    view->page().SetCallbacks(std::move(c));
    view->page().AddUserScript(scripts->runtime);
    view->page().RestrictRequests({url});
    view->page().LoadHTML(page, url);
    window->Show();
    if (!RunUntil([&] { return playing; }, std::chrono::seconds(60))) {
      state.SkipWithError("the bare page did not play");
      return;
    }
    state.SetIterationTime(PlayAndMeasure());
    view->page().SetCallbacks({});
    window.reset();
  }
}
BENCHMARK(BM_BareRuntimePage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The built player converts the whole sample headless, its sound into a
// file, with no display: its CPU seconds (and those of every process it
// starts) as the time, and their share of the recording's length.
void BM_HeadlessSampleConversion(benchmark::State& state) {
  const std::string app = AppFolder();
  const std::string sample = app + "/samples/meeting.qvxrec";
  if (!std::filesystem::exists(sample)) {
    state.SkipWithError("no sample (build the app target)");
    return;
  }
  constexpr double kSampleSeconds = 355;  // 5:55
  for (auto _ : state) {
    const std::string out = Folder() + "/out";
    std::filesystem::create_directories(out);
    std::vector<std::string> args = {app + "/qvxplayer", "--headless", "--output=" + out,
                                     "--audio=" + out + "/meeting.wav", sample};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v(*e);
      if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(v);
    }
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("the player did not start");
      return;
    }
    TreeCpu cpu(pid);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      cpu.Sample();
      usleep(20000);
    }
    const double seconds = cpu.Seconds();
    state.SetIterationTime(seconds);
    state.counters["cpu_share"] = seconds / kSampleSeconds;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the player failed");
  }
}
BENCHMARK(BM_HeadlessSampleConversion)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
