// A mouse event. location is in window coordinates (top-left origin, y
// down); View::ConvertFromWindow gives it in a view's own coordinates.
// Entered, exited and moved events that come from a tracking area carry its
// id in tracking_area (0 otherwise).
#pragma once

#include <cstdint>

#include "platform/gfx/point.h"

namespace platform::ui {

struct MouseEvent {
  enum class Type { kDown, kUp, kDragged, kMoved, kEntered, kExited };
  enum class Button { kPrimary, kSecondary, kMiddle };

  Type type = Type::kMoved;
  gfx::Point location;
  Button button = Button::kPrimary;
  int click_count = 1;
  uint32_t modifiers = 0;  // Modifier bits
  int tracking_area = 0;
};

}  // namespace platform::ui
