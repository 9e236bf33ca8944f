// The run loop's wait step inside GLib's default main context: one poll()
// covers the loop's fds and GLib's, with the shorter of the two timeouts,
// then GLib dispatches what is ready (GTK's events among it). Installed on
// the main run loop while the GTK backend runs.
#pragma once

#include <glib.h>

#include <vector>

#include "platform/base/run_loop.h"

namespace platform::ui {

class GlibRunLoopWaiter : public RunLoopWaiter {
 public:
  int Wait(std::span<pollfd> fds, Duration timeout) override;

 private:
  std::vector<GPollFD> glib_fds_;
  std::vector<pollfd> all_;
};

}  // namespace platform::ui
