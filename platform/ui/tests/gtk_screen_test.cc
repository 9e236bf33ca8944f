// Screen, placement and beep with GTK on the virtual display (skipped
// without a display), and offscreen.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/beep.h"
#include "platform/ui/image_cursor.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

#include <gtk/gtk.h>

// X11's headers define plain words as macros: they come last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace platform::ui {
namespace {

TEST(ScreenTest, OffscreenFrameIsSettableAndChangesReachObservers) {
  WindowSystem::ResetForTesting();
  EXPECT_EQ(Screen::MainFrame(), gfx::Rect(0, 0, 1280, 1024));
  Screen::SetFrameForTesting(gfx::Rect(0, 0, 800, 600));
  EXPECT_EQ(Screen::MainFrame(), gfx::Rect(0, 0, 800, 600));
  EXPECT_EQ(Screen::MainVisibleFrame(), gfx::Rect(0, 0, 800, 600));  // follows the frame
  // A visible frame of its own stops following the frame: here 22 is taken off the top, leaving
  // 600 - 22 = 578.
  Screen::SetVisibleFrameForTesting(gfx::Rect(0, 22, 800, 578));
  EXPECT_EQ(Screen::MainVisibleFrame(), gfx::Rect(0, 22, 800, 578));
  Screen::SetVisibleFrameForTesting(gfx::Rect());
  // y up from the bottom left of the 800 x 600 screen, and back.
  EXPECT_EQ(Screen::PointToYUp(gfx::Point{10, 20}), (gfx::Point{10, 580}));
  // The flipped y is the screen height less the top and the height: 600 - 20 - 50 = 530. The way
  // back is the same sum, 600 - 530 - 50 = 20. A point has no height, so 20 becomes 580.
  EXPECT_EQ(Screen::RectToYUp(gfx::Rect(10, 20, 100, 50)), gfx::Rect(10, 530, 100, 50));
  EXPECT_EQ(Screen::RectFromYUp(gfx::Rect(10, 530, 100, 50)), gfx::Rect(10, 20, 100, 50));
  Screen::SetPointerLocation(gfx::Point{33, 44});
  EXPECT_EQ(Screen::PointerLocation(), (gfx::Point{33, 44}));
  Screen::SetPointerLocation(gfx::Point{});
  Screen::SetFrameForTesting(gfx::Rect());
  uint32_t seen = 0;
  // The changes are ORed together, so a notification that still arrived after the removal would
  // add its bit and break the comparison with kAdded.
  const auto id = Screen::AddChangeObserver([&](uint32_t c) { seen |= c; });
  Screen::NotifyChangeForTesting(Screen::kAdded);
  Screen::RemoveChangeObserver(id);
  Screen::NotifyChangeForTesting(Screen::kModeChanged);
  EXPECT_EQ(seen, uint32_t{Screen::kAdded});

  auto w = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {100, 100});
  // An origin off the screen is kept as given. The content view takes the new size, not the 100 x
  // 100 of creation, and stays at 0, 0 in the window.
  w->SetScreenFrame(gfx::Rect(-1, -1, 302, 202));
  EXPECT_EQ(w->screen_frame(), gfx::Rect(-1, -1, 302, 202));
  EXPECT_EQ(w->content_view().frame(), gfx::Rect(0, 0, 302, 202));
  // Compared with a count taken just before, since earlier beeps in the process may have been
  // counted.
  const uint64_t before = BeepCount();
  Beep();
  EXPECT_EQ(BeepCount(), before + 1);
}

TEST(GtkBackendTest, ScreenIsTheDisplayAndABorderlessWindowTakesItsFrame) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  {
    const gfx::Rect screen = Screen::MainFrame();
    EXPECT_FALSE(screen.IsEmpty());
    auto w = Window::Create({100, 100}, "full");
    ASSERT_EQ(w->backend_kind(), WindowBackendKind::kGtk);
    // Without a border there is no decoration to fit around the content, so the window can take
    // exactly the screen's rectangle.
    w->SetBorderless(true);
    w->SetScreenFrame(screen);
    w->Show();
    EXPECT_EQ(w->screen_frame(), screen);
    EXPECT_TRUE(w->borderless());
    w->SetOnAllDesktops(true);
    EXPECT_TRUE(w->on_all_desktops());
    EXPECT_FALSE(Screen::MainVisibleFrame().IsEmpty());
    // The pointer outside events is the display's.
    if (Display* dpy = XOpenDisplay(nullptr)) {
      XTestFakeMotionEvent(dpy, -1, 123, 234, 0);
      // The motion is sent on a separate connection. The sync makes sure the server has moved the
      // pointer before PointerLocation is asked.
      XSync(dpy, False);
      EXPECT_EQ(Screen::PointerLocation(), (gfx::Point{123, 234}));
      XCloseDisplay(dpy);
    }
    Beep();
    // An image cursor through GTK.
    View* v = w->content_view().AddSubview(std::make_unique<View>(gfx::Rect(0, 0, 50, 50)));
    ImageCursors::Set(*v, gfx::Rect(0, 0, 50, 50), ImageCursor{gfx::Image(8, 8), gfx::Point{2, 2}});
    MouseEvent e;
    e.type = MouseEvent::Type::kMoved;
    // The point 10, 10 lies inside both the view and its 50 x 50 cursor rectangle, so the move
    // must bring up the image cursor.
    e.location = {10, 10};
    w->DispatchMouseEvent(e);
    EXPECT_NE(ImageCursors::ShownIn(*w), nullptr);
    ImageCursors::Clear(*v);
    // Lets pending events be handled while the window still exists.
    RunLoop::Current().RunUntilIdle();
  }
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

TEST(ScreenTest, ChildWindowsFollowTheirParentOffscreen) {
  WindowSystem::ResetForTesting();
  auto parent = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {200, 100});
  auto child = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {50, 20});
  parent->SetScreenFrame(gfx::Rect(100, 100, 200, 100));
  child->SetScreenFrame(gfx::Rect(120, 90, 50, 20));
  // The parent gets a plain pointer; the unique_ptr here goes on owning the child.
  parent->AddChildWindow(child.get());
  EXPECT_EQ(child->parent_window(), parent.get());
  int moves = 0, resizes = 0;
  parent->on_move = [&] { ++moves; };
  parent->on_resize = [&] { ++resizes; };
  // The parent moves by +30, -20, and the child by the same: 120, 90 becomes 150, 70. The size is
  // unchanged, so only on_move is called.
  parent->SetScreenFrame(gfx::Rect(130, 80, 200, 100));
  EXPECT_EQ(child->screen_frame(), gfx::Rect(150, 70, 50, 20));
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(resizes, 0);
  // Same origin, 10 wider: only on_resize is called, and moves stays at 1.
  parent->SetScreenFrame(gfx::Rect(130, 80, 210, 100));
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(resizes, 1);
  parent->RemoveChildWindow(child.get());
  // The parent moves again, but the removed child keeps its last place.
  parent->SetScreenFrame(gfx::Rect(0, 0, 210, 100));
  EXPECT_EQ(child->screen_frame(), gfx::Rect(150, 70, 50, 20));
  // A child that goes leaves its parent's list.
  {
    // Destroyed at the end of this scope without RemoveChildWindow. The parent's plain pointer
    // must not outlive it, so the child's destruction has to clear the entry.
    auto other = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {10, 10});
    parent->AddChildWindow(other.get());
    EXPECT_EQ(parent->child_windows().size(), 1u);
  }
  EXPECT_TRUE(parent->child_windows().empty());
  // Click-through: no view sees the mouse.
  child->SetIgnoresMouseEvents(true);
  bool seen = false;
  // The monitor is set to show that the event is dropped before even this hook, not merely kept
  // from the views.
  child->mouse_monitor = [&](const MouseEvent&) { return seen = true; };
  MouseEvent e;
  e.type = MouseEvent::Type::kDown;
  child->DispatchMouseEvent(e);
  EXPECT_FALSE(seen);
  child->SetLevel(99);
  EXPECT_EQ(child->level(), 99);
  EXPECT_EQ(child->style_mask(), uint32_t{kTitledWindowMask});
  EXPECT_FALSE(child->borderless());
  // This mask has no kTitledWindowMask, and borderless() turns true with it; setting the titled
  // mask again turns it back.
  child->SetStyleMask(kTexturedBackgroundWindowMask | kNonactivatingPanelMask);
  EXPECT_TRUE(child->borderless());
  child->SetStyleMask(kTitledWindowMask);
  EXPECT_FALSE(child->borderless());
  int keys = 0, resigns = 0;
  child->on_become_key = [&] { ++keys; };
  child->on_resign_key = [&] { ++resigns; };
  // The window starts out active, so the first call resigns key. The second changes nothing and
  // must not call on_resign_key again.
  child->SetActive(false);
  child->SetActive(false);
  child->SetActive(true);
  EXPECT_EQ(resigns, 1);
  EXPECT_EQ(keys, 1);
  struct Level {
    int key, level;
  };
  // The last entry expects 0 for key 12, the same level as the normal key. The key is streamed so
  // that a failure tells which entry it was.
  for (const Level& l : {Level{kNormalWindowLevelKey, 0}, Level{kFloatingWindowLevelKey, 3},
                         Level{kModalPanelWindowLevelKey, 8}, Level{kUtilityWindowLevelKey, 19},
                         Level{kPopUpMenuWindowLevelKey, 101}, Level{kScreenSaverWindowLevelKey, 1000},
                         Level{12, 0}})
    EXPECT_EQ(WindowLevelForKey(l.key), l.level) << l.key;
}

// Runs GTK until the window has been mapped at a place the system tells.
gfx::Point MappedOrigin(Window& w) {
  // The sync makes the server handle the requests sent so far, so that their events can be read.
  // The loop then handles what is pending without blocking, at most 200 turns, so a steady stream
  // of events cannot hold the test.
  gdk_display_sync(gdk_display_get_default());
  for (int i = 0; i < 200 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
  return w.SystemScreenOrigin();
}

TEST(GtkBackendTest, ABorderlessPopupLandsAtItsPointAndAChildFollowsItsParent) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  {
    auto popup = Window::Create({120, 40}, "popup");
    popup->SetBorderless(true);
    popup->SetLevel(99);
    // Level, border and frame are all set before Show, so the window has to be mapped at its final
    // place from the start.
    popup->SetScreenFrame(gfx::Rect(210, 160, 120, 40));
    popup->Show();
    EXPECT_EQ(MappedOrigin(*popup), (gfx::Point{210, 160}));

    auto parent = Window::Create({300, 200}, "parent");
    parent->SetBorderless(true);
    parent->SetScreenFrame(gfx::Rect(400, 300, 300, 200));
    parent->Show();
    auto child = Window::Create({80, 30}, "child");
    child->SetBorderless(true);
    child->SetScreenFrame(gfx::Rect(420, 280, 80, 30));
    // Attached after both frames are set and before the child is shown, so attaching must not
    // shift it from 420, 280.
    parent->AddChildWindow(child.get());
    child->Show();
    EXPECT_EQ(MappedOrigin(*child), (gfx::Point{420, 280}));
    // The parent goes from 400, 300 to 350, 320, which is -50, +20. The child must follow on the
    // display itself: 420, 280 becomes 370, 300.
    parent->SetScreenFrame(gfx::Rect(350, 320, 300, 200));
    EXPECT_EQ(MappedOrigin(*child), (gfx::Point{370, 300}));
    EXPECT_EQ(MappedOrigin(*parent), (gfx::Point{350, 320}));
    // Nothing is expected of these calls beyond getting through GTK on a mapped window.
    child->SetAlphaValue(0.5);
    child->SetIgnoresMouseEvents(true);
    child->SetStyleMask(kNonactivatingPanelMask);
    RunLoop::Current().RunUntilIdle();
  }
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

TEST(GtkBackendTest, AMoveTheSystemMakesReachesTheWindow) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  {
    auto w = Window::Create({200, 100}, "moved by the system");
    w->SetBorderless(true);
    w->SetScreenFrame(gfx::Rect(100, 120, 200, 100));
    w->Show();
    ASSERT_EQ(MappedOrigin(*w), (gfx::Point{100, 120}));
    int moves = 0;
    // Set only after the first placement has settled, so that the moves of showing the window are
    // not counted.
    w->on_move = [&] { ++moves; };
    // Moved behind the layer's back, as a window manager does for a drag.
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t != nullptr; t = t->next) {
      // The window is found by its title, which may be null in GTK; a std::string must not be
      // built from null.
      if (std::string(gtk_window_get_title(GTK_WINDOW(t->data)) ?: "") == "moved by the system")
        gtk_window_move(GTK_WINDOW(t->data), 330, 240);
    }
    g_list_free(tops);
    EXPECT_EQ(MappedOrigin(*w), (gfx::Point{330, 240}));
    RunLoop::Current().RunUntilIdle();
    // MappedOrigin gave the system's answer; this is the frame the window itself keeps, which must
    // have caught up without a SetScreenFrame call.
    EXPECT_EQ(w->screen_frame(), gfx::Rect(330, 240, 200, 100));
    // One move may be reported by more than one event, so the exact count is left open.
    EXPECT_GE(moves, 1);
  }
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui

#include "platform/ui/font_chooser.h"

namespace platform::ui {
namespace {

TEST(FontChooserTest, OffscreenAnswersTheScriptAfterItsDelayWhileTimersRun) {
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
  ManualClock clock;
  // The loop gets the address of a local clock, which is why the loop is reset at the end of the
  // body, before the clock goes.
  RunLoop::Current().SetClock(&clock);
  int ticks = 0;
  ScopedTimer t(RunLoop::Current(), 50ms, 50ms, [&] { ++ticks; }, RunLoopMode::kCommon);
  gfx::Font chosen;
  chosen.family = "Liberation Serif";
  chosen.size = 18;
  FontChooser::ScriptAnswerForTesting(chosen, 1s);
  bool running_inside = false;
  // Fires at 10 ms, well within the chooser's 1 s, to look at IsRunning from inside the blocking
  // Run.
  ScopedTimer probe(RunLoop::Current(), 10ms, 0ms, [&] { running_inside = FontChooser::IsRunning(); },
                    RunLoopMode::kCommon);
  EXPECT_EQ(FontChooser::Run(gfx::Font{}), chosen);
  // 1000 ms / 50 ms = 20: the tick due at the very moment of the answer is included.
  EXPECT_EQ(ticks, 20);
  EXPECT_TRUE(running_inside);
  EXPECT_FALSE(FontChooser::IsRunning());
  // Nothing scripted: closed at once, no font.
  EXPECT_EQ(FontChooser::Run(gfx::Font{}), std::nullopt);
  // Both timers are cancelled while their loop is current; their destructors run only after the
  // reset below.
  t.Cancel();
  probe.Cancel();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui
