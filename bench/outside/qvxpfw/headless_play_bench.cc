// CPU time of a headless play of the generated meetings' six text channels
// (scripts/gen-meeting), from the first record to the end, on a manual
// clock: the cost of the channels and the framework, not of waiting. Goal:
// a four-hour meeting costs at most 4.5 times a one-hour one. And a jump to
// any time of the four-hour meeting in an offscreen window, until the jump
// has handed every channel its records and they were parsed (goal: under
// 100 ms).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "outside/qvxpfw/player.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "tools/qvxrec/rec_script.h"

extern char** environ;

namespace {

// The generator's script for that many minutes, read from its stdout.
std::string GeneratedScript(int minutes) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string count = std::to_string(minutes);
  char* argv[] = {const_cast<char*>(QVX_GEN_MEETING), const_cast<char*>(count.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, QVX_GEN_MEETING, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buf[65536];
  for (ssize_t n; spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return out;
}

// The application folder and a manual clock for one benchmark's plays.
struct PlayRig {
  PlayRig() {
    platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
  }
  ~PlayRig() {
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
  }
  // A player of the script, or null with error set.
  static std::unique_ptr<qvxpfw::Player> Load(const std::string& script, bool headless, std::string* error) {
    qvxpfw::Recording recording;
    if (script.empty()) {
      *error = "scripts/gen-meeting failed";
      return nullptr;
    }
    if (!qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, error)) return nullptr;
    qvxpfw::Player::Config config;
    config.bundle_folder = QVX_BENCH_APP_DIR;
    config.headless = headless;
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

}  // namespace
