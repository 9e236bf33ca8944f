// The calling thread's CPU time, for alternating benchmarks whose work runs
// on that one thread: a busy machine stretches a turn's real time by however
// long the scheduler keeps the thread off a core, which differs turn to turn.
#pragma once

#include <time.h>

namespace qvxbench {

inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace qvxbench
