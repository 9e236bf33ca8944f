// A one-shot worker: invoke runs the target's work, with the object it
// holds, on a thread of its own, then tells the delegate it completed.
// The thread is joined by join() or when the operation goes. The target
// and delegate are borrowed; setTarget(nullptr) before the target goes.
#pragma once

#include <any>
#include <functional>
#include <thread>

#include "platform/base/export.h"

class CSAVOperation;

class CSAVOperationDelegate {
 public:
  virtual ~CSAVOperationDelegate() = default;
  virtual void operationComplete_ret(CSAVOperation* operation, const std::any* ret) { (void)operation, (void)ret; }
};

class QVX_EXPORT CSAVOperation {
 public:
  // The selector: the target's work, handed the held object.
  using Selector = std::function<void(void* target, std::any& object)>;

  CSAVOperation(void* target, Selector selector, std::any object, CSAVOperationDelegate* delegate);
  ~CSAVOperation();
  CSAVOperation(const CSAVOperation&) = delete;
  CSAVOperation& operator=(const CSAVOperation&) = delete;

  void invoke();
  void threadComplete();
  void setTarget(void* target) { myTarget = target; }
  // Waits for the thread of the last invoke (not from that thread).
  void join();

 private:
  void* myTarget;
  std::any myObject;
  Selector mySelector;
  CSAVOperationDelegate* myDelegate;
  std::thread myThread;
};
