// A repeating timer that sends a selector to a target it does not own:
// each firing calls the selector with the target when both are set.
// cleanUp (also run when the proxy goes) ends the firings. Timers run on
// the current run loop. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"

class QVX_EXPORT TimerProxy {
 public:
  using Selector = std::function<void(void* target)>;
  TimerProxy(double interval_seconds, void* target, Selector selector);
  ~TimerProxy() { cleanUp(); }
  TimerProxy(const TimerProxy&) = delete;
  TimerProxy& operator=(const TimerProxy&) = delete;

  void OnTimer();
  void cleanUp();
  // Fires in that run-loop mode as well (here: in every mode).
  void addTimerToLoop(platform::RunLoopMode mode);
  void setTarget(void* target) { target_ = target; }

 private:
  platform::Duration interval_;
  void* target_;
  Selector selector_;
  std::vector<platform::ScopedTimer> timers_;
};
