// Bringing another process's windows to the front. Under X11 every
// top-level window whose _NET_WM_PID names the process is raised and its
// activation asked of the window manager; without an X11 display nothing
// is asked. Any thread (its own display connection).
#pragma once

#include <sys/types.h>

namespace platform::ui {

// How many windows were asked to the front.
int RaiseWindowsOfProcess(pid_t pid);

}  // namespace platform::ui
