/*
 * Paints plain or gradient backgrounds and turns pointer events, key presses and a 0.1 s timer
 * into notifications. The first entry of the mouse starts the timer, which then runs until the
 * view is destroyed. Mouse events reset a shared tick counter that the timer raises, so a rest is
 * a run of ticks with no event between them.
 */
#include "moviekit/util/av_color_view.h"

#include "moviekit/util/av_notifications.h"
#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "widgetkit/c_gradient.h"

using platform::gfx::Rect;

// An empty end means one plain colour; an empty begin means nothing is painted, whatever the end
// is.
void AVColorView::setColor_endColor(std::optional<platform::gfx::Color> begin,
                                    std::optional<platform::gfx::Color> end) {
  myBGColorBegin = begin;
  myBGColorEnd = end;
  SetNeedsDisplay();
}

void AVColorView::Draw(platform::gfx::Context& ctx, const Rect& dirty) {
  if (!myBGColorBegin) return;
  // Equal colours take this path too, which needs to fill only the dirty part.
  if (!myBGColorEnd || *myBGColorEnd == *myBGColorBegin) {
    ctx.SetFillColor(*myBGColorBegin);
    ctx.FillRect(dirty);
    return;
  }
  // The gradient call takes no context, so ctx is made the current one for this scope. It fills
  // the whole bounds because the colour at a point depends on the full width.
  platform::ui::ScopedCurrentContext current(&ctx);
  CGradient(*myBGColorBegin, *myBGColorEnd).fillRect_angle(bounds(), 0);
}

AVTrackingColorView::~AVTrackingColorView() {
  // The timer holds a pointer to this view, so it goes first and no tick can reach a
  // half-destroyed object.
  myTimer.reset();
  if (myMouseTrackArea != 0) RemoveTrackingArea(myMouseTrackArea);
}

void AVTrackingColorView::updateTrackingAreas() {
  if (window() == nullptr) return;
  // An id of 0 means no area yet. The old area goes before the new one is added, or events would
  // be reported for both.
  if (myMouseTrackArea != 0) RemoveTrackingArea(myMouseTrackArea);
  myMouseTrackArea = AddTrackingArea(VisibleRect(), platform::ui::TrackingArea::kEnteredAndExited |
                                                        platform::ui::TrackingArea::kMouseMoved);
}

void AVTrackingColorView::WindowChanged() {
  if (window() != nullptr) updateTrackingAreas();
}

void AVTrackingColorView::MouseEntered(const platform::ui::MouseEvent& e) {
  AVColorView::MouseEntered(e);
  moviekit::PostEmbedPlayerAction(this, true, "AVColorView");
  // Made once and kept after the mouse leaves; ticks with the pointer outside merely reset the
  // counter.
  if (!myTimer) myTimer = std::make_unique<AVTimerProxy>(0.1, this);
  myMouseLockerTickcount = 0;
}

void AVTrackingColorView::MouseMoved(const platform::ui::MouseEvent& e) {
  myMouseLockerTickcount = 0;
  moviekit::PostViewNotification(this, AVOpenGLViewMouseMoveNotification);
  moviekit::PostEmbedPlayerAction(this, true, "AVColorView");
  AVColorView::MouseMoved(e);
}

void AVTrackingColorView::MouseExited(const platform::ui::MouseEvent& e) {
  AVColorView::MouseExited(e);
  moviekit::PostViewNotification(this, AVOpenGLViewMouseMoveNotification);
  moviekit::PostEmbedPlayerAction(this, false, "AVColorView");
}

bool AVTrackingColorView::MouseDown(const platform::ui::MouseEvent& e) {
  const bool handled = AVColorView::MouseDown(e);
  myMouseLockerTickcount = 0;
  moviekit::PostViewNotification(this, AVOpenGLViewMouseMoveNotification);
  return handled;
}

bool AVTrackingColorView::KeyDown(const platform::ui::KeyEvent& e) {
  // Escape may arrive as a key of its own or as a character with code 27; both count.
  const bool escape = e.key == platform::ui::KeyEvent::Key::kEscape ||
                      (e.key == platform::ui::KeyEvent::Key::kCharacter && !e.text.empty() && e.text[0] == 27);
  if (escape) moviekit::PostViewNotification(this, AVOpenGLViewExitFullscreenNotification);
  return true;
}

bool AVTrackingColorView::_checkMouseInsideRect() const {
  const platform::ui::Window* w = window();
  if (w == nullptr) return false;
  const platform::gfx::Point screen = platform::ui::Screen::PointerLocation();
  const Rect frame = w->screen_frame();
  // Screen to window to view: with the window at (300, 200), a pointer at (350, 220) becomes (50,
  // 20) before the conversion to this view.
  return VisibleRect().Contains(ConvertFromWindow({screen.x - frame.x(), screen.y - frame.y()}));
}

void AVTrackingColorView::onTimer() {
  if (!IsHiddenOrHasHiddenAncestor() && window() != nullptr && _checkMouseInsideRect()) {
    // Ticks 1 to 19 return here; the 20th posts the notice and falls through to the reset, so the
    // next needs 20 more. A hidden view or a pointer outside also ends at the reset.
    if (++myMouseLockerTickcount < kStayTicks) return;
    moviekit::PostViewNotification(this, AVOpenGLViewMouseStayNotification);
  }
  myMouseLockerTickcount = 0;
}

void AVTrackingColorView::animateMouseEvent(const platform::Notification& info) {
  platform::Notification n = info;
  n.name = AVActionForEmbedPlayerNotification;
  // The caller's object is kept when set, but the name is always replaced.
  if (n.object == nullptr) n.object = this;
  platform::NotificationCenter::Default().Post(n);
}
