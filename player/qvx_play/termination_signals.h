// Stops a run loop on SIGINT or SIGTERM. The signal handler only writes to
// an eventfd; the loop reads it and stops, so shut-down runs on the loop's
// thread like any other quit. SIGTERM is also how a bundle asks the
// application to quit: each bundle carries its own copy of the platform
// layer, so it cannot reach the launcher's run loop object directly.
// One instance at a time; it restores the previous handlers when destroyed.
#pragma once

#include <cstdint>

namespace platform {
class RunLoop;
}

class TerminationSignalStopper {
 public:
  explicit TerminationSignalStopper(platform::RunLoop& loop);
  ~TerminationSignalStopper();
  TerminationSignalStopper(const TerminationSignalStopper&) = delete;
  TerminationSignalStopper& operator=(const TerminationSignalStopper&) = delete;

  // False when the eventfd or the handlers could not be set up.
  bool installed() const { return installed_; }
  // The signal that stopped the loop (SIGINT, SIGTERM), or 0.
  int received() const;

 private:
  platform::RunLoop& loop_;
  int fd_ = -1;
  uint64_t source_ = 0;
  bool installed_ = false;
};
