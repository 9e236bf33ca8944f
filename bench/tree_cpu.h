// The CPU time of the calling process and every process under it: its own,
// its reaped children's (the web engine's processes it waited for), and
// that of the descendants still running (their own and their reaped
// children's, read from /proc). Two readings' difference is what the tree
// spent between them, whichever of its processes ended meanwhile.
#pragma once

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvxbench {

// The children pid's main thread started.
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> out;
  const std::string id = std::to_string(pid);
  std::ifstream list("/proc/" + id + "/task/" + id + "/children");
  for (pid_t child = 0; list >> child;) out.push_back(child);
  return out;
}

// A running process's user and system time, with its reaped children's.
inline double RunningCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) rest >> skip;  // state .. cmajflt
  unsigned long long utime = 0, stime = 0, cutime = 0, cstime = 0;
  rest >> utime >> stime >> cutime >> cstime;
  return double(utime + stime + cutime + cstime) / double(sysconf(_SC_CLK_TCK));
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
