/*
 * These tests pin down how child windows attach to, follow and leave their parents, which window
 * settings are kept, and how the global pointer location is updated. They run on offscreen
 * windows, so the stacking rules are checked through the windows' own state. Each window is held
 * by a unique_ptr while parents and children refer to each other by raw pointer, so destroying
 * either side has to unlink the other.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

std::unique_ptr<Window> Offscreen(gfx::Size size = {100, 50}) {
  return Window::CreateWithBackend(WindowBackendKind::kOffscreen, size);
}

TEST(WindowStackingTest, ChildWindowsFollowTheirParentAndLeaveWhenEitherGoes) {
  auto parent = Offscreen();
  auto other = Offscreen();
  auto child = Offscreen();
  parent->AddChildWindow(child.get());
  // Adding the same child twice must leave one entry in the list, not two.
  parent->AddChildWindow(child.get());
  EXPECT_EQ(child->parent_window(), parent.get());
  ASSERT_EQ(parent->child_windows().size(), 1u);
  // Adding to another parent moves the child, so the first parent's list must become empty without
  // an explicit removal.
  other->AddChildWindow(child.get());
  EXPECT_EQ(child->parent_window(), other.get());
  EXPECT_TRUE(parent->child_windows().empty());
  child.reset();
  EXPECT_TRUE(other->child_windows().empty());
  auto second = Offscreen();
  other->AddChildWindow(second.get());
  // Here the parent goes first, and the surviving child must not keep a pointer to it.
  other.reset();
  EXPECT_EQ(second->parent_window(), nullptr);
  // A window cannot become its own child; the call is expected to change nothing.
  parent->AddChildWindow(parent.get());
  EXPECT_TRUE(parent->child_windows().empty());
}

TEST(WindowStackingTest, AChildKeptBelowMovesWithItsParentAndForgetsItsOrderWhenItLeaves) {
  using Order = platform::ui::Window::ChildOrder;
  auto parent = Offscreen();
  auto child = Offscreen();
  parent->SetScreenFrame(platform::gfx::Rect(100, 100, 200, 100));
  child->SetScreenFrame(platform::gfx::Rect(100, 100, 200, 100));
  parent->AddChildWindow(child.get(), Order::kBelow);
  EXPECT_EQ(child->parent_window(), parent.get());
  EXPECT_EQ(child->child_order(), Order::kBelow);
  // The parent moves by (+30, -10), and the child, which had the same frame, must move by the same
  // amount.
  parent->SetScreenFrame(platform::gfx::Rect(130, 90, 200, 100));
  EXPECT_EQ(child->screen_frame(), platform::gfx::Rect(130, 90, 200, 100));
  parent->AddChildWindow(child.get());  // the same parent, now above
  EXPECT_EQ(child->child_order(), Order::kAbove);
  ASSERT_EQ(parent->child_windows().size(), 1u);
  // Put below again first, so that the reset to kAbove on removal can be seen.
  parent->AddChildWindow(child.get(), Order::kBelow);
  parent->RemoveChildWindow(child.get());
  EXPECT_EQ(child->parent_window(), nullptr);
  EXPECT_EQ(child->child_order(), Order::kAbove);
}

TEST(WindowStackingTest, KeptSettings) {
  auto w = Offscreen();
  EXPECT_EQ(w->level(), Window::kNormalLevel);
  EXPECT_TRUE(w->CanBecomeKey());
  w->SetLevel(Window::kStatusLevel);
  w->SetCanBecomeKey(false);
  w->SetHasShadow(false);
  w->SetMiniaturized(true);
  EXPECT_EQ(w->level(), Window::kStatusLevel);
  EXPECT_FALSE(w->CanBecomeKey());
  EXPECT_FALSE(w->has_shadow());
  EXPECT_TRUE(w->IsMiniaturized());
}

TEST(WindowStackingTest, TheMouseLocationFollowsDispatchedEventsOnTheScreen) {
  auto w = Offscreen();
  w->SetScreenFrame(gfx::Rect(300, 200, 100, 50));
  MouseEvent e;
  e.type = MouseEvent::Type::kMoved;
  e.location = {10, 20};
  w->DispatchMouseEvent(e);
  // The event's location is relative to the window, so its origin is added: 300 + 10 and 200 + 20.
  EXPECT_EQ(Screen::PointerLocation(), (gfx::Point{310, 220}));
  Screen::SetPointerLocation({1, 2});
  EXPECT_EQ(Screen::PointerLocation(), (gfx::Point{1, 2}));
}

}  // namespace
}  // namespace platform::ui
