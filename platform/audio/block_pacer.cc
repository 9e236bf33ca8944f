#include "platform/audio/block_pacer.h"

#include <future>
#include <utility>

namespace platform::audio {

BlockPacer::BlockPacer(RunLoop* loop, uint32_t sample_rate, size_t block_frames, std::function<void()> tick)
    : outside_loop_(loop), rate_(sample_rate ? sample_rate : 1), block_frames_(block_frames ? block_frames : 1),
      tick_(std::move(tick)) {
  gate_->pacer = this;
}

BlockPacer::~BlockPacer() {
  {
    std::lock_guard lock(gate_->mu);
    gate_->pacer = nullptr;
  }
  Stop();
}

void BlockPacer::SetHeld(bool held) {
  std::lock_guard lock(gate_->mu);
  if (gate_->held == held) return;
  gate_->held = held;
  if (gate_->loop == nullptr) return;  // Start reads it
  gate_->loop->PostTask([gate = gate_, held] {
    std::lock_guard lock(gate->mu);
    if (gate->pacer != nullptr && gate->held == held) gate->pacer->ApplyHeld(held);
  });
}

// Under the gate's lock, on its loop: a loop there means the pacer runs.
void BlockPacer::ApplyHeld(bool held) {
  RunLoop* loop = gate_->loop;
  if (loop == nullptr) return;
  if (held && timer_ != 0) {
    loop->CancelTimer(timer_);
    timer_ = 0;
  } else if (!held && timer_ == 0) {
    Arm(*loop);
  }
}

Duration BlockPacer::TimeOf(uint64_t blocks) const {
  // Whole seconds and the remainder apart, so the product cannot overflow.
  uint64_t frames = blocks * block_frames_;
  uint64_t secs = frames / rate_, rest = frames % rate_;
  return Duration(static_cast<Duration::rep>(secs * 1000000000ull + rest * 1000000000ull / rate_));
}

void BlockPacer::Arm(RunLoop& loop) {
  start_ = loop.Now();
  blocks_ = 0;
  timer_ = loop.AddTimer(TimeOf(1), Duration(0), [this, &loop] { Fire(loop); });
}

void BlockPacer::Fire(RunLoop& loop) {
  tick_();
  if (timer_ == 0) return;  // stopped inside the tick
  ++blocks_;
  Duration now = loop.Now();
  Duration next = start_ + TimeOf(blocks_ + 1);
  if (now - (start_ + TimeOf(blocks_)) > TimeOf(1)) {  // fell behind: start over
    start_ = now;
    blocks_ = 0;
    next = now + TimeOf(1);
  }
  loop.SetNextFire(timer_, next - now);
}

void BlockPacer::Start() {
  if (running_) return;
  running_ = true;
  if (outside_loop_) {
    std::lock_guard lock(gate_->mu);
    gate_->loop = outside_loop_;
    if (!gate_->held) Arm(*outside_loop_);
    return;
  }
  std::promise<RunLoop*> ready;
  std::future<RunLoop*> loop = ready.get_future();
  stop_posted_ = std::promise<void>();
  thread_ = std::thread([this, &ready, posted = stop_posted_.get_future()] {
    RunLoop& own = RunLoop::Current();
    {
      std::lock_guard lock(gate_->mu);
      gate_->loop = &own;
      if (!gate_->held) Arm(own);
    }
    ready.set_value(&own);
    own.Run();
    own.CancelTimer(timer_);
    // The loop goes with the thread: not while Stop still posts to it.
    posted.wait();
  });
  thread_loop_ = loop.get();
}

void BlockPacer::Stop() {
  if (!running_) return;
  running_ = false;
  {
    // Changes still queued find it stopped; later ones queue nowhere.
    std::lock_guard lock(gate_->mu);
    gate_->loop = nullptr;
  }
  if (outside_loop_) {
    outside_loop_->CancelTimer(timer_);
    timer_ = 0;
    return;
  }
  RunLoop* own = thread_loop_;
  own->PostTask([own] { own->Stop(); });
  stop_posted_.set_value();
  thread_.join();
  timer_ = 0;
  thread_loop_ = nullptr;
}

}  // namespace platform::audio
