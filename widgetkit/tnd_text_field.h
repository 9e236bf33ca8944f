// The library's one-line input field: a white rounded box whose thin
// border is light grey at rest, darker under the pointer and darker still
// while the field is edited in the key window, with the text and the
// placeholder inset from the border. The field's insets are those of the
// box; its cell insets the text three points less (a field inset below 3
// gives the cell 0). Colour, radius and width setters do not redraw: they
// show at the next redraw. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/ui/controls.h"

// Insets the text rectangle inside the cell frame for drawing, editing and
// selecting alike.
class QVX_EXPORT TndTextFieldCell {
 public:
  unsigned x_textinset() const { return x_textinset_; }
  void setX_textinset(unsigned inset) { x_textinset_ = inset; }
  unsigned y_textinset() const { return y_textinset_; }
  void setY_textinset(unsigned inset) { y_textinset_ = inset; }
  // The frame inset by the two insets on both sides.
  platform::gfx::Rect textRectForFrame(const platform::gfx::Rect& frame) const;

 private:
  unsigned x_textinset_ = 0;
  unsigned y_textinset_ = 0;
};

class QVX_EXPORT TndTextField : public platform::ui::TextField {
 public:
  explicit TndTextField(const platform::gfx::Rect& frame);
  ~TndTextField() override;

  void setDefaultAttributes();

  const platform::gfx::Color& normal_color() const { return normal_color_; }
  void setNormal_color(const platform::gfx::Color& c) { normal_color_ = c; }
  const platform::gfx::Color& focus_color() const { return focus_color_; }
  void setFocus_color(const platform::gfx::Color& c) { focus_color_ = c; }
  const platform::gfx::Color& hover_color() const { return hover_color_; }
  void setHover_color(const platform::gfx::Color& c) { hover_color_ = c; }
  // Kept and returned only: the placeholder and the text keep their own
  // colours.
  const platform::gfx::Color& placeholder_color() const { return placeholder_color_; }
  void setPlaceholder_color(const platform::gfx::Color& c) { placeholder_color_ = c; }
  const platform::gfx::Color& text_color() const { return text_color_; }
  void setText_color(const platform::gfx::Color& c) { text_color_ = c; }
  unsigned x_radius() const { return x_radius_; }
  void setX_radius(unsigned r) { x_radius_ = r; }
  unsigned y_radius() const { return y_radius_; }
  void setY_radius(unsigned r) { y_radius_ = r; }
  float border_width() const { return border_width_; }
  void setBorder_width(float w) { border_width_ = w; }
  unsigned x_textinset() const { return x_textinset_; }
  void setX_textinset(unsigned inset);
  unsigned y_textinset() const { return y_textinset_; }
  void setY_textinset(unsigned inset);

  const TndTextFieldCell& cell() const { return *cell_; }
  // The placeholder shown while the field is empty; none: nothing changes.
  const std::optional<std::string>& placeholderString() const { return placeholder_; }
  void setPlaceholderString(const std::string* placeholder);

  bool hovered() const { return hovered_; }
  // Edited in the key window (the keyboard goes to the active
  // application's key window only).
  bool isFocused() const;
  void updateTrackingAreas();
  void textDidChange();
  void drawBorder(platform::gfx::Context& ctx);

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  bool BecomeFirstResponder() override;
  bool ResignFirstResponder() override;
  void WindowActiveChanged(bool active) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;
  void DrawInterior(platform::gfx::Context& ctx, const platform::gfx::Rect& frame) override;
  platform::gfx::Rect TextFrame() const override { return cell_->textRectForFrame(bounds()); }

 private:
  platform::gfx::Color normal_color_, focus_color_, hover_color_, placeholder_color_, text_color_;
  unsigned x_radius_ = 1, y_radius_ = 1;
  float border_width_ = 2;
  unsigned x_textinset_ = 12, y_textinset_ = 13;
  int tracking_tag_ = 0;
  bool hovered_ = false;
  std::unique_ptr<TndTextFieldCell> cell_;
  std::optional<std::string> placeholder_;
};
