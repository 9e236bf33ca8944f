#include "outside/util/cm_thread.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "outside/util/cm_error.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_thread_internal.h"
#include "platform/base/run_loop.h"

namespace {

// Owns one queued event: fires it once, and disposes of it either way, so
// an event dropped with its loop is not lost. A waiting SendEvent hears
// whether it ran.
struct Waiter {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  bool ran = false;
};

class EventTask {
 public:
  EventTask(ICmEvent* event, std::shared_ptr<Waiter> waiter)
      : event_(event), waiter_(std::move(waiter)) {}
  EventTask(const EventTask&) = delete;
  EventTask& operator=(const EventTask&) = delete;
  ~EventTask() { Finish(false); }

  void Run() {
    if (event_ == nullptr) return;
    event_->OnEventFire();
    Finish(true);
  }

 private:
  void Finish(bool ran) {
    if (event_ != nullptr) {
      ICmEvent* e = event_;
      event_ = nullptr;
      e->OnDestorySelf();
    }
    if (waiter_) {
      std::shared_ptr<Waiter> w = std::move(waiter_);
      std::lock_guard<std::mutex> lock(w->mu);
      w->done = true;
      w->ran = ran;
      w->cv.notify_all();
    }
  }

  ICmEvent* event_;
  std::shared_ptr<Waiter> waiter_;
};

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
    auto waiter = std::make_shared<Waiter>();
    if (Queue(aEvent, waiter) != CM_OK) return CM_ERROR_FAILURE;
    std::unique_lock<std::mutex> lock(waiter->mu);
    waiter->cv.wait(lock, [&] { return waiter->done; });
    return waiter->ran ? CM_OK : CM_ERROR_FAILURE;
  }

  int Stop(CCmTimeValue*) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (accepting_) {
      accepting_ = false;
      // Behind every queued event, so they all run first.
      loop_->PostTask([] { platform::RunLoop::Current().Stop(); });
    }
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
  int Queue(ICmEvent* event, std::shared_ptr<Waiter> waiter) {
    if (event == nullptr) return CM_ERROR_FAILURE;
    std::unique_lock<std::mutex> lock(mu_);
    if (!accepting_) {
      lock.unlock();
      event->OnDestorySelf();
      return CM_ERROR_FAILURE;
    }
    auto task = std::make_shared<EventTask>(event, std::move(waiter));
    loop_->PostTask([task] { task->Run(); });
    return CM_OK;
  }

  void Main() {
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    platform::RunLoop& loop = platform::RunLoop::Current();
    timers_ = cm_detail::NewLoopTimerQueue();
    cm_detail::RegisterThread(pthread_self(), this);
    {
      std::lock_guard<std::mutex> lock(mu_);
      loop_ = &loop;
      accepting_ = true;
    }
    cv_.notify_all();
    loop.Run();
    cm_detail::UnregisterThread(pthread_self());
    timers_.reset();
    std::lock_guard<std::mutex> lock(mu_);
    accepting_ = false;
  }

  const std::string name_;
  std::thread thread_;
  std::thread::id id_;  // kept apart from thread_, which Join clears
  std::mutex mu_;  // guards loop_ and accepting_
  std::condition_variable cv_;
  platform::RunLoop* loop_ = nullptr;
  bool accepting_ = false;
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
