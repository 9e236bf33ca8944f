// A borderless, transparent floating window whose content is a dark grey
// rounded rectangle with a darker outline over its whole area; what a
// client adds to the content view shows on that background. Main thread
// only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/rect.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class QVX_EXPORT CURoundRectWindowContentView : public platform::ui::View {
 public:
  static constexpr platform::gfx::Color kFill{0.29803923, 0.29803923, 0.296875, 1};
  static constexpr platform::gfx::Color kOutline{0.18039216, 0.18039216, 0.1796875, 1};
  static constexpr double kOval = 10;

  explicit CURoundRectWindowContentView(const platform::gfx::Rect& frame);
  bool IsFlipped() const override { return false; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

  // Adds to the context's current path a rectangle whose corners are
  // elliptical arcs ow across and oh up and down; square corners when
  // either is 0.
  static void AddRoundedRectToPath(platform::gfx::Context& ctx, const platform::gfx::Rect& rect, double ow,
                                   double oh);
};

class QVX_EXPORT CURoundRectWindow {
 public:
  // frame: the content rectangle on the screen, y up.
  explicit CURoundRectWindow(const platform::gfx::Rect& frame);
  platform::ui::Window& window() { return *window_; }
  // Where clients add their views; it fills the window.
  CURoundRectWindowContentView& contentView() { return *content_; }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  CURoundRectWindowContentView* content_;
};
