#include "platform/ui/image_cursor.h"

#include <map>

namespace platform::ui {

namespace {

struct Registered {
  gfx::Rect rect;
  ImageCursor cursor;
};

std::map<const View*, Registered>& ByView() {
  static auto* m = new std::map<const View*, Registered>();
  return *m;
}

struct Shown {
  ImageCursor cursor;
  const View* source;
};

std::map<const Window*, Shown>& ByWindow() {
  static auto* m = new std::map<const Window*, Shown>();
  return *m;
}

}  // namespace

void ImageCursors::Set(const View& view, const gfx::Rect& rect, ImageCursor cursor) {
  ByView()[&view] = Registered{rect, std::move(cursor)};
}

void ImageCursors::Clear(const View& view) {
  ByView().erase(&view);
  // A window still showing it goes back to a named cursor at the next move.
  for (auto& [window, shown] : ByWindow())
    if (shown.source == &view) shown.source = nullptr;
}

const ImageCursor* ImageCursors::At(const View& view, gfx::Point point) {
  auto it = ByView().find(&view);
  if (it == ByView().end() || it->second.cursor.image.empty() || !it->second.rect.Contains(point)) return nullptr;
  return &it->second.cursor;
}

const ImageCursor* ImageCursors::ShownIn(const Window& window) {
  auto it = ByWindow().find(&window);
  return it == ByWindow().end() ? nullptr : &it->second.cursor;
}

const View* ImageCursors::ShownSource(const Window& window) {
  auto it = ByWindow().find(&window);
  return it == ByWindow().end() ? nullptr : it->second.source;
}

void ImageCursors::SetShown(const Window& window, const ImageCursor* cursor, const View* source) {
  if (cursor)
    ByWindow()[&window] = Shown{*cursor, source};
  else
    ByWindow().erase(&window);
}

}  // namespace platform::ui
