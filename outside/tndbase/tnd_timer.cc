/*
 * Ties one timer to a run loop through the pair loop_ and id_, which Start sets and Stop clears.
 */
#include "outside/tndbase/tnd_timer.h"

#include <chrono>

TNDTimer::~TNDTimer() { Stop(); }

bool TNDTimer::Start(uint32_t interval_ms, int mode) {
  Stop();
  if (interval_ms == 0) return false;
  auto period = std::chrono::milliseconds(interval_ms);
  loop_ = &platform::RunLoop::Current();
  id_ = loop_->AddTimer(period, mode == kOnce ? platform::Duration(0) : platform::Duration(period),
                        [this] { Notify(); });
  // Each start gets a new id, so the stored leeway is set again.
  if (id_ != 0 && leeway_ > platform::Duration::zero()) loop_->SetLeeway(id_, leeway_);
  return id_ != 0;
}

void TNDTimer::Stop() {
  if (loop_ && id_) loop_->CancelTimer(id_);
  loop_ = nullptr;
  id_ = 0;
}

void TNDTimer::SetLeeway(platform::Duration leeway) {
  leeway_ = leeway;
  if (loop_ && id_) loop_->SetLeeway(id_, leeway_);
}

// Asks the loop because id_ stays set after a kOnce timer has fired.
bool TNDTimer::IsRunning() const { return loop_ && id_ && loop_->IsTimerActive(id_); }
