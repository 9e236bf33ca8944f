// What a Window needs from the system: the offscreen backend (the default,
// and every test's) keeps a bitmap; the GTK backend keeps a toplevel with
// one drawing area. The backend calls back into its Window for drawing and
// events.
#pragma once

#include <string>

#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"
#include "platform/ui/cursor.h"

namespace platform::ui {

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetSize(gfx::Size size) = 0;
  // Some of the window (window coordinates) must be drawn again.
  virtual void Invalidate(const gfx::Rect& rect) = 0;
  // Some of the window must be put on the screen again from what the
  // window keeps (its backing image and view surfaces); the window draws
  // its tree only where it is dirty.
  virtual void Recomposite(const gfx::Rect& rect) { Invalidate(rect); }
  // Draws what is invalid now instead of at the next frame.
  virtual void DisplayIfNeeded() = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  // The window as drawn now.
  virtual gfx::Image Snapshot() = 0;
  // Places the window on the screen (screen coordinates, top left) at that
  // size; a backend without placement only resizes.
  virtual void SetScreenFrame(const gfx::Rect& frame) { SetSize(frame.size); }
  // The smallest size the user can drag the window to.
  virtual void SetMinSize(gfx::Size size) { (void)size; }
  // No title bar or border.
  virtual void SetBorderless(bool borderless) { (void)borderless; }
  // Covers its screen without decorations, or back to the frame it had.
  virtual void SetFullScreen(bool full_screen) { (void)full_screen; }
  // On every desktop of the screen, or on its own only.
  virtual void SetOnAllDesktops(bool on) { (void)on; }
  // Above normal windows (level above 0) or among them.
  virtual void SetLevel(int level) { (void)level; }
  // A tool window (utility style) to the window manager.
  virtual void SetUtility(bool on) { (void)on; }
  // An alert or a dialog to the window manager.
  virtual void SetDialog(bool on) { (void)on; }
  // Takes the program's input from its other windows while shown.
  virtual void SetModal(bool on) { (void)on; }
  // Kept on top of parent and moved with it by the system (null: none).
  virtual void SetParent(WindowBackend* parent) { (void)parent; }
  // Kept just below parent (null: none); its moves follow the parent's.
  virtual void SetParentBelow(WindowBackend* parent) { (void)parent; }
  virtual void SetAlpha(double alpha) { (void)alpha; }
  // Takes no keyboard focus when clicked or shown.
  virtual void SetNonActivating(bool on) { (void)on; }
  // Mouse events pass through to what lies below.
  virtual void SetIgnoresMouseEvents(bool ignores) { (void)ignores; }
  // Where the system placed the window (top-left screen coordinates), when
  // it tells; false otherwise.
  virtual bool SystemScreenOrigin(gfx::Point* origin) { (void)origin; return false; }
};

}  // namespace platform::ui
