#include "outside/util/cm_clock_condition.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/process_clock.h"

struct CCmClockCondition::State {
  std::mutex mu;
  std::condition_variable cv;       // waiters
  std::condition_variable acks_cv;  // a clock move waiting for its acks
  int waiters = 0;
  int tokens = 0;                   // signals not yet taken, at most waiters
  int timed_blocked = 0;            // timed waiters blocked now
  uint64_t generation = 0;          // clock moves seen while someone waited
  int pending_acks = 0;

  // A move of the process clock: every blocked timed waiter looks at the
  // clock again before this returns.
  void Poke() {
    std::unique_lock<std::mutex> lk(mu);
    if (timed_blocked == 0) return;
    ++generation;
    pending_acks = timed_blocked;
    cv.notify_all();
    acks_cv.wait(lk, [&] { return pending_acks == 0; });
  }
};

namespace {

// States with a timed waiter, once per waiter. Lock order: a caller's lock,
// then the registry, then a state's mutex.
struct Registry {
  std::mutex mu;
  std::vector<CCmClockCondition::State*> states;
  std::atomic<size_t> count{0};  // states.size(), read without the lock
  std::mutex count_mu;
  std::condition_variable count_cv;
  int blocked = 0;
};

Registry& GetRegistry() {
  static Registry* const r = new Registry();  // threads may wait past exit
  return *r;
}

void OnClockMoved(const platform::Clock& moved) {
  if (&moved != &platform::ProcessClock()) return;
  Registry& r = GetRegistry();
  // Loops move their clocks often; with nobody waiting a move costs nothing.
  if (r.count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(r.mu);
  std::vector<CCmClockCondition::State*> seen;
  for (CCmClockCondition::State* s : r.states) {
    if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
    seen.push_back(s);
    s->Poke();
  }
}

void Register(CCmClockCondition::State* s) {
  static std::once_flag hook;
  std::call_once(hook, [] { platform::SetClockMoveHook(&OnClockMoved); });
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.states.push_back(s);
  r.count.store(r.states.size(), std::memory_order_release);
}

void Unregister(CCmClockCondition::State* s) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.states.erase(std::find(r.states.begin(), r.states.end(), s));
  r.count.store(r.states.size(), std::memory_order_release);
}

void CountBlocked(int delta) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.count_mu);
  r.blocked += delta;
  r.count_cv.notify_all();
}

// A real-time slice no longer than this: a clock that is not the system's
// may stand still, and is looked at again after each slice.
constexpr platform::Duration kLongestSlice = std::chrono::hours(1);

}  // namespace

CCmClockCondition::CCmClockCondition() : state_(std::make_unique<State>()) {}
CCmClockCondition::~CCmClockCondition() = default;

void CCmClockCondition::Signal() {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.tokens < s.waiters) {
    ++s.tokens;
    s.cv.notify_one();
  }
}

void CCmClockCondition::Broadcast() {
  State& s = *state_;
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.tokens < s.waiters) {
    s.tokens = s.waiters;
    s.cv.notify_all();
  }
}

bool CCmClockCondition::WaitImpl(void* lock, void (*unlock)(void*), void (*relock)(void*),
                                 const platform::Duration* deadline) {
  State& s = *state_;
  if (deadline != nullptr) Register(&s);
  bool signalled = false;
  {
    std::unique_lock<std::mutex> lk(s.mu);
    ++s.waiters;
    // Released only once our own mutex is held, so no signal falls between.
    unlock(lock);
    if (deadline == nullptr) {
      s.cv.wait(lk, [&] { return s.tokens > 0; });
      --s.tokens;
      signalled = true;
    } else {
      bool owe_ack = false;
      for (;;) {
        if (s.tokens > 0) {
          --s.tokens;
          signalled = true;
          break;
        }
        const platform::Duration now = platform::ProcessClock().Now();
        if (now >= *deadline) break;
        if (owe_ack && --s.pending_acks == 0) s.acks_cv.notify_all();
        owe_ack = false;
        const uint64_t gen = s.generation;
        ++s.timed_blocked;
        CountBlocked(1);
        s.cv.wait_for(lk, std::min(*deadline - now, kLongestSlice),
                      [&] { return s.tokens > 0 || s.generation != gen; });
        --s.timed_blocked;
        CountBlocked(-1);
        owe_ack = s.generation != gen;
      }
      if (owe_ack && --s.pending_acks == 0) s.acks_cv.notify_all();
    }
    --s.waiters;
    s.tokens = std::min(s.tokens, s.waiters);
  }
  relock(lock);
  if (deadline != nullptr) Unregister(&s);
  return signalled;
}

void CCmClockCondition::WaitForTimedWaitersForTesting(int count) {
  Registry& r = GetRegistry();
  std::unique_lock<std::mutex> lock(r.count_mu);
  r.count_cv.wait(lock, [&] { return r.blocked >= count; });
}
