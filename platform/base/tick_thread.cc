#include "platform/base/tick_thread.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/base/process_clock.h"

namespace platform {

struct TickThread::Control {
  std::mutex mu;
  std::function<void()> tick;
  RunLoop* loop = nullptr;  // under mu
  bool stepped = false;
  std::atomic<bool> quit{false};
  bool ended = false;     // under mu
  // Stepped: when the loop next has a timer due (its clock), set after each
  // step; the first tick is due at once.
  Duration next_due{0};
  RunLoop::TimerId timer = 0;       // the tick's, on loop
  std::atomic<bool> waking{false};  // a wake is posted and has not run
  std::thread thread;               // free-running only
  // Stepped, the thread is no thread of its own: the stepping thread runs
  // its loop (which this owns) in its turn, as it would have waited for it
  // anyway, so a step costs no hand-over between threads. run_mu is held
  // while anyone runs the loop (before mu).
  ManualClock* clock = nullptr;
  std::unique_ptr<RunLoop> stepped_loop;
  std::mutex run_mu;
};

namespace {

// The process clock as a run loop clock.
class ProcessClockView final : public Clock {
 public:
  Duration Now() const override { return ProcessClock().Now(); }
};

struct Registry {
  std::mutex mu;
  ManualClock* clock = nullptr;
  std::vector<std::weak_ptr<TickThread::Control>> threads;
  // The attached stepping loop and its timer; whether a RunDue is running
  // and a thread was woken during it.
  RunLoop* step_loop = nullptr;
  RunLoop::TimerId step_timer = 0;
  pid_t step_thread = 0;
  bool in_step = false;
  bool woken_in_step = false;
  bool in_step_timer = false;  // the attached loop's timer is running
};

Registry& GetRegistry() {
  static Registry r;
  return r;
}

void RunTick(TickThread::Control& c) {
  if (!c.quit.load(std::memory_order_acquire)) c.tick();
}

pid_t ThisThread() {
  thread_local const pid_t tid = gettid();
  return tid;
}

// Whether, during a step, another thread or the stepping loop was given
// work.
bool OthersGotWork() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.woken_in_step || (r.step_loop && r.step_loop->HasPendingTasks());
}

// Re-arms the attached stepping loop's timer to now, from the registry's
// state at the time (nothing when the stepper has gone).
void ArmStepTimerNow(Registry& r) {
  if (r.step_loop && r.step_timer) r.step_loop->SetNextFire(r.step_timer, Duration(0));
}

// A stepped thread has new work: the stepper must look at it soon.
void NotifyStepper() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  if (r.in_step) {
    r.woken_in_step = true;  // RunDue goes round again
    return;
  }
  if (!r.step_loop) return;
  if (ThisThread() == r.step_thread) {
    ArmStepTimerNow(r);
    return;
  }
  r.step_loop->PostTask([] {
    Registry& reg = GetRegistry();
    std::lock_guard<std::mutex> inner(reg.mu);
    if (reg.step_thread == ThisThread()) ArmStepTimerNow(reg);
  });
}

// Runs a stepped thread's step on the calling thread: the final tick when
// asked, what is due, and then on by itself up to until while no one else
// has work. Under run_mu.
void RunStep(TickThread::Control& c, bool final_tick, Duration until) {
  RunLoop& loop = *c.stepped_loop;
  RunLoop::ScopedCurrent current(loop);
  if (final_tick) RunTick(c);
  if (!c.quit.load(std::memory_order_acquire)) loop.RunUntilIdle();
  // A whole stretch at once: the clock moves on to this loop's next timer
  // while that comes before anyone else's work.
  while (!final_tick && !c.quit.load(std::memory_order_acquire)) {
    const Duration due = loop.NextTimerDue();
    if (due >= until || OthersGotWork()) break;
    if (due > c.clock->Now()) c.clock->Set(due);
    loop.RunUntilIdle();
  }
  const Duration next = loop.NextTimerDue();
  std::lock_guard<std::mutex> lock(c.mu);
  c.next_due = next;
}

// A stepped thread that was told to quit ends: its timer goes, and it is
// no longer live. Under run_mu; its loop lives as long as its control.
void EndStepped(TickThread::Control& c) {
  std::lock_guard<std::mutex> lock(c.mu);
  if (c.ended) return;
  c.stepped_loop->CancelTimer(c.timer);
  c.stepped_loop->SetClock(nullptr);
  c.loop = nullptr;
  c.ended = true;
}

void ThreadMain(std::shared_ptr<TickThread::Control> c, Duration interval, std::promise<void>* ready) {
  RunLoop& loop = RunLoop::Current();
  ProcessClockView view;
  loop.SetClock(&view);
  TickThread::Control* raw = c.get();
  const RunLoop::TimerId timer =
      loop.AddTimer(Duration(0), interval, [raw] { RunTick(*raw); });
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->loop = &loop;
    c->timer = timer;
  }
  ready->set_value();
  loop.Run();
  loop.CancelTimer(timer);
  loop.SetClock(nullptr);
  std::lock_guard<std::mutex> lock(c->mu);
  c->loop = nullptr;
  c->ended = true;
}

// Whether the thread has something due at now: a timer or a posted task.
bool IsDue(TickThread::Control& c, Duration now) {
  return c.next_due <= now || c.loop->HasPendingTasks();
}

// Runs what is due on the thread, if anything, letting it go on by itself
// up to until; whether it ran.
bool StepOnce(TickThread::Control& c, Duration now, Duration until) {
  std::lock_guard<std::mutex> run(c.run_mu);
  bool quit = false;
  {
    std::lock_guard<std::mutex> lk(c.mu);
    if (c.ended || !c.loop) return false;
    quit = c.quit.load(std::memory_order_acquire);
    if (!quit && !IsDue(c, now)) return false;
  }
  // Told to quit between its steps (by another thread's tick, say): it
  // ends here without a tick.
  if (quit) {
    EndStepped(c);
    return false;
  }
  RunStep(c, false, until);
  if (c.quit.load(std::memory_order_acquire)) EndStepped(c);
  return true;
}

}  // namespace

TickThread::~TickThread() {
  if (!control_) return;
  if (control_->stepped) {
    std::lock_guard<std::mutex> run(control_->run_mu);
    control_->quit.store(true, std::memory_order_release);
    EndStepped(*control_);
    return;
  }
  if (control_->thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(control_->mu);
      control_->quit.store(true, std::memory_order_release);
      if (control_->loop) control_->loop->Stop();
    }
    control_->thread.join();
  }
}

void TickThread::Start(Duration interval, std::function<void()> tick) {
  if (control_) return;
  control_ = std::make_shared<Control>();
  control_->tick = std::move(tick);
  ManualClock* clock = nullptr;
  {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mu);
    clock = r.clock;
    if (clock) r.threads.push_back(control_);
  }
  control_->stepped = clock != nullptr;
  if (control_->stepped) {
    Control& c = *control_;
    c.clock = clock;
    c.stepped_loop = RunLoop::CreateStepped();
    c.stepped_loop->SetClock(clock);
    Control* raw = &c;
    const RunLoop::TimerId timer = c.stepped_loop->AddTimer(Duration(0), interval, [raw] { RunTick(*raw); });
    {
      std::lock_guard<std::mutex> lock(c.mu);
      c.loop = c.stepped_loop.get();
      c.timer = timer;
    }
    NotifyStepper();  // its first tick is due
    return;
  }
  std::promise<void> ready;
  std::future<void> started = ready.get_future();
  control_->thread = std::thread(ThreadMain, control_, interval, &ready);
  started.wait();
}

void TickThread::SetNextTick(Duration delay) {
  if (!control_) return;
  // On the thread, whose loop it is: set there before the first tick.
  RunLoop* loop = control_->loop;
  (loop ? *loop : RunLoop::Current()).SetNextFire(control_->timer, delay);
}

void TickThread::Wake() {
  if (!control_) return;
  Control& c = *control_;
  if (c.waking.exchange(true, std::memory_order_acq_rel)) return;
  {
    std::lock_guard<std::mutex> lock(c.mu);
    if (!c.loop || c.quit.load(std::memory_order_acquire)) {
      c.waking.store(false, std::memory_order_release);
      return;
    }
    Control* raw = &c;
    c.loop->PostTask([raw] {
      raw->waking.store(false, std::memory_order_release);
      RunLoop::Current().SetNextFire(raw->timer, Duration(0));
    });
  }
  if (c.stepped) NotifyStepper();
}

void TickThread::Quit() {
  if (!control_) return;
  control_->quit.store(true, std::memory_order_release);
  std::lock_guard<std::mutex> lock(control_->mu);
  if (!control_->loop) return;
  // Stepped, inside its own step: the rest of the step does not run.
  if (!control_->stepped || &RunLoop::Current() == control_->loop) control_->loop->Stop();
}

void TickThread::RunOnceAndJoin() {
  if (!control_) return;
  if (control_->stepped) {
    std::lock_guard<std::mutex> run(control_->run_mu);
    {
      std::lock_guard<std::mutex> lock(control_->mu);
      if (control_->ended) return;
    }
    RunStep(*control_, true, Duration(0));
    control_->quit.store(true, std::memory_order_release);
    EndStepped(*control_);
    return;
  }
  if (!control_->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(control_->mu);
    if (control_->loop) {
      Control* raw = control_.get();
      control_->loop->PostTask([raw] { RunTick(*raw); });
    }
  }
  control_->thread.join();
}

bool TickThread::running() const {
  if (!control_) return false;
  std::lock_guard<std::mutex> lock(control_->mu);
  return control_->loop != nullptr;
}

RunLoop* TickThread::loop() const {
  if (!control_) return nullptr;
  std::lock_guard<std::mutex> lock(control_->mu);
  return control_->loop;
}

TickThreadStepper::TickThreadStepper(ManualClock& clock) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.clock = &clock;
}

TickThreadStepper::~TickThreadStepper() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  if (r.step_loop && r.step_timer) r.step_loop->CancelTimer(r.step_timer);
  r.step_loop = nullptr;
  r.step_timer = 0;
  r.step_thread = 0;
  r.clock = nullptr;
  r.threads.clear();
}

void TickThreadStepper::Attach(RunLoop& loop) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  if (r.step_loop) return;
  r.step_loop = &loop;
  r.step_thread = ThisThread();
  r.step_timer = loop.AddTimer(Duration(0), Duration(0), [this, &loop] { RunDueUntilTheLoopsNext(loop); });
}

void TickThreadStepper::RunDueUntilTheLoopsNext(RunLoop& loop) {
  Registry& r = GetRegistry();
  ManualClock* clock = nullptr;
  {
    std::lock_guard<std::mutex> lock(r.mu);
    clock = r.clock;
    r.in_step_timer = true;
  }
  // While the threads' next work comes before the loop's own next timer
  // (this one, firing, is not among them) or the end of its run, and
  // nothing else waits on the loop, the clock goes straight there: one
  // round of the loop for many steps of the threads.
  const bool own_clock = clock && loop.clock() == clock;
  RunDueWithin(own_clock ? loop.NextTimerOrRunEnd() : Duration(0));
  // The threads' next due time once they stop: the timer is armed for it.
  std::optional<Duration> next_due;
  while (own_clock) {
    const Duration next = NextDue();
    next_due = next;
    const Duration limit = loop.NextTimerOrRunEnd();
    if (next == Duration::max() || next >= limit || loop.HasPendingTasks()) break;
    if (next > clock->Now()) clock->Set(next);
    next_due.reset();
    RunDueWithin(limit);
  }
  {
    std::lock_guard<std::mutex> lock(r.mu);
    r.in_step_timer = false;
  }
  Rearm(next_due);
}

Duration TickThreadStepper::NextDue() const {
  Registry& r = GetRegistry();
  std::vector<std::shared_ptr<TickThread::Control>> live;
  Duration now{0};
  {
    std::lock_guard<std::mutex> lock(r.mu);
    if (!r.clock) return Duration::max();
    now = r.clock->Now();
    for (const auto& w : r.threads) {
      if (auto c = w.lock()) live.push_back(std::move(c));
    }
  }
  Duration next = Duration::max();
  for (const auto& c : live) {
    std::lock_guard<std::mutex> lock(c->mu);
    if (c->ended || !c->loop || c->quit.load(std::memory_order_acquire)) continue;
    next = std::min(next, IsDue(*c, now) ? now : c->next_due);
  }
  return next;
}

bool TickThreadStepper::Active() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  return r.clock != nullptr;
}

bool TickThreadStepper::HasThreads() const {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  for (const auto& w : r.threads) {
    if (!w.expired()) return true;
  }
  return false;
}

void TickThreadStepper::RunDue() { RunDueWithin(Duration(0)); }

void TickThreadStepper::RunDueWithin(Duration limit) {
  Registry& r = GetRegistry();
  // A thread's step can give another (or itself) work at the same time: go
  // round until a round runs nobody, within a bound.
  constexpr int kMaxRounds = 16;
  bool in_timer = false;
  for (int round = 0; round < kMaxRounds; ++round) {
    std::vector<std::shared_ptr<TickThread::Control>> live;
    Duration now{0};
    {
      std::lock_guard<std::mutex> lock(r.mu);
      if (!r.clock) return;
      now = r.clock->Now();
      r.in_step = true;
      r.woken_in_step = false;
      std::erase_if(r.threads, [](const std::weak_ptr<TickThread::Control>& w) { return w.expired(); });
      for (const auto& w : r.threads) {
        if (auto c = w.lock()) live.push_back(std::move(c));
      }
    }
    bool ran = false;
    for (const auto& c : live) {
      // A thread with nothing due and no quit to carry out is passed over
      // before the others' times are read: most steps run one thread of
      // several, and the last round runs none.
      {
        std::lock_guard<std::mutex> lock(c->mu);
        if (c->ended || !c->loop) continue;
        if (!c->quit.load(std::memory_order_acquire) && !IsDue(*c, now)) continue;
      }
      // Up to the first time another thread has something due.
      Duration until = limit;
      for (const auto& other : live) {
        if (other == c || until <= now) continue;
        std::lock_guard<std::mutex> lock(other->mu);
        if (other->ended || !other->loop || other->quit.load(std::memory_order_acquire)) continue;
        until = std::min(until, IsDue(*other, now) ? now : other->next_due);
      }
      ran |= StepOnce(*c, now, until);
    }
    std::lock_guard<std::mutex> lock(r.mu);
    r.in_step = false;
    in_timer = r.in_step_timer;
    if (!ran && !r.woken_in_step) break;
  }
  if (!in_timer) Rearm();
}

void TickThreadStepper::Rearm(std::optional<Duration> known_next) {
  Registry& r = GetRegistry();
  const Duration next = known_next ? *known_next : NextDue();
  std::lock_guard<std::mutex> lock(r.mu);
  if (r.step_loop && r.step_timer && r.step_thread == ThisThread()) {
    const Duration now = r.clock->Now();
    r.step_loop->SetNextFire(r.step_timer, next == Duration::max() ? next : std::max(next - now, Duration(0)));
  }
}

void TickThreadStepper::RunFor(Duration span) {
  ManualClock* clock = nullptr;
  {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mu);
    clock = r.clock;
  }
  if (!clock) return;
  if (span <= Duration(0)) {
    RunDue();
    return;
  }
  while (span > Duration(0)) {
    const Duration d = std::min<Duration>(span, std::chrono::milliseconds(1));
    clock->Advance(d);
    span -= d;
    RunDue();
  }
}

}  // namespace platform
