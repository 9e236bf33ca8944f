// A thread of its own that runs a run loop with one repeating timer (the
// audio plug-in's 1 ms threads). One registry per process, here in the
// shared base library, so a host's stepper reaches the threads that every
// bundle starts.
//
// A tick may move its own next run (SetNextTick), up to "only when woken",
// so a thread with nothing due sleeps instead of waking to find nothing;
// Wake() from any thread brings the tick on at once.
//
// Free-running, the loop keeps the process clock's time (ProcessClock) in
// real time. While a TickThreadStepper exists, every tick thread started
// runs only when the stepper moves its manual clock on: after each step
// every live thread that has something due (a timer or a posted task) runs
// it, one thread after the other; a thread with nothing due is not
// disturbed. Such a thread has no system thread of its own: the stepping
// thread runs its loop in its turn (RunLoop::Current() is that loop
// meanwhile), so no work is handed between threads and nobody is woken.
// So the ticks, and whatever else runs on those loops (a paced audio
// device), happen in one repeatable order, as fast as one core allows.
// Headless hosts and tests use it; the stepping thread is the one that
// starts and ends the tick threads.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/base/run_loop.h"

namespace platform {

class TickThread {
 public:
  // SetNextTick's "only when woken".
  static constexpr Duration kUntilWoken = Duration::max();

  TickThread() = default;
  ~TickThread();  // joins; a running thread must have been told to quit
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  // Starts the thread and returns once its loop exists. The first tick runs
  // at once (at the next step when stepped), then one every interval.
  void Start(Duration interval, std::function<void()> tick);
  // On the thread, inside a tick: the next tick runs delay after now
  // instead of one interval on (kUntilWoken: only after Wake); later ticks
  // keep the interval again from there.
  void SetNextTick(Duration delay);
  // From any thread: the tick runs as soon as the thread can run it (at
  // the next step when stepped), whatever was set for it. A wake already
  // on its way makes this one free.
  void Wake();
  // On the thread, inside a tick (or a timer of its loop): the loop ends
  // after it, and nothing else due then runs. Stepped, another thread's
  // tick may call it too: the thread ends at the next step.
  void Quit();
  // From another thread: runs one more tick on the thread now, whatever
  // the clock, then waits for the thread to end. The tick must call Quit.
  void RunOnceAndJoin();
  bool running() const;
  // The thread's loop while it runs, else null. Only for what must live on
  // it (a paced device); other threads may only post to it.
  RunLoop* loop() const;

  struct Control;

 private:
  std::shared_ptr<Control> control_;
};

class TickThreadStepper {
 public:
  // One at a time. The clock is borrowed; install it as the process clock
  // too when code on the threads reads that.
  explicit TickThreadStepper(ManualClock& clock);
  ~TickThreadStepper();
  TickThreadStepper(const TickThreadStepper&) = delete;
  TickThreadStepper& operator=(const TickThreadStepper&) = delete;

  // Keeps a timer on loop (whose clock is the stepper's, moved on by the
  // loop itself), armed for the earliest time a tick thread has something
  // due, that lets the threads run it; a wake re-arms it. When it fires,
  // the threads run from one due time to the next up to the loop's next
  // timer or the end of its run, each going on by itself (moving the
  // clock) while no one else has work before: the loop turns once for
  // many steps, and a thread's handing over comes once a stretch. For the
  // loop's own thread; the loop must outlive this.
  void Attach(RunLoop& loop);
  // Moves the clock on by span, in steps of at most 1 ms; after each step
  // every live tick thread runs what has come due.
  void RunFor(Duration span);
  // Lets every live tick thread run what is due without moving the clock.
  void RunDue();
  // The earliest clock time a live tick thread has something due (now when
  // one has a task posted); Duration::max() when none has.
  Duration NextDue() const;
  // Whether a tick thread started while this stepper exists still lives.
  bool HasThreads() const;
  // True while a stepper exists.
  static bool Active();

 private:
  void RunDueUntilTheLoopsNext(RunLoop& loop);
  // RunDue, each thread stepped free to move the clock on by itself up to
  // limit while no one else has work due before.
  void RunDueWithin(Duration limit);
  // Arms the attached loop's timer for NextDue(), or for known_next when
  // the caller has just read it and nothing ran since.
  void Rearm(std::optional<Duration> known_next = std::nullopt);
};

}  // namespace platform
