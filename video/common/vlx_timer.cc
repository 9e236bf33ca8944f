#include "video/common/vlx_timer.h"

#include <memory>

#include "video/common/vlx_trace.h"

#define MODULE "common/VlxTimer"

std::atomic<int32_t> CVlxTimer::slRef{0};

CVlxTimer::CVlxTimer() {
  int32_t count;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    count = ++slRef;
  }
  VLX_INFO_TRACE("CVlxTimer::CVlxTimer(),lref=" << count << ",this=" << static_cast<void*>(this));
}

CVlxTimer::~CVlxTimer() {
  Cancel();
  int32_t count;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    count = --slRef;
  }
  VLX_INFO_TRACE("CVlxTimer::~CVlxTimer(),lref=" << count << ",this=" << static_cast<void*>(this));
}

int32_t CVlxTimer::Schedule(CVlxTimerSink* sink, const VLX_::CCmTimeValue& interval, unsigned long) {
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(MODULE, "(pSink)");
    return VLX_E_POINTER;
  }
  m_pSink = sink;
  if (m_Timer == 0) {
    // Millisecond resolution, truncated.
    const int64_t ms = static_cast<int64_t>(interval.GetSec()) * 1000 + interval.GetUsec() / 1000;
    const platform::Duration period = std::chrono::milliseconds(ms);
    platform::RunLoop& loop = platform::RunLoop::Current();
    // The id is known only once the loop made the timer, before it can fire.
    auto id = std::make_shared<platform::RunLoop::TimerId>(0);
    *id = loop.AddTimer(period, period, [this, id] { OnTimeout(*id, this); }, platform::RunLoopMode::kCommon);
    if (*id == 0) {
      // A timer that never fires is no success.
      VLX_ERROR_TRACE("CVlxTimer::Schedule, no run-loop timer,this=" << static_cast<void*>(this));
      return VLX_E_FAIL;
    }
    m_Timer = *id;
    m_pLoop = &loop;
    if (m_Leeway > platform::Duration::zero()) loop.SetLeeway(m_Timer, m_Leeway);
  }
  m_bScheduled = true;
  return VLX_S_OK;
}

int32_t CVlxTimer::Cancel() {
  if (m_bScheduled) {
    if (m_Timer != 0) m_pLoop->CancelTimer(m_Timer);
    m_Timer = 0;
    m_pLoop = nullptr;
  }
  m_bScheduled = false;
  return VLX_S_OK;
}

void CVlxTimer::SetLeeway(const VLX_::CCmTimeValue& leeway) {
  m_Leeway = std::chrono::microseconds(leeway.GetTotalInUsec());
  if (m_Timer != 0) m_pLoop->SetLeeway(m_Timer, m_Leeway);
}

void CVlxTimer::Tick(platform::RunLoop::TimerId fired) {
  if (m_pSink != nullptr && fired != 0 && fired == m_Timer) m_pSink->OnTimer(this);
}

void OnTimeout(platform::RunLoop::TimerId fired, void* info) {
  auto* timer = static_cast<CVlxTimer*>(info);
  if (timer != nullptr) timer->Tick(fired);
}
