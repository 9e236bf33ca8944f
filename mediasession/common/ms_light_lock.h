// Locks for the per-packet send path, where the general mutex's two atomic
// read-modify-writes per hold (take and leave) are much of a packet's
// cost. Taking one is one atomic exchange, leaving it a plain release
// store, both inline. A waiter spins briefly, then yields, then sleeps in
// short naps, so a holder that blocks in a socket write costs the others
// little. For short holds that rarely meet; both meet the standard
// lockable requirements (std::lock_guard and std::unique_lock take them).
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/export.h"

namespace ms {

class LightLock {
 public:
  LightLock() = default;
  LightLock(const LightLock&) = delete;
  LightLock& operator=(const LightLock&) = delete;

  void lock() {
    if (m_held.exchange(true, std::memory_order_acquire)) LockSlow();
  }
  bool try_lock() { return !m_held.load(std::memory_order_relaxed) && !m_held.exchange(true, std::memory_order_acquire); }
  void unlock() { m_held.store(false, std::memory_order_release); }

 private:
  void LockSlow() {
    for (unsigned tries = 0;;) {
      while (m_held.load(std::memory_order_relaxed)) Wait(tries++);
      if (!m_held.exchange(true, std::memory_order_acquire)) return;
    }
  }
  static void Wait(unsigned tries) {
    if (tries < 64) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else if (tries < 1024) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  std::atomic<bool> m_held{false};
};

// The same, taken again by the thread that holds it (as many leaves as takes).
//
// A thread that has been allowed to (AllowKeep) may keep one such lock past
// a run of sends taken with LockForRun: the matching leave keeps it held,
// so the next send takes no atomic operation. The kept lock is given way at
// the next LockForRun once another thread waits for it, and taken again
// only after that thread's turn; LetGoKept gives it back. A keeping thread
// must not wait on another thread while it keeps one.
class QVX_EXPORT LightRecursiveLock {
 public:
  LightRecursiveLock() = default;
  LightRecursiveLock(const LightRecursiveLock&) = delete;
  LightRecursiveLock& operator=(const LightRecursiveLock&) = delete;
  ~LightRecursiveLock() {
    if (m_bKept) ForgetKept();
  }

  void lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a relaxed load that sees
    // it is this thread's own earlier store.
    if (m_owner.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return;
    }
    Take(self);
  }
  void unlock() {
    if (--m_depth != 0) return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_lock.unlock();
  }

  // lock() for one of a run of sends; left with unlock().
  void LockForRun() {
    // The keep flag is the owner's, so only a thread that owns the lock reads it.
    if (m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id() && m_bKept) {
      if (m_waiting.load(std::memory_order_relaxed) == 0 || m_depth != 1) {
        ++m_depth;
        return;
      }
      GiveWay();
    }
    lock();
    if (!m_bKept) Keep();
  }

  // This thread may keep a lock from now on, until LetGoKept.
  static void AllowKeep();
  // Tests: the threads waiting now, and the turns waiters have had.
  unsigned WaitingForTesting() const { return m_waiting.load(); }
  unsigned TurnsForTesting() const { return m_turns.load(); }
  // Gives back the lock this thread keeps, if any, and keeps none after.
  static void LetGoKept();

 private:
  static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the owner check is one plain load");
  void Take(std::thread::id aSelf) {
    if (!m_lock.try_lock()) {
      // Counted while waiting, so a thread that keeps the lock gives way.
      m_waiting.fetch_add(1);
      m_lock.lock();
      m_waiting.fetch_sub(1, std::memory_order_relaxed);
      m_turns.fetch_add(1, std::memory_order_release);
      m_turns.notify_all();
    }
    m_owner.store(aSelf, std::memory_order_relaxed);
    m_depth = 1;
  }
  void Keep();
  void GiveWay();
  void ForgetKept();

  LightLock m_lock;
  std::atomic<std::thread::id> m_owner{};
  unsigned m_depth = 0;  // the owner's
  bool m_bKept = false;  // the owner's: one of m_depth is its keep
  // Threads waiting for the lock, and the turns they got.
  std::atomic<unsigned> m_waiting{0};
  std::atomic<unsigned> m_turns{0};
};

}  // namespace ms
