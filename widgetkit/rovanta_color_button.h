// A push button that always carries an image-button cell whose colour set
// the client picks by number, and icon cells that lay an icon and its
// title out side by side, centred as a group (15-point margins, 10 points
// between icon and title): a disabled icon at half opacity. The green one
// starts in the green set. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/base/export.h"
#include "widgetkit/rovanta_image_button.h"

class QVX_EXPORT RovantaColorButton : public RovantaImageButton {
 public:
  explicit RovantaColorButton(const platform::gfx::Rect& frame, std::string title = {});
  // A fresh cell with the button's title and action.
  void setRovantaCell();
  RovantaImageButtonCell& rovantaCell() { return cell(); }
  // Switches the cell's colour set (the same number changes nothing).
  void setColorCellType(unsigned type) { cell().setCellImageType(type); }
};

class QVX_EXPORT RovantaIconImageButtonCell : public RovantaImageButtonCell {
 public:
  // Where the icon and the title go in a control of bounds (0, 0, W, H).
  struct Layout {
    platform::gfx::Rect icon, title;
  };
  Layout IconLayout(const platform::gfx::Rect& bounds, platform::gfx::Size icon, const std::string& title) const;

  // The title in the colour for the state: pressed, else normal or
  // disabled.
  void drawTitle_withFrame(platform::gfx::Context& ctx, const std::string& title, const platform::gfx::Rect& frame,
                           const platform::ui::Button& view) const;
  // Nothing when the cell has an icon: the title goes with it.
  platform::gfx::Rect drawTitle_withFrame_inView(platform::gfx::Context& ctx, const std::string& title,
                                                 const platform::gfx::Rect& frame,
                                                 const platform::ui::Button& view) const override;
  void drawImage_withFrame_inView(platform::gfx::Context& ctx, const platform::ui::ViewImage::Ptr& image,
                                  const platform::gfx::Rect& frame, const platform::ui::Button& view) const override;
};

class QVX_EXPORT RovantaGreenIconImageButtonCell : public RovantaIconImageButtonCell {
 public:
  RovantaGreenIconImageButtonCell() { RovantaGreenIconImageButtonCell::initDefaults(); }
  void initDefaults() override {
    RovantaIconImageButtonCell::initDefaults();
    setCellImageType(2);
  }
};
