/*
 * Checks that a cursor hidden until the mouse moves comes back on a move or a drag, but stays
 * hidden on a press or a release.
 */
#include "platform/ui/cursor_visibility.h"

#include <gtest/gtest.h>

#include "platform/ui/window.h"

namespace {

using platform::ui::MouseEvent;

TEST(CursorVisibilityTest, HiddenUntilTheMouseMoves) {
  platform::ui::ResetCursorVisibilityForTesting();
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {100, 100});
  struct Case {
    MouseEvent::Type type;
    bool still_hidden;
  } cases[] = {{MouseEvent::Type::kMoved, false},
               {MouseEvent::Type::kDragged, false},
               {MouseEvent::Type::kDown, true},
               {MouseEvent::Type::kUp, true}};
  for (const Case& c : cases) {
    // Hidden anew for each case, since the move and drag cases leave the cursor showing.
    platform::ui::SetCursorHiddenUntilMouseMoves(true);
    ASSERT_TRUE(platform::ui::IsCursorHidden());
    MouseEvent e;
    e.type = c.type;
    e.location = {10, 10};
    window->DispatchMouseEvent(e);
    EXPECT_EQ(platform::ui::IsCursorHidden(), c.still_hidden) << int(c.type);
  }
  // Passing false shows the cursor at once, without any mouse event.
  platform::ui::SetCursorHiddenUntilMouseMoves(false);
  EXPECT_FALSE(platform::ui::IsCursorHidden());
}

}  // namespace
