// One run loop per thread: timers (repeating and one-shot), posted tasks,
// file-descriptor sources, modes and nested runs.
//
// Time comes from a Clock. Tests install a ManualClock; RunFor() then moves
// the clock from deadline to deadline and fires what is due, never sleeping,
// so timer behaviour is exact and repeatable.
//
// A source added in Mode::kCommon runs in every mode; one added in a
// specific mode runs only while the loop runs in that mode.
//
// Timers fire in order of fire time, then of creation. A repeating timer is
// rescheduled from its scheduled time, not from when it ran; when the clock
// has fallen more than a period behind, it fires once and skips the missed
// periods (no burst). Everything but PostTask() and Stop() is for the
// loop's own thread, and a loop must outlive the timers and sources on it.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace platform {

using Duration = std::chrono::nanoseconds;
using namespace std::chrono_literals;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Duration Now() const = 0;  // monotonic, arbitrary origin
};

// Other threads may read it while a test moves it. Every move is told to
// the clock-move hook before Set or Advance returns.
class ManualClock : public Clock {
 public:
  Duration Now() const override { return Duration(now_.load(std::memory_order_acquire)); }
  void Set(Duration t) {
    now_.store(t.count(), std::memory_order_release);
    Moved();
  }
  void Advance(Duration d) {
    now_.fetch_add(d.count(), std::memory_order_acq_rel);
    Moved();
  }

 private:
  void Moved() const;
  std::atomic<Duration::rep> now_{0};
};

// Called on the moving thread after a ManualClock moved, so that threads
// waiting for a time on that clock can look at it again. One per process;
// null for none.
using ClockMoveHook = void (*)(const Clock& moved);
void SetClockMoveHook(ClockMoveHook hook);

enum class RunLoopMode { kDefault, kCommon, kModalPanel, kEventTracking };

// The loop's wait step. The default one calls ppoll(); a GUI backend can
// install one that waits inside its toolkit's main context instead. Wait()
// blocks until one of fds is ready or the timeout passes (negative: no
// limit), fills in revents and returns the number of ready fds (0 on
// timeout or interruption). fds includes the loop's own wake-up fd, which
// also turns readable when callbacks run inside Wait() post tasks or change
// timers or sources.
class RunLoopWaiter {
 public:
  virtual ~RunLoopWaiter() = default;
  virtual int Wait(std::span<pollfd> fds, Duration timeout) = 0;
};

class RunLoop {
 public:
  using TimerId = uint64_t;
  using SourceId = uint64_t;
  enum FdEvents : int { kReadable = 1, kWritable = 2, kError = 4 };

  // The calling thread's loop, created on first use (or the loop a
  // ScopedCurrent on this thread names).
  static RunLoop& Current();
  // A loop of no thread of its own, run (RunUntilIdle) by whichever thread
  // steps it, a ScopedCurrent naming it meanwhile: a stepped tick thread's.
  // It never waits, so posting to it never wakes anyone.
  static std::unique_ptr<RunLoop> CreateStepped();
  // While it lives, Current() on the thread that made it is loop.
  class ScopedCurrent {
   public:
    explicit ScopedCurrent(RunLoop& loop);
    ~ScopedCurrent();
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

   private:
    RunLoop* outer_;
  };
  // The loop of the process's main thread (gettid() == getpid()), created
  // by whichever thread asks first; Current() on the main thread is it.
  static RunLoop& Main();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

  // Null restores the system's steady clock. The clock is borrowed. Timers
  // already scheduled keep their remaining delay on the new clock.
  void SetClock(Clock* clock);
  // The clock installed now; null for the system's.
  Clock* clock() const;
  Duration Now() const;
  // The loop's time when it last woke: taken at the start of each round and
  // again when a wait ends, so a timer, task or source callback reads the
  // time its round began (its own work aside); outside a run, the time the
  // latest one ended. A waiter's own callbacks inside its wait read the
  // time before it. Never ahead of Now() on a clock that only moves
  // forward. A load, not a clock read: for stamps taken per packet against
  // time-outs far longer than a round. Any thread may read it.
  Duration PassTime() const { return Duration(pass_time_.load(std::memory_order_relaxed)); }
  // Null restores the default ppoll() waiter. The waiter is borrowed.
  void SetWaiter(RunLoopWaiter* waiter);

  // interval 0 makes a one-shot timer. Safe to call from inside callbacks;
  // a timer added inside a callback first fires on a later pass. 0 (no
  // timer) for an empty fn.
  TimerId AddTimer(Duration delay, Duration interval, std::function<void()> fn,
                   RunLoopMode mode = RunLoopMode::kCommon);
  // Cancelling is safe from inside any callback, the timer's own included.
  void CancelTimer(TimerId id);
  // True while the timer is scheduled to fire (a one-shot timer stops being
  // active when it fires).
  bool IsTimerActive(TimerId id) const;
  // Moves the timer's next fire date to delay from now; false for an
  // unknown timer. A one-shot timer can re-arm itself this way from inside
  // its own callback.
  bool SetNextFire(TimerId id, Duration delay);
  // On the system clock the timer may fire up to leeway before its fire
  // date when the loop is awake then anyway, so that one wake serves timers
  // that fall close together; alone it still fires on its date. A
  // repeating timer keeps its schedule. A manual clock and RunUntilIdle
  // fire it on its date. False for an unknown timer.
  bool SetLeeway(TimerId id, Duration leeway);
  // True when a scheduled timer other than except fires within span from
  // now (its end included), so a caller that moves time on in big steps
  // knows whether anyone else would see the steps between.
  bool HasTimerDueWithin(Duration span, TimerId except = 0) const;

  // Thread-safe; the task runs on this loop's thread in any mode.
  void PostTask(std::function<void()> fn);
  // Thread-safe: whether a posted task waits to run.
  bool HasPendingTasks() const;
  // The earliest fire time of a scheduled timer in any mode, on the loop's
  // clock; Duration::max() when none is.
  Duration NextTimerDue() const;
  // The same, or the end of a RunFor in progress when that comes first.
  Duration NextTimerOrRunEnd() const;

  // Calls fn with FdEvents while fd is ready for events (kReadable and/or
  // kWritable); kError is always reported (a hang-up also reports kReadable
  // when reading was asked, so the reader sees end of file). The fd stays
  // the caller's. A source whose fd was closed under it (POLLNVAL) is
  // removed after its callback has been told kError. 0 (no source) for a
  // negative fd or an empty fn.
  SourceId AddFdSource(int fd, int events, std::function<void(int revents)> fn,
                       RunLoopMode mode = RunLoopMode::kCommon);
  // Changes what the source waits for; false for an unknown source.
  bool SetFdSourceEvents(SourceId id, int events);
  // Safe from inside any callback, the source's own included.
  void RemoveFdSource(SourceId id);

  // Runs until Stop() (nested runs allowed: Stop ends the innermost). On a
  // manual clock it advances the clock from timer to timer, and waits only
  // when no timer is left.
  void Run(RunLoopMode mode = RunLoopMode::kDefault);
  // Thread-safe. Ends the innermost Run/RunFor/RunUntilIdle after the
  // callback in progress; does nothing when the loop is not running.
  void Stop();
  // Runs for the given span of loop time, then returns. On a manual clock
  // it advances the clock through every due timer (those due exactly at the
  // end included) and never waits.
  void RunFor(Duration span, RunLoopMode mode = RunLoopMode::kDefault);
  // Handles what is ready now (posted tasks, timers due by the time it was
  // called, ready fds), in rounds until no task or timer is left, without
  // waiting or moving the clock.
  void RunUntilIdle(RunLoopMode mode = RunLoopMode::kDefault);
  // Runs the posted tasks, and those they post, until none is left: no
  // timer fires, no fd is looked at and the clock stays. From a callback,
  // what the callback set going (a view's posted redraw) is done before
  // the callback goes on.
  void RunPostedTasks();
  bool IsRunning() const;
  RunLoopMode CurrentMode() const;

  // Drops every timer, task and source of the calling thread's loop and
  // restores the system clock and the default waiter.
  static void ResetForTesting();

 private:
  explicit RunLoop(pid_t owner_thread);
  struct Impl;
  // Written by the loop's thread only.
  std::atomic<Duration::rep> pass_time_{0};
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
  // 0 once cancelled, or for an empty timer.
  RunLoop::TimerId id() const { return id_; }

 private:
  RunLoop* loop_ = nullptr;
  RunLoop::TimerId id_ = 0;
};

}  // namespace platform
