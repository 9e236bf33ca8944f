// The text view's event handler: focus and activation, drawing, hit tests,
// clicks, cursors, the contextual menu, control data tags, edit commands,
// Tab and the arrow keys. Installed twice per view (control and window
// targets) with the view's text state as user data.
#include <cstring>
#include <string>

#include "player/channels/component_common/tnd_mlte_view.h"
#include "player/channels/component_common/txn_object.h"
#include "platform/base/encoding.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/window.h"

using component_common::TxnObject;
using PPx::FourCC;
using PPx::OSStatus;
using PPx::SysCarbonEvent;
namespace ev = PPx::ev;
namespace param = PPx::param;
namespace type = PPx::type;

// A const array at namespace scope is local to its file unless declared extern. The size is
// repeated in the declaration in tnd_mlte_view.cc, so both change together, and a kind added here
// also needs its case in the handler below.
extern const PPx::EventTypeSpec gYASTControlEvents[14] = {
    {ev::kClassMouse, ev::kMouseDown},
    {ev::kClassControl, ev::kControlClick},
    {ev::kClassCommand, ev::kCommandProcess},
    {ev::kClassCommand, ev::kCommandUpdateStatus},
    {ev::kClassText, ev::kUnicodeForKeyEvent},
    {ev::kClassControl, ev::kControlSetCursor},
    {ev::kClassControl, ev::kControlContextualMenuClick},
    {ev::kClassControl, ev::kControlSetData},
    {ev::kClassControl, ev::kControlGetData},
    {ev::kClassControl, ev::kControlActivate},
    {ev::kClassControl, ev::kControlDeactivate},
    {ev::kClassControl, ev::kControlHitTest},
    {ev::kClassControl, ev::kControlDraw},
    {ev::kClassControl, ev::kControlSetFocusPart},
};

// These are installed on the window's target, so the cursor event can concern a point outside this
// view; the handler compares it with the view's outline before it acts.
extern const PPx::EventTypeSpec gYASTControlWindowEvents[3] = {
    {ev::kClassWindow, ev::kWindowCursorChange},
    {ev::kClassMouse, ev::kMouseDown},
    {ev::kClassKeyboard, ev::kRawKeyDown},
};

namespace {

// These tags select the case in SetData and GetData. The read-only and drag tags are defined a
// second time in tnd_mlte_view.cc and must keep the same codes there.
constexpr uint32_t kTagCFString = FourCC("cfst");
constexpr uint32_t kTagSelectedCFString = FourCC("selt");
constexpr uint32_t kTagText = FourCC("text");
constexpr uint32_t kTagSelectedText = FourCC("selc");
constexpr uint32_t kTagSelection = FourCC("tsel");
constexpr uint32_t kTagTabs = FourCC("tabs");
constexpr uint32_t kTagReadOnly = FourCC("rdpm");
constexpr uint32_t kTagDragAndDrop = FourCC("ddad");
constexpr uint32_t kTagDrawFocusRing = FourCC("fdrw");
constexpr uint32_t kTagTabMovesFocus = FourCC("ftab");
constexpr uint32_t kTagTextObject = FourCC("txob");

constexpr uint32_t kCmdClear = FourCC("clea");
constexpr uint32_t kCmdCopy = FourCC("copy");
// The trailing blank belongs to the code: it makes up the four characters.
constexpr uint32_t kCmdCut = FourCC("cut ");
constexpr uint32_t kCmdPaste = FourCC("past");
constexpr uint32_t kCmdRedo = FourCC("redo");
constexpr uint32_t kCmdSelectAll = FourCC("sall");
constexpr uint32_t kCmdUndo = FourCC("undo");

bool HasSelection(const TxnObject& e) { return e.selection_start() != e.selection_end(); }

// Clear the clipboard, copy the selection, publish it (the clipboard
// publishes what it is given).
OSStatus CopyToClipboard(TxnObject& e) {
  platform::ui::Clipboard::Get().Clear();
  e.CopySelection();
  return PPx::noErr;
}

OSStatus ReplaceSelection(TxnObject& e, std::u16string_view units) {
  // Read-only is checked here, so the commands and the data tags that go through this function
  // share one refusal, and the text is untouched when it returns the error.
  if (e.IsReadOnly()) return kTxnReadOnlyErr;
  const size_t start = e.selection_start();
  auto& s = e.storage();
  // New text takes on the style found at the start of the selection. Empty storage has no
  // character to take a style from, so the default attributes serve instead. Empty units simply
  // delete the selection.
  e.ReplaceSelection(units, s.length() ? s.AttributesAt(start) : e.default_attributes());
  return PPx::noErr;
}

// With everything selected the selection starts at 0, so the new text takes the style of the first
// old character.
OSStatus ReplaceAll(TxnObject& e, std::u16string_view units) {
  e.SelectAll();
  return ReplaceSelection(e, units);
}

// The length comes from size alone, so the buffer needs no terminating zero, and a null pointer
// with size 0 gives empty text.
std::u16string FromSystemBytes(const void* data, size_t size) {
  std::u16string units;
  platform::text::Utf8ToUtf16(
      platform::text::CStringToUtf8(std::string_view(static_cast<const char*>(data), size)), units);
  return units;
}

OSStatus SetData(TndMLTEView& view, YASTControlState& st, TxnObject& e, uint32_t tag,
                 const void* buf, int32_t size) {
  // Checked before any conversion to size_t, where a negative size would become a huge one. A null
  // buffer is accepted together with size 0, and the tags of fixed size then refuse it by their
  // own size test.
  if (size < 0 || (size > 0 && buf == nullptr)) return PPx::paramErr;
  const auto need = [&](size_t n) { return size_t(size) == n; };
  switch (tag) {
    case kTagCFString:
    case kTagSelectedCFString: {
      if (!need(sizeof(PPx::CFStringRef))) return PPx::paramErr;
      PPx::CFStringRef s = nullptr;
      // Copied out bytewise because the caller's buffer is untyped and need not be aligned for a
      // pointer.
      std::memcpy(&s, buf, sizeof s);
      // A null string reference stands for empty text, so it clears the selection or the whole
      // text.
      const std::u16string_view units = s ? std::u16string_view(s->units()) : std::u16string_view();
      const OSStatus r = tag == kTagCFString ? ReplaceAll(e, units) : ReplaceSelection(e, units);
      view.SetNeedsDisplay();
      return r;
    }
    case kTagText:
    case kTagSelectedText: {
      const std::u16string units = FromSystemBytes(buf, size_t(size));
      const OSStatus r = tag == kTagText ? ReplaceAll(e, units) : ReplaceSelection(e, units);
      view.SetNeedsDisplay();
      return r;
    }
    // Takes two 32-bit offsets in either order and brings them into the text. With a length of 10,
    // the range {12, 3} is clipped to 10 and 3 and then selected as 3 to 10.
    case kTagSelection: {
      if (!need(8)) return PPx::paramErr;
      int32_t range[2];
      std::memcpy(range, buf, sizeof range);
      const size_t len = e.storage().length();
      const auto clip = [&](int32_t v) {
        return v < 0 ? size_t(0) : uint32_t(v) == kTxnEndOffset ? len : std::min(size_t(v), len);
      };
      const size_t a = clip(range[0]), b = clip(range[1]);
      e.SetSelection(std::min(a, b), std::max(a, b));
      e.ScrollRangeToVisible(e.selection_start(), e.selection_end());
      view.SetNeedsDisplay();
      return PPx::noErr;
    }
    case kTagTabs: {
      if (!need(2)) return PPx::paramErr;
      int16_t width;
      std::memcpy(&width, buf, 2);
      // The width is kept in the object as well as applied, because GetData answers the tabs tag
      // from this field.
      e.tab_width = width;
      e.tab_type = -1;
      e.SetTabWidth(width);
      return PPx::noErr;
    }
    case kTagReadOnly: {
      if (!need(1)) return PPx::paramErr;
      const uint8_t on = *static_cast<const uint8_t*>(buf);
      TXNControlData d;
      d.uValue = on != 0 ? 1 : 0;
      const OSStatus r = TndMLTEView::SetEngineControl(e, TxnObject::kIOPrivileges, d);
      // The flag in the control state mirrors the engine and is what GetData reports, so it
      // changes only once the engine has accepted the setting.
      if (r == PPx::noErr) st.fIsReadOnly = on != 0;
      return r;
    }
    case kTagDragAndDrop: {
      if (!need(1)) return PPx::eventNotHandledErr;
      TXNControlData d;
      // A byte of any non-zero value counts as 1. SetEngineControl stores it in drag_off, and
      // GetData reads it back from there.
      d.uValue = *static_cast<const uint8_t*>(buf) != 0 ? 1 : 0;
      return TndMLTEView::SetEngineControl(e, TxnObject::kDrag, d);
    }
    // Both flags live in the control state alone: one steers RedrawFocusOutline, the other decides
    // whether the Tab branch of the event handler acts.
    case kTagDrawFocusRing:
    case kTagTabMovesFocus: {
      if (!need(1)) return PPx::paramErr;
      const bool on = *static_cast<const uint8_t*>(buf) != 0;
      (tag == kTagDrawFocusRing ? st.fDrawFocusBox : st.fTabMovesFocus) = on;
      return PPx::noErr;
    }
    default:  // 'txob' among them: it cannot be set
      return PPx::eventNotHandledErr;
  }
}

// Fills buf; *filled is the byte count on success.
OSStatus GetData(YASTControlState& st, TxnObject& e, uint32_t tag, void* buf, int32_t size,
                 int32_t* filled) {
  if (size < 0 || (size > 0 && buf == nullptr)) return PPx::paramErr;
  const auto need = [&](size_t n) { return size_t(size) == n; };
  // Copies without checking room. Each caller has either matched size exactly or limited n to it
  // beforehand.
  const auto put = [&](const void* v, size_t n) {
    std::memcpy(buf, v, n);
    *filled = int32_t(n);
    return PPx::noErr;
  };
  auto& s = e.storage();
  switch (tag) {
    case kTagCFString:
    case kTagSelectedCFString: {
      if (!need(sizeof(PPx::CFStringRef))) return PPx::paramErr;
      const std::u16string& t = s.text();
      const size_t a = tag == kTagCFString ? 0 : e.selection_start();
      const size_t b = tag == kTagCFString ? t.size() : e.selection_end();
      // The new string is not released here; its reference passes to the caller through the
      // buffer. For the whole text the range is 0 to the size, otherwise it is the selection.
      PPx::CFStringRef out = PPx::CFStringCreateWithCharacters(t.data() + a, b - a);
      if (out == nullptr) return PPx::memFullErr;
      return put(&out, sizeof out);
    }
    case kTagText:
    case kTagSelectedText: {
      const std::string bytes =
          tag == kTagText ? s.Utf8() : s.Utf8(e.selection_start(), e.selection_end());
      // Text has no fixed size, so it is cut to the buffer and gets no terminating zero. With 10
      // bytes of text and a size of 4, four bytes are copied and 4 is reported; the caller must
      // rely on that count.
      return put(bytes.data(), std::min(bytes.size(), size_t(size)));
    }
    case kTagSelection: {
      if (!need(8)) return PPx::paramErr;
      const int32_t range[2] = {int32_t(e.selection_start()), int32_t(e.selection_end())};
      return put(range, sizeof range);
    }
    case kTagTabs: {
      if (!need(2)) return PPx::paramErr;
      return put(&e.tab_width, 2);
    }
    case kTagReadOnly:
    case kTagDragAndDrop:
    case kTagDrawFocusRing:
    case kTagTabMovesFocus: {
      if (!need(1)) return PPx::paramErr;
      // The drag setting is the one value taken from the text object; the other three come from
      // the control state.
      const bool v = tag == kTagReadOnly       ? st.fIsReadOnly
                     : tag == kTagDragAndDrop  ? e.drag_off
                     : tag == kTagDrawFocusRing ? st.fDrawFocusBox
                                                : st.fTabMovesFocus;
      const uint8_t b = v ? 1 : 0;
      return put(&b, 1);
    }
    case kTagTextObject: {
      if (!need(sizeof(TXNObject))) return PPx::paramErr;
      // Hands out a bare pointer. The view keeps ownership, so it is valid only until the view
      // releases its state or creates its control again.
      const TXNObject obj = &e;
      return put(&obj, sizeof obj);
    }
    default:
      return PPx::eventNotHandledErr;
  }
}

// Process column of the command table; eventNotHandledErr for others.
OSStatus ProcessCommand(TndMLTEView& view, TxnObject& e, uint32_t command) {
  OSStatus r = PPx::eventNotHandledErr;
  switch (command) {
    case kCmdClear:
      if (e.IsReadOnly()) r = kTxnReadOnlyErr;
      else r = ReplaceSelection(e, u"");
      break;
    case kCmdCopy:
      r = CopyToClipboard(e);
      break;
    case kCmdCut:
      // The copy has to come first, since the deletion removes the text it needs. On read-only
      // text the copy is still made and the deletion then returns the read-only error.
      r = CopyToClipboard(e);
      if (r == PPx::noErr) r = ReplaceSelection(e, u"");
      break;
    case kCmdPaste: {
      const std::optional<std::string> text = platform::ui::Clipboard::Get().Text();
      // Leaves before the redraw below, as an absent clipboard text changes nothing.
      if (!text) return PPx::paramErr;
      std::u16string units;
      // Only text is taken from the clipboard; its style comes from the place it is pasted into,
      // through ReplaceSelection.
      platform::text::Utf8ToUtf16(platform::text::CStringToUtf8(*text), units);
      r = ReplaceSelection(e, units);
      break;
    }
    case kCmdRedo:
      e.Redo();
      r = PPx::noErr;
      break;
    case kCmdUndo:
      e.Undo();
      r = PPx::noErr;
      break;
    case kCmdSelectAll:
      e.SelectAll();
      r = PPx::noErr;
      break;
    default:
      return PPx::eventNotHandledErr;
  }
  view.SetNeedsDisplay();
  return r;
}

// Update-status column: whether the command's item is disabled; nothing for
// a command not in the table.
std::optional<bool> CommandDisabled(TxnObject& e, uint32_t command) {
  switch (command) {
    case kCmdClear:
    case kCmdCopy:
    case kCmdCut: return !HasSelection(e);
    case kCmdPaste: return !platform::ui::Clipboard::Get().HasText();
    case kCmdRedo: return !e.CanRedo();
    case kCmdUndo: return !e.CanUndo();
    case kCmdSelectAll: return e.storage().length() == 0;
    // No value is different from false here: it makes the caller leave the event unhandled, so
    // another handler can set the item.
    default: return std::nullopt;
  }
}

// Keeps the engine's flag and the control's flag in step. Changing one alone would let the focus
// part reported to the control system differ from what the text object shows.
void SetFocus(YASTControlState& st, TxnObject& e, bool focused) {
  e.engine_focused = focused;
  st.fIsFocused = focused;
}

platform::ui::MouseEvent ClickFromEvent(SysCarbonEvent& event) {
  // The original event is preferred because it carries all fields. Without it a button-down event
  // is rebuilt from the location and click count, and a missing count means a single click.
  const platform::ui::MouseEvent* original = nullptr;
  if (event.GetParameter(param::kViewMouseEvent, type::kPtr, original) == PPx::noErr && original)
    return *original;
  platform::ui::MouseEvent m;
  m.type = platform::ui::MouseEvent::Type::kDown;
  PPx::QDPoint p;
  if (event.GetParameter(param::kMouseLocation, type::kQDPoint, p) == PPx::noErr)
    m.location = {double(p.h), double(p.v)};
  uint32_t clicks = 1;
  if (event.GetParameter(param::kClickCount, type::kUInt32, clicks) == PPx::noErr)
    m.click_count = int(clicks);
  return m;
}

OSStatus HandleControl(TndMLTEView& view, YASTControlState& st, TxnObject& e,
                       SysCarbonEvent& event) {
  switch (event.GetKind()) {
    case ev::kControlHitTest: {
      PPx::QDPoint p;
      const OSStatus r = event.GetParameter(param::kMouseLocation, type::kQDPoint, p);
      if (r != PPx::noErr) return r;
      // Part 1 is the text area and 0 is outside it. The answer travels back in the same event,
      // and the rectangle is the one YASTControlCalculateBounds stored in window coordinates.
      const int16_t part = PPx::PtInRect(p, st.fRTextArea) ? 1 : 0;
      event.SetParameter(param::kControlPart, type::kSInt16, part);
      return PPx::noErr;
    }
    case ev::kControlDraw: {
      // The text object draws itself with the tree, right after this.
      platform::gfx::Context* ctx = nullptr;
      if (st.fFocusDrawState &&
          event.GetParameter(param::kContext, type::kContextRef, ctx) == PPx::noErr && ctx) {
        ctx->SetStrokeColor({0.25, 0.5, 0.9, 1});
        ctx->SetLineWidth(2);
        ctx->StrokeRect(view.GetLocalFrame().Inset(1, 1));
      }
      return PPx::noErr;
    }
    case ev::kControlSetFocusPart: {
      int16_t part = 0;
      // The result is not tested: when the parameter is missing, part stays 0, which means giving
      // up the focus.
      event.GetParameter(param::kControlPart, type::kSInt16, part);
      // The control has a single focusable part, so next and previous both toggle. If it is
      // focused, stepping on takes the focus away and part 0 is reported, which tells the caller
      // to move to another control.
      if (part == PPx::kControlFocusNextPart || part == PPx::kControlFocusPrevPart)
        SetFocus(st, e, !st.fIsFocused);
      else if (part == 1) {
        if (!st.fIsFocused) SetFocus(st, e, true);
      } else if (st.fIsFocused) {
        SetFocus(st, e, false);
      }
      // In this variant losing the focus also makes the text inactive. The call must follow the
      // focus change, because it reads the new flag.
      if (view.GetVariant() == TndMLTEView::Variant::kChannelView)
        view.SetTextActivation(st.fIsActive && st.fIsFocused);
      const int16_t out = st.fIsFocused ? 1 : 0;
      event.SetParameter(param::kControlPart, type::kSInt16, out);
      return PPx::noErr;
    }
    case ev::kControlActivate:
    case ev::kControlDeactivate:
      // Stored before the call below, which combines it with the focus: a focused but inactive
      // control has inactive text.
      st.fIsActive = event.GetKind() == ev::kControlActivate;
      view.SetTextActivation(st.fIsActive && st.fIsFocused);
      return PPx::noErr;
    case ev::kControlSetCursor: {
      PPx::QDPoint p;
      event.GetParameter(param::kMouseLocation, type::kQDPoint, p);
      // The event gives window coordinates, while the text object's CursorAt expects its own.
      const platform::gfx::Point local = e.ConvertFromWindow({double(p.h), double(p.v)});
      view.ShowCursor(e.CursorAt(local).value_or(platform::ui::Cursor::kIBeam));
      return PPx::noErr;
    }
    // A missing parameter means no menu is shown, yet the event still counts as handled.
    case ev::kControlContextualMenuClick: {
      PPx::ControlRef control = nullptr;
      if (event.GetParameter(param::kDirectObject, type::kControlRef, control) != PPx::noErr)
        return PPx::noErr;
      PPx::QDPoint p;
      if (event.GetParameter(param::kMouseLocation, type::kQDPoint, p) == PPx::noErr)
        view.DoControlContextualMenuClick(&event, control, {double(p.h), double(p.v)});
      return PPx::noErr;
    }
    case ev::kControlClick: {
      // Focus is requested before the click is passed on, so the text object handles it with the
      // focus already settled.
      if (!st.fIsFocused) view.SetKeyboardFocus(1);
      const bool hooks = view.GetVariant() == TndMLTEView::Variant::kChannelView;
      // In the channel variant a subclass may claim the click first. Any result other than
      // eventNotHandledErr keeps it from the text object, so a claimed click moves no caret; the
      // base implementation never claims one.
      if (!hooks || view.HandleMosueClick(&event) == PPx::eventNotHandledErr) {
        view.EngineClick(ClickFromEvent(event));
      }
      return PPx::noErr;
    }
    case ev::kControlSetData:
    case ev::kControlGetData: {
      uint32_t tag = 0;
      void* buf = nullptr;
      int32_t size = 0;
      // The three parameters are read in turn, and the first failure is returned before the buffer
      // is touched.
      OSStatus r = event.GetParameter(param::kDataTag, type::kEnumeration, tag);
      if (r == PPx::noErr) r = event.GetParameter(param::kDataBuffer, type::kPtr, buf);
      if (r == PPx::noErr) r = event.GetParameter(param::kDataSize, type::kSInt32, size);
      if (r != PPx::noErr) return r;
      if (event.GetKind() == ev::kControlSetData) return SetData(view, st, e, tag, buf, size);
      int32_t filled = 0;
      r = GetData(st, e, tag, buf, size, &filled);
      if (r != PPx::noErr) return r;
      // Overwrites the buffer size the caller passed in with the number of bytes really filled.
      event.SetParameter(param::kDataSize, type::kSInt32, filled);
      return PPx::noErr;
    }
    default:
      return PPx::eventNotHandledErr;
  }
}

}  // namespace

// Runs the same tag step as a set-data event without building one. A state whose text object is
// not attached yet is answered with eventNotHandledErr.
OSStatus YASTControlSetData(YASTControlState& st, uint32_t tag, const void* data, int32_t size) {
  if (st.fOwner == nullptr || st.fTXNObject == nullptr) return PPx::eventNotHandledErr;
  return SetData(*st.fOwner, st, *st.fTXNObject, tag, data, size);
}

OSStatus YASTControlCarbonEventHandler(PPx::EventHandlerCallRef, PPx::EventRef event,
                                       void* user) {
  auto* st = static_cast<YASTControlState*>(user);
  // The state is registered as a raw pointer; ReleaseState removes both handlers before it frees
  // it. During creation the text object may still be null, and such events are passed on.
  if (event == nullptr || st == nullptr || st->fOwner == nullptr || st->fTXNObject == nullptr)
    return PPx::eventNotHandledErr;
  TndMLTEView& view = *st->fOwner;
  TxnObject& e = *st->fTXNObject;

  switch (event->GetClass()) {
    case ev::kClassControl:
      return HandleControl(view, *st, e, *event);

    case ev::kClassCommand: {
      PPx::HICommand cmd;
      if (event->GetParameter(param::kDirectObject, type::kHICommand, cmd) != PPx::noErr)
        return PPx::eventNotHandledErr;
      if (event->GetKind() == ev::kCommandProcess) return ProcessCommand(view, e, cmd.commandID);
      if (event->GetKind() != ev::kCommandUpdateStatus) return PPx::eventNotHandledErr;
      // Only a request that comes from a menu carries an item to enable or grey out.
      if ((cmd.attributes & PPx::HICommand::kFromMenu) == 0) return PPx::eventNotHandledErr;
      const std::optional<bool> disabled = CommandDisabled(e, cmd.commandID);
      if (!disabled) return PPx::eventNotHandledErr;
      // The view tree's menus have no whole-menu switch; the item is enough.
      if (cmd.menuRef) cmd.menuRef->SetItemEnabled(cmd.menuItemIndex, !*disabled);
      return PPx::noErr;
    }

    case ev::kClassText: {
      // With the flag off, Tab is left alone and goes on as ordinary input.
      if (event->GetKind() != ev::kUnicodeForKeyEvent || !st->fTabMovesFocus)
        return PPx::eventNotHandledErr;
      char16_t units[8] = {};
      size_t actual = 0;
      // The actual size is in bytes, so at least two are needed before the first unit may be read.
      // Unit 9 is the Tab character.
      if (event->GetParameter(param::kTextInput, type::kUnicodeText, sizeof units, &actual,
                              units) != PPx::noErr ||
          actual < sizeof(char16_t) || units[0] != 9)
        return PPx::eventNotHandledErr;
      PPx::EventRef raw = nullptr;
      uint32_t mods = 0;
      // The modifiers are not in the text event itself but in the raw key event it holds. If
      // either step fails, Tab counts as unshifted and moves forward.
      const bool shift =
          event->GetParameter(param::kRawKeyEvent, type::kEventRef, raw) == PPx::noErr && raw &&
          raw->GetParameter(param::kKeyModifiers, type::kUInt32, mods) == PPx::noErr &&
          (mods & PPx::shiftKey) != 0;
      if (shift) view.ReverseKeyboardFocus();
      else view.AdvanceKeyboardFocus();
      return PPx::noErr;
    }

    case ev::kClassMouse: {
      if (event->GetKind() != ev::kMouseDown) return PPx::eventNotHandledErr;
      PPx::QDPoint p;
      if (event->GetParameter(param::kMouseLocation, type::kQDPoint, p) != PPx::noErr)
        return PPx::eventNotHandledErr;
      // The player text view sets the focus even when the flag is already on. SetTextActivation
      // can have turned the engine's own focus flag off meanwhile, and this turns it on again.
      if (!st->fIsFocused || view.GetVariant() == TndMLTEView::Variant::kPlayerTextView)
        SetFocus(*st, e, true);
      return PPx::eventNotHandledErr;  // the click goes on
    }

    case ev::kClassKeyboard: {
      if (event->GetKind() != ev::kRawKeyDown) return PPx::eventNotHandledErr;
      char ch = 0;
      uint32_t code = 0, mods = 0, kbd = 0;
      if (event->GetParameter(param::kKeyChar, type::kChar, ch) != PPx::noErr)
        return PPx::eventNotHandledErr;
      event->GetParameter(param::kKeyCode, type::kUInt32, code);
      event->GetParameter(param::kKeyModifiers, type::kUInt32, mods);
      event->GetParameter(param::kKeyboardType, type::kUInt32, kbd);
      long offset = 0;
      // Up arrow: scrolls by 10 and stops at the top, so 25 becomes 15 and 7 becomes 0.
      if (ch == 30) {
        view.GetScrollBarPos(offset);
        view.SetScrollBarPos(offset <= 9 ? 0 : offset - 10);
        return PPx::noErr;
      }
      // Down arrow: no upper check is needed here, because SetScrollBarPos limits the offset to
      // the maximum.
      if (ch == 31) {
        view.GetScrollBarPos(offset);
        view.SetScrollBarPos(offset + 10);
        return PPx::noErr;
      }
      if (view.GetVariant() == TndMLTEView::Variant::kPlayerTextView) {
        // Here the Command bit may be joined by other modifiers, and the key is consumed even when
        // nothing is selected.
        if ((ch == 'c' || ch == 'C') && (mods & PPx::cmdKey)) {
          if (HasSelection(e)) CopyToClipboard(e);
          return PPx::noErr;
        }
        if ((ch == 'a' || ch == 'A') && (mods & PPx::cmdKey)) {
          e.SelectAll();
          view.SetNeedsDisplay();
          return PPx::noErr;
        }
        return PPx::eventNotHandledErr;
      }
      // Here Command must be the only modifier, and the event is passed on even after a copy, so
      // handlers behind this one still see the key.
      if (ch == 'c' && mods == PPx::cmdKey && HasSelection(e)) CopyToClipboard(e);
      return PPx::eventNotHandledErr;
    }

    case ev::kClassWindow: {
      if (event->GetKind() != ev::kWindowCursorChange) return PPx::eventNotHandledErr;
      PPx::QDPoint p;
      uint32_t mods = 0;
      if (event->GetParameter(param::kMouseLocation, type::kQDPoint, p) != PPx::noErr ||
          event->GetParameter(param::kKeyModifiers, type::kUInt32, mods) != PPx::noErr)
        return PPx::eventNotHandledErr;
      // Window coordinates are the port's local ones here.
      if (!PPx::PtInRect(p, st->fRTextOutline)) return PPx::eventNotHandledErr;
      // The subclass hook comes first, so a special cursor such as the one over a link wins. Only
      // when it declines does the general choice follow, with the arrow as the last resort.
      if (view.GetVariant() == TndMLTEView::Variant::kChannelView &&
          view.HandleSetCursor(p) != PPx::eventNotHandledErr)
        return PPx::noErr;
      const std::optional<platform::ui::Cursor> c = view.HandleControlSetCursor(p, mods);
      view.ShowCursor(c.value_or(platform::ui::Cursor::kArrow));
      return PPx::noErr;
    }

    default:
      return PPx::eventNotHandledErr;
  }
}
