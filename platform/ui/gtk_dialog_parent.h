// The window a dialog belongs to: the toplevel the user is working in (the
// focused one, else the first on screen). A dialog made transient for it
// stays over it and is placed over it by any window manager. Offscreen
// windows (web pages drawn off the screen) are never it. Null when no
// window is up. GTK only, main thread.
#pragma once

typedef struct _GtkWindow GtkWindow;

namespace platform::ui {

GtkWindow* GtkDialogParent();

}  // namespace platform::ui
