// Task threads: a worker that runs its due timers, then up to five posted
// events, and sleeps until the next post or the next due timer, until it
// is told to stop. Events are posted from any thread, owned by the queue
// once posted and deleted after they fired or were dropped. The timer queue
// has no lock: schedule and cancel only on the thread itself (from an event
// or a timer handler); the thread does not hear of a timer added elsewhere.
// Timer times are on the process clock (platform::ProcessClock).
//
// Lifecycle: Create (returns once OnThreadInit ran on the new thread),
// Stop (posts the stop and closes the queue; does not wait), Join, Destory.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>

#include "video/common/vlx_task_base.h"

namespace VLX_ {

class IEvent {
 public:
  virtual int32_t OnEventFire() = 0;
  virtual int32_t OnDestorySelf();  // deletes the event
  virtual ~IEvent() = default;
};

class ITimerHandler {
 public:
  virtual int32_t OnTimeout(const CCmTimeValue& now, void* arg) = 0;
  virtual ~ITimerHandler() = default;
};

// Told when a timer queue gets its first timer.
class IObserver {
 public:
  virtual void OnObserve(const char* topic, void* data) = 0;

 protected:
  ~IObserver() = default;
};

class ITimerQueue {
 public:
  // count 0: until cancelled. An interval not above zero only with count 1.
  virtual int32_t ScheduleTimer(ITimerHandler* handler, void* arg, const CCmTimeValue& interval,
                                unsigned long count) = 0;
  virtual int32_t CancelTimer(ITimerHandler* handler) = 0;
  virtual ~ITimerQueue() = default;
};

class IEventQueue {
 public:
  virtual int32_t PostEvent(IEvent* event) = 0;
  virtual int32_t SendEvent(IEvent* event) = 0;
  virtual unsigned long GetPendingEventsCount() = 0;
  virtual ~IEventQueue() = default;
};

class TimerQueueBase : public ITimerQueue {
 public:
  struct CNode {
    ITimerHandler* m_pEh = nullptr;
    void* m_pToken = nullptr;
    CCmTimeValue m_tvExpired;  // absolute
    CCmTimeValue m_tvInterval;
    int32_t m_dwCount = 0;  // firings left, -1 for no end
  };

  explicit TimerQueueBase(IObserver* observer) : m_pObserver(observer) {}
  // VLX_E_FAIL also when the handler was scheduled already: its node is
  // then replaced by the new one.
  int32_t ScheduleTimer(ITimerHandler* handler, void* arg, const CCmTimeValue& interval,
                        unsigned long count) override;
  int32_t CancelTimer(ITimerHandler* handler) override;
  ~TimerQueueBase() override = default;

  // Calls every due handler once, with the time read on entry; a periodic
  // one comes back at its next period after now (missed ones are skipped).
  // remain: the time to the next expiry, s_tvMax for none. The number of
  // handlers called.
  int32_t CheckExpire(CCmTimeValue* remain);
  CCmTimeValue GetEarliestTime();

 protected:
  virtual int PushNode_l(const CNode& node) = 0;  // 1 when it replaced one
  virtual int EraseNode_l(ITimerHandler* handler) = 0;
  virtual int RePushNode_l(const CNode& node) = 0;
  virtual int PopFirstNode_l(CNode& node) = 0;
  virtual int GetEarliestTime_l(CCmTimeValue& time) = 0;

  IObserver* m_pObserver;
};

// Nodes in ascending expiry order; a node goes before those of the same
// expiry.
class TimerQueueOrderedList : public TimerQueueBase {
 public:
  explicit TimerQueueOrderedList(IObserver* observer) : TimerQueueBase(observer) {}
  int EnsureSorted() { return 0; }

 protected:
  int PushNode_l(const CNode& node) override;
  int EraseNode_l(ITimerHandler* handler) override;
  int RePushNode_l(const CNode& node) override;
  int PopFirstNode_l(CNode& node) override;
  int GetEarliestTime_l(CCmTimeValue& time) override;

 private:
  std::list<CNode> m_Nodes;
};

class EventQueueBase : public IEventQueue {
 public:
  // Refused (and the event deleted) once stopped.
  int32_t PostEvent(IEvent* event) override;
  int32_t SendEvent(IEvent* event) override;  // not supported: -1
  unsigned long GetPendingEventsCount() override { return m_dwSize; }
  ~EventQueueBase() override;  // deletes what is pending, unfired

  // Up to maxCount events, in posting order; VLX_E_FAIL when none.
  int32_t PopPendingEvents(std::list<IEvent*>& out, unsigned long maxCount, unsigned long* remaining);
  int32_t PopOnePendingEvent(IEvent*& event, unsigned long* remaining);
  static int32_t ProcessOneEvent(IEvent* event);  // fires, then deletes
  static int32_t ProcessEvents(const std::list<IEvent*>& events);
  void DestoryPendingEvents();

 protected:
  // EventQueueBase::PostEvent with the event's list node taken from nodes
  // when it has one (moved, not copied), so a caller can allocate it before
  // taking a lock or reuse the node of an event that fired.
  int32_t PostEventWithNode(IEvent* event, std::list<IEvent*>& nodes);

  std::list<IEvent*> m_Events;
  unsigned long m_dwSize = 0;
  bool m_bIsStopped = false;
};

class EventQueueUsingConditionVariable : public EventQueueBase {
 public:
  int32_t PostEvent(IEvent* event) override;
  // Waits up to timeout (null: no limit) when nothing is pending, then
  // pops up to maxCount; VLX_E_FAIL when still nothing is pending.
  int32_t PopOrWaitPendingEvents(std::list<IEvent*>& out, const CCmTimeValue* timeout, unsigned long maxCount);
  // The same, first taking back (under the same lock) the list nodes of a
  // batch that fired, for later posts; spent is left empty or holding the
  // nodes beyond what is kept, for the caller to free outside the lock.
  int32_t PopOrWaitPendingEvents(std::list<IEvent*>& out, const CCmTimeValue* timeout, unsigned long maxCount,
                                 std::list<IEvent*>& spent);
  void SetStopped();
  void DestoryPendingEventsLocked();

 private:
  // Nodes kept for reuse at most: one thread's burst of posts allocates
  // nothing once it has run, and a burst long past holds little memory.
  static constexpr size_t kMaxSpareNodes = 256;

  CVlxMutex m_Mutex;
  ComConditionVariable m_Condition{m_Mutex};
  // Posting signals only while a thread waits on the condition (or is about
  // to: it counts itself under the mutex before its wait lets the mutex go),
  // so a busy thread costs posters no wake-up.
  int m_nWaiters = 0;
  std::list<IEvent*> m_SpareNodes;
  // m_SpareNodes.size() for posters to read before they lock: when it is 0
  // they allocate their node outside the lock.
  std::atomic<size_t> m_nSpareNodes{0};
};

enum : unsigned long { TF_JOINABLE = 1, TF_DETACHED = 2 };

class BaseThread {
 public:
  BaseThread() = default;
  BaseThread(const BaseThread&) = delete;
  BaseThread& operator=(const BaseThread&) = delete;

  // -1 for a flag other than TF_JOINABLE and TF_DETACHED; VLX_E_FAIL when
  // the thread cannot start.
  virtual int32_t Create(unsigned long type, unsigned long flag);
  virtual int32_t Stop(CCmTimeValue* timeout) = 0;
  virtual void OnThreadInit() {}
  virtual void OnThreadRun() = 0;
  virtual IEventQueue* GetEventQueue() { return nullptr; }
  virtual ITimerQueue* GetTimerQueue() { return nullptr; }
  virtual ~BaseThread() = default;

  int32_t Join();  // VLX_E_FAIL also when no thread was started
  int32_t Terminate();
  int32_t Destory();  // deletes this
  static void* ThreadProc(void* arg);

 protected:
  pthread_t m_Handle{};
  long m_Tid = -1;
  unsigned long m_dwType = 0;
  unsigned long m_dwFlag = 0;
  ComEvent* m_pEvent4Start = nullptr;
};

class ComTaskThread : public BaseThread {
 public:
  ComTaskThread() = default;
  ~ComTaskThread() override;  // drops timers unfired and pending events

  int32_t Stop(CCmTimeValue* timeout) override;
  void OnThreadInit() override;
  void OnThreadRun() override;
  IEventQueue* GetEventQueue() override { return &m_EventQueue; }
  // Null until the thread started.
  ITimerQueue* GetTimerQueue() override { return m_pTimerQueue; }

 private:
  friend class StopThreadEvent;
  TimerQueueBase* m_pTimerQueue = nullptr;
  EventQueueUsingConditionVariable m_EventQueue;
  bool m_bStopFlag = true;  // read and written on the thread only, once it runs
};

// Ends its thread's loop after the batch it fires in.
class StopThreadEvent : public IEvent {
 public:
  explicit StopThreadEvent(ComTaskThread* thread) : m_pThread(thread) {}
  int32_t OnEventFire() override;

 private:
  ComTaskThread* m_pThread;
};

}  // namespace VLX_
