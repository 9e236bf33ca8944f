#include "outside/util/cm_thread.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_thread_internal.h"
#include "platform/base/run_loop.h"

namespace cm_detail {

QueuedEvent::QueuedEvent(QueuedEvent&& o) noexcept
    : event(std::exchange(o.event, nullptr)), waiter(std::move(o.waiter)), stop(o.stop) {}

QueuedEvent& QueuedEvent::operator=(QueuedEvent&& o) noexcept {
  event = std::exchange(o.event, nullptr);
  waiter = std::move(o.waiter);
  stop = o.stop;
  return *this;
}

void QueuedEvent::Finish(bool ran) {
  if (stop) {
    if (ran) platform::RunLoop::Current().Stop();
    return;
  }
  if (event != nullptr) {
    if (ran) event->OnEventFire();
    ICmEvent* e = event;
    event = nullptr;
    e->OnDestorySelf();
  }
  if (waiter) {
    std::shared_ptr<EventWaiter> w = std::move(waiter);
    std::lock_guard<std::mutex> lock(w->mu);
    w->done = true;
    w->ran = ran;
    w->cv.notify_all();
  }
}

std::shared_ptr<EventBatches> EventBatches::Make(platform::RunLoop& aLoop) {
  return std::shared_ptr<EventBatches>(new EventBatches(aLoop));
}

EventBatches::~EventBatches() {
  for (std::size_t i = m_Next; i < m_Running.size(); ++i) m_Running[i].Finish(false);
  for (QueuedEvent& e : m_Incoming) e.Finish(false);
}

int EventBatches::Add(ICmEvent* aEvent, std::shared_ptr<EventWaiter> aWaiter) {
  if (aEvent == nullptr) return CM_ERROR_FAILURE;
  std::unique_lock<ShortHoldMutex> lock(m_Mutex);
  if (!m_bOpen) {
    lock.unlock();
    QueuedEvent(aEvent, std::move(aWaiter)).Finish(false);
    return CM_ERROR_FAILURE;
  }
  Append(QueuedEvent(aEvent, std::move(aWaiter)));
  return CM_OK;
}

void EventBatches::Close(bool aStop) {
  std::lock_guard<ShortHoldMutex> lock(m_Mutex);
  if (!m_bOpen) return;
  m_bOpen = false;
  if (aStop) {
    QueuedEvent stop(nullptr, nullptr);
    stop.stop = true;
    Append(std::move(stop));
  }
}

void EventBatches::Append(QueuedEvent aEntry) {
  m_Incoming.push_back(std::move(aEntry));
  if (!m_bPosted) PostBatch();
}

void EventBatches::PostBatch() {
  m_bPosted = true;
  // The task holds the list: a queue may go before its loop.
  m_Loop.PostTask([self = shared_from_this()] { self->RunBatch(); });
}

void EventBatches::RunBatch() {
  {
    std::lock_guard<ShortHoldMutex> lock(m_Mutex);
    m_bPosted = false;
    if (m_Next >= m_Running.size()) {
      m_Running.clear();
      m_Running.swap(m_Incoming);
      m_Next = 0;
    } else {
      for (QueuedEvent& e : m_Incoming) m_Running.push_back(std::move(e));
      m_Incoming.clear();
    }
    // A run of the batch ends only when the batch is done, so one further
    // task, posted now, serves every nested run of the loop inside it.
    if (m_Running.size() - m_Next > 1) PostBatch();
  }
  while (m_Next < m_Running.size()) {
    QueuedEvent entry = std::move(m_Running[m_Next]);
    ++m_Next;
    entry.Finish(true);
  }
  m_Running.clear();  // keeps its room for the next batch
  m_Next = 0;
}

void EventBatches::DropQueued() {
  std::vector<QueuedEvent> left;
  {
    std::lock_guard<ShortHoldMutex> lock(m_Mutex);
    m_bOpen = false;
    for (std::size_t i = m_Next; i < m_Running.size(); ++i) left.push_back(std::move(m_Running[i]));
    for (QueuedEvent& e : m_Incoming) left.push_back(std::move(e));
    m_Running.clear();
    m_Incoming.clear();
    m_Next = 0;
  }
  for (QueuedEvent& e : left) e.Finish(false);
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
