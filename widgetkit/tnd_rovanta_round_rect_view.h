// A rounded box with a one-point border: the upper half in a header colour,
// the lower half white, the border also running across the middle. It
// sits behind a table and its header. Origin at the bottom left.
#pragma once

#include <optional>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/ui/view.h"

class QVX_EXPORT TndRovantaRoundRectView : public platform::ui::View {
 public:
  using View::View;
  bool IsFlipped() const override { return false; }
  float tableHeaderHeight() const { return header_height_; }
  void setTableHeaderHeight(float h) { header_height_ = h; }
  float radiusConer() const { return radius_; }
  void setRadiusConer(float r) { radius_ = r; }
  // None until set or first drawn (then clear).
  const std::optional<platform::gfx::Color>& tableHeaderColor() const { return header_color_; }
  void setTableHeaderColor(std::optional<platform::gfx::Color> c) { header_color_ = c; }
  const platform::gfx::Color& lineColor() const { return line_color_; }
  void setLineColor(const platform::gfx::Color& c) { line_color_ = c; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  float header_height_ = 0;
  float radius_ = 0;
  std::optional<platform::gfx::Color> header_color_;
  platform::gfx::Color line_color_ = platform::gfx::Color::Clear();
};
