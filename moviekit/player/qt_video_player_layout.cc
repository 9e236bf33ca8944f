// The player's layout, control bar, embedded bar window, full screen and
// the background window that keeps a hidden source's movie view alive.
#include <cmath>
#include <cstdio>

#include "moviekit/common/av_flat_button.h"
#include "moviekit/common/av_slider.h"
#include "moviekit/moviekit_bundle.h"
#include "moviekit/player/av_mov_ui_control.h"
#include "moviekit/player/qt_video_player.h"
#include "moviekit/util/av_color_view.h"
#include "moviekit/util/av_notifications.h"
#include "moviekit/util/status_view.h"
#include "moviekit/util/tnd_log.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor_visibility.h"
#include "platform/ui/screen.h"
#include "widgetkit/tnd_opengl_notification.h"

using platform::gfx::Color;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::View;
using platform::ui::Window;

namespace {

// An 8-bit channel level of 250 as a fraction, about 0.98; _setFullscreen gives the background
// this near-white when it leaves full screen.
constexpr double kGrey = 250.0 / 255.0;

// The three image arguments are bundle resource names and the tip is a key for FrameworkString;
// the images and the tip change together so they keep naming the same action.
void SetButton(AVFlatButton* button, const char* normal, const char* pressed, const char* disabled,
               const char* tip) {
  button->setButtonImage_MouseDownImage_DisabledImage(moviekit::FrameworkImage(normal),
                                                      moviekit::FrameworkImage(pressed),
                                                      moviekit::FrameworkImage(disabled));
  button->setToolTip(moviekit::FrameworkString(tip));
  button->SetNeedsDisplay();
}

// Top-left screen rectangle from a y-up one on the main screen.
Rect ToTopLeft(const Rect& r) {
  // Only the y origin changes. On a 900 high screen a 40 high bar at y 0, the bottom, gets 900 - 0
  // - 40 = 860 from the top.
  const Rect screen = platform::ui::Screen::MainFrame();
  return Rect(r.x(), screen.height() - r.y() - r.height(), r.width(), r.height());
}

// A window for a bar or a parked view: borderless, black, never the key
// window, no shadow.
std::unique_ptr<Window> PlainWindow(Window* like, Size size, int level, double alpha) {
  // With a window to copy from, the new one uses the same backend; with none it takes the default.
  // The caller still has to place the window, attach it to a parent and show it.
  auto w = like ? Window::CreateWithBackend(like->backend_kind(), size) : Window::Create(size);
  w->SetBorderless(true);
  w->SetHidesOnDeactivate(false);
  w->SetBackgroundColor(Color::Black());
  w->SetLevel(level);
  w->SetAlphaValue(alpha);
  w->SetOpaque(false);
  w->SetHasShadow(false);
  w->SetCanBecomeKey(false);
  return w;
}

}  // namespace

// Can be called again for the same parent: frames are refreshed, but a view is added only when its
// superview differs. The background goes in first, because repositionPlayer does nothing until
// that view has a window.
void QTVideoPlayer::attachToSuperView(View* v) {
  if (!v) return;
  myBackgroundView->SetFrame(Rect(0, 0, v->bounds().width(), v->bounds().height()));
  if (myBackgroundView->superview() != v) v->AddSubview(myBackgroundView.get());
  if (myQtContainerView->superview() != myBackgroundView.get()) myBackgroundView->AddSubview(myQtContainerView);
  repositionPlayer(myBackgroundView.get());
  globalFrameChanged();
  // globalFrameChanged has just stretched the overlay over its own superview. This step settles
  // its final frame: the whole background when embedded, otherwise just the area that holds the
  // pictures.
  if (isEmbed()) {
    if (myBackgroundView->bounds() != myShadowView->frame()) myShadowView->SetFrame(myBackgroundView->bounds());
  } else if (myShadowView->frame() != myRenderContainerView->bounds()) {
    myShadowView->SetFrame(myRenderContainerView->bounds());
  }
}

// Before the first attach the superview is null and attachToSuperView returns at once, so an early
// size change does no harm.
void QTVideoPlayer::superFrameSizeChanged() { attachToSuperView(myBackgroundView->superview()); }

// The central layout pass, run after attaching, fit mode changes, full screen changes and the
// return of a parked movie view. Embedded players take their own branch. A null v means the view
// that now holds the container.
void QTVideoPlayer::repositionPlayer(View* v) {
  if (!myBackgroundView->window()) return;
  if (isEmbed()) {
    if (myPlayerType != 1) CheckNeedPostOpenGLRecoverBackground(myAttendeeRenderView);
    repositionPlayerForEmbed();
    return;
  }
  if (!v) v = myQtContainerView->superview();
  if (!v) return;
  const Size S = v->bounds().size;
  if (myPlayerType != 1) CheckNeedPostOpenGLRecoverBackground(myAttendeeRenderView);

  const double bar_height = myControlbarView->frame().height();
  if (myFullscreenMode) {
    if (Window* w = BackgroundWindow()) w->SetActive(true);
    if (myPlayingBeforeEnterFit) {
      // Cleared before the start is queued, so further layout passes don't queue it again.
      myPlayingBeforeEnterFit = false;
      Later(myStartLater, 0.1, [this] { onStart(nullptr); });
    }
    if (myControlbarWindow) {
      const Rect screen = platform::ui::Screen::MainFrame();
      const Rect bar = ToTopLeft(Rect(0, 0, screen.width(), bar_height));
      if (myControlbarWindow->screen_frame() != bar) myControlbarWindow->SetScreenFrame(bar);
    }
    if (mediaType() & 2) {
      // The container grows by one bar height below the visible area, since the bar has its own
      // window in full screen. With a 40 high bar and a 1440 by 900 view the frame is (0, -40,
      // 1440, 940), which leaves 900 visible.
      if (importingSuccess()) myQtContainerView->SetFrame(Rect(0, -bar_height, S.width, S.height + bar_height));
      resizeRenderSize();
      setMediaType(mediaType());
      return;
    }
  }

  Size natural;
  const Size picture = PictureSize(&natural);
  // Written as a negated comparison so that NaN is turned away along with zero and negative sizes.
  // Until there is a picture the present layout stays as it is.
  if (!(picture.width > 0) || !(picture.height > 0)) return;
  const Size box = moviekit::FourThreeBox(picture);

  myQtContainerView->SetHidden(false);
  if (S.width > 0 && S.height > 0) {
    // In this mode the bar is never shown, so no height is set aside for it.
    const double bar = mybQVXMode ? 0 : bar_height;
    // No value means there is no new box, and the container keeps its frame.
    if (auto frame = moviekit::MovieBoxFrame(picture, S, bar, myPlayerFitMode)) {
      if (myQtContainerView->frame() != *frame) myQtContainerView->SetFrame(*frame);
      Later(myResizeLater, 0, [this] { resizeRenderSize(); });
    }
    const bool fit = moviekit::FitButtonEnabled(myPlayerStatus.load(), box, natural, S, bar, myPlayerFitMode);
    if (myFitButton->IsEnabled() != fit) myFitButton->SetEnabled(fit);
  }

  setMediaType(mediaType());

  if (mybQVXMode) {
    if (View* sv = myAttendeeRenderView->superview()) {
      const Rect f = sv->frame();
      // Stretches the picture's parent down over the strip kept for the bar: a frame at y 40 with
      // height 440 becomes y 0 with height 480. Once y is 0 the step is skipped, so repeated
      // passes don't make it grow.
      if (f.y() != 0) sv->SetFrame(Rect(0, 0, f.width(), f.height() + f.y()));
      CheckNeedPostOpenGLRecoverBackground(myAttendeeRenderView);
      const Rect b = sv->bounds();
      // Fractions are cut off to give the render view whole sizes, such as 640.5 to 640.
      myAttendeeRenderView->SetFrame(Rect(0, 0, std::trunc(b.width()), std::trunc(b.height())));
    }
  }

  // Both steps run right here with the final frames, so calls still queued for them would only
  // repeat the work.
  myResizeLater.Cancel();
  resizeRenderSize();
  myRefreshLater.Cancel();
  refreshBackGround();
  myShadowView->setNeedsDisplay(true);
}

// Everything is stretched to the same rectangle, with no letterbox and no space for a bar, because
// the embedded bar floats in a window of its own. Afterwards the pointer's position decides
// whether that bar is shown.
void QTVideoPlayer::repositionPlayerForEmbed() {
  View* sv = myBackgroundView->superview();
  if (!sv) return;
  const Rect r(0, 0, sv->bounds().width(), sv->bounds().height());
  for (View* v : std::initializer_list<View*>{myBackgroundView.get(), myQtContainerView, myRenderContainerView,
                                              myQTAVOpenGLView, myAttendeeRenderView})
    if (v && v->frame() != r) v->SetFrame(r);
  if (myQTAVOpenGLView) myQTAVOpenGLView->setPreservesAspectRatio(false);

  Window* w = myBackgroundView->window();
  // An inactive window leaves the bar alone, unless the embedded player was told that it is in
  // full screen mode.
  if (w && (w->IsActive() || myFullScreenEmbedMode)) {
    const Point mouse = platform::ui::Screen::PointerLocation();
    // Moves the pointer from screen to window coordinates by taking off the window's origin: (500,
    // 300) in a window at (200, 100) is (300, 200).
    const Point in_window{mouse.x - w->screen_frame().x(), mouse.y - w->screen_frame().y()};
    // Tests the visible part only, so a pointer over a region that is scrolled out of view doesn't
    // bring up the bar.
    const Rect visible = myBackgroundView->ConvertRectToWindow(myBackgroundView->VisibleRect());
    if (visible.Contains(in_window)) {
      Later(myEmbedBarLater, 0, [this] {
        showEmbedControlbar(true);
        myControlbarView->addTrackingAreasForView();
      });
    } else {
      Later(myEmbedBarLater, 0, [this] { showEmbedControlbar(false); });
    }
  }
}

// Sizes the view that really draws: the movie view for player type 1, the listener's picture view
// for the others. Embedded players are left out because repositionPlayerForEmbed already fills
// their parent.
void QTVideoPlayer::resizeRenderSize() {
  View* target = myPlayerType == 1 ? static_cast<View*>(myQTAVOpenGLView) : myAttendeeRenderView;
  if (!target || !target->window() || isEmbed()) return;
  const Size picture = PictureSize(nullptr);
  View* sv = target->superview();
  if (!sv) return;
  // A value comes back only when the picture needs a frame of its own inside its parent. Without
  // one, the view is changed just in the mode that fills the parent.
  if (auto frame = moviekit::SmallPictureFrame(picture, sv->frame().size, myFullscreenMode, myPlayerFitMode)) {
    if (myPlayerType != 1) CheckNeedPostOpenGLRecoverBackground(myAttendeeRenderView);
    if (target->frame() != *frame) target->SetFrame(*frame);
    myBackgroundView->SetNeedsDisplay();
  } else if (mybQVXMode) {
    CheckNeedPostOpenGLRecoverBackground(myAttendeeRenderView);
    const Rect b = myAttendeeRenderView->superview() ? myAttendeeRenderView->superview()->bounds() : Rect();
    myAttendeeRenderView->SetFrame(Rect(0, 0, std::trunc(b.width()), std::trunc(b.height())));
  }
}

void QTVideoPlayer::refreshBackGround() { myBackgroundView->SetNeedsDisplay(); }

void QTVideoPlayer::globalFrameChanged() {
  myResized = true;
  if (View* sv = myShadowView->superview())
    if (myShadowView->frame() != sv->bounds()) myShadowView->SetFrame(sv->bounds());
}

// The control bar.

void QTVideoPlayer::setControlbarHidden(bool hide) {
  // Showing needs canShowControlbar, hiding does not, so a bar can still be put away after showing
  // is no longer allowed. The embedded bar is handled by showEmbedControlbar instead.
  if ((!hide && !canShowControlbar()) || isEmbed()) return;
  // In full screen, media with bit 2 set has its bar in a separate window that fades; otherwise
  // the bar is a plain subview and is switched at once.
  if (myFullscreenMode && (mediaType() & 2)) {
    if (!myActive && !hide) return;
    Window* w = myControlbarWindow.get();
    if (hide) {
      if (myControlbarView->IsHidden() || !w || !w->IsVisible() || w->alpha_value() == 0) return;
      Fade(w, false, [this] {
        platform::ui::SetCursorHiddenUntilMouseMoves(true);
        // The member is read again in the callback, because _setFullscreen(false) can destroy the
        // window before the callback runs.
        if (myControlbarWindow) DetachWindow(myControlbarWindow.get());
      });
    } else {
      if (myAlwaysHideControlbar || mybQVXMode || !w) return;
      // A window that is visible but has no parent doesn't count as shown; it goes on to be
      // adopted again.
      if (w->IsVisible() && w->alpha_value() > 0 && w->parent_window()) return;
      AdoptChild(w);
      Fade(w, true, nullptr);
      myControlbarView->SetHidden(true);
      myControlbarView->SetHidden(false);
      Window* shown = myAttendeeRenderView->window();
      // The bar comes up only while the window with the pictures is visible, so it can't float
      // alone over other content.
      if (shown && shown->IsVisible()) w->Show();
    }
    return;
  }
  if (hide) {
    if (!myControlbarView->IsHidden()) myControlbarView->SetHidden(true);
  } else {
    if (myAlwaysHideControlbar || mybQVXMode || !myControlbarView->IsHidden()) return;
    myControlbarView->SetHidden(false);
    platform::ui::SetCursorHiddenUntilMouseMoves(false);
  }
}

// The four small setters here hand ApplyBar a function that edits a ControlBarLayout, rather than
// moving controls themselves.
void QTVideoPlayer::hideFullscreenBtn() { ApplyBar(moviekit::HideFullscreenButton); }

void QTVideoPlayer::setFitButtonHidden(bool hidden) {
  ApplyBar([hidden](moviekit::ControlBarLayout& bar) { moviekit::SetFitButtonHidden(bar, hidden); });
}

void QTVideoPlayer::setVolumeUIHidden() { ApplyBar(moviekit::SetVolumeUIHidden); }

void QTVideoPlayer::setTimeDisplayUIHidden() { ApplyBar(moviekit::SetTimeDisplayUIHidden); }

void QTVideoPlayer::adjustFitmodeUI() {
  repositionPlayer(nullptr);
  // The button offers the opposite of the present state: mode 1 shows the expand images and tip,
  // other modes the retract ones.
  if (myPlayerFitMode == 1)
    SetButton(myFitButton, "fittoview_Normal", "fittoview_Pressed", "fittoview_disable", "Expand view");
  else
    SetButton(myFitButton, "fittooriginal_normal", "fittooriginal_Pressed", "fittooriginal_disable", "Retract view");
}

// The embedded control bar.

void QTVideoPlayer::showEmbedControlbar(bool show) {
  if (!isEmbed() || mybQVXMode) return;
  // An inactive player, or one that may not show its bar, drops the bar window at once without a
  // fade, even when the call asked to show it.
  if (!myActive || !canShowControlbar()) {
    if (myEmbedCtrlbarWindow) {
      DetachWindow(myEmbedCtrlbarWindow.get());
      if (!canShowControlbar())
        TNDNSInfo2(kMovieKitModule, "Mouse outside render view frame, hide embed controlbar.");
    }
    return;
  }
  // Shared by both directions: showing runs it directly, hiding passes it to Fade. It looks the
  // window up again because time may have passed since the fade began.
  auto done = [this, show] {
    Window* w = myEmbedCtrlbarWindow.get();
    if (!w) return;
    if (show) {
      AdoptChild(w);
      w->Show();
      TNDNSInfo2(kMovieKitModule, "Mouse inside render view frame, animate embed controlbar response.");
    } else {
      DetachWindow(w);
      TNDNSInfo2(kMovieKitModule, "Mouse outside render view frame, hide embed controlbar.");
    }
  };
  if (show) {
    // This creates or moves the window, but may also give up and leave none, hence the check after
    // it.
    updateEmbedCtrlbar();
    Window* w = myEmbedCtrlbarWindow.get();
    if (!w) return;
    // Already up, so a second fade is skipped and the window is just brought forward, after a new
    // adoption if the status view is showing.
    if (w->IsVisible() && w->alpha_value() > 0 && w->parent_window()) {
      if (!myStatusView->IsHidden()) AdoptChild(w);
      w->Show();
      return;
    }
    // The fade runs on; the window is up at once.
    Fade(w, true, nullptr);
    done();
    return;
  }
  Window* w = myEmbedCtrlbarWindow.get();
  if (!w) return;
  if (w->IsVisible())
    Fade(w, false, done);
  else
    DetachWindow(w);
}

// Computes where the bar belongs from the visible part of the parent view, then moves the bar
// window or creates it. Showing and attaching it is left to showEmbedControlbar.
void QTVideoPlayer::updateEmbedCtrlbar() {
  View* sv = myBackgroundView->superview();
  if (!sv || !sv->window()) return;
  const Rect full = ScreenRectYUp(sv, sv->bounds());
  const Rect visible = ScreenRectYUp(sv, sv->VisibleRect());
  View* outer_view = sv->superview();
  const Rect outer = outer_view ? ScreenRectYUp(outer_view, outer_view->VisibleRect()) : visible;
  // These rectangles have y growing upwards, so a visible part that starts higher has lost its
  // lower edge. With the full view from y 100 and the visible part from y 160, the bottom 60 are
  // cut off.
  const bool clipped_below = visible.y() > full.y();
  const auto frame = moviekit::EmbedControlbarFrame(visible, sv->frame().size, outer, clipped_below);
  // No place for the bar: return before anything changes, so an existing window stays where it
  // was.
  if (!frame) return;

  // The embedded bar goes without the fit button, the full screen button and the time display.
  setFitButtonHidden(true);
  hideFullscreenBtn();
  setTimeDisplayUIHidden();

  const Rect on_screen = ToTopLeft(*frame);
  const double bar_height = myControlbarView->frame().height();
  if (myEmbedCtrlbarWindow) {
    myEmbedCtrlbarWindow->SetScreenFrame(on_screen);
    myControlbarView->SetFrame(Rect(0, 0, on_screen.width(), bar_height));
    myControlbarView->SetHidden(false);
    TNDNSInfo2(kMovieKitModule, "Window is ready, just show it and repisition the cotrolbar.");
    return;
  }
  Window* host = sv->window();
  // One level above the host keeps the bar in front of the document window.
  myEmbedCtrlbarWindow = PlainWindow(host, on_screen.size, host->level() + 1, 1);
  myEmbedCtrlbarWindow->SetScreenFrame(on_screen);
  // The one bar view is moved, not copied: from here on it is in the embedded window and no longer
  // in the container.
  myControlbarView->RemoveFromSuperview();
  myControlbarView->SetFrame(Rect(0, 0, on_screen.width(), on_screen.height()));
  myControlbarView->SetHidden(false);
  myEmbedCtrlbarWindow->content_view().AddSubview(myControlbarView);
  TNDNSInfo2(kMovieKitModule, "Create embed file Controlbar window , it will be animated to response mouse event.");
}

void QTVideoPlayer::toggleEmbedControlbar(const platform::Notification& n) {
  if (!isEmbed() || mybQVXMode) return;
  // Only a notice that comes from the player's own control asks the delegate to hide the bars of
  // other embedded players, and only if the delegate takes that message.
  if (n.Get<std::string>(AVViewID, "") == "AVMovUIControl" && myCaptureDelegate &&
      myCaptureDelegate->responds(QTVideoPlayerDelegate::Method::kHideOtherEmbedCtrlbarWindow))
    myCaptureDelegate->hideOtherEmbedCtrlbarWindow();
  Window* w = myBackgroundView->window();
  if (!w) return;
  double x = 0, y = 0;
  // The pointer arrives as text such as "{412, 300}", in screen coordinates. Unless both numbers
  // can be read, the request is dropped.
  if (std::sscanf(n.Get<std::string>(AVEmbedMouseLocation, "").c_str(), "{%lf, %lf}", &x, &y) != 2) return;
  const Point in_window{x - w->screen_frame().x(), y - w->screen_frame().y()};
  // The area is shrunk by 1 on each side, so a pointer right on the edge counts as outside and the
  // bar can hide.
  const Rect visible = myBackgroundView->ConvertRectToWindow(myBackgroundView->VisibleRect()).Inset(1, 1);
  const bool show = n.Get<bool>(AVShouldShowControlBar, false);
  // A hide request with the pointer still inside is ignored, which stops the bar from flickering;
  // a show request is taken without this test.
  if (!show && visible.Contains(in_window)) return;
  showEmbedControlbar(show);
  if (show) myControlbarView->addTrackingAreasForView();
}

// Full screen.

void QTVideoPlayer::setFullscreen(bool full) {
  // Drops an entry that is still waiting, so a quick enter and exit doesn't end in full screen.
  // Entering is deferred by 0.01, leaving runs at once.
  mySetFullscreenLater.Cancel();
  if (full) {
    if (isEmbed()) {
      // Embedded players just remember the state, which lets repositionPlayerForEmbed show the bar
      // in an inactive window.
      myFullScreenEmbedMode = true;
      TNDNSInfo2(kMovieKitModule, "it is an embed object, ingore the setFullscreen message");
      return;
    }
    Later(mySetFullscreenLater, 0.01, [this] { _setFullscreen(true); });
    return;
  }
  _setFullscreen(false);
}

void QTVideoPlayer::_setFullscreen(bool full) {
  if (isEmbed()) {
    myFullScreenEmbedMode = full;
    TNDNSInfo2(kMovieKitModule, "it is an embed object, ingore the fullscreen message");
    return;
  }
  // Set before showCursor, which reaches setControlbarHidden: that method reads this flag to
  // choose between the bar window and the plain subview.
  myFullscreenMode = full;
  if (!full) showCursor();
  if (full && !mybQVXMode) myShadowView->setHidden(true);
  myShadowView->setFullscreen(full);
  TNDNSInfo2(kMovieKitModule, "- (void) setFullscreen:(BOOL)bFullScreen, bFullscreen = %d", full ? 1 : 0);

  if (myActive && myPlayerType != 1) {
    TNDNSInfo2(kMovieKitModule, "CheckNeedPostOpenGLSuperviewWillBeRemoved called");
    CheckNeedPostOpenGLSuperviewWillShow(myBackgroundView.get());
  }
  // From here on the bar and background are rearranged. A type 1 player without a movie or in
  // status 101 keeps the flags set above but skips that work, and so does media without bit 2.
  if (myPlayerType == 1 && (!myMovie || myPlayerStatus.load() == 101)) return;
  if (!(mediaType() & 2)) return;

  const double bar_height = myControlbarView->frame().height();
  if (full) {
    setFitButtonHidden(true);
    if (myPlayerType == 1) {
      // Cleared so that the layout pass queued at the end doesn't start playback.
      myPlayingBeforeEnterFit = false;
      myBackgroundView->setColor_endColor(Color::Black(), Color::Black());
    }
    const Rect screen = platform::ui::Screen::MainFrame();
    const Rect bar = ToTopLeft(Rect(0, 0, screen.width(), bar_height));
    Window* host = BackgroundWindow();
    // Read while the bar is still in its present window: one above that window's level, or 1 if
    // the bar has none.
    const int level = (myControlbarView->window() ? myControlbarView->window()->level() : 0) + 1;
    const bool existing = myControlbarWindow != nullptr;
    if (existing) {
      myControlbarWindow->SetScreenFrame(bar);
    } else {
      TNDNSInfo2(kMovieKitModule, "fullscreen , we will create a window to show controlbar");
      myControlbarWindow = PlainWindow(host, bar.size, level, 1);
      myControlbarWindow->SetScreenFrame(bar);
    }
    if (myActive) {
      myControlbarView->SetHidden(false);
      AdoptChild(myControlbarWindow.get());
      Window* shown = myAttendeeRenderView->window();
      if (shown && shown->IsVisible()) myControlbarWindow->Show();
    }
    myControlbarWindow->SetLevel(level);
    // Moved only when it isn't in this window yet, so entering twice doesn't add the bar a second
    // time.
    if (myControlbarView->superview() != &myControlbarWindow->content_view()) {
      myControlbarView->RemoveFromSuperview();
      myControlbarWindow->content_view().AddSubview(myControlbarView);
    }
    const Rect f = myControlbarView->frame();
    // The bar takes the window's full width. In a new window it starts at y 0, in an existing one
    // it keeps its y.
    myControlbarView->SetFrame(Rect(f.x(), existing ? f.y() : 0, myControlbarWindow->size().width, f.height()));
    // Takes back the attachment made above when the bar may not be shown; the window itself stays
    // ready for later.
    if (!canShowControlbar()) DetachWindow(myControlbarWindow.get());
    if (existing) TNDNSInfo2(kMovieKitModule, "fullscreen, window is ready, just show it and repisition the cotrolbar.");
    ObserveCursorNotices(myRenderContainerView, myStayObserver, myMoveObserver);
    if (myQTAVOpenGLView) ObserveCursorNotices(myQTAVOpenGLView, myMovieStayObserver, myMovieMoveObserver);
  } else {
    // The bar returns to the container before its window is destroyed below. In the reverse order
    // the window would be torn down with the bar still inside.
    if (myControlbarView->superview() != myQtContainerView) {
      const Rect f = myControlbarView->frame();
      myControlbarView->RemoveFromSuperview();
      myControlbarView->SetFrame(Rect(0, 0, myQtContainerView->frame().width(), f.height()));
      myQtContainerView->AddSubview(myControlbarView);
    }
    if (myControlbarWindow) {
      DetachWindow(myControlbarWindow.get());
      myControlbarWindow.reset();
      TNDNSInfo2(kMovieKitModule, "exit fullscreen, hide controlbar");
    }
    if (mediaType() != 1) setFitButtonHidden(false);
    const Color grey{kGrey, kGrey, kGrey, 1};
    myBackgroundView->setColor_endColor(grey, grey);
    // Showing waits for a later turn, while hiding takes effect now.
    if (canShowControlbar())
      Later(myControlbarLater, 0, [this] { setControlbarHidden(false); });
    else
      setControlbarHidden(true);
  }

  resizeRenderSize();
  // The button names what a click will do next, so in full screen it shows the exit images.
  if (full)
    SetButton(myFullBtn, "fullscreen_exit_normal", "fullscreen_exit_pressed", "fullscreen_exit_normal",
              "Exit full screen");
  else
    SetButton(myFullBtn, "fullscreen", "fullscreen_Pressed", "fullscreen_disable", "View full screen");
  Later(myRepositionLater, 0, [this] { repositionPlayer(nullptr); });
}

void QTVideoPlayer::_exitFullscreen() {
  // Goes through the same action as the button, and only when full screen is on, so a second exit
  // can't switch it on. The embedded flag is cleared in both cases.
  if (myFullscreenMode) onFullScreen();
  myFullScreenEmbedMode = false;
}

void QTVideoPlayer::willChangeFitMode() {
  // An inactive player ignores the notice. For an active one the cursor and bar come back first,
  // then the overlay is hidden, except in the mode without a bar.
  if (!myActive) return;
  TNDNSInfo2(kMovieKitModule, "willChangeFitMode");
  showCursor();
  if (myPlayerType != 1) {
    CheckNeedPostOpenGLSuperviewWillBeRemoved(myBackgroundView.get());
    TNDNSInfo2(kMovieKitModule, "CheckNeedPostOpenGLSuperviewWillBeRemoved called");
  }
  if (!mybQVXMode) myShadowView->setHidden(true);
}

// The cursor.

void QTVideoPlayer::showCursor() {
  platform::ui::SetCursorHiddenUntilMouseMoves(false);
  if (canShowControlbar()) setControlbarHidden(false);
}

void QTVideoPlayer::HideCursor() {
  // Despite the name this asks for the bar to hide; the cursor follows in setControlbarHidden once
  // the bar window has faded. A paused movie or a normal window keeps both.
  if (myFullscreenMode && isPlaying()) setControlbarHidden(true);
}

// The background window.

void QTVideoPlayer::fixMovieNotRenderUnvisible() {
  // Moves a type 1 movie view between two homes. In place, it is parked in the background window
  // when its own window is hidden or the view is off screen; parked, it returns once its old place
  // is on screen again.
  if (myPlayerType != 1 || !myQTAVOpenGLView || !(mediaType() & 2)) return;
  if (!mybUsingBackgroundWin) {
    if (!myQTAVOpenGLView->window()) return;
    Window* box_window = myQtContainerView->window();
    const bool out = OutOfScreen(myQTAVOpenGLView->superview());
    if (myActive && (!box_window || !box_window->IsVisible() || out)) {
      Window* w = myQTAVOpenGLView->window();
      TNDNSInfo2(kMovieKitModule,
                 "repositMovieViewToBackground reason: window = %p, windowVisible = %d, outOfTheScreen = %d",
                 static_cast<void*>(box_window), w->IsVisible() ? 1 : 0, out ? 1 : 0);
      repositMovieViewToBackground();
    }
    return;
  }
  // The parked view sits in the background window, so its own position says nothing; the
  // remembered parent is tested instead.
  const bool out = OutOfScreen(myMovieViewSuperView);
  TNDNSInfo2(kMovieKitModule, "restoreMovieView outOfTheScreen = %d", out ? 1 : 0);
  if (!out) restoreMovieView();
}

void QTVideoPlayer::repositMovieViewToBackground() {
  // Parking twice would record the background window as the view's home and lose the real one.
  if (mybUsingBackgroundWin || !myQTAVOpenGLView) return;
  mybUsingBackgroundWin = true;
  // Must be read before the view is removed, as removal clears its superview.
  myMovieViewSuperView = myQTAVOpenGLView->superview();
  myMovieViewFrame = myQTAVOpenGLView->frame();
  TNDNSInfo2(kMovieKitModule, "movieView not visible, just reposition it to another show window");
  // Created once and kept for later parkings, with alpha 0 so that nothing is seen.
  if (!myBackGroundWin) {
    myBackGroundWin = PlainWindow(myQTAVOpenGLView->window(), myMovieViewFrame.size, 1, 0);
  }
  myQTAVOpenGLView->RemoveFromSuperview();
  myBackGroundWin->content_view().AddSubview(myQTAVOpenGLView);
  // Invisible, but the movie keeps drawing and the providers keep tapping.
  myBackGroundWin->Show();
}

void QTVideoPlayer::restoreMovieView() {
  if (!mybUsingBackgroundWin) return;
  TNDNSInfo2(kMovieKitModule, "movieView  visible, just reposition it back");
  mybUsingBackgroundWin = false;
  if (myQTAVOpenGLView && myMovieViewSuperView) {
    // Hidden during the move, so it doesn't flash at the wrong size or in front of the overlay.
    myQTAVOpenGLView->SetHidden(true);
    myQTAVOpenGLView->RemoveFromSuperview();
    myMovieViewSuperView->AddSubview(myQTAVOpenGLView);
    // Over the listener's pictures, under the overlay, as it was.
    const View* attendee = myAttendeeRenderView;
    const View* overlay = myShadowView;
    myMovieViewSuperView->SortSubviews([attendee, overlay](const View* a, const View* b) {
      // AddSubview puts the returning view last, above the overlay. Ranks 0, 1 and 2 turn
      // listener, overlay, movie into listener, movie, overlay.
      auto rank = [&](const View* v) { return v == attendee ? 0 : v == overlay ? 2 : 1; };
      return rank(a) < rank(b);
    });
    // Uses the parent's present bounds, not the saved frame, because the parent may have been
    // resized while the view was away.
    const Rect b = myMovieViewSuperView->bounds();
    myQTAVOpenGLView->SetFrame(Rect(0, 0, b.width(), b.height()));
    myQTAVOpenGLView->SetHidden(false);
  }
  if (myBackGroundWin) myBackGroundWin->Hide();
  repositionPlayer(nullptr);
}
