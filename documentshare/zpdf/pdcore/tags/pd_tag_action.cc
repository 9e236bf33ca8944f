/*
 * Implements four interactive controls: image button, text button, hyperlink and check box.
 * Property calls and mouse events change a control's flags and are turned into numbered messages,
 * which go through Send with the control's id in front and then through Notify to the tag. The
 * base class holds the id, the visible and enabled flags and a block of saved bytes that is sent
 * when a highlight ends. Hidden controls ignore events, and OnEvent returns true only for a click.
 * The cursor reset goes past the tag, as a global message.
 */
#include "documentshare/zpdf/pdcore/tags/pd_tag_action.h"

#include <cwchar>
#include <cwctype>

#include "documentshare/zpdf/pdcore/model/pd_doc.h"

namespace {

// The viewer's cursor reset (internal code of its message).
constexpr int kCursorReset = 65281;

bool EndsWithNoCase(const std::wstring& s, const wchar_t* tail) {
  const size_t n = std::wcslen(tail);
  // The size is checked first, since the subtraction would wrap round for a string shorter than
  // the tail.
  return s.size() >= n && wcscasecmp(s.c_str() + (s.size() - n), tail) == 0;
}

// Text options pass a pointer to a zero-terminated wide string in value. For on/off options only
// null or not null counts, and nothing is read through the pointer.
const wchar_t* TextOf(void* value) { return static_cast<const wchar_t*>(value); }

bool NonEmpty(void* value) { return value != nullptr && *TextOf(value) != 0; }

}  // namespace

bool CPDTagAction::Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) {
  // Without a tag the message is dropped and the result is false.
  return m_pTag != nullptr && m_pTag->Notify(code, a, b, c);
}

// ---- common state --------------------------------------------------------------------

bool CPDQsControl::Accepts(const wchar_t* name, PDQsOption option) const {
  // A null name addresses a control whatever its id, but only to enable or disable it; other
  // options need the name.
  if (name == nullptr) return option == PDQS_ENABLED;
  return Names(name);
}

bool CPDQsControl::Names(const wchar_t* name) const {
  // Ids compare without case. A control with an empty id matches no name, not even an empty one.
  return name != nullptr && !m_strID.empty() && wcscasecmp(name, m_strID.c_str()) == 0;
}

bool CPDQsControl::Send(unsigned long code, unsigned long b, unsigned long c) {
  return Notify(code, Arg(m_strID.c_str()), b, c);
}

// Sends nothing if the flag does not change. Callers build state from 16 for pressed or hovered
// and, for a check box, 1 for checked.
void CPDQsControl::SetVisible(bool on, unsigned long state) {
  const unsigned char v = on ? 1 : 0;
  if (v == m_bVisible) return;
  m_bVisible = v;
  Send(2, v, state);
}

void CPDQsControl::ResetCursor() { CPDDoc::SendGlobalCallbackMessage(7, kCursorReset, 0, 0, nullptr); }

void CPDQsControl::SetEnabled(void* value) {
  const unsigned char on = value != nullptr ? 1 : 0;
  if (on == m_bEnabled) return;
  m_bEnabled = on;
  Send(1, on);
}

// The GetProperty methods make sure that out is not null before they call. False means that the
// option is not one of the two common flags.
bool CPDQsControl::GetFlag(PDQsOption option, void* out) const {
  if (option == PDQS_ENABLED) {
    WriteFlag(out, m_bEnabled);
  } else if (option == PDQS_VISIBLE) {
    WriteFlag(out, m_bVisible);
  } else {
    return false;
  }
  return true;
}

bool CPDQsControl::KeepSaved(unsigned long kind, const void* data, unsigned long size) {
  if (kind != 1) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Null data gives an empty block whatever size says, because no offset is added to a null
  // pointer. The bytes are copied, so the caller's buffer need not outlive the call.
  m_saved.assign(bytes, bytes != nullptr ? bytes + size : bytes);
  return true;
}

void CPDQsControl::SendSaved(unsigned long code) {
  // An empty block goes out as a null pointer with size 0.
  Send(code, Arg(m_saved.empty() ? nullptr : m_saved.data()), static_cast<unsigned long>(m_saved.size()));
}

// ---- image button ----------------------------------------------------------------------

void CPDQsImageButton::SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) {
  if (p1 != nullptr) {
    m_strID = p1;
    // Cuts a four-character suffix, so NEXT_IMG gives NEXT. An id of four characters or fewer
    // gives an empty short id.
    m_strShortID = m_strID.size() > 4 ? m_strID.substr(0, m_strID.size() - 4) : std::wstring();
  }
  if (p2 != nullptr) m_strLabel = p2;
  if (p3 != nullptr) m_strAction = p3;
}

void CPDQsImageButton::SetPressed(bool on) {
  // Message 7 carries 0 for pressed and 1 for released and is left out while disabled. Message 5
  // with the label, and 6 on release, go out either way.
  m_bPressed = on ? 1 : 0;
  if (on) {
    if (IsEnabled()) Send(7, 0);
    Send(5, Arg(m_strLabel.c_str()));
  } else {
    if (IsEnabled()) Send(7, 1);
    Send(6);
  }
}

bool CPDQsImageButton::SetProperty(const wchar_t* name, PDQsOption option, void* value) {
  if (!Accepts(name, option)) return false;
  switch (option) {
    case PDQS_ENABLED: SetEnabled(value); return true;
    case PDQS_VISIBLE: SetVisible(value != nullptr, IsPressed() ? 16 : 0); return true;
    case PDQS_LABEL:
      // A null or empty label is ignored, yet the call still counts as handled. The same goes for
      // a press on a hidden button below.
      if (NonEmpty(value)) m_strLabel = TextOf(value);
      return true;
    case PDQS_PRESSED:
      if (IsVisible()) SetPressed(value != nullptr);
      return true;
    default: return false;
  }
}

bool CPDQsImageButton::GetProperty(const wchar_t* name, PDQsOption option, void* out) {
  if (!Names(name) || out == nullptr) return false;
  switch (option) {
    // Hands out a pointer into the control's own string, which goes stale when the label changes.
    case PDQS_LABEL: *static_cast<const wchar_t**>(out) = m_strLabel.c_str(); return true;
    default: return GetFlag(option, out);
  }
}

bool CPDQsImageButton::OnEvent(unsigned long type, unsigned long, unsigned long kind) {
  if (!IsVisible()) return false;
  switch (type) {
    case kClick:
      // Neither message depends on the enabled flag, so a disabled button sends its action too.
      Send(6);
      Send(3, Arg(m_strAction.c_str()));
      return true;
    case kEnter:
      // With kind 1 the enabled state goes out and the label is left out; other kinds send the
      // label instead.
      if (kind == 1) Send(4, m_bEnabled);
      m_bPressed = 1;
      if (IsEnabled()) Send(7, 0);
      if (kind != 1) Send(5, Arg(m_strLabel.c_str()), kind);
      return false;
    case kLeave:
      // With kind 2 the button stays pressed and only message 4 goes out. Of the other kinds, 0
      // alone sends the released state.
      if (kind == 2) {
        Send(4, m_bEnabled);
        return false;
      }
      m_bPressed = 0;
      if (kind == 0 && IsEnabled()) Send(7, 1);
      Send(6);
      ResetCursor();
      return false;
    case kMove: Send(4, m_bEnabled); return false;
    default: return false;
  }
}

// ---- text button ------------------------------------------------------------------------

bool CPDQsTextButton::StringToColor(const wchar_t* text, tagPDColor* colour) {
  if (text == nullptr || colour == nullptr) return false;
  // The number is decimal with the first component in the low byte: 8388736 is 0x800080 and gives
  // 128, 0, 128. Text that is no number converts to 0, so the colour is all zero and the result
  // still true.
  const long long v = std::wcstoll(text, nullptr, 10);
  const auto u = static_cast<unsigned long long>(v);
  *colour = tagPDColor{static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>((u >> 8) & 0xFF),
                       static_cast<unsigned char>((u >> 16) & 0xFF)};
  return true;
}

void CPDQsTextButton::SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) {
  if (p1 != nullptr) {
    m_strID = p1;
    m_strShortID.clear();
    if (m_strID.size() > 4) {
      // Four characters are compared but five are cut, so that the T of TEXT2 goes too: NEXTTEXT2
      // gives NEXT, as NEXTTEXT does in the other branch. The size check above keeps size minus 5
      // from wrapping.
      if (EndsWithNoCase(m_strID, L"EXT2")) {
        m_strShortID = m_strID.substr(0, m_strID.size() - 5);
      } else if (EndsWithNoCase(m_strID, L"TEXT")) {
        m_strShortID = m_strID.substr(0, m_strID.size() - 4);
      }
    }
  }
  if (p2 != nullptr) {
    m_strHighlight = p2;
    // Recorded apart from the string, so an empty string still counts as given.
    m_bHasHighlight = true;
  }
  if (p3 != nullptr) {
    m_strDefault = p3;
    m_bHasDefault = true;
  }
}

void CPDQsTextButton::Highlight() {
  if (!IsEnabled() || !HasHighlight()) return;
  StringToColor(m_strHighlight.c_str(), &m_colour);
  // The colour is a member, so the address sent does not point at a local that dies with this
  // call.
  Send(8, Arg(&m_colour), 0);
}

bool CPDQsTextButton::SetProperty(const wchar_t* name, PDQsOption option, void* value) {
  if (!Accepts(name, option)) return false;
  switch (option) {
    case PDQS_ENABLED: {
      // The colour message goes out before the flag flips, so IsEnabled still tells the old state:
      // 9 when being disabled, 17 when being enabled. Without a default colour the saved bytes are
      // sent, and only on disabling.
      const unsigned char on = value != nullptr ? 1 : 0;
      if (on == m_bEnabled) return true;
      if (GetDefColor(&m_colour)) {
        Send(IsEnabled() ? 9 : 17, Arg(&m_colour), 1);
      } else if (IsEnabled()) {
        SendSaved(9);
      }
      m_bEnabled = on;
      Send(1, on);
      return true;
    }
    case PDQS_VISIBLE: SetVisible(value != nullptr, IsPressed() ? 16 : 0); return true;
    case PDQS_PRESSED:
      if (!IsVisible()) return true;
      if (value != nullptr) {
        m_bPressed = 1;
        Highlight();
      } else {
        m_bPressed = 0;
        // Takes the highlight back by sending the saved bytes under the same message 8. The
        // pressed flag is cleared even when the button is disabled.
        if (IsEnabled()) SendSaved(8);
      }
      return true;
    default: return false;
  }
}

bool CPDQsTextButton::GetProperty(const wchar_t* name, PDQsOption option, void* out) {
  return Names(name) && out != nullptr && GetFlag(option, out);
}

bool CPDQsTextButton::OnEvent(unsigned long type, unsigned long, unsigned long kind) {
  if (!IsVisible()) return false;
  switch (type) {
    // Without a default string the click is still reported, with a null argument.
    case kClick: Send(3, Arg(HasDefault() ? m_strDefault.c_str() : nullptr)); return true;
    case kEnter:
      if (kind == 1) Send(4, m_bEnabled);
      m_bPressed = 1;
      Highlight();
      return false;
    case kLeave:
      if (kind == 2) {
        Send(4, m_bEnabled);
        return false;
      }
      m_bPressed = 0;
      // Kind 1 also clears the pressed flag and resets the cursor, but leaves the colour as it is.
      if (kind == 0 && IsEnabled()) SendSaved(8);
      ResetCursor();
      return false;
    case kMove: Send(4, m_bEnabled); return false;
    default: return false;
  }
}

// ---- hyperlink ---------------------------------------------------------------------------

void CPDQsHyperLink::SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) {
  if (p1 != nullptr) m_strID = p1;
  if (p2 != nullptr) m_strText = p2;
  // With no third value the text doubles as the link. A later call with only a new text therefore
  // replaces the link too, while PDQS_TEXT in SetProperty changes the text alone.
  if (p3 != nullptr) {
    m_strLink = p3;
  } else if (p2 != nullptr) {
    m_strLink = p2;
  }
}

bool CPDQsHyperLink::SetProperty(const wchar_t* name, PDQsOption option, void* value) {
  if (!Accepts(name, option)) return false;
  switch (option) {
    case PDQS_ENABLED: SetEnabled(value); return true;
    case PDQS_VISIBLE: SetVisible(value != nullptr, IsPressed() ? 16 : 0); return true;
    case PDQS_TEXT:
      if (NonEmpty(value)) m_strText = TextOf(value);
      return true;
    default: return false;
  }
}

bool CPDQsHyperLink::GetProperty(const wchar_t* name, PDQsOption option, void* out) {
  if (!Names(name) || out == nullptr) return false;
  switch (option) {
    case PDQS_TEXT: *static_cast<const wchar_t**>(out) = m_strText.c_str(); return true;
    default: return GetFlag(option, out);
  }
}

bool CPDQsHyperLink::OnEvent(unsigned long type, unsigned long, unsigned long kind) {
  if (!IsVisible()) return false;
  switch (type) {
    case kClick:
      // A disabled link skips the colour but still sends its target. The clicked colour goes out
      // with 1 as last argument, the hover colour below with 0.
      if (IsEnabled()) {
        m_colour = tagPDColor{128, 0, 128};
        Send(9, Arg(&m_colour), 1);
      }
      Send(6);
      Send(3, Arg(m_strLink.c_str()));
      return true;
    case kEnter:
      m_bPressed = 1;
      if (IsEnabled()) {
        m_colour = tagPDColor{0, 0, 255};
        Send(9, Arg(&m_colour), 0);
      }
      Send(5, Arg(m_strLink.c_str()), kind);
      return false;
    case kLeave:
      m_bPressed = 0;
      // Sends the saved bytes in place of the hover colour, for kind 0 only. Kind 2 has no early
      // return here, unlike in the buttons.
      if (kind == 0 && IsEnabled()) SendSaved(9);
      Send(6);
      ResetCursor();
      return false;
    case kMove: Send(4, m_bEnabled); return false;
    default: return false;
  }
}

// ---- check box ----------------------------------------------------------------------------

void CPDQsCheckBox::SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t*) {
  if (p1 != nullptr) m_strID = p1;
  // CHECKED in upper or lower case ticks the box and any other text clears it; null leaves the
  // state as it is.
  if (p2 != nullptr) m_bChecked = wcscasecmp(p2, L"CHECKED") == 0 ? 1 : 0;
}

bool CPDQsCheckBox::SetProperty(const wchar_t* name, PDQsOption option, void* value) {
  if (!Accepts(name, option)) return false;
  switch (option) {
    case PDQS_ENABLED: {
      const unsigned char on = value != nullptr ? 1 : 0;
      if (on == m_bEnabled) return true;
      m_colour = tagPDColor{0, 102, 206};
      // Sent before the flag flips, so 20 goes with disabling and 19 with enabling.
      Send(IsEnabled() ? 20 : 19, Arg(&m_colour), 1);
      m_bEnabled = on;
      Send(1, on);
      return true;
    }
    case PDQS_CHECKED:
      // Sent even if the state is the same as before, unlike a change of the enabled or visible
      // flag.
      m_bChecked = value != nullptr ? 1 : 0;
      Send(16, m_bChecked);
      return true;
    // Checked adds 1 and hovered 16, so a box with both sends 17.
    case PDQS_VISIBLE: SetVisible(value != nullptr, (IsChecked() ? 1 : 0) + (IsHovered() ? 16 : 0)); return true;
    default: return false;
  }
}

bool CPDQsCheckBox::GetProperty(const wchar_t* name, PDQsOption option, void* out) {
  if (!Names(name) || out == nullptr) return false;
  switch (option) {
    case PDQS_CHECKED: WriteFlag(out, m_bChecked); return true;
    default: return GetFlag(option, out);
  }
}

bool CPDQsCheckBox::OnEvent(unsigned long type, unsigned long, unsigned long) {
  if (!IsVisible()) return false;
  switch (type) {
    case kClick:
      if (IsEnabled()) {
        // The toggle comes before message 3, so an enabled box reports its new state there.
        m_bChecked = m_bChecked != 0 ? 0 : 1;
        Send(16, m_bChecked);
      }
      // A disabled box still reports its state, unchanged.
      Send(3, m_bChecked);
      return true;
    // Hovering sends no message; the flag shows up later in the state value passed to SetVisible.
    case kEnter: m_bHovered = 1; return false;
    case kLeave: m_bHovered = 0; return false;
    default: return false;
  }
}
