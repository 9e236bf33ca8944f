/*
 * Runs a movie player whose type decides where its state comes from: type 1, the source, plays its
 * own movie, while other types ask the delegate for time, size and playing state. The constructor
 * builds the views, wires the controls and starts the tick timer. setMovie turns the player into a
 * source, onStart and onStop change playback, and setStatusViewType makes controls and overlay
 * follow a status code. onTimer then keeps slider, label, overlay and windows in step with the
 * real state. active and deactive start and stop that timer as the player comes and goes.
 */
#include "moviekit/player/qt_video_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "moviekit/common/av_flat_button.h"
#include "moviekit/common/av_slider.h"
#include "moviekit/common/av_tool_tip.h"
#include "moviekit/moviekit_bundle.h"
#include "moviekit/player/av_mov_ui_control.h"
#include "moviekit/player/movie_statics.h"
#include "moviekit/player/player_clock.h"
#include "moviekit/util/av_color_view.h"
#include "moviekit/util/av_notifications.h"
#include "moviekit/util/ns_string_add_time.h"
#include "moviekit/util/status_view.h"
#include "moviekit/util/tnd_log.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor_visibility.h"
#include "platform/ui/screen.h"
#include "widgetkit/tnd_opengl_notification.h"

using platform::Duration;
using platform::RunLoop;
using platform::RunLoopMode;
using platform::ScopedTimer;
using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::View;
using platform::ui::Window;

extern "C" {
int32_t gInstanceCount = 0;
// Ticks left until the crash section is left, shared by the players of the process. Each new
// player adds 100, about 6.7 seconds at 15 ticks a second, and a source's onTimer counts down;
// zero means there is nothing left to leave.
int32_t g_myTickCountForSVSCrash = 0;
}

namespace {

constexpr double kGrey = 250.0 / 255.0;
constexpr float kTickSeconds = 1.0f / 15.0f;
constexpr double kSlot = moviekit::kSlotWidth;

Color BackgroundGrey() { return Color{kGrey, kGrey, kGrey, 1}; }

Duration Seconds(double s) { return std::chrono::round<Duration>(std::chrono::duration<double>(s)); }

AVFlatButton::Image Picture(const char* name) { return moviekit::FrameworkImage(name); }

std::string Localized(const char* key) { return moviekit::FrameworkString(key); }

void SetImages(AVFlatButton* button, const char* normal, const char* pressed, const char* disabled,
               const char* tip) {
  button->setButtonImage_MouseDownImage_DisabledImage(Picture(normal), Picture(pressed), Picture(disabled));
  button->setToolTip(Localized(tip));
  button->SetNeedsDisplay();
}

// Window rectangles are top-left; the rules work y up on the main screen.
Rect FlipOnScreen(const Rect& r) {
  // Applying the flip twice gives the first rectangle back: on a screen 900 high, a rectangle 100
  // high at y 50 goes to 750, and from 750 back to 50.
  const Rect screen = platform::ui::Screen::MainFrame();
  return Rect(r.x(), screen.height() - r.y() - r.height(), r.width(), r.height());
}

}  // namespace

// Creation and life.

std::unique_ptr<QTVideoPlayer> QTVideoPlayer::newInstance() {
  // The crash section is entered before any part of the player is built. The constructor itself
  // doesn't enter it; it adds to the tick count by which onTimer later leaves it.
  enterCrashSection();
  return std::make_unique<QTVideoPlayer>();
}

void QTVideoPlayer::ResetGlobalsForTesting() {
  gInstanceCount = 0;
  g_myTickCountForSVSCrash = 0;
}

QTVideoPlayer::QTVideoPlayer() {
  // This has to come first, because the rest of the constructor uses the view pointers it fills
  // in.
  BuildViewTree();
  myBackgroundView->setColor_endColor(BackgroundGrey(), BackgroundGrey());
  myRenderContainerView->setColor_endColor(Color::Black(), Color::Black());
  myQtContainerView->setColor_endColor(std::nullopt, std::nullopt);
  myAttendeeRenderView->setColor_endColor(Color::Black(), Color::Black());

  SetImages(myStartBtn, "play_control", "play_control_Pressed", "play_control", "Play");
  SetImages(myFullBtn, "fullscreen", "fullscreen_Pressed", "fullscreen_disable", "View full screen");
  SetImages(myMuteBtn, "Icon_Control bar_Mute_Nomal", "Icon_Control bar_Mute_Pressed", "Icon_Control bar_Mute_Nomal",
            "Mute");
  SetImages(myUnMuteBtn, "Icon_Control bar_Volume_Normal", "Icon_Control bar_Volume_Pressed",
            "Icon_Control bar_Volume_Normal", "Set volume to full");
  myVolume->setMinValue(0);
  myVolume->setMaxValue(100);

  const Rect overlay = myShadowView->bounds();
  myStatusView = std::make_unique<StatusView>(Rect(0, 0, overlay.width(), overlay.height()));
  myStatusView->setViewType(1);
  // The status view is handed on as the sender, so a pause started from it counts as the user's:
  // onStart sets myPausedByUser for a sender that is not null.
  myStatusView->setAction_action_statusType([this](platform::ui::Control&) { onStart(myStatusView.get()); }, 100);
  myShadowView->addSubview(myStatusView.get());
  myShadowView->setPlayer(this);
  myPlayerStatus = 0;

  auto scaled = [](const char* name, bool resize) {
    platform::ui::ViewImage::Ptr image = Picture(name);
    if (image && resize) image->SetSize({11, 11});
    return image;
  };
  myScrollBar->setAVCellAttributes({{AVBarHeight, 10},
                                    {AVBackgroundImage, Picture("ProgressBGColor")},
                                    {AVLeftNormalImage, Picture("Bg_Time_bar_Left")},
                                    {AVRightNormalImage, Picture("Bg_Time_bar_Right")},
                                    {AVMiddleNormalImage, Picture("Bg_Time_bar_Middle")},
                                    {AVKnobNormalImage, scaled("Button_Time_bar_Normal", true)},
                                    {AVKnobPressedImage, scaled("Button_Time_bar_Pressed", true)},
                                    {AVDoneLeftImage, Picture("Bg_Time_indicate_Left")},
                                    {AVDoneRightImage, Picture("Bg_Time_indicate_Right")},
                                    {AVDoneMiddleImage, Picture("Bg_Time_indicate_Middle")},
                                    {AVBarTrackingSupport, true}});
  myScrollBar->setTracketListener_trackingStart_trackingEnd_trackingShowToolTip(
      this, [this](AVSlider*) { trackingStart(); }, [this](AVSlider*) { trackingEnd(); },
      [this](AVToolTipSlider*, Point p) { trackingShowToolTip(p); });
  myVolume->setAVCellAttributes({{AVBarHeight, 8},
                                 {AVBackgroundImage, Picture("VolumeBGColor")},
                                 {AVLeftNormalImage, Picture("Bg_Volume bar_Left")},
                                 {AVRightNormalImage, Picture("Bg_Volume bar_Right")},
                                 {AVMiddleNormalImage, Picture("Bg_Volume bar_Middle")},
                                 {AVKnobNormalImage, Picture("Button_Volume bar_Normal")},
                                 {AVKnobPressedImage, Picture("Button_Volume bar_Pressed")},
                                 {AVDoneLeftImage, Picture("Bg_Volume indicator_Left")},
                                 {AVDoneRightImage, Picture("Bg_Volume indicator_Right")},
                                 {AVDoneMiddleImage, Picture("Bg_Volume indicator_Middle")},
                                 {AVBarTrackingSupport, true}});

  myShadowView->setHidden(true);
  adjustFitmodeUI();

  // The timer is also added to the modal-panel and event-tracking modes. onTimer shows the time
  // tip while the slider is being dragged, so it needs ticks during mouse tracking as well.
  myTimerProxy = std::make_unique<AVTimerProxy>(kTickSeconds, this);
  myTimerProxy->addTimerToLoop(RunLoopMode::kModalPanel);
  myTimerProxy->addTimerToLoop(RunLoopMode::kEventTracking);

  ++gInstanceCount;
  g_myTickCountForSVSCrash += 100;

  myQTAVOpenGLView->setPreservesAspectRatio(true);
  myQTAVOpenGLView->setMovieDelegate(this);
}

// The "qtmovie" tree: the movie box holds the picture area over a 30-point
// control bar; y runs up in every view the layout places.
void QTVideoPlayer::BuildViewTree() {
  const double W = 640, H = 480, B = kControlbarHeight;
  myBackgroundView = std::make_unique<AVColorView>(Rect(0, 0, W, H + B));
  myBackgroundView->SetFlipped(false);
  myQtContainerView = static_cast<AVColorView*>(
      myBackgroundView->AddSubview(std::make_unique<AVColorView>(Rect(0, 0, W, H + B))));
  myQtContainerView->SetFlipped(false);

  myRenderContainerView = static_cast<AVTrackingColorView*>(
      myQtContainerView->AddSubview(std::make_unique<AVTrackingColorView>(Rect(0, B, W, H))));
  myRenderContainerView->SetFlipped(false);
  myRenderContainerView->SetAutoresizingMask(View::kFillSuperview);
  // Back to front: the listener's pictures, the source's movie, the overlay.
  myAttendeeRenderView =
      static_cast<AVColorView*>(myRenderContainerView->AddSubview(std::make_unique<AVColorView>(Rect(0, 0, W, H))));
  myAttendeeRenderView->SetAutoresizingMask(View::kFillSuperview);
  // The movie view and the control bar are owned by members and added to the tree by raw pointer,
  // unlike their neighbours, which the tree takes over. Both can be moved into other windows, and
  // setStatusViewType can destroy the movie view while the tree lives on.
  myMovieViewOwned = std::make_unique<AVMovieView>(Rect(0, 0, W, H));
  myQTAVOpenGLView = myMovieViewOwned.get();
  myQTAVOpenGLView->SetAutoresizingMask(View::kFillSuperview);
  myRenderContainerView->AddSubview(myQTAVOpenGLView);
  myShadowView =
      static_cast<ShadowView*>(myRenderContainerView->AddSubview(std::make_unique<ShadowView>(Rect(0, 0, W, H))));
  myShadowView->SetAutoresizingMask(View::kFillSuperview);

  myControlbarOwned = std::make_unique<AVMovUIControl>(Rect(0, 0, W, B));
  myControlbarView = myControlbarOwned.get();
  myControlbarView->SetFlipped(false);
  myControlbarView->SetAutoresizingMask(View::kWidthSizable | View::kMaxYMargin);
  myQtContainerView->AddSubview(myControlbarView);

  // The mask is set before the move, since the bar takes the control over in the next statement.
  // What comes back is a raw pointer of the control's own type, which the caller keeps without
  // owning it.
  auto add = [this](auto control, uint32_t mask) {
    control->SetAutoresizingMask(mask);
    return static_cast<typename decltype(control)::element_type*>(myControlbarView->AddSubview(std::move(control)));
  };
  const uint32_t right = View::kMinXMargin;
  // Left to right: start, progress, time (hour-wide), mute, volume, full
  // volume, fit, full screen.
  myStartBtn = add(std::make_unique<AVFlatButton>(Rect(0, 1, kSlot, 28)), View::kMaxXMargin);
  // Each control starts where the one before it ends (29 + 315 = 344, 344 + 120 = 464) up to the
  // bar's full 640 points, and the slider alone stretches with the bar. The hiding rules in
  // player_layout.cc shift controls by whole slots, so a new control or width here has to be
  // matched there.
  myScrollBar = add(std::make_unique<AVToolTipSlider>(Rect(kSlot, 5, 315, 20)), View::kWidthSizable);
  myTimeDisplay = add(std::make_unique<platform::ui::Label>(Rect(344, 8, 120, 14)), right);
  myMuteBtn = add(std::make_unique<AVFlatButton>(Rect(464, 1, kSlot, 28)), right);
  myVolume = add(std::make_unique<AVSlider>(Rect(493, 5, 60, 20)), right);
  myUnMuteBtn = add(std::make_unique<AVFlatButton>(Rect(553, 1, kSlot, 28)), right);
  myFitButton = add(std::make_unique<AVFlatButton>(Rect(582, 1, kSlot, 28)), right);
  myFullBtn = add(std::make_unique<AVFlatButton>(Rect(611, 1, kSlot, 28)), right);
  myTimeDisplay->SetBordered(false);
  myTimeDisplay->SetTextColor(Color::White());

  myStartBtn->action = [this](platform::ui::Control&) { onStart(myStartBtn); };
  myFullBtn->action = [this](platform::ui::Control&) { onFullScreen(); };
  myFitButton->action = [this](platform::ui::Control&) { onFitModeChanged(); };
  myMuteBtn->action = [this](platform::ui::Control&) { onMute(); };
  myUnMuteBtn->action = [this](platform::ui::Control&) { onUnMute(); };
  myScrollBar->action = [this](platform::ui::Control&) { onChangeProgress(); };
  myVolume->action = [this](platform::ui::Control&) { onVolumeChanged(); };
}

QTVideoPlayer::~QTVideoPlayer() {
  // The timer and the observers call back into this object, so they go before any of the views and
  // windows those callbacks use.
  myTimerProxy.reset();
  myExitFullscreenObserver.Reset();
  myStayObserver.Reset();
  myMoveObserver.Reset();
  myMovieStayObserver.Reset();
  myMovieMoveObserver.Reset();
  myEmbedActionObserver.Reset();
  if (myStatusView) {
    myStatusView->invalidateTimer();
    myStatusView->removeFromSuperview();
    myStatusView.reset();
  }
  myFadeTimer.Cancel();
  if (myPlayerType != 1) {
    leaveCrashSection();
  } else if (g_myTickCountForSVSCrash > 0) {
    // A count above zero means that onTimer has not left the section yet. Clearing it before
    // leaving keeps the countdown of another source from leaving the section a second time.
    g_myTickCountForSVSCrash = 0;
    leaveCrashSection();
  }
  --gInstanceCount;
  // The movie is held by raw pointer and may outlive the player; without this line it would go on
  // reporting to a destroyed delegate.
  if (myMovie) myMovie->setDelegate(nullptr);
  // The tree goes after this object; nothing in it may call back.
  myShadowView->setPlayer(nullptr);
  if (myQTAVOpenGLView) myQTAVOpenGLView->setMovieDelegate(nullptr);
  // The bar and the movie view may sit in windows of their own.
  myControlbarView->RemoveFromSuperview();
  if (myQTAVOpenGLView) myQTAVOpenGLView->RemoveFromSuperview();
  myBackgroundView->RemoveFromSuperview();
  myControlbarWindow.reset();
  myEmbedCtrlbarWindow.reset();
  myBackGroundWin.reset();
}

void QTVideoPlayer::setDelegate(QTVideoPlayerDelegate* delegate) {
  myCaptureDelegate = delegate;
  if (myQTAVOpenGLView) myQTAVOpenGLView->setMovieDelegate(this);
}

void QTVideoPlayer::willDie() {
  restoreMovieView();
  myBackGroundWin.reset();
  TNDNSInfo2(kMovieKitModule, "- (void) willDie");
  // Without a movie there is nothing to stop, and the timer and the slider's action stay as they
  // are.
  if (myMovie) {
    onStop(nullptr);
    myTimerProxy.reset();
    // From here on a change of the slider no longer reaches onChangeProgress and so can't move the
    // movie's time.
    myScrollBar->action = nullptr;
    AVToolTipMgr::sharedInstance()->closeToolTip();
    if (myPlayerType == 1 && myVideoDataProvider) myVideoDataProvider->stopVideoDeliverThreadIfNeed();
  }
}

void QTVideoPlayer::active() {
  // An embedded player outside QVX mode listens for the notices that toggle its bar, and accepts
  // those from its own picture area or bar. Any other player gets its full-screen bar window back,
  // provided the bar isn't hidden and the media has video (bit 2 of mediaType).
  if (!isEmbed() || mybQVXMode) {
    if (!myControlbarView->IsHidden() && myFullscreenMode && (mediaType() & 2) && myControlbarWindow) {
      AdoptChild(myControlbarWindow.get());
      if (canShowControlbar() && myAttendeeRenderView->window() && myAttendeeRenderView->window()->IsVisible())
        myControlbarWindow->Show();
    }
  } else {
    myEmbedActionObserver = platform::ScopedObserver(
        platform::NotificationCenter::Default(), AVActionForEmbedPlayerNotification,
        [this](const platform::Notification& n) {
          if (n.object == myRenderContainerView || n.object == myControlbarView) toggleEmbedControlbar(n);
        });
  }

  // deactive drops the timer, so it is made again here. The assignment also replaces one that is
  // still there, such as the constructor's, so the player doesn't tick twice as fast.
  myTimerProxy = std::make_unique<AVTimerProxy>(kTickSeconds, this);
  myTimerProxy->addTimerToLoop(RunLoopMode::kModalPanel);
  myTimerProxy->addTimerToLoop(RunLoopMode::kEventTracking);

  if (myPlayerType != 1) {
    TNDNSInfo2(kMovieKitModule, "CheckNeedPostOpenGLSuperviewWillShow sended");
    CheckNeedPostOpenGLSuperviewWillShow(myBackgroundView.get());
  } else {
    TNDNSInfo2(kMovieKitModule, "active again in source, we need to create iamge buffer in fbo if need");
    if (myVideoDataProvider) myVideoDataProvider->active();
  }

  myBackgroundView->SetHidden(false);
  myActive = true;
  // Not brought up only to go at the next tick: made again (the page
  // drawn anew after a jump), a stream's box would show the window's
  // undrawn area over its picture meanwhile.
  if ((!myMovie || myMovie->rate() == 0) && !statusHidesShadow()) myShadowView->setHidden(false);

  repositionPlayer(nullptr);
  resizeRenderSize();
  fixMovieNotRenderUnvisible();
}

void QTVideoPlayer::deactive() {
  if (myPlayerType == 1) {
    // onStart toggles, so it may be called only while the movie plays; on a paused movie it would
    // start playback in a player that is going away.
    if (isPlaying()) {
      onStart(myStartBtn);
      // Let the pause settle before the last picture is asked for.
      Later(myDeactivePictureLater, 0.05, [this] {
        if ((mediaType() & 2) && myVideoDataProvider) myVideoDataProvider->deliverLatestImageAgain();
      });
    }
  } else if (myCaptureDelegate) {
    myCaptureDelegate->deactive();
  }

  myTimerProxy.reset();

  if (myPlayerType != 1) {
    TNDNSInfo2(kMovieKitModule, "CheckNeedPostOpenGLSuperviewWillBeRemoved called");
    CheckNeedPostOpenGLSuperviewWillBeRemoved(myBackgroundView.get());
  } else {
    TNDNSInfo2(kMovieKitModule, "deactive again in source, we need to destory iamge buffer in fbo if need");
    if (myVideoDataProvider) myVideoDataProvider->deactive();
  }

  myBackgroundView->RemoveFromSuperview();
  myBackgroundView->SetHidden(true);
  myShadowView->setHidden(true);
  myActive = false;
  AVToolTipMgr::sharedInstance()->closeToolTip();

  if (myEmbedCtrlbarWindow) {
    // The bar lives on in myControlbarOwned, so it is taken out of the tree before the window
    // goes, ready to be placed again.
    DetachWindow(myEmbedCtrlbarWindow.get());
    myControlbarView->RemoveFromSuperview();
    myEmbedCtrlbarWindow.reset();
  }
  // Unlike the embedded bar's window, this one is kept; active attaches it to the background
  // window again.
  if (myControlbarWindow) DetachWindow(myControlbarWindow.get());
}

// Type, modes and state.

void QTVideoPlayer::setPlayerType(int32_t type) {
  // Passed on before the early return, so the status view hears the type even when it hasn't
  // changed.
  myStatusView->setPlayerType(type);
  if (type == myPlayerType) return;
  myPlayerType = type;
  myAttendeeRenderView->setIsSource(type == 1);
  if (myQTAVOpenGLView) myQTAVOpenGLView->SetHidden(type != 1);
  // onTimer counts down for a source only, so a player of another type leaves the section at once.
  if (type != 1 && g_myTickCountForSVSCrash > 0) {
    g_myTickCountForSVSCrash = 0;
    leaveCrashSection();
  }
  if (type == 2) {
    if (!myStartBtn->IsHidden()) {
      // The test for a visible button makes this happen once. The slider then takes over the
      // button's slot, going from x 29 and width 315 to x 0 and width 344.
      myStartBtn->SetHidden(true);
      Rect f = myScrollBar->frame();
      myScrollBar->SetFrame(Rect(f.x() - kSlot, f.y(), f.width() + kSlot, f.height()));
    }
    myScrollBar->setAVCellAttribute_value(AVBarTrackingSupport, false);
  }
  setControlbarHidden(true);
}

void QTVideoPlayer::setPlayerFitMode(int32_t mode) {
  if (mode == myPlayerFitMode) return;
  myPlayerFitMode = mode;
  adjustFitmodeUI();
}

void QTVideoPlayer::setMediaType(int32_t type) {
  // The type is made of mediaType's bits: 0 says nothing yet and changes nothing, 1 is audio
  // alone, 2 is video alone, and 3 leaves all controls in place.
  if (type == 0) return;
  if (type == 1) {
    if (myQTAVOpenGLView) myQTAVOpenGLView->SetHidden(true);
    setFitButtonHidden(true);
    hideFullscreenBtn();
  } else if (type == 2) {
    setVolumeUIHidden();
  }
  if (type & 2) ObserveCursorNotices(myRenderContainerView, myStayObserver, myMoveObserver);
}

// Video counts 2 and audio 1, so a movie with both answers 3. A source looks at its movie's tracks
// on each call; the other types ask the delegate and answer 0 without one.
int32_t QTVideoPlayer::mediaType() {
  if (myPlayerType != 1) return myCaptureDelegate ? myCaptureDelegate->mediaType() : 0;
  if (!myMovie) return 0;
  const bool audio = MovieStatics::hasAudio(myMovie), video = MovieStatics::hasVideo(myMovie);
  return (video ? 2 : 0) | (audio ? 1 : 0);
}

// Stores the mapped code and then brings controls, overlay and movie view in line with it. A code
// that is already stored returns early, so callers may repeat a request without disturbing the
// layout. The order matters: the overlay and the pause at the end work with the code just stored.
void QTVideoPlayer::setStatusViewType(int32_t requested) {
  TNDNSInfo2(kMovieKitModule, "- (void)setStatusViewType:(NSNumber*) type1 = %d", requested);
  const bool source = myPlayerType == 1;
  const bool has_video = (mediaType() & 2) != 0;
  const bool audio_only_source = source && !has_video;
  const int32_t s = moviekit::StoredStatus(requested, source && isPlaying() && has_video);
  if (s == myPlayerStatus.load()) return;
  myPlayerStatus = s;
  myStatusView->setEmbedMode(isEmbed());
  // A source without video that is ready shows the view of type 2, although the stored code is
  // 100. The test on the stored code and the picture shown can therefore differ.
  myStatusView->setViewType(s == 100 && audio_only_source ? 2 : s);

  if (canShowControlbar()) {
    SetControlsEnabled(true);
    repositionPlayer(nullptr);
    myAlwaysHideControlbar = false;
    if ((source || !myFullscreenMode) && canShowControlbar()) setControlbarHidden(false);
    // Placed once at once and once more 0.1 seconds later. Both branches use the same slot, and
    // Later cancels what the slot held, so a quick run of status changes ends in one delayed call.
    Later(myRepositionLater, 0.1, [this] { repositionPlayer(nullptr); });
  } else {
    SetControlsEnabled(false);
    myFitButton->SetEnabled(false);
    setControlbarHidden(true);
    myAlwaysHideControlbar = true;
    Later(myRepositionLater, 0.1, [this] { repositionPlayer(nullptr); });
    if (isEmbed()) showEmbedControlbar(false);
  }

  if (s == 100 && source) Later(myShowOpglLater, 0.01, [this] { _showOpglView(); });

  const bool presenter = myCaptureDelegate && myCaptureDelegate->isPresenter();
  // A listener that is not the presenter loses the overlay as soon as code 1 arrives, so that the
  // pictures under it can be seen. Otherwise an active player gets it back, unless
  // statusHidesShadow says that the code hides it.
  if (s == 1 && !source && !presenter && !myShadowView->IsHidden()) {
    myShadowView->setHidden(true);
  } else if (myActive && myShadowView->IsHidden() && !statusHidesShadow()) {
    myShadowView->setHidden(false);
  }
  // This comes after the two branches above and overrules them: outside a visible window the
  // overlay is hidden whatever the status.
  if (!myShadowView->window() || !myShadowView->window()->IsVisible()) myShadowView->setHidden(true);

  // The failure message is the one that stays.
  if (moviekit::PausesAPlayingSource(s) && source && myMovie && isPlaying()) {
    onStart(myStartBtn);
    // onStart has stopped the movie and stored 100 through a call of its own, so the code has to
    // be set again. That inner call finds isPlaying false and doesn't pause a second time, which
    // ends the recursion.
    setStatusViewType(s);
  }

  if (!source && myQTAVOpenGLView && !myQTAVOpenGLView->IsHidden()) {
    myQTAVOpenGLView->SetHidden(true);
    // A player that is not a source gives up its movie view here. The raw pointer is cleared
    // before the owner destroys the view, and the view's observers go with it; the other methods
    // therefore test myQTAVOpenGLView before they use it.
    myQTAVOpenGLView->RemoveFromSuperview();
    myQTAVOpenGLView = nullptr;
    myMovieViewOwned.reset();
    myMovieStayObserver.Reset();
    myMovieMoveObserver.Reset();
    myExitFullscreenObserver.Reset();
  }
}

void QTVideoPlayer::SetControlsEnabled(bool enabled) {
  // The fit button is left out because sizes decide about it as well as the status (see
  // FitButtonEnabled); setStatusViewType disables it in a line of its own.
  for (platform::ui::Control* c : std::initializer_list<platform::ui::Control*>{
           myStartBtn, myFullBtn, myScrollBar, myVolume, myMuteBtn, myUnMuteBtn})
    c->SetEnabled(enabled);
}

void QTVideoPlayer::setQVXMode(bool mode) {
  TNDNSInfo2(kMovieKitModule, "- (void) setQVXMode:(BOOL)bQVXMode = %d", mode ? 1 : 0);
  if (mode == mybQVXMode) return;
  mybQVXMode = mode;
  if (mode) {
    setControlbarHidden(true);
    myShadowView->setNeedsDisplay(true);
    myShadowView->setQVXMode(true);
  }
}

void QTVideoPlayer::roleChanged(bool presenter) {
  const bool embed_bar_visible = myEmbedCtrlbarWindow && myEmbedCtrlbarWindow->IsVisible();
  // A source that loses the presenter role stops playing. The null sender keeps this pause from
  // being taken for the user's, so pausedByUser doesn't change on account of it.
  if (!presenter && myPlayerType == 1) {
    if (isPlaying()) onStart(nullptr);
    if (embed_bar_visible) showEmbedControlbar(false);
  }
  myStatusView->setPresenterRole(presenter);
  if (myStatusView->shouldShow() && myShadowView->IsHidden()) {
    myStatusView->setHidden(false);
    myShadowView->setHidden(false);
  }
  if (presenter && myPlayerType != 1) {
    if (myEmbedCtrlbarWindow && myEmbedCtrlbarWindow->IsVisible()) showEmbedControlbar(false);
    // Only the status view changes here; myPlayerStatus keeps its code, so what the code allows
    // stays as it was.
    myStatusView->setViewType(1);
  }
}

bool QTVideoPlayer::canShowControlbar() {
  const bool presenter = myCaptureDelegate && myCaptureDelegate->isPresenter();
  return moviekit::CanShowControlbar(myPlayerStatus.load(), presenter, myPlayerType == 1);
}

bool QTVideoPlayer::importingSuccess() const { return moviekit::StatusRule(myPlayerStatus.load()).importing_success; }

bool QTVideoPlayer::isEmbed() const { return myCaptureDelegate && myCaptureDelegate->isEmbed(); }

bool QTVideoPlayer::isTracking() const { return myPlayerType == 1 && myScrollBar->isTracking(); }

// A source's movie counts only when it has audio or video. isPlaying, onStop and onChangeVolume go
// through here, so for them a movie with neither is the same as no movie.
platform::media::Movie* QTVideoPlayer::movie() {
  if (myPlayerType != 1) return nullptr;
  return mediaType() != 0 ? myMovie : nullptr;
}

// Playback properties.

bool QTVideoPlayer::isPlaying() {
  if (myPlayerType != 1) return myCaptureDelegate && myCaptureDelegate->isPlaying();
  platform::media::Movie* m = movie();
  return m && m->rate() != 0;
}

bool QTVideoPlayer::pausedByUser() {
  if (myPlayerType != 1) return myCaptureDelegate && myCaptureDelegate->pausedByUser();
  return isPlaying() ? false : myPausedByUser;
}

float QTVideoPlayer::currentTime() {
  if (myPlayerType != 1) return myCaptureDelegate ? myCaptureDelegate->currentTime() : 0;
  if (!myMovie) return 0;
  const platform::media::TimeValue t = myMovie->currentTime();
  // A scale of zero means there is no usable time yet; answering 0 avoids dividing by it.
  return t.scale != 0 ? float(double(t.value) / t.scale) : 0;
}

int32_t QTVideoPlayer::duration() {
  if (myPlayerType != 1) return myCaptureDelegate ? int32_t(myCaptureDelegate->duration()) : 0;
  // The length is kept in whole seconds: 5999 units at scale 600 give 9. Zero doubles as "not
  // known", so a movie that has no length yet is asked again on the next call, and setMovie clears
  // the value for a new movie.
  if (myMovieDuration != 0) return int32_t(myMovieDuration);
  if (!myMovie) return 0;
  const platform::media::TimeValue d = myMovie->duration();
  const int32_t seconds = d.scale != 0 ? int32_t(d.value / d.scale) : 0;
  myMovieDuration = float(seconds);
  return seconds;
}

// Changes the slider's range alone; duration() goes on answering from the movie or the delegate.
void QTVideoPlayer::setDuration(float seconds) { myScrollBar->setMaxValue(moviekit::SliderMaximumForDuration(seconds)); }

double QTVideoPlayer::fps() {
  if (myPlayerType != 1) return myCaptureDelegate ? myCaptureDelegate->fps() : 0;
  return myMovie ? MovieStatics::frameRate(myMovie) : 0;
}

int32_t QTVideoPlayer::volume() {
  if (myPlayerType == 1) return int32_t(myVolume->doubleValue());
  return myCaptureDelegate ? myCaptureDelegate->volume() : 0;
}

int32_t QTVideoPlayer::invalidImageBufferCount() const {
  return myPlayerType == 1 && myVideoDataProvider ? myVideoDataProvider->invalidImageBufferCount() : 0;
}

// Playback operations.

void QTVideoPlayer::SetStartButtonPlaying(bool playing) {
  if (playing)
    SetImages(myStartBtn, "pause_control", "pause_control_Pressed", "pause_control", "Pause");
  else
    SetImages(myStartBtn, "play_control", "play_control_Pressed", "play_control", "Play");
}

// Toggles between playing and paused. A source decides by its movie's rate: 0 starts it, anything
// else stops it. The sender matters only when the result is a pause, where a non-null one sets
// myPausedByUser, so code that pauses for reasons of its own passes nullptr.
void QTVideoPlayer::onStart(void* sender) {
  TNDNSInfo2(kMovieKitModule, "- (IBAction)onStart:(id)inSender, %s",
             !myMovie || myMovie->rate() == 0 ? "START" : "STOP");
  myNotAllowPlayStaus = false;
  bool playing = false;
  if (myPlayerType == 1) {
    if (!myMovie) return;
    if (myMovie->rate() == 0) {
      if (myCaptureDelegate && !myCaptureDelegate->allow2Play()) {
        TNDNSWarning2(kMovieKitModule, "user not allow to play!");
        // A refused start leaves the button, the status and the delegate's callbacks alone. The
        // flag records the refusal until the next onStart clears it.
        myNotAllowPlayStaus = true;
        return;
      }
      myMovie->play();
      playing = true;
    } else {
      myMovie->stop();
    }
  } else {
    if (myCaptureDelegate) {
      if (myCaptureDelegate->isPlaying())
        myCaptureDelegate->onPlay(this);
      else
        myCaptureDelegate->onPause(this);
    }
    playing = isPlaying();
  }

  SetStartButtonPlaying(playing);
  if (playing) {
    // Audio alone is stored as 2 and anything with video as 1. While a source plays,
    // adjustStatusUI later turns 1 into 3 on a timer tick, so both codes stand for playing video.
    const int32_t type = mediaType();
    if (type == 1)
      setStatusViewType(2);
    else if (type == 2 || type == 3)
      setStatusViewType(1);
    myPausedByUser = false;
  } else {
    setStatusViewType(100);
  }
  if (!playing && sender != nullptr) myPausedByUser = true;

  // The delegate is told last, so when it asks back it finds the button, the status and the pause
  // flag already up to date.
  if (myCaptureDelegate) {
    if (isEmbed() && playing && myCaptureDelegate->responds(QTVideoPlayerDelegate::Method::kPauseEmbedPlayer))
      myCaptureDelegate->pauseEmbedPlayer();
    if (playing)
      myCaptureDelegate->onPlay(this);
    else
      myCaptureDelegate->onPause(this);
  }
}

void QTVideoPlayer::onStop(void* sender) {
  (void)sender;
  TNDNSInfo2(kMovieKitModule, "- (IBAction)onStop:(id)inSender");
  if (myPlayerType == 1) {
    // movie() is null for a movie without audio or video, and then the button, the delegate and
    // the status are left untouched too.
    platform::media::Movie* m = movie();
    if (!m) return;
    m->gotoBeginning();
    m->setRate(0);
    m->stop();
  }
  SetStartButtonPlaying(false);
  if (myCaptureDelegate) myCaptureDelegate->onStop(this);
  setStatusViewType(100);
}

void QTVideoPlayer::seek(float seconds) {
  if (duration() < 1) return;
  TNDNSInfo2(kMovieKitModule, "- (void) seek:(float)seconds, seconds = %f", seconds);
  if (myPlayerType == 1) {
    if (myMovie) {
      const int32_t scale = myMovie->timeScale();
      // Seconds become units of the movie's own scale: 2.5 seconds at scale 600 are 1500. The
      // fraction of a unit is dropped.
      myMovie->setCurrentTime({int64_t(double(scale) * seconds), scale});
    }
  } else {
    myScrollBar->setDoubleValue(moviekit::SliderValueForTime(seconds));
  }
  // Passing -1 makes updateTime read the time back from the movie, so the label shows where the
  // movie really went.
  updateTime(-1);
}

void QTVideoPlayer::onChangeProgress() {
  // While a source's slider is being dragged the movie stays where it is, and the tip shows the
  // time under the knob; the seek is done for a change that arrives when tracking is over.
  if (!myActive || isTracking()) return;
  if (myMovie && myPlayerType == 1) {
    const float t0 = currentTime();
    const double target = myScrollBar->doubleValue() / moviekit::kSliderTicksPerSecond;
    const int32_t scale = myMovie->timeScale();
    myMovie->setCurrentTime({int64_t(target * scale), scale});
    myScrollBar->reDraw();
    // The seek is checked by reading the time back. A target of 40 seconds that reads 12.5 differs
    // by 27 whole seconds, so slider and movie return to t0; a reading of 39.4 differs by less
    // than one second and is accepted.
    if (int64_t(target - currentTime()) != 0) {
      // Not imported that far yet.
      myScrollBar->setDoubleValue(moviekit::SliderValueForTime(t0));
      myMovie->setCurrentTime({int64_t(double(t0) * scale), scale});
      TNDNSInfo2(kMovieKitModule, "- (IBAction)onChangeProgress:(id)sender, Current movie importing, drag failed");
    }
    // A movie at rest doesn't run on to new pictures, so the one at the new position has to be
    // asked for; onTimer sees the flag and has it delivered.
    if (!isPlaying()) myNeedCaptureLastestImage = true;
    if (myCaptureDelegate) myCaptureDelegate->onSkip(this);
    updateTime(-1);
  } else {
    // Without a movie of its own the player can't seek. The slider drops to 0 here, and the next
    // tick puts it back to the delegate's time.
    myScrollBar->setDoubleValue(0);
  }
}

void QTVideoPlayer::trackingStart() {
  if (myMovie) myPlayingBeforeTracking = isPlaying();
}

void QTVideoPlayer::trackingEnd() {
  if (!myActive || !myMovie) return;
  // Starts the movie again when it was playing as the drag began and is not playing now. The null
  // sender keeps this out of the user's pause state, and the check a second later looks for a
  // button that disagrees with the movie.
  if (myPlayingBeforeTracking && !isPlaying()) onStart(nullptr);
  Later(myCheckAfterDragLater, 1.0, [this] { _checkMovieStatusAfterDrag(); });
}

void QTVideoPlayer::_checkMovieStatusAfterDrag() {
  // The tooltip serves as the record of what the button shows, because SetStartButtonPlaying sets
  // it together with the images. Both sides go through Localized, so the comparison holds in other
  // languages; onTimer relies on the same trick with "Pause".
  if (myPlayerType == 1 && myMovie && isPlaying() && myStartBtn->toolTip() == Localized("Play")) {
    TNDNSWarning2(kMovieKitModule, "warring, movie is playing but ui is paused");
    onStop(nullptr);
  }
}

void QTVideoPlayer::showQTTimeTip() {
  const double t = myScrollBar->doubleValue() / moviekit::kSliderTicksPerSecond;
  if (t < 0) return;
  const std::string text = NSStringAddTime::stringWithTime_useLongTime(int64_t(t), duration() > 3599);
  const Rect knob = myScrollBar->knobRect();
  const Point in_slider{knob.x() + 8, myScrollBar->bounds().height() - 11};
  Point at = myScrollBar->ConvertToWindow(in_slider);
  if (Window* w = myScrollBar->window()) at = Point{at.x + w->screen_frame().x(), at.y + w->screen_frame().y()};
  AVToolTipMgr::sharedInstance()->showToolTip_timeout_centerPoint(text, 0.5f, at);
}

void QTVideoPlayer::trackingShowToolTip(Point screen_point) {
  if (myPlayerType != 1 || duration() <= 0) return;
  Window* w = myScrollBar->window();
  if (!w) return;
  const Rect cell = myScrollBar->ConvertRectToWindow(myScrollBar->getCellVisibleRect());
  // The pointer is moved from screen to slider coordinates and clamped, so beyond either end the
  // tip reads zero or the full length. For 120 seconds over 300 points, x 75 reads 30 seconds.
  double x = screen_point.x - w->screen_frame().x() - cell.x();
  x = std::clamp(x, 0.0, cell.width());
  const double t = cell.width() > 0 ? duration() / cell.width() * x : 0;
  const std::string text = NSStringAddTime::stringWithTime_useLongTime(int64_t(t), duration() > 3599);
  AVToolTipMgr::sharedInstance()->showToolTip_timeout_centerPoint(text, 0.5f, screen_point);
}

void QTVideoPlayer::onChangeVolume(int32_t value) {
  if (!movie()) return;
  // The slider holds a source's volume, since volume() reads it back, so it is set before the
  // delegate is told and may ask.
  myVolume->setDoubleValue(value);
  if (myCaptureDelegate) myCaptureDelegate->volumeChange_volume(this, value);
}

void QTVideoPlayer::onMute() {
  TNDNSInfo2(kMovieKitModule, "- (IBAction)onMute:(id)sender");
  myVolume->setDoubleValue(0);
  if (myCaptureDelegate) myCaptureDelegate->volumeChange_volume(this, 0);
}

void QTVideoPlayer::onUnMute() {
  TNDNSInfo2(kMovieKitModule, "- (IBAction)onUnMute:(id)sender");
  myVolume->setDoubleValue(100);
  if (myCaptureDelegate) myCaptureDelegate->volumeChange_volume(this, 100);
}

void QTVideoPlayer::onVolumeChanged() {
  const int32_t v = int32_t(myVolume->doubleValue());
  TNDNSInfo2(kMovieKitModule, "- (IBAction)onVolumeChanged:(id)sender, volume = %d", v);
  if (myCaptureDelegate) myCaptureDelegate->volumeChange_volume(this, v);
}

void QTVideoPlayer::onFullScreen() {
  if (myCaptureDelegate) myCaptureDelegate->toggleFullscreen(this);
  myShadowView->setFullscreen(!myFullscreenMode);
  globalFrameChanged();
}

void QTVideoPlayer::onFitModeChanged() {
  // The mode is switched directly and the background refreshed at once; setPlayerFitMode, by
  // contrast, leaves the refresh to its caller.
  myPlayerFitMode = myPlayerFitMode == 0 ? 1 : 0;
  adjustFitmodeUI();
  refreshBackGround();
}

void QTVideoPlayer::toggleMovieStatus() {
  if (canShowControlbar() && myPlayerType == 1 && myMovie) onStart(myStartBtn);
}

void QTVideoPlayer::updateTime(double t) {
  if (isEmbed()) return;
  const int32_t total = duration();
  // The total is offered on each call, but the bar changes only once: the first length between 0
  // and an hour clears myHoursTimeMode, and later calls return without moving anything.
  ApplyBar([&](moviekit::ControlBarLayout& bar) { moviekit::LeaveHoursTimeMode(myHoursTimeMode, total, bar); });
  int64_t current = 0;
  int32_t shown_total = total;
  if (myPlayerType == 1) {
    if (!myQTAVOpenGLView || !myMovie) return;
    if (t == -1) {
      const platform::media::TimeValue now = myMovie->currentTime();
      // Whole seconds are enough for the label, and a scale of zero reads as the start of the
      // movie.
      t = now.scale != 0 ? double(now.value / now.scale) : 0;
    }
    current = int64_t(t);
  } else {
    current = myCaptureDelegate ? int64_t(myCaptureDelegate->currentTime()) : 0;
    shown_total = myCaptureDelegate ? int32_t(myCaptureDelegate->duration()) : 0;
  }
  const std::string text = moviekit::TimeLabelText(current, shown_total);
  // Setting the text only when it differs spares the label needless work, as the timer comes here
  // about once a second.
  if (text != myTimeDisplay->StringValue()) myTimeDisplay->SetStringValue(text);
}

// Movie and pictures.

bool QTVideoPlayer::setMovie(platform::media::Movie* m) {
  // The movie being replaced must stop reporting here; its callbacks would otherwise be taken for
  // the new movie's.
  if (myMovie && myMovie != m) myMovie->setDelegate(nullptr);
  myMovie = m;
  // The kept length belongs to the movie before, and duration() would go on answering it if it
  // weren't cleared ahead of the slider's setup.
  myMovieDuration = 0;
  if (!m) {
    if (myCaptureDelegate) myCaptureDelegate->renderMovie(false);
    return false;
  }
  QDRect r;
  MovieStatics::natureSize_size(m, &r);
  myMovieRealSize = Size{double(r.right - r.left), double(r.bottom - r.top)};
  if (MovieStatics::hasVideo(m) && myQTAVOpenGLView) myQTAVOpenGLView->setPreservesAspectRatio(!isEmbed());

  m->setVolume(1.0f);
  myScrollBar->setMinValue(0);
  myScrollBar->setMaxValue(moviekit::SliderMaximumForDuration(duration()));
  m->setDelegate(this);
  myVolume->setDoubleValue(100);
  m->stop();
  if (myQTAVOpenGLView) {
    // The address serves only for comparison with the notice's sender; the handler doesn't read
    // through it, and replacing the movie view doesn't make the comparison unsafe.
    const void* view = myQTAVOpenGLView;
    myExitFullscreenObserver =
        platform::ScopedObserver(platform::NotificationCenter::Default(), AVOpenGLViewExitFullscreenNotification,
                                 [this, view](const platform::Notification& n) {
                                   if (n.object == view) _exitFullscreen();
                                 });
  }

  setPlayerType(1);
  updateTime(0);
  resizeRenderSize();
  if (myCaptureDelegate) myCaptureDelegate->renderMovie(true);
  return true;
}

void QTVideoPlayer::deliverLatestImageAgain() {
  TNDNSInfo2(kMovieKitModule, "- (void) deliverLatestImageAgain");
  // Nothing is delivered here: the flag is picked up by onTimer, which tries on each tick until
  // the provider reports success.
  myNeedCaptureLastestImage = true;
}

void QTVideoPlayer::newImageArrive_imageWidth_imageHeight_timestamp(const uint8_t* pixels, int32_t width,
                                                                   int32_t height, int64_t timestamp) {
  if (!myCaptureDelegate || myPlayerType != 1) return;
  // By the table in player_layout.cc, pictures pass for codes 1, 3 and 100 and are dropped without
  // notice for the others.
  if (!moviekit::StatusRule(myPlayerStatus.load()).pictures_forwarded) return;
  myCaptureDelegate->newImageArrive_imageWidth_imageHeight_timestamp(pixels, width, height, timestamp);
}

void QTVideoPlayer::movieRateDidChange(platform::media::Movie& m) {
  // A movie that comes to rest asks for its last picture once more, so that the picture kept on
  // show is the one it stopped at. A movie that starts again withdraws a request still waiting,
  // unless there is no movie view.
  if (myMovie && (!myQTAVOpenGLView || m.rate() == 0)) {
    TNDNSInfo2(kMovieKitModule,
               "- (void)movieRateDidChanged:(NSNotification*)aNotification, myNeedCaptureLastestImage = YES");
    myNeedCaptureLastestImage = true;
  } else {
    myNeedCaptureLastestImage = false;
  }
}

void QTVideoPlayer::movieTimeDidChange(platform::media::Movie&) {
  if (myPlayerType == 1) myScrollBar->reDraw();
}

// Movie events come on the loop of the thread that opened the movie, the
// main thread.
void QTVideoPlayer::movieDidEnd(platform::media::Movie&) {
  if (myPlayerType == 1) onStop(this);
}

// Brings what is shown back in line with the real state on each tick. Many steps compare first and
// write only a difference, because they run about fifteen times a second. The status is read again
// further down, since onStop, onStart and adjustStatusUI can change it on the way.
void QTVideoPlayer::onTimer() {
  const int32_t status = myPlayerStatus.load();
  const bool failed = status == 4 || status == 101 || status == 204;

  if (myFullscreenMode) {
    const Rect screen = platform::ui::Screen::MainFrame();
    Window* w = BackgroundWindow();
    if (w && w->IsVisible()) {
      const Rect f = w->screen_frame();
      const Point centred{(screen.width() - f.width()) / 2, (screen.height() - f.height()) / 2};
      if (f.origin != centred && screen.x() == 0) w->SetScreenFrame(Rect(centred, f.size));
    }
    if (myControlbarWindow && myControlbarWindow->IsVisible()) {
      const Rect f = myControlbarWindow->screen_frame();
      // Window rectangles count down from the top, so the bar sits at the bottom when y is the
      // screen's end less its own height: 900 - 30 = 870.
      const Point bottom{screen.x(), screen.max_y() - f.height()};
      if (f.origin != bottom) myControlbarWindow->SetScreenFrame(Rect(bottom, f.size));
    }
  }

  if (myCaptureDelegate && myCaptureDelegate->responds(QTVideoPlayerDelegate::Method::kAllowEnterFIT)) {
    const bool allow = myCaptureDelegate->allowEnterFIT();
    if (allow != myFullBtn->IsEnabled()) myFullBtn->SetEnabled(allow);
  }

  // The countdown waits until the source has a movie or has reached one of the three codes tested
  // above; before that the crash section stays entered, however long opening takes.
  if (g_myTickCountForSVSCrash > 0 && myPlayerType == 1 && (failed || myMovie)) {
    if (--g_myTickCountForSVSCrash == 0) leaveCrashSection();
  }

  double t = 0;
  const bool dragging = myScrollBar->isTracking();
  if (myPlayerType == 1 && myMovie) {
    const platform::media::TimeValue now = myMovie->currentTime(), total = myMovie->duration();
    t = now.scale != 0 ? double(now.value) / now.scale : 0;
    const double d = total.scale != 0 ? double(total.value) / total.scale : 0;
    if (moviekit::ReachedEnd(t, d, isPlaying(), dragging)) onStop(this);
    // The button still reads "Pause" although the movie is at rest. onStart goes by the rate,
    // finds 0 and plays the movie on, unless the delegate refuses.
    if (!isPlaying() && !dragging && myStartBtn->toolTip() == Localized("Pause")) onStart(this);
  } else if (myPlayerType == 1) {
    globalFrameChanged();
  } else if (myCaptureDelegate) {
    t = myCaptureDelegate->currentTime();
  }

  // Both sides are compared in whole ticks, so 2.5 seconds match a slider at 37. During a drag the
  // knob belongs to the user and is left alone.
  if (!dragging && int32_t(myScrollBar->doubleValue()) != moviekit::SliderValueForTime(t))
    myScrollBar->setDoubleValue(moviekit::SliderValueForTime(t));

  // The label is brought up to date on every fifteenth tick, about once a second.
  if (++myTickCount >= 15) {
    updateTime(t);
    myTickCount = 0;
  }

  adjustStatusUI();
  myShadowView->onTimer();
  if (dragging) showQTTimeTip();

  if (myNeedCaptureLastestImage && myQTAVOpenGLView && myMovie) {
    if (myCaptureDelegate &&
        myCaptureDelegate->responds(QTVideoPlayerDelegate::Method::kPrepareDeliverLastestImageAgain))
      myCaptureDelegate->prepareDeliverLastestImageAgain();
    // The request is dropped only when the provider reports a delivery; otherwise the flag stays
    // and the next tick tries again. The background is refreshed 0.2 seconds after a success.
    if (myVideoDataProvider && myVideoDataProvider->deliverLatestImageAgain()) {
      myNeedCaptureLastestImage = false;
      Later(myRefreshLater, 0.2, [this] { refreshBackGround(); });
    }
  }

  if (!myActive && !myShadowView->IsHidden()) myShadowView->setHidden(true);
  Window* box_window = myQtContainerView->window();
  // The overlay belongs to an active player in a visible window and is hidden otherwise. Codes 1
  // and 3 are left out in that window: there a hidden overlay is meant to stay hidden, and this
  // test would bring it back on every tick.
  const bool hide = !(box_window && box_window->IsVisible() && myActive);
  const int32_t now_status = myPlayerStatus.load();
  if (!(myActive && !hide && (now_status == 1 || now_status == 3)) && myShadowView->IsHidden() != hide)
    myShadowView->setHidden(hide);
  if (now_status == 1 && !myShadowView->IsHidden() && statusHidesShadow()) myShadowView->setHidden(true);

  if (!myActive && myControlbarWindow && myControlbarWindow->IsVisible()) DetachWindow(myControlbarWindow.get());

  fixMovieNotRenderUnvisible();
}

// Code 1 is the only one that hides the overlay, with one exception: a presenter who is not the
// source keeps it while the status view has something to show.
bool QTVideoPlayer::statusHidesShadow() const {
  if (myPlayerStatus.load() != 1) return false;
  const bool presenter = myCaptureDelegate && myCaptureDelegate->isPresenter();
  return !presenter || myPlayerType == 1 || !myStatusView->shouldShow();
}

void QTVideoPlayer::adjustStatusUI() {
  if (!myActive || !myQTAVOpenGLView) return;
  if (myPlayerType == 1 && isPlaying()) {
    // The code is written directly and not through setStatusViewType, so a playing movie goes from
    // 1 to 3 without another round of layout and overlay changes on each tick.
    myPlayerStatus = (mediaType() & 2) ? 3 : 2;
  } else {
    showCursor();
  }
}

void QTVideoPlayer::_showOpglView() {
  // This runs a moment after it was asked for, and setStatusViewType may have given up the movie
  // view in between.
  if (!myQTAVOpenGLView) return;
  myQTAVOpenGLView->SetHidden(false);
  if (myMovie && myQTAVOpenGLView->movie() != myMovie) {
    if (mediaType() & 2) myQTAVOpenGLView->setMovie(myMovie);
    myQTAVOpenGLView->setPreservesAspectRatio(!isEmbed());
  }
}

// Helpers.

void QTVideoPlayer::Later(ScopedTimer& slot, double seconds, std::function<void()> fn) {
  // A slot holds one waiting call, and a new one replaces it. Calls that must not cancel each
  // other need slots of their own.
  slot.Cancel();
  slot = ScopedTimer(RunLoop::Current(), Seconds(seconds), Duration::zero(), std::move(fn), RunLoopMode::kCommon);
}

// One fade runs at a time: a new one cancels the one before it, whose done is then not called.
// Fading out starts from the window's present alpha, so a fade broken off halfway doesn't jump,
// while fading in starts again from 0.
void QTVideoPlayer::Fade(Window* window, bool in, std::function<void()> done) {
  myFadeTimer.Cancel();
  myFadeWindow = window;
  RunLoop& loop = RunLoop::Current();
  const Duration start = loop.Now();
  const double from = in ? 0.0 : window->alpha_value(), to = in ? 1.0 : 0.0;
  if (in) {
    // The alpha goes to 0 before the window is shown, or it would appear at full strength before
    // the first step.
    window->SetAlphaValue(0);
    window->Show();
  }
  auto step = [this, &loop, start, from, to, done = std::move(done)] {
    const double p =
        std::min(1.0, std::chrono::duration<double>(loop.Now() - start).count() / kFadeSeconds);
    // Ease in and out.
    const double eased = p * p * (3 - 2 * p);
    myFadeWindow->SetAlphaValue(from + (to - from) * eased);
    if (p >= 1) {
      // Cancelling the timer may destroy this very step and the done it holds, so done is copied
      // to a local first and called from there. Called after the cancel, it may also start a fade
      // of its own.
      std::function<void()> finish = done;
      myFadeTimer.Cancel();
      if (finish) finish();
    }
  };
  myFadeTimer = ScopedTimer(loop, Seconds(1.0 / 30), Seconds(1.0 / 30), std::move(step), RunLoopMode::kCommon);
}

moviekit::ControlBarLayout QTVideoPlayer::ReadBar() const {
  moviekit::ControlBarLayout bar;
  auto read = [](const View* v) { return moviekit::ControlBarLayout::Item{v->frame(), v->IsHidden(), true}; };
  bar.start = read(myStartBtn);
  bar.slider = read(myScrollBar);
  bar.time = read(myTimeDisplay);
  bar.mute = read(myMuteBtn);
  bar.volume = read(myVolume);
  bar.unmute = read(myUnMuteBtn);
  bar.fit = read(myFitButton);
  bar.full = read(myFullBtn);
  return bar;
}

void QTVideoPlayer::WriteBar(const moviekit::ControlBarLayout& bar) {
  auto write = [](View* v, const moviekit::ControlBarLayout::Item& item) {
    // Writing only what differs means that a rule which changed nothing, such as hiding a button
    // already hidden, leaves the views untouched.
    if (v->frame() != item.frame) v->SetFrame(item.frame);
    if (v->IsHidden() != item.hidden) v->SetHidden(item.hidden);
  };
  write(myStartBtn, bar.start);
  write(myScrollBar, bar.slider);
  write(myTimeDisplay, bar.time);
  write(myMuteBtn, bar.mute);
  write(myVolume, bar.volume);
  write(myUnMuteBtn, bar.unmute);
  write(myFitButton, bar.fit);
  write(myFullBtn, bar.full);
}

// The rules of player_layout.cc work on a copy of the bar: it is read from the views, changed and
// written back, so the views' own frames and hidden flags stay the one record of the layout.
void QTVideoPlayer::ApplyBar(const std::function<void(moviekit::ControlBarLayout&)>& change) {
  moviekit::ControlBarLayout bar = ReadBar();
  change(bar);
  WriteBar(bar);
}

// Falls back to 480 x 360 while no size is to be had: for a source without video, for a code that
// doesn't allow importing, or without a delegate. natural may be null; it gets a source's picture
// size, and 0 x 0 for the other types, whose size comes from the delegate.
Size QTVideoPlayer::PictureSize(Size* natural) {
  Size picture = moviekit::kDefaultPictureSize;
  if (myPlayerType != 1 && importingSuccess() && myCaptureDelegate) {
    picture = myCaptureDelegate->mediaSize();
    if (natural) *natural = Size{0, 0};
    return picture;
  }
  if (myPlayerType == 1 && (mediaType() & 2) && importingSuccess()) {
    QDRect r;
    MovieStatics::natureSize_size(myMovie, &r);
    picture = Size{double(r.right - r.left), double(r.bottom - r.top)};
  }
  if (natural) *natural = myPlayerType == 1 ? picture : Size{0, 0};
  return picture;
}

Window* QTVideoPlayer::BackgroundWindow() const { return myBackgroundView->window(); }

void QTVideoPlayer::DetachWindow(Window* window) {
  if (Window* parent = window->parent_window()) parent->RemoveChildWindow(window);
  window->Hide();
}

void QTVideoPlayer::AdoptChild(Window* child) {
  Window* parent = BackgroundWindow();
  // A window that is already a child of the right parent is left alone, so active may call this
  // each time.
  if (parent && child->parent_window() != parent) parent->AddChildWindow(child);
}

void QTVideoPlayer::ObserveCursorNotices(const void* object, platform::ScopedObserver& stay,
                                         platform::ScopedObserver& move) {
  auto& center = platform::NotificationCenter::Default();
  // Assigning to the slots replaces observers from an earlier call, so a repeated setMediaType
  // doesn't make the cursor react twice. The object is used for comparison alone, which keeps
  // notices from other players' views out.
  stay = platform::ScopedObserver(center, AVOpenGLViewMouseStayNotification,
                                  [this, object](const platform::Notification& n) {
                                    if (n.object == object) HideCursor();
                                  });
  move = platform::ScopedObserver(center, AVOpenGLViewMouseMoveNotification,
                                  [this, object](const platform::Notification& n) {
                                    if (n.object == object) showCursor();
                                  });
}

// A view's rectangle r on the screen, y up.
Rect QTVideoPlayer::ScreenRectYUp(const View* view, const Rect& r) const {
  Rect in_window = view->ConvertRectToWindow(r);
  // The window's origin is added while both are still top-left; the flip has to come last because
  // it works on screen coordinates.
  if (Window* w = view->window()) in_window = in_window.Offset(w->screen_frame().x(), w->screen_frame().y());
  return FlipOnScreen(in_window);
}

bool QTVideoPlayer::OutOfScreen(const View* view) const {
  if (myBackgroundView->IsHiddenOrHasHiddenAncestor()) return true;
  // In full screen the movie view's window decides and the view passed in is ignored; without a
  // movie view the player counts as out of the screen.
  if (myFullscreenMode) {
    Window* w = myQTAVOpenGLView ? myQTAVOpenGLView->window() : nullptr;
    return !w || !w->IsVisible();
  }
  if (!view || !view->window() || !view->window()->IsVisible()) return true;
  const Rect visible = ScreenRectYUp(view, view->VisibleRect());
  // The screen is flipped as well, so that both rectangles run y up before they are compared. A
  // visible part that overlaps the main screen just partly still counts as on it.
  const Rect screen = FlipOnScreen(platform::ui::Screen::MainFrame());
  return visible.IsEmpty() || !visible.Intersects(screen);
}
