// Running a piece of code on one of the library's task threads, as an
// event of its queue, and waiting for it; for the proxy's tests and
// benchmarks.
#pragma once

#include <functional>
#include <utility>

#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"

namespace thread_testing {

class FnEvent final : public ICmEvent {
 public:
  explicit FnEvent(std::function<void()> f) : m_f(std::move(f)) {}
  int OnEventFire() override {
    m_f();
    return 0;
  }

 private:
  std::function<void()> m_f;
};

// 0 once fn has run on the thread registered under id.
inline int OnThread(int id, std::function<void()> fn) {
  ACmThread* t = CCmThreadManager::Instance()->GetThread(id);
  if (t == nullptr || t->GetEventQueue() == nullptr) return -1;
  return t->GetEventQueue()->SendEvent(new FnEvent(std::move(fn)));
}

}  // namespace thread_testing
