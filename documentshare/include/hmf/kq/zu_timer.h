// One repeating timer shared by every object of an owner class: the first
// Create() installs it on the calling thread's run loop, Kill() removes it,
// and each tick calls the owner's static OnTimer(1). The owner decides when
// to call them (typically Create() per object, Kill() when the last goes).
#pragma once

#include <chrono>

#include "platform/base/run_loop.h"

namespace ZU {

// An installed timer: the loop it runs on and its id there; null while
// none is installed.
struct CTimerRef {
  platform::RunLoop* loop = nullptr;
  platform::RunLoop::TimerId id = 0;
  explicit operator bool() const { return id != 0; }
};

template <unsigned long Period, class Owner>
class CTimer {
 public:
  // Always 1; when installing fails nothing runs and the next call tries
  // again.
  static int Create() {
    if (s_TimerDef) return 1;
    platform::RunLoop& loop = platform::RunLoop::Current();
    const auto period = std::chrono::milliseconds(Period);
    const platform::RunLoop::TimerId id =
        loop.AddTimer(period, period, [] { TimerProc(nullptr, nullptr); });
    if (id != 0) s_TimerDef = CTimerRef{&loop, id};
    return 1;
  }

  static void Kill() {
    if (!s_TimerDef) return;
    s_TimerDef.loop->CancelTimer(s_TimerDef.id);
    s_TimerDef = CTimerRef{};
  }

  static void TimerProc(void* /*timer*/, void* /*userData*/) { Owner::OnTimer(1); }

  static inline CTimerRef s_TimerDef{};
};

}  // namespace ZU
