// Synchronisation primitives of the RTP library: a manual-reset event with
// timed waits (on the monotonic clock), a plain mutex and its guard.
#pragma once

#include <pthread.h>
#include <time.h>

#include "platform/base/export.h"

class QVX_EXPORT _event_t {
 public:
  _event_t() { create(); }
  _event_t(const _event_t&) = delete;
  _event_t& operator=(const _event_t&) = delete;
  virtual ~_event_t() { destroy(); }

  // (Re)initialises: clear, fresh mutex and condition variable.
  void create();
  // 0 at once when set (it stays set until reset); -1 waits without limit;
  // else waits up to ms milliseconds. 0 after a signal, -1 on timeout, -2
  // when waiting fails.
  int wait(int ms);
  void signal();
  void reset();
  void destroy();

  // Sleeps ms milliseconds (on an event nobody signals).
  static void msleep(int ms);
  // now + ms, with the nanoseconds carried into seconds.
  static timespec deadline_after(const timespec& now, int ms);

 private:
  pthread_cond_t m_cond;
  pthread_mutex_t m_mutex;
  int m_signalled = 0;
  bool m_created = false;
};

class QVX_EXPORT _lock_t {
 public:
  _lock_t() { pthread_mutex_init(&m_mutex, nullptr); }
  _lock_t(const _lock_t&) = delete;
  _lock_t& operator=(const _lock_t&) = delete;
  virtual ~_lock_t() { pthread_mutex_destroy(&m_mutex); }
  void lock() { pthread_mutex_lock(&m_mutex); }
  void unlock() { pthread_mutex_unlock(&m_mutex); }

 private:
  pthread_mutex_t m_mutex;
};

class QVX_EXPORT _auto_lock_t {
 public:
  explicit _auto_lock_t(_lock_t& lock) : m_lock(lock) { m_lock.lock(); }
  _auto_lock_t(const _auto_lock_t&) = delete;
  _auto_lock_t& operator=(const _auto_lock_t&) = delete;
  virtual ~_auto_lock_t() { m_lock.unlock(); }

 private:
  _lock_t& m_lock;
};
