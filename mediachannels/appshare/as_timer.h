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

  // Delays in seconds; 0 when installed.
  int Install(platform::RunLoop& loop, double firstDelay, double interval);
  void Remove();
  virtual void OnTick() {}

 private:
  platform::ScopedTimer timer_;
};
