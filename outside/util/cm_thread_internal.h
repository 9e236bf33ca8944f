// Inside the framework: the run-loop timer queue and the thread registry
// that task threads and attached threads share.
#pragma once

#include <memory>

#include "outside/util/cm_thread_manager.h"
#include "outside/util/cm_timer_queue.h"

namespace cm_detail {

// Over the run loop of the thread that makes it; destroyed on that thread,
// which cancels what is still scheduled.
std::unique_ptr<ICmTimerQueue, void (*)(ICmTimerQueue*)> NewLoopTimerQueue();

void RegisterThread(CM_THREAD_ID aId, ACmThread* aThread);
void UnregisterThread(CM_THREAD_ID aId);

}  // namespace cm_detail
