/*
 * Wraps a styled text object, the engine, in a view that behaves like a classic control.
 * Initialize builds the control state and the engine and installs one event handler on two
 * targets; that handler, in tnd_mlte_events.cc, calls back into the view for focus, clicks,
 * cursors and the menu. Text and style calls work on the engine's storage, and most of them need
 * Initialize first, because they throw without a state. The default font and the initialized flag
 * are shared by all views of the class.
 */
#include "player/channels/component_common/tnd_mlte_view.h"

#include <cmath>
#include <cstring>

#include "player/channels/component_common/txn_object.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/window.h"

using component_common::TxnObject;
using PPx::OSStatus;
using platform::ui::TextAttributes;

// The sizes must match the definitions in tnd_mlte_events.cc.
extern const PPx::EventTypeSpec gYASTControlEvents[14];
extern const PPx::EventTypeSpec gYASTControlWindowEvents[3];

namespace {

// Same codes as in the event handler, which interprets them; a change on one side alone would make
// the setting fail.
constexpr uint32_t kTagReadOnly = PPx::FourCC("rdpm");
constexpr uint32_t kTagDragAndDrop = PPx::FourCC("ddad");
constexpr uint32_t kAttrFontName = PPx::FourCC("fntn");
constexpr uint32_t kAttrSize = PPx::FourCC("size");
constexpr uint32_t kAttrStyle = PPx::FourCC("face");
constexpr uint32_t kAttrColour = PPx::FourCC("klor");
// Bits that can be combined: 5 means bold and underlined.
constexpr uint8_t kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4;

// Class-wide values of the bundle's views.
unsigned char sDefaultFont[256];
bool sSystemIsInitialized = false;

// The family a length-prefixed name stands for; the platform's own name
// for its user-interface font maps to the text view's default family.
std::string FamilyForFontName(const unsigned char* name) {
  // The first byte holds the length and the characters start at the second, so no terminating zero
  // is looked for.
  const std::string n(reinterpret_cast<const char*>(name) + 1, name[0]);
  if (n == "System font") return TextAttributes{}.family;
  return n;
}

// sDefaultFont's family, kept with it: every append uses it.
// A function-local object, so the static initialiser below finds it built
// and an unloaded bundle leaves nothing behind.
std::string& DefaultFamily() {
  static std::string family;
  return family;
}

void InitDefaultFont() {
  std::memset(sDefaultFont, 0, sizeof sDefaultFont);
  static const char kName[] = "System font";
  // The array size counts the terminating zero: 12 - 1 gives a length byte of 11, the number of
  // characters in the name.
  sDefaultFont[0] = sizeof kName - 1;
  std::memcpy(sDefaultFont + 1, kName, sizeof kName - 1);
  DefaultFamily() = FamilyForFontName(sDefaultFont);
}

// Its constructor runs during static initialization, so the default font is in place before
// ordinary code creates a view.
struct DefaultFontInit {
  DefaultFontInit() { InitDefaultFont(); }
} sDefaultFontInit;

// Applies one tagged value to a set of attributes. It returns false and leaves them unchanged for
// an unknown tag, a null pointer where data is needed, or a size of 0.
bool ApplyAttribute(const TXNTypeAttributes& a, TextAttributes& t) {
  switch (a.tag) {
    case kAttrFontName: {
      if (a.data.dataPtr == nullptr) return false;
      // The engine copies 256 bytes; names are at most 255 characters.
      unsigned char buf[256];
      // Reads the full 256 bytes whatever the length byte says, so the pointer must lead to a
      // buffer of that size; SetFontName pads its copy for this reason.
      std::memcpy(buf, a.data.dataPtr, sizeof buf);
      t.family = FamilyForFontName(buf);
      return true;
    }
    case kAttrSize:
      if (a.data.dataValue == 0) return false;
      t.size = double(a.data.dataValue);
      return true;
    case kAttrStyle:
      // The value replaces the whole style: a bit that is not set switches that style off. Passing
      // 2 to bold text leaves it italic only.
      t.bold = (a.data.dataValue & kStyleBold) != 0;
      t.italic = (a.data.dataValue & kStyleItalic) != 0;
      t.underline = (a.data.dataValue & kStyleUnderline) != 0;
      return true;
    case kAttrColour: {
      if (a.data.dataPtr == nullptr) return false;
      const auto* c = static_cast<const PPx::RGBColor*>(a.data.dataPtr);
      t.color = platform::gfx::Color::FromRgb16(c->red, c->green, c->blue);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// The positions matter: Copy is 0, the separator 1 and Select All 2, and
// DoControlContextualMenuClick uses these numbers directly.
TndMLTEView::TndMLTEView() : menu_(std::make_unique<platform::ui::Menu>()) {
  menu_->AddItem("Copy");
  menu_->AddSeparator();
  menu_->AddItem("Select All");
}

TndMLTEView::~TndMLTEView() { ReleaseState(); }

// Serves both destruction and a repeated creation. The handlers hold a raw pointer to the state,
// so they are removed while it still exists, and the scroll pointer is cleared because it pointed
// at the engine.
void TndMLTEView::ReleaseState() {
  if (state_) {
    if (state_->fWindowEvents) WindowEventTarget().Remove(state_->fWindowEvents);
    if (state_->fControlEvents) SysEventTarget().Remove(state_->fControlEvents);
  }
  engine_.reset();  // leaves the tree
  state_.reset();
  scroll_bar_ = nullptr;
}

void TndMLTEView::Initialize(PPx::View* super, const PPx::CGRect& frame, bool visible,
                             bool enabled, unsigned long features) {
  Initialize(static_cast<platform::ui::View*>(super), frame, visible, enabled, features);
}

// The caller's feature bits are ignored in favour of the class's own. The base call has to come
// first, since creating the control reads the frame, the superview and the window.
void TndMLTEView::Initialize(platform::ui::View* super, const PPx::CGRect& frame, bool visible,
                             bool enabled, unsigned long) {
  BaseView::Initialize(super, frame, visible, enabled, kFeatures);
  if (!sSystemIsInitialized) {
    InitializeSystem(0, nullptr, 0);
  }
  CreateYASTControl();
  FinishCreateSelf();
}

void TndMLTEView::InitializeSystem(unsigned long, const TXNMacOSPreferredFontDescription*,
                                   unsigned long) {
  // The view tree's text needs no process set-up; the flag keeps the
  // once-only contract visible.
  sSystemIsInitialized = true;
}

bool TndMLTEView::IsSystemInitialized() { return sSystemIsInitialized; }

void TndMLTEView::ResetClassStateForTesting() {
  InitDefaultFont();
  sSystemIsInitialized = false;
}

OSStatus TndMLTEView::CreateYASTControl() {
  ReleaseState();
  auto state = std::make_unique<YASTControlState>();
  state->fControl = this;
  state->fWindow = window();
  state->fGrafPtr = window();
  state->fOwner = this;
  // Replaces a command ID of zero by 1 and keeps one that was set before.
  if (GetCommandID() == 0) SetCommandID(1);

  // The control rectangles are held in window coordinates; without a superview the frame is taken
  // as it stands.
  const PPx::QDRect bounds = ToQDRect(superview() ? superview()->ConvertRectToWindow(frame())
                                                  : frame());
  // Must precede the bounds calculation, which throws when no state is in place.
  state_ = std::move(state);
  YASTControlCalculateBounds(&bounds);

  engine_ = std::make_unique<TxnObject>();
  engine_->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  engine_->SetReadOnly(false);
  engine_->SetShowsScrollBar(true);
  engine_->SetKeepsEndVisible(true);
  engine_->SetBackgroundColor(platform::gfx::Color::FromRgb16(0xFFFF, 0xFFFF, 0xFFFF));
  engine_->SetInsets({2, 3, 2, 1});
  AddSubview(engine_.get());
  ApplyEngineFrame();
  // Set before the handlers are installed, because the handler ignores events while this pointer
  // is null.
  state_->fTXNObject = engine_.get();
  state_->fTXNFrame = 1;

  state_->fControlEvents =
      SysEventTarget().Install(YASTControlCarbonEventHandler, gYASTControlEvents, state_.get());
  state_->fWindowEvents = WindowEventTarget().Install(YASTControlCarbonEventHandler,
                                                      gYASTControlWindowEvents, state_.get());
  // Needs the engine, and brings its active flag in line with the state's starting values.
  SetTextActivation(state_->fIsActive && state_->fIsFocused);
  // The engine does its own scrolling, so this is a second, non-owning pointer to it. A null value
  // makes the scroll calls answer 0 or do nothing.
  scroll_bar_ = engine_.get();
  return PPx::noErr;
}

// Throws the plain int 0 and not an OSError, so a handler for OSError does not catch a call made
// before Initialize.
YASTControlState& TndMLTEView::RequireState() const {
  if (!state_) throw 0;
  return *state_;
}

platform::ui::StyledTextView* TndMLTEView::GetTextView() const { return engine_.get(); }

void TndMLTEView::ApplyEngineFrame() {
  if (engine_) engine_->SetFrame(GetLocalFrame());
}

void TndMLTEView::SetText(PPx::CFStringRef text) {
  RequireState();
  // Read-only text is reported by an exception here, whereas AppendString returns the same code as
  // its result.
  if (engine_->IsReadOnly()) throw PPx::OSError(kTxnReadOnlyErr, "TXNSetData failed", "SetText");
  auto& s = engine_->storage();
  TextAttributes a = engine_->default_attributes();
  a.family = DefaultFamily();
  // Replaces everything with a single style, the engine's default with the class's default family.
  // A null text empties the view.
  s.Replace(0, s.length(), text ? std::u16string_view(text->units()) : std::u16string_view(), a);
}

PPx::CFString TndMLTEView::GetText() const {
  // Before Initialize this gives an empty string instead of throwing.
  if (!engine_) return PPx::CFString();
  return PPx::CFString(engine_->storage().text());
}

PPx::OSErr TndMLTEView::AppendString(PPx::CFStringRef text, long* size, unsigned char* style,
                                     PPx::RGBColor* colour) {
  RequireState();
  auto& s = engine_->storage();
  // Nothing here reads the whole text back: appending stays flat.
  if (text == nullptr || text->IsEmpty()) return PPx::noErr;
  if (engine_->IsReadOnly()) return kTxnReadOnlyErr;
  // Inserted text takes the style at the end of the text (the last run's);
  // the default font and each attribute given then replace their part.
  TextAttributes a = s.runs().empty() ? engine_->default_attributes() : s.runs().back().attributes;
  // The family is reset on each append, so a font set on earlier text does not carry over, while
  // size, style and colour do unless they are given.
  a.family = DefaultFamily();
  const auto fail = [] {
    throw PPx::OSError(PPx::paramErr, "TXNSetTypeAttributes failed", "AppendString");
  };
  if (size) {
    TXNTypeAttributes t{kAttrSize, 4, {}};
    t.data.dataValue = static_cast<uint32_t>(*size);
    // A size of 0 is refused here, before the text is added, so a failed call leaves the contents
    // as they were.
    if (!ApplyAttribute(t, a)) fail();
  }
  if (style) {
    TXNTypeAttributes t{kAttrStyle, 1, {}};
    t.data.dataValue = *style;
    // The result can be ignored: this tag accepts any value, and the colour below was already
    // checked for null.
    ApplyAttribute(t, a);
  }
  if (colour) {
    TXNTypeAttributes t{kAttrColour, 6, {}};
    t.data.dataPtr = colour;
    ApplyAttribute(t, a);
  }
  s.Append(text->units(), a);
  return PPx::noErr;
}

void TndMLTEView::SetOneTypeAttribute(TXNTypeAttributes* attribute, unsigned long start,
                                      unsigned long end) {
  RequireState();
  auto& s = engine_->storage();
  size_t from = start, to = end;
  // Only start is compared with the selection marker; when it matches, end is ignored and both
  // limits come from the engine.
  if (start == kTxnUseCurrentSelection) {
    from = engine_->selection_start();
    to = engine_->selection_end();
  }
  // With 10 units of text, a start of 2 and the end marker cover 2 to 10. A start equal to the end
  // is allowed, a start beyond it is not.
  if (to == kTxnEndOffset) to = s.length();
  if (attribute == nullptr || from > to || to > s.length())
    throw PPx::OSError(kTxnInvalidRangeErr, "TXNSetTypeAttributes failed", "SetOneTypeAttribute");
  // Tries the attribute on a scratch copy, so an invalid one throws before any run of the text has
  // changed.
  TextAttributes probe;
  if (!ApplyAttribute(*attribute, probe))
    throw PPx::OSError(PPx::paramErr, "TXNSetTypeAttributes failed", "SetOneTypeAttribute");
  const TXNTypeAttributes attr = *attribute;
  s.ModifyAttributes(from, to, [&](TextAttributes& t) { ApplyAttribute(attr, t); });
}

void TndMLTEView::SetOneTypeAttributeForSelection(TXNTypeAttributes* attribute) {
  SetOneTypeAttribute(attribute, kTxnUseCurrentSelection, kTxnUseCurrentSelection);
}

void TndMLTEView::SetFontName(const unsigned char* name, unsigned long start, unsigned long end) {
  // Zero-filled to the full 256 bytes that ApplyAttribute reads. The copy takes the length byte
  // plus the characters, at most 255 + 1 = 256, so it fits. A null name becomes a name of length
  // 0.
  unsigned char buf[256] = {};
  if (name) std::memcpy(buf, name, std::min<size_t>(size_t(name[0]) + 1, sizeof buf));
  TXNTypeAttributes a{kAttrFontName, 256, {}};
  a.data.dataPtr = buf;
  SetOneTypeAttribute(&a, start, end);
}

// A size of 0 ends in the exception thrown by SetOneTypeAttribute.
void TndMLTEView::SetFontSize(long size, unsigned long start, unsigned long end) {
  TXNTypeAttributes a{kAttrSize, 4, {}};
  a.data.dataValue = static_cast<uint32_t>(size);
  SetOneTypeAttribute(&a, start, end);
}

void TndMLTEView::SetFontStyle(unsigned char style, unsigned long start, unsigned long end) {
  TXNTypeAttributes a{kAttrStyle, 1, {}};
  a.data.dataValue = style;
  SetOneTypeAttribute(&a, start, end);
}

void TndMLTEView::SetFontColor(const PPx::RGBColor& colour, unsigned long start,
                               unsigned long end) {
  TXNTypeAttributes a{kAttrColour, 6, {}};
  a.data.dataPtr = &colour;
  SetOneTypeAttribute(&a, start, end);
}

// The one place that turns control tags into engine settings, shared by the event handler and the
// members below. It reports an unknown tag by paramErr and leaves it to the caller whether to
// throw.
OSStatus TndMLTEView::SetEngineControl(TxnObject& e, uint32_t tag, TXNControlData v) {
  switch (tag) {
    case TxnObject::kIOPrivileges: e.SetReadOnly(v.uValue != 0); return PPx::noErr;
    case TxnObject::kDrag: e.drag_off = v.uValue != 0; return PPx::noErr;
    case TxnObject::kFontSubstitution: e.font_substitution = v.uValue != 0; return PPx::noErr;
    case TxnObject::kTabSettings:
      // The value is narrowed to 16 bits before use, so the stored width and the applied one
      // agree.
      e.tab_width = int16_t(v.sValue);
      e.SetTabWidth(e.tab_width);
      return PPx::noErr;
    case TxnObject::kMargins: {
      if (v.pointer == nullptr) return PPx::paramErr;
      const auto* m = static_cast<const TXNMargins*>(v.pointer);
      e.SetInsets({double(m->top), double(m->left), double(m->bottom), double(m->right)});
      return PPx::noErr;
    }
    case TxnObject::kDrawingContext:
      // Only the pointer is stored, so the context must outlive its use or be replaced by null.
      e.drawing_context = static_cast<platform::gfx::Context*>(v.pointer);
      return PPx::noErr;
    default:
      return PPx::paramErr;
  }
}

void TndMLTEView::SetOneControlTag(unsigned long tag, TXNControlData value) {
  RequireState();
  const OSStatus st = SetEngineControl(*engine_, uint32_t(tag), value);
  // Turns the result code into an exception, unlike SetCGContext and SetFontMatching, which return
  // it.
  if (st != PPx::noErr)
    throw PPx::OSError(st, "TXNSetTXNObjectControls failed", "SetOneControlTag");
}

OSStatus TndMLTEView::SetCGContext(platform::gfx::Context* context) {
  RequireState();
  TXNControlData d;
  d.pointer = context;
  return SetEngineControl(*engine_, TxnObject::kDrawingContext, d);
}

OSStatus TndMLTEView::SetFontMatching(unsigned char on) {
  RequireState();
  TXNControlData d;
  d.uValue = on;
  return SetEngineControl(*engine_, TxnObject::kFontSubstitution, d);
}

OSStatus TndMLTEView::SetReadOnly(unsigned char on) {
  // Containers flip this around every append: the handler's tag step runs
  // directly instead of through a built event.
  if (state_) YASTControlSetData(*state_, kTagReadOnly, &on, 1);
  else SetControlData(0, kTagReadOnly, 1, &on);
  return PPx::noErr;
}

OSStatus TndMLTEView::DisableDragAndDrop(unsigned char on) {
  SetControlData(0, kTagDragAndDrop, 1, &on);
  return PPx::noErr;
}

void TndMLTEView::SetTextActivation(unsigned char on) {
  YASTControlState& st = RequireState();
  const bool want = on != 0;
  // Repeated calls with the same value stop here and leave the engine's flags alone.
  if (want == st.fTextActive) return;
  st.fTextActive = want;
  engine_->engine_active = want;
  // The engine's focus follows the activation only while the control holds the focus; an unfocused
  // control must not gain it by being activated.
  if (st.fIsFocused) engine_->engine_focused = want;
}

PPx::OSErr TndMLTEView::ClearAll() {
  // Editing is opened for the deletion and closed at the end, so the view is read-only afterwards
  // whatever it was before. Code that goes on to append has to switch it off again.
  SetReadOnly(0);
  if (state_) {
    engine_->SelectAll();
    // Deleting everything: the text view drops its layout in one go.
    engine_->Clear();
  }
  SetNeedsDisplay();
  SetReadOnly(1);
  return PPx::noErr;
}

void TndMLTEView::GetScrollBarPos(long& out) {
  out = scroll_bar_ ? std::lround(engine_->ScrollValue()) : 0;
}

long TndMLTEView::GetMaxScrollBar() {
  return scroll_bar_ ? std::lround(engine_->MaxScrollValue()) : 0;
}

void TndMLTEView::SetScrollBarPos(long offset) {
  // With a maximum of 100, a position of 40 and a request for 130, the request becomes 100 and the
  // engine is moved by 60, since it takes a distance and not a position.
  const long max = GetMaxScrollBar();
  if (offset > max) offset = max;
  if (!scroll_bar_) return;
  long current = 0;
  GetScrollBarPos(current);
  engine_->ScrollBy(double(offset - current));
  SetNeedsDisplay();
}

void TndMLTEView::UpdateScrollPosition() {
  long current = 0;
  GetScrollBarPos(current);
  const long end = scroll_bar_ ? std::lround(engine_->EndScrollValue()) : 0;
  // A view resting at the end is saved as a marker, not a number. If it stood at 80 of 80 and the
  // text then grows to 120, restoring goes to the new end; a reader at 30 returns to 30.
  saved_scroll_ = current == end || current == GetMaxScrollBar() ? MAX_SCROLLPOSITION : current;
}

void TndMLTEView::RestoreScrollPosition() {
  // At the end: where the view keeps a reader (the last message's first
  // line when it is taller than the view).
  if (saved_scroll_ == MAX_SCROLLPOSITION && scroll_bar_) {
    engine_->ScrollToEnd();
    SetNeedsDisplay();
    return;
  }
  SetScrollBarPos(saved_scroll_);
}

void TndMLTEView::MarkItemStart() {
  if (engine_) engine_->MarkItemStart();
}

// Compares the wanted outline with the one last requested and asks for a redraw only on a change.
// The drawing itself happens in the control's draw event, which reads fFocusDrawState.
void TndMLTEView::RedrawFocusOutline() {
  YASTControlState& st = RequireState();
  if (st.fDrawFocusBox) {
    const bool want = st.fIsActive && st.fIsFocused;
    if (want != st.fFocusDrawState) {
      st.fFocusDrawState = want;
      SetNeedsDisplay();
    }
  } else if (st.fFocusDrawState) {
    st.fFocusDrawState = false;
    SetNeedsDisplay();
  }
}

void TndMLTEView::YASTControlCalculateBounds(const PPx::QDRect* bounds) {
  YASTControlState& st = RequireState();
  if (bounds == nullptr) return;
  // All the rectangles are the same here. Hit tests read the text area and cursor changes the
  // outline, so both must be refreshed whenever the view moves.
  st.fRTextOutline = st.fRTextArea = st.fRFocusOutline = st.fRTextOutlineRegion = *bounds;
  st.fTextBackgroundRgn = st.fRTextOutlineRegion;
}

void TndMLTEView::SetDefaultFontName(const unsigned char* name) {
  if (name == nullptr) return;
  // Up to and including the terminating zero byte, at most the buffer.
  size_t n = 0;
  while (n < sizeof sDefaultFont && name[n] != 0) ++n;
  // Counts the zero byte too if there was room for it. For the bytes 3, A, b, c, 0 the loop stops
  // at 4 and five bytes are copied.
  if (n < sizeof sDefaultFont) ++n;
  // Wipes the old name first, so a shorter name leaves no tail of a longer one behind.
  std::memset(sDefaultFont, 0, sizeof sDefaultFont);
  std::memcpy(sDefaultFont, name, n);
  DefaultFamily() = FamilyForFontName(sDefaultFont);
}

// Returns the shared buffer itself, so its contents change with the next SetDefaultFontName.
const unsigned char* TndMLTEView::GetDefaultFontName() { return sDefaultFont; }

OSStatus TndMLTEView::DoControlBoundsChanged(PPx::SysCarbonEvent& event, PPx::ControlRef control,
                                             uint32_t attrs, const PPx::CGRect& old_bounds,
                                             const PPx::CGRect& new_bounds) {
  PPx::QDRect r;
  // Without a state or without the bounds in the event nothing is recalculated, but the base class
  // is still told of the change.
  if (state_ && event.GetParameter(PPx::param::kCurrentBounds, PPx::type::kQDRect, r) == PPx::noErr) {
    YASTControlCalculateBounds(&r);
    ApplyEngineFrame();
  }
  return BaseView::DoControlBoundsChanged(event, control, attrs, old_bounds, new_bounds);
}

void TndMLTEView::AdaptToSuperFrameSize(const PPx::CGRect& old_super_frame,
                                        const PPx::CGRect& new_super_frame) {
  // The base call moves the frame, and the rectangles below are computed from the new one, so this
  // order must stay.
  BaseView::AdaptToSuperFrameSize(old_super_frame, new_super_frame);
  if (!state_) return;
  // The rectangles are kept in window coordinates, as hit tests use them.
  const PPx::QDRect r = ToQDRect(superview() ? superview()->ConvertRectToWindow(frame()) : frame());
  YASTControlCalculateBounds(&r);
  ApplyEngineFrame();
  // Its own area: where its frame moved from, the frame change asked
  // for already. The whole window here made every relayout of the
  // player's panels (a side panel's text growing) redraw every channel.
  SetNeedsDisplay();
}

// Default answer of the click hook: it declines, so the event handler gives the click to the
// engine. A subclass overrides it to claim clicks, and the cursor hook below works the same way.
OSStatus TndMLTEView::HandleMosueClick(PPx::EventRef) { return PPx::eventNotHandledErr; }

OSStatus TndMLTEView::HandleSetCursor(PPx::QDPoint&) { return PPx::eventNotHandledErr; }

OSStatus TndMLTEView::DoControlContextualMenuClick(PPx::EventRef event, PPx::ControlRef,
                                                   const PPx::CGPoint&) {
  RequireState();
  PPx::QDPoint where;
  if (event) event->GetParameter(PPx::param::kMouseLocation, PPx::type::kQDPoint, where);
  // Copy needs a selection. Item states are set anew each time, right before the menu opens,
  // because the selection and the text may have changed since.
  menu_->SetItemEnabled(0, engine_->selection_start() != engine_->selection_end());
  // In the player text view this item stays enabled even for empty text.
  menu_->SetItemEnabled(2, variant_ == Variant::kPlayerTextView || engine_->storage().length() != 0);
  const int chosen = menu_->PopUp(window(), {double(where.h), double(where.v)}, 0);
  // Any other result, such as the separator's number, changes nothing.
  if (chosen == 2) {
    engine_->SelectAll();
    SetNeedsDisplay();
  } else if (chosen == 0) {
    platform::ui::Clipboard::Get().Clear();
    engine_->CopySelection();  // the clipboard publishes what it gets
  }
  return PPx::noErr;
}

platform::ui::View* TndMLTEView::HitTest(platform::gfx::Point point) {
  platform::ui::View* hit = BaseView::HitTest(point);
  // A hit on the engine is reported as a hit on this view. Mouse events therefore reach the view's
  // own handling, which decides about focus and link clicks before EngineClick hands them down.
  // Other hits pass unchanged.
  return hit == engine_.get() && hit != nullptr ? this : hit;
}

void TndMLTEView::EngineClick(const platform::ui::MouseEvent& e) {
  if (!engine_) return;
  // Remembers that the engine received the press, so the drags and the release that follow go to
  // it as well. A press claimed by a subclass never sets this, and its release goes to the base
  // class.
  mouse_in_engine_ = true;
  engine_->MouseDown(e);
  SetNeedsDisplay();
}

bool TndMLTEView::MouseDragged(const platform::ui::MouseEvent& e) {
  if (!mouse_in_engine_ || !engine_) return BaseView::MouseDragged(e);
  engine_->MouseDragged(e);
  SetNeedsDisplay();
  return true;
}

bool TndMLTEView::MouseUp(const platform::ui::MouseEvent& e) {
  if (!mouse_in_engine_ || !engine_) return BaseView::MouseUp(e);
  // The release ends the sequence; later drags go to the base class until the next EngineClick.
  mouse_in_engine_ = false;
  engine_->MouseUp(e);
  SetNeedsDisplay();
  return true;
}

bool TndMLTEView::ScrollWheel(const platform::ui::ScrollEvent& e) {
  if (!engine_) return false;
  const bool handled = engine_->ScrollWheel(e);
  // An event the engine did not use is reported back as unhandled and costs no redraw.
  if (handled) SetNeedsDisplay();
  return handled;
}

std::optional<platform::ui::Cursor> TndMLTEView::CursorAt(platform::gfx::Point point) {
  return BaseView::CursorAt(point);
}
