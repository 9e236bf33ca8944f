// The X11 hot keys, on the virtual display the GTK tests run on.
#include <stdlib.h>

#include <optional>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/window_system.h"

// X11's headers define plain words as macros: they come last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace platform::ui {
namespace {

// Codes as Register takes them. They are not X keycodes, which the test looks up from keysyms
// where it grabs or fakes a key.
constexpr uint32_t kKeyA = 0x00, kKeyS = 0x01, kControl = 0x1000;

TEST(GtkBackendTest, HotKeysGrabOnX11AndAreRefusedWhenTaken) {
  if (!WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  RunLoop::ResetForTesting();
  setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(WindowSystem::UseGtk());
  HotKeyService* x11 = HotKeyService::X11();
  // GTK is already switched on here and GTEST_SKIP returns at once, so the window system is put
  // back first.
  if (!x11) {
    WindowSystem::ResetForTesting();
    GTEST_SKIP() << "not an X11 display";
  }
  EXPECT_EQ(&HotKeyService::Current(), x11);
  std::optional<HotKeyId> pressed;
  RunLoop& loop = RunLoop::Current();
  // The handler holds references to locals of this test, so it is taken out again before they go.
  x11->InstallHandler([&](const HotKeyEvent& e) {
    pressed = e.id;
    loop.Stop();
    return 0;
  });
  HotKeyRef ref = 0;
  ASSERT_EQ(x11->Register(kKeyA, kControl, {7, 1}, &ref), 0);

  // Another client holds Control+S: ours is refused as taken.
  Display* other = XOpenDisplay(nullptr);
  // X grabs belong to a connection, so the conflict needs a second one.
  ASSERT_NE(other, nullptr);
  const KeyCode s = XKeysymToKeycode(other, XK_s);
  XGrabKey(other, s, ControlMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  // Waits until the server has handled the grab. Left in the output buffer, it could arrive after
  // our Register, which would then succeed.
  XSync(other, False);
  HotKeyRef taken = 0;
  EXPECT_EQ(x11->Register(kKeyS, kControl, {7, 2}, &taken), kHotKeyTakenStatus);

  // The user presses Control+A anywhere.
  Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const KeyCode a = XKeysymToKeycode(dpy, XK_a), ctrl = XKeysymToKeycode(dpy, XK_Control_L);
  // Control goes down first and up last, so the A press arrives with Control held and matches the
  // grab.
  XTestFakeKeyEvent(dpy, ctrl, True, 0);
  XTestFakeKeyEvent(dpy, a, True, 0);
  XTestFakeKeyEvent(dpy, a, False, 0);
  XTestFakeKeyEvent(dpy, ctrl, False, 0);
  XFlush(dpy);
  bool timed_out = false;
  // Bounds the wait at 20 seconds. The loop below runs again if it returns with neither flag set.
  loop.AddTimer(std::chrono::seconds(20), {}, [&] {
    timed_out = true;
    loop.Stop();
  });
  while (!pressed && !timed_out) loop.Run();
  ASSERT_TRUE(pressed);
  EXPECT_EQ(*pressed, (HotKeyId{7, 1}));

  x11->Unregister(ref);
  x11->InstallHandler(nullptr);
  XCloseDisplay(other);
  WindowSystem::ResetForTesting();
  RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace platform::ui
