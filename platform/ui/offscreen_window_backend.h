// The default window backend: the window is drawn into a bitmap of its
// size. Nothing is shown; tests synthesise events through the Window.
#pragma once

#include <memory>

#include "platform/gfx/bitmap_context.h"
#include "platform/ui/window_backend.h"

namespace platform::ui {

class Window;

class OffscreenWindowBackend : public WindowBackend {
 public:
  OffscreenWindowBackend(Window& window, gfx::Size size);

  void Show() override {}
  void Hide() override {}
  void SetTitle(const std::string&) override {}
  void SetSize(gfx::Size size) override;
  void Invalidate(const gfx::Rect&) override {}
  void DisplayIfNeeded() override;
  void Recomposite(const gfx::Rect& rect) override;
  void SetCursor(Cursor) override {}
  gfx::Image Snapshot() override;
  // What the window was last drawn into.
  gfx::BitmapContext& bitmap() { return *bitmap_; }

 private:
  Window& window_;
  std::unique_ptr<gfx::BitmapContext> bitmap_;
};

}  // namespace platform::ui
