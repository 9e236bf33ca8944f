// Whether the tests run with a session bus (dbus-run-session); tests that
// need one skip without it.
#pragma once

#include <systemd/sd-bus.h>

namespace ipc_testing {

inline bool SessionBusAvailable() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  sd_bus_flush_close_unref(bus);
  return true;
}

}  // namespace ipc_testing
