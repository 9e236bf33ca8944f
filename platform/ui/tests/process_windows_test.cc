#include "platform/ui/process_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>
// After gtest: Xlib defines None.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

TEST(ProcessWindowsTest, WindowsNamingTheProcessAreRaisedOthersStay) {
  Display* dpy = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  if (!dpy) GTEST_SKIP() << "no X11 display";
  const Window root = DefaultRootWindow(dpy);
  const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
  auto make = [&](long pid) {
    Window w = XCreateSimpleWindow(dpy, root, 0, 0, 40, 40, 0, 0, 0);
    XChangeProperty(dpy, w, pid_atom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    XMapWindow(dpy, w);
    return w;
  };
  // A pid no live process of this test names: our own plus a large offset
  // stands for "the player".
  const long player = getpid() + 100000;
  Window mine = make(player);
  Window other = make(getpid());
  XSync(dpy, False);
  auto topmost = [&] {
    Window r = 0, p = 0, *children = nullptr;
    unsigned int n = 0;
    XQueryTree(dpy, root, &r, &p, &children, &n);
    Window top = 0;
    // Among our two, the later in stacking order is on top.
    for (unsigned int i = 0; i < n; ++i)
      if (children[i] == mine || children[i] == other) top = children[i];
    if (children) XFree(children);
    return top;
  };
  EXPECT_EQ(topmost(), other);
  EXPECT_EQ(platform::ui::RaiseWindowsOfProcess(static_cast<pid_t>(player)), 1);
  XSync(dpy, False);
  EXPECT_EQ(topmost(), mine);
  EXPECT_EQ(platform::ui::RaiseWindowsOfProcess(0), 0);
  XDestroyWindow(dpy, mine);
  XDestroyWindow(dpy, other);
  XCloseDisplay(dpy);
}

}  // namespace
