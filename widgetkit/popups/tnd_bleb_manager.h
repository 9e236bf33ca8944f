// Meeting-start reminders: small non-activating panels (300 x 90) that
// stack from the top-right corner of the visible screen, a column at a
// time with 10 points between them, show the time left and the meeting's
// title as a link, show an edit link while the pointer is over them, and
// leave by a 2-second fade. One shared manager owns them: a popup is
// freed once, after its fade has ended (on a later turn) or when every
// popup is closed at once; a request the title link queued dies with its
// popup. The delegate's two operations are optional. Frames are y up on
// the screen. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/rect.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_image.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "widgetkit/kyrn_action_text_field.h"
#include "widgetkit/tnd_bleb_fading_animation.h"

// What the application hears from the popups; both optional.
class QVX_EXPORT TndBlebNotifyDelegate {
 public:
  virtual ~TndBlebNotifyDelegate() = default;
  virtual void popUpReminder() {}
  virtual void popMeetingInfo(const void* user_data) { (void)user_data; }
};

class TndBlebWindowController;

class QVX_EXPORT TndBlebMeetingStartView : public platform::ui::View, public KYRNActionTextFieldDelegate {
 public:
  explicit TndBlebMeetingStartView(const platform::gfx::Rect& frame);
  ~TndBlebMeetingStartView() override;

  void setController(TndBlebWindowController* c) { controller_ = c; }  // borrowed: it owns the panel
  void setIcon(platform::ui::ViewImage::Ptr icon) { icon_ = std::move(icon); }
  void setMeetingTitle(const std::string& title);
  void setTimeRemain(int minutes) { remain_ = minutes; }
  int timeRemain() const { return remain_; }
  void setUserData(const void* data) { user_data_ = data; }
  void updateRemainTime();
  // The line the time left shows.
  std::string RemainText() const;
  bool mouseIn() const { return mouse_in_; }
  void disalbeCloseAction();
  bool closeDisabled() const { return disable_close_; }
  // The popup is going: work it queued does not run.
  void Abandon() { alive_.reset(); }

  platform::ui::Button* closeButton() const { return close_; }
  KYRNActionTextField* editLink() const { return edit_; }
  KYRNActionTextField* titleLink() const { return title_; }

  void onClose();
  void onPopupReminder();
  void onPopupMeetingInfo();
  void didClickActionField(KYRNActionTextField* field) override;
  bool acceptsFirstMouse() const { return true; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  void Track();
  TndBlebWindowController* controller_ = nullptr;
  platform::ui::ViewImage::Ptr icon_;
  int remain_ = 0;
  platform::ui::Button* close_ = nullptr;  // owned through the subview list, or by close_owned_
  std::unique_ptr<platform::ui::View> close_owned_;
  KYRNActionTextField* edit_ = nullptr;
  KYRNActionTextField* title_ = nullptr;
  int tracking_ = 0;
  bool mouse_in_ = false;
  bool disable_close_ = false;
  const void* user_data_ = nullptr;
  // Work queued for a later turn checks it: the popup may be gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QVX_EXPORT TndBlebWindowController : public TndAnimationDelegate {
 public:
  explicit TndBlebWindowController(std::unique_ptr<platform::ui::Window> window);
  ~TndBlebWindowController() override;
  platform::ui::Window& window() { return *window_; }
  TndBlebMeetingStartView* contentView() const { return view_; }
  double displayDuration() const { return display_duration_; }
  void setDisplayDuration(double s) { display_duration_ = s; }
  bool startDisplay();
  void stopDisplay();
  void onMouseExitedContentView() { stopDisplay(); }
  void clickedClose();
  // A stopDisplay after seconds, on the run loop; cancelDisplayDelayperform
  // drops every one not yet done.
  void performStopDisplayAfterDelay(double seconds);
  void cancelDisplayDelayperform();
  size_t delayedStopCount() const { return delayed_stops_.size(); }
  void animationDidEnd(TndBlebFadingAnimation* animation) override;
  TndBlebFadingAnimation* animation() const { return animation_.get(); }
  bool closeAfterMouseExit() const { return close_after_mouse_exit_; }
  // Stops the fade without ending the popup (every popup closes at once).
  void StopFade();

 protected:
  std::unique_ptr<platform::ui::Window> window_;
  TndBlebMeetingStartView* view_ = nullptr;  // owned through the window's content view
  std::unique_ptr<TndBlebFadingAnimation> animation_;

 private:
  double display_duration_ = 1.5;
  std::vector<platform::RunLoop::TimerId> delayed_stops_;
  bool close_after_mouse_exit_ = false;
  bool animation_starting_ = false;
};

class QVX_EXPORT TndBlebMeetingStartController : public TndBlebWindowController {
 public:
  TndBlebMeetingStartController();
  void PopupReminder();
  void popMeetingInfo(const void* user_data);
};

class QVX_EXPORT TndBlebManager {
 public:
  static TndBlebManager& sharedManager();
  // Closes every popup and forgets the delegate (tests).
  static void ResetForTesting();

  TndBlebMeetingStartController* popupMeetingStartBleb_withRemainTime_userData(const std::string& title,
                                                                               int minutes,
                                                                               const void* user_data);
  void setPositionForDisplay(TndBlebWindowController* controller);
  void updateRemainTime();
  // Frees the controller's slot and the controller; nothing for a
  // controller that holds none.
  void deleteReservedRectForDisplayController(TndBlebWindowController* controller);
  void closeAllPopWindow();
  TndBlebNotifyDelegate* deletegate() const { return delegate_; }
  void setDelegate(TndBlebNotifyDelegate* d) { delegate_ = d; }  // borrowed
  size_t showing() const { return reserved_.size(); }
  std::optional<platform::gfx::Rect> reservedRect(const TndBlebWindowController* c) const;

 private:
  TndBlebManager() = default;
  struct Slot {
    std::unique_ptr<TndBlebWindowController> controller;
    std::optional<platform::gfx::Rect> rect;
  };
  std::map<const TndBlebWindowController*, Slot> reserved_;
  TndBlebNotifyDelegate* delegate_ = nullptr;
};
