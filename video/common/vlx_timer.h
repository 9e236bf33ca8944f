// The repeating timer of the engine's objects: a timer on the run loop of
// the thread that schedules it (platform::RunLoop, common mode), calling
// one sink. It fires only while that thread runs its loop, never after
// Cancel. An interval below 1 ms makes a timer that fires once. The count
// is not used: a timer repeats until cancelled.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/base/run_loop.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_task_base.h"

class CVlxTimer;

class CVlxTimerSink {
 public:
  virtual void OnTimer(CVlxTimer* timer) = 0;
  virtual ~CVlxTimerSink() = default;
};

class CVlxTimer {
 public:
  CVlxTimer();
  virtual ~CVlxTimer();  // cancels
  CVlxTimer(const CVlxTimer&) = delete;
  CVlxTimer& operator=(const CVlxTimer&) = delete;

  // VLX_E_POINTER for a null sink (nothing changes); VLX_E_FAIL when the
  // loop gives no timer. A timer scheduled already only takes the new
  // sink: its interval and loop stay.
  int32_t Schedule(CVlxTimerSink* sink, const VLX_::CCmTimeValue& interval, unsigned long count);
  // The same without arming: it takes the sink and the dates of the
  // ticks (one period apart from now), and the first Resume arms it.
  int32_t ScheduleSuspended(CVlxTimerSink* sink, const VLX_::CCmTimeValue& interval);
  int32_t Cancel();  // 0; the sink stays, a later Schedule makes a new timer
  // For a tick that found nothing to do: no more ticks until Resume, which
  // arms the timer for its next date on the same grid of periods. Suspend
  // on the timer's thread (its own tick included); Resume from any thread
  // (from another one the arming is posted to the timer's loop). Neither
  // does anything to a timer never scheduled or cancelled; Resume nothing
  // to an armed one (but one skipping ticks, below).
  void Suspend();
  void Resume();
  // For a tick that knows it will find nothing to do before delay from
  // now: the ticks before then are skipped, the next one comes on the same
  // grid at or after it, or, after a Resume, at its next date. On the
  // timer's thread; a delay within the next period changes nothing.
  void SkipFor(platform::Duration delay);
  // Lets the timer fire up to leeway early on a wake of its thread that
  // comes anyway, so that timers close together share one wake; alone it
  // fires on time and keeps its period (platform::RunLoop::SetLeeway).
  // Kept across Cancel and Schedule. For timers whose work does not depend
  // on the exact tick.
  void SetLeeway(const VLX_::CCmTimeValue& leeway);
  // Calls the sink when fired is this object's run-loop timer.
  void Tick(platform::RunLoop::TimerId fired);

  // True while armed (scheduled and not suspended).
  bool IsScheduled() const { return m_bScheduled; }
  platform::RunLoop::TimerId GetRunLoopTimer() const { return m_Timer; }

  // Live timers in the process.
  static std::atomic<int32_t> slRef;

 private:
  friend void OnTimeout(platform::RunLoop::TimerId fired, void* info);

  // The posted arming's way back: null once the timer is cancelled. One
  // grid's: a timer scheduled again gets a new one.
  struct Anchor {
    std::mutex mutex;
    CVlxTimer* timer = nullptr;
    std::atomic<bool> posted{false};  // an arming waits on the loop
  };
  int32_t Prepare(CVlxTimerSink* sink, const VLX_::CCmTimeValue& interval);
  void Arm(platform::Duration delay);
  void ResumeHere();
  void DropGrid();

  std::atomic<bool> m_bScheduled{false};
  std::atomic<bool> m_bSkipping{false};  // armed past dates of its grid
  platform::RunLoop::TimerId m_Timer = 0;
  platform::RunLoop* m_pLoop = nullptr;
  platform::Duration m_Leeway{};
  // The grid of a suspended timer: ticks at m_Origin + k * m_Period.
  bool m_bGrid = false;
  platform::RunLoop* m_pGridLoop = nullptr;
  pthread_t m_Owner{};
  platform::Duration m_Origin{};
  platform::Duration m_Period{};
  std::shared_ptr<Anchor> m_pAnchor;
  CVlxMutex m_mutex;
  CVlxTimerSink* m_pSink = nullptr;
};

// The run loop's callback; info is the CVlxTimer. A cancelled or foreign
// timer does nothing.
void OnTimeout(platform::RunLoop::TimerId fired, void* info);
