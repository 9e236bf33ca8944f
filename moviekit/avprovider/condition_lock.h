// A lock with an integer condition: lock when the condition has a value,
// unlock setting a new one. Once dropped, condition waits take the plain
// lock whatever the condition (its owner's threads have ended).
//
// An unlock wakes the sleepers only when one sleeps and has not been woken
// since it began to: a producer that unlocks often (the audio render
// thread) makes one wake-up per sleep of its consumer, not one per unlock.
#pragma once

#include <condition_variable>
#include <mutex>

namespace moviekit {

class ConditionLock {
 public:
  explicit ConditionLock(int condition) : condition_(condition) {}

  void lock() {
    std::unique_lock<std::mutex> l(mutex_);
    Sleep(l, [&] { return !held_; });
    held_ = true;
  }
  void lockWhenCondition(int condition) {
    std::unique_lock<std::mutex> l(mutex_);
    Sleep(l, [&] { return !held_ && (dropped_ || condition_ == condition); });
    held_ = true;
  }
  bool tryLockWhenCondition(int condition) {
    std::lock_guard<std::mutex> l(mutex_);
    if (held_ || (!dropped_ && condition_ != condition)) return false;
    held_ = true;
    return true;
  }
  void unlockWithCondition(int condition) {
    bool wake;
    {
      std::lock_guard<std::mutex> l(mutex_);
      held_ = false;
      condition_ = condition;
      wake = TakeWake();
    }
    if (wake) cv_.notify_all();
  }
  void unlock() {
    bool wake;
    {
      std::lock_guard<std::mutex> l(mutex_);
      held_ = false;
      wake = TakeWake();
    }
    if (wake) cv_.notify_all();
  }
  void drop() {
    bool wake;
    {
      std::lock_guard<std::mutex> l(mutex_);
      dropped_ = true;
      wake = TakeWake();
    }
    if (wake) cv_.notify_all();
  }
  bool dropped() const {
    std::lock_guard<std::mutex> l(mutex_);
    return dropped_;
  }
  int condition() const {
    std::lock_guard<std::mutex> l(mutex_);
    return condition_;
  }

 private:
  // A thread that starts to sleep has seen every change so far and needs
  // the next one; one already woken looks at the state again before it
  // sleeps once more.
  template <typename Ready>
  void Sleep(std::unique_lock<std::mutex>& l, Ready ready) {
    while (!ready()) {
      ++sleepers_;
      woken_ = false;
      cv_.wait(l);
      --sleepers_;
    }
  }
  bool TakeWake() {
    if (sleepers_ == 0 || woken_) return false;
    woken_ = true;
    return true;
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int condition_;
  bool held_ = false;
  bool dropped_ = false;
  int sleepers_ = 0;
  // Every sleeper has been woken since it began to sleep.
  bool woken_ = false;
};

}  // namespace moviekit
