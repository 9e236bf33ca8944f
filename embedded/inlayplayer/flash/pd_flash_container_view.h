// The view a Flash object shows in the page: black, the web view with the
// page, a background picture while no movie is ready, and below the web
// view the control group (play-state text, time text, the strip with its
// buttons, the position slider of a Flash video and six separators),
// centred together; a 0.5-second timer ticks the player, keeps the slider
// current and notices the end of a Flash video. The property panel of a
// Flash movie is here too. The volume buttons act on the player's own
// output volume, never on the desktop's device. Main thread only. Not
// owned: the player.
#pragma once

#include <memory>
#include <string>

#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

class CFlashCtrlView;
class CPDFlashContainerControl;
class CPDFlashView;
class CPDStripButton;
class CPDStripSlider;
class CPDMovieAttendee;
class CPDMovieProperty;
class CPDMovieFullScreenWindow;
class CPDMovieVolume;

// The property panel of a Flash movie ("PDFlashProperty" as code): title,
// location and size, with OK and Cancel, which close it.
class CPDFlashProperty {
 public:
  CPDFlashProperty();
  void SetTitle(const std::string& t) { m_pTitleTxt->SetStringValue(t); }
  void SetLocation(const std::string& t) { m_pLocationTxt->SetStringValue(t); }
  void SetSize(const std::string& t) { m_pSizeTxt->SetStringValue(t); }
  void Show() { window_->Show(); }
  void OnOK() { window_->Hide(); }
  void OnCancel() { window_->Hide(); }
  bool IsVisible() const { return window_->IsVisible(); }
  platform::ui::Window& window() { return *window_; }
  const std::string& title() const { return m_pTitleTxt->StringValue(); }
  const std::string& location() const { return m_pLocationTxt->StringValue(); }
  const std::string& size() const { return m_pSizeTxt->StringValue(); }
  platform::ui::Button* OkButton() const { return m_pOkBtn; }
  platform::ui::Button* CancelButton() const { return m_pCancelBtn; }

 private:
  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::Label* m_pTitleTxt = nullptr;
  platform::ui::Label* m_pLocationTxt = nullptr;
  platform::ui::Label* m_pSizeTxt = nullptr;
  platform::ui::Button* m_pOkBtn = nullptr;
  platform::ui::Button* m_pCancelBtn = nullptr;
};

class CPDFlashContainerView : public platform::ui::View {
 public:
  // The heights of the group's parts, as the interface file had them.
  static constexpr int kStripHeight = 20;
  static constexpr int kTextHeight = 14;
  static constexpr int kTimeTextWidth = 130;
  static constexpr int kSliderHeight = 16;
  static constexpr int kGroupHeight = kStripHeight + kTextHeight;

  explicit CPDFlashContainerView(const platform::gfx::Rect& frame);
  ~CPDFlashContainerView() override;

  bool AcceptsFirstResponder() const override { return true; }
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  void LayOut();
  CPDFlashView* WebView() const { return pWebView; }
  // Puts web in the web view's place, at its frame, and hands back the one
  // that was there; null leaves the place empty (for a view about to go).
  std::unique_ptr<CPDFlashView> SwapWebView(std::unique_ptr<CPDFlashView> web);
  void SetPDFlashCtrlView(CFlashCtrlView* player) { m_pPDFlashCtrlView = player; }
  CFlashCtrlView* PDFlashCtrlView() const { return m_pPDFlashCtrlView; }
  // Localizes the text; "Playing", "Paused" and "Stopped" also set the
  // play button's pictures.
  void SetPlayState(const std::string& state);
  const std::string& PlayState() const { return m_playState; }
  // The strip's time as last shown, and what it shows of a file at that
  // position (frames of a movie, milliseconds of a video): the position
  // and the length in whole seconds, "" while the length is not known.
  const std::string& TimeShown() const { return m_timeText; }
  static std::string TimeText(CPDFlashContainerControl& control, int position);
  void SetFlashType(bool flv);
  void SetSlideValue(int length);
  void SetControllerActivate(bool active);
  void SetAttendeeStatisticsCtl(bool allowed);
  void SetFullScreenCtl(bool b) { m_bFullScreenCtl = b; }
  void SetPropertiesCtl(bool b) { m_bPropertiesCtl = b; }
  void OnDidFinishLoad();
  void OnTimer();
  void OnStart();
  void OnStop();
  void OnChangeProgress(int value);
  void OnVolume();
  void OnChangeVolume(double v);
  void OnProperty();
  void OnAttendee();
  void OnFullScreen();
  void CloseFullScreenWindow(bool menuBarVisible);
  void OnExitFullScreen();
  void ClearButtonTarget();
  void invalidateTimer();
  bool HasTimer() const { return m_pTimer != 0; }
  void setVolume(const platform::Notification& n);
  void setMuted(const platform::Notification& n);

  // The player's own output volume, 0..1.
  static float getSystemVolume();
  static void setSystemVolume(float v);

  // What the tests look at.
  bool ControllerActivate() const { return m_bControllerActivate; }
  bool AttendeeStatisticsCtl() const { return m_bAttendeeStatisticsCtl; }
  bool FlvType() const { return m_bFlvType; }
  int SliderMin() const;
  int SliderMax() const;
  int SliderValue() const;
  platform::ui::View* ControlGroup() const { return pControlGroup; }
  platform::ui::Label* PlayStateText() const { return pPlayStateTxt; }
  platform::ui::Label* TimeText() const { return pTimeTxt; }
  platform::ui::View* StripBackground() const { return pMovUIControl; }
  CPDStripButton* VolumeButton() const { return pVolBtn; }
  CPDStripButton* StartButton() const { return pStartBtn; }
  CPDStripButton* StopButton() const { return pStopBtn; }
  CPDStripButton* InfoButton() const { return pInfoBtn; }
  CPDStripButton* FullScreenButton() const { return pFullScreenBtn; }
  CPDStripButton* AttendeeButton() const { return pAttStatisticsBtn; }
  CPDStripSlider* Slider() const { return pProSlider; }
  platform::ui::View* Separator(int i) const { return m_pSplit[i]; }
  CPDMovieVolume* VolumePanel() const { return m_pPDMovieVolume.get(); }
  CPDMovieFullScreenWindow* FullScreenWindow() const { return m_pPDFullScreenWindow.get(); }
  CPDMovieAttendee* AttendeeWindow() const { return m_pMovieAttendeeControl.get(); }
  CPDFlashProperty* FlashPropertyWindow() const { return m_pFlashProperty.get(); }
  CPDMovieProperty* MoviePropertyWindow() const { return m_pMovieProperty.get(); }

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  CPDFlashContainerControl* Control() const;
  void RefreshAttendees();
  void CloseVolumePanel();
  void DropFullScreenWindow();

  CPDFlashView* pWebView = nullptr;
  platform::ui::Label* pPlayStateTxt = nullptr;
  platform::ui::Label* pTimeTxt = nullptr;
  platform::ui::View* pControlGroup = nullptr;
  platform::ui::View* pMovUIControl = nullptr;
  CPDStripButton* pVolBtn = nullptr;
  CPDStripButton* pStartBtn = nullptr;
  CPDStripButton* pStopBtn = nullptr;
  CPDStripButton* pAttStatisticsBtn = nullptr;
  CPDStripButton* pFullScreenBtn = nullptr;
  CPDStripButton* pInfoBtn = nullptr;
  CPDStripSlider* pProSlider = nullptr;
  platform::ui::View* m_pSplit[6] = {};
  CFlashCtrlView* m_pPDFlashCtrlView = nullptr;
  platform::RunLoop::TimerId m_pTimer = 0;
  std::unique_ptr<CPDMovieVolume> m_pPDMovieVolume;
  std::unique_ptr<CPDMovieFullScreenWindow> m_pPDFullScreenWindow;
  std::unique_ptr<CPDMovieAttendee> m_pMovieAttendeeControl;
  // The property panel: the movie panel for a Flash video, else the Flash one.
  std::unique_ptr<CPDFlashProperty> m_pFlashProperty;
  std::unique_ptr<CPDMovieProperty> m_pMovieProperty;
  platform::ScopedObserver m_volumeObserver;
  platform::ScopedObserver m_mutedObserver;
  bool m_bSliderHidden = true;
  bool m_bFullScreenCtl = false;
  bool m_bPropertiesCtl = false;
  bool m_bAttendeeStatisticsCtl = false;
  bool m_bControllerActivate = false;
  bool m_bMenBarVisible = true;
  bool m_bFlvType = false;
  bool m_bLayingOut = false;
  // The state as set (localized); its label may show it cut.
  std::string m_playState;
  std::string m_timeText;
  // The state and the time, each fitted to what its label shows.
  void ShowTexts();
};
