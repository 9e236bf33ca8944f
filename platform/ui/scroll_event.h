// A scroll-wheel (or touchpad) event at a window location. Deltas are in
// pixels; a positive delta_y moves the content down, i.e. scrolls towards
// the top of what is shown.
#pragma once

#include <cstdint>

#include "platform/gfx/point.h"

namespace platform::ui {

struct ScrollEvent {
  gfx::Point location;
  double delta_x = 0;
  double delta_y = 0;
  uint32_t modifiers = 0;
};

}  // namespace platform::ui
