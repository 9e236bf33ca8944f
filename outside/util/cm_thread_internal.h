// Inside the framework: the run-loop timer queue, the thread registry and
// the event lists that task threads and attached threads share.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "outside/util/cm_thread_manager.h"
#include "outside/util/cm_timer_queue.h"

class ICmEvent;

namespace platform {
class RunLoop;
}

namespace cm_detail {

// Over the run loop of the thread that makes it; destroyed on that thread,
// which cancels what is still scheduled.
std::unique_ptr<ICmTimerQueue, void (*)(ICmTimerQueue*)> NewLoopTimerQueue();

void RegisterThread(CM_THREAD_ID aId, ACmThread* aThread);
void UnregisterThread(CM_THREAD_ID aId);

// A waiting SendEvent hears whether its event ran.
struct EventWaiter {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  bool ran = false;
};

// A mutex that spins a little before it sleeps: the event lists hold it
// for a push or a swap, far shorter than a sleep and a wake-up.
class ShortHoldMutex {
 public:
  ShortHoldMutex() {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&m_Mutex, &a);
    pthread_mutexattr_destroy(&a);
  }
  ~ShortHoldMutex() { pthread_mutex_destroy(&m_Mutex); }
  ShortHoldMutex(const ShortHoldMutex&) = delete;
  ShortHoldMutex& operator=(const ShortHoldMutex&) = delete;
  void lock() { pthread_mutex_lock(&m_Mutex); }
  void unlock() { pthread_mutex_unlock(&m_Mutex); }

 private:
  pthread_mutex_t m_Mutex;
};

// One queued event, fired at most once and disposed of either way; or,
// without an event, a stop of the loop.
struct QueuedEvent {
  QueuedEvent(ICmEvent* e, std::shared_ptr<EventWaiter> w) : event(e), waiter(std::move(w)) {}
  QueuedEvent(QueuedEvent&& o) noexcept;
  QueuedEvent& operator=(QueuedEvent&& o) noexcept;
  void Finish(bool ran);

  ICmEvent* event;
  std::shared_ptr<EventWaiter> waiter;  // null for a post
  bool stop = false;
};

// The events of one run loop, run there in order and in batches: they wait
// in a list of their own and the loop gets one task per batch, posted when
// the batch's first event comes, so a burst costs one wake-up and no
// allocation per event. While events remain one further batch task stays
// queued, so a nested run of the loop inside an event goes on with the
// events behind it. What never runs is disposed of when the list goes.
class EventBatches : public std::enable_shared_from_this<EventBatches> {
 public:
  static std::shared_ptr<EventBatches> Make(platform::RunLoop& aLoop);
  EventBatches(const EventBatches&) = delete;
  EventBatches& operator=(const EventBatches&) = delete;
  ~EventBatches();

  // 0, or CM_ERROR_FAILURE with the event disposed of unrun once closed.
  int Add(ICmEvent* aEvent, std::shared_ptr<EventWaiter> aWaiter);
  // Refuses later events; with aStop the loop stops behind the accepted ones.
  void Close(bool aStop);
  // Closes and disposes of what has not run (on the loop's thread).
  void DropQueued();

 private:
  explicit EventBatches(platform::RunLoop& aLoop) : m_Loop(aLoop) {}
  void Append(QueuedEvent aEntry);  // under m_Mutex
  void PostBatch();                 // under m_Mutex
  void RunBatch();

  platform::RunLoop& m_Loop;
  ShortHoldMutex m_Mutex;  // guards m_bOpen, m_Incoming and m_bPosted
  bool m_bOpen = true;
  std::vector<QueuedEvent> m_Incoming;
  bool m_bPosted = false;  // a batch task waits in the loop
  // The batch being run, from m_Next on; the loop thread's own.
  std::vector<QueuedEvent> m_Running;
  std::size_t m_Next = 0;
};

}  // namespace cm_detail
