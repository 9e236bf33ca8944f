#include "platform/video/display_link.h"

namespace platform::video {

void DisplayLink::State::Tick() {
  std::lock_guard lock(mutex);
  if (!stopped) callback();
}

DisplayLink::DisplayLink(std::function<void()> callback) : state_(std::make_shared<State>()) {
  state_->callback = std::move(callback);
}

DisplayLink::~DisplayLink() { Stop(); }

bool DisplayLink::running() const { return thread_ != nullptr || loop_ != nullptr; }

void DisplayLink::Start() {
  if (running()) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = false;
  }
  thread_ = std::make_unique<TickThread>();
  TickThread* thread = thread_.get();
  std::shared_ptr<State> state = state_;
  thread_->Start(kInterval, [state, thread] {
    {
      std::lock_guard lock(state->mutex);
      if (state->stopped) return thread->Quit();
    }
    state->Tick();
  });
}

void DisplayLink::StartOn(RunLoop& loop) {
  if (running()) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = false;
  }
  loop_ = &loop;
  std::shared_ptr<State> state = state_;
  timer_ = loop.AddTimer(kInterval, kInterval, [state] { state->Tick(); });
}

void DisplayLink::Stop() {
  {
    // Waits for a callback running on another thread; from inside the
    // callback the lock is ours already.
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
  }
  if (loop_) {
    loop_->CancelTimer(timer_);
    loop_ = nullptr;
    timer_ = 0;
  }
  if (thread_) {
    // The last tick sees the flag and ends the thread.
    if (thread_->running()) thread_->RunOnceAndJoin();
    thread_.reset();
  }
}

}  // namespace platform::video
