// The event queue of a task thread. It takes ownership of every event it is
// given, also when it refuses one: the event is then disposed of at once.
#pragma once

class ICmEvent;

class ICmEventQueue {
 public:
  // Queues the event behind those already queued; the priority is kept for
  // callers and not used. CM_ERROR_FAILURE once the thread was stopped.
  virtual int PostEvent(ICmEvent* aEvent, int aPriority = 1) = 0;
  // Runs the event on the queue's thread and returns when it was handled
  // (at once, inline, when called on that thread). CM_ERROR_FAILURE when it
  // did not run.
  virtual int SendEvent(ICmEvent* aEvent) = 0;

 protected:
  virtual ~ICmEventQueue() = default;
};
