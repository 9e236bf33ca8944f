// Pump: runs the current thread's loop until a test's condition holds, for
// work that other threads finish (a server thread, a name lookup, a TLS
// handshake). The wait is bounded by time, not by rounds of the loop, so a
// loaded machine makes it slower, not a failure.
#pragma once

#include <chrono>
#include <thread>

#include "platform/base/run_loop.h"

namespace qvx_testing {

template <class Pred>
bool Pump(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    platform::RunLoop::Current().RunUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace qvx_testing
