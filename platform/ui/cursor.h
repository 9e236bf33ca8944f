// The cursors a window can show.
#pragma once

namespace platform::ui {

// kResizeUpDown: over an edge that drags to resize vertically.
enum class Cursor { kArrow, kPointingHand, kIBeam, kResizeUpDown };

}  // namespace platform::ui
