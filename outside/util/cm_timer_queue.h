// A thread's timer queue: handlers run on the run loop of the thread that
// owns the queue, with the argument they were scheduled with and the time
// of day of the run.
#pragma once

#include "outside/util/cm_time_value.h"
#include "platform/base/export.h"

class QVX_EXPORT ICmTimerHandler {
 public:
  virtual ~ICmTimerHandler();
  virtual void OnTimeout(const CCmTimeValue& aCurTime, void* aArg) = 0;
};

class ICmTimerQueue {
 public:
  // Runs the handler after the interval, then every interval, aCount times
  // (0: until cancelled). A zero interval is allowed for a single run (it
  // then runs on the loop's next pass). Scheduling a handler again replaces
  // its timer. Only the owning thread schedules and cancels; CM_OK, or
  // CM_ERROR_FAILURE for a null handler, a call from another thread or a
  // zero interval that repeats.
  virtual int ScheduleTimer(ICmTimerHandler* aHandler, void* aArg, const CCmTimeValue& aInterval,
                            unsigned aCount) = 0;
  // CM_OK when the handler was scheduled, CM_ERROR_FAILURE otherwise.
  virtual int CancelTimer(ICmTimerHandler* aHandler) = 0;

 protected:
  virtual ~ICmTimerQueue() = default;
};
