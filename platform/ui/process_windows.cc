/*
 * Opens a connection of its own to the X server, walks the window tree down from the root for
 * windows whose _NET_WM_PID equals the given pid, then raises each one and asks for its
 * activation. The list is complete before a window is touched, and a final sync pushes the
 * requests out before the connection closes.
 */
#include "platform/ui/process_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

namespace platform::ui {

namespace {

// The process id a window names, or 0.
long WindowPid(Display* dpy, Window w, Atom pid_atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_CARDINAL && format == 32 && count == 1) {
    // Xlib hands back format 32 items as C longs, eight bytes each on 64-bit Linux, hence the cast
    // to long.
    pid = *reinterpret_cast<long*>(data);
  }
  if (data) XFree(data);
  return pid;
}

// Top-level windows: the root's children and, under a reparenting window
// manager, their children.
void Collect(Display* dpy, Window w, int depth, Atom pid_atom, pid_t pid, std::vector<Window>& out) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    // A match ends the descent, so windows inside a matched one are not listed as well.
    if (WindowPid(dpy, children[i], pid_atom) == pid)
      out.push_back(children[i]);
    else if (depth < 2)
      Collect(dpy, children[i], depth + 1, pid_atom, pid, out);
  }
  if (children) XFree(children);
}

}  // namespace

int RaiseWindowsOfProcess(pid_t pid) {
  // WindowPid answers 0 for a window without the property, so a pid of 0 would match all of those.
  if (pid <= 0) return 0;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return 0;
  Display* dpy = XOpenDisplay(name);
  if (!dpy) return 0;
  const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
  const Atom active = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
  const Window root = DefaultRootWindow(dpy);
  std::vector<Window> windows;
  Collect(dpy, root, 1, pid_atom, pid, windows);
  for (Window w : windows) {
    XRaiseWindow(dpy, w);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = active;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // asked for the user, as a pager would
    e.xclient.data.l[1] = CurrentTime;
    // With these masks the event goes to whoever selected them on the root, which is the window
    // manager.
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return static_cast<int>(windows.size());
}

}  // namespace platform::ui
