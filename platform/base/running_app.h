// The user's running applications and starting new ones: what a launcher
// needs to find the player it started, or the one already running.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct RunningApplication {
  pid_t pid = 0;
  std::string executablePath;
  // "file://<bundle folder>/" when the executable is the one its enclosing
  // bundle names; "" for a plain program.
  std::string bundleURL;
};

// This user's live processes whose executable can be read, in process id
// order.
std::vector<RunningApplication> RunningApplications();
// The application with that id; nullopt when it is not (or no longer) live.
std::optional<RunningApplication> RunningApplicationWithPid(pid_t pid);
// The bundle URL of the bundle folder that names exe as its executable, or
// "" (a bundle's executable lies in the bundle folder itself).
std::string BundleURLForExecutable(const std::string& exe);

// Starts exe with the arguments (an argument vector, no shell) and returns
// its process id, or -1 when it cannot be started.
pid_t SpawnApplication(const std::string& exe, const std::vector<std::string>& args);
// Waits for the child pid on a thread of its own, so that when it ends it
// leaves no zombie behind; for children nobody else waits for.
void ReapWhenEnded(pid_t pid);

}  // namespace platform
