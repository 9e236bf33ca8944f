// Process information from /proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::process {

struct ProcessEntry {
  pid_t pid = 0;
  uid_t uid = 0;
  std::string name;  // the command name (/proc/PID/comm)
};

// Name of the process that started this one; "" when unknown.
std::string ParentProcessName();
std::string ProcessName(pid_t pid);
std::vector<ProcessEntry> RunningProcesses();
bool IsProcessRunning(pid_t pid);
// True when a process of that name runs under the given user.
bool IsProcessNamedRunning(const std::string& name, uid_t uid);

}  // namespace platform::process
