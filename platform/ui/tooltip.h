// Help tags: a small label over everything else in a view's window, just
// below the given window location and kept inside the window, until hidden.
// One per view; showing again replaces it. The owner hides it before it
// leaves the window; a window that closes takes its tags with it.
#pragma once

#include <optional>
#include <string>

#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Tooltip {
 public:
  static constexpr double kFontSize = 11;
  static constexpr double kPadding = 4;

  // Nothing when the owner is in no window.
  static void Show(View& owner, const std::string& text, gfx::Point window_location);
  static void Hide(const View& owner);
  // The text shown for the owner, and where (window coordinates).
  static std::optional<std::string> TextFor(const View& owner);
  static std::optional<gfx::Rect> FrameFor(const View& owner);
};

}  // namespace platform::ui
