// A condition variable whose timed waits run on the process clock
// (platform::ProcessClock), under whatever lock the caller holds (a
// recursive mutex held once included). A waiter wakes for a Signal or
// Broadcast given while it waits, or once the process clock reaches its
// deadline. Moving a ManualClock that is the process clock wakes every
// timed waiter on it before the move returns: those whose deadline passed
// are on their way out, the others wait again. Signal wakes one waiter,
// Broadcast all; with nobody waiting neither does anything.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"

class QVX_EXPORT CCmClockCondition {
 public:
  CCmClockCondition();
  ~CCmClockCondition();  // nobody may be waiting
  CCmClockCondition(const CCmClockCondition&) = delete;
  CCmClockCondition& operator=(const CCmClockCondition&) = delete;

  // The caller holds lock (anything with lock() and unlock()); it is
  // released while waiting and held again on return.
  template <class Lock>
  void Wait(Lock& lock) {
    WaitImpl(&lock, &UnlockOf<Lock>, &LockOf<Lock>, nullptr);
  }
  // deadline is a time of the process clock. True when signalled, false
  // when the deadline came first (at once for one already past).
  template <class Lock>
  bool WaitUntil(Lock& lock, platform::Duration deadline) {
    return WaitImpl(&lock, &UnlockOf<Lock>, &LockOf<Lock>, &deadline);
  }
  void Signal();
  void Broadcast();

  // Returns once at least count timed waits (of all conditions) wait for
  // their deadline, so a test moves its clock only after they started.
  static void WaitForTimedWaitersForTesting(int count);

  struct State;

 private:
  template <class Lock>
  static void UnlockOf(void* lock) {
    static_cast<Lock*>(lock)->unlock();
  }
  template <class Lock>
  static void LockOf(void* lock) {
    static_cast<Lock*>(lock)->lock();
  }
  bool WaitImpl(void* lock, void (*unlock)(void*), void (*relock)(void*),
                const platform::Duration* deadline);

  std::unique_ptr<State> state_;
};
