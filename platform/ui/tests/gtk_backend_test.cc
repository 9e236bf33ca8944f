// The GTK backend needs a display; without one these tests show that
// nothing asks for GTK, and the display test skips.
#include <dlfcn.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

// Every Xlib request that waits for the server's answer ends in _XReply;
// counting its calls shows what a drawn frame waits for.
namespace {
std::atomic<int> g_x_replies{0};
}  // namespace
// Xlib's own declaration (Xlibint.h) brings min and max macros along.
extern "C" int _XReply(void* dpy, void* rep, int extra, int discard) {
  using Next = int (*)(void*, void*, int, int);
  static const Next next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "_XReply"));
  ++g_x_replies;
  return next(dpy, rep, extra, discard);
}

namespace platform::ui {
namespace {

class ScopedUnsetEnv {
 public:
  explicit ScopedUnsetEnv(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
    unsetenv(name);
  }
  ~ScopedUnsetEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowSystemTest, OffscreenUnlessGtkIsAskedForAndADisplayExists) {
  WindowSystem::ResetForTesting();
  EXPECT_EQ(WindowSystem::Current(), WindowBackendKind::kOffscreen);
  auto plain = Window::Create({50, 50});
  EXPECT_EQ(plain->backend_kind(), WindowBackendKind::kOffscreen);
  {
    ScopedUnsetEnv x("DISPLAY"), w("WAYLAND_DISPLAY");
    EXPECT_FALSE(WindowSystem::HasDisplay());
    EXPECT_FALSE(WindowSystem::UseGtk());
    EXPECT_EQ(WindowSystem::Current(), WindowBackendKind::kOffscreen);
    // Asking for a GTK window without GTK gives an offscreen one.
    auto w2 = Window::CreateWithBackend(WindowBackendKind::kGtk, {50, 50});
    EXPECT_EQ(w2->backend_kind(), WindowBackendKind::kOffscreen);
  }
}

class DrawCounter : public StyledTextView {
 public:
  using StyledTextView::StyledTextView;
  int draws = 0;
  void Draw(gfx::Context& ctx, const gfx::Rect& dirty) override {
    ++draws;
    StyledTextView::Draw(ctx, dirty);
    RunLoop::Current().Stop();
  }
};

TEST(GtkBackendTest, WindowDrawsInsideTheRunLoopWithGlibSources) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in tests
  ASSERT_TRUE(WindowSystem::UseGtk());
  {
    auto window = Window::Create({240, 80}, "smoke");
    ASSERT_EQ(window->backend_kind(), WindowBackendKind::kGtk);
    auto* view = static_cast<DrawCounter*>(
        window->content_view().AddSubview(std::make_unique<DrawCounter>(gfx::Rect(0, 0, 240, 80))));
    view->SetAutoresizingMask(View::kFillSuperview);
    TextAttributes red;
    red.color = {1, 0, 0, 1};
    view->AppendText("drawn by GTK", red);

    bool glib_fired = false, loop_fired = false, timed_out = false;
    const guint glib_source = g_timeout_add(1, [](gpointer p) -> gboolean {
      *static_cast<bool*>(p) = true;
      RunLoop::Current().Stop();
      return G_SOURCE_REMOVE;
    }, &glib_fired);
    RunLoop& loop = RunLoop::Current();
    loop.AddTimer(1ms, 0ms, [&] {
      loop_fired = true;
      loop.Stop();
    });
    // Bounded for a slow display; each event above stops the loop.
    loop.AddTimer(30s, 0ms, [&] {
      timed_out = true;
      loop.Stop();
    });
    window->Show();
    while (!timed_out && (view->draws == 0 || !glib_fired || !loop_fired)) loop.Run();
    // A source that never fired must not outlive the flag it points at.
    if (!glib_fired) g_source_remove(glib_source);
    EXPECT_GT(view->draws, 0);
    EXPECT_TRUE(glib_fired);
    EXPECT_TRUE(loop_fired);
    const gfx::Image shot = window->Snapshot();
    EXPECT_EQ(shot.width(), int(window->size().width));
  }
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

// Drawn frames do not wait for the X server: without a window manager
// GDK would ask the server for one at the end of every frame.
TEST(GtkBackendTest, AFrameMakesNoRoundTripToTheXServer) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  {
    auto window = Window::Create({240, 80}, "frames");
    ASSERT_EQ(window->backend_kind(), WindowBackendKind::kGtk);
    auto* view = static_cast<DrawCounter*>(
        window->content_view().AddSubview(std::make_unique<DrawCounter>(gfx::Rect(0, 0, 240, 80))));
    view->AppendText("frames", TextAttributes{});
    RunLoop& loop = RunLoop::Current();
    bool timed_out = false;
    loop.AddTimer(30s, 0ms, [&] {
      timed_out = true;
      loop.Stop();
    });
    // Each draw stops the loop once its frame has ended.
    auto frame = [&] {
      const int before = view->draws;
      view->SetNeedsDisplayInRect(gfx::Rect(10, 10, 30, 20));
      while (!timed_out && view->draws == before) loop.Run();
    };
    // The X events the toolkit takes in, for any window.
    int x_events = 0;
    const GdkFilterFunc count = [](GdkXEvent*, GdkEvent*, gpointer n) {
      ++*static_cast<int*>(n);
      return GDK_FILTER_CONTINUE;
    };
    gdk_window_add_filter(nullptr, count, &x_events);
    window->Show();
    while (!timed_out && view->draws == 0) loop.Run();
    // The map and the configures it brings are taken in (each configure
    // asks the server where the window is): the server has sent all that
    // the requests so far caused once a round trip returns, and they are
    // settled once a round trip finds none after it.
    GdkDisplay* display = gdk_display_get_default();
    int seen = -1;
    for (int rounds = 0; seen != x_events && rounds < 10000; ++rounds) {
      seen = x_events;
      gdk_display_sync(display);
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
    gdk_window_remove_filter(nullptr, count, &x_events);
    ASSERT_EQ(seen, x_events) << "the X events never settled";
    frame();  // the fonts' first use
    frame();
    g_x_replies = 0;
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_FALSE(timed_out);
    EXPECT_GE(view->draws, 6);
    EXPECT_EQ(g_x_replies.load(), 0);
  }
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

// What a window is to the window manager follows its style and level: a
// tool window, a pop-up at the pop-up-menu level, a normal one else.
TEST(GtkBackendTest, UtilityStyleAndPopUpLevelReachTheWindowType) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  struct Case {
    uint32_t style;
    int level;
    GdkWindowTypeHint want;
  };
  const Case cases[] = {
      {kTitledWindowMask, Window::kNormalLevel, GDK_WINDOW_TYPE_HINT_NORMAL},
      {kTitledWindowMask | kUtilityWindowMask, Window::kFloatingLevel, GDK_WINDOW_TYPE_HINT_UTILITY},
      {kBorderlessWindowMask, WindowLevelForKey(kPopUpMenuWindowLevelKey), GDK_WINDOW_TYPE_HINT_POPUP_MENU},
  };
  for (const Case& c : cases) {
    auto window = Window::Create({120, 60}, "kind");
    window->SetStyleMask(c.style);
    window->SetLevel(c.level);
    window->Show();
    GdkWindow* drawn = GtkBackendGdkWindow(window->backend());
    ASSERT_NE(drawn, nullptr);
    GdkWindow* gdk = gdk_window_get_toplevel(drawn);
    ASSERT_NE(gdk, nullptr);
    EXPECT_EQ(gdk_window_get_type_hint(gdk), c.want) << c.style << " " << c.level;
    // Changed while shown, it still reaches the toolkit's window.
    window->SetStyleMask(c.style ^ kUtilityWindowMask);
    if (c.level < WindowLevelForKey(kPopUpMenuWindowLevelKey))
      EXPECT_EQ(gdk_window_get_type_hint(gdk), c.want == GDK_WINDOW_TYPE_HINT_UTILITY ? GDK_WINDOW_TYPE_HINT_NORMAL
                                                                                       : GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  WindowSystem::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui
