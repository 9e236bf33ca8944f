// A queue of asynchronous operations: at most maxConcurrent run at once,
// the waiting ones start by priority (-8 very low ... 8 very high) and
// then in the order they were added. An operation holds its slot from
// start until it announces that it has finished. The queue does its work
// on the main run loop; Add and CancelAll may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/export.h"

class QVX_EXPORT TNDROperation : public std::enable_shared_from_this<TNDROperation> {
 public:
  using Observer = std::function<void(const std::string& key)>;

  virtual ~TNDROperation() = default;
  // Called by the queue on the main thread; an asynchronous operation
  // returns at once and announces "isFinished" later.
  virtual void start() = 0;
  virtual bool isConcurrent() const { return true; }
  virtual bool isExecuting() const = 0;
  virtual bool isFinished() const = 0;
  // Thread-safe; what a cancelled operation does next is its own.
  virtual void cancel();
  bool isCancelled() const;

  long queuePriority() const { return priority_; }
  // Clamped to -8..8.
  void setQueuePriority(long priority);

  // Observers of "isExecuting" and "isFinished"; called on the main thread.
  void addObserver(Observer observer);

 protected:
  void announce(const std::string& key);

 private:
  mutable std::mutex mu_;
  bool cancelled_ = false;
  long priority_ = 0;
  std::vector<Observer> observers_;
};

class QVX_EXPORT TNDROperationQueue {
 public:
  explicit TNDROperationQueue(int maxConcurrent);
  ~TNDROperationQueue();
  TNDROperationQueue(const TNDROperationQueue&) = delete;
  TNDROperationQueue& operator=(const TNDROperationQueue&) = delete;

  int maxConcurrentOperationCount() const { return max_; }
  void addOperation(std::shared_ptr<TNDROperation> op);
  // Cancels every operation, waiting or running.
  void cancelAllOperations();
  // Waiting and running operations.
  std::vector<std::shared_ptr<TNDROperation>> operations() const;
  int runningCount() const;

 private:
  struct State;
  void SchedulePump();
  static void Pump(const std::shared_ptr<State>& state);
  int max_;
  std::shared_ptr<State> state_;
};
