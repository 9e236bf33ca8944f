/*
 * Answers questions about processes by reading small files under /proc. RunningProcesses lists the
 * numeric folders there and joins each pid with its uid and name, and IsProcessNamedRunning
 * searches that list. Nothing is cached, so each call sees the system afresh and an answer may be
 * out of date as soon as it is returned.
 */
#include "platform/base/process_info.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform::process {
namespace {

// /proc files are small; a cap keeps a strange one from growing the buffer.
constexpr size_t kMaxProcFile = 64 * 1024;

std::optional<std::string> ReadSmallFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    // The cap is tested after appending, so the result may pass it by up to one buffer. A longer
    // file is cut and still counts as read.
    if (data.size() > kMaxProcFile) break;
  }
  close(fd);
  return data;
}

std::optional<pid_t> ParsePid(std::string_view s) {
  if (s.empty()) return std::nullopt;
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), pid);
  // The whole text must be a positive number: "123" gives 123, while "self", "12a" and a number
  // too large for pid_t give nothing.
  if (ec != std::errc() || end != s.data() + s.size() || pid <= 0) return std::nullopt;
  return pid;
}

// The real uid: first number on the "Uid:" line of /proc/PID/status.
std::optional<uid_t> ProcessUid(pid_t pid) {
  const auto status = ReadSmallFile("/proc/" + std::to_string(pid) + "/status");
  if (!status) return std::nullopt;
  std::string_view rest(*status);
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    // For "Uid:\t1000\t1001" the prefix and the tab are dropped and parsing stops at the next tab,
    // giving 1000, the real uid; the effective uid after it is ignored.
    if (line.substr(0, 4) != "Uid:") continue;
    line.remove_prefix(4);
    while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) line.remove_prefix(1);
    uid_t uid = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), uid);
    if (ec != std::errc() || end == line.data()) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

}  // namespace

std::string ProcessName(pid_t pid) {
  if (pid <= 0) return "";
  auto comm = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
  if (!comm) return "";
  while (!comm->empty() && comm->back() == '\n') comm->pop_back();
  return *comm;
}

std::string ParentProcessName() { return ProcessName(getppid()); }

std::vector<ProcessEntry> RunningProcesses() {
  std::vector<ProcessEntry> result;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return result;
  while (const dirent* entry = readdir(dir)) {
    const auto pid = ParsePid(entry->d_name);
    if (!pid) continue;
    // A process may end between the listing and the reads; skip it then.
    const auto uid = ProcessUid(*pid);
    if (!uid) continue;
    std::string name = ProcessName(*pid);
    if (name.empty()) continue;
    result.push_back(ProcessEntry{*pid, *uid, std::move(name)});
  }
  closedir(dir);
  return result;
}

bool IsProcessRunning(pid_t pid) {
  // pid <= 0 would address process groups in kill().
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only checks the pid. EPERM means that the process exists but we
  // may not signal it.
  return kill(pid, 0) == 0 || errno == EPERM;
}

bool IsProcessNamedRunning(const std::string& name, uid_t uid) {
  if (name.empty()) return false;
  // The kernel's names are already cut, so the wanted one is cut too: "abcdefghijklmnopqr" is
  // compared as "abcdefghijklmno", and matches any process whose name starts with those 15 bytes.
  const std::string_view wanted = std::string_view(name).substr(0, kMaxProcessNameLength);
  for (const ProcessEntry& p : RunningProcesses()) {
    if (p.uid == uid && p.name == wanted) return true;
  }
  return false;
}

}  // namespace platform::process
