#include "video/common/vlx_task_thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "video/common/vlx_trace.h"

#define MODULE "common/VlxTaskThread"

namespace VLX_ {

int32_t IEvent::OnDestorySelf() {
  delete this;
  return VLX_S_OK;
}

// Timer queue.

int32_t TimerQueueBase::ScheduleTimer(ITimerHandler* handler, void* arg, const CCmTimeValue& interval,
                                      unsigned long count) {
  if (handler == nullptr) {
    VLX_ASSERT_TRACE(MODULE, "(aEh)");
    return VLX_E_FAIL;
  }
  if (!(interval > CCmTimeValue::s_tvZero || count == 1)) {
    VLX_ASSERT_TRACE(MODULE, "(aInterval > CCmTimeValue::s_tvZero || aCount == 1)");
    return VLX_E_FAIL;
  }
  CCmTimeValue earliest;
  const bool had_timer = m_pObserver == nullptr || GetEarliestTime_l(earliest) == 0;
  CNode node;
  node.m_pEh = handler;
  node.m_pToken = arg;
  node.m_tvExpired = CCmTimeValue::Now() + interval;
  node.m_tvInterval = interval;
  node.m_dwCount = count == 0 ? -1 : static_cast<int32_t>(count);
  const int replaced = PushNode_l(node);
  if (!had_timer) m_pObserver->OnObserve("TimerQueue", nullptr);
  return replaced == 1 ? VLX_E_FAIL : VLX_S_OK;
}

int32_t TimerQueueBase::CancelTimer(ITimerHandler* handler) {
  if (handler == nullptr) {
    VLX_ASSERT_TRACE(MODULE, "(aEh)");
    return VLX_E_FAIL;
  }
  return EraseNode_l(handler) == 0 ? VLX_S_OK : VLX_E_FAIL;
}

CCmTimeValue TimerQueueBase::GetEarliestTime() {
  CCmTimeValue earliest;
  return GetEarliestTime_l(earliest) == 0 ? earliest : CCmTimeValue::s_tvMax;
}

int32_t TimerQueueBase::CheckExpire(CCmTimeValue* remain) {
  const CCmTimeValue now = CCmTimeValue::Now();
  int32_t calls = 0;
  CCmTimeValue earliest;
  if (GetEarliestTime_l(earliest) != 0) {
    if (remain != nullptr) *remain = CCmTimeValue::s_tvMax;
    return 0;
  }
  for (;;) {
    if (earliest > now) {
      if (remain != nullptr) *remain = earliest - now;
      return calls;
    }
    CNode node;
    if (PopFirstNode_l(node) != 0) VLX_ASSERT_TRACE(MODULE, "nRet == 0");
    if (node.m_dwCount != -1) --node.m_dwCount;
    if ((node.m_dwCount == -1 || node.m_dwCount > 0) && node.m_tvInterval > CCmTimeValue::s_tvZero) {
      // Periods missed while the thread was busy are skipped.
      do {
        node.m_tvExpired += node.m_tvInterval;
      } while (node.m_tvExpired <= now);
      RePushNode_l(node);
    }
    if (node.m_pEh == nullptr) {
      VLX_ASSERT_TRACE(MODULE, "(pEh)");
      return VLX_E_POINTER;
    }
    node.m_pEh->OnTimeout(now, node.m_pToken);
    ++calls;
    if (GetEarliestTime_l(earliest) != 0) {
      if (remain != nullptr) *remain = CCmTimeValue::s_tvMax;
      return calls;
    }
  }
}

int TimerQueueOrderedList::PushNode_l(const CNode& node) {
  bool found = false;
  for (auto it = m_Nodes.begin(); it != m_Nodes.end();) {
    if (it->m_pEh != node.m_pEh) {
      ++it;
      continue;
    }
    if (found) VLX_ASSERT_TRACE(MODULE, "!bFoundEqual");
    found = true;
    it = m_Nodes.erase(it);
  }
  RePushNode_l(node);
  return found ? 1 : 0;
}

int TimerQueueOrderedList::RePushNode_l(const CNode& node) {
  auto it = std::find_if(m_Nodes.begin(), m_Nodes.end(),
                         [&](const CNode& n) { return !(n.m_tvExpired < node.m_tvExpired); });
  m_Nodes.insert(it, node);
  return 0;
}

int TimerQueueOrderedList::EraseNode_l(ITimerHandler* handler) {
  auto it = std::find_if(m_Nodes.begin(), m_Nodes.end(), [&](const CNode& n) { return n.m_pEh == handler; });
  if (it == m_Nodes.end()) return 1;
  m_Nodes.erase(it);
  return 0;
}

int TimerQueueOrderedList::PopFirstNode_l(CNode& node) {
  if (m_Nodes.empty()) {
    VLX_ASSERT_TRACE(MODULE, "(!m_Nodes.empty())");
    return -1;
  }
  node = m_Nodes.front();
  m_Nodes.pop_front();
  return 0;
}

int TimerQueueOrderedList::GetEarliestTime_l(CCmTimeValue& time) {
  if (m_Nodes.empty()) return -1;
  time = m_Nodes.front().m_tvExpired;
  return 0;
}

// Event queue.

namespace {

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A thread that blocks on the queue's lock sleeps, and its wake-up costs
// both sides a system call and a switch, many times what a post or a pop
// holds the lock for. So a thread that finds the lock held tries again for
// a short while before it blocks; bounded in real time, so a holder that
// lost its core is not waited for.
constexpr auto kLockSpin = std::chrono::microseconds(2);

class SpinningGuard {
 public:
  explicit SpinningGuard(CVlxMutex& mutex) : m_mutex(mutex) {
    if (m_mutex.TryLock() == VLX_S_OK) return;
    const auto until = std::chrono::steady_clock::now() + kLockSpin;
    for (int i = 1;; ++i) {
      CpuRelax();
      if (m_mutex.TryLock() == VLX_S_OK) return;
      if (i % 16 == 0 && std::chrono::steady_clock::now() >= until) break;
    }
    m_bLocked = m_mutex.Lock() == VLX_S_OK;
  }
  ~SpinningGuard() {
    if (m_bLocked) m_mutex.UnLock();
  }
  SpinningGuard(const SpinningGuard&) = delete;
  SpinningGuard& operator=(const SpinningGuard&) = delete;

 private:
  CVlxMutex& m_mutex;
  bool m_bLocked = true;
};

}  // namespace

int32_t EventQueueBase::PostEvent(IEvent* event) {
  std::list<IEvent*> none;
  return PostEventWithNode(event, none);
}

int32_t EventQueueBase::PostEventWithNode(IEvent* event, std::list<IEvent*>& nodes) {
  if (event == nullptr) {
    VLX_ASSERT_TRACE(MODULE, "(aEvent)");
    return VLX_E_FAIL;
  }
  if (m_bIsStopped) {
    VLX_WARNING_TRACE("EventQueueBase::PostEvent, has been stopped.");
    event->OnDestorySelf();
    return VLX_E_FAIL;
  }
  if (nodes.empty()) {
    m_Events.push_back(event);
  } else {
    m_Events.splice(m_Events.end(), nodes, nodes.begin());
    m_Events.back() = event;
  }
  ++m_dwSize;
  return VLX_S_OK;
}

int32_t EventQueueBase::SendEvent(IEvent*) { return -1; }

EventQueueBase::~EventQueueBase() { DestoryPendingEvents(); }

int32_t EventQueueBase::PopPendingEvents(std::list<IEvent*>& out, unsigned long maxCount, unsigned long* remaining) {
  if (!out.empty()) VLX_ASSERT_TRACE(MODULE, "aEvents.empty()");
  if (maxCount == 0) VLX_ASSERT_TRACE(MODULE, "aMaxCount > 0");
  if (m_dwSize == 0) return VLX_E_FAIL;
  if (maxCount < m_dwSize) {
    auto end = m_Events.begin();
    std::advance(end, maxCount);
    out.splice(out.end(), m_Events, m_Events.begin(), end);
    m_dwSize -= maxCount;
  } else {
    out.splice(out.end(), m_Events);
    m_dwSize = 0;
  }
  if (remaining != nullptr) *remaining = m_dwSize;
  return VLX_S_OK;
}

int32_t EventQueueBase::PopOnePendingEvent(IEvent*& event, unsigned long* remaining) {
  if (event != nullptr) VLX_ASSERT_TRACE(MODULE, "!aEvent");
  if (m_dwSize == 0) return VLX_E_FAIL;
  event = m_Events.front();
  m_Events.pop_front();
  --m_dwSize;
  if (remaining != nullptr) *remaining = m_dwSize;
  return VLX_S_OK;
}

int32_t EventQueueBase::ProcessOneEvent(IEvent* event) {
  if (event == nullptr) {
    VLX_ASSERT_TRACE(MODULE, "(aEvent)");
    return VLX_E_FAIL;
  }
  event->OnEventFire();
  event->OnDestorySelf();
  return VLX_S_OK;
}

int32_t EventQueueBase::ProcessEvents(const std::list<IEvent*>& events) {
  for (IEvent* e : events) ProcessOneEvent(e);
  return VLX_S_OK;
}

void EventQueueBase::DestoryPendingEvents() {
  std::list<IEvent*> events;
  events.swap(m_Events);
  m_dwSize = 0;
  for (IEvent* e : events) e->OnDestorySelf();
}

int32_t EventQueueUsingConditionVariable::PostEvent(IEvent* event) {
  std::list<IEvent*> fresh;
  if (event != nullptr && m_nSpareNodes.load(std::memory_order_relaxed) == 0) fresh.push_back(nullptr);
  int32_t rv;
  bool waiting;
  {
    SpinningGuard guard(m_Mutex);
    rv = EventQueueBase::PostEventWithNode(event, fresh.empty() ? m_SpareNodes : fresh);
    m_nSpareNodes.store(m_SpareNodes.size(), std::memory_order_relaxed);
    waiting = m_nWaiters > 0;
  }
  if (rv != VLX_S_OK) return rv;
  if (waiting) m_Condition.Signal();
  return VLX_S_OK;
}

int32_t EventQueueUsingConditionVariable::PopOrWaitPendingEvents(std::list<IEvent*>& out,
                                                                 const CCmTimeValue* timeout,
                                                                 unsigned long maxCount) {
  std::list<IEvent*> none;
  return PopOrWaitPendingEvents(out, timeout, maxCount, none);
}

int32_t EventQueueUsingConditionVariable::PopOrWaitPendingEvents(std::list<IEvent*>& out,
                                                                 const CCmTimeValue* timeout,
                                                                 unsigned long maxCount,
                                                                 std::list<IEvent*>& spent) {
  SpinningGuard guard(m_Mutex);
  if (!spent.empty() && m_SpareNodes.size() < kMaxSpareNodes) {
    auto end = spent.begin();
    std::advance(end, std::min(spent.size(), kMaxSpareNodes - m_SpareNodes.size()));
    m_SpareNodes.splice(m_SpareNodes.end(), spent, spent.begin(), end);
    m_nSpareNodes.store(m_SpareNodes.size(), std::memory_order_relaxed);
  }
  if (m_dwSize == 0) {
    ++m_nWaiters;
    const int32_t rv = m_Condition.Wait(timeout);
    --m_nWaiters;
    if (rv != VLX_S_OK && rv != VLX_E_TIMEOUT) {
      VLX_ERROR_TRACE("EventQueueUsingConditionVariable::PopOrWaitPendingEvents, m_Events is not empty. nSize="
                      << m_dwSize << " rv=" << rv);
    }
  }
  return PopPendingEvents(out, maxCount, nullptr);
}

void EventQueueUsingConditionVariable::SetStopped() {
  CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
  m_bIsStopped = true;
}

void EventQueueUsingConditionVariable::DestoryPendingEventsLocked() {
  std::list<IEvent*> events;
  {
    CVlxMutexGuardT<CVlxMutex> guard(m_Mutex);
    events.swap(m_Events);
    m_dwSize = 0;
  }
  for (IEvent* e : events) e->OnDestorySelf();
}

// Threads.

int32_t BaseThread::Create(unsigned long type, unsigned long flag) {
  VLX_INFO_TRACE("BaseThread::Create, aType=" << type << " aFlag=" << flag);
  if (flag != TF_JOINABLE && flag != TF_DETACHED) {
    VLX_ASSERT_TRACE(MODULE, "(aFlag == TF_JOINABLE || aFlag == TF_DETACHED)");
    return -1;
  }
  m_dwType = type;
  m_dwFlag = flag;
  if (m_pEvent4Start != nullptr) {
    VLX_ASSERT_TRACE(MODULE, "!m_pEvent4Start");
    delete m_pEvent4Start;
  }
  m_pEvent4Start = new ComEvent(false, false);
  pthread_attr_t attr;
  int err = pthread_attr_init(&attr);
  if (err != 0) {
    VLX_ERROR_TRACE("BaseThread::Create, pthread_attr_init() failed! err=" << err);
    delete m_pEvent4Start;
    m_pEvent4Start = nullptr;
    return VLX_E_FAIL;
  }
  err = pthread_attr_setdetachstate(&attr, flag == TF_DETACHED ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
  if (err != 0) {
    VLX_ERROR_TRACE("BaseThread::Create, pthread_attr_setdetachstate() failed! err=" << err);
  } else {
    err = pthread_create(&m_Handle, &attr, &BaseThread::ThreadProc, this);
    if (err != 0) VLX_ERROR_TRACE("BaseThread::Create, pthread_create() failed! err=" << err);
  }
  pthread_attr_destroy(&attr);
  if (err != 0) {
    delete m_pEvent4Start;
    m_pEvent4Start = nullptr;
    return VLX_E_FAIL;
  }
  m_Tid = static_cast<long>(m_Handle);
  m_pEvent4Start->Wait(nullptr);  // OnThreadInit has run
  delete m_pEvent4Start;
  m_pEvent4Start = nullptr;
  return VLX_S_OK;
}

void* BaseThread::ThreadProc(void* arg) {
  auto* thread = static_cast<BaseThread*>(arg);
  if (thread == nullptr) {
    VLX_ASSERT_TRACE(MODULE, "(pThread)");
    return nullptr;
  }
  thread->OnThreadInit();
  if (thread->m_pEvent4Start != nullptr) {
    thread->m_pEvent4Start->Signal();
  } else {
    VLX_ASSERT_TRACE(MODULE, "pThread->m_pEvent4Start");
  }
  thread->OnThreadRun();
  return nullptr;
}

int32_t BaseThread::Join() {
  // No thread to wait for: joining a handle never made would crash.
  const int err = m_Tid == -1 ? ESRCH : pthread_join(m_Handle, nullptr);
  if (err != 0) {
    VLX_ERROR_TRACE("BaseThread::Join, pthread_join() failed! err=" << err);
    return VLX_E_FAIL;
  }
  return VLX_S_OK;
}

int32_t BaseThread::Terminate() { return m_Tid == -1 ? ESRCH : pthread_cancel(m_Handle); }

int32_t BaseThread::Destory() {
  VLX_INFO_TRACE("BaseThread::Destory");
  delete this;
  return VLX_S_OK;
}

ComTaskThread::~ComTaskThread() { delete m_pTimerQueue; }

void ComTaskThread::OnThreadInit() {
  if (m_pTimerQueue != nullptr) {
    VLX_ASSERT_TRACE(MODULE, "!m_pTimerQueue");
    delete m_pTimerQueue;
  }
  m_pTimerQueue = new TimerQueueOrderedList(nullptr);
  m_bStopFlag = false;
}

void ComTaskThread::OnThreadRun() {
  VLX_INFO_TRACE("ComTaskThread::OnThreadRun, Begin.");
  // The list nodes of the batch that fired go back to the queue with the
  // next pop: a post then allocates nothing.
  std::list<IEvent*> batch;
  std::list<IEvent*> spent;
  while (!m_bStopFlag) {
    CCmTimeValue remain = CCmTimeValue::s_tvMax;
    m_pTimerQueue->CheckExpire(&remain);
    const CCmTimeValue* limit = remain == CCmTimeValue::s_tvMax ? nullptr : &remain;
    batch.clear();  // what the queue did not keep
    if (m_EventQueue.PopOrWaitPendingEvents(batch, limit, 5, spent) == VLX_S_OK) {
      for (IEvent* e : batch) EventQueueBase::ProcessOneEvent(e);
      spent.swap(batch);
    }
  }
  m_EventQueue.DestoryPendingEventsLocked();
  VLX_INFO_TRACE("ComTaskThread::OnThreadRun, End.");
}

int32_t ComTaskThread::Stop(CCmTimeValue*) {
  VLX_INFO_TRACE("ComTaskThread::Stop");
  if (m_EventQueue.PostEvent(new StopThreadEvent(this)) != VLX_S_OK) {
    VLX_ERROR_TRACE("ComTaskThread::Stop, PostEvent Failed");
  }
  m_EventQueue.SetStopped();
  return VLX_S_OK;
}

int32_t StopThreadEvent::OnEventFire() {
  m_pThread->m_bStopFlag = true;
  return VLX_S_OK;
}

}  // namespace VLX_
