// The window that shows one bubble: borderless and transparent, its shape
// and layout from a CVelloranBubbleDescription, its content a
// CVelloranBubbleContentView. It is placed so that the arrow tip lands on
// an anchor, can follow a view, fades in, stays for a set time and fades
// out or closes, and closes on losing the key state when the description
// asks. Frames are y up on the screen. Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/point.h"
#include "platform/ui/animation.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "widgetkit/popups/c_velloran_bubble_content_view.h"
#include "widgetkit/popups/c_velloran_bubble_description.h"

// "BubbleClosed", posted with the bubble as object before it closes.
extern "C" QVX_EXPORT const char* const VelloranBubbleClosedNotification;

class QVX_EXPORT CVelloranBubble : public VelloranDescribedBubble {
 public:
  // Null: the default description.
  explicit CVelloranBubble(CVelloranBubbleDescription::Ptr description = nullptr);
  ~CVelloranBubble() override;

  platform::ui::Window& window() { return *window_; }
  const CVelloranBubbleDescription::Ptr& bubbleDescription() const { return description_; }
  CVelloranBubbleContentView& contentView() { return *content_; }
  platform::gfx::Rect frame() const;

  void syncSizeWithDescription(CVelloranBubbleDescription& description) override;
  void contentNeedsDisplay() override;

  void setText(const std::string& utf8);
  void setAttributedText(CVelloranBubbleDescription::Text text);
  void updateUI();
  // The client size becomes the view's size plus 1 each way. Null: nothing.
  void setExternalClientView(std::unique_ptr<platform::ui::View> view);
  void updateExternalClientView();

  // Point in the view's coordinates, or on the screen (y up) without one.
  void showAt_inView(platform::gfx::Point p, platform::ui::View* view);
  void showAt_andBindInView_option(platform::gfx::Point p, platform::ui::View* view, int option);
  void updatePosition_inView(platform::gfx::Point p, platform::ui::View* view);
  // A second binding ends the first. A followed view that goes unbinds.
  void bindToView_atPoint_option(platform::ui::View* view, platform::gfx::Point p, int option);
  void unbind();
  platform::ui::View* followView() const { return follow_view_; }

  void startFadeProcess();
  bool startFadeIn();
  bool startFadeOut();
  void stopFadeIn();
  void stopFadeOut();
  void installDelayTimer();
  void clearDelayTimer();
  bool hasDelayTimer() const { return delay_timer_.IsActive(); }

  void onClose();
  virtual void close();
  void cleanUp();
  virtual bool canBecomeKeyWindow() const;
  virtual void resignKeyWindow();

 protected:
  // Style 0 borderless; CVelloranBubble2 uses a non-activating panel.
  CVelloranBubble(CVelloranBubbleDescription::Ptr description, uint32_t style);

 private:
  void Init(CVelloranBubbleDescription::Ptr description, uint32_t style);
  void Show();
  void prepareFadeAnimation();
  void onFollowViewPositionChanged();
  void onDelayTimer();

  std::unique_ptr<platform::ui::Window> window_;
  CVelloranBubbleDescription::Ptr description_;
  CVelloranBubbleContentView* content_ = nullptr;
  platform::ScopedTimer delay_timer_;
  std::unique_ptr<platform::ui::WindowFadeAnimation> fade_in_, fade_out_;
  platform::ui::View* follow_view_ = nullptr;
  platform::gfx::Point follow_point_;
  platform::gfx::Point follow_point_unitization_;
  int follow_option_ = 0;
  platform::ScopedObserver follow_frame_, follow_gone_, follow_move_, follow_resize_;
  platform::ScopedObserver resign_key_;
};

// The same bubble on a non-activating panel.
class QVX_EXPORT CVelloranBubble2 : public CVelloranBubble {
 public:
  explicit CVelloranBubble2(CVelloranBubbleDescription::Ptr description = nullptr);
};
