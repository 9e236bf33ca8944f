#include "platform/base/tick_thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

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
};

Registry& GetRegistry() {
  static Registry r;
  return r;
}

void RunTick(TickThread::Control& c) {
  if (!c.quit.load(std::memory_order_acquire)) c.tick();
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
  }
  ready->set_value();
  if (!stepped_clock) {
    loop.Run();
  } else {
    std::unique_lock<std::mutex> lk(c->mu);
    while (!c->quit.load(std::memory_order_acquire)) {
      c->cv.wait(lk, [&] { return c->step || c->tick_now || c->quit.load(std::memory_order_acquire); });
      const bool now = c->tick_now;
      c->tick_now = false;
      c->step = false;
      lk.unlock();
      if (now) RunTick(*c);
      if (!c->quit.load(std::memory_order_acquire)) loop.RunUntilIdle();
      lk.lock();
      c->done = true;
      c->cv.notify_all();
    }
  }
  loop.CancelTimer(timer);
  loop.SetClock(nullptr);
  std::lock_guard<std::mutex> lock(c->mu);
  c->loop = nullptr;
  c->ended = true;
  c->cv.notify_all();
}

void StepOnce(TickThread::Control& c) {
  std::unique_lock<std::mutex> lk(c.mu);
  if (c.ended || !c.loop || c.quit.load(std::memory_order_acquire)) return;
  c.step = true;
  c.done = false;
  c.cv.notify_all();
  c.cv.wait(lk, [&] { return c.done || c.ended; });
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
  r.clock = nullptr;
  r.threads.clear();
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

void TickThreadStepper::RunDue() {
  std::vector<std::shared_ptr<TickThread::Control>> live;
  {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mu);
    std::erase_if(r.threads, [](const std::weak_ptr<TickThread::Control>& w) { return w.expired(); });
    for (const auto& w : r.threads) {
      if (auto c = w.lock()) live.push_back(std::move(c));
    }
  }
  for (const auto& c : live) StepOnce(*c);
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
