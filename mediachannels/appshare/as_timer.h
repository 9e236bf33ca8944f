// A repeating timer on a run loop that calls the owner's OnTick. Removing
// it (or destroying it) stops the firings.
#pragma once

#include "platform/base/run_loop.h"

class CTimer {
 public:
  CTimer() = default;
  virtual ~CTimer() { Remove(); }
  CTimer(const CTimer&) = delete;
  CTimer& operator=(const CTimer&) = delete;

  // Delays in seconds; 0 when installed. A leeway lets the timer fire up
  // to that much early on a wake of the loop that comes anyway, keeping its
  // period (platform::RunLoop::SetLeeway).
  int Install(platform::RunLoop& loop, double firstDelay, double interval, double leeway = 0);
  void Remove();
  virtual void OnTick() {}

 private:
  platform::ScopedTimer timer_;
};
