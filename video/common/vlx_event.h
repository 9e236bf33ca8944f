// A condition event: signal() sets it and wakes one waiter, and it stays
// set until reset(). Waits run on the process clock (platform::ProcessClock),
// so a test moves them on with a ManualClock. Safe from any thread.
#pragma once

#include <mutex>

#include "outside/util/cm_clock_condition.h"

class CVlxEvent {
 public:
  CVlxEvent();
  virtual ~CVlxEvent();
  CVlxEvent(const CVlxEvent&) = delete;
  CVlxEvent& operator=(const CVlxEvent&) = delete;

  int create();  // a created event is destroyed first; unsignalled
  void destroy();
  // 0 when signalled (at once when set, and it stays set) or woken, -1 when
  // ms milliseconds passed first, -2 when the event is not created. -1
  // waits without limit.
  int wait(int ms);
  void signal();
  void reset();
  // Waits ms milliseconds on an event nobody signals: always -1.
  static int msleep(int ms);

 private:
  CCmClockCondition m_cond;
  std::mutex m_mutex;
  int m_state = 0;
  bool m_bCreated = false;
};
