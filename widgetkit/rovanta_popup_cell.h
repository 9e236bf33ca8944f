// Two looks for the pop-up button: a white rounded face (a nine-part
// picture, or a thin grey frame around white without it) with a small
// arrow picture at the right edge that follows hover, press and disable.
// RovantaNSPopupCell's show style decides whether face and title are
// drawn; RovaantaCountryPopupCell always draws the face, never the title,
// and draws the selected item's flag centred left of the arrow. Hover
// comes from a tracking area over the button, made at the first drawing
// and renewed when the button's size changes. Pictures are the library's;
// a missing face falls back to the frame, a missing arrow draws nothing.
// Main thread only.
#pragma once

#include <string>

#include "platform/base/export.h"
#include "platform/ui/popup_button.h"
#include "platform/ui/view_image.h"

// What both cells share: the picture set, hover and its tracking area.
class QVX_EXPORT RovantaPopupCellBase : public platform::ui::PopUpButtonCell {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  ~RovantaPopupCellBase() override;

  // Loads the fixed set; the names given are not used.
  void resetDefaultImageName_withDisableImageName_withHoverName_withPressedImageName(
      const std::string& normal, const std::string& disabled, const std::string& hover, const std::string& pressed);

  bool isHover() const { return hover_; }
  int trackingArea() const { return tracking_area_; }
  void initTuchTraceErea(platform::ui::PopUpButton& view);
  platform::gfx::Rect DrawingRectForBounds(const platform::gfx::Rect& bounds,
                                           platform::ui::PopUpButton& view) override;
  void MouseEntered(platform::ui::PopUpButton& view) override;
  void MouseExited(platform::ui::PopUpButton& view) override;

  Image pressedBgImage;  // the face while pressed ("btn_white_hover")
  Image whiteBgImage;    // the face
  Image highlightImage;  // the arrow while pressed
  Image defaultImage;    // the arrow; its size is the arrow's
  Image disableImage;
  Image hoverImage;

 protected:
  // Face (when asked), pressed face (when asked and pressed) and the arrow
  // for the state over the view's bounds; answers the arrow's rectangle.
  platform::gfx::Rect DrawFaceAndArrow(platform::gfx::Context& ctx, platform::ui::PopUpButton& view, bool face,
                                       bool pressed_face);

 private:
  void RemoveTracking();
  bool hover_ = false;
  int tracking_area_ = 0;
  platform::gfx::Rect tracking_rect_;
  platform::ui::PopUpButton* tracked_ = nullptr;
};

class QVX_EXPORT RovantaNSPopupCell : public RovantaPopupCellBase {
 public:
  RovantaNSPopupCell() { setupSelf(); }
  void setupSelf();

  // 0 arrow only; 1 face, arrow and title, no item picture; 2 the same
  // with the picture alone; other values the picture at the left.
  int showStyle() const { return show_style_; }
  void setShowStyle(int style);

  void DrawBezel(platform::gfx::Context& ctx, const platform::gfx::Rect& frame,
                 platform::ui::PopUpButton& view) override;
  platform::gfx::Rect DrawTitle(platform::gfx::Context& ctx, const std::string& title,
                                const platform::gfx::Rect& frame, platform::ui::PopUpButton& view) override;

 private:
  int show_style_ = 0;
};

class QVX_EXPORT RovaantaCountryPopupCell : public RovantaPopupCellBase {
 public:
  RovaantaCountryPopupCell();

  void DrawBezel(platform::gfx::Context& ctx, const platform::gfx::Rect& frame,
                 platform::ui::PopUpButton& view) override;
  platform::gfx::Rect DrawTitle(platform::gfx::Context& ctx, const std::string& title,
                                const platform::gfx::Rect& frame, platform::ui::PopUpButton& view) override;
};
