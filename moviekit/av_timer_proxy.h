// A repeating run-loop timer that sends onTimer to a listener it does not
// own, so a listener can end its proxy in its own clean-up. It fires in
// the default mode of the current run loop, and in the modes added.
// cleanUp (also run when the proxy goes) ends it and forgets the listener.
// Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "widgetkit/timer_proxy.h"

class TimerProxyListener {
 public:
  virtual ~TimerProxyListener() = default;
  virtual void onTimer() {}
};

class QVX_EXPORT AVTimerProxy {
 public:
  AVTimerProxy(double interval_seconds, TimerProxyListener* listener);
  ~AVTimerProxy() { cleanUp(); }
  AVTimerProxy(const AVTimerProxy&) = delete;
  AVTimerProxy& operator=(const AVTimerProxy&) = delete;

  void addTimerToLoop(platform::RunLoopMode mode);
  void cleanUp();
  bool isValid() const { return myTimer != nullptr; }

 private:
  std::unique_ptr<TimerProxy> myTimer;
  TimerProxyListener* myListner;
};
