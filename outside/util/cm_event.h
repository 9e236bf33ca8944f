// One unit of work for a task thread's event queue. OnEventFire runs on the
// target thread; OnDestorySelf disposes of the event afterwards (and of an
// event that never ran), by default with delete.
#pragma once

class ICmEvent {
 public:
  explicit ICmEvent(unsigned aType = 0) : m_Type(aType) {}
  virtual ~ICmEvent() = default;

  virtual int OnEventFire() = 0;
  virtual void OnDestorySelf() { delete this; }

 protected:
  unsigned m_Type;
};
