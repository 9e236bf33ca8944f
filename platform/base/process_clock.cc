/*
 * Holds one atomic pointer to the current clock, which starts at a built-in steady clock and
 * returns to it when null is installed.
 */
#include "platform/base/process_clock.h"

#include <atomic>

namespace platform {
namespace {

class SteadyClock final : public Clock {
 public:
  Duration Now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

const SteadyClock g_steady;
std::atomic<const Clock*> g_clock{&g_steady};

}  // namespace

// Acquire pairs with the release in SetProcessClock, so a reader sees the new clock fully built.
const Clock& ProcessClock() { return *g_clock.load(std::memory_order_acquire); }

void SetProcessClock(const Clock* clock) {
  g_clock.store(clock ? clock : &g_steady, std::memory_order_release);
}

bool ProcessClockIsSystem() { return g_clock.load(std::memory_order_acquire) == &g_steady; }

void ResetProcessClockForTesting() { SetProcessClock(nullptr); }

}  // namespace platform
