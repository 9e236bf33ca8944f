// A PulseAudio server of a test's own, for tests that play through a real
// sound server (see PrivateSoundServer).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace sampletest {

// Runs argv with extra environment entries and waits for it; its exit
// status, or -1.
// Its standard output goes to out when one is named.
inline int RunAndWait(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& out = "") {
  std::vector<std::string> strings = env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : env) replaced = replaced || mine.rfind(key, 0) == 0;
    if (!replaced) strings.push_back(entry);
  }
  std::vector<char*> envp, args;
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A PulseAudio server of the test's own: started in a fresh folder (its
// home and runtime folder), with a null sink and an unauthenticated socket
// in that folder; stopped and its folder removed when this goes. Start
// returns once the server is ready: the starting process waits for the
// daemon to report that.
class PrivateSoundServer {
 public:
  bool Start(const std::string& sink, std::string* why) {
    char tmpl[] = "/tmp/qvx_pulse_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return Fail(why, "no folder");
    dir_ = tmpl;
    env_ = {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_, "XDG_CONFIG_HOME=" + dir_ + "/config",
            "PULSE_RUNTIME_PATH=" + dir_ + "/pulse"};
    const int rc = RunAndWait({"pulseaudio", "-n", "--daemonize=yes", "--use-pid-file=yes", "--exit-idle-time=-1",
                               "--log-target=file:" + dir_ + "/log",
                               "-L", std::string("module-null-sink sink_name=") + sink + " rate=48000",
                               "-L", "module-native-protocol-unix socket=" + dir_ + "/native auth-anonymous=1"},
                              env_);
    if (rc != 0) return Fail(why, "pulseaudio did not start (status " + std::to_string(rc) + "): " + ReadLog());
    std::ifstream pid_file(dir_ + "/pulse/pid");
    if (!(pid_file >> pid_) || pid_ <= 0) return Fail(why, "no pid file");
    return true;
  }
  std::string Address() const { return "unix:" + dir_ + "/native"; }
  // What pactl prints for args against this server (empty when it fails).
  std::string Pactl(const std::vector<std::string>& args) const {
    const std::string out = dir_ + "/pactl.out";
    std::vector<std::string> argv = {"pactl", "--server=" + Address()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (RunAndWait(argv, env_, out) != 0) return "";
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ~PrivateSoundServer() {
    if (pid_ > 0) {
      // Told to end, then waited for through a descriptor of the process.
      const int fd = int(syscall(SYS_pidfd_open, pid_, 0));
      kill(pid_, SIGTERM);
      if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10000);
        close(fd);
      }
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

 private:
  std::string ReadLog() const {
    std::ifstream in(dir_ + "/log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Fail(std::string* why, const std::string& text) {
    *why = text;
    return false;
  }
  std::string dir_;
  std::vector<std::string> env_;
  pid_t pid_ = 0;
};

}  // namespace sampletest
