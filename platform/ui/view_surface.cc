/*
 * Hands pixels from a drawing thread to the window through one image under one mutex. BeginDrawing
 * moves its lock into the Drawing it returns, so CompositeInto waits until that object is
 * destroyed. Present touches no pixels: it posts a main-loop task that has the window composite
 * the view's area.
 */
#include "platform/ui/view_surface.h"

#include "platform/gfx/image.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

ViewSurface::Drawing::~Drawing() {
  context_.reset();  // done with the pixels before the lock goes
}

ViewSurface::ViewSurface(View& view) : link_(std::make_shared<Link>()), main_loop_(RunLoop::Main()) {
  link_->view = &view;
}

ViewSurface::~ViewSurface() = default;

std::unique_ptr<ViewSurface::Drawing> ViewSurface::BeginDrawing(int width, int height) {
  if (width < 1 || height < 1 || width > gfx::Image::kMaxSide || height > gfx::Image::kMaxSide)
    return nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // A failure from here on returns null with the mutex free again, as the local lock releases it.
  if (!image_.Reset(width, height)) return nullptr;
  std::unique_ptr<gfx::CairoContext> context = image_.NewContext();
  if (!context) return nullptr;
  return std::unique_ptr<Drawing>(new Drawing(std::move(lock), std::move(context)));
}

void ViewSurface::Present() {
  // The task captures no raw this, since the surface may be gone before it runs; it finds the
  // surface again through the view.
  std::weak_ptr<Link> weak = link_;
  main_loop_.PostTask([weak] {
    std::shared_ptr<Link> link = weak.lock();
    if (!link || !link->view) return;
    View& view = *link->view;
    ViewSurface* surface = view.surface();
    Window* window = view.window();
    if (!surface || !window || !surface->shown()) return;
    window->CompositeSurfaceOf(view);
    ++surface->composited_;
  });
}

void ViewSurface::CompositeInto(gfx::Context& context, const gfx::Rect& rect) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (image_.empty()) return;
  gfx::ImageDraw how;
  how.smooth = true;
  if (opaque_) context.SetBlendMode(gfx::BlendMode::kCopy);
  context.DrawImage(rect, image_.image(), how);
  if (opaque_) context.SetBlendMode(gfx::BlendMode::kNormal);
}

}  // namespace platform::ui
