/*
 * Draws and tracks a progress bar whose look and behaviour come from a map of attributes held by
 * its cell. A press makes the cell post a notification; the slider, which observes its own cell,
 * turns it into the listener's start callback, and the release leads to the end callback the same
 * way. In between the value follows the pointer. The tooltip variant adds a tracking area over the
 * bar and reports where a tip belongs while the pointer hovers.
 */
#include "moviekit/common/av_slider.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_drawing.h"

using platform::gfx::Point;
using platform::gfx::Rect;
using platform::ui::ViewImage;
using Operation = ViewImage::Operation;

extern "C" {
const char* const AVBarTrackingSupport = "AVBarTrackingSupport";
const char* const AVBarHeight = "AVBarHeight";
const char* const AVBackgroundImage = "AVBackgroundImage";
const char* const AVLeftNormalImage = "AVLeftNormalImage";
const char* const AVMiddleNormalImage = "AVMiddleNormalImage";
const char* const AVRightNormalImage = "AVRightNormalImage";
const char* const AVDoneLeftImage = "AVDoneLeftImage";
const char* const AVDoneMiddleImage = "AVDoneMiddleImage";
const char* const AVDoneRightImage = "AVDoneRightImage";
const char* const AVKnobNormalImage = "AVKnobNormalImage";
const char* const AVKnobPressedImage = "AVKnobPressedImage";
}

namespace {

// On Linux the main thread's id equals the process id, so no thread has to be recorded beforehand.
bool OnMainThread() { return gettid() == getpid(); }

void PostCellNotification(const progressSliderCell* cell, const char* name) {
  // The cell travels as the notification's object, by which each slider tells its own cell's
  // messages from those of other sliders on the shared centre.
  platform::Notification n;
  n.name = name;
  n.object = cell;
  platform::NotificationCenter::Default().Post(n);
}

}  // namespace

// The stored type matters: the readers use the pointer form of any_cast, which matches the exact
// type only. A bar height stored as a double counts as unset and reads as 10, and a tracking flag
// stored as an int reads as false.
void progressSliderCell::setAVCellAttribute_value(const std::string& key, std::any value) {
  myCellAttributes.erase(key);
  myCellAttributes[key] = std::move(value);
}

bool progressSliderCell::supportTracking() const {
  auto it = myCellAttributes.find(AVBarTrackingSupport);
  if (it == myCellAttributes.end()) return false;
  const bool* b = std::any_cast<bool>(&it->second);
  return b != nullptr && *b;
}

int progressSliderCell::barHeight() const {
  auto it = myCellAttributes.find(AVBarHeight);
  if (it == myCellAttributes.end()) return 10;
  const int* h = std::any_cast<int>(&it->second);
  return h != nullptr ? *h : 10;
}

// Null both for a missing key and for a value of another type, so callers must test the result.
ViewImage::Ptr progressSliderCell::Image(const char* key) const {
  auto it = myCellAttributes.find(key);
  if (it == myCellAttributes.end()) return nullptr;
  const ViewImage::Ptr* p = std::any_cast<ViewImage::Ptr>(&it->second);
  return p != nullptr ? *p : nullptr;
}

// Decides whether a drag may begin and announces it; following the pointer is left to AVSlider's
// mouse handlers.
bool progressSliderCell::trackMouse_inRect_ofView_untilMouseUp(bool until_mouse_up) {
  if (!supportTracking()) return false;
  if (until_mouse_up) PostCellNotification(this, kNotifySliderCellDidStartEditing);
  return true;
}

void progressSliderCell::stopTracking_mouseIsUp(bool mouse_is_up) {
  if (!supportTracking()) return;
  if (mouse_is_up) PostCellNotification(this, kNotifySliderCellDidEndEditing);
}

void progressSliderCell::sendActionToTarget() {
  if (myControlView != nullptr) myControlView->SendAction();
}

platform::gfx::Path progressSliderCell::createClipPath(const Rect& rect) const {
  const bool has_height = myCellAttributes.count(AVBarHeight) != 0;
  // The condition groups as (no height set, or height 10) ? 6 : 5, so the default height gets
  // radius 6 whether or not it was set explicitly.
  const double radius = !has_height || barHeight() == 10 ? 6 : 5;
  return widgetkit::RoundedRectPath(rect, radius, radius);
}

void progressSliderCell::drawKnob(platform::gfx::Context& ctx, const Rect& knob) {
  if (!supportTracking() || myControlView == nullptr) return;
  const bool pressed = myControlView->cellTracking();
  ViewImage::Ptr image = Image(pressed ? AVKnobPressedImage : AVKnobNormalImage);
  if (!image) {
    // The plain knob.
    ctx.SetFillColor(platform::gfx::Color::FromRgba8(240, 240, 240));
    ctx.FillRect(knob);
    return;
  }
  // The image is drawn into a knob-sized copy first, so that the flip is set on the copy and the
  // image in the attributes stays as it was.
  ViewImage::Ptr copy = ViewImage::WithSize(knob.size);
  if (auto focus = copy->LockFocus())
    image->Draw(focus->context(), Rect(0, 0, knob.width(), knob.height()), {}, Operation::kSourceOver, 1.0);
  const int h = barHeight();
  // The offset follows the bar height: 10 gives 10 / 2 - 1 = 4, and 8 gives 4 - 1 + 2 = 5.
  double y = knob.y() + h / 2.0 - 1;
  if (h == 8) y += 2;
  copy->SetFlipped(myControlView->IsFlipped());
  copy->Draw(ctx, Rect(knob.x() + 1.6, y, knob.width(), knob.height()), {}, Operation::kSourceOver, 1.0);
}

void progressSliderCell::drawBarInside_flipped(platform::gfx::Context& ctx, const Rect& bar, bool flipped) {
  if (!OnMainThread() || myControlView == nullptr) return;
  const ViewImage::Ptr background = Image(AVBackgroundImage), left = Image(AVLeftNormalImage),
                       middle = Image(AVMiddleNormalImage), right = Image(AVRightNormalImage),
                       done_left = Image(AVDoneLeftImage), done_middle = Image(AVDoneMiddleImage),
                       done_right = Image(AVDoneRightImage);
  // All or nothing: a single missing image leaves the whole bar undrawn.
  if (!background || !left || !middle || !right || !done_left || !done_middle || !done_right) return;
  const int h = barHeight();
  const double W = bar.width();
  // The strip is put together off screen from x = 0, so the rounded clip further down cuts the
  // finished bar in one go.
  ViewImage::Ptr strip = ViewImage::WithSize({W, double(h)});
  if (auto focus = strip->LockFocus()) {
    platform::gfx::Context& c = focus->context();
    const double lw = left->size().width, rw = right->size().width;
    left->Draw(c, Rect(0, 0, lw, h), {}, Operation::kSourceOver, 1.0);
    right->Draw(c, Rect(W - rw, 0, rw, right->size().height), {}, Operation::kSourceOver, 1.0);
    // The middle image is stretched over what the two caps leave: a width of 200 with caps of 6
    // leaves 188. When the caps already fill the bar it is skipped, as the width would be zero or
    // negative.
    if (W - lw - rw > 0) middle->Draw(c, Rect(std::trunc(lw), 0, W - lw - rw, h), {}, Operation::kSourceOver, 1.0);
    const double value = myControlView->doubleValue();
    if (value > 0) {
      done_left->Draw(c, Rect(0, 1, 5, h - 2), {}, Operation::kSourceOver, 1.0);
      // The filled part ends 10 points past the knob's left edge. At the maximum it takes the full
      // width instead, because the knob stops a knob's width short of the bar's end.
      const double done = value == myControlView->maxValue() ? W : myControlView->knobRect().x() + 10;
      if (done > 0) done_middle->Draw(c, Rect(0, 1, done, h - 2), {}, Operation::kSourceOver, 1.0);
      // Without tracking no knob is drawn to cover the end of the filled part, so it gets a cap of
      // its own.
      if (!supportTracking())
        done_right->Draw(c, Rect(done + lw - 5, 1, 4, h - 2), {}, Operation::kSourceOver, 1.0);
    }
  }
  strip->SetFlipped(flipped);
  ViewImage::Ptr back = background->Copy();
  back->SetFlipped(flipped);
  back->Draw(ctx, Rect(0, 1.5 * h - 1, W + 2, h), {}, Operation::kSourceOver, 1.0);
  // Save and Restore confine the clip to the strip; otherwise it would also cut the knob, which
  // Draw paints next.
  ctx.Save();
  createClipPath(Rect(bar.x() + 2, h / 2.0, h == 10 ? W - 5 : W - 3, h)).AddTo(ctx);
  ctx.ClipToPath();
  strip->Draw(ctx, Rect(bar.x(), h / 2.0, W, h), {}, Operation::kCopy, 1.0);
  ctx.Restore();
}

AVSlider::AVSlider(const Rect& frame) : Control(frame), myCell(std::make_unique<progressSliderCell>()) {
  myCell->setControlView(this);
}

AVSlider::~AVSlider() = default;

void AVSlider::setCell(std::unique_ptr<progressSliderCell> cell) {
  // A null argument becomes a fresh default cell, so myCell can be used without a test elsewhere.
  myCell = cell ? std::move(cell) : std::make_unique<progressSliderCell>();
  myCell->setControlView(this);
  // The observers captured the old cell's address and would ignore the new cell's notifications,
  // so they are set up again.
  if (window() != nullptr) WindowChanged();
  SetNeedsDisplay();
}

void AVSlider::setDoubleValue(double v) {
  // std::clamp requires its upper bound not to lie below the lower one. With a maximum under the
  // minimum, the inner std::max makes both bounds equal and the value becomes the minimum.
  myValue = std::clamp(v, myMin, std::max(myMin, myMax));
  SetNeedsDisplay();
}

void AVSlider::setAVCellAttributes(const AVCellAttributeMap& attributes) {
  myCell->setAVCellAttributes(attributes);
  SetNeedsDisplay();
}

void AVSlider::setAVCellAttribute_value(const std::string& key, std::any value) {
  myCell->setAVCellAttribute_value(key, std::move(value));
  SetNeedsDisplay();
}

// The listener pointer is only tested for null, which switches the callbacks off; the callbacks
// themselves receive the slider.
void AVSlider::setTracketListener_trackingStart_trackingEnd(void* listener, Selector start, Selector end) {
  myListener = listener;
  mySelStart = std::move(start);
  mySelEnd = std::move(end);
}

Rect AVSlider::knobRect() const {
  const Rect track = barRect();
  const double span = myMax - myMin;
  const double fraction = span > 0 ? (myValue - myMin) / span : 0;
  // The knob's left edge travels over the bar width less one knob, so the knob stays inside the
  // bar at both ends. An empty range puts it at the left.
  const double x = track.x() + fraction * std::max(0.0, track.width() - kKnobSide);
  return Rect(x, track.y() + (track.height() - kKnobSide) / 2, kKnobSide, kKnobSide);
}

void AVSlider::Draw(platform::gfx::Context& ctx, const Rect&) {
  myCell->drawBarInside_flipped(ctx, barRect(), IsFlipped());
  myCell->drawKnob(ctx, knobRect());
}

void AVSlider::TrackTo(const platform::ui::MouseEvent& e) {
  const Rect track = barRect();
  const Point p = ConvertFromWindow(e.location);
  const double usable = track.width() - kKnobSide;
  // The inverse of knobRect: taking off half a knob puts the knob's centre under the pointer. The
  // clamp holds the value at an end when the drag runs past it, and a bar no wider than the knob
  // yields the minimum.
  const double fraction = usable > 0 ? std::clamp((p.x - track.x() - kKnobSide / 2) / usable, 0.0, 1.0) : 0;
  setDoubleValue(myMin + fraction * (myMax - myMin));
}

bool AVSlider::MouseDown(const platform::ui::MouseEvent& e) {
  if (!IsEnabled()) return true;
  // The cell posts the start of editing here, before TrackTo moves the value. A cell without
  // tracking support refuses, and the later drag and release are then ignored because
  // myCellTracking stays false.
  if (!myCell->trackMouse_inRect_ofView_untilMouseUp(true)) return true;
  myCellTracking = true;
  TrackTo(e);
  if (myContinuous) SendAction();
  return true;
}

bool AVSlider::MouseDragged(const platform::ui::MouseEvent& e) {
  if (!myCellTracking) return true;
  TrackTo(e);
  if (myContinuous) SendAction();
  return true;
}

bool AVSlider::MouseUp(const platform::ui::MouseEvent&) {
  if (!myCellTracking) return true;
  myCellTracking = false;
  myCell->stopTracking_mouseIsUp(true);
  // Sent whether or not the slider is continuous; for one that is not, this is the only action of
  // the whole drag. It follows the end notification posted just above.
  SendAction();
  SetNeedsDisplay();
  return true;
}

void AVSlider::WindowChanged() {
  // Captured by address for comparison only, so the observers must be renewed whenever the cell is
  // replaced.
  const progressSliderCell* cell = myCell.get();
  auto& center = platform::NotificationCenter::Default();
  myStartObserver = platform::ScopedObserver(center, kNotifySliderCellDidStartEditing,
                                             [this, cell](const platform::Notification& n) {
                                               if (n.object == cell) sliderCellDidStartEditing();
                                             });
  myEndObserver = platform::ScopedObserver(center, kNotifySliderCellDidEndEditing,
                                           [this, cell](const platform::Notification& n) {
                                             if (n.object == cell) sliderCellDidEndEditing();
                                           });
  // An edit begun before the change is no longer counted as running.
  myInTracking = false;
}

void AVSlider::sliderCellDidStartEditing() {
  myInTracking = true;
  if (myListener != nullptr && mySelStart) mySelStart(this);
}

void AVSlider::sliderCellDidEndEditing() {
  myInTracking = false;
  if (myListener != nullptr && mySelEnd) mySelEnd(this);
}

AVToolTipSlider::~AVToolTipSlider() {
  // An id of 0 means that no tracking area has been added.
  if (myMouseTrackArea != 0) RemoveTrackingArea(myMouseTrackArea);
}

void AVToolTipSlider::setTracketListener_trackingStart_trackingEnd_trackingShowToolTip(void* listener,
                                                                                      Selector start, Selector end,
                                                                                      ToolTipSelector tip) {
  mySelShowToolTip = std::move(tip);
  setTracketListener_trackingStart_trackingEnd(listener, std::move(start), std::move(end));
}

Rect AVToolTipSlider::_getCellTrackRect() const {
  // Both the tracking area and the pointer test use this rectangle, so they agree on where the bar
  // is.
  const Rect b = bounds();
  return Rect(b.x() + 4, b.height() - cell()->barHeight(), b.width() - 4, b.height());
}

Rect AVToolTipSlider::getCellVisibleRect() const {
  const Rect t = _getCellTrackRect();
  // Takes 7.5 points off each side: a view 200 wide has a track of 196 from x = 4, and this leaves
  // 181 from x = 11.5.
  return Rect(t.x() + 7.5, t.y(), t.width() - 15, t.height());
}

bool AVToolTipSlider::_checkMouseInsideRect() const {
  const platform::ui::Window* w = window();
  if (w == nullptr) return false;
  // The pointer is read from the screen, not from an event, and brought first into window
  // coordinates by subtracting the frame's origin, then into the view's.
  const Point screen = platform::ui::Screen::PointerLocation();
  const Rect frame = w->screen_frame();
  const Point p = ConvertFromWindow({screen.x - frame.x(), screen.y - frame.y()});
  return _getCellTrackRect().Contains(p);
}

void AVToolTipSlider::_showQTTimeTip() {
  // The pointer test also fails without a window, which is what allows window() to be used
  // unchecked below. No tip is offered during a drag.
  if (listener() == nullptr || !mySelShowToolTip || isTracking() || !_checkMouseInsideRect()) return;
  const Rect in_window = ConvertRectToWindow(getCellVisibleRect());
  const Rect frame = window()->screen_frame();
  const Point mouse = platform::ui::Screen::PointerLocation();
  // 4 points inside the bar's top edge, on the screen.
  mySelShowToolTip(this, Point{mouse.x, frame.y() + in_window.min_y() + 4});
}

void AVToolTipSlider::MouseEntered(const platform::ui::MouseEvent& e) {
  _showQTTimeTip();
  AVSlider::MouseEntered(e);
}

void AVToolTipSlider::MouseMoved(const platform::ui::MouseEvent& e) {
  _showQTTimeTip();
  AVSlider::MouseMoved(e);
}

void AVToolTipSlider::updateTrackingAreas() {
  if (window() == nullptr) return;
  // The area is a fixed rectangle that does not follow the view, so the old one is removed before
  // its replacement is added; otherwise both would remain.
  if (myMouseTrackArea != 0) RemoveTrackingArea(myMouseTrackArea);
  myMouseTrackArea = AddTrackingArea(_getCellTrackRect(), platform::ui::TrackingArea::kEnteredAndExited |
                                                              platform::ui::TrackingArea::kMouseMoved);
}

void AVToolTipSlider::WindowChanged() {
  AVSlider::WindowChanged();
  if (window() != nullptr && myMouseTrackArea == 0) updateTrackingAreas();
  else if (window() != nullptr) updateTrackingAreas();
}

void AVToolTipSlider::FrameChanged(const Rect&) {
  // Only an existing area has to follow the new frame; the first one is made when the slider
  // enters a window.
  if (window() != nullptr && myMouseTrackArea != 0) updateTrackingAreas();
}
