// TNDTimer: a timer on the run loop of the thread that starts it. Notify()
// runs on that thread, every interval until Stop() (or once). Stopping and
// restarting from inside Notify() is allowed. The loop must outlive a
// running timer; the destructor stops it.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"

class QVX_EXPORT TNDTimer {
 public:
  // Second argument of Start.
  enum Mode : int { kRepeat = 0, kOnce = 1 };

  TNDTimer() = default;
  TNDTimer(const TNDTimer&) = delete;
  TNDTimer& operator=(const TNDTimer&) = delete;
  virtual ~TNDTimer();

  // Restarts a running timer. False for interval 0.
  bool Start(uint32_t interval_ms, int mode = kRepeat);
  void Stop();
  bool IsRunning() const;
  // How early the timer may fire on a wake of its loop that comes anyway
  // (platform::RunLoop::SetLeeway); its dates stay. Kept across restarts.
  void SetLeeway(platform::Duration leeway);

 protected:
  virtual void Notify() = 0;

 private:
  platform::RunLoop* loop_ = nullptr;
  platform::RunLoop::TimerId id_ = 0;
  platform::Duration leeway_{};
};
