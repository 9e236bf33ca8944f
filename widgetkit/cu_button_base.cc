/*
 * Keeps up to two tracking areas on a button, one for hover events and one for the cursor, and
 * redraws when the pointer enters or leaves. Both are known by a tag, with 0 for none, and an old
 * area is removed before its tag is overwritten. A window change rebuilds only the hover area,
 * while resetCursorRects rebuilds both.
 */
#include "widgetkit/cu_button_base.h"

template <typename Base>
CUButtonBaseT<Base>::CUButtonBaseT(const platform::gfx::Rect& frame) : Base(frame) {}

template <typename Base>
CUButtonBaseT<Base>::~CUButtonBaseT() {
  RemoveTracking();
  if (cursor_tag_) this->RemoveTrackingArea(cursor_tag_);
}

template <typename Base>
void CUButtonBaseT<Base>::RemoveTracking() {
  if (tracking_tag_) this->RemoveTrackingArea(tracking_tag_);
  tracking_tag_ = 0;
}

template <typename Base>
void CUButtonBaseT<Base>::updateRect() {
  RemoveTracking();
  tracking_tag_ = this->AddTrackingArea(this->bounds(), platform::ui::TrackingArea::kEnteredAndExited);
  this->SetNeedsDisplay();
}

template <typename Base>
void CUButtonBaseT<Base>::WindowChanged() {
  if (this->window()) updateRect();
  else RemoveTracking();
  entered_ = false;
}

template <typename Base>
void CUButtonBaseT<Base>::MouseEntered(const platform::ui::MouseEvent&) {
  // Entering while disabled leaves the flag clear, and enabling later does not set it until the
  // pointer enters again.
  if (this->IsEnabled() && !entered_) {
    entered_ = true;
    this->SetNeedsDisplay();
  }
}

template <typename Base>
void CUButtonBaseT<Base>::MouseExited(const platform::ui::MouseEvent&) {
  if (entered_) {
    entered_ = false;
    this->SetNeedsDisplay();
  }
}

template <typename Base>
void CUButtonBaseT<Base>::SetCursor(platform::ui::Cursor cursor) {
  if (cursor_tag_) this->RemoveTrackingArea(cursor_tag_);
  cursor_ = cursor;
  cursor_rect_ = this->bounds();
  // Shown while the pointer is over the rectangle; no events of its own.
  cursor_tag_ = this->AddTrackingArea(cursor_rect_, 0, cursor_);
}

template <typename Base>
void CUButtonBaseT<Base>::resetCursorRects() {
  entered_ = false;
  if (cursor_) SetCursor(*cursor_);
  updateRect();
}

// The member bodies are visible only here, so a further base needs its own instantiation to link.
template class CUButtonBaseT<CUPushButton>;
template class CUButtonBaseT<platform::ui::Control>;
