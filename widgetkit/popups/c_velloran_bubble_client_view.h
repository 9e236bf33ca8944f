// The bubble's built-in client area: the description's text, and, as the
// description asks, a close button in the top left corner and an info
// image; and that close button, which shows its normal, hover or pressed
// image. Unflipped. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "widgetkit/popups/c_velloran_bubble_content_view.h"
#include "widgetkit/popups/c_velloran_bubble_description.h"

class QVX_EXPORT CVelloranBubbleCloseButton : public platform::ui::View {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  explicit CVelloranBubbleCloseButton(const platform::gfx::Rect& frame);
  bool IsFlipped() const override { return false; }

  void setNormalImage_hoverImage_pressImage(Image normal, Image hover, Image press);
  // Called on a click released over the button.
  std::function<void()> action;
  bool isHighlighted() const { return pressed_; }
  bool isMouseEntered() const { return entered_; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  void setTrackingRect();
  Image normal_, hover_, press_;
  bool pressed_ = false;
  bool entered_ = false;
  int tracking_tag_ = 0;
};

class QVX_EXPORT CVelloranBubbleClientView : public VelloranBubbleLayoutView {
 public:
  explicit CVelloranBubbleClientView(CVelloranBubbleDescription::Ptr description);
  bool IsFlipped() const override { return false; }

  void reLayout() override;
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  CVelloranBubbleCloseButton& closeButton() { return *close_button_; }
  platform::ui::View& infoImageView() { return *info_image_view_; }

 private:
  void initCloseButton();
  void initInfoImage();
  CVelloranBubbleDescription::Ptr description_;
  CVelloranBubbleCloseButton* close_button_ = nullptr;
  platform::ui::View* info_image_view_ = nullptr;
};
