// The player's program quit by Ctrl+Q with the sample's media page up (its
// Flash movie playing or held), as a user quits it: the program started on
// the sample in a window, taken to the page by the Right key (ten seconds
// a press), then Ctrl+Q typed at the window by xdotool; the time from the
// key to the end of the process. Goal: 300 ms. A quit that writes anything
// on stderr, or ends with another status than 0, is refused.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/window_system.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Started with the environment and extra, stdin from /dev/null, stdout to
// out (or /dev/null), stderr to err (or /dev/null); the process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra, const std::string& out,
            const std::string& err) {
  std::vector<std::string> env = extra;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp, args;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The exit status of a finished command (-1 for none).
int Run(const std::vector<std::string>& argv, const std::string& out = "") {
  const pid_t pid = Spawn(argv, {}, out, "");
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the process has ended (its status in *status), waiting up to bound.
bool Ended(pid_t pid, int* status, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  do {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(1ms);
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

void BM_QuitOnMediaPage(benchmark::State& state) {
  if (!platform::ui::WindowSystem::HasDisplay()) {
    state.SkipWithError("no display (scripts/bench runs under xvfb-run when there is none)");
    return;
  }
  const std::filesystem::path base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
  std::string dir = (base / "qvx_quit_XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no private folder");
    return;
  }
  const std::string err = dir + "/stderr", found = dir + "/window";
  if (Run({"xdotool", "version"}) != 0) {
    state.SkipWithError("no xdotool");
    std::filesystem::remove_all(dir);
    return;
  }
  for (auto _ : state) {
    const pid_t pid = Spawn({QVX_PLAYER_BINARY, QVX_SAMPLE_RECORDING}, {"NO_AT_BRIDGE=1"}, "", err);
    if (pid < 0) {
      state.SkipWithError("the player did not start");
      break;
    }
    int status = 0;
    std::string window;
    for (int i = 0; i < 600 && window.empty(); ++i) {
      if (Run({"xdotool", "search", "--name", "meeting"}, found) == 0) window = ReadFile(found);
      if (const size_t end = window.find('\n'); end != std::string::npos) window.resize(end);
      if (window.empty()) std::this_thread::sleep_for(100ms);
    }
    bool ready = !window.empty() && Run({"xdotool", "windowfocus", "--sync", window}) == 0;
    // 280 s and the time the keys took, then 6.5 s of play: the media
    // page is up from 282 s, its movie plays from 286 s to 289.5 s.
    std::vector<std::string> keys = {"xdotool", "key", "--delay", "30"};
    for (int i = 0; i < 28; ++i) keys.emplace_back("Right");
    ready = ready && Run(keys) == 0;
    std::this_thread::sleep_for(6500ms);
    if (!ready || waitpid(pid, &status, WNOHANG) == pid) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      state.SkipWithError(("the player's window did not take the keys: " + ReadFile(err)).c_str());
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    Run({"xdotool", "key", "ctrl+q"});
    const bool ended = Ended(pid, &status, 10s);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    state.SetIterationTime(took);
    const std::string said = ReadFile(err);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !said.empty()) {
      state.SkipWithError(("the player did not end cleanly on Ctrl+Q: " + said).c_str());
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_QuitOnMediaPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
