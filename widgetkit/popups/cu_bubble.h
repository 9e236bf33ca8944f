// The borderless, transparent window of a tip bubble: makes its tip view
// (square-cornered for the "2" forms, which have no shadow), takes the frame
// the view computed and, with fade, fades in over 0.5 s when made and out
// when closed. Without fade the creator orders it in. Closing announces
// BubbleClosedNotification with the bubble as object. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/ui/animation.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/window.h"
#include "widgetkit/popups/bubble_tip_view.h"

// "BubbleClosed": the same text as the bubble engine's; observers filter by
// object.
extern "C" QVX_EXPORT const char* const BubbleClosedNotification;

class QVX_EXPORT CUBubble : public BubbleTipHost {
 public:
  using Point = platform::gfx::Point;

  // Everything the initialisers take; the forms differ by what they set.
  struct Options {
    Point point;
    std::optional<std::string> text;
    std::optional<platform::ui::StyledText> attributedText;
    int arrowPosition = 8;
    bool fade = false;
    const widgetkit::TipAttributes* attributes = nullptr;  // borrowed for the call
    // Tip-image forms: the info image (null: none) and a hidden close
    // button that keeps its column.
    bool tipImageForm = false;
    platform::ui::ViewImage::Ptr tipImg;
    bool hideCloseBtn = false;
    // Full forms: no close button at all with hideCloseBtn.
    bool fullForm = false;
    bool hideInfo = false;
    bool customText = false;
    bool square = false;  // bubbleTipView2, no shadow
  };

  explicit CUBubble(const Options& options);
  CUBubble(Point point, const std::string& text, int arrowPosition, bool fade = false,
           const widgetkit::TipAttributes* attributes = nullptr);
  CUBubble(Point point, const platform::ui::StyledText& text, int arrowPosition,
           const widgetkit::TipAttributes* attributes);
  ~CUBubble() override;
  CUBubble(const CUBubble&) = delete;
  CUBubble& operator=(const CUBubble&) = delete;

  platform::ui::Window& window() { return *window_; }
  bubbleTipView* contentView() const { return view_; }
  bool fades() const { return bFade_; }
  bool isAnimating() const { return anim_ && anim_->IsAnimating(); }

  void showWindow(bool fadeIn);
  void closeTip() override;
  void animationDidEnd();
  void setTipText(const std::string& text);
  void setAttributedTipText(const platform::ui::StyledText& text);
  void setMaxWidth(int width);
  void setNewArrowPosition(Point point);
  void hideCloseBtn();

 protected:
  // For windows that make their own view: the platform window only.
  struct Bare {};
  CUBubble(Bare, bool fade);
  void applySettings(bool shadow);
  void adoptView(std::unique_ptr<bubbleTipView> view);
  void postClosed();

  bool bFade_ = false;
  std::unique_ptr<platform::ui::Window> window_;
  std::unique_ptr<platform::ui::WindowFadeAnimation> anim_;
  bubbleTipView* view_ = nullptr;  // in the window
};
