#include "widgetkit/timer_proxy.h"

#include <chrono>

TimerProxy::TimerProxy(double interval_seconds, void* target, Selector selector)
    : interval_(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(interval_seconds))),
      target_(target),
      selector_(std::move(selector)) {
  timers_.emplace_back(platform::RunLoop::Current(), interval_, interval_, [this] { OnTimer(); },
                       platform::RunLoopMode::kDefault);
}

void TimerProxy::OnTimer() {
  if (target_ && selector_) selector_(target_);
}

void TimerProxy::cleanUp() { timers_.clear(); }

void TimerProxy::addTimerToLoop(platform::RunLoopMode mode) {
  if (timers_.empty() || mode == platform::RunLoopMode::kDefault) return;
  // One timer seen in more than one mode: here a timer of every mode, so
  // a tick is never sent twice nor made up later.
  timers_.clear();
  timers_.emplace_back(platform::RunLoop::Current(), interval_, interval_, [this] { OnTimer(); },
                       platform::RunLoopMode::kCommon);
}
