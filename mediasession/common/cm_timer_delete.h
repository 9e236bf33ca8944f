// Reference counting whose last release does not delete at once: the
// object is deleted from a zero-delay timer of the thread that dropped the
// last reference, after the call that dropped it has returned.
#pragma once

#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_thread_manager.h"
#include "outside/util/cm_timer_queue.h"

// A scheduling answer that still counts as success.
constexpr CmResult CM_RESULT_SCHEDULE_PENDING = 30000012;

// Deletes its owner from a timer, once.
template <class OwnerType>
class CCmTimerDeleteT : public ICmTimerHandler {
 public:
  explicit CCmTimerDeleteT(OwnerType* aOwner) : m_pOwnerThread(aOwner) {}
  CCmTimerDeleteT(const CCmTimerDeleteT&) = delete;
  CCmTimerDeleteT& operator=(const CCmTimerDeleteT&) = delete;
  // An owner that dies another way before the timer ran takes the timer
  // with it.
  ~CCmTimerDeleteT() override {
    if (m_pQueue != nullptr) m_pQueue->CancelTimer(this);
  }

  // 0 when the deletion is scheduled on the calling thread. Launching twice
  // answers 30000003; a thread without thread object or timer queue
  // 30000005, and then the owner stays.
  CmResult Launch() {
    if (m_bHaveLaunched) {
      MsAssertFailed(__FILE__, __LINE__, "!m_bHaveLaunched");
      return CM_RESULT_ALREADY_INITIALIZED;
    }
    m_bHaveLaunched = true;
    ACmThread* thread = GetThreadById(GetThreadSelfId());
    ICmTimerQueue* queue = thread != nullptr ? thread->GetTimerQueue() : nullptr;
    CmResult rv = CM_RESULT_NULL_POINTER;
    if (queue != nullptr) {
      rv = static_cast<CmResult>(queue->ScheduleTimer(this, nullptr, CCmTimeValue(), 1));
      if (rv == CM_RESULT_SCHEDULE_PENDING) rv = CM_RESULT_OK;
    }
    if (rv != CM_RESULT_OK) {
      MS_ERROR_TRACE("CCmTimerDeleteT::Launch, ScheduleTimer() failde! rv=" << rv << " this="
                                                                           << static_cast<const void*>(this));
      return rv;
    }
    m_pQueue = queue;
    return CM_RESULT_OK;
  }

  void OnTimeout(const CCmTimeValue&, void*) override {
    m_pQueue = nullptr;  // the timer is spent
    delete m_pOwnerThread;
  }

  OwnerType* m_pOwnerThread;
  bool m_bHaveLaunched = false;

 private:
  ICmTimerQueue* m_pQueue = nullptr;
};

template <class MutexType>
class CCmReferenceControlTimerDeleteT : public CCmReferenceControlT<MutexType> {
 public:
  CCmReferenceControlTimerDeleteT() : m_TimerDelete(this) {}

  void OnReferenceDestory() override { m_TimerDelete.Launch(); }

 protected:
  CCmTimerDeleteT<CCmReferenceControlTimerDeleteT> m_TimerDelete;
};
