// Counts the ends of print-to-PDF listeners (their notification, posted on
// the listener's thread) for a test that waits for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "documentshare/pdui/pd_print_job.h"
#include "platform/base/notification_center.h"

namespace pdui_test {

class PrintEndWatch {
 public:
  PrintEndWatch()
      : observer_(platform::NotificationCenter::Default(), kPDFFinishHandlerNotification,
                  [this](const platform::Notification&) {
                    std::lock_guard lock(mutex_);
                    ++seen_;
                    changed_.notify_all();
                  }) {}
  // True once count ends have been seen, false when limit passed first.
  template <typename Duration>
  bool WaitFor(int count, Duration limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return seen_ >= count; });
  }
  int seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int seen_ = 0;
  platform::ScopedObserver observer_;  // last: it goes first
};

}  // namespace pdui_test
