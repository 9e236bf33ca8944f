// Borderless buttons that behave like hyperlinks: the title in one of
// three colours (normal, pressed, disabled; 0xRRGGBB numbers), an optional
// image laid out beside it, centred when there is room, and a pointing
// hand while the pointer is over the button, asserted again every 10 ms
// since other views may change the cursor meanwhile. Main thread only.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view_image.h"

namespace widgetkit {

// Where an image button's image and title go within bounds b.
struct LinkButtonLayout {
  platform::gfx::Rect image, title;
};
QVX_EXPORT LinkButtonLayout LayOutImageAndTitle(const platform::gfx::Rect& b, platform::gfx::Size image,
                                                double title_width, double font_size);

}  // namespace widgetkit

class QVX_EXPORT RovantaLinkButtonCell {
 public:
  void initTextColor(uint32_t normal, uint32_t disabled, uint32_t pressed);
  uint32_t normalTextRGB() const { return normal_; }
  void setNormalTextRGB(uint32_t v) { normal_ = v; }
  uint32_t disabledTextRGB() const { return disabled_; }
  void setDisabledTextRGB(uint32_t v) { disabled_ = v; }
  uint32_t pressedTextRGB() const { return pressed_; }
  void setPressedTextRGB(uint32_t v) { pressed_ = v; }
  // The colour the title takes now.
  platform::gfx::Color TitleColor(bool highlighted, bool enabled) const;

 private:
  uint32_t normal_ = 0, disabled_ = 0, pressed_ = 0;
};

class QVX_EXPORT RovantaLinkButton : public platform::ui::Button {
 public:
  explicit RovantaLinkButton(const platform::gfx::Rect& frame, std::string title = {});
  ~RovantaLinkButton() override;
  RovantaLinkButtonCell& cell() { return cell_; }
  void setLinkImage(platform::ui::ViewImage::Ptr image);
  void setFont(const platform::gfx::Font& font) { font_ = font; }
  platform::ui::Cursor hoverCursor() const { return hover_; }
  void setHoverCursor(platform::ui::Cursor c) { hover_ = c; }

  void updateTrackingAreas();
  void startCheckCursorTimer(double seconds);
  void stopCheckCursorTimer();
  void onCheckCursorTimer();
  bool IsCheckingCursor() const { return timer_.id() != 0; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  std::optional<platform::ui::Cursor> CursorAt(platform::gfx::Point p) override {
    return bounds().Contains(p) ? std::optional<platform::ui::Cursor>(hover_) : std::nullopt;
  }

 protected:
  void WindowChanged() override { updateTrackingAreas(); }

 private:
  RovantaLinkButtonCell cell_;
  platform::ui::ViewImage::Ptr image_;
  platform::gfx::Font font_;
  platform::ui::Cursor hover_ = platform::ui::Cursor::kPointingHand;
  int tracking_ = 0;
  platform::ScopedTimer timer_;
  platform::gfx::Point pointer_;  // where the pointer was last seen, window coordinates
};
