// How an event travels in its HandleEvent call: (class, id, has direct
// object, a list of (type, bytes) items). The reader is the server's first
// look at what another process sent.
#pragma once

#include <systemd/sd-bus.h>

#include "platform/ipc/apple_event.h"

namespace platform::ipc {

// Reads the event from a received call positioned at its first argument;
// a negative errno when the message does not hold that, or holds more
// items than any sender writes. The event is untouched on failure.
int ReadEvent(sd_bus_message* m, AppleEvent* event);

}  // namespace platform::ipc
