// The class library's window: owns a view-tree window and is found again
// from it (FromSysWindow), so views can tell whether their window is one of
// this library's.
#pragma once

#include <memory>
#include <string>

#include "outside/kqppx/ppx_types.h"
#include "platform/base/export.h"
#include "platform/ui/window.h"

namespace PPx {

class QVX_EXPORT Window {
 public:
  // A window of the current backend with content of that size.
  static std::unique_ptr<Window> Create(platform::gfx::Size size, const std::string& title = "");
  // Takes over an existing view-tree window.
  explicit Window(std::unique_ptr<platform::ui::Window> window);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  platform::ui::Window* GetSysWindow() const { return window_.get(); }
  platform::ui::View& GetContentView() const { return window_->content_view(); }

  // The window object for a view-tree window, or null.
  static Window* FromSysWindow(const platform::ui::Window* window);
  // Forgets every registration (tests that leak windows on purpose).
  static void ResetForTesting();

 private:
  std::unique_ptr<platform::ui::Window> window_;
};

}  // namespace PPx
