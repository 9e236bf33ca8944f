/*
 * Wraps a platform window and follows title-bar drags to predict where the window will be put. Two
 * monitors turn frame and content mouse events into one Event form with y-up screen points, and
 * both feed sendEvent. A title-bar press there records the grab offset, a drag publishes the
 * expected frame from it through postWindowPosRectNotification, and a release on the frame ends
 * the move state.
 */
#include "companion/plugwaitpane/gpc_fuzzy_window.h"

#include "platform/ui/screen.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::MouseEvent;
using platform::ui::Screen;
using platform::ui::Window;

namespace {

GpcFuzzyWindow::EventType TypeOf(MouseEvent::Type t) {
  switch (t) {
    case MouseEvent::Type::kDown: return GpcFuzzyWindow::EventType::kLeftMouseDown;
    case MouseEvent::Type::kDragged: return GpcFuzzyWindow::EventType::kLeftMouseDragged;
    default: return GpcFuzzyWindow::EventType::kLeftMouseUp;
  }
}

GpcFuzzyWindow::Place PlaceOf(Window::FramePart part) {
  switch (part) {
    case Window::FramePart::kTitleBar: return GpcFuzzyWindow::Place::kTitleBar;
    case Window::FramePart::kCloseButton: return GpcFuzzyWindow::Place::kCloseButton;
    case Window::FramePart::kMiniaturizeButton: return GpcFuzzyWindow::Place::kMiniaturizeButton;
    case Window::FramePart::kZoomButton: return GpcFuzzyWindow::Place::kZoomButton;
  }
  return GpcFuzzyWindow::Place::kTitleBar;
}

bool IsLeftButtonEvent(const MouseEvent& e) {
  return e.button == MouseEvent::Button::kPrimary &&
         (e.type == MouseEvent::Type::kDown || e.type == MouseEvent::Type::kDragged ||
          e.type == MouseEvent::Type::kUp);
}

}  // namespace

GpcFuzzyWindow::GpcFuzzyWindow(platform::gfx::Size size) : window_(Window::Create(size)) {
  window_->content_view().SetFlipped(false);
  window_->frame_event_monitor = [this](const Window::FrameEvent& e) {
    const Point p = Screen::PointToYUp(e.screen_location);
    sendEvent({TypeOf(e.type), PlaceOf(e.part), p.x, p.y});
  };
  // Content events go on to the views; the drag rules only look at them.
  window_->mouse_monitor = [this](const MouseEvent& e) {
    if (!IsLeftButtonEvent(e)) return false;
    const Rect f = window_->screen_frame();
    // Content locations are relative to the window, so the frame's origin is added before y is
    // flipped.
    const Point p = Screen::PointToYUp(Point{e.location.x + f.x(), e.location.y + f.y()});
    sendEvent({TypeOf(e.type), Place::kContent, p.x, p.y});
    return false;
  };
}

GpcFuzzyWindow::~GpcFuzzyWindow() {
  // The monitors capture this; they are taken off before the members go, so the window can't call
  // back into an object being destroyed.
  window_->frame_event_monitor = nullptr;
  window_->mouse_monitor = nullptr;
}

FuzzyWindowRect GpcFuzzyWindow::frame() const {
  const Rect r = Screen::RectToYUp(window_->screen_frame());
  return {r.x(), r.y(), r.width(), r.height()};
}

void GpcFuzzyWindow::setFrame(const FuzzyWindowRect& f) {
  window_->SetScreenFrame(Screen::RectFromYUp(Rect(f.x, f.y, f.width, f.height)));
}

void GpcFuzzyWindow::sendEvent(const Event& e) {
  switch (e.type) {
    case EventType::kLeftMouseDown: {
      if (e.place != Place::kTitleBar) return;  // the content or a frame button
      const FuzzyWindowRect f = frame();
      isWillMoveOrMoving_ = true;
      // Offset of the pointer from the window's lower left corner. Window at (100, 200), press at
      // (150, 800): the offset is (50, 600), and a drag to (170, 790) publishes the origin (120,
      // 190).
      deltaX = e.screenX - f.x;
      deltaY = e.screenY - f.y;
      return;
    }
    case EventType::kLeftMouseDragged: {
      const FuzzyWindowRect f = frame();
      if (postWindowPosRectNotification)
        postWindowPosRectNotification({e.screenX - deltaX, e.screenY - deltaY, f.width, f.height});
      return;
    }
    case EventType::kLeftMouseUp:
      if (e.place != Place::kContent) isWillMoveOrMoving_ = false;
      return;
  }
}
