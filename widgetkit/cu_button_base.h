// The hover mechanics most image buttons share: a tracking rectangle over
// the bounds while the button is in a window, an entered flag for hover
// drawing (set only while enabled), and an optional cursor shown over the
// button. CUButtonBase is a push button, CUButtonBase2 a plain control;
// both behave alike. The tracking rectangle is made again on every
// updateRect (window change, cursor reset, new hover image), and the
// entered flag cleared whenever the button changes window or its cursor
// rectangles are reset. Main thread only.
#pragma once

#include <optional>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"

template <typename Base>
class QVX_EXPORT CUButtonBaseT : public Base {
 public:
  explicit CUButtonBaseT(const platform::gfx::Rect& frame);
  ~CUButtonBaseT() override;

  void SetCursor(platform::ui::Cursor cursor);
  // Makes the tracking rectangle over the bounds again and redraws.
  void updateRect();
  void setNeedTrcking(bool need) { need_tracking_ = need; }
  // Drops the cursor rectangle and the tracking rectangle and makes them
  // again over the current bounds.
  void resetCursorRects();

  bool entered() const { return entered_; }
  int tracking_tag() const { return tracking_tag_; }
  bool need_tracking() const { return need_tracking_; }

  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;

 protected:
  void WindowChanged() override;
  bool entered_ = false;

 private:
  void RemoveTracking();
  bool need_tracking_ = true;
  int tracking_tag_ = 0;
  std::optional<platform::ui::Cursor> cursor_;
  int cursor_tag_ = 0;
  platform::gfx::Rect cursor_rect_;
};

// A push button: the bases' only constructor argument is the frame.
class QVX_EXPORT CUPushButton : public platform::ui::Button {
 public:
  explicit CUPushButton(const platform::gfx::Rect& frame) : Button(frame) {}
};

class QVX_EXPORT CUButtonBase : public CUButtonBaseT<CUPushButton> {
 public:
  using CUButtonBaseT::CUButtonBaseT;
};

class QVX_EXPORT CUButtonBase2 : public CUButtonBaseT<platform::ui::Control> {
 public:
  using CUButtonBaseT::CUButtonBaseT;
};
