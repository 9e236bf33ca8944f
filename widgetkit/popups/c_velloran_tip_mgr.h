// CVelloranTipMgr keeps at most one plain tooltip for one view and, while
// it shows, asks its delegate every 0.1 seconds (in every run-loop mode)
// where the tip belongs and puts it there. Delegate and view are weak:
// when either goes, the follow timer stops and the tip closes.
// CUNoteTextTipWindow is a yellow one-line note at the pointer that stays
// for whole seconds (counted in half-second ticks), optionally only until
// the pointer moves. Screen points are y up, in points of the main
// screen. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/point.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "widgetkit/popups/c_velloran_tooltip.h"

// Answers where the tip belongs, in the manager's view's coordinates;
// nullopt for (0, 0). The manager notices when a delegate goes.
class QVX_EXPORT CVelloranTipMgrDelegate {
 public:
  CVelloranTipMgrDelegate() = default;
  virtual ~CVelloranTipMgrDelegate() = default;
  CVelloranTipMgrDelegate(const CVelloranTipMgrDelegate&) = delete;
  CVelloranTipMgrDelegate& operator=(const CVelloranTipMgrDelegate&) = delete;
  virtual std::optional<platform::gfx::Point> getUITipPos() { return std::nullopt; }
  std::weak_ptr<bool> tipDelegateToken() const { return alive_; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QVX_EXPORT CVelloranTipMgr {
 public:
  using Point = platform::gfx::Point;
  CVelloranTipMgr(std::string tipDescription, CVelloranTipMgrDelegate* delegate, platform::ui::View* view);
  ~CVelloranTipMgr();
  CVelloranTipMgr(const CVelloranTipMgr&) = delete;
  CVelloranTipMgr& operator=(const CVelloranTipMgr&) = delete;

  void showUITip();
  void showUITipWithWidth(int width);
  void closeUITip();
  void cleanUp();
  Point getUITipPos();
  void validateUITipTimer();
  void inValidateUITipTimer() { uiTipTimer.Cancel(); }
  void onUITipTimer();

  const std::string& tipDescription() const { return tipDescription_; }
  void setTipDescription(std::string text) { tipDescription_ = std::move(text); }
  CVelloranTooltip* uiTip() const { return uiTip_.get(); }
  void setUiTip(std::unique_ptr<CVelloranTooltip> tip) { uiTip_ = std::move(tip); }
  Point uiTipOrigin() const { return uiTipOrigin_; }
  CVelloranTipMgrDelegate* delegate() const { return delegate_; }
  platform::ui::View* parentView() const { return parentView_; }
  bool timerActive() const { return uiTipTimer.IsActive(); }
  int tipViewWidth = 0;

 private:
  void show(std::optional<int> width);
  // False (and the tip closed) when the delegate or the view went.
  bool stillBound();
  void setView(platform::ui::View* view);

  std::unique_ptr<CVelloranTooltip> uiTip_;
  std::string tipDescription_;
  Point uiTipOrigin_;
  platform::ScopedTimer uiTipTimer;
  CVelloranTipMgrDelegate* delegate_ = nullptr;
  std::weak_ptr<bool> delegate_alive_;
  platform::ui::View* parentView_ = nullptr;
  bool view_gone_ = false;
  platform::ScopedObserver view_observer_;
};

class QVX_EXPORT CUNoteTextTipWindow {
 public:
  CUNoteTextTipWindow();
  ~CUNoteTextTipWindow();
  CUNoteTextTipWindow(const CUNoteTextTipWindow&) = delete;
  CUNoteTextTipWindow& operator=(const CUNoteTextTipWindow&) = delete;

  // Null is the empty string (and keeps the size).
  void setString(const std::string* text);
  void showUnderMousePos_moveStop(int seconds, bool moveStop);
  void OnTimer();
  void Cleanup();

  platform::ui::Window& window() { return *window_; }
  // Y up.
  platform::gfx::Rect frame() const;
  const std::string& text() const;
  // What the field shows: the text, cut in the middle when too wide.
  std::string shownText() const;
  platform::gfx::Rect textFieldFrame() const;
  float showSecond() const { return mShowSecond; }
  bool timerActive() const { return mTimer.IsActive(); }

 private:
  class Field;
  std::unique_ptr<platform::ui::Window> window_;
  Field* mTextField = nullptr;
  platform::ScopedTimer mTimer;
  platform::gfx::Point mShowMousePosition;
  bool mbMoveStop = false;
  float mShowSecond = 0;
};
