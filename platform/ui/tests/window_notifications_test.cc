/*
 * Drives windows through size, position, activation, closing, mouse and frame events, and checks
 * what each one posts, shows or changes. Heard gathers notifications into a list in posting order,
 * so tests can compare both names and order. The tests start by resetting the run loop, because it
 * is state they share. Where views live on the test's stack, the window is reset explicitly so
 * that it goes before they do.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/menu.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/window.h"

namespace {

using platform::gfx::Rect;

// Every window notification posted while it lives, with its object.
class Heard {
 public:
  Heard() {
    // Closing is not among these seven names, so the closing test registers an observer of its
    // own. The callbacks hold this, which ties them to the address of this one Heard: it has to
    // stay where it was built.
    for (const char* name :
         {platform::ui::kWindowDidBecomeKeyNotification, platform::ui::kWindowDidResignKeyNotification,
          platform::ui::kWindowDidResizeNotification, platform::ui::kWindowDidMoveNotification,
          platform::ui::kWindowWillMoveNotification, platform::ui::kWindowWillMiniaturizeNotification,
          platform::ui::kWindowDidDeminiaturizeNotification})
      observers_.emplace_back(platform::NotificationCenter::Default(), name,
                              [this](const platform::Notification& n) {
                                all.emplace_back(n.name, n.object);
                              });
  }
  std::vector<std::pair<std::string, const void*>> all;

 private:
  // Declared after the list so that it is destroyed first: the observers are gone before the
  // vector their callbacks write to.
  std::vector<platform::ScopedObserver> observers_;
};

// The cases share one window and run in order, each starting from the state the last one left.
// "same size" is silent only because "resize" already set 500x300, and "resign again" only because
// the window has just resigned. "resign key" posts without an earlier SetActive(true), so a new
// window must already count as active. Inserting or reordering a case can change what later ones
// expect.
TEST(WindowNotifications, EachChangePostsOnceWithTheWindow) {
  platform::RunLoop::ResetForTesting();
  auto window = platform::ui::Window::Create({400, 300});
  const void* w = window.get();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> expected;
  } cases[] = {
      {"resize", [&] { window->SetSize({500, 300}); }, {"NSWindowDidResizeNotification"}},
      {"same size", [&] { window->SetSize({500, 300}); }, {}},
      {"move", [&] { window->SetScreenFrame(Rect(10, 20, 500, 300)); },
       {"NSWindowDidMoveNotification"}},
      {"move and resize", [&] { window->SetScreenFrame(Rect(30, 20, 600, 300)); },
       {"NSWindowDidResizeNotification", "NSWindowDidMoveNotification"}},
      {"drag starts", [&] { window->BeginUserMove(); }, {"NSWindowWillMoveNotification"}},
      {"resign key", [&] { window->SetActive(false); }, {"NSWindowDidResignKeyNotification"}},
      {"resign again", [&] { window->SetActive(false); }, {}},
      {"become key", [&] { window->SetActive(true); }, {"NSWindowDidBecomeKeyNotification"}},
      {"miniaturize", [&] { window->SetMiniaturized(true); },
       {"NSWindowWillMiniaturizeNotification"}},
      {"deminiaturize", [&] { window->SetMiniaturized(false); },
       {"NSWindowDidDeminiaturizeNotification"}},
      {"backend resize", [&] { window->BackendResized({640, 480}); },
       {"NSWindowDidResizeNotification"}},
  };
  for (const Case& c : cases) {
    // A new Heard for each case, so its list holds only what this one action posted.
    Heard heard;
    c.act();
    std::vector<std::string> names;
    for (const auto& [name, object] : heard.all) {
      names.push_back(name);
      EXPECT_EQ(object, w) << c.what;
    }
    // Compares whole vectors, so an extra, repeated or reordered notification fails too. A move
    // with a resize must post the resize first.
    EXPECT_EQ(names, c.expected) << c.what;
  }
  EXPECT_FALSE(window->IsMiniaturized());
  window.reset();
  platform::RunLoop::ResetForTesting();
}

// Closing is heard once, with the window, while its content view is still
// there for the observer to look at.
TEST(WindowNotifications, ClosingPostsOnceWhileTheViewsAreThere) {
  platform::RunLoop::ResetForTesting();
  auto window = platform::ui::Window::Create({400, 300});
  const void* w = window.get();
  // Added by plain pointer and still used after the window is gone, so the test keeps ownership of
  // this view.
  platform::ui::View child(Rect(0, 0, 10, 10));
  window->content_view().AddSubview(&child);
  std::vector<const void*> heard;
  bool had_content = false;
  {
    platform::ScopedObserver closing(platform::NotificationCenter::Default(),
                                     platform::ui::kWindowWillCloseNotification,
                                     [&](const platform::Notification& n) {
                                       heard.push_back(n.object);
                                       // Worked out inside the callback, since the child's link to
                                       // its window is cleared by the time reset() returns.
                                       had_content = child.window() == n.object;
                                     });
    // A resize must not be taken for a close, so the list is still empty after it.
    window->SetSize({500, 300});
    EXPECT_TRUE(heard.empty());
    window.reset();
  }
  // The window no longer exists here; its old address is only compared, never followed.
  EXPECT_EQ(heard, std::vector<const void*>{w});
  EXPECT_TRUE(had_content);
  EXPECT_EQ(child.window(), nullptr);
  platform::RunLoop::ResetForTesting();
}

// A secondary press shows the first context menu up the chain from the view
// under it, unless a view on the way takes the press itself.
TEST(WindowContextMenu, ASecondaryPressNoViewTakesShowsTheFirstMenuUpTheChain) {
  using platform::ui::MouseEvent;
  // A view whose answers are set per case: whether it takes the press, and which menu it offers,
  // null meaning none.
  struct Press : platform::ui::View {
    using View::View;
    bool takes = false;
    std::shared_ptr<platform::ui::Menu> menu;
    bool MouseDown(const MouseEvent&) override { return takes; }
    std::shared_ptr<platform::ui::Menu> MenuForEvent(const MouseEvent&) override { return menu; }
  };
  struct Case {
    const char* what;
    MouseEvent::Button button;
    bool inner_takes, inner_menu, outer_menu;
    int want_inner, want_outer;  // times each menu was shown
  } cases[] = {
      {"inner menu", MouseEvent::Button::kSecondary, false, true, true, 1, 0},
      {"outer menu up the chain", MouseEvent::Button::kSecondary, false, false, true, 0, 1},
      {"primary press", MouseEvent::Button::kPrimary, false, true, true, 0, 0},
      {"inner view takes it", MouseEvent::Button::kSecondary, true, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    platform::RunLoop::ResetForTesting();
    platform::ui::Menu::ResetForTesting();
    std::vector<const platform::ui::Menu*> shown;
    // Records each menu the window asks to show and answers at once with a default Choice. It
    // refers to this pass's vector, so it is set again on each pass and cleared after the loop.
    platform::ui::Menu::SetContextHandlerForTesting([&](platform::ui::Menu& m) {
      shown.push_back(&m);
      return platform::ui::Menu::Choice{};
    });
    auto window = platform::ui::Window::Create({200, 100});
    Press outer(Rect(0, 0, 200, 100)), inner(Rect(10, 10, 50, 50));
    window->content_view().AddSubview(&outer);
    outer.AddSubview(&inner);
    inner.takes = c.inner_takes;
    if (c.inner_menu) inner.menu = std::make_shared<platform::ui::Menu>();
    if (c.outer_menu) outer.menu = std::make_shared<platform::ui::Menu>();
    MouseEvent down;
    down.type = MouseEvent::Type::kDown;
    down.button = c.button;
    // Lies inside both views: inner covers 10 to 60 on each axis within outer, so inner is the
    // view under the pointer and outer is next up the chain.
    down.location = {20, 20};
    window->DispatchMouseEvent(down);
    // A view without a menu counts as zero, because the recorded pointers come from references and
    // are never null.
    const auto times = [&](const std::shared_ptr<platform::ui::Menu>& m) {
      return int(std::count(shown.begin(), shown.end(), m.get()));
    };
    EXPECT_EQ(times(inner.menu), c.want_inner) << c.what;
    EXPECT_EQ(times(outer.menu), c.want_outer) << c.what;
    // Catches a menu that belongs to neither view, which the two counts above would miss.
    EXPECT_EQ(shown.size(), size_t(c.want_inner + c.want_outer)) << c.what;
    // The views are declared after the window and would otherwise be destroyed before it, while
    // still in its tree.
    window.reset();
  }
  platform::ui::Menu::ResetForTesting();
  platform::RunLoop::ResetForTesting();
}

// A window made smaller forgets what was waiting to be drawn outside it:
// the area left to draw is always one a pass can finish.
TEST(WindowSize, ShrinkingClipsTheAreaWaitingToBeDrawn) {
  platform::RunLoop::ResetForTesting();
  auto window = platform::ui::Window::Create({1600, 900});
  window->SetSize({1280, 1024});
  // The new window is waiting to be drawn at 1600x900. Joined with the new size that would be
  // 1600x1024, so the width has to be cut to 1280 to fit.
  EXPECT_EQ(window->dirty_rect(), Rect(0, 0, 1280, 1024));
  window->DisplayIfNeeded();
  EXPECT_FALSE(window->NeedsDisplay());
  window.reset();
  platform::RunLoop::ResetForTesting();
}

}  // namespace

namespace {

// Frame events use the same coordinates as the window's screen frame. Only a press on the title
// bar starts a move, and the release ends it.
TEST(WindowFrameEvents, TitleBarDragMovesTheWindowAndButtonsDoNot) {
  platform::RunLoop::ResetForTesting();
  using platform::ui::MouseEvent;
  using platform::ui::Window;
  auto window = Window::Create({400, 300});
  window->SetScreenFrame(Rect(100, 50, 400, 300));
  Heard heard;
  std::vector<Window::FramePart> told;
  window->frame_event_monitor = [&](const Window::FrameEvent& e) { told.push_back(e.part); };
  // A press on the zoom button and a drag after it: the window stays.
  window->DispatchFrameEvent({MouseEvent::Type::kDown, Window::FramePart::kZoomButton, {480, 60}});
  // Travels by (20, 30), which would put the window at (120, 80) if buttons could drag it.
  window->DispatchFrameEvent({MouseEvent::Type::kDragged, Window::FramePart::kZoomButton, {500, 90}});
  window->DispatchFrameEvent({MouseEvent::Type::kUp, Window::FramePart::kZoomButton, {500, 90}});
  EXPECT_EQ(window->screen_frame(), Rect(100, 50, 400, 300));
  EXPECT_TRUE(heard.all.empty());
  // A title-bar press and drag: the window follows the pointer's travel.
  window->DispatchFrameEvent({MouseEvent::Type::kDown, Window::FramePart::kTitleBar, {200, 60}});
  window->DispatchFrameEvent({MouseEvent::Type::kDragged, Window::FramePart::kTitleBar, {230, 100}});
  window->DispatchFrameEvent({MouseEvent::Type::kUp, Window::FramePart::kTitleBar, {230, 100}});
  // Comes after the release, so it must leave the window where it is, though the monitor still
  // hears it.
  window->DispatchFrameEvent({MouseEvent::Type::kDragged, Window::FramePart::kTitleBar, {300, 300}});
  // The pointer went from (200, 60) to (230, 100), a travel of (30, 40), so the origin goes from
  // (100, 50) to (130, 90).
  EXPECT_EQ(window->screen_frame(), Rect(130, 90, 400, 300));
  ASSERT_EQ(heard.all.size(), 2u);
  EXPECT_EQ(heard.all[0].first, platform::ui::kWindowWillMoveNotification);
  EXPECT_EQ(heard.all[1].first, platform::ui::kWindowDidMoveNotification);
  // Three button events and four title-bar events: the monitor is told of those that move nothing
  // as well.
  EXPECT_EQ(told.size(), 7u);
  // A move the system reports.
  window->BackendMoved({10, 20});
  EXPECT_EQ(window->screen_frame(), Rect(10, 20, 400, 300));
}

}  // namespace

namespace {

// Covers the limits on changes from outside: a window set immovable ignores title-bar drags, and a
// size reported by the backend passes through the minimum size and the will_resize callback before
// it sticks.
TEST(WindowFrameEvents, ImmovableWindowStaysAndSystemResizesKeepTheMinimumAndTheAnswer) {
  platform::RunLoop::ResetForTesting();
  using platform::ui::MouseEvent;
  using platform::ui::Window;
  auto window = Window::Create({400, 300});
  window->SetScreenFrame(Rect(100, 50, 400, 300));
  window->SetMovable(false);
  window->DispatchFrameEvent({MouseEvent::Type::kDown, Window::FramePart::kTitleBar, {200, 60}});
  window->DispatchFrameEvent({MouseEvent::Type::kDragged, Window::FramePart::kTitleBar, {260, 90}});
  EXPECT_EQ(window->screen_frame(), Rect(100, 50, 400, 300));
  window->SetMinSize({350, 250});
  window->BackendResized({200, 100});
  // Both sides of 200x100 are below the minimum, so each is raised to it.
  EXPECT_EQ(window->size(), (platform::gfx::Size{350, 250}));
  std::vector<platform::gfx::Size> asked;
  window->will_resize = [&](platform::gfx::Size s) {
    asked.push_back(s);
    return platform::gfx::Size{s.width, 400};
  };
  // Already above the minimum, so the callback is asked once with 500x260 unchanged. Its answer
  // keeps the width and replaces the height, giving 500x400.
  window->BackendResized({500, 260});
  EXPECT_EQ(asked, (std::vector<platform::gfx::Size>{{500, 260}}));
  EXPECT_EQ(window->size(), (platform::gfx::Size{500, 400}));
}

}  // namespace
