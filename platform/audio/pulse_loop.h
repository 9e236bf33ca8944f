// The client library's main loop, our own: descriptors, timers and deferred
// events polled on a thread of its own, under one lock that other threads
// take to call the library. The thread wakes for its descriptors and timers,
// and for another thread only when that thread changed an event while it
// polls (one eventfd write); changes made from its own callbacks wake
// nothing. Deferred events enabled while dispatching run before the next
// poll, so a server's request is answered in the same wake.
#pragma once

#include <pulse/mainloop-api.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::audio {

class PulseLoop {
 public:
  PulseLoop();
  // Stops the thread and frees the events left, running their destroy
  // callbacks. The caller holds no lock.
  ~PulseLoop();
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  // False when the wake-up descriptor or the thread cannot be had.
  bool Start();
  pa_mainloop_api* api() { return &api_; }

  std::mutex& mutex() { return mu_; }
  // With the lock held, on another thread: until Signal() (or spuriously).
  void Wait(std::unique_lock<std::mutex>& lock) { cv_.wait(lock); }
  // The same, but no later than the deadline: false once it has passed.
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline) {
    return cv_.wait_until(lock, deadline) == std::cv_status::no_timeout;
  }
  void Signal() { cv_.notify_all(); }
  bool OnLoopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  // How often another thread woke the poll, and how many polls returned.
  uint64_t foreign_wakes() const { return foreign_wakes_.load(std::memory_order_relaxed); }
  uint64_t polls() const { return polls_.load(std::memory_order_relaxed); }

  struct Io;
  struct Timer;
  struct Defer;

 private:
  void Run();
  // After an event changed (under the lock).
  void Changed(bool descriptors);
  int TimeoutMs() const;
  // Drops the freed events of one list, then runs their destroy callbacks.
  template <typename List, typename Cast>
  void Sweep(List& list, Cast cast);

  static pa_io_event* IoNew(pa_mainloop_api*, int, pa_io_event_flags_t, pa_io_event_cb_t, void*);
  static void IoEnable(pa_io_event*, pa_io_event_flags_t);
  static void IoFree(pa_io_event*);
  static void IoSetDestroy(pa_io_event*, pa_io_event_destroy_cb_t);
  static pa_time_event* TimeNew(pa_mainloop_api*, const struct timeval*, pa_time_event_cb_t, void*);
  static void TimeRestart(pa_time_event*, const struct timeval*);
  static void TimeFree(pa_time_event*);
  static void TimeSetDestroy(pa_time_event*, pa_time_event_destroy_cb_t);
  static pa_defer_event* DeferNew(pa_mainloop_api*, pa_defer_event_cb_t, void*);
  static void DeferEnable(pa_defer_event*, int);
  static void DeferFree(pa_defer_event*);
  static void DeferSetDestroy(pa_defer_event*, pa_defer_event_destroy_cb_t);
  static void Quit(pa_mainloop_api*, int);

  pa_mainloop_api api_{};
  std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
  int wake_fd_ = -1;
  // Under the lock.
  std::vector<std::unique_ptr<Io>> ios_;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Defer>> defers_;
  // Freed descriptor events kept for reuse: the library frees its socket's
  // event each time the socket turns readable and makes a new one after
  // the read, twice a request.
  std::vector<std::unique_ptr<Io>> spare_ios_;
  static constexpr size_t kSpareIos = 4;
  bool polling_ = false;
  bool wake_pending_ = false;
  bool rebuild_ = true;
  bool dead_ = false;  // some event was freed
  bool quit_ = false;
  std::atomic<uint64_t> foreign_wakes_{0};
  std::atomic<uint64_t> polls_{0};
};

}  // namespace platform::audio
