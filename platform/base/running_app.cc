/*
 * Finds the user's processes by reading /proc, and starts and reaps new ones. The full listing
 * passes each numeric directory name through the single-pid lookup, which checks state and owner,
 * reads the exe link and derives the bundle URL from that path. Nothing is cached, so each call
 * sees /proc as it is then, and a process can end between two steps.
 */
#include "platform/base/running_app.h"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/base/bundle.h"

extern char** environ;

namespace platform {

namespace {

// readlink() writes no terminating NUL, so the string is built from the returned length; failure
// gives "".
std::string ReadLink(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

// Live: a process of ours that is not a zombie.
bool IsLiveOwnProcess(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool live = false, ours = false;
  // A process that is gone yields no lines, so both flags stay false.
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) live = line.find('Z') == std::string::npos && line.find('X') == std::string::npos;
    // The first number after "Uid:" is the real user id; atol skips the tab before it.
    if (line.rfind("Uid:", 0) == 0) ours = std::atol(line.c_str() + 4) == static_cast<long>(getuid());
  }
  return live && ours;
}

}  // namespace

std::string BundleURLForExecutable(const std::string& exe) {
  if (exe.empty() || exe[0] != '/') return "";
  size_t slash = exe.rfind('/');
  if (slash == 0) return "";
  const std::string folder = exe.substr(0, slash);
  struct stat st;
  if (stat((folder + "/Info.plist").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::unique_ptr<Bundle> bundle = Bundle::Open(folder);
  // For /opt/p/run the folder is /opt/p; another program in that folder fails this comparison and
  // gets "".
  if (bundle && bundle->ExecutablePath() == exe) return "file://" + bundle->Path() + "/";
  return "";
}

std::optional<RunningApplication> RunningApplicationWithPid(pid_t pid) {
  if (pid <= 0 || !IsLiveOwnProcess(pid)) return std::nullopt;
  RunningApplication app;
  app.pid = pid;
  app.executablePath = ReadLink("/proc/" + std::to_string(pid) + "/exe");
  if (app.executablePath.empty()) return std::nullopt;
  app.bundleURL = BundleURLForExecutable(app.executablePath);
  return app;
}

std::vector<RunningApplication> RunningApplications() {
  std::vector<pid_t> pids;
  if (DIR* dir = opendir("/proc")) {
    while (dirent* e = readdir(dir)) {
      char* end = nullptr;
      long pid = std::strtol(e->d_name, &end, 10);
      // "self" parses as 0 and "12x" stops at the x, so neither counts as a pid.
      if (pid > 0 && end && *end == '\0') pids.push_back(static_cast<pid_t>(pid));
    }
    closedir(dir);
  }
  std::sort(pids.begin(), pids.end());
  std::vector<RunningApplication> apps;
  for (pid_t pid : pids)
    if (auto app = RunningApplicationWithPid(pid)) apps.push_back(std::move(*app));
  return apps;
}

pid_t SpawnApplication(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group: the application outlives a launcher's group signals.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's own pid.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  // exe is taken as a path, without a PATH search; errors come back as the return value.
  int rc = posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

void ReapWhenEnded(pid_t pid) {
  if (pid <= 0) return;
  std::thread([pid] {
    // Only an interrupted wait is retried; any other failure, such as no such child, ends the
    // thread.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace platform
