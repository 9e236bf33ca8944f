// Toolbar tips: a small borderless panel that points at a spot on the
// screen with an arrow (or none) and shows an icon, a bold title, a message
// and a close button on a gradient or flat fill clipped to its outline.
// TndToolbarTipView draws, measures and places the tip from its attribute
// map (the keys below; a key that is absent keeps the setting), turns the
// arrow to another side to keep it on the main screen when asked, and hides
// itself after a number of seconds, fading out when asked.
// TndToolTipManager owns the non-activating panel that holds the view.
// Screen points are y up from the main screen's bottom-left corner. Main
// thread only, except the shared manager's creation.
#pragma once

#include <memory>
#include <set>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/path.h"
#include "platform/gfx/rect.h"
#include "platform/ui/animation.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "widgetkit/cu_flat_button.h"
#include "widgetkit/popups/tnd_tip_attributes.h"

#include "widgetkit/tnd_bleb_fading_animation.h"

// The attribute keys.
extern "C" {
QVX_EXPORT extern const char* const kToolTipMessageKey;              // "ToolTipMessageKey"
QVX_EXPORT extern const char* const kToolTipTitleKey;                // "ToolTipTitleKey"
QVX_EXPORT extern const char* const kToolTipImageKey;                // "ToolTipImageKey"
QVX_EXPORT extern const char* const kToolTipHasCloseButtonKey;       // "ToolTipHasCloseButtonKey"
QVX_EXPORT extern const char* const kToolTipStyleKey;                // "ToolTipStyleKey"
QVX_EXPORT extern const char* const kToolTipAutoStyleKey;            // "ToolTipAutoStyleKey"
QVX_EXPORT extern const char* const kToolTipWidthKey;                // "ToolTipWidthKey"
QVX_EXPORT extern const char* const kToolTipVerticalAngleWidthKey;
QVX_EXPORT extern const char* const kToolTipVerticalAngleHeightKey;
QVX_EXPORT extern const char* const kToolTipVerticalAngleOffsetKey;
QVX_EXPORT extern const char* const kToolTipHorizontalAngleWidthKey;
QVX_EXPORT extern const char* const kToolTipHorizontalAngleHeightKey;
QVX_EXPORT extern const char* const kToolTipHorizontalAngleOffsetKey;
QVX_EXPORT extern const char* const kToolTipCorneRadiusKey;
QVX_EXPORT extern const char* const kToolTipStartColorKey;
QVX_EXPORT extern const char* const kToolTipEndColorKey;
QVX_EXPORT extern const char* const kToolTipHasNotGradientKey;
QVX_EXPORT extern const char* const kToolTipBackgroundColorKey;
QVX_EXPORT extern const char* const kToolTipHasOutlinerKey;
QVX_EXPORT extern const char* const kToolTipOutlineColorKey;
QVX_EXPORT extern const char* const kToolTipMessageColorKey;
QVX_EXPORT extern const char* const kToolTipFadeOutEffectKey;
QVX_EXPORT extern const char* const kToolTipAutoHideSecondsKey;
QVX_EXPORT extern const char* const kToolTipPointKey;
QVX_EXPORT extern const char* const kToolTipParentWindowKey;
}

// Asked to take the tip away.
class TndToolbarTipViewDelegate {
 public:
  virtual ~TndToolbarTipViewDelegate() = default;
  virtual bool respondsToCloseToolTip() const { return true; }
  virtual void closeToolTip() {}
};

class QVX_EXPORT TndToolbarTipView : public platform::ui::View {
 public:
  using Path = platform::gfx::Path;
  using Rect = platform::gfx::Rect;
  using Point = platform::gfx::Point;

  explicit TndToolbarTipView(const Rect& frame);
  ~TndToolbarTipView() override;
  bool IsFlipped() const override { return true; }

  void setToolTipAttributes(const widgetkit::TipAttributes& attributes);
  const widgetkit::TipAttributes& attributes() const { return m_attributes; }
  void setCloseByMouseEvent(bool on) { m_closeByMouseEvent = on; }
  bool closeByMouseEvent() const { return m_closeByMouseEvent; }
  void setDelegate(TndToolbarTipViewDelegate* delegate) { m_delegate = delegate; }
  TndToolbarTipViewDelegate* delegate() const { return m_delegate; }

  void onClose();
  void autoHide();
  void animationDidEnd();
  // Ends every pending automatic hide and a fade in progress, and forgets
  // the delegate: the tip is going.
  void cancelPendingCloses();
  void windowDidChangeKeyNotification();

  void Draw(platform::gfx::Context& ctx, const Rect& dirty) override;
  void drawDetail(platform::gfx::Context& ctx);
  void calcViewHeigh();
  void sizeToFit();
  void updateOrigin();
  void setTipOrigin(Point screen_point);
  // One step of the automatic style (see the .cc): true when it changed the
  // style and placed the window itself.
  bool autoResetStyle(Point* origin);

  // Outlines over (0, 0, w, h) (the none-arrow one over the rectangle).
  Path createLeftUpArrowBezierPath(const Rect& r) const;
  Path createLeftDownArrowBezierPath(const Rect& r) const;
  Path createRightUpArrowBezierPath(const Rect& r) const;
  Path createRightDownArrowBezierPath(const Rect& r) const;
  Path createUpLeftArrowBezierPath(const Rect& r) const;
  Path createUpRightArrowBezierPath(const Rect& r) const;
  Path createDownLeftArrowBezierPath(const Rect& r) const;
  Path createDownRightArrowBezierPath(const Rect& r) const;
  Path createNoneArrowBezierPath(const Rect& r) const;
  Path outlineForStyle(int style, const Rect& r) const;

  // State, for the manager and tests.
  int direction() const { return m_direction; }
  bool needClose() const { return m_needClose; }
  int heightAfterDraw() const { return m_heightAfterDraw; }
  int windowWidth() const { return m_windowWidth; }
  const Rect& drawRect() const { return m_drawRect; }
  int secs2Hide() const { return m_secs2Hide; }
  bool fadeoutEffect() const { return m_bFadeoutEffect; }
  bool autoStyle() const { return m_autoStyle; }
  bool hasPendingHide() const { return hide_timer_.IsActive(); }
  bool isFading() const { return m_viewAnimation && m_viewAnimation->IsAnimating(); }
  CUFlatButton& closeButton() { return *m_closeButton; }
  // Window placements (sizing or moving) the last sizeToFit or
  // updateOrigin made, the automatic style's re-placements included.
  int lastPlacements() const { return placements_; }
  // Where the icon and the text column go for the present settings.
  Point iconOrigin(double image_height) const;
  double columnX() const;
  double columnWidth() const;

 private:
  void applyDrawRect(const Rect& b);
  Point proposedOrigin(Point anchor, double W, double H) const;
  Point anchor() const;
  void place(bool resize);
  platform::ui::Window* tipWindow() const { return window(); }
  void replaceTrackingRect(const Rect& r);

  CUFlatButton* m_closeButton = nullptr;  // a subview
  int m_direction = 0;
  bool m_needClose = false;
  TndToolbarTipViewDelegate* m_delegate = nullptr;
  bool m_closeByMouseEvent = true;
  int m_trackingRectTag = 0;
  widgetkit::TipAttributes m_attributes;
  int m_heightAfterDraw = 0;
  int m_windowWidth = 280;
  Rect m_drawRect;
  Point m_windowOrigin;
  float m_corneRadius = 8;
  float m_verticalAngleHeight = 25;
  float m_verticalAngleWidth = 10;
  float m_verticalAngleOffset = 30;
  float m_horizontalAngleWidth = 12;
  float m_horizontalAngleHeight = 10;
  float m_horizontalAngleOffset = 6;
  bool m_autoStyle = false;
  int m_secs2Hide = 0;
  bool m_bFadeoutEffect = false;
  std::unique_ptr<platform::ui::WindowFadeAnimation> m_viewAnimation;

  platform::ScopedTimer hide_timer_;
  std::set<int> tried_styles_;  // during one automatic placement
  bool placing_ = false;
  bool resize_ = true;
  int placements_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QVX_EXPORT TndToolTipManager : public TndToolbarTipViewDelegate {
 public:
  TndToolTipManager() = default;
  ~TndToolTipManager() override;
  TndToolTipManager(const TndToolTipManager&) = delete;
  TndToolTipManager& operator=(const TndToolTipManager&) = delete;

  // The process's shared manager, made on first use (thread-safe). A
  // manager a client makes itself stays its own.
  static TndToolTipManager& sharedManager();
  static void ResetSharedManagerForTesting();

  void createPanel();
  void showToolTipWithAttributes(const widgetkit::TipAttributes& attributes);
  platform::ui::Window* getToolTipWindow() const { return m_tipPanel.get(); }
  platform::ui::Window* panel() const { return m_tipPanel.get(); }
  TndToolbarTipView* tipView() const { return view_; }
  // Takes the panel off the screen and ends it (with its view, after the
  // event or timer in progress).
  void closeToolTip() override;
  void hideToolTip();
  void viriableToolTip();
  void setTipOrigin(platform::gfx::Point screen_point);
  void releaseToolTip();
  void animationDidEnd(TndBlebFadingAnimation* animation);

 private:
  void endPanel(bool order_out);

  std::unique_ptr<platform::ui::Window> m_tipPanel;
  std::unique_ptr<TndBlebFadingAnimation> m_animation;
  TndToolbarTipView* view_ = nullptr;  // in the panel
};
