/*
 * Builds a manual-reset event on a pthread mutex and condition variable. signal sets a flag under
 * the mutex and wakes the waiters; wait tests that flag in a loop, so a signal given before the
 * wait is not lost and holds until reset.
 */
#include "rtp/rtplib/rtp_sync.h"

#include <cerrno>

void _event_t::create() {
  destroy();
  m_signalled = 0;
  pthread_mutex_init(&m_mutex, nullptr);
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  // wait computes its deadline from CLOCK_MONOTONIC, so the condition variable must measure by the
  // same clock; its default is the realtime clock.
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&m_cond, &attr);
  pthread_condattr_destroy(&attr);
  m_created = true;
}

void _event_t::destroy() {
  if (!m_created) return;
  pthread_cond_destroy(&m_cond);
  pthread_mutex_destroy(&m_mutex);
  m_created = false;
}

timespec _event_t::deadline_after(const timespec& now, int ms) {
  timespec t = now;
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  // pthread_cond_timedwait refuses a tv_nsec of 1e9 or more. Example: 5.3 s plus 900 ms gives
  // 1.2e9 ns, carried to 6 s and 2e8 ns.
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += t.tv_nsec / 1000000000L;
    t.tv_nsec %= 1000000000L;
  }
  return t;
}

int _event_t::wait(int ms) {
  if (!m_created) return -2;
  pthread_mutex_lock(&m_mutex);
  int result = 0;
  if (ms == 0) {
    result = m_signalled ? 0 : -1;
  } else if (ms < 0) {
    while (!m_signalled && result == 0) {
      if (pthread_cond_wait(&m_cond, &m_mutex) != 0) result = -2;
    }
  } else {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec until = deadline_after(now, ms);
    // The deadline is absolute, so a spurious wakeup does not lengthen the wait.
    while (!m_signalled && result == 0) {
      const int r = pthread_cond_timedwait(&m_cond, &m_mutex, &until);
      if (r == ETIMEDOUT) {
        result = m_signalled ? 0 : -1;
        break;
      }
      if (r != 0) result = -2;
    }
  }
  pthread_mutex_unlock(&m_mutex);
  return result;
}

void _event_t::signal() {
  pthread_mutex_lock(&m_mutex);
  m_signalled = 1;
  // Every waiter: the event stays set, so none of them may sleep on.
  pthread_cond_broadcast(&m_cond);
  pthread_mutex_unlock(&m_mutex);
}

void _event_t::reset() {
  pthread_mutex_lock(&m_mutex);
  m_signalled = 0;
  pthread_mutex_unlock(&m_mutex);
}

void _event_t::msleep(int ms) {
  if (ms <= 0) return;
  // Never destroyed: pool threads may still sleep on it while the process
  // runs its exit handlers.
  static _event_t* never = new _event_t;
  never->wait(ms);
}
