// One repeating timer shared by every object of an owner class: the first
// Create() installs it on the calling thread's run loop, Kill() removes it,
// and each tick calls the owner's static OnTimer(1). The owner decides when
// to call them (typically Create() per object, Kill() when the last goes).
#pragma once

#include <chrono>

#include "platform/base/run_loop.h"

namespace ZU {

// An installed timer: the loop it runs on and its id there (0 while it
// rests); null while none is installed.
struct CTimerRef {
  platform::RunLoop* loop = nullptr;
  platform::RunLoop::TimerId id = 0;
  bool resting = false;
  explicit operator bool() const { return id != 0 || resting; }
};

template <unsigned long Period, class Owner>
class CTimer {
 public:
  // Always 1; when installing fails nothing runs and the next call tries
  // again.
  // A resting timer is woken.
  static int Create() {
    if (s_TimerDef) {
      Wake();
      return 1;
    }
    platform::RunLoop& loop = platform::RunLoop::Current();
    const platform::RunLoop::TimerId id = Install(loop);
    if (id != 0) s_TimerDef = CTimerRef{&loop, id};
    return 1;
  }

  static void Kill() {
    if (!s_TimerDef) return;
    if (s_TimerDef.id != 0) s_TimerDef.loop->CancelTimer(s_TimerDef.id);
    s_TimerDef = CTimerRef{};
  }

  // While the owner knows its ticks would find nothing to do, the timer
  // stays installed but does not fire (nor wake its loop) until woken.
  // Safe from inside a tick.
  static void Rest() {
    if (s_TimerDef.id == 0) return;
    s_TimerDef.loop->CancelTimer(s_TimerDef.id);
    s_TimerDef.id = 0;
    s_TimerDef.resting = true;
  }
  // Its ticks start again one period from now.
  static void Wake() {
    if (!s_TimerDef.resting) return;
    const platform::RunLoop::TimerId id = Install(*s_TimerDef.loop);
    if (id == 0) return;
    s_TimerDef.id = id;
    s_TimerDef.resting = false;
  }

  static void TimerProc(void* /*timer*/, void* /*userData*/) { Owner::OnTimer(1); }

  static inline CTimerRef s_TimerDef{};

 private:
  static platform::RunLoop::TimerId Install(platform::RunLoop& loop) {
    const auto period = std::chrono::milliseconds(Period);
    return loop.AddTimer(period, period, [] { TimerProc(nullptr, nullptr); });
  }
};

}  // namespace ZU
