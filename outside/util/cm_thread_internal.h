// Inside the framework: the run-loop timer queue, the thread registry and
// the event lists that task threads and attached threads share.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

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

// The events of one run loop, run there in order and in batches. Posting
// threads append to a list of fixed-size blocks one at a time, under a bit
// of the word whose count publishes them; the loop reads up to the count
// without any lock, so the two sides share no lock and, per event, only
// the cache lines the event and its slot live on. The loop gets one task per batch, posted by
// whoever finds none waiting, so a burst costs one wake-up and no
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
  // With aWaiter, it hears whether the event ran once it is disposed of.
  int Add(ICmEvent* aEvent, std::shared_ptr<EventWaiter> aWaiter);
  // Refuses later events; with aStop the loop stops behind the accepted ones.
  void Close(bool aStop);
  // Closes and disposes of what has not run (on the loop's thread).
  void DropQueued();

 private:
  static constexpr std::size_t kBlock = 255;
  static constexpr std::size_t kAhead = 16;
  struct Block {
    ICmEvent* slots[kBlock];
    Block* next = nullptr;  // set before the count covers its first slot
  };

  // Made on its loop's thread.
  explicit EventBatches(platform::RunLoop& aLoop);
  // A poster holds the push bit of the state word while it appends: the
  // word taken with it, and given back by Publish or Release. Contended,
  // it spins a little, then yields, then sleeps a short while at a time.
  // aOwn: on the loop's thread.
  std::size_t Acquire(bool aOwn);
  void Release();
  bool Append(ICmEvent* aEvent);
  // Asks ahead for slot aAt of the block the posting side chains next.
  void OwnNextBlock(std::size_t aAt);
  // Counts the appended event in and releases the push bit. A batch task
  // is posted before the release, so a loop that ends right after the
  // event (a stop) waits for its poster: its thread acquires the bit
  // (DropQueued) before the loop goes.
  void Publish(std::size_t aHeld);
  void PostBatch();
  void RunBatch();
  ICmEvent* Take();  // the next of what was published (loop thread)
  // The slot of published event aAt: from the last one taken on, less
  // than kBlock beyond the next to take.
  ICmEvent* const* Slot(std::size_t aAt) const;
  void DisposeUpTo(std::size_t aEnd);

  platform::RunLoop& m_Loop;
  const pthread_t m_Owner;  // the loop's thread
  // The posting side, guarded by the push bit. On a line of its own: a
  // poster writes it for every event, and the loop reads the fields above
  // (and the base's pointer to the list) for every batch.
  alignas(64) bool m_bOpen = true;
  Block* m_pPushBlock;
  Block* m_pFreeBlocks = nullptr;
  std::size_t m_nPushed = 0;
  // The count of events in place times kOne; kPushing while a poster
  // appends, with kOwner when that is the loop's thread, kPosted while a
  // batch task waits in the loop. Only the push bit's holder changes the
  // word while it is held.
  static constexpr std::size_t kPosted = 1, kPushing = 2, kOwner = 4, kOne = 8;
  alignas(64) std::atomic<std::size_t> m_nState{0};
  // The loop's side: the block holding event m_nTaken.
  alignas(64) Block* m_pTakeBlock;
  std::size_t m_nTaken = 0;
  // Run blocks, kept for the posting side: the loop hands them back here
  // one at a time, and a poster takes them all to its own list. Apart from
  // the count the loop writes for every event.
  alignas(64) std::atomic<Block*> m_pSpare{nullptr};
};

}  // namespace cm_detail
