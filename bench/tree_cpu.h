// The CPU time of the calling process and every process under it: its own,
// its reaped children's (the web engine's processes it waited for), and
// that of the descendants still running (their own and their reaped
// children's, read from /proc). Two readings' difference is what the tree
// spent between them, whichever of its processes ended meanwhile. A
// process that ends while it is read counts as ended: what it spent then
// shows in its parent's reaped children once reaped.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace qvxbench {

// The whole text of a file under /proc, or what could be read of it before
// an error (empty when it is gone); never throws.
inline std::string ReadProcText(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, size_t(n));
  }
  close(fd);
  return text;
}

// The children pid's main thread started.
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> out;
  const std::string id = std::to_string(pid);
  const std::string list = ReadProcText("/proc/" + id + "/task/" + id + "/children");
  const char* p = list.c_str();
  for (char* end = nullptr;; p = end) {
    const long child = std::strtol(p, &end, 10);
    if (end == p) break;
    if (child > 0) out.push_back(pid_t(child));
  }
  return out;
}

// The fields of /proc/PID/stat after the command's closing parenthesis
// (the state first); false when the process is gone or the text is short.
inline bool StatFields(pid_t pid, std::vector<unsigned long long>* fields, char* state = nullptr) {
  const std::string text = ReadProcText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  if (state != nullptr) *state = text[close + 2];
  fields->clear();
  const char* p = text.c_str() + close + 3;  // past ") S"
  for (char* end = nullptr;; p = end) {
    const unsigned long long v = std::strtoull(p, &end, 10);
    if (end == p) break;
    fields->push_back(v);
  }
  return true;
}

// A running process's user and system time, with its reaped children's;
// 0 once it has ended.
inline double RunningCpuSeconds(pid_t pid) {
  std::vector<unsigned long long> f;
  // After the state: ppid pgrp session tty tpgid flags minflt cminflt
  // majflt cmajflt utime stime cutime cstime.
  if (!StatFields(pid, &f) || f.size() < 14) return 0;
  return double(f[10] + f[11] + f[12] + f[13]) / double(sysconf(_SC_CLK_TCK));
}

inline double TreeCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  double sum = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  rusage reaped{};
  getrusage(RUSAGE_CHILDREN, &reaped);
  sum += double(reaped.ru_utime.tv_sec + reaped.ru_stime.tv_sec) +
         double(reaped.ru_utime.tv_usec + reaped.ru_stime.tv_usec) * 1e-6;
  // The engine starts its processes from the main thread; theirs are
  // listed under them in turn.
  std::vector<pid_t> todo = ChildrenOf(getpid());
  for (size_t i = 0; i < todo.size() && i < 4096; ++i) {
    sum += RunningCpuSeconds(todo[i]);
    for (pid_t grandchild : ChildrenOf(todo[i])) todo.push_back(grandchild);
  }
  return sum;
}

}  // namespace qvxbench
