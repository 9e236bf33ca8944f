// Screen, placement and beep with GTK on the virtual display (skipped
// without a display), and offscreen.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/beep.h"
#include "platform/ui/image_cursor.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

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
  Screen::SetVisibleFrameForTesting(gfx::Rect(0, 22, 800, 578));
  EXPECT_EQ(Screen::MainVisibleFrame(), gfx::Rect(0, 22, 800, 578));
  Screen::SetVisibleFrameForTesting(gfx::Rect());
  // y up from the bottom left of the 800 x 600 screen, and back.
  EXPECT_EQ(Screen::PointToYUp(gfx::Point{10, 20}), (gfx::Point{10, 580}));
  EXPECT_EQ(Screen::RectToYUp(gfx::Rect(10, 20, 100, 50)), gfx::Rect(10, 530, 100, 50));
  EXPECT_EQ(Screen::RectFromYUp(gfx::Rect(10, 530, 100, 50)), gfx::Rect(10, 20, 100, 50));
  Screen::SetPointerLocation(gfx::Point{33, 44});
  EXPECT_EQ(Screen::PointerLocation(), (gfx::Point{33, 44}));
  Screen::SetPointerLocation(gfx::Point{});
  Screen::SetFrameForTesting(gfx::Rect());
  uint32_t seen = 0;
  const auto id = Screen::AddChangeObserver([&](uint32_t c) { seen |= c; });
  Screen::NotifyChangeForTesting(Screen::kAdded);
  Screen::RemoveChangeObserver(id);
  Screen::NotifyChangeForTesting(Screen::kModeChanged);
  EXPECT_EQ(seen, uint32_t{Screen::kAdded});

  auto w = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {100, 100});
  w->SetScreenFrame(gfx::Rect(-1, -1, 302, 202));
  EXPECT_EQ(w->screen_frame(), gfx::Rect(-1, -1, 302, 202));
  EXPECT_EQ(w->content_view().frame(), gfx::Rect(0, 0, 302, 202));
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
    e.location = {10, 10};
    w->DispatchMouseEvent(e);
    EXPECT_NE(ImageCursors::ShownIn(*w), nullptr);
    ImageCursors::Clear(*v);
    RunLoop::Current().RunUntilIdle();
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
  RunLoop::Current().SetClock(&clock);
  int ticks = 0;
  ScopedTimer t(RunLoop::Current(), 50ms, 50ms, [&] { ++ticks; }, RunLoopMode::kCommon);
  gfx::Font chosen;
  chosen.family = "Liberation Serif";
  chosen.size = 18;
  FontChooser::ScriptAnswerForTesting(chosen, 1s);
  bool running_inside = false;
  ScopedTimer probe(RunLoop::Current(), 10ms, 0ms, [&] { running_inside = FontChooser::IsRunning(); },
                    RunLoopMode::kCommon);
  EXPECT_EQ(FontChooser::Run(gfx::Font{}), chosen);
  EXPECT_EQ(ticks, 20);
  EXPECT_TRUE(running_inside);
  EXPECT_FALSE(FontChooser::IsRunning());
  // Nothing scripted: closed at once, no font.
  EXPECT_EQ(FontChooser::Run(gfx::Font{}), std::nullopt);
  t.Cancel();
  probe.Cancel();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui
