#include "platform/base/tick_thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "platform/base/process_clock.h"

namespace platform {

struct TickThread::Control {
  std::mutex mu;
  std::condition_variable cv;
  std::function<void()> tick;
  RunLoop* loop = nullptr;  // under mu
  bool stepped = false;
  std::atomic<bool> quit{false};
  bool ended = false;     // under mu
  bool step = false;      // stepped: run what is due
  bool tick_now = false;  // stepped: one tick at once
  bool done = true;
  // Stepped: when the loop next has a timer due (its clock), set after each
  // step; the first tick is due at once.
  Duration next_due{0};
  // Stepped: how far this step may move the clock on by itself, running the
  // loop from timer to timer while no one else has work (now: not at all).
  Duration until{0};
  // Stepped: the CPU the stepping thread is kept on (-1: none).
  int cpu = -1;
  RunLoop::TimerId timer = 0;       // the tick's, on loop
  std::atomic<bool> waking{false};  // a wake is posted and has not run
  std::thread thread;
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
  // The attached loop's thread kept on one CPU, and the CPUs it had.
  std::atomic<int> step_cpu{-1};
  cpu_set_t step_thread_cpus;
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

// A stepped thread runs only while the stepping thread waits for it: on the
// stepping thread's CPU each hand-over is a switch there instead of a wake
// sent to another CPU, which costs several times as much.
void FollowSteppingCpu(int cpu, int* on_cpu) {
  if (cpu < 0 || cpu == *on_cpu || cpu >= CPU_SETSIZE) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof set, &set) == 0) *on_cpu = cpu;
}

void ThreadMain(std::shared_ptr<TickThread::Control> c, ManualClock* stepped_clock,
                Duration interval, std::promise<void>* ready) {
  RunLoop& loop = RunLoop::Current();
  ProcessClockView view;
  loop.SetClock(stepped_clock ? static_cast<Clock*>(stepped_clock) : &view);
  TickThread::Control* raw = c.get();
  const RunLoop::TimerId timer =
      loop.AddTimer(Duration(0), interval, [raw] { RunTick(*raw); });
  {
    std::lock_guard<std::mutex> lock(c->mu);
    c->loop = &loop;
    c->timer = timer;
  }
  ready->set_value();
  if (!stepped_clock) {
    loop.Run();
  } else {
    int on_cpu = -1;
    std::unique_lock<std::mutex> lk(c->mu);
    while (!c->quit.load(std::memory_order_acquire)) {
      c->cv.wait(lk, [&] { return c->step || c->tick_now || c->quit.load(std::memory_order_acquire); });
      const bool now = c->tick_now;
      const Duration until = c->until;
      const int cpu = c->cpu;
      c->tick_now = false;
      c->step = false;
      lk.unlock();
      FollowSteppingCpu(cpu, &on_cpu);
      if (now) RunTick(*c);
      if (!c->quit.load(std::memory_order_acquire)) loop.RunUntilIdle();
      // A whole stretch at once: the clock moves on to this loop's next
      // timer while that comes before anyone else's work.
      while (!now && !c->quit.load(std::memory_order_acquire)) {
        const Duration due = loop.NextTimerDue();
        if (due >= until || OthersGotWork()) break;
        if (due > stepped_clock->Now()) stepped_clock->Set(due);
        loop.RunUntilIdle();
      }
      const Duration next = loop.NextTimerDue();
      lk.lock();
      c->next_due = next;
      c->done = true;
      // Told after the lock is let go, so the stepper does not wake only to
      // wait for it (every wait here and there looks at its flag first).
      lk.unlock();
      c->cv.notify_all();
      lk.lock();
    }
  }
  loop.CancelTimer(timer);
  loop.SetClock(nullptr);
  std::lock_guard<std::mutex> lock(c->mu);
  c->loop = nullptr;
  c->ended = true;
  c->cv.notify_all();
}

// Whether the thread has something due at now: a timer or a posted task.
bool IsDue(TickThread::Control& c, Duration now) {
  return c.next_due <= now || c.loop->HasPendingTasks();
}

// Runs what is due on the thread, if anything, letting it go on by itself
// up to until; whether it ran.
bool StepOnce(TickThread::Control& c, Duration now, Duration until) {
  std::unique_lock<std::mutex> lk(c.mu);
  if (c.ended || !c.loop || c.quit.load(std::memory_order_acquire)) return false;
  if (!IsDue(c, now)) return false;
  c.step = true;
  c.until = until;
  c.cpu = GetRegistry().step_cpu.load(std::memory_order_relaxed);
  c.done = false;
  // Told outside the lock, as the thread tells its end of the step.
  lk.unlock();
  c.cv.notify_all();
  lk.lock();
  c.cv.wait(lk, [&] { return c.done || c.ended; });
  return true;
}

}  // namespace

TickThread::~TickThread() {
  if (!control_) return;
  if (control_->thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(control_->mu);
      control_->quit.store(true, std::memory_order_release);
      if (control_->loop && !control_->stepped) control_->loop->Stop();
      control_->cv.notify_all();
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
  std::promise<void> ready;
  std::future<void> started = ready.get_future();
  control_->thread = std::thread(ThreadMain, control_, clock, interval, &ready);
  started.wait();
  if (control_->stepped) NotifyStepper();  // its first tick is due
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
  if (control_->loop && !control_->stepped) control_->loop->Stop();
}

void TickThread::RunOnceAndJoin() {
  if (!control_ || !control_->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(control_->mu);
    if (control_->stepped) {
      control_->tick_now = true;
      control_->done = false;
      control_->cv.notify_all();
    } else if (control_->loop) {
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
  if (r.step_cpu.exchange(-1) >= 0) sched_setaffinity(r.step_thread, sizeof r.step_thread_cpus, &r.step_thread_cpus);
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
  // The loop's thread and the threads it steps take turns, never running at
  // once: kept on one CPU together, their hand-overs (tens of thousands in a
  // headless play) are switches on that CPU, not wakes sent across CPUs
  // with the thread waking also moved elsewhere each time. Threads this one
  // starts meanwhile share the CPU too; it gets its CPUs back with the
  // stepper.
  const int cpu = sched_getcpu();
  if (cpu >= 0 && cpu < CPU_SETSIZE && sched_getaffinity(0, sizeof r.step_thread_cpus, &r.step_thread_cpus) == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) r.step_cpu.store(cpu);
  }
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
  while (own_clock) {
    const Duration next = NextDue();
    const Duration limit = loop.NextTimerOrRunEnd();
    if (next == Duration::max() || next >= limit || loop.HasPendingTasks()) break;
    if (next > clock->Now()) clock->Set(next);
    RunDueWithin(limit);
  }
  {
    std::lock_guard<std::mutex> lock(r.mu);
    r.in_step_timer = false;
  }
  Rearm();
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
    if (!ran && !r.woken_in_step) break;
  }
  bool in_timer;
  {
    std::lock_guard<std::mutex> lock(r.mu);
    in_timer = r.in_step_timer;
  }
  if (!in_timer) Rearm();
}

void TickThreadStepper::Rearm() {
  Registry& r = GetRegistry();
  const Duration next = NextDue();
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
