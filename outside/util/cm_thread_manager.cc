/*
 * Maps thread ids to their ACmThread objects and lets a thread attach itself, which gives it
 * timers and, on request, an event queue over its own run loop. An attached object belongs to a
 * thread_local holder, and the registry keeps a plain pointer to it, so detaching or ending the
 * thread unregisters it before freeing it. The registry is shared under one mutex. Timer queues
 * have no lock and refuse schedule and cancel calls from other threads.
 */
#include "outside/util/cm_thread_manager.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"
#include "outside/util/cm_thread_internal.h"
#include "platform/base/run_loop.h"

ICmTimerHandler::~ICmTimerHandler() = default;

namespace cm_detail {
namespace {

// Keyed by handler, so a handler has at most one timer in a queue.
class LoopTimerQueue final : public ICmTimerQueue {
 public:
  LoopTimerQueue() : m_pLoop(&platform::RunLoop::Current()), m_Owner(pthread_self()) {}
  ~LoopTimerQueue() override {
    // The loop's callbacks hold a plain pointer to this queue, so none may stay scheduled once it
    // goes.
    for (const auto& [handler, entry] : m_Entries) m_pLoop->CancelTimer(entry.id);
  }

  int ScheduleTimer(ICmTimerHandler* aHandler, void* aArg, const CCmTimeValue& aInterval,
                    unsigned aCount) override {
    const long long us = aInterval.GetTotalInUsec();
    // A zero interval is accepted only for a single run. These checks come before the cancel
    // below, so a refused call leaves the handler's present timer running.
    if (aHandler == nullptr || !pthread_equal(pthread_self(), m_Owner) || us < 0 ||
        (us == 0 && aCount != 1))
      return CM_ERROR_FAILURE;
    // Scheduling again replaces the old timer. If AddTimer then fails, the handler is left with
    // none.
    CancelTimer(aHandler);
    const auto period = std::chrono::microseconds(us);
    // Ties the callback to this scheduling: a run that belongs to a replaced timer carries an
    // older number, and Fire ignores it.
    const unsigned long long generation = ++m_Generation;
    const platform::RunLoop::TimerId id = m_pLoop->AddTimer(
        period, aCount == 1 ? platform::Duration(0) : platform::Duration(period),
        [this, aHandler, aArg, generation] { Fire(aHandler, aArg, generation); });
    if (id == 0) return CM_ERROR_FAILURE;
    m_Entries[aHandler] = Entry{id, aCount, generation};
    return CM_OK;
  }

  int CancelTimer(ICmTimerHandler* aHandler) override {
    if (!pthread_equal(pthread_self(), m_Owner)) return CM_ERROR_FAILURE;
    const auto it = m_Entries.find(aHandler);
    if (it == m_Entries.end()) return CM_ERROR_FAILURE;
    m_pLoop->CancelTimer(it->second.id);
    m_Entries.erase(it);
    return CM_OK;
  }

 private:
  struct Entry {
    platform::RunLoop::TimerId id;
    unsigned remaining;  // 0: until cancelled
    unsigned long long generation;
  };

  // The entry goes before the last run, so a handler may delete itself.
  void Fire(ICmTimerHandler* handler, void* arg, unsigned long long generation) {
    const auto it = m_Entries.find(handler);
    if (it == m_Entries.end() || it->second.generation != generation) return;
    // With a count of 3 the runs leave 2, 1 and 0, and the third cancels the loop's timer. A count
    // of 0 is never lowered, so that timer goes on until cancelled.
    if (it->second.remaining > 0 && --it->second.remaining == 0) {
      m_pLoop->CancelTimer(it->second.id);
      m_Entries.erase(it);
    }
    // Comes last and uses neither the iterator nor the entry, since the handler may cancel or
    // reschedule itself in here and change the map.
    handler->OnTimeout(CCmTimeValue::GetTimeOfDay(), arg);
  }

  platform::RunLoop* m_pLoop;
  pthread_t m_Owner;
  unsigned long long m_Generation = 0;
  std::unordered_map<ICmTimerHandler*, Entry> m_Entries;
};

// Events in batches on one thread's run loop (EventBatches): each fires
// once when the loop runs it and is disposed of either way (also when the
// loop goes first).
class LoopEventQueue final : public ICmEventQueue {
 public:
  LoopEventQueue() : m_pBatches(EventBatches::Make(platform::RunLoop::Current())), m_Owner(pthread_self()) {}

  int PostEvent(ICmEvent* aEvent, int) override { return m_pBatches->Add(aEvent, nullptr); }
  int SendEvent(ICmEvent* aEvent) override {
    if (aEvent == nullptr) return CM_ERROR_FAILURE;
    // Waiting here would block the very loop that has to run the event, so it runs at once, ahead
    // of those already queued.
    if (pthread_equal(m_Owner, pthread_self())) {
      aEvent->OnEventFire();
      aEvent->OnDestorySelf();
      return CM_OK;
    }
    // Shared with the wrapper around the event, so the mutex and condition outlive whichever side
    // finishes first.
    auto waiter = std::make_shared<EventWaiter>();
    if (m_pBatches->Add(aEvent, waiter) != CM_OK) return CM_ERROR_FAILURE;
    std::unique_lock<std::mutex> lock(waiter->mu);
    // Also ends when the event is disposed of unrun, for example when the list is dropped; ran is
    // then false and the sender gets a failure.
    waiter->cv.wait(lock, [&] { return waiter->done; });
    return waiter->ran ? CM_OK : CM_ERROR_FAILURE;
  }

 private:
  // Also held by the batch task waiting in the loop, so queued events
  // outlive the queue.
  std::shared_ptr<EventBatches> m_pBatches;
  pthread_t m_Owner;
};

// A thread that attached itself: its run loop's timers, nothing to stop,
// and an event queue over its run loop when it asked for one.
class AttachedThread final : public ACmThread {
 public:
  // Must be made on the thread it stands for, because the timer queue binds to the current run
  // loop and thread.
  AttachedThread() : m_Timers(NewLoopTimerQueue()) {}
  void AddEventQueue() {
    if (!m_pEvents) m_pEvents = std::make_unique<LoopEventQueue>();
  }
  ICmEventQueue* GetEventQueue() override { return m_pEvents.get(); }
  int Stop(CCmTimeValue*) override { return CM_ERROR_FAILURE; }
  int Join() override { return CM_ERROR_FAILURE; }
  int Terminate() override { return CM_ERROR_FAILURE; }
  int Destory(int) override { return CM_ERROR_FAILURE; }
  ICmTimerQueue* GetTimerQueue() override { return m_Timers.get(); }

 private:
  std::unique_ptr<ICmTimerQueue, void (*)(ICmTimerQueue*)> m_Timers;
  std::unique_ptr<LoopEventQueue> m_pEvents;
};

// Recursive: an event refused under it (PostToKnownThread) may post again.
struct Registry {
  std::recursive_mutex mu;
  std::unordered_map<CM_THREAD_ID, ACmThread*> threads;
};

Registry& TheRegistry() {
  static Registry* r = new Registry;  // lives past static destruction
  return *r;
}

// The attached object of this thread; a thread that ends attached leaves
// the registry with it.
struct AttachedHolder {
  std::unique_ptr<AttachedThread> thread;
  // The body runs before the thread member is destroyed, so the registry entry goes while the
  // object still exists.
  ~AttachedHolder() {
    if (thread) UnregisterThread(pthread_self());
  }
};
thread_local AttachedHolder t_attached;

}  // namespace

std::unique_ptr<ICmTimerQueue, void (*)(ICmTimerQueue*)> NewLoopTimerQueue() {
  return {new LoopTimerQueue, [](ICmTimerQueue* q) { delete static_cast<LoopTimerQueue*>(q); }};
}

void RegisterThread(CM_THREAD_ID aId, ACmThread* aThread) {
  Registry& r = TheRegistry();
  std::lock_guard<std::recursive_mutex> lock(r.mu);
  // Overwrites an entry already there, since the system may reuse the id of a thread that has
  // ended.
  r.threads[aId] = aThread;
}

void UnregisterThread(CM_THREAD_ID aId) {
  Registry& r = TheRegistry();
  std::lock_guard<std::recursive_mutex> lock(r.mu);
  r.threads.erase(aId);
}

}  // namespace cm_detail

CM_THREAD_ID GetThreadSelfId() { return pthread_self(); }

// The lock is released on return, so the caller must know that the thread stays registered while
// it uses the pointer.
ACmThread* GetThreadById(CM_THREAD_ID aId) {
  cm_detail::Registry& r = cm_detail::TheRegistry();
  std::lock_guard<std::recursive_mutex> lock(r.mu);
  const auto it = r.threads.find(aId);
  return it == r.threads.end() ? nullptr : it->second;
}

// Compares aThread with the registered pointers and uses it only after a match, so a pointer to a
// thread that has left is refused. The lock is held across PostEvent, which keeps the thread from
// unregistering in the middle of the post.
int PostToKnownThread(ACmThread* aThread, ICmEvent* aEvent) {
  if (aEvent == nullptr) return CM_ERROR_FAILURE;
  {
    cm_detail::Registry& r = cm_detail::TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mu);
    for (const auto& [id, thread] : r.threads) {
      if (thread != aThread) continue;
      ICmEventQueue* queue = thread->GetEventQueue();
      if (queue == nullptr) break;
      return queue->PostEvent(aEvent, 1);
    }
  }
  // Reached when the thread is unknown or has no queue: the event is disposed of here, so the
  // caller gives it up on failure too.
  aEvent->OnDestorySelf();
  return CM_ERROR_FAILURE;
}

int CmAttachCurrentThread() {
  // Does nothing for a task thread, which registered itself, or for a thread attached before.
  if (GetThreadById(GetThreadSelfId()) != nullptr) return CM_OK;
  cm_detail::t_attached.thread = std::make_unique<cm_detail::AttachedThread>();
  cm_detail::RegisterThread(GetThreadSelfId(), cm_detail::t_attached.thread.get());
  return CM_OK;
}

int CmAttachCurrentThreadWithEventQueue() {
  ACmThread* known = GetThreadById(GetThreadSelfId());
  if (known != nullptr && known != cm_detail::t_attached.thread.get()) return CM_OK;  // a task thread
  // Changes nothing if the thread is attached already, so a queue can be added later to a thread
  // that first attached without one.
  CmAttachCurrentThread();
  cm_detail::t_attached.thread->AddEventQueue();
  return CM_OK;
}

void CmDetachCurrentThread() {
  if (!cm_detail::t_attached.thread) return;
  // Unregistering first waits for a post in progress under the registry lock; after it, no lookup
  // finds the object that is freed next.
  cm_detail::UnregisterThread(GetThreadSelfId());
  cm_detail::t_attached.thread.reset();
}
