// Yellow tip bubbles: a rounded body with a small arrow whose apex touches
// an anchor on the screen. bubbleTipView lays the body out from the anchor,
// a text and an arrow position (8-13 below), turns the arrow to the other
// end or side when the bubble would leave the main screen's visible area,
// places its window and draws body, arrow, info image, close button and
// text. bubbleTipView2 has square corners. CTipCloseButton is the close
// button inside (tag 6000), drawn from three images.
// View coordinates are y up; screen points are y up from the main screen's
// bottom-left corner. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/gfx/path.h"
#include "platform/gfx/rect.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"
#include "widgetkit/popups/tnd_tip_attributes.h"

// The attribute keys.
extern "C" {
QVX_EXPORT extern const char* const kUBubbleHasNotGradientKey;    // "UBubbleHasNotGradientKey"
QVX_EXPORT extern const char* const kUBubbleBackgroundColorKey;   // "UBubbleBackgroundColorKey"
QVX_EXPORT extern const char* const kUBubbleHasOutlineKey;        // "UBubbleHasOutlineKey"
QVX_EXPORT extern const char* const kUBubbleOutlineColorKey;      // "UBubbleOutlineColorKey"
QVX_EXPORT extern const char* const kUBubbleStartColorKey;        // "UBubbleStartColorKey"
QVX_EXPORT extern const char* const kUBubbleEndColorKey;          // "UBubbleEndColorKey"
QVX_EXPORT extern const char* const kUBubbleTextColorKey;         // "UBubbleTextColorKey"
QVX_EXPORT extern const char* const kUBubbleTextFontSizeKey;      // "UBubbleTextFontSizeKey"
QVX_EXPORT extern const char* const kUBubbleCloseNormalImgKey;    // "UBubbleCloseNormalImgKey"
QVX_EXPORT extern const char* const kUBubbleCloseHoverImgKey;     // "UBubbleCloseHoverImgKey"
QVX_EXPORT extern const char* const kUBubbleClosePressImgKey;     // "UBubbleClosePressImgKey"
QVX_EXPORT extern const char* const kUBubbleInfoImgKey;           // "UBubbleInfoImgKey"
QVX_EXPORT extern const char* const kUBubbleNeedInfoImgKey;       // "UBubbleNeedInfoImgKey"
}

// The close button's tag inside a tip bubble view.
inline constexpr int kTipCloseButtonTag = 6000;

class QVX_EXPORT CTipCloseButton : public platform::ui::Button {
 public:
  using Ptr = platform::ui::ViewImage::Ptr;
  explicit CTipCloseButton(const platform::gfx::Rect& frame);
  ~CTipCloseButton() override;

  void setNormalImage_hoverImage_pressImage(Ptr normal, Ptr hover, Ptr press);
  void clearImg();
  void setTrackingRect();
  void removeTrackingTags();
  int tag() const { return kTipCloseButtonTag; }
  bool mouseEntered() const { return mouse_entered_; }
  int trackingTag() const { return tracking_tag_; }
  // The image drawing would use now.
  Ptr currentImage() const;

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  void WindowWillChange(platform::ui::Window* new_window) override;
  void WindowChanged() override;

 private:
  int tracking_tag_ = 0;
  bool mouse_entered_ = false;
  Ptr normal_, hover_, press_;
};

// What a window asks of its tip view beyond the platform window.
class BubbleTipHost {
 public:
  virtual ~BubbleTipHost() = default;
  virtual void closeTip() = 0;
};

class QVX_EXPORT bubbleTipView : public platform::ui::View {
 public:
  using Rect = platform::gfx::Rect;
  using Point = platform::gfx::Point;
  using Color = platform::gfx::Color;
  using Path = platform::gfx::Path;

  enum class Form { kStandard, kFull, kLink };
  struct Options {
    Form form = Form::kStandard;
    bool hideInfo = false;    // full form
    bool hideClose = false;   // full form: no button at all
    bool customText = false;  // full form: top and bottom padding 8
  };

  // `window` (borrowed, may be null) gets the computed frame; `host`
  // (borrowed, may be null) closes the bubble.
  bubbleTipView(Point anchor, const std::string* text, int arrowPosition, platform::ui::Window* window,
                BubbleTipHost* host, const widgetkit::TipAttributes* attributes, const Options& options);
  bubbleTipView(Point anchor, const std::string* text, int arrowPosition, platform::ui::Window* window,
                BubbleTipHost* host = nullptr, const widgetkit::TipAttributes* attributes = nullptr)
      : bubbleTipView(anchor, text, arrowPosition, window, host, attributes, Options{}) {}
  ~bubbleTipView() override;
  bool IsFlipped() const override { return false; }

  // No layout and no redisplay.
  void setTipText(const std::string* text);
  void setAttributedTipText(const platform::ui::StyledText& text);
  void setInfoImg(platform::ui::ViewImage::Ptr image);
  void setMaxWidth(int width);
  void setNewArrowPosition(Point anchor);
  void setAutoFitWidth(bool on) { autoFitWidth_ = on; }
  void setLinkMode(bool on) { bLink_ = on; }
  void setCloseUseTimer(bool on) { bCloseUseTimer_ = on; }
  void setTimeLapse(unsigned seconds) { timeLapse_ = seconds; }
  const Rect& tipRect() const { return tipRect_; }

  double estimateTipWidth();
  double estimateTipHeight();
  Point estimateTipOrigin();
  void caculateTipPath();
  virtual Path caculateTipPathWithTipPanelRect(const Rect& panel, double radius) const;

  void Draw(platform::gfx::Context& ctx, const Rect& dirty) override;
  virtual void drawTip(platform::gfx::Context& ctx);
  void redisplay() { SetNeedsDisplay(); }

  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  void WindowChanged() override;
  // The pointing hand over the text in link mode.
  std::optional<platform::ui::Cursor> CursorAt(Point p) override;
  void checkMousePos();

  void closeTip();
  void closeDirect();
  void startTimer(double seconds);
  void stopTimer();
  bool hasTimer() const { return timer_.IsActive(); }

  // State, for the window and tests.
  int arrowSide() const { return arrowside_; }
  int arrowCurSide() const { return arrowCurside_; }
  const Rect& tipPanelRect() const { return tipPanelRect_; }
  const Rect& rectText() const { return rectText_; }
  const Rect& closeImgRect() const { return closeImgRect_; }
  const Rect& infoImgRect() const { return infoImgRect_; }
  const Rect& arrowPathRect() const { return arrowPathRect_; }
  Point arrowTopPoint() const { return arrowTopPoint_; }
  double tipBoardWidth() const { return tipBoardWidth_; }
  double tipBoardHeight() const { return tipBoardHeigth_; }
  double tipControlFixY() const { return tipControlFixY_; }
  const Color& tipTopColor() const { return tipTopColor_; }
  const Color& tipBottomColor() const { return tipBottomColor_; }
  bool hasNotGradient() const { return hasNotGradient_; }
  bool haveInfoImg() const { return bHaveInfoimg_; }
  bool haveCloseImg() const { return bHaveCloseimg_; }
  bool hoverOnLink() const { return bHoverOnLink_; }
  CTipCloseButton* closeButton() const { return closeButton_; }
  int trackingTipTag() const { return trackingTipTag_; }
  const Path& tipPath() const { return tipPath_; }
  // Drawings run so far (a nested one does not count).
  int drawings() const { return drawings_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }

 protected:
  platform::ui::TextAttributes textAttributes() const;
  void fillBody(platform::gfx::Context& ctx);
  void drawInfoImage(platform::gfx::Context& ctx);

  platform::ui::Window* pParentWin_ = nullptr;
  BubbleTipHost* host_ = nullptr;
  Point arrowPoint_;
  double arrowBaseWidth_ = 21, arrowHeight_ = 10, tipAlpha_ = 1.0, cornerRadius_ = 4;
  std::optional<std::string> strTip_;
  platform::ui::StyledText attributedStrTip_;
  Rect rectText_;
  double textLeftPad_ = 8, textRightPad_ = 8, textTopPad_ = 18, textBottomPad_ = 18;
  std::string strFontName_ = "Lucida Grande";
  double fontSize_ = 12;
  Color textColor_;
  Color tipTopColor_, tipBottomColor_;
  Rect closeImgRect_;
  double closePadSide_ = 0, closePadTop_ = 0;
  bool bHaveCloseimg_ = false;
  platform::ui::ViewImage::Ptr infoImg_;
  Rect infoImgRect_;
  double infoPadTop_ = 0, infoPadSide_ = 0;
  bool bHaveInfoimg_ = false;
  Rect tipRect_;
  int arrowside_ = 8, arrowCurside_ = 8;
  bool resizing_ = false;
  bool autoFitWidth_ = false;
  double tipBoardWidth_ = 320, tipBoardHeigth_ = 67, tipControlFixX_ = 0, tipControlFixY_ = 0;
  Path tipPath_;
  Point arrowTopPoint_, arrowRightPoint_, arrowLeftPoint_, arrowBottomPoint_;
  Rect tipPanelRect_, arrowPathRect_;
  double maxTipWidth_ = 320, arrowToCornerDis_ = 48;
  bool bLink_ = false, bHoverOnLink_ = false;
  platform::ScopedTimer timer_;
  bool bCloseUseTimer_ = false;
  unsigned timeLapse_ = 5;
  int trackingTipTag_ = 0;
  widgetkit::TipAttributes attributes_;
  bool hasOutline_ = false;
  std::optional<Color> outlineColor_;
  bool hasNotGradient_ = false;
  std::optional<Color> backgroundColor_;
  CTipCloseButton* closeButton_ = nullptr;  // a subview
  int drawings_ = 0;
};

// The same bubble with a square-cornered body.
class QVX_EXPORT bubbleTipView2 : public bubbleTipView {
 public:
  using bubbleTipView::bubbleTipView;
  Path caculateTipPathWithTipPanelRect(const Rect& panel, double radius) const override;
};
