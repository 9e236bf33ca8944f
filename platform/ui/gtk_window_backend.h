// The GTK 3 window backend: a toplevel holding one drawing area that the
// view tree draws into with cairo; GTK's mouse, scroll, key, focus and size
// events go to the Window; cursors and pop-up menus are GTK's. Used only
// after WindowSystem::UseGtk() succeeded.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/image.h"
#include "platform/gfx/point.h"
#include "platform/gfx/size.h"
#include "platform/ui/window_backend.h"

typedef struct _GdkWindow GdkWindow;
typedef struct _GtkWidget GtkWidget;

namespace platform::ui {

class Menu;
class Window;

// Null when GTK is not running.
std::unique_ptr<WindowBackend> CreateGtkWindowBackend(Window& window, gfx::Size size,
                                                      const std::string& title);
struct ImageCursor;
// Shows the image as the window's cursor (a GTK backend only).
void GtkSetImageCursor(WindowBackend& backend, const ImageCursor& cursor);
// Puts a native widget (a web view) over the window's drawing at rect
// (window points), or moves it there; false for another backend. The
// window holds a reference while it shows it.
bool GtkPlaceChildWidget(WindowBackend& backend, GtkWidget* widget, const gfx::Rect& rect);
void GtkRemoveChildWidget(WindowBackend& backend, GtkWidget* widget);
// The GDK window a GTK backend draws into (null for another backend or
// before it is shown).
GdkWindow* GtkBackendGdkWindow(WindowBackend& backend);
// What the display shows of the window now, read back from it (not drawn
// again): empty for another backend or a window not shown.
gfx::Image GtkScreenshot(WindowBackend& backend);
// The window manager's name, or "" while none runs.
std::string GtkWindowManagerName();
// Shows the menu modally (the run loop keeps running) and returns the item
// chosen, or -1.
int GtkPopUpMenu(const Menu& menu, Window& window, gfx::Point location, int placed_item);
// Closes the menu GtkPopUpMenu shows, with nothing chosen; nothing when
// none is up.
void GtkCancelPopUpMenu();

// WindowSystem's side: start GTK (false without a display or when GTK
// refuses) and hook the main run loop and clipboard up to it; undo the
// hooks.
bool StartGtkIntegration();
void StopGtkIntegration();
// Whether StartGtkIntegration ran and no stop came since.
bool GtkIntegrationRunning();

}  // namespace platform::ui
