// Hiding the cursor while the mouse rests over a picture: hidden until the
// mouse next moves (every window clears it on a mouse move or drag) or
// until shown again. Process-wide; main thread only.
#pragma once

namespace platform::ui {

void SetCursorHiddenUntilMouseMoves(bool hidden);
bool IsCursorHidden();
// The windows' mouse-move hook.
void CursorMouseMoved();
// Reset hook.
void ResetCursorVisibilityForTesting();

}  // namespace platform::ui
