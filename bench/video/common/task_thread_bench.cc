// Events posted from one thread and fired on a task thread: the listen
// channel's pump takes one event per received packet.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "video/common/vlx_task_thread.h"

namespace {

struct Done {
  std::mutex mu;
  std::condition_variable cv;
  bool set = false;
};

class CountEvent : public VLX_::IEvent {
 public:
  CountEvent(std::atomic<long>* fired, Done* done) : fired_(fired), done_(done) {}
  int32_t OnEventFire() override {
    fired_->fetch_add(1, std::memory_order_relaxed);
    if (done_ != nullptr) {
      std::lock_guard<std::mutex> lock(done_->mu);
      done_->set = true;
      done_->cv.notify_all();
    }
    return 0;
  }

 private:
  std::atomic<long>* fired_;
  Done* done_;
};

void BM_PostAndFire(benchmark::State& state) {
  const long batch = state.range(0);
  auto* thread = new VLX_::ComTaskThread();
  if (thread->Create(0, VLX_::TF_JOINABLE) != 0) {
    state.SkipWithError("no task thread");
    delete thread;
    return;
  }
  VLX_::IEventQueue* queue = thread->GetEventQueue();
  std::atomic<long> fired{0};
  for (auto _ : state) {
    Done done;
    for (long i = 1; i < batch; ++i) queue->PostEvent(new CountEvent(&fired, nullptr));
    queue->PostEvent(new CountEvent(&fired, &done));
    std::unique_lock<std::mutex> lock(done.mu);
    done.cv.wait(lock, [&] { return done.set; });
  }
  thread->Stop(nullptr);
  thread->Join();
  thread->Destory();
  if (fired.load() != batch * static_cast<long>(state.iterations())) state.SkipWithError("events lost");
  state.SetItemsProcessed(fired.load());
}
BENCHMARK(BM_PostAndFire)->Arg(1000)->UseRealTime();
// The process's CPU time of the batch, both threads: the poster sleeps while it waits, so on a
// busy machine the task thread's waits for a core count on neither side.
BENCHMARK(BM_PostAndFire)->Arg(1000)->MeasureProcessCPUTime();

}  // namespace
