/*
 * Turns delays in seconds into the run loop's durations and has the loop call OnTick through a
 * scoped timer.
 */
#include "mediachannels/appshare/as_timer.h"

#include <chrono>

int CTimer::Install(platform::RunLoop& loop, double firstDelay, double interval, double leeway) {
  auto seconds = [](double s) {
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(s));
  };
  timer_ = platform::ScopedTimer(loop, seconds(firstDelay), seconds(interval), [this] { OnTick(); });
  // Set after installing, since the loop needs the timer's id.
  if (leeway > 0) loop.SetLeeway(timer_.id(), seconds(leeway));
  return 0;
}

void CTimer::Remove() { timer_.Cancel(); }
