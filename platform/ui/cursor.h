// The cursors a window can show.
#pragma once

namespace platform::ui {

enum class Cursor { kArrow, kPointingHand, kIBeam };

}  // namespace platform::ui
