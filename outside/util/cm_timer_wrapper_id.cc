#include "outside/util/cm_timer_wrapper_id.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "outside/util/cm_error.h"
#include "platform/base/run_loop.h"

// Shared by the wrapper and its loop callback, so neither outlives the
// other's view of it. fire_mu is recursive: a sink may cancel or reschedule
// from inside OnTimer.
struct CCmTimerWrapperID::State {
  std::recursive_mutex fire_mu;
  bool active = true;  // under fire_mu
  CCmTimerWrapperID* owner = nullptr;
  CCmTimerWrapperIDSink* sink = nullptr;
  unsigned remaining = 0;  // 0: until cancelled
  platform::RunLoop* loop = nullptr;
  std::thread::id loop_thread;
  platform::RunLoop::TimerId id = 0;
};

namespace {

void Fire(std::shared_ptr<CCmTimerWrapperID::State> s) {
  std::lock_guard<std::recursive_mutex> lock(s->fire_mu);
  if (!s->active) {
    // Cancelled from another thread: drop the loop entry from its own thread.
    s->loop->CancelTimer(s->id);
    return;
  }
  if (s->remaining > 0 && --s->remaining == 0) {
    s->active = false;
    s->loop->CancelTimer(s->id);
  }
  s->sink->OnTimer(s->owner);
}

}  // namespace

CCmTimerWrapperID::CCmTimerWrapperID() = default;

CCmTimerWrapperID::~CCmTimerWrapperID() { Cancel(); }

int CCmTimerWrapperID::Schedule(CCmTimerWrapperIDSink* aSink, const CCmTimeValue& aInterval,
                                unsigned aCount) {
  if (aSink == nullptr || aInterval.GetTotalInUsec() <= 0) return CM_ERROR_FAILURE;
  Cancel();
  auto s = std::make_shared<State>();
  s->owner = this;
  s->sink = aSink;
  s->remaining = aCount;
  s->loop = &platform::RunLoop::Current();
  s->loop_thread = std::this_thread::get_id();
  const auto period = std::chrono::microseconds(aInterval.GetTotalInUsec());
  // The loop entry keeps the state: cancelled from another thread, it
  // outlives the wrapper until it next comes due and removes itself.
  {
    std::lock_guard<std::recursive_mutex> lock(s->fire_mu);
    s->id = s->loop->AddTimer(period, period, [s] { Fire(s); });
  }
  m_pState = std::move(s);
  return CM_OK;
}

int CCmTimerWrapperID::Cancel(bool) {
  std::shared_ptr<State> s = std::move(m_pState);
  if (!s) return CM_OK;
  std::lock_guard<std::recursive_mutex> lock(s->fire_mu);
  s->active = false;
  if (std::this_thread::get_id() == s->loop_thread) s->loop->CancelTimer(s->id);
  return CM_OK;
}
