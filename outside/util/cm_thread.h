// A named thread that runs a run loop with an event queue.
//
// Stop() lets the events already queued run, then ends the loop; later
// events are refused. Join() waits for the end (it blocks until someone
// stops the thread) and must not be called on the thread itself.
// Destory() frees the thread object, stopping and joining it first when
// that was not done. Timers scheduled on the thread run on its loop, on the
// system clock.
#pragma once

#include "outside/util/cm_event_queue.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/cm_timer_queue.h"
#include "platform/base/export.h"

class QVX_EXPORT ACmThread {
 public:
  virtual ~ACmThread() = default;

  virtual ICmEventQueue* GetEventQueue() = 0;
  // The timeout is kept for callers and not used: Stop never waits.
  virtual int Stop(CCmTimeValue* aTimeout = nullptr) = 0;
  virtual int Join() = 0;
  // No thread can be killed safely: this ends it as Stop does.
  virtual int Terminate() = 0;
  virtual int Destory(int aReason) = 0;
  // The timers of the thread's run loop; null when it has none.
  virtual ICmTimerQueue* GetTimerQueue() { return nullptr; }
};

// Creates and starts the thread; *aThread stays null on failure. Returns
// when the thread's queue accepts events. The flag, type and priority
// arguments are kept for callers and not used; names are cut to the 15
// characters a Linux thread name holds.
QVX_EXPORT int CreateUserTaskThread(const char* aName, ACmThread** aThread, int aFlag = 1,
                                    int aType = 1, int aPriority = -1);
