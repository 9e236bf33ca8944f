// A rectangle of a view (in its own coordinates) that the window watches
// for the mouse: it tells the view when the mouse enters, leaves or moves
// inside it, and can name the cursor shown there.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gfx/rect.h"
#include "platform/ui/cursor.h"

namespace platform::ui {

struct TrackingArea {
  enum Options : uint32_t {
    kEnteredAndExited = 1u << 0,
    kMouseMoved = 1u << 1,
  };
  int id = 0;
  gfx::Rect rect;
  uint32_t options = kEnteredAndExited;
  std::optional<Cursor> cursor;
};

}  // namespace platform::ui
