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
class LightRecursiveLock {
 public:
  LightRecursiveLock() = default;
  LightRecursiveLock(const LightRecursiveLock&) = delete;
  LightRecursiveLock& operator=(const LightRecursiveLock&) = delete;

  void lock() {
    const std::thread::id self = std::this_thread::get_id();
    // Only this thread ever stores its own id, so a relaxed load that sees
    // it is this thread's own earlier store.
    if (m_owner.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return;
    }
    m_lock.lock();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
  }
  void unlock() {
    if (--m_depth != 0) return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_lock.unlock();
  }

 private:
  static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the owner check is one plain load");
  LightLock m_lock;
  std::atomic<std::thread::id> m_owner{};
  unsigned m_depth = 0;  // the owner's
};

}  // namespace ms
