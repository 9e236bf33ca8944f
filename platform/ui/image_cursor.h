// Cursors drawn from an image with a hot spot. A view registers one for a
// rectangle of its own coordinates; while the mouse is there the window
// shows it in place of the named cursors (GTK builds a cursor from the
// image; offscreen the window only remembers it). A view clears its cursor
// before it goes. Main thread only.
#pragma once

#include "platform/gfx/image.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"

namespace platform::ui {

class View;
class Window;

struct ImageCursor {
  gfx::Image image;
  gfx::Point hot_spot;  // image pixels from the top left
};

class ImageCursors {
 public:
  // Replaces the view's cursor (shown from the next mouse move).
  static void Set(const View& view, const gfx::Rect& rect, ImageCursor cursor);
  static void Clear(const View& view);
  // The view's cursor when point (its coordinates) lies in its rectangle.
  static const ImageCursor* At(const View& view, gfx::Point point);
  // The image cursor the window shows now; null while a named one shows.
  static const ImageCursor* ShownIn(const Window& window);

  // Window side: what it shows and whose cursor it is (null: a named one).
  static void SetShown(const Window& window, const ImageCursor* cursor, const View* source = nullptr);
  static const View* ShownSource(const Window& window);
};

}  // namespace platform::ui
