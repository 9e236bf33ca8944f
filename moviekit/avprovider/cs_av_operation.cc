/*
 * Runs the held work on a std::thread and reports completion from that thread, or from the
 * caller's when target or selector is empty.
 */
#include "moviekit/avprovider/cs_av_operation.h"

CSAVOperation::CSAVOperation(void* target, Selector selector, std::any object, CSAVOperationDelegate* delegate)
    : myTarget(target), myObject(std::move(object)), mySelector(std::move(selector)), myDelegate(delegate) {}

CSAVOperation::~CSAVOperation() { join(); }

void CSAVOperation::invoke() {
  if (myTarget == nullptr || !mySelector) {
    threadComplete();
    return;
  }
  // Assigning over a still joinable std::thread would terminate the process.
  join();
  void* target = myTarget;
  myThread = std::thread([this, target] {
    mySelector(target, myObject);
    threadComplete();
  });
}

void CSAVOperation::threadComplete() {
  if (myDelegate) myDelegate->operationComplete_ret(this, nullptr);
}

void CSAVOperation::join() {
  // On the worker itself, as inside its completion callback, this returns without waiting.
  if (myThread.joinable() && myThread.get_id() != std::this_thread::get_id()) myThread.join();
}
