/*
 * Keeps a button's tracking area in step with its bounds and turns pointer events into a flag and
 * a redraw.
 */
#include "widgetkit/tnd_tracking_button.h"

#include "platform/ui/window.h"

TndTrackingButton::TndTrackingButton(const platform::gfx::Rect& frame) : Button(frame) {}

void TndTrackingButton::UpdateTrackingRect() {
  if (m_lTrackTag) RemoveTrackingArea(m_lTrackTag);
  m_lTrackTag = AddTrackingArea(bounds(), platform::ui::TrackingArea::kEnteredAndExited);
  SetNeedsDisplay();
}

void TndTrackingButton::resetCursorRects() {
  m_bMouseEntered = false;
  if (window()) UpdateTrackingRect();
}

void TndTrackingButton::MouseEntered(const platform::ui::MouseEvent&) {
  m_bMouseEntered = true;
  SetNeedsDisplay();
}

void TndTrackingButton::MouseExited(const platform::ui::MouseEvent&) {
  m_bMouseEntered = false;
  SetNeedsDisplay();
}

// Leaving a window sets the tag back to 0, and FrameChanged goes by that: a resize outside a
// window registers nothing, and the next window gets an area over the bounds of that time.
void TndTrackingButton::WindowChanged() {
  m_bMouseEntered = false;
  if (window()) {
    UpdateTrackingRect();
  } else if (m_lTrackTag) {
    RemoveTrackingArea(m_lTrackTag);
    m_lTrackTag = 0;
  }
}

void TndTrackingButton::FrameChanged(const platform::gfx::Rect&) {
  // The rectangle follows the bounds.
  if (m_lTrackTag) UpdateTrackingRect();
}
