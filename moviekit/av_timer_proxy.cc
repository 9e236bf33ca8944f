/*
 * Passes each tick of a TimerProxy to the listener, through a captureless callback that gets the
 * object back from its void pointer target.
 */
#include "moviekit/av_timer_proxy.h"

AVTimerProxy::AVTimerProxy(double interval_seconds, TimerProxyListener* listener) : myListner(listener) {
  myTimer = std::make_unique<TimerProxy>(interval_seconds, this, [](void* target) {
    auto* self = static_cast<AVTimerProxy*>(target);
    if (self->myListner != nullptr) self->myListner->onTimer();
  });
}

void AVTimerProxy::addTimerToLoop(platform::RunLoopMode mode) {
  if (myTimer) myTimer->addTimerToLoop(mode);
}

void AVTimerProxy::cleanUp() {
  myTimer.reset();
  myListner = nullptr;
}
