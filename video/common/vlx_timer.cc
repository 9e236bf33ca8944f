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

int32_t CVlxTimer::Prepare(CVlxTimerSink* sink, const VLX_::CCmTimeValue& interval) {
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(MODULE, "(pSink)");
    return VLX_E_POINTER;
  }
  m_pSink = sink;
  if (m_Timer == 0 && !m_bGrid) {
    // Millisecond resolution, truncated.
    const int64_t ms = static_cast<int64_t>(interval.GetSec()) * 1000 + interval.GetUsec() / 1000;
    m_Period = std::chrono::milliseconds(ms);
    auto anchor = std::make_shared<Anchor>();
    anchor->timer = this;
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    m_pGridLoop = &platform::RunLoop::Current();
    m_Owner = pthread_self();
    m_Origin = m_pGridLoop->Now();
    m_bGrid = true;
    m_pAnchor = std::move(anchor);
  }
  return VLX_S_OK;
}

void CVlxTimer::Arm(platform::Duration delay) {
  platform::RunLoop& loop = *m_pGridLoop;
  // The id is known only once the loop made the timer, before it can fire.
  auto id = std::make_shared<platform::RunLoop::TimerId>(0);
  *id = loop.AddTimer(delay, m_Period, [this, id] { OnTimeout(*id, this); }, platform::RunLoopMode::kCommon);
  if (*id == 0) return;
  m_Timer = *id;
  m_pLoop = &loop;
  if (m_Leeway > platform::Duration::zero()) loop.SetLeeway(m_Timer, m_Leeway);
  m_bScheduled = true;
}

int32_t CVlxTimer::Schedule(CVlxTimerSink* sink, const VLX_::CCmTimeValue& interval, unsigned long) {
  const int32_t r = Prepare(sink, interval);
  if (r != VLX_S_OK) return r;
  if (m_Timer == 0) {
    // A suspended timer goes on on its grid; a new one ticks a period from now.
    if (m_Period > platform::Duration::zero()) {
      ResumeHere();
    } else {
      Arm(m_Period);
    }
    if (m_Timer == 0) {
      // A timer that never fires is no success.
      VLX_ERROR_TRACE("CVlxTimer::Schedule, no run-loop timer,this=" << static_cast<void*>(this));
      DropGrid();
      return VLX_E_FAIL;
    }
  }
  return VLX_S_OK;
}

int32_t CVlxTimer::ScheduleSuspended(CVlxTimerSink* sink, const VLX_::CCmTimeValue& interval) {
  return Prepare(sink, interval);
}

void CVlxTimer::DropGrid() {
  std::shared_ptr<Anchor> anchor;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    anchor = m_pAnchor;
  }
  if (anchor != nullptr) {
    // Waits for a posted arming that runs now, which still reads the grid;
    // a later one finds no timer.
    std::lock_guard<std::mutex> guard(anchor->mutex);
    anchor->timer = nullptr;
  }
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  m_pAnchor.reset();
  m_bGrid = false;
  m_pGridLoop = nullptr;
}

int32_t CVlxTimer::Cancel() {
  // The grid first: an arming posted from another thread is over or turned
  // away before the run-loop timer goes, so none is left armed.
  DropGrid();
  Suspend();
  return VLX_S_OK;
}

void CVlxTimer::Suspend() {
  if (m_Timer != 0) m_pLoop->CancelTimer(m_Timer);
  m_Timer = 0;
  m_pLoop = nullptr;
  m_bScheduled = false;
  m_bSkipping = false;
}

void CVlxTimer::Resume() {
  if (m_bScheduled && !m_bSkipping) return;
  std::shared_ptr<Anchor> anchor;
  platform::RunLoop* loop = nullptr;
  pthread_t owner;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
    owner = m_Owner;
    anchor = m_pAnchor;
    loop = m_pGridLoop;
  }
  if (pthread_equal(pthread_self(), owner)) {
    ResumeHere();
    return;
  }
  if (anchor == nullptr || loop == nullptr || anchor->posted.exchange(true)) return;
  loop->PostTask([anchor] {
    std::lock_guard<std::mutex> guard(anchor->mutex);
    anchor->posted = false;
    if (anchor->timer == nullptr) return;
    anchor->timer->ResumeHere();
  });
}

void CVlxTimer::ResumeHere() {
  // Skipping: ticks again from the next date of the grid.
  if (m_bSkipping) Suspend();
  if (!m_bGrid || m_Timer != 0 || m_Period <= platform::Duration::zero()) return;
  // The first date on the grid after now.
  const platform::Duration since = m_pGridLoop->Now() - m_Origin;
  const platform::Duration next = m_Origin + m_Period * (since / m_Period + 1);
  Arm(next - m_pGridLoop->Now());
}

void CVlxTimer::SkipFor(platform::Duration delay) {
  if (!m_bGrid || m_Timer == 0 || m_Period <= platform::Duration::zero() || delay <= m_Period) return;
  // The first date on the grid at or after now + delay.
  const platform::Duration now = m_pGridLoop->Now();
  const platform::Duration since = now + delay - m_Origin;
  const platform::Duration next = m_Origin + m_Period * ((since + m_Period - platform::Duration(1)) / m_Period);
  Suspend();
  Arm(next - now);
  m_bSkipping = m_Timer != 0;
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
