/*
 * Limits how many operations run at once and picks the next by priority and age. Adding an
 * operation stores an entry and posts a pump to the main run loop; the pump starts what fits, and
 * an "isFinished" announcement removes the entry and pumps again. The bookkeeping is a shared
 * state that observers and posted tasks hold only weakly, so they do nothing once it is gone.
 * Operations are started with the lock released, because they can come straight back here.
 */
#include "companion/tndrnetwork/tndr_operation_queue.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/run_loop.h"

void TNDROperation::cancel() {
  // Only a flag: a waiting operation that was cancelled is still started and must finish by itself
  // to leave the queue.
  std::lock_guard<std::mutex> lock(mu_);
  cancelled_ = true;
}

bool TNDROperation::isCancelled() const {
  std::lock_guard<std::mutex> lock(mu_);
  return cancelled_;
}

void TNDROperation::setQueuePriority(long priority) {
  std::lock_guard<std::mutex> lock(mu_);
  priority_ = std::clamp(priority, -8L, 8L);
}

void TNDROperation::addObserver(Observer observer) {
  std::lock_guard<std::mutex> lock(mu_);
  observers_.push_back(std::move(observer));
}

void TNDROperation::announce(const std::string& key) {
  std::vector<Observer> observers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The loop runs over a copy, so it stays valid if an observer adds another or causes this
    // operation to be destroyed.
    observers = observers_;
  }
  for (auto& o : observers) o(key);
}

struct TNDROperationQueue::State {
  std::mutex mu;
  int max = 0;
  struct Entry {
    std::shared_ptr<TNDROperation> op;
    std::uint64_t order = 0;
    bool started = false;
  };
  std::vector<Entry> entries;
  std::uint64_t nextOrder = 0;
  bool pumpPosted = false;
  bool gone = false;
};

TNDROperationQueue::TNDROperationQueue(int maxConcurrent) : max_(maxConcurrent), state_(std::make_shared<State>()) {
  state_->max = maxConcurrent;
}

TNDROperationQueue::~TNDROperationQueue() {
  cancelAllOperations();
  std::lock_guard<std::mutex> lock(state_->mu);
  // Stops a Pump that still holds the state after the queue is gone.
  state_->gone = true;
  state_->entries.clear();
}

void TNDROperationQueue::addOperation(std::shared_ptr<TNDROperation> op) {
  if (!op) return;
  // Held weakly because the state owns the operation and the operation owns this observer; raw is
  // only compared, never dereferenced.
  std::weak_ptr<State> weak = state_;
  TNDROperation* raw = op.get();
  op->addObserver([weak, raw](const std::string& key) {
    if (key != "isFinished") return;
    auto state = weak.lock();
    if (!state) return;
    {
      std::lock_guard<std::mutex> lock(state->mu);
      auto& e = state->entries;
      e.erase(std::remove_if(e.begin(), e.end(), [raw](const State::Entry& x) { return x.op.get() == raw; }),
              e.end());
    }
    Pump(state);
  });
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    state_->entries.push_back({std::move(op), state_->nextOrder++, false});
  }
  SchedulePump();
}

void TNDROperationQueue::SchedulePump() {
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (state_->pumpPosted) return;
    state_->pumpPosted = true;
  }
  std::weak_ptr<State> weak = state_;
  platform::RunLoop::Main().PostTask([weak] {
    if (auto state = weak.lock()) {
      {
        std::lock_guard<std::mutex> lock(state->mu);
        // Cleared before pumping, so an operation added meanwhile gets a pump of its own.
        state->pumpPosted = false;
      }
      Pump(state);
    }
  });
}

// Starts waiting operations while there is room: highest priority first,
// then the earliest added.
void TNDROperationQueue::Pump(const std::shared_ptr<State>& state) {
  for (;;) {
    std::shared_ptr<TNDROperation> next;
    {
      std::lock_guard<std::mutex> lock(state->mu);
      if (state->gone) return;
      int running = 0;
      State::Entry* best = nullptr;
      for (auto& e : state->entries) {
        if (e.started) {
          ++running;
          continue;
        }
        // With waiting entries of priority 0 (order 1), 5 (order 2) and 5 (order 3), order 2
        // starts first.
        if (best == nullptr || e.op->queuePriority() > best->op->queuePriority() ||
            (e.op->queuePriority() == best->op->queuePriority() && e.order < best->order))
          best = &e;
      }
      if (best == nullptr || running >= state->max) return;
      // Marked under the lock before start() is called, so a nested Pump cannot start it twice.
      best->started = true;
      next = best->op;
    }
    next->start();
  }
}

void TNDROperationQueue::cancelAllOperations() {
  for (auto& op : operations()) op->cancel();
}

std::vector<std::shared_ptr<TNDROperation>> TNDROperationQueue::operations() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::vector<std::shared_ptr<TNDROperation>> out;
  for (auto& e : state_->entries) out.push_back(e.op);
  return out;
}

int TNDROperationQueue::runningCount() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  int n = 0;
  for (auto& e : state_->entries) n += e.started ? 1 : 0;
  return n;
}
