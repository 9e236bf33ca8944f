// Modifier keys held during an event, as bits. The GTK backend maps Control
// to kControl; code written for a Command key uses kShortcut, which is
// Control here.
#pragma once

#include <cstdint>

namespace platform::ui {

enum Modifier : uint32_t {
  kShift = 1u << 0,
  kControl = 1u << 1,
  kAlt = 1u << 2,
  kSuper = 1u << 3,
  kCapsLock = 1u << 4,
  kShortcut = kControl,
};

}  // namespace platform::ui
