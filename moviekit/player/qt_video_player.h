// The movie player: one per streamed movie on a page. A source player
// (type 1) plays a movie file in its movie view; a listener player (type 2)
// has no movie and shows the pictures its delegate draws into the
// attendee render view, answering every playback property from the
// delegate. The player owns its view tree (background view, movie box with
// the picture area and the control bar, status overlay), the player's
// state and a 15 Hz clock that keeps the bar, the time label and the
// overlay in step; it lays itself out in its host view, embedded in a
// page (bar in a small window over the picture) or in window mode, and
// in full screen (bar in a window across the screen's bottom, fading).
//
// Delayed work goes to one-shot run-loop timers in every mode, each
// cancelled before it is scheduled again. Main thread only, but for
// newImageArrive..., which the renderer calls on its deliver thread and
// which reads only the atomic status code and the delegate.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "moviekit/av_timer_proxy.h"
#include "moviekit/player/player_layout.h"
#include "moviekit/player/av_movie_view.h"
#include "moviekit/player/qt_video_player_delegate.h"
#include "moviekit/util/shadow_view.h"
#include "platform/base/export.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/rect.h"
#include "platform/media/movie.h"
#include "platform/ui/window.h"

class AVColorView;
class AVTrackingColorView;
class AVFlatButton;
class AVMovUIControl;
class AVSlider;
class AVToolTipSlider;
class StatusView;
namespace platform::ui {
class Label;
}

extern "C" {
// Players alive.
QVX_EXPORT extern int32_t gInstanceCount;
// Ticks left in the crash section (100 per created player).
QVX_EXPORT extern int32_t g_myTickCountForSVSCrash;
}

class QVX_EXPORT QTVideoPlayer : public TimerProxyListener,
                                 public TNDMovieActionProtocal,
                                 public ShadowViewPlayer,
                                 public platform::media::MovieDelegate,
                                 public AVStreamDataListener {
 public:
  static constexpr double kControlbarHeight = 30;
  static constexpr double kFadeSeconds = 0.2;

  // Creation and life.
  static std::unique_ptr<QTVideoPlayer> newInstance();
  static void enterCrashSection() {}
  static void leaveCrashSection() {}
  // Both counters back to 0.
  static void ResetGlobalsForTesting();
  QTVideoPlayer();
  ~QTVideoPlayer() override;
  QTVideoPlayer(const QTVideoPlayer&) = delete;
  QTVideoPlayer& operator=(const QTVideoPlayer&) = delete;
  void setDelegate(QTVideoPlayerDelegate* delegate);
  QTVideoPlayerDelegate* delegate() const { return myCaptureDelegate; }
  void willDie();
  void active();
  void deactive();

  // Type, modes and state.
  void setPlayerType(int32_t type);
  int32_t playerType() const { return myPlayerType; }
  void setPlayerFitMode(int32_t mode);
  int32_t playerFitMode() const { return myPlayerFitMode; }
  void setMediaType(int32_t type);
  int32_t mediaType();
  void setStatusViewType(int32_t type);
  int32_t StatusViewType() const { return myPlayerStatus.load(); }
  void setQVXMode(bool mode);
  bool qvxMode() const { return mybQVXMode; }
  void roleChanged(bool presenter);
  bool canShowControlbar();
  bool importingSuccess() const;
  bool notAllowPlayStaus() const { return myNotAllowPlayStaus; }
  bool isFullscreen() const { return myFullscreenMode; }
  bool fullScreenEmbedMode() const { return myFullScreenEmbedMode; }
  bool isEmbed() const override;
  bool isTracking() const;
  bool isActive() const { return myActive; }

  // Accessors.
  AVColorView* containerView() const { return myBackgroundView.get(); }
  AVMovieView* qtView() const { return myQTAVOpenGLView; }
  AVColorView* renderView() const { return myAttendeeRenderView; }
  AVColorView* qtContainerView() const { return myQtContainerView; }
  AVTrackingColorView* renderContainerView() const { return myRenderContainerView; }
  AVMovUIControl* controlbarView() const { return myControlbarView; }
  platform::media::Movie* movie();
  AVVideoDataSource* getQTVideoDataProvider() const { return myVideoDataProvider; }
  void setQTVideoDataProvider(AVVideoDataSource* provider) { myVideoDataProvider = provider; }
  AVFlatButton* startButton() const { return myStartBtn; }
  AVFlatButton* fullButton() const { return myFullBtn; }
  AVFlatButton* fitButton() const { return myFitButton; }
  AVFlatButton* muteButton() const { return myMuteBtn; }
  AVFlatButton* unMuteButton() const { return myUnMuteBtn; }
  AVToolTipSlider* scrollBar() const { return myScrollBar; }
  AVSlider* volumeSlider() const { return myVolume; }
  platform::ui::Label* timeDisplay() const { return myTimeDisplay; }
  ShadowView* shadowView() const { return myShadowView; }
  StatusView* statusView() const { return myStatusView.get(); }
  platform::ui::Window* controlbarWindow() const { return myControlbarWindow.get(); }
  platform::ui::Window* embedCtrlbarWindow() const { return myEmbedCtrlbarWindow.get(); }
  platform::ui::Window* backgroundWindow() const { return myBackGroundWin.get(); }
  bool usingBackgroundWin() const { return mybUsingBackgroundWin; }
  bool hoursTimeMode() const { return myHoursTimeMode; }
  bool alwaysHideControlbar() const { return myAlwaysHideControlbar; }
  bool needCaptureLastestImage() const { return myNeedCaptureLastestImage; }

  // Playback properties.
  bool isPlaying();
  bool pausedByUser();
  float currentTime();
  int32_t duration();
  void setDuration(float seconds);
  double fps();
  int32_t volume();
  int32_t invalidImageBufferCount() const;

  // Playback operations and control-bar actions.
  void onStart(void* sender);
  void onStop(void* sender);
  void seek(float seconds);
  void onChangeProgress();
  void trackingStart();
  void trackingEnd();
  void trackingShowToolTip(platform::gfx::Point screen_point);
  void onChangeVolume(int32_t volume);
  void onMute();
  void onUnMute();
  void onVolumeChanged();
  void onFullScreen();
  void onFitModeChanged();
  void toggleMovieStatus() override;
  void updateTime(double seconds);
  void showQTTimeTip();

  // Movie and pictures.
  bool setMovie(platform::media::Movie* movie);
  void deliverLatestImageAgain();
  void newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width, int32_t height,
                                                       int64_t timestamp) override;
  void movieRateDidChange(platform::media::Movie& movie) override;
  void movieTimeDidChange(platform::media::Movie& movie) override;
  void movieDidEnd(platform::media::Movie& movie) override;
  void onTimer() override;

  // Layout.
  void attachToSuperView(platform::ui::View* view);
  void superFrameSizeChanged();
  void repositionPlayer(platform::ui::View* view);
  void repositionPlayerForEmbed();
  void resizeRenderSize();
  void refreshBackGround();
  void globalFrameChanged();
  void setControlbarHidden(bool hide);
  void hideFullscreenBtn();
  void setFitButtonHidden(bool hidden);
  void setVolumeUIHidden();
  void setTimeDisplayUIHidden();
  void adjustFitmodeUI();
  void showEmbedControlbar(bool show);
  void updateEmbedCtrlbar();
  void toggleEmbedControlbar(const platform::Notification& notification);
  void setFullscreen(bool full);
  void _setFullscreen(bool full);
  void _exitFullscreen();
  void willChangeFitMode();
  void showCursor();
  void HideCursor();
  void fixMovieNotRenderUnvisible();
  void repositMovieViewToBackground();
  void restoreMovieView();

  // A fade of one control-bar window is running.
  bool fading() const { return myFadeTimer.IsActive(); }

 private:
  void BuildViewTree();
  void ApplyBar(const std::function<void(moviekit::ControlBarLayout&)>& change);
  moviekit::ControlBarLayout ReadBar() const;
  void WriteBar(const moviekit::ControlBarLayout& bar);
  void SetStartButtonPlaying(bool playing);
  void SetControlsEnabled(bool enabled);
  // Status 1 with no status for this side to see: the pictures show, and
  // the timer keeps the shadow window down.
  bool statusHidesShadow() const;
  void adjustStatusUI();
  void _checkMovieStatusAfterDrag();
  void _showOpglView();
  platform::gfx::Size PictureSize(platform::gfx::Size* natural);
  // Runs fn after delay in every mode, in place of the one pending in slot.
  void Later(platform::ScopedTimer& slot, double seconds, std::function<void()> fn);
  // Fades window in or out over 0.2 s, then runs done.
  void Fade(platform::ui::Window* window, bool in, std::function<void()> done);
  platform::gfx::Rect ScreenRectYUp(const platform::ui::View* view, const platform::gfx::Rect& r) const;
  bool OutOfScreen(const platform::ui::View* view) const;
  void ObserveCursorNotices(const void* object, platform::ScopedObserver& stay, platform::ScopedObserver& move);
  void DetachWindow(platform::ui::Window* window);
  void AdoptChild(platform::ui::Window* child);
  platform::ui::Window* BackgroundWindow() const;

  // The view tree. The bar and the movie view move between windows, so
  // the player keeps them itself.
  std::unique_ptr<AVColorView> myBackgroundView;
  std::unique_ptr<AVMovUIControl> myControlbarOwned;
  std::unique_ptr<AVMovieView> myMovieViewOwned;
  std::unique_ptr<StatusView> myStatusView;
  AVMovieView* myQTAVOpenGLView = nullptr;
  AVColorView* myQtContainerView = nullptr;
  AVColorView* myAttendeeRenderView = nullptr;
  AVTrackingColorView* myRenderContainerView = nullptr;
  AVMovUIControl* myControlbarView = nullptr;
  QTVideoPlayerDelegate* myCaptureDelegate = nullptr;
  std::unique_ptr<AVTimerProxy> myTimerProxy;
  int32_t myTickCount = 0;
  AVFlatButton* myStartBtn = nullptr;
  AVFlatButton* myFullBtn = nullptr;
  AVFlatButton* myFitButton = nullptr;
  bool myHoursTimeMode = true;
  platform::ui::Label* myTimeDisplay = nullptr;
  ShadowView* myShadowView = nullptr;
  std::atomic<int32_t> myPlayerStatus{0};
  AVToolTipSlider* myScrollBar = nullptr;
  AVSlider* myVolume = nullptr;
  AVFlatButton* myMuteBtn = nullptr;
  AVFlatButton* myUnMuteBtn = nullptr;
  AVVideoDataSource* myVideoDataProvider = nullptr;
  bool myActive = true;
  bool myResized = false;
  bool myPausedByUser = false;
  int32_t myPlayerType = 1;
  int32_t myPlayerFitMode = 1;
  bool myPlayingBeforeTracking = false;
  bool myPlayingBeforeEnterFit = false;
  bool myFullscreenMode = false;
  bool myFullScreenEmbedMode = false;
  bool mybUsingBackgroundWin = false;
  std::unique_ptr<platform::ui::Window> myBackGroundWin;
  platform::ui::View* myMovieViewSuperView = nullptr;
  platform::gfx::Rect myMovieViewFrame;
  bool mybQVXMode = false;
  bool myNeedCaptureLastestImage = false;
  std::unique_ptr<platform::ui::Window> myControlbarWindow;
  std::unique_ptr<platform::ui::Window> myEmbedCtrlbarWindow;
  bool myAlwaysHideControlbar = false;
  float myMovieDuration = 0;
  platform::gfx::Size myMovieRealSize;
  platform::media::Movie* myMovie = nullptr;
  bool myNeedShowStatusView = false;
  bool myNotAllowPlayStaus = false;

  // The fade animation (myViewAnimation) of the control-bar windows.
  platform::ScopedTimer myFadeTimer;
  platform::ui::Window* myFadeWindow = nullptr;

  // Pending delayed messages, one of each.
  platform::ScopedTimer myRepositionLater, myShowOpglLater, myRefreshLater, mySetFullscreenLater, myStartLater,
      myCheckAfterDragLater, myEmbedBarLater, myControlbarLater, myResizeLater, myDeactivePictureLater;

  platform::ScopedObserver myExitFullscreenObserver;
  platform::ScopedObserver myStayObserver, myMoveObserver, myMovieStayObserver, myMovieMoveObserver;
  platform::ScopedObserver myEmbedActionObserver;
};
