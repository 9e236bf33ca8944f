#include "outside/util/cm_thread.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_prefetch.h"
#include "outside/util/cm_thread_internal.h"
#include "platform/base/run_loop.h"

namespace cm_detail {

namespace {

// A sent event: the sender hears, once it is disposed of, whether it ran.
class WaitedEvent final : public ICmEvent {
 public:
  WaitedEvent(ICmEvent* aEvent, std::shared_ptr<EventWaiter> aWaiter)
      : m_pEvent(aEvent), m_pWaiter(std::move(aWaiter)) {}
  int OnEventFire() override {
    m_bRan = true;
    return m_pEvent->OnEventFire();
  }
  void OnDestorySelf() override {
    m_pEvent->OnDestorySelf();
    std::shared_ptr<EventWaiter> w = std::move(m_pWaiter);
    const bool ran = m_bRan;
    delete this;
    std::lock_guard<std::mutex> lock(w->mu);
    w->done = true;
    w->ran = ran;
    w->cv.notify_all();
  }

 private:
  ICmEvent* m_pEvent;
  std::shared_ptr<EventWaiter> m_pWaiter;
  bool m_bRan = false;
};

// Behind the accepted events of a closed list: stops the loop if it runs.
class StopEvent final : public ICmEvent {
 public:
  int OnEventFire() override {
    platform::RunLoop::Current().Stop();
    return 0;
  }
};

}  // namespace

std::shared_ptr<EventBatches> EventBatches::Make(platform::RunLoop& aLoop) {
  return std::shared_ptr<EventBatches>(new EventBatches(aLoop));
}

EventBatches::EventBatches(platform::RunLoop& aLoop) : m_Loop(aLoop), m_Owner(pthread_self()) {
  m_pPushBlock = m_pTakeBlock = new Block;
}

EventBatches::~EventBatches() {
  DisposeUpTo(m_nPushed);
  for (Block* list : {m_pTakeBlock, m_pFreeBlocks, m_pSpare.load(std::memory_order_acquire)})
    for (Block* b = list; b != nullptr;) delete std::exchange(b, b->next);
}

int EventBatches::Add(ICmEvent* aEvent, std::shared_ptr<EventWaiter> aWaiter) {
  if (aEvent == nullptr) return CM_ERROR_FAILURE;
  ICmEvent* e = aEvent;
  if (aWaiter) {
    e = new (std::nothrow) WaitedEvent(aEvent, std::move(aWaiter));
    if (e == nullptr) {
      aEvent->OnDestorySelf();
      return CM_ERROR_FAILURE;
    }
  }
  const bool own = pthread_equal(pthread_self(), m_Owner) != 0;
  const std::size_t held = Acquire(own);
  if (!m_bOpen || !Append(e)) {
    Release();
    e->OnDestorySelf();
    return CM_ERROR_FAILURE;
  }
  Publish(held);
  return CM_OK;
}

void EventBatches::Close(bool aStop) {
  ICmEvent* stop = aStop ? new StopEvent : nullptr;
  const std::size_t held = Acquire(pthread_equal(pthread_self(), m_Owner) != 0);
  const bool open = std::exchange(m_bOpen, false);
  if (open && stop != nullptr && Append(stop)) {
    Publish(held);
    return;
  }
  Release();
  if (stop != nullptr) stop->OnDestorySelf();
}

namespace {

constexpr int kSpins = 100, kYields = 1000;

// The wait of the tries-th look at a push bit found held: a spin, then a
// yield to a holder that may share this CPU, then short sleeps, for one of
// lower priority under a real-time policy.
void WaitForPusher(int aTries) {
  if (aTries < kSpins) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  } else if (aTries < kYields) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

}  // namespace

// A poster that finds the push bit held spins a little, then yields and
// sleeps a short while at a time. Nobody else changes the word while the
// bit is held, sleepers neither, so the holder releases it with a plain
// store and no second locked instruction per event.
std::size_t EventBatches::Acquire(bool aOwn) {
  const std::size_t mark = aOwn ? kPushing | kOwner : kPushing;
  // The loop reads the word once a batch, maybe on a far core: asked for
  // to write, it comes back in one transfer, not a read and then a claim.
  PrefetchForWrite(&m_nState);
  std::size_t s = m_nState.load(std::memory_order_relaxed);
  for (int tries = 0;;) {
    if ((s & kPushing) == 0) {
      if (m_nState.compare_exchange_weak(s, s | mark, std::memory_order_acquire, std::memory_order_relaxed))
        return s | mark;
      continue;
    }
    WaitForPusher(tries++);
    s = m_nState.load(std::memory_order_relaxed);
  }
}

void EventBatches::Release() { m_nState.fetch_and(~(kPushing | kOwner), std::memory_order_release); }

bool EventBatches::Append(ICmEvent* aEvent) {
  const std::size_t at = m_nPushed % kBlock;
  if (at == 0 && m_nPushed != 0) {
    if (m_pFreeBlocks == nullptr) m_pFreeBlocks = m_pSpare.exchange(nullptr, std::memory_order_acquire);
    Block* b = m_pFreeBlocks;
    if (b != nullptr)
      m_pFreeBlocks = b->next;
    else if ((b = new (std::nothrow) Block) == nullptr)
      return false;
    b->next = nullptr;
    m_pPushBlock->next = b;
    m_pPushBlock = b;
  }
  // A reused block's slots were last read by the loop, maybe on a far core:
  // the line kAhead slots on is asked for, to write, before it is needed,
  // in the next block near the end of this one.
  if (at + kAhead < kBlock)
    PrefetchForWrite(&m_pPushBlock->slots[at + kAhead]);
  else
    OwnNextBlock(at + kAhead - kBlock);
  m_pPushBlock->slots[at] = aEvent;
  ++m_nPushed;
  return true;
}

void EventBatches::OwnNextBlock(std::size_t aAt) {
  // The spare blocks are taken kAhead events early, and the link of the
  // next one, which is read and written as it is chained, is asked for too.
  if (aAt == 0 && m_pFreeBlocks == nullptr) m_pFreeBlocks = m_pSpare.exchange(nullptr, std::memory_order_acquire);
  if (m_pFreeBlocks == nullptr) return;
  PrefetchForWrite(&m_pFreeBlocks->slots[aAt]);
  if (aAt == 0) PrefetchForWrite(&m_pFreeBlocks->next);
}

// The count, the flag and the push bit share one word, so one store of it
// publishes the event, keeps the flag up and lets the next poster in. The
// loop takes the flag down only while the bit is free, so the word in
// aHeld is still current, and a flag seen up when the bit was taken stays
// up for the loop to see the event: either the loop's clearing comes
// first and the poster sees it down and posts a task, or it comes later
// and sees the count.
void EventBatches::Publish(std::size_t aHeld) {
  if ((aHeld & kPosted) == 0) PostBatch();
  m_nState.store(((aHeld + kOne) | kPosted) & ~(kPushing | kOwner), std::memory_order_release);
}

void EventBatches::PostBatch() {
  // The task holds the list: a queue may go before its loop.
  m_Loop.PostTask([self = shared_from_this()] { self->RunBatch(); });
}

ICmEvent* EventBatches::Take() {
  if (m_nTaken % kBlock == 0 && m_nTaken != 0) {
    Block* done = std::exchange(m_pTakeBlock, m_pTakeBlock->next);
    done->next = m_pSpare.load(std::memory_order_relaxed);
    while (!m_pSpare.compare_exchange_weak(done->next, done, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }
  return m_pTakeBlock->slots[m_nTaken++ % kBlock];
}

ICmEvent* const* EventBatches::Slot(std::size_t aAt) const {
  // m_pTakeBlock holds the last event taken, or the first when none was.
  std::size_t base = m_nTaken == 0 ? 0 : (m_nTaken - 1) / kBlock * kBlock;
  const Block* b = m_pTakeBlock;
  for (; aAt - base >= kBlock; base += kBlock) b = b->next;
  return &b->slots[aAt - base];
}

void EventBatches::RunBatch() {
  // A run of the batch ends only when the batch is done, so one further
  // task, posted now, serves every nested run of the loop inside it; its
  // flag is the one up now, and the word is only read, so a poster's core
  // keeps its line but for one read a batch. With at most one event left
  // the flag goes down, once no poster holds the push bit: one that holds
  // it saw the flag up and posts no task, so its event is waited for.
  std::size_t s = m_nState.load(std::memory_order_acquire);
  bool further = true;
  for (int tries = 0; s / kOne - m_nTaken <= 1;) {
    if ((s & kPushing) != 0) {
      WaitForPusher(tries++);
      s = m_nState.load(std::memory_order_acquire);
    } else if (m_nState.compare_exchange_weak(s, s & ~kPosted, std::memory_order_acquire,
                                              std::memory_order_acquire)) {
      further = false;
      break;
    }
  }
  if (further) PostBatch();
  const std::size_t end = s / kOne;
  // The events and their slots were written on their posters' cores, which
  // may be far from this one: the first line of each is asked for kAhead
  // events before it runs, and the slots' lines twice as far ahead. The
  // event's line is asked for to write: an event mostly writes itself as it
  // runs or goes, and a reused one is written next by its maker, who then
  // takes it from this core alone.
  for (std::size_t at = m_nTaken; at < end && at < m_nTaken + kAhead; ++at) PrefetchForWrite(*Slot(at));
  // A nested run may take events beyond end.
  while (m_nTaken < end) {
    ICmEvent* e = Take();
    if (m_nTaken + 2 * kAhead < end) __builtin_prefetch(Slot(m_nTaken + 2 * kAhead));
    if (m_nTaken + kAhead - 1 < end) PrefetchForWrite(*Slot(m_nTaken + kAhead - 1));
    e->OnEventFire();
    e->OnDestorySelf();
  }
}

void EventBatches::DisposeUpTo(std::size_t aEnd) {
  while (m_nTaken < aEnd) Take()->OnDestorySelf();
}

void EventBatches::DropQueued() {
  Acquire(true);
  m_bOpen = false;
  const std::size_t end = m_nPushed;
  Release();
  DisposeUpTo(end);
}

}  // namespace cm_detail

namespace {

using cm_detail::EventWaiter;

class CCmUserTaskThread final : public ACmThread, public ICmEventQueue {
 public:
  explicit CCmUserTaskThread(std::string name) : name_(std::move(name)) {}

  bool Start() {
    try {
      thread_ = std::thread([this] { Main(); });
      id_ = thread_.get_id();
    } catch (const std::system_error&) {
      return false;
    }
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return loop_ != nullptr; });
    return true;
  }

  ICmEventQueue* GetEventQueue() override { return this; }
  ICmTimerQueue* GetTimerQueue() override { return timers_.get(); }

  int PostEvent(ICmEvent* aEvent, int) override { return Queue(aEvent, nullptr); }

  int SendEvent(ICmEvent* aEvent) override {
    if (aEvent == nullptr) return CM_ERROR_FAILURE;
    if (std::this_thread::get_id() == id_) {
      aEvent->OnEventFire();
      aEvent->OnDestorySelf();
      return CM_OK;
    }
    auto waiter = std::make_shared<EventWaiter>();
    if (Queue(aEvent, waiter) != CM_OK) return CM_ERROR_FAILURE;
    std::unique_lock<std::mutex> lock(waiter->mu);
    waiter->cv.wait(lock, [&] { return waiter->done; });
    return waiter->ran ? CM_OK : CM_ERROR_FAILURE;
  }

  int Stop(CCmTimeValue*) override {
    // Behind every accepted event, so they all run first.
    batches_->Close(true);
    return CM_OK;
  }

  int Terminate() override { return Stop(nullptr); }

  int Join() override {
    if (std::this_thread::get_id() == id_) return CM_ERROR_FAILURE;
    std::lock_guard<std::mutex> lock(join_mu_);
    if (thread_.joinable()) thread_.join();
    return CM_OK;
  }

  int Destory(int) override {
    if (std::this_thread::get_id() == id_) return CM_ERROR_FAILURE;
    Stop(nullptr);
    Join();
    delete this;
    return CM_OK;
  }

 private:
  int Queue(ICmEvent* event, std::shared_ptr<EventWaiter> waiter) {
    return batches_->Add(event, std::move(waiter));
  }

  void Main() {
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    platform::RunLoop& loop = platform::RunLoop::Current();
    timers_ = cm_detail::NewLoopTimerQueue();
    cm_detail::RegisterThread(pthread_self(), this);
    {
      std::lock_guard<std::mutex> lock(mu_);
      batches_ = cm_detail::EventBatches::Make(loop);
      loop_ = &loop;
    }
    cv_.notify_all();
    loop.Run();
    cm_detail::UnregisterThread(pthread_self());
    batches_->DropQueued();
    timers_.reset();
  }

  const std::string name_;
  std::thread thread_;
  std::thread::id id_;  // kept apart from thread_, which Join clears
  std::mutex mu_;  // guards loop_ while the thread starts
  std::condition_variable cv_;
  platform::RunLoop* loop_ = nullptr;
  // Set before Start returns, then fixed.
  std::shared_ptr<cm_detail::EventBatches> batches_;
  std::mutex join_mu_;
  // Made and dropped on the thread itself.
  std::unique_ptr<ICmTimerQueue, void (*)(ICmTimerQueue*)> timers_{nullptr, nullptr};
};

}  // namespace

int CreateUserTaskThread(const char* aName, ACmThread** aThread, int, int, int) {
  if (aThread == nullptr) return CM_ERROR_FAILURE;
  *aThread = nullptr;
  auto* t = new (std::nothrow) CCmUserTaskThread(aName ? aName : "");
  if (t == nullptr) return CM_ERROR_FAILURE;
  if (!t->Start()) {
    delete t;
    return CM_ERROR_FAILURE;
  }
  *aThread = t;
  return CM_OK;
}
