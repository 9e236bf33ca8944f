// A lock with an integer condition: lock when the condition has a value,
// unlock setting a new one. Once dropped, condition waits take the plain
// lock whatever the condition (its owner's threads have ended).
//
// An unlock wakes the sleepers only when one sleeps and has not been woken
// since it began to: a producer that unlocks often (the audio render
// thread) makes one wake-up per sleep of its consumer, not one per unlock.
// A quiet unlock wakes only threads that wait without a deadline (for the
// lock alone or for a condition); a timed condition wait sees it at its
// deadline at the latest.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace moviekit {

class ConditionLock {
 public:
  explicit ConditionLock(int condition) : condition_(condition) {}

  void lock() {
    std::unique_lock<std::mutex> l(mutex_);
    ++untimed_sleepers_;
    Sleep(l, [&] { return !held_; });
    --untimed_sleepers_;
    held_ = true;
  }
  void lockWhenCondition(int condition) {
    std::unique_lock<std::mutex> l(mutex_);
    ++untimed_sleepers_;
    Sleep(l, [&] { return !held_ && (dropped_ || condition_ == condition); });
    --untimed_sleepers_;
    held_ = true;
  }
  // As lockWhenCondition, giving up after timeout: true with the lock held,
  // false without it.
  bool lockWhenCondition(int condition, std::chrono::steady_clock::duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> l(mutex_);
    if (!Sleep(l, [&] { return !held_ && (dropped_ || condition_ == condition); }, &deadline)) return false;
    held_ = true;
    return true;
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
  void unlockWithConditionQuietly(int condition) {
    bool wake;
    {
      std::lock_guard<std::mutex> l(mutex_);
      held_ = false;
      condition_ = condition;
      wake = untimed_sleepers_ != 0 && TakeWake();
    }
    if (wake) cv_.notify_all();
  }
  // Keeps the condition; wakes as a quiet unlock does.
  void unlockQuietly() {
    bool wake;
    {
      std::lock_guard<std::mutex> l(mutex_);
      held_ = false;
      wake = untimed_sleepers_ != 0 && TakeWake();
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
  // Threads asleep in a wait without a deadline (for tests to know one is).
  int untimedSleepers() const {
    std::lock_guard<std::mutex> l(mutex_);
    return untimed_sleepers_;
  }

 private:
  // A thread that starts to sleep has seen every change so far and needs
  // the next one; one already woken looks at the state again before it
  // sleeps once more. False when the deadline passed first.
  template <typename Ready>
  bool Sleep(std::unique_lock<std::mutex>& l, Ready ready,
             const std::chrono::steady_clock::time_point* deadline = nullptr) {
    while (!ready()) {
      ++sleepers_;
      woken_ = false;
      bool late = false;
      if (deadline == nullptr)
        cv_.wait(l);
      else
        late = cv_.wait_until(l, *deadline) == std::cv_status::timeout;
      --sleepers_;
      if (late) return ready();
    }
    return true;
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
  // Of them, those waiting without a deadline.
  int untimed_sleepers_ = 0;
  // Every sleeper has been woken since it began to sleep.
  bool woken_ = false;
};

}  // namespace moviekit
