// One run loop per thread: timers (repeating and one-shot), posted tasks,
// file-descriptor sources, modes and nested runs.
//
// Time comes from a Clock. Tests install a ManualClock; RunFor() then moves
// the clock from deadline to deadline and fires what is due, never sleeping,
// so timer behaviour is exact and repeatable.
//
// A source added in Mode::kCommon runs in every mode; one added in a
// specific mode runs only while the loop runs in that mode.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

using Duration = std::chrono::nanoseconds;
using namespace std::chrono_literals;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Duration Now() const = 0;  // monotonic, arbitrary origin
};

class ManualClock : public Clock {
 public:
  Duration Now() const override { return now_; }
  void Set(Duration t) { now_ = t; }
  void Advance(Duration d) { now_ += d; }

 private:
  Duration now_{0};
};

enum class RunLoopMode { kDefault, kCommon, kModalPanel, kEventTracking };

class RunLoop {
 public:
  using TimerId = uint64_t;
  using SourceId = uint64_t;
  enum FdEvents : int { kReadable = 1, kWritable = 2, kError = 4 };

  // The calling thread's loop, created on first use.
  static RunLoop& Current();
  // The loop of the process's main thread (the first thread that asked).
  static RunLoop& Main();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

  // Null restores the system's steady clock. The clock is borrowed.
  void SetClock(Clock* clock);
  Duration Now() const;

  // interval 0 makes a one-shot timer. Safe to call from inside callbacks;
  // a timer added inside a callback first fires on a later pass.
  TimerId AddTimer(Duration delay, Duration interval, std::function<void()> fn,
                   RunLoopMode mode = RunLoopMode::kCommon);
  // Cancelling is safe from inside any callback, the timer's own included.
  void CancelTimer(TimerId id);
  bool IsTimerActive(TimerId id) const;
  // Moves the timer's next fire date; false for an unknown timer.
  bool SetNextFire(TimerId id, Duration delay);

  // Thread-safe; the task runs on this loop's thread in any mode.
  void PostTask(std::function<void()> fn);

  SourceId AddFdSource(int fd, int events, std::function<void(int revents)> fn,
                       RunLoopMode mode = RunLoopMode::kCommon);
  void RemoveFdSource(SourceId id);

  // Runs until Stop() (nested runs allowed: Stop ends the innermost).
  void Run(RunLoopMode mode = RunLoopMode::kDefault);
  // Thread-safe.
  void Stop();
  // Runs for the given span of loop time, then returns. On a manual clock
  // it advances the clock through every due timer and never waits.
  void RunFor(Duration span, RunLoopMode mode = RunLoopMode::kDefault);
  // Handles what is ready now (posted tasks, due timers, ready fds) without waiting.
  void RunUntilIdle(RunLoopMode mode = RunLoopMode::kDefault);
  bool IsRunning() const;
  RunLoopMode CurrentMode() const;

  // Drops every timer, task and source of the calling thread's loop and
  // restores the system clock.
  static void ResetForTesting();

 private:
  RunLoop();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Owns a timer on a loop and cancels it when destroyed.
class ScopedTimer {
 public:
  ScopedTimer() = default;
  ScopedTimer(RunLoop& loop, Duration delay, Duration interval, std::function<void()> fn,
              RunLoopMode mode = RunLoopMode::kCommon);
  ScopedTimer(ScopedTimer&& other) noexcept;
  ScopedTimer& operator=(ScopedTimer&& other) noexcept;
  ~ScopedTimer();
  void Cancel();
  bool IsActive() const;

 private:
  RunLoop* loop_ = nullptr;
  RunLoop::TimerId id_ = 0;
};

}  // namespace platform
