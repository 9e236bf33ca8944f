// Holder of one repeating run-loop timer whose ticks go to OnTick.
#pragma once

#include "platform/base/run_loop.h"

class CPDLowerTimer {
 public:
  using TimerRef = platform::RunLoop::TimerId;

  CPDLowerTimer() = default;
  CPDLowerTimer(const CPDLowerTimer&) = delete;
  CPDLowerTimer& operator=(const CPDLowerTimer&) = delete;

  virtual void OnTick(TimerRef timer) = 0;

  // A repeating timer on the current run loop (all modes) whose first fire
  // date is firstFire, in seconds since the reference date 2001-01-01 UTC;
  // a date in the past fires at the loop's next pass. Does not remove a
  // timer already held.
  TimerRef Install(double firstFire, double interval);
  // 0 removes the held timer and forgets it.
  void Remove(TimerRef timer);
  TimerRef GetTimer() const { return m_timer; }
  // Brings the held timer's next tick forward to the loop's next pass; its
  // interval goes on from there. False when no timer is held.
  bool FireAtNextPass();

 protected:
  ~CPDLowerTimer() { Remove(0); }

 private:
  platform::RunLoop* m_pLoop = nullptr;
  TimerRef m_timer = 0;
};
