// A push button that knows whether the mouse is over it: a tracking
// rectangle over its bounds while it is in a window, an entered flag set
// and cleared by the mouse (and cleared on every window change and cursor
// reset), a redraw on each change. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/ui/controls.h"

class QVX_EXPORT TndTrackingButton : public platform::ui::Button {
 public:
  explicit TndTrackingButton(const platform::gfx::Rect& frame);

  bool mouseEntered() const { return m_bMouseEntered; }
  int trackTag() const { return m_lTrackTag; }
  // A new tracking rectangle over the bounds, then a redraw.
  void UpdateTrackingRect();
  void resetCursorRects();

  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

  bool m_bMouseEntered = false;
  int m_lTrackTag = 0;
};
