#include "mediasession/common/ms_light_lock.h"

namespace ms {

namespace {
// The lock this thread keeps past its sends, and whether it may keep one.
thread_local LightRecursiveLock* t_kept = nullptr;
thread_local bool t_mayKeep = false;
}  // namespace

void LightRecursiveLock::AllowKeep() { t_mayKeep = true; }

void LightRecursiveLock::LetGoKept() {
  t_mayKeep = false;
  LightRecursiveLock* kept = t_kept;
  if (kept == nullptr) return;
  t_kept = nullptr;
  kept->m_bKept = false;
  kept->unlock();
}

// Called holding the lock; one more of its takes is the keep.
void LightRecursiveLock::Keep() {
  if (!t_mayKeep) return;
  LightRecursiveLock* other = t_kept;
  if (other != nullptr) {
    other->m_bKept = false;
    other->unlock();
  }
  t_kept = this;
  m_bKept = true;
  ++m_depth;
}

// Called keeping the lock at depth 1 while another thread waits: it is let
// go, and this thread waits until a waiter has had it.
void LightRecursiveLock::GiveWay() {
  const unsigned turns = m_turns.load(std::memory_order_relaxed);
  t_kept = nullptr;
  m_bKept = false;
  unlock();
  m_turns.wait(turns, std::memory_order_acquire);
}

void LightRecursiveLock::ForgetKept() {
  if (t_kept == this) t_kept = nullptr;
}

}  // namespace ms
