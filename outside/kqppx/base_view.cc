/*
 * Callbacks from the view tree become SysCarbonEvents built on the stack, filled with parameters
 * and sent synchronously to the control target, the window target or both in turn. An answer other
 * than eventNotHandledErr ends the chain and, for presses and keys, tells the tree the event was
 * used. Mouse tracking and frame changes skip the targets and call a mix-in or a hook directly.
 * Cursor handlers answer through shown_cursor_, which both cursor methods clear before sending and
 * read afterwards. Focus requests go through the window when there is one, and the responder
 * callbacks send the focus part event.
 */
#include "outside/kqppx/base_view.h"

#include <cmath>
#include <limits>

#include "outside/kqppx/mouse_doers.h"
#include "platform/base/encoding.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/window.h"

namespace PPx {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

// On ABIs with key functions, these out-of-line destructors place each mix-in's vtable and type
// info in this one object file, which the dynamic_casts below rely on.
MouseEnteredDoer::~MouseEnteredDoer() = default;
MouseExitedDoer::~MouseExitedDoer() = default;
MouseMovedDoer::~MouseMovedDoer() = default;

namespace {

// Converting an out-of-range double to int16_t is undefined, so NaN becomes 0 and the rest is cut
// and then limited: 40000.7 gives 32767, -3.9 gives -3.
int16_t Clamp16(double v) {
  if (!(v == v)) return 0;
  const double t = std::trunc(v);
  if (t < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (t > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(t);
}

}  // namespace

BaseView::BaseView() = default;
BaseView::~BaseView() = default;

void BaseView::Initialize(platform::ui::View* super, const CGRect& frame, bool visible,
                          bool enabled, uint32_t features) {
  // Stored before the base call, so a virtual method reached from there would already see the
  // right flags.
  features_ = features;
  View::Initialize(super, frame, visible, enabled);
}

// QDPoint lists v before h, so y comes first: x 10.8, y 20.2 gives v 20, h 10.
QDPoint BaseView::ToQDPoint(platform::gfx::Point p) { return {Clamp16(p.y), Clamp16(p.x)}; }

// Each edge is cut on its own, so the width can change: edges 0.6 and 2.4 become 0 and 2.
QDRect BaseView::ToQDRect(const CGRect& r) {
  return {Clamp16(r.min_y()), Clamp16(r.min_x()), Clamp16(r.max_y()), Clamp16(r.max_x())};
}

OSStatus BaseView::SetControlData(int16_t part, uint32_t tag, int32_t size, const void* data) {
  SysCarbonEvent ev(ev::kClassControl, ev::kControlSetData);
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(this));
  ev.SetParameter(param::kControlPart, type::kSInt16, part);
  ev.SetParameter(param::kDataTag, type::kEnumeration, tag);
  // The parameter holds the pointer, not the bytes. Handlers read the caller's buffer while Send
  // runs and must not write through it, although the cast drops const.
  ev.SetParameter(param::kDataBuffer, type::kPtr, const_cast<void*>(data));
  ev.SetParameter(param::kDataSize, type::kSInt32, size);
  const OSStatus st = SysEventTarget().Send(ev);
  return st == eventNotHandledErr ? errUnknownControl : st;
}

OSStatus BaseView::GetControlData(int16_t part, uint32_t tag, int32_t size, void* data,
                                  int32_t* actual_size) {
  SysCarbonEvent ev(ev::kClassControl, ev::kControlGetData);
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(this));
  ev.SetParameter(param::kControlPart, type::kSInt16, part);
  ev.SetParameter(param::kDataTag, type::kEnumeration, tag);
  ev.SetParameter(param::kDataBuffer, type::kPtr, data);
  // This parameter works both ways: it brings in the buffer's capacity, and a handler overwrites
  // it with the size it produced. If none does, the caller gets its own size back.
  ev.SetParameter(param::kDataSize, type::kSInt32, size);
  OSStatus st = SysEventTarget().Send(ev);
  if (st == eventNotHandledErr) return errUnknownControl;
  if (st == noErr && actual_size != nullptr) {
    int32_t out = 0;
    if (ev.GetParameter(param::kDataSize, type::kSInt32, out) == noErr) *actual_size = out;
  }
  return st;
}

OSStatus BaseView::SendFocusPart(int16_t part) {
  SysCarbonEvent ev(ev::kClassControl, ev::kControlSetFocusPart);
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(this));
  ev.SetParameter(param::kControlPart, type::kSInt16, part);
  return SysEventTarget().Send(ev);
}

OSStatus BaseView::SetKeyboardFocus(int16_t part) {
  platform::ui::Window* w = window();
  // A view that already has the focus gets the event directly, so a change of part within it still
  // reaches the handlers. Having no handler is not an error here.
  if (w == nullptr || (part != kControlFocusNoPart && IsFirstResponder())) {
    const OSStatus st = SendFocusPart(part);
    return st == eventNotHandledErr ? noErr : st;
  }
  if (part == kControlFocusNoPart) {
    // Only the current holder gives up the focus; otherwise another view's focus would be cleared.
    if (IsFirstResponder()) w->MakeFirstResponder(nullptr);
    return noErr;
  }
  return w->MakeFirstResponder(this) ? noErr : errUnknownControl;
}

OSStatus BaseView::AdvanceKeyboardFocus() {
  if (window()) window()->SelectNextKeyView();
  return noErr;
}

OSStatus BaseView::ReverseKeyboardFocus() {
  if (window()) window()->SelectPreviousKeyView();
  return noErr;
}

std::optional<platform::ui::Cursor> BaseView::HandleControlSetCursor(QDPoint window_point,
                                                                     uint32_t modifiers) {
  SysCarbonEvent ev(ev::kClassControl, ev::kControlSetCursor);
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(this));
  ev.SetParameter(param::kMouseLocation, type::kQDPoint, window_point);
  ev.SetParameter(param::kKeyModifiers, type::kUInt32, modifiers);
  // Saving the outer choice lets a handler running under CursorAt call this without losing a
  // cursor it has already shown.
  const std::optional<platform::ui::Cursor> saved = shown_cursor_;
  shown_cursor_.reset();
  // The status is ignored: a cursor shown by a handler counts even if that handler passes the
  // event on.
  SysEventTarget().Send(ev);
  std::optional<platform::ui::Cursor> chosen = shown_cursor_;
  shown_cursor_ = saved;
  return chosen;
}

OSStatus BaseView::DoControlBoundsChanged(SysCarbonEvent&, ControlRef, uint32_t, const CGRect&,
                                          const CGRect&) {
  return eventNotHandledErr;
}

// The dirty rectangle is not forwarded, so handlers must be ready to paint the whole control. With
// no handler nothing is drawn.
void BaseView::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  SysCarbonEvent ev(ev::kClassControl, ev::kControlDraw);
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(this));
  ev.SetParameter(param::kContext, type::kContextRef, &context);
  SysEventTarget().Send(ev);
}

void BaseView::FillMouseParams(SysCarbonEvent& ev, const MouseEvent& e) const {
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(const_cast<BaseView*>(this)));
  ev.SetParameter(param::kMouseLocation, type::kQDPoint, ToQDPoint(e.location));
  ev.SetParameter(param::kKeyModifiers, type::kUInt32, KeyModifiers(e.modifiers));
  ev.SetParameter(param::kClickCount, type::kUInt32, uint32_t(e.click_count));
  const uint16_t button = e.button == MouseEvent::Button::kPrimary     ? 1
                          : e.button == MouseEvent::Button::kSecondary ? 2
                                                                       : 3;
  ev.SetParameter(param::kMouseButton, type::kSInt16, button);
  // Points at the caller's event, so a handler must not keep it after returning.
  ev.SetParameter(param::kViewMouseEvent, type::kPtr, &e);
}

bool BaseView::MouseDown(const MouseEvent& e) {
  if (!IsEnabled()) return false;
  if (e.button == MouseEvent::Button::kSecondary) {
    SysCarbonEvent ev(ev::kClassControl, ev::kControlContextualMenuClick);
    FillMouseParams(ev, e);
    return SysEventTarget().Send(ev) != eventNotHandledErr;
  }
  SysCarbonEvent down(ev::kClassMouse, ev::kMouseDown);
  FillMouseParams(down, e);
  if (SysEventTarget().Send(down) != eventNotHandledErr) return true;
  // The same event object goes on to the window target, so parameters changed by a control handler
  // are seen there. The click below starts afresh.
  if (WindowEventTarget().Send(down) != eventNotHandledErr) return true;
  SysCarbonEvent click(ev::kClassControl, ev::kControlClick);
  FillMouseParams(click, e);
  return SysEventTarget().Send(click) != eventNotHandledErr;
}

// Does not check IsEnabled, so a view disabled during a press can still receive the release.
bool BaseView::MouseUp(const MouseEvent& e) {
  SysCarbonEvent ev(ev::kClassMouse, ev::kMouseUp);
  FillMouseParams(ev, e);
  return SysEventTarget().Send(ev) != eventNotHandledErr;
}

bool BaseView::MouseDragged(const MouseEvent& e) {
  SysCarbonEvent ev(ev::kClassMouse, ev::kMouseDragged);
  FillMouseParams(ev, e);
  return SysEventTarget().Send(ev) != eventNotHandledErr;
}

void BaseView::MouseMoved(const MouseEvent& e) {
  // A cross-cast: BaseView is not a doer itself, so this succeeds only when the concrete view also
  // derives from the mix-in. Handlers installed for this kind on the targets are not called.
  if (auto* doer = dynamic_cast<MouseMovedDoer*>(this)) {
    SysCarbonEvent ev(ev::kClassMouse, ev::kMouseMoved);
    FillMouseParams(ev, e);
    doer->DoMouseMoved(ev, e.location, KeyModifiers(e.modifiers));
  }
}

void BaseView::MouseEntered(const MouseEvent& e) {
  if (auto* doer = dynamic_cast<MouseEnteredDoer*>(this)) {
    SysCarbonEvent ev(ev::kClassMouse, ev::kMouseEntered);
    FillMouseParams(ev, e);
    doer->DoMouseEntered(ev, e.tracking_area, e.location, KeyModifiers(e.modifiers));
  }
}

void BaseView::MouseExited(const MouseEvent& e) {
  if (auto* doer = dynamic_cast<MouseExitedDoer*>(this)) {
    SysCarbonEvent ev(ev::kClassMouse, ev::kMouseExited);
    FillMouseParams(ev, e);
    doer->DoMouseExited(ev, e.tracking_area, e.location, KeyModifiers(e.modifiers));
  }
}

char BaseView::KeyChar(const KeyEvent& e) {
  switch (e.key) {
    case KeyEvent::Key::kUp: return 30;
    case KeyEvent::Key::kDown: return 31;
    case KeyEvent::Key::kLeft: return 28;
    case KeyEvent::Key::kRight: return 29;
    case KeyEvent::Key::kTab: return 9;
    case KeyEvent::Key::kReturn: return 13;
    case KeyEvent::Key::kBackspace: return 8;
    case KeyEvent::Key::kDelete: return 127;
    case KeyEvent::Key::kEscape: return 27;
    case KeyEvent::Key::kHome: return 1;
    case KeyEvent::Key::kEnd: return 4;
    case KeyEvent::Key::kPageUp: return 11;
    case KeyEvent::Key::kPageDown: return 12;
    case KeyEvent::Key::kCharacter:
      // Only a single ASCII byte fits the classic character. An accented letter takes two or more
      // UTF-8 bytes and gives 0, leaving the text event to carry it.
      if (e.text.size() == 1 && static_cast<unsigned char>(e.text[0]) < 0x80) return e.text[0];
      return 0;
    case KeyEvent::Key::kFunction:
    case KeyEvent::Key::kOther: return 0;
  }
  return 0;
}

// Bits are mapped one by one and unlisted ones dropped: shortcut with shift gives 0x0100 | 0x0200
// = 0x0300.
uint32_t BaseView::KeyModifiers(uint32_t m) {
  uint32_t out = 0;
  if (m & platform::ui::kShortcut) out |= cmdKey;
  if (m & platform::ui::kShift) out |= shiftKey;
  if (m & platform::ui::kAlt) out |= optionKey;
  if (m & platform::ui::kCapsLock) out |= alphaLock;
  return out;
}

bool BaseView::KeyDown(const KeyEvent& e) {
  // Built before the text event, which carries a pointer to it; it must stay alive until that send
  // ends.
  SysCarbonEvent raw(ev::kClassKeyboard, ev::kRawKeyDown);
  const char ch = KeyChar(e);
  raw.SetParameter(param::kKeyChar, type::kChar, ch);
  raw.SetParameter(param::kKeyCode, type::kUInt32, uint32_t(e.key));
  raw.SetParameter(param::kKeyModifiers, type::kUInt32, KeyModifiers(e.modifiers));
  raw.SetParameter(param::kKeyboardType, type::kUInt32, uint32_t(0));

  std::u16string units;
  platform::text::Utf8ToUtf16(e.text, units);
  // Keys without text still offer their control code: left arrow yields the single unit 28. If
  // there is no code either, the text parameter is sent with zero bytes.
  if (units.empty() && ch != 0) units.push_back(char16_t(static_cast<unsigned char>(ch)));
  SysCarbonEvent text(ev::kClassText, ev::kUnicodeForKeyEvent);
  text.SetParameter(param::kTextInput, type::kUnicodeText, units.data(),
                    units.size() * sizeof(char16_t));
  text.SetParameter(param::kRawKeyEvent, type::kEventRef, EventRef(&raw));
  if (SysEventTarget().Send(text) != eventNotHandledErr) return true;
  if (SysEventTarget().Send(raw) != eventNotHandledErr) return true;
  return WindowEventTarget().Send(raw) != eventNotHandledErr;
}

bool BaseView::AcceptsFirstResponder() const {
  // Reads features_ rather than the virtual GetFeatureFlags, so overriding that method does not
  // change whether the view takes focus.
  return (features_ & kControlSupportsFocus) != 0 && IsEnabled();
}

bool BaseView::BecomeFirstResponder() {
  // The handlers' answer is dropped, so they are told of the focus change but cannot refuse it.
  SendFocusPart(1);
  return true;
}

bool BaseView::ResignFirstResponder() {
  SendFocusPart(kControlFocusNoPart);
  return true;
}

void BaseView::WindowActiveChanged(bool active) {
  SysCarbonEvent ev(ev::kClassControl, active ? ev::kControlActivate : ev::kControlDeactivate);
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(this));
  SysEventTarget().Send(ev);
}

std::optional<platform::ui::Cursor> BaseView::CursorAt(platform::gfx::Point point) {
  SysCarbonEvent ev(ev::kClassWindow, ev::kWindowCursorChange);
  ev.SetParameter(param::kMouseLocation, type::kQDPoint, ToQDPoint(ConvertToWindow(point)));
  ev.SetParameter(param::kKeyModifiers, type::kUInt32, uint32_t(0));
  shown_cursor_.reset();
  const OSStatus st = WindowEventTarget().Send(ev);
  std::optional<platform::ui::Cursor> chosen = shown_cursor_;
  shown_cursor_.reset();
  // Unlike HandleControlSetCursor, a cursor shown by a handler that then passed the event on is
  // discarded. A nested call to that method also leaves no choice here unless its result is given
  // to ShowCursor.
  if (st == eventNotHandledErr) return std::nullopt;
  return chosen;
}

void BaseView::FrameChanged(const platform::gfx::Rect& old_frame) {
  SysCarbonEvent ev(ev::kClassControl, ev::kControlBoundsChanged);
  ev.SetParameter(param::kDirectObject, type::kControlRef, ControlRef(this));
  // Bit 0x4 marks a new size and 0x2 a new origin: a pure move gives 0x2, both together 0x6.
  const uint32_t attrs = (old_frame.size == frame().size ? 0u : 0x4u) |
                         (old_frame.origin == frame().origin ? 0u : 0x2u);
  ev.SetParameter(param::kAttributes, type::kUInt32, attrs);
  // The event carries window coordinates cut to 16 bits, while the hook's old and new bounds stay
  // in the superview's coordinates at full precision. A view without a superview uses its frame as
  // is.
  const CGRect now = superview() ? superview()->ConvertRectToWindow(frame()) : frame();
  ev.SetParameter(param::kCurrentBounds, type::kQDRect, ToQDRect(now));
  DoControlBoundsChanged(ev, this, attrs, old_frame, frame());
}

}  // namespace PPx
