// A lock with an integer condition: lock when the condition has a value,
// unlock setting a new one. Once dropped, condition waits take the plain
// lock whatever the condition (its owner's threads have ended).
#pragma once

#include <condition_variable>
#include <mutex>

namespace moviekit {

class ConditionLock {
 public:
  explicit ConditionLock(int condition) : condition_(condition) {}

  void lock() {
    std::unique_lock<std::mutex> l(mutex_);
    cv_.wait(l, [&] { return !held_; });
    held_ = true;
  }
  void lockWhenCondition(int condition) {
    std::unique_lock<std::mutex> l(mutex_);
    cv_.wait(l, [&] { return !held_ && (dropped_ || condition_ == condition); });
    held_ = true;
  }
  bool tryLockWhenCondition(int condition) {
    std::lock_guard<std::mutex> l(mutex_);
    if (held_ || (!dropped_ && condition_ != condition)) return false;
    held_ = true;
    return true;
  }
  void unlockWithCondition(int condition) {
    {
      std::lock_guard<std::mutex> l(mutex_);
      held_ = false;
      condition_ = condition;
    }
    cv_.notify_all();
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> l(mutex_);
      held_ = false;
    }
    cv_.notify_all();
  }
  void drop() {
    {
      std::lock_guard<std::mutex> l(mutex_);
      dropped_ = true;
    }
    cv_.notify_all();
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
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int condition_;
  bool held_ = false;
  bool dropped_ = false;
};

}  // namespace moviekit
