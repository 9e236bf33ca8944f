/*
 * Opens a cairo context on a view's visible part, either on the offscreen bitmap or in a GDK draw
 * frame, and keeps one list of the views locked now. LockFocusIfCanDraw fills a Surface, and only
 * a lock that is handed out adds its view to the list. Destroying the lock destroys the Surface,
 * which ends the frame and takes the view off the list again.
 */
#include "platform/ui/focus_lock.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/cairo_context.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/offscreen_window_backend.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

namespace {
// Held through a pointer that is never freed, so a lock released during exit still finds the list.
std::vector<const View*>& Locked() {
  static auto* views = new std::vector<const View*>();
  return *views;
}
}  // namespace

// Where the lock draws: a cairo context of its own on the offscreen
// bitmap's surface, or on a GTK drawing frame.
struct FocusLock::Surface {
  const View* view = nullptr;
  GdkWindow* gdk = nullptr;
  GdkDrawingContext* frame = nullptr;
  cairo_region_t* region = nullptr;
  std::unique_ptr<gfx::CairoContext> cairo;

  // The context goes first, since it draws on the frame's cairo_t, which is gone once the frame
  // ends. A Surface given up half built has a null view, and erasing that from the list changes
  // nothing.
  ~Surface() {
    cairo.reset();
    if (frame) gdk_window_end_draw_frame(gdk, frame);
    if (region) cairo_region_destroy(region);
    auto& locked = Locked();
    locked.erase(std::remove(locked.begin(), locked.end(), view), locked.end());
  }
};

std::unique_ptr<FocusLock> FocusLock::LockFocusIfCanDraw(View& view) {
  Window* window = view.window();
  if (!window || view.IsHiddenOrHasHiddenAncestor()) return nullptr;
  const gfx::Rect visible = view.VisibleRect();
  if (visible.IsEmpty()) return nullptr;
  if (std::find(Locked().begin(), Locked().end(), &view) != Locked().end()) return nullptr;
  const gfx::Rect in_window = view.ConvertRectToWindow(visible);

  std::unique_ptr<FocusLock> lock(new FocusLock());
  lock->surface_ = std::make_unique<Surface>();
  Surface& s = *lock->surface_;
  if (auto* off = dynamic_cast<OffscreenWindowBackend*>(&window->backend())) {
    cairo_t* cr = cairo_create(off->bitmap().surface());  // the bitmap's origin is the window's top left
    // Drawn on past the bitmap's own record of what it drew.
    off->bitmap().NoteDrawn(gfx::PixelBox{0, 0, off->bitmap().width(), off->bitmap().height()});
    s.cairo = std::make_unique<gfx::CairoContext>(cr);
    cairo_destroy(cr);
  } else {
    if (!window->IsVisible()) return nullptr;
    s.gdk = GtkBackendGdkWindow(window->backend());
    if (!s.gdk) return nullptr;
    const cairo_rectangle_int_t r{int(std::floor(in_window.x())), int(std::floor(in_window.y())),
                                  int(std::ceil(in_window.width())), int(std::ceil(in_window.height()))};
    s.region = cairo_region_create_rectangle(&r);
    s.frame = gdk_window_begin_draw_frame(s.gdk, s.region);
    cairo_t* cr = s.frame ? gdk_drawing_context_get_cairo_context(s.frame) : nullptr;
    if (!cr) return nullptr;
    s.cairo = std::make_unique<gfx::CairoContext>(cr);
  }
  lock->context_ = s.cairo.get();
  s.view = &view;
  Locked().push_back(&view);
  gfx::Context& c = *lock->context_;
  // The clip rectangle is in window coordinates, so it is set before the view's transform; after
  // it, the same numbers would be read in the view's coordinates.
  c.ClipToRect(in_window);
  c.ConcatTransform(view.TransformToWindow());
  c.AnchorPatterns();
  return lock;
}

FocusLock::~FocusLock() = default;

void FocusLock::Flush() {
  if (!surface_) return;
  cairo_surface_flush(cairo_get_target(surface_->cairo->cairo()));
  if (surface_->gdk) gdk_display_flush(gdk_window_get_display(surface_->gdk));
}

int FocusLock::Held() { return int(Locked().size()); }

}  // namespace platform::ui
