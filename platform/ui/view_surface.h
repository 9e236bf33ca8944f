// An image a view's own drawing thread paints into, standing in for the
// accelerated surface a video view would have: the window keeps its tree's
// drawing in a backing image and composites the shown surfaces over their
// views (in tree order, clipped to what is visible of each), so presenting
// a surface puts its pixels on the screen without the tree drawing again.
//
// Drawing (BeginDrawing, Present) may happen on any thread; the surface's
// lock keeps the window's compositing out meanwhile. Everything else is
// for the main thread. A surface outlives its view safely: a present after
// the view went does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/base/run_loop.h"
#include "platform/gfx/cairo_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/native_image.h"
#include "platform/gfx/rect.h"

namespace platform::ui {

class View;

class ViewSurface {
 public:
  // Holds the surface's lock while it lives; draws in surface pixels,
  // top-left origin, y down.
  class Drawing {
   public:
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    gfx::Context& context() { return *context_; }

   private:
    friend class ViewSurface;
    Drawing(std::unique_lock<std::mutex> lock, std::unique_ptr<gfx::CairoContext> context)
        : lock_(std::move(lock)), context_(std::move(context)) {}
    std::unique_lock<std::mutex> lock_;
    std::unique_ptr<gfx::CairoContext> context_;
  };

  ~ViewSurface();
  ViewSurface(const ViewSurface&) = delete;
  ViewSurface& operator=(const ViewSurface&) = delete;

  // Locks the surface and sizes it to width x height pixels (new, clear
  // pixels only on a change of size). Null for sides outside
  // 1..gfx::Image::kMaxSide.
  std::unique_ptr<Drawing> BeginDrawing(int width, int height);
  // Any thread: the main thread composites the view's visible area again
  // from the window's backing image and the shown surfaces. Nothing while
  // the surface is hidden or its view is not in a window.
  void Present();
  // Main thread. Whether the window composites it; the next composite
  // follows, so a change made while the view draws needs no redraw.
  void SetShown(bool shown) { shown_ = shown; }
  bool shown() const { return shown_; }
  // Every pixel drawn is opaque: it is copied over the window instead of
  // blended, and nothing under it need be composited first.
  void SetOpaque(bool opaque) { opaque_ = opaque; }
  bool opaque() const { return opaque_; }
  // Composites done for presents (any thread).
  uint64_t presents_composited() const { return composited_; }

  // Window side: draws the surface's pixels over rect (window
  // coordinates) of context, scaled with the bilinear filter when the
  // sizes differ. Nothing when it was never drawn.
  void CompositeInto(gfx::Context& context, const gfx::Rect& rect);

 private:
  friend class View;
  explicit ViewSurface(View& view);
  struct Link {
    View* view = nullptr;  // main thread only
  };

  std::shared_ptr<Link> link_;
  RunLoop& main_loop_;
  std::mutex mutex_;  // guards image_
  gfx::NativeImage image_;
  std::atomic<bool> shown_ = false;
  std::atomic<bool> opaque_ = false;
  std::atomic<uint64_t> composited_ = 0;
};

}  // namespace platform::ui
