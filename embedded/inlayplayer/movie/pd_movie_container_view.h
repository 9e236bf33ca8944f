// The view a movie or sound object shows in the page: black, the movie
// view, and below it the control group (play-state text, time text and the
// control strip), centred together; a 0.5-second timer keeps the time
// text and the position slider current and stops the movie at its end.
// The strip's buttons are image buttons drawn from the bundle's pictures;
// the texts are labels and the position a slider of the view layer. Main
// thread only. Not owned: the player and its movie control.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/notification_center.h"
#include "platform/gfx/retained.h"
#include "platform/base/run_loop.h"
#include "platform/media/movie_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

namespace platform::media {
class Movie;
struct MoviePicture;
}

class CMoovCtrlView;
class CPDMovieControl;
class CPDMovieAttendee;
class CPDMovieProperty;
class CPDMovieFullScreenWindow;
class CPDMovieVolume;

// Shows the movie's picture of the current time, aspect kept.
class CPDMovieView : public platform::media::MovieView {
 public:
  using MovieView::MovieView;
  void setControllerVisible(bool v) { controller_visible_ = v; }
  void setEditable(bool e) { editable_ = e; }
  bool AcceptsFirstResponder() const override { return false; }
  bool MouseDown(const platform::ui::MouseEvent&) override { return true; }

 private:
  bool controller_visible_ = false;
  bool editable_ = false;
};

// The strip's background: the picture "control_bg" stretched over it.
class CPDMovUIControl : public platform::ui::View {
 public:
  using View::View;
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
};

// A button of the strip: its pictures, tooltip and enabled state.
class CPDStripButton : public platform::ui::View {
 public:
  using View::View;
  void setButtonImage(const std::string& normal, const std::string& disabled) {
    image_ = normal;
    disabled_image_ = disabled;
  }
  const std::string& image() const { return image_; }
  void setToolTip(const std::string& t) { tooltip_ = t; }
  const std::string& toolTip() const { return tooltip_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  void setHasTarget(bool t) { has_target_ = t; }
  bool hasTarget() const { return has_target_; }
  // What a click does, while it is enabled and has its target.
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // As a click.
  void performClick() {
    if (enabled_ && has_target_ && action_) action_();
  }
  bool MouseDown(const platform::ui::MouseEvent&) override { return enabled_; }
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  // Its picture, or the disabled one, over its bounds.
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;

 private:
  std::string image_;
  std::string disabled_image_;
  std::string tooltip_;
  bool enabled_ = true;
  bool has_target_ = true;
  std::function<void()> action_;
};

// The position slider, with its tooltip.
class CPDStripSlider : public platform::ui::Slider {
 public:
  using Slider::Slider;
  void setToolTip(const std::string& t) { tooltip_ = t; }
  const std::string& toolTip() const { return tooltip_; }

 private:
  std::string tooltip_;
};

class CPDMovieContainerView : public platform::ui::View {
 public:
  // The heights of the group's parts, as the interface file had them.
  static constexpr int kStripHeight = 20;
  static constexpr int kTextHeight = 14;
  static constexpr int kTimeTextWidth = 130;
  static constexpr int kGroupHeight = kStripHeight + kTextHeight;

  explicit CPDMovieContainerView(const platform::gfx::Rect& frame);
  ~CPDMovieContainerView() override;

  CPDMovieView* MovieView() const { return pMovieView; }
  void SetPDMoovCtrlView(CMoovCtrlView* player) { m_pPDMoovCtrlView = player; }
  void SetPDMovieControl(CPDMovieControl* control);
  void OnTimer();
  // Shows the text (cut with an ellipsis to its label); refreshes the
  // attendee window when it is open.
  void SetPlayState(const std::string& text);
  const std::string& PlayState() const { return m_playState; }
  const std::string& TimeText() const { return pTimeTxt->StringValue(); }
  int SliderMax() const { return static_cast<int>(pProSlider->max()); }
  int SliderValue() const { return static_cast<int>(pProSlider->value()); }

  void OnStart();
  void OnStop();
  void OnUpdateControllerState();
  void SetControllerActivate(bool flag);
  bool ControllerActivate() const { return m_bControllerActivate; }
  void SetAttendeeStatisticsCtl(bool flag);
  bool AttendeeStatisticsCtl() const { return m_bAttendeeStatisticsCtl; }
  void OnChangeProgress(int seconds);
  bool IsOnlyAudio() const;
  bool isFullScreen() const { return m_pPDFullScreenWindow != nullptr; }
  // The object ends full screen; the menu bar's visibility becomes the flag.
  void CloseFullScreenWindow(bool menuBarVisible);
  // The user ends full screen; the menu bar comes back as it was.
  void OnExitFullScreen();
  void OnFullScreen();
  void OnProperty();
  void OnAttendee();
  // Volume and mute notifications of the document plug-in.
  void setVolume(const platform::Notification& n);
  void setMuted(const platform::Notification& n);
  // The volume button: opens the pop-up, or closes an open one.
  void OnVolume();
  void OnChangeVolume(double v);
  CPDMovieVolume* VolumePanel() const { return m_pPDMovieVolume.get(); }
  double RestoreVolume() const { return m_fRestorVolume; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  // Black over its bounds first: a new picture of the movie redraws it and
  // what lies over it, not the page under it.
  bool IsOpaque() const override { return true; }
  CPDMovieAttendee* AttendeeWindow() const { return m_pMovieAttendeeControl.get(); }
  CPDMovieProperty* PropertyWindow() const { return m_pMoviePropertyControl.get(); }
  CPDMovieFullScreenWindow* FullScreenWindow() const { return m_pPDFullScreenWindow.get(); }
  void ClearButtonTarget();
  void LayOut();
  // The clip would not open: the notice shows over the movie's place.
  void SetCannotPlay(bool cannot) {
    m_bCannotPlay = cannot;
    SetNeedsDisplay();
  }
  bool CannotPlay() const { return m_bCannotPlay; }

  platform::ui::View* ControlGroup() const { return pControlGroup; }
  CPDStripButton* StartButton() const { return pStartBtn; }
  CPDStripButton* StopButton() const { return pStopBtn; }
  CPDStripButton* VolumeButton() const { return pVolBtn; }
  CPDStripButton* FullScreenButton() const { return pFullScreenBtn; }
  CPDStripButton* AttendeeButton() const { return pAttStatisticsBtn; }
  CPDStripSlider* Slider() const { return pProSlider; }
  platform::ui::Label* PlayStateText() const { return pPlayStateTxt; }
  platform::ui::Label* TimeTextField() const { return pTimeTxt; }

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  void ShowTime(long position, long duration);
  void ShowPlayState();
  void DrawCannotPlay(platform::gfx::Context& context, const platform::gfx::Rect& target);
  void EndFullScreen(bool menuBarVisible);
  void RefreshAttendees();

  CPDMovieView* pMovieView = nullptr;
  platform::ui::View* pControlGroup = nullptr;
  platform::ui::Label* pPlayStateTxt = nullptr;
  std::string m_playState;  // whole, as set
  long m_position = 0, m_duration = 0;  // the time shown, in seconds
  platform::ui::Label* pTimeTxt = nullptr;
  platform::ui::View* pMovUIControl = nullptr;
  CPDStripButton* pVolBtn = nullptr;
  CPDStripButton* pStartBtn = nullptr;
  CPDStripButton* pStopBtn = nullptr;
  CPDStripButton* pAttStatisticsBtn = nullptr;
  CPDStripButton* pFullScreenBtn = nullptr;
  CPDStripButton* pInfoBtn = nullptr;
  CPDStripSlider* pProSlider = nullptr;
  platform::ui::View* m_pSplit[6] = {};
  CMoovCtrlView* m_pPDMoovCtrlView = nullptr;
  CPDMovieControl* m_pPDMovieControl = nullptr;
  platform::RunLoop::TimerId m_pTimer = 0;
  std::unique_ptr<CPDMovieFullScreenWindow> m_pPDFullScreenWindow;
  std::unique_ptr<CPDMovieVolume> m_pPDMovieVolume;
  double m_fRestorVolume = 0;
  std::unique_ptr<CPDMovieAttendee> m_pMovieAttendeeControl;
  std::unique_ptr<CPDMovieProperty> m_pMoviePropertyControl;
  platform::ScopedObserver m_volumeObserver;
  platform::ScopedObserver m_mutedObserver;
  bool m_bAttendeeStatisticsCtl = false;
  bool m_bControllerActivate = false;
  bool m_bMenBarVisible = true;
  bool m_bLayingOut = false;
  bool m_bCannotPlay = false;
};

// " HH:MM:SS  / HH:MM:SS" of a position and a duration in whole seconds.
std::string MovieTimeText(long position, long duration);
// A text of the control group: small white type on the black strip.
std::unique_ptr<platform::ui::Label> MakeStripText(const platform::gfx::Rect& frame);
// Places the state and time texts over a group that starts at groupX in a
// container viewWidth wide: a group wider than the container shows only its
// middle, so the texts keep to that part, the time timeWidth wide where it
// fits and the state on what is left.
void PlaceStripTexts(platform::ui::View& state, platform::ui::View& time, int groupX, int groupWidth, int viewWidth,
                     int timeWidth);
// The time label's text: the whole time where it fits, else the position
// alone, cut with an ellipsis where not even that fits.
void ShowStripTime(platform::ui::Label& label, const std::string& text);
// The state label's text, cut with an ellipsis to the label.
void ShowStripState(platform::ui::Label& label, const std::string& text);
