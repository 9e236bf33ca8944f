// A repeating timer on the run loop of the thread that schedules it: the
// sink's OnTimer(this) runs on that thread, every interval, until Cancel
// (count 0) or count times. Scheduling again replaces the previous timer.
//
// Cancel and the destructor may run on any thread: from another thread they
// wait for a callback in progress, then the timer never fires again (its
// loop entry goes away the next time it comes due). The sink must outlive
// the scheduled timer.
#pragma once

#include <memory>

#include "outside/util/cm_time_value.h"
#include "outside/util/cm_timer_wrapper_id_sink.h"
#include "platform/base/export.h"

class QVX_EXPORT CCmTimerWrapperID {
 public:
  CCmTimerWrapperID();
  CCmTimerWrapperID(const CCmTimerWrapperID&) = delete;
  CCmTimerWrapperID& operator=(const CCmTimerWrapperID&) = delete;
  ~CCmTimerWrapperID();

  // CM_ERROR_FAILURE for a null sink or an interval that is not positive.
  int Schedule(CCmTimerWrapperIDSink* aSink, const CCmTimeValue& aInterval, unsigned aCount = 0);
  // The argument is kept for callers and not used. CM_OK.
  int Cancel(bool aUnused = false);

  struct State;

 private:
  std::shared_ptr<State> m_pState;
};
