/*
 * Keeps one flag for the whole process, which a mouse move clears however it was set.
 */
#include "platform/ui/cursor_visibility.h"

namespace platform::ui {

namespace {
bool g_hidden = false;
}  // namespace

void SetCursorHiddenUntilMouseMoves(bool hidden) { g_hidden = hidden; }
bool IsCursorHidden() { return g_hidden; }
void CursorMouseMoved() { g_hidden = false; }
void ResetCursorVisibilityForTesting() { g_hidden = false; }

}  // namespace platform::ui
