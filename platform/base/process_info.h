// Process information from /proc. Names are the kernel's command names
// (/proc/PID/comm): the executable's file name cut to 15 bytes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::process {

inline constexpr size_t kMaxProcessNameLength = 15;

struct ProcessEntry {
  pid_t pid = 0;
  uid_t uid = 0;
  std::string name;  // the command name (/proc/PID/comm)
};

// Name of the process that started this one; "" when unknown.
std::string ParentProcessName();
// "" for pid <= 0 or a process that does not exist.
std::string ProcessName(pid_t pid);
// Every process we can see; uid is the real uid (/proc/PID/status "Uid:").
std::vector<ProcessEntry> RunningProcesses();
bool IsProcessRunning(pid_t pid);
// True when a process of that name runs under the given real uid. Names
// longer than 15 bytes are compared by their first 15 bytes.
bool IsProcessNamedRunning(const std::string& name, uid_t uid);

}  // namespace platform::process
