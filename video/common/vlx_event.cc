/*
 * Keeps one state and one created flag under m_mutex: create(), destroy() and reset() clear the
 * state, signal() sets it, and wait() reads it before blocking on the condition.
 */
#include "video/common/vlx_event.h"

#include "platform/base/process_clock.h"

CVlxEvent::CVlxEvent() { create(); }

CVlxEvent::~CVlxEvent() { destroy(); }

int CVlxEvent::create() {
  // Called before the lock is taken, because destroy() locks the same non-recursive mutex.
  destroy();
  std::lock_guard<std::mutex> lock(m_mutex);
  // Cleared here too: destroy() returns early on an event not created, yet signal() may have set
  // its state.
  m_state = 0;
  m_bCreated = true;
  return 0;
}

void CVlxEvent::destroy() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bCreated) return;
  m_state = 0;
  m_bCreated = false;
}

int CVlxEvent::wait(int ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_bCreated) return -2;
  if (m_state == 1) return 0;
  if (ms == -1) {
    m_cond.Wait(lock);
    return 0;
  }
  const platform::Duration deadline = platform::ProcessClock().Now() + std::chrono::milliseconds(ms);
  // Not tested again after waking, as a spurious wake-up would not be.
  return m_cond.WaitUntil(lock, deadline) ? 0 : -1;
}

void CVlxEvent::signal() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_state = 1;
  m_cond.Signal();
}

void CVlxEvent::reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_state = 0;
}

int CVlxEvent::msleep(int ms) {
  static CVlxEvent* const never = new CVlxEvent();  // waiters may outlive exit
  return never->wait(ms);
}
