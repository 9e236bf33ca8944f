// A platform control view: a PPx::View with feature flags, a control event
// target and a window-level event target, and the translation of the view
// tree's events into the class library's events:
//   draw                      -> control draw ('cnxt' = the context)
//   primary mouse press       -> mouse down to the control, then the window
//                                target; unhandled: control click
//   secondary press           -> control contextual menu click
//   drag / release            -> mouse dragged / up to the control
//   key press (focused)       -> Unicode text for key ('tstx', 'tske') to
//                                the control, then raw key down to the
//                                control and the window target
//   cursor over the view      -> window cursor change to the window target
//   focus gained / lost       -> control set focus part, part 1 / 0
//   window (de)activated      -> control activate / deactivate
//   frame changed             -> DoControlBoundsChanged ('crct')
//   tracking-area events      -> the mouse doers the view derives from
// Mouse locations ('mloc') are QuickDraw points in window coordinates. The
// window-level target only sees the window's events that concern this view.
#pragma once

#include <optional>

#include "outside/kqppx/sys_carbon_event.h"
#include "outside/kqppx/view.h"
#include "platform/base/export.h"
#include "platform/ui/cursor.h"

namespace PPx {

class BaseView;
using ControlRef = BaseView*;

// Control feature bits.
constexpr uint32_t kControlSupportsFocus = 0x4;

class QVX_EXPORT BaseView : public View {
 public:
  BaseView();
  ~BaseView() override;

  void Initialize(platform::ui::View* super, const CGRect& frame, bool visible, bool enabled,
                  uint32_t features);

  // The persistent-object slots: no view reads or writes a stored state,
  // FinishInit is the step after creation that subclasses fill in, and the
  // class name is the base's unless a subclass names itself.
  virtual void InitState() {}
  virtual void WriteState() const {}
  virtual void FinishInit() {}
  virtual const char* ClassName() const { return "PPx::BaseView"; }
  virtual uint32_t GetFeatureFlags() const { return features_; }
  virtual EventTarget& SysEventTarget() { return control_target_; }
  EventTarget& WindowEventTarget() { return window_target_; }

  // The command identifier of the control.
  uint32_t GetCommandID() const { return command_id_; }
  void SetCommandID(uint32_t id) { command_id_ = id; }

  // Control data, through the control's set and get data events.
  OSStatus SetControlData(int16_t part, uint32_t tag, int32_t size, const void* data);
  OSStatus GetControlData(int16_t part, uint32_t tag, int32_t size, void* data,
                          int32_t* actual_size);

  // Keyboard focus of the view's window: part 0 removes it from this view,
  // any other part gives it to this view. Without a window the set focus
  // part event is sent directly.
  OSStatus SetKeyboardFocus(int16_t part);
  // Moves the window's focus to the next / previous view that takes it.
  OSStatus AdvanceKeyboardFocus();
  OSStatus ReverseKeyboardFocus();

  // A handler of a cursor event shows its choice through this.
  void ShowCursor(platform::ui::Cursor cursor) { shown_cursor_ = cursor; }
  // Sends the control set cursor event for a window point; the cursor the
  // handlers chose, if any.
  std::optional<platform::ui::Cursor> HandleControlSetCursor(QDPoint window_point,
                                                             uint32_t modifiers);

  // A QuickDraw point / rectangle of window coordinates, cut toward zero.
  static QDPoint ToQDPoint(platform::gfx::Point p);
  static QDRect ToQDRect(const CGRect& r);

  // Hook of the bounds-changed event; the default does nothing and answers
  // eventNotHandledErr.
  virtual OSStatus DoControlBoundsChanged(SysCarbonEvent& event, ControlRef control,
                                          uint32_t change_attributes, const CGRect& old_bounds,
                                          const CGRect& new_bounds);

  // View-tree side.
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
  bool MouseUp(const platform::ui::MouseEvent& e) override;
  bool MouseDragged(const platform::ui::MouseEvent& e) override;
  void MouseMoved(const platform::ui::MouseEvent& e) override;
  void MouseEntered(const platform::ui::MouseEvent& e) override;
  void MouseExited(const platform::ui::MouseEvent& e) override;
  bool KeyDown(const platform::ui::KeyEvent& e) override;
  bool AcceptsFirstResponder() const override;
  bool BecomeFirstResponder() override;
  bool ResignFirstResponder() override;
  void WindowActiveChanged(bool active) override;
  std::optional<platform::ui::Cursor> CursorAt(platform::gfx::Point point) override;

  // Classic character and modifiers of a view-tree key event.
  static char KeyChar(const platform::ui::KeyEvent& e);
  static uint32_t KeyModifiers(uint32_t modifiers);

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  OSStatus SendFocusPart(int16_t part);
  void FillMouseParams(SysCarbonEvent& ev, const platform::ui::MouseEvent& e) const;

  EventTarget control_target_;
  EventTarget window_target_;
  uint32_t features_ = 0;
  uint32_t command_id_ = 0;
  std::optional<platform::ui::Cursor> shown_cursor_;
  bool focusing_ = false;  // inside SetKeyboardFocus
};

}  // namespace PPx
