// The 30-point bar at the top of a shadow window: the window's style bits,
// a centred one-line title cut at its end, a close button at the right (or
// left) end, a left icon button, and minimise and maximise buttons shown
// by the style bits; a light background, an optional one-point line, and
// a drag that moves the window (its top edge at most 10 points above the
// visible frame) unless the window follows a view. Not flipped (y up).
// Main thread only.
#pragma once

#include <string>

#include "platform/base/export.h"
#include "platform/gfx/font.h"
#include "platform/ui/view.h"
#include "widgetkit/cu_divs_button.h"
#include "widgetkit/rovanta_color_button.h"

// The bar's title: one line in the bar's font, cut with an ellipsis when
// narrower than its text.
class QVX_EXPORT RovantaShadowTitleField : public platform::ui::View {
 public:
  enum class Alignment { kLeft, kCenter };
  using View::View;
  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  const platform::gfx::Font& font() const { return font_; }
  void setAlignment(Alignment a);
  Alignment alignment() const { return alignment_; }
  // The size that shows the whole text on one line.
  platform::gfx::Size fittingSize() const;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  std::string text_;
  platform::gfx::Font font_ = platform::gfx::UserInterfaceFont(13);
  Alignment alignment_ = Alignment::kCenter;
};

class QVX_EXPORT RovantaShadowWindowTitleBar : public platform::ui::View {
 public:
  // The style bits, as the shadow window reads them.
  enum Style : int {
    kFollow = 0x01, kCloseButton = 0x02, kLeftButton = 0x04, kMinimizeButton = 0x08, kMaximizeButton = 0x10,
    kArrowUp = 0x20, kNoTitleBar = 0x40,
  };
  explicit RovantaShadowWindowTitleBar(const platform::gfx::Rect& frame);
  ~RovantaShadowWindowTitleBar() override;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  int rvStyleMask() const { return mask_; }
  void setRvStyleMask(int mask);
  // 0 left, 1 minimise, 2 maximise, 3 close; null for any other tag.
  platform::ui::Control* standardButtonWithTag(int tag) const;
  void setIcon(const std::string& name);
  RovantaShadowTitleField* getTitleField() const { return title_field_; }
  void setTitleAlignment(RovantaShadowTitleField::Alignment a) { title_field_->setAlignment(a); }
  void setTitleHasBackGround(bool on);
  bool hasTitleLine() const { return has_title_line_; }
  void setHasTitleLine(bool on);
  // 0: the close button to the left end, the left button hidden; anything
  // else: back to the right end.
  void moveCloseButtonPosition(int where);
  void hiddenLeftButton(bool hidden);
  void onClose();
  void updateUI();
  void reLayout();
  // Asked to close the window (onClose); nothing without one.
  std::function<void()> close_window;

  bool AcceptsFirstMouse() const { return true; }
  bool mouseDownCanMoveWindow() const { return false; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  // Shown by a bit: in the bar's subviews or not (the bar keeps owning it).
  void Show(platform::ui::View* button, bool shown);
  bool Shown(const platform::ui::View* button) const;

  std::unique_ptr<CUDivsButton> minimize_, maximize_;
  std::unique_ptr<RovantaColorButton> left_, close_;
  RovantaShadowTitleField* title_field_ = nullptr;  // owned through the subview list
  std::string title_;
  int mask_ = 0;
  platform::gfx::Point drag_start_;
  bool has_title_line_ = false;
  bool close_on_left_ = false;
  bool has_background_ = true;
};
