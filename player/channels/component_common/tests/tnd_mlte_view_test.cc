/*
 * Drives a TndMLTEView inside a window without a user: text goes in through its methods, while
 * control data, commands, keys and clicks arrive as events sent to its event targets or dispatched
 * by the window. The results are read back from the text view's storage, the state record, the
 * clipboard, recorded drawing operations or pixels. The fixture resets the state shared by the
 * whole process before a test, so the tests do not depend on their order. Its Append helper leaves
 * the view read-only, which is why many tests switch that off before they edit. The last test
 * repeats the key, focus and menu checks for a second variant that answers differently.
 */
#include "player/channels/component_common/tnd_mlte_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outside/kqppx/window.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/window.h"

namespace {

using PPx::CFString;
using PPx::FourCC;
using PPx::OSStatus;
using PPx::SysCarbonEvent;
using platform::ui::KeyEvent;
using platform::ui::MouseEvent;
namespace ev = PPx::ev;
namespace param = PPx::param;
namespace type = PPx::type;

// Holds one view that fills a 300 by 200 host, which in turn fills the window's content view, so
// view, host and window coordinates agree until a test resizes the host.
class MlteTest : public ::testing::Test {
 protected:
  // The measurer is installed before the window and the views exist, so text is laid out with
  // fixed widths from the start. Clipboard, menu and class state live outside the fixture and
  // would otherwise carry over from the test before.
  void SetUp() override {
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    platform::ui::Clipboard::ResetForTesting();
    platform::ui::Menu::ResetForTesting();
    TndMLTEView::ResetClassStateForTesting();
    window_ = PPx::Window::Create({300, 200});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 300, 200), true, true);
    view_ = std::make_unique<TndMLTEView>();
    view_->Initialize(&host_, host_.GetLocalFrame(), true, true, 0);
  }
  // The view goes first, while its host, its window and the measurer are still there. The current
  // measurer is a pointer to a member of this fixture, so it is cleared before that member dies.
  void TearDown() override {
    view_.reset();
    platform::ui::Menu::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }

  // Lifts the read-only state for the call, because the engine refuses text under it, and sets it
  // again afterwards. Style and colour are passed even when defaulted, so a plain Append gives
  // plain black text instead of taking on the style of the run before it.
  void Append(const std::string& utf8, unsigned char style = 0, PPx::RGBColor colour = {}) {
    const CFString s = CFString::FromUtf8(utf8);
    view_->SetReadOnly(0);
    ASSERT_EQ(view_->AppendString(&s, nullptr, &style, &colour), 0);
    view_->SetReadOnly(1);
  }
  const platform::ui::StyledText& Text() { return view_->GetTextView()->storage(); }

  // Sends the event a control gets when a data tag is set, so size checks and status codes are
  // those of the view's own handler. The parameter takes a plain void pointer, hence the
  // const_cast.
  OSStatus SetData(uint32_t tag, const void* data, int32_t size) {
    SysCarbonEvent e(ev::kClassControl, ev::kControlSetData);
    e.SetParameter(param::kDataTag, type::kEnumeration, tag);
    e.SetParameter(param::kDataBuffer, type::kPtr, const_cast<void*>(data));
    e.SetParameter(param::kDataSize, type::kSInt32, size);
    return view_->SysEventTarget().Send(e);
  }
  // Gives the status; *written is 'cdbs' afterwards.
  OSStatus GetData(uint32_t tag, void* data, int32_t size, int32_t* written) {
    SysCarbonEvent e(ev::kClassControl, ev::kControlGetData);
    e.SetParameter(param::kDataTag, type::kEnumeration, tag);
    e.SetParameter(param::kDataBuffer, type::kPtr, data);
    e.SetParameter(param::kDataSize, type::kSInt32, size);
    const OSStatus st = view_->SysEventTarget().Send(e);
    // The size parameter works both ways: it carries the buffer's capacity in and the number of
    // bytes out, so it is read from the same event after sending.
    e.GetParameter(param::kDataSize, type::kSInt32, *written);
    return st;
  }
  // Menu and item index matter for status updates, where the handler enables or disables that
  // item. Commands to be carried out leave them at their defaults.
  OSStatus Command(uint32_t kind, uint32_t id, uint32_t attributes = 0,
                   platform::ui::Menu* menu = nullptr, uint16_t item = 0) {
    SysCarbonEvent e(ev::kClassCommand, kind);
    PPx::HICommand cmd;
    cmd.attributes = attributes;
    cmd.commandID = id;
    cmd.menuRef = menu;
    cmd.menuItemIndex = item;
    e.SetParameter(param::kDirectObject, type::kHICommand, cmd);
    return view_->SysEventTarget().Send(e);
  }
  // Raw keys go to the window event target, not to the one used for control data and commands. The
  // character decides the result here; key code and keyboard type are just filled with 0.
  OSStatus RawKey(char ch, uint32_t mods = 0) {
    SysCarbonEvent e(ev::kClassKeyboard, ev::kRawKeyDown);
    e.SetParameter(param::kKeyChar, type::kChar, ch);
    e.SetParameter(param::kKeyCode, type::kUInt32, uint32_t(0));
    e.SetParameter(param::kKeyModifiers, type::kUInt32, mods);
    e.SetParameter(param::kKeyboardType, type::kUInt32, uint32_t(0));
    return view_->WindowEventTarget().Send(e);
  }
  // Goes through Append, so the view is read-only afterwards. The lines serve to make the text
  // taller than the view, which gives it a scroll range.
  void FillLines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
    Append(text);
  }

  // Members are destroyed in reverse order, so the measurer outlives the window and the window
  // outlives the host. The view is held by pointer so that TearDown can end it before all of them.
  platform::gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<PPx::Window> window_;
  PPx::View host_;
  std::unique_ptr<TndMLTEView> view_;
};

TEST_F(MlteTest, AfterInitializeEmptyWritableWithStateAndMenu) {
  ASSERT_NE(view_->GetState(), nullptr);
  EXPECT_EQ(view_->GetState()->fOwner, view_.get());
  EXPECT_FALSE(view_->GetState()->fIsReadOnly);
  EXPECT_EQ(view_->GetFeatureFlags(), 0x159Eu);
  EXPECT_EQ(view_->GetCommandID(), 1u);
  EXPECT_TRUE(TndMLTEView::IsSystemInitialized());
  // The same value UpdateScrollPosition saves for a reader at the end, so a new view counts as
  // being at the end.
  EXPECT_EQ(view_->GetSavedScrollPosition(), TndMLTEView::MAX_SCROLLPOSITION);
  const auto& m = view_->GetContextMenu();
  // The separator counts as an item, which puts "Select All" at index 2. The context menu tests
  // answer with that index.
  ASSERT_EQ(m.count(), 3u);
  EXPECT_EQ(m.item(0).title, "Copy");
  EXPECT_TRUE(m.item(1).separator);
  EXPECT_EQ(m.item(2).title, "Select All");
  EXPECT_TRUE(view_->GetText().IsEmpty());
}

TEST_F(MlteTest, AppendStylesOnlyItsRunAndAlwaysGetsTheDefaultFont) {
  // The first byte is the length: 0x0f is 15, the number of characters in "Liberation Sans".
  const unsigned char name[] = "\x0fLiberation Sans";
  TndMLTEView::SetDefaultFontName(name);
  Append("Alice 10:00 \n", 1, {0x2100, 0x4500, 0x6B00});
  Append("see ", 0, {});
  Append("http://x.org", 4, {0, 0, 0xFFFF});
  // Append locked the view, and it cannot pass null attributes, so this run is added by a direct
  // call after unlocking.
  view_->SetReadOnly(0);
  const CFString bare = CFString::FromUtf8(" plain \n");
  ASSERT_EQ(view_->AppendString(&bare, nullptr, nullptr, nullptr), 0);

  EXPECT_EQ(view_->GetText().Utf8(), "Alice 10:00 \nsee http://x.org plain \n");
  const auto& runs = Text().runs();
  ASSERT_EQ(runs.size(), 4u);
  for (const auto& r : runs) EXPECT_EQ(r.attributes.family, "Liberation Sans");
  EXPECT_TRUE(runs[0].attributes.bold);
  EXPECT_EQ(runs[0].attributes.color, platform::gfx::Color::FromRgb16(0x2100, 0x4500, 0x6B00));
  EXPECT_FALSE(runs[1].attributes.bold);
  // The zero colour was given explicitly and stands for black. Had it been left out, the run would
  // have kept the header's colour.
  EXPECT_EQ(runs[1].attributes.color, platform::gfx::Color::Black());
  EXPECT_TRUE(runs[2].attributes.underline);
  // The header with its line end takes 13 characters and "see " takes 4, so the link starts at 17.
  EXPECT_EQ(runs[2].start, 17u);
  EXPECT_EQ(runs[2].length, 12u);
  // Without attributes the run keeps the style at the end of the text.
  EXPECT_TRUE(runs[3].attributes.underline);
}

// Null and empty strings are a success that changes nothing, not even the style: the bold flag
// passed with them must not reach the existing run.
TEST_F(MlteTest, AppendNothingAndAppendWhileReadOnly) {
  Append("abc");
  view_->SetReadOnly(0);
  const CFString empty;
  unsigned char bold = 1;
  EXPECT_EQ(view_->AppendString(nullptr, nullptr, &bold, nullptr), 0);
  EXPECT_EQ(view_->AppendString(&empty, nullptr, &bold, nullptr), 0);
  EXPECT_EQ(Text().runs().size(), 1u);
  EXPECT_FALSE(Text().runs()[0].attributes.bold);
  // The calls above do not lock the view again; read-only stays as the caller set it.
  EXPECT_FALSE(view_->GetState()->fIsReadOnly);
  // The engine refuses text while read-only.
  view_->SetReadOnly(1);
  const CFString more = CFString::FromUtf8("d");
  EXPECT_EQ(view_->AppendString(&more, nullptr, nullptr, nullptr), kTxnReadOnlyErr);
  EXPECT_EQ(view_->GetText().Utf8(), "abc");
}

// The new style has to land on the appended range and not on what the reader has selected. "hello
// world" fills offsets 0 to 10, so the "!" is at 11, and the selection from 0 to 5 must survive.
TEST_F(MlteTest, AppendLeavesTheUsersSelectionAlone) {
  Append("hello world");
  view_->GetTextView()->SetSelection(0, 5);
  view_->SetReadOnly(0);
  const CFString s = CFString::FromUtf8("!");
  unsigned char style = 1;
  ASSERT_EQ(view_->AppendString(&s, nullptr, &style, nullptr), 0);
  EXPECT_FALSE(Text().AttributesAt(0).bold);
  EXPECT_TRUE(Text().AttributesAt(11).bold);
  EXPECT_EQ(view_->GetTextView()->selection_start(), 0u);
  EXPECT_EQ(view_->GetTextView()->selection_end(), 5u);
}

// The setters take a start and an end offset, and the end is not included: style 2 from 2 to 4
// makes offset 2 italic and leaves 4 alone. kTxnEndOffset reaches to the end of the text, so
// offset 5, the last character, is coloured too.
TEST_F(MlteTest, RangeSettersAndTheirFailures) {
  Append("abcdef");
  view_->SetFontStyle(2, 2, 4);
  view_->SetFontColor({0xFFFF, 0, 0}, 4, kTxnEndOffset);
  view_->SetFontSize(20, 0, 1);
  EXPECT_TRUE(Text().AttributesAt(2).italic);
  EXPECT_FALSE(Text().AttributesAt(4).italic);
  EXPECT_EQ(Text().AttributesAt(5).color, platform::gfx::Color::FromRgb16(0xFFFF, 0, 0));
  EXPECT_EQ(Text().AttributesAt(0).size, 20);
  // The end 99 lies beyond the six characters, so the engine refuses the range and the setter
  // turns that into an exception whose message names the engine call. Catching it by hand lets the
  // test read the message, and FAIL covers the case that nothing is thrown.
  try {
    view_->SetFontStyle(1, 3, 99);
    FAIL();
  } catch (const PPx::OSError& e) {
    EXPECT_EQ(e.GetErrorMessage(), "TXNSetTypeAttributes failed");
  }
  TXNControlData d;
  d.uValue = 0;
  EXPECT_THROW(view_->SetOneControlTag(FourCC("what"), d), PPx::OSError);
}

// A view that was never initialized has no text state. The engine calls then throw a plain int, so
// a handler for PPx::OSError would not catch them.
TEST_F(MlteTest, WithoutTextStateTheEngineCallsThrowZero) {
  TndMLTEView bare;
  const CFString s = CFString::FromUtf8("x");
  EXPECT_THROW(bare.AppendString(&s, nullptr, nullptr, nullptr), int);
  EXPECT_THROW(bare.SetFontMatching(1), int);
  // These work without it.
  EXPECT_EQ(bare.SetReadOnly(1), 0);
  EXPECT_EQ(bare.ClearAll(), 0);
  // Starts at 5 to show that the call writes 0 and does not just leave the variable alone.
  long pos = 5;
  bare.GetScrollBarPos(pos);
  EXPECT_EQ(pos, 0);
  EXPECT_TRUE(bare.GetText().IsEmpty());
}

TEST_F(MlteTest, ClearAllEmptiesAndEndsReadOnly) {
  Append("one\ntwo\n");
  // Append left the view read-only, and ClearAll empties it all the same. Afterwards the flag in
  // the state and the text view's own one must agree, also when there was nothing left to clear.
  EXPECT_EQ(view_->ClearAll(), 0);
  EXPECT_TRUE(view_->GetText().IsEmpty());
  EXPECT_TRUE(view_->GetState()->fIsReadOnly);
  EXPECT_TRUE(view_->GetTextView()->IsReadOnly());
  EXPECT_EQ(view_->ClearAll(), 0);
  EXPECT_TRUE(view_->GetState()->fIsReadOnly);
}

TEST_F(MlteTest, ReaderAtTheEndStaysThereAndAReaderScrolledUpKeepsTheOffset) {
  // Text that fits: the maximum is 0, and the end is remembered.
  Append("short\n");
  // This is the protocol for containers: save the position before new text arrives, then restore
  // it afterwards.
  view_->UpdateScrollPosition();
  EXPECT_EQ(view_->GetSavedScrollPosition(), TndMLTEView::MAX_SCROLLPOSITION);
  FillLines(60);
  // The saved end value is not a pixel offset. It resolves to the maximum at the time of
  // restoring, which has grown by sixty lines since it was saved.
  view_->RestoreScrollPosition();
  long pos = 0;
  view_->GetScrollBarPos(pos);
  ASSERT_GT(view_->GetMaxScrollBar(), 0);
  EXPECT_EQ(pos, view_->GetMaxScrollBar());

  // Without the containers' calls, appending keeps a reader at the end...
  FillLines(5);
  view_->GetScrollBarPos(pos);
  EXPECT_EQ(pos, view_->GetMaxScrollBar());

  // ...and one scrolled up where they are.
  view_->SetScrollBarPos(40);
  view_->UpdateScrollPosition();
  // Away from the end the offset itself is saved, so text added below does not move the reader.
  EXPECT_EQ(view_->GetSavedScrollPosition(), 40);
  FillLines(20);
  view_->GetScrollBarPos(pos);
  EXPECT_EQ(pos, 40);
  view_->RestoreScrollPosition();
  view_->GetScrollBarPos(pos);
  EXPECT_EQ(pos, 40);

  // An offset beyond the range is cut to the maximum.
  view_->SetScrollBarPos(1000000);
  view_->GetScrollBarPos(pos);
  EXPECT_EQ(pos, view_->GetMaxScrollBar());
}

TEST_F(MlteTest, ArrowKeysStepTenPixels) {
  FillLines(80);
  const long max = view_->GetMaxScrollBar();
  // The range must be longer than 40 so that the steps near the top, and the later one from 30, do
  // not touch the lower limit.
  ASSERT_GT(max, 40);
  struct Step {
    long from;
    char key;
    long to;
  };
  // Key characters 30 and 31 are the up and down arrows. A step is ten pixels, cut at both ends:
  // 25 goes up to 15, but 7 goes to 0 and not to -3, and max - 5 goes down to max.
  const Step steps[] = {{7, 30, 0}, {9, 30, 0}, {25, 30, 15}, {0, 31, 10},
                        {max - 5, 31, max}, {max, 31, max}};
  for (const Step& s : steps) {
    view_->SetScrollBarPos(s.from);
    EXPECT_EQ(RawKey(s.key), 0);
    // No valid position is -1, so a call that wrote nothing would fail the comparison.
    long pos = -1;
    view_->GetScrollBarPos(pos);
    EXPECT_EQ(pos, s.to) << "from " << s.from << " key " << int(s.key);
  }
  EXPECT_EQ(RawKey('x'), PPx::eventNotHandledErr);

  // Through the window: a focused view gets the arrow keys.
  view_->SetScrollBarPos(30);
  ASSERT_EQ(view_->SetKeyboardFocus(1), 0);
  // The window passes keys to its first responder, so the focus had to be set first. One step up
  // from 30 gives 20.
  window_->GetSysWindow()->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kUp));
  long pos = 0;
  view_->GetScrollBarPos(pos);
  EXPECT_EQ(pos, 20);
}

// Command-C answers "not handled" even when it has copied, so the status says nothing about the
// copy and the clipboard has to be checked. With Shift held, or without a selection, the clipboard
// keeps its old text.
TEST_F(MlteTest, CommandCCopiesOnlyASelection) {
  Append("copy me");
  platform::ui::Clipboard::Get().SetText("before");
  EXPECT_EQ(RawKey('c', PPx::cmdKey), PPx::eventNotHandledErr);
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "before");
  view_->GetTextView()->SetSelection(0, 4);
  EXPECT_EQ(RawKey('c', PPx::cmdKey | PPx::shiftKey), PPx::eventNotHandledErr);
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "before");
  EXPECT_EQ(RawKey('c', PPx::cmdKey), PPx::eventNotHandledErr);
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "copy");
}

TEST_F(MlteTest, ControlDataTags) {
  Append("0123456789abcdefghij");  // 20 bytes
  char buf[8] = {};
  int32_t written = -1;
  // A buffer shorter than the text is no error: the first 5 of the 20 bytes are copied and 5 is
  // reported.
  EXPECT_EQ(GetData(FourCC("text"), buf, 5, &written), 0);
  EXPECT_EQ(written, 5);
  EXPECT_EQ(std::string(buf, 5), "01234");

  // Read-only: one byte, else -50 and nothing changes.
  view_->SetReadOnly(0);
  const uint8_t on[2] = {1, 1};
  EXPECT_EQ(SetData(FourCC("rdpm"), on, 2), PPx::paramErr);
  EXPECT_FALSE(view_->GetState()->fIsReadOnly);
  EXPECT_FALSE(view_->GetTextView()->IsReadOnly());
  EXPECT_EQ(SetData(FourCC("rdpm"), on, 1), 0);
  EXPECT_TRUE(view_->GetState()->fIsReadOnly);
  uint8_t flag = 0;
  EXPECT_EQ(GetData(FourCC("rdpm"), &flag, 1, &written), 0);
  EXPECT_EQ(flag, 1);
  // Reading checks the size just as setting does: a larger buffer is refused too, not partly
  // filled.
  EXPECT_EQ(GetData(FourCC("rdpm"), buf, 4, &written), PPx::paramErr);

  // Selection: set 3..8, read it back.
  const int32_t range[2] = {3, 8};
  EXPECT_EQ(SetData(FourCC("tsel"), range, 8), 0);
  EXPECT_EQ(view_->GetTextView()->selection_start(), 3u);
  EXPECT_EQ(view_->GetTextView()->selection_end(), 8u);
  int32_t back[2] = {};
  EXPECT_EQ(GetData(FourCC("tsel"), back, 8, &written), 0);
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(back[1], 8);
  EXPECT_EQ(GetData(FourCC("selc"), buf, 8, &written), 0);
  // The bytes come without a terminator that could be relied on, so the reported length, 8 - 3 =
  // 5, marks where the text ends.
  EXPECT_EQ(std::string(buf, size_t(written)), "34567");

  PPx::CFStringRef sel = nullptr;
  EXPECT_EQ(GetData(FourCC("selt"), &sel, sizeof sel, &written), 0);
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->Utf8(), "34567");
  // This tag hands out a string reference that the caller owns, so it must be released here.
  PPx::CFRelease(sel);

  // Drag and drop: a wrong size is not handled.
  EXPECT_EQ(SetData(FourCC("ddad"), on, 2), PPx::eventNotHandledErr);
  // The same two-byte value gives paramErr for 'rdpm', so a caller cannot expect one status for a
  // bad size across the tags.
  EXPECT_EQ(SetData(FourCC("ddad"), on, 1), 0);
  EXPECT_EQ(GetData(FourCC("ddad"), &flag, 1, &written), 0);
  EXPECT_EQ(flag, 1);

  // Tabs, focus flags, the engine object, unknown tags.
  const int16_t tab = 24;
  EXPECT_EQ(SetData(FourCC("tabs"), &tab, 2), 0);
  int16_t tab_back = 0;
  EXPECT_EQ(GetData(FourCC("tabs"), &tab_back, 2, &written), 0);
  EXPECT_EQ(tab_back, 24);
  EXPECT_EQ(view_->GetTextView()->layout().tab_width(), 24) << "the text is laid out with it";
  const uint8_t off = 0;
  EXPECT_EQ(SetData(FourCC("ftab"), &off, 1), 0);
  EXPECT_FALSE(view_->GetState()->fTabMovesFocus);
  EXPECT_EQ(SetData(FourCC("fdrw"), &off, 1), 0);
  EXPECT_FALSE(view_->GetState()->fDrawFocusBox);
  void* obj = nullptr;
  EXPECT_EQ(GetData(FourCC("txob"), &obj, sizeof obj, &written), 0);
  EXPECT_EQ(obj, static_cast<void*>(view_->GetTextView()));
  // The engine object can be read but not replaced. The pointer read is the view's own text view,
  // so nothing is released.
  EXPECT_EQ(SetData(FourCC("txob"), &obj, sizeof obj), PPx::eventNotHandledErr);
  EXPECT_EQ(SetData(FourCC("zzzz"), on, 1), PPx::eventNotHandledErr);
  EXPECT_EQ(GetData(FourCC("zzzz"), buf, 1, &written), PPx::eventNotHandledErr);

  // Whole text through a string and through bytes (writable again).
  EXPECT_EQ(SetData(FourCC("rdpm"), &off, 1), 0);
  const CFString replacement = CFString::FromUtf8("new text");
  PPx::CFStringRef ref = &replacement;
  // The buffer holds the reference, not the characters, so the address of the pointer and the
  // pointer's size are passed.
  EXPECT_EQ(SetData(FourCC("cfst"), &ref, sizeof ref), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "new text");
  EXPECT_EQ(SetData(FourCC("text"), "caf\xc3\xa9", 5), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "caf\xc3\xa9");
  // A lone 0x8e cannot occur in UTF-8, so the bytes are read as Mac Roman, where it is the same
  // accented e that the two bytes above spell. Both calls therefore end with equal text.
  EXPECT_EQ(SetData(FourCC("text"), "caf\x8e", 4), 0);  // not UTF-8: Mac Roman
  EXPECT_EQ(view_->GetText().Utf8(), "caf\xc3\xa9");

  // A missing parameter gives its status.
  SysCarbonEvent partial(ev::kClassControl, ev::kControlSetData);
  // Only the tag is set, so the handler has to stop at the missing buffer or size and pass that
  // status on.
  partial.SetParameter(param::kDataTag, type::kEnumeration, FourCC("rdpm"));
  EXPECT_EQ(view_->SysEventTarget().Send(partial), PPx::eventParameterNotFoundErr);
}

TEST_F(MlteTest, EditCommands) {
  Append("hello world");
  platform::ui::Menu menu;
  menu.AddItem("Item");
  const uint32_t kFromMenu = PPx::HICommand::kFromMenu;

  // Update status.
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("copy"), kFromMenu, &menu, 0), 0);
  EXPECT_FALSE(menu.IsItemEnabled(0));  // empty selection
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("sall"), kFromMenu, &menu, 0), 0);
  EXPECT_TRUE(menu.IsItemEnabled(0));
  // Text put in by Append does not count as an edit, so there is nothing to undo yet.
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("undo"), kFromMenu, &menu, 0), 0);
  EXPECT_FALSE(menu.IsItemEnabled(0));
  // Without the menu attribute the command names no menu item to enable, so the update is left
  // unhandled even though the command itself is known.
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("sall"), 0, &menu, 0),
            PPx::eventNotHandledErr);
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("what"), kFromMenu, &menu, 0),
            PPx::eventNotHandledErr);

  // Process.
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("sall")), 0);
  EXPECT_EQ(view_->GetTextView()->selection_end(), 11u);
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("copy")), 0);
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "hello world");
  view_->SetReadOnly(1);
  // Clear and paste return the engine's read-only status to the sender and leave the text as it
  // was.
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("clea")), kTxnReadOnlyErr);
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("past")), kTxnReadOnlyErr);
  EXPECT_EQ(view_->GetText().Utf8(), "hello world");
  view_->SetReadOnly(0);
  // The range from 0 to 6 takes in the space, so the cut leaves "world" with the caret at 0, and
  // the paste puts "hello " back in front of it.
  view_->GetTextView()->SetSelection(0, 6);
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("cut ")), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "world");
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "hello ");
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("past")), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "hello world");
  // Undo and redo walk back over the paste and the cut, and forward again.
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("undo"), kFromMenu, &menu, 0), 0);
  EXPECT_TRUE(menu.IsItemEnabled(0));
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("redo"), kFromMenu, &menu, 0), 0);
  EXPECT_FALSE(menu.IsItemEnabled(0));
  // The paste is the latest edit and goes first, which gives "world"; the second undo takes back
  // the cut.
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("undo")), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "world");
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("undo")), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "hello world");
  EXPECT_EQ(view_->GetTextView()->selection_start(), 0u) << "the cut's selection is back";
  EXPECT_EQ(view_->GetTextView()->selection_end(), 6u);
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("undo"), kFromMenu, &menu, 0), 0);
  EXPECT_FALSE(menu.IsItemEnabled(0));
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("redo")), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "world");
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("redo"), kFromMenu, &menu, 0), 0);
  EXPECT_TRUE(menu.IsItemEnabled(0));
  // Text the channel appends is not the reader's edit: the steps are gone.
  Append("!");
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("redo"), kFromMenu, &menu, 0), 0);
  EXPECT_FALSE(menu.IsItemEnabled(0));
  // With no step left, undo still reports success and changes nothing.
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("undo")), 0);
  EXPECT_EQ(view_->GetText().Utf8(), "world!");
  EXPECT_EQ(Command(ev::kCommandProcess, FourCC("what")), PPx::eventNotHandledErr);

  // Empty text: "Select All" is disabled.
  view_->ClearAll();
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("sall"), kFromMenu, &menu, 0), 0);
  EXPECT_FALSE(menu.IsItemEnabled(0));
  // Nothing to paste.
  platform::ui::Clipboard::Get().Clear();
  EXPECT_EQ(Command(ev::kCommandUpdateStatus, FourCC("past"), kFromMenu, &menu, 0), 0);
  EXPECT_FALSE(menu.IsItemEnabled(0));
}

TEST_F(MlteTest, FocusActivationAndTab) {
  PPx::BaseView other;
  // A second view that accepts the focus gives Tab somewhere to go. With just two such views in
  // the host, Tab and Shift-Tab both end at this one.
  other.Initialize(&host_, PPx::CGRect(0, 0, 10, 10), true, true, PPx::kControlSupportsFocus);
  // The text is active only while the view is focused and the window is active, so losing either
  // one must clear fTextActive, and getting it back must set it again.
  YASTControlState& st = *view_->GetState();
  ASSERT_EQ(view_->SetKeyboardFocus(1), 0);
  EXPECT_TRUE(st.fIsFocused);
  EXPECT_TRUE(st.fTextActive);  // focused and active
  window_->GetSysWindow()->SetActive(false);
  EXPECT_FALSE(st.fIsActive);
  EXPECT_FALSE(st.fTextActive);
  window_->GetSysWindow()->SetActive(true);
  EXPECT_TRUE(st.fTextActive);

  // Tab moves the focus on (the other view), Shift-Tab back.
  window_->GetSysWindow()->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kTab));
  EXPECT_TRUE(other.IsFirstResponder());
  EXPECT_FALSE(st.fIsFocused);
  EXPECT_FALSE(st.fTextActive);
  ASSERT_EQ(view_->SetKeyboardFocus(1), 0);
  window_->GetSysWindow()->DispatchKeyEvent(
      KeyEvent::Special(KeyEvent::Key::kTab, platform::ui::kShift));
  EXPECT_TRUE(other.IsFirstResponder());

  // With the flag clear the Unicode-text event is not handled.
  const uint8_t off = 0;
  // Clearing the flag leaves Tab to whoever handles the event next. The event is sent straight to
  // the view here, because its status is what counts.
  ASSERT_EQ(SetData(FourCC("ftab"), &off, 1), 0);
  SysCarbonEvent tab(ev::kClassText, ev::kUnicodeForKeyEvent);
  const char16_t t = 9;
  tab.SetParameter(param::kTextInput, type::kUnicodeText, &t, sizeof t);
  EXPECT_EQ(view_->SysEventTarget().Send(tab), PPx::eventNotHandledErr);
}

TEST_F(MlteTest, SetFocusPartParts) {
  YASTControlState& st = *view_->GetState();
  // Sends one focus request and gives the part the view reports back; -9 is no part, so a missing
  // answer would show. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  const auto part = [&](int16_t p) {
    SysCarbonEvent e(ev::kClassControl, ev::kControlSetFocusPart);
    e.SetParameter(param::kControlPart, type::kSInt16, p);
    EXPECT_EQ(view_->SysEventTarget().Send(e), 0);
    int16_t out = -9;
    e.GetParameter(param::kControlPart, type::kSInt16, out);
    return out;
  };
  // The view has a single part, 1, and 0 means no focus. Next goes from none to 1, previous from 1
  // back to none.
  EXPECT_EQ(part(PPx::kControlFocusNextPart), 1);
  EXPECT_EQ(part(PPx::kControlFocusPrevPart), 0);
  EXPECT_EQ(part(1), 1);
  // Asking for the part that already has the focus keeps it; the request is not a toggle. An
  // unknown part such as 5 takes the focus away.
  EXPECT_EQ(part(1), 1);
  EXPECT_EQ(part(5), 0);
  EXPECT_FALSE(st.fIsFocused);
}

TEST_F(MlteTest, ClickWhileUnfocusedTakesTheKeyboardFocusFirst) {
  Append("click here");
  YASTControlState& st = *view_->GetState();
  ASSERT_FALSE(st.fIsFocused);
  SysCarbonEvent click(ev::kClassControl, ev::kControlClick);
  // The vertical coordinate comes first in a QDPoint, so this is 10 across and 5 down.
  click.SetParameter(param::kMouseLocation, type::kQDPoint, PPx::QDPoint{5, 10});
  EXPECT_EQ(view_->SysEventTarget().Send(click), 0);
  EXPECT_TRUE(view_->IsFirstResponder());
  EXPECT_TRUE(st.fIsFocused);
}

TEST_F(MlteTest, HitTestAndCursor) {
  // Takes the horizontal value first and swaps the two for the point. A hit at 400 across lies
  // outside the 300 wide view and gives part 0.
  const auto hit = [&](int16_t h, int16_t v) {
    SysCarbonEvent e(ev::kClassControl, ev::kControlHitTest);
    e.SetParameter(param::kMouseLocation, type::kQDPoint, PPx::QDPoint{v, h});
    EXPECT_EQ(view_->SysEventTarget().Send(e), 0);
    int16_t part = -1;
    e.GetParameter(param::kControlPart, type::kSInt16, part);
    return part;
  };
  EXPECT_EQ(hit(10, 10), 1);
  EXPECT_EQ(hit(400, 10), 0);
  SysCarbonEvent none(ev::kClassControl, ev::kControlHitTest);
  EXPECT_EQ(view_->SysEventTarget().Send(none), PPx::eventParameterNotFoundErr);

  // Over the text the text view's cursor; the window asks this view.
  EXPECT_EQ(view_->CursorAt({20, 20}), platform::ui::Cursor::kIBeam);
}

TEST_F(MlteTest, ContextMenuEnablesByStateAndActs) {
  std::vector<bool> enabled;
  int answer = -1;
  // The handler plays the user: it notes which items are enabled when the menu opens and returns
  // the chosen index, or -1 for none. It reads the answer by reference, so the test can change it
  // between clicks.
  platform::ui::Menu::SetPopUpHandlerForTesting([&](const platform::ui::Menu& m, auto) {
    enabled = {m.IsItemEnabled(0), m.IsItemEnabled(2)};
    return answer;
  });
  MouseEvent right;
  right.type = MouseEvent::Type::kDown;
  right.button = MouseEvent::Button::kSecondary;
  right.location = {20, 20};
  window_->GetSysWindow()->DispatchMouseEvent(right);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false}));

  Append("some text");
  answer = 2;  // "Select All"
  window_->GetSysWindow()->DispatchMouseEvent(right);
  // The items are enabled before the choice acts, so "Copy" is still disabled while this click
  // selects everything. The next click finds the selection and enables it.
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(view_->GetTextView()->selection_end(), 9u);
  answer = 0;  // "Copy"
  window_->GetSysWindow()->DispatchMouseEvent(right);
  EXPECT_EQ(enabled, (std::vector<bool>{true, true}));
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "some text");
}

TEST_F(MlteTest, FollowsItsSuperViewAndDrawsTheRuns) {
  view_->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  host_.SetFrameSize({200, 120});
  EXPECT_EQ(view_->GetFrame(), PPx::CGRect(0, 0, 200, 120));
  // The fields run top, left, bottom, right, so 120 by 200 here is the same area as the 200 by 120
  // frame. State, view and text view must all follow the host.
  EXPECT_EQ(view_->GetState()->fRTextArea, (PPx::QDRect{0, 0, 120, 200}));
  EXPECT_EQ(view_->GetTextView()->frame(), PPx::CGRect(0, 0, 200, 120));

  Append("Bob \n", 1, {0x2100, 0x4500, 0x6B00});
  Append("go ");
  Append("www.a.b", 4, {0, 0, 0xFFFF});
  platform::gfx::RecordingContext rec;
  window_->GetSysWindow()->Draw(rec, PPx::CGRect(0, 0, 300, 200));
  const auto texts = rec.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText);
  // The checks sit inside conditions, so without these two flags a drawing with no header or link
  // at all would pass.
  bool saw_header = false, saw_link = false;
  for (const auto& op : texts) {
    if (op.text.find("Bob") != std::string::npos) {
      saw_header = true;
      EXPECT_TRUE(op.font.bold);
      EXPECT_EQ(op.color, platform::gfx::Color::FromRgb16(0x2100, 0x4500, 0x6B00));
      // Left margin 3, top margin 2.
      EXPECT_GE(op.DeviceOrigin().x, 3);
    }
    if (op.text == "www.a.b") {
      saw_link = true;
      EXPECT_TRUE(op.underline);
      EXPECT_EQ(op.color, platform::gfx::Color::FromRgb16(0, 0, 0xFFFF));
    }
  }
  EXPECT_TRUE(saw_header);
  EXPECT_TRUE(saw_link);
}

// A change of the superview's size redraws what the text view covered
// and covers, not the window; drawing only that gives the whole drawing.
TEST_F(MlteTest, FollowingItsSuperViewRedrawsOnlyItsArea) {
  view_->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  platform::ui::Window& window = *window_->GetSysWindow();
  const platform::gfx::Rect whole(0, 0, 300, 200);
  // This bitmap keeps its pixels from step to step and gets just the dirty part redrawn. A fresh
  // bitmap is drawn whole at every step, and a pixel that was missed makes the two differ.
  platform::gfx::BitmapContext screen(300, 200, platform::gfx::BitmapContext::Origin::kTopLeft);
  // The area allowed for a step covers the host's old and new frame together: shrinking from 150
  // by 100 to 120 by 80 may still redraw the old 150 by 100.
  struct Step {
    PPx::CGRect host;       // the superview's new frame
    platform::gfx::Rect within;  // where the redraw must stay
  } steps[] = {
      {{20, 30, 150, 100}, {0, 0, 300, 200}},  // from the whole window
      {{20, 30, 120, 80}, {20, 30, 150, 100}},
      {{20, 30, 150, 100}, {20, 30, 150, 100}},
      {{20, 30, 150, 140}, {20, 30, 150, 140}},
  };
  Append("Bob \n", 1, {0x2100, 0x4500, 0x6B00});
  FillLines(20);
  window.DisplayInto(screen, whole);
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.host.width() << "x" << step.host.height());
    host_.SetFrame(step.host);
    const platform::gfx::Rect dirty = window.dirty_rect();
    ASSERT_FALSE(dirty.IsEmpty());
    // The union equals the allowed area exactly when the dirty area lies inside it.
    EXPECT_EQ(dirty.Union(step.within), step.within);
    window.DisplayInto(screen, dirty);
    platform::gfx::BitmapContext fresh(300, 200, platform::gfx::BitmapContext::Origin::kTopLeft);
    window.DisplayInto(fresh, whole);
    EXPECT_TRUE(screen.PremultipliedRgba() == fresh.PremultipliedRgba());
  }
}

TEST_F(MlteTest, PixelsShowColouredTextOnWhite) {
  platform::gfx::TextMeasurer::SetCurrent(nullptr);  // real glyphs where they are drawn
  // The text view was laid out with the fixed measurer, so its layout has to be made again once
  // the measurer is changed.
  view_->GetTextView()->RelayoutAll();
  Append("HEADER LINE \n", 1, {0, 0, 0xFFFF});
  const platform::gfx::Image img = window_->GetSysWindow()->Snapshot();
  ASSERT_FALSE(img.empty());
  int blue = 0, white_below = 0, other_below = 0;
  // The text sits near the top left, so a small corner is enough. The loose limits let in the
  // softened edges of the glyphs, which are not pure blue.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 150; ++x) {
      const auto p = img.PixelAt(x, y);
      if (p.b > 150 && p.r < 100 && p.g < 100) ++blue;
    }
  // One line of text ends well above row 60, so from there down every pixel must be exactly white.
  for (int y = 60; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const auto p = img.PixelAt(x, y);
      (p.r == 255 && p.g == 255 && p.b == 255 ? white_below : other_below)++;
    }
  EXPECT_GT(blue, 20);
  EXPECT_EQ(other_below, 0);
  EXPECT_GT(white_below, 0);
}

TEST_F(MlteTest, DefaultFontNameCopiesUpToTheTerminator) {
  const unsigned char* initial = TndMLTEView::GetDefaultFontName();
  // A length byte of 11 comes before the 11 characters of the name. SetUp's class reset brings
  // this initial name back, whatever an earlier test had set.
  EXPECT_EQ(initial[0], 11);
  EXPECT_EQ(std::memcmp(initial + 1, "System font", 11), 0);
  // The literal is split because F is a hex digit and would otherwise be read as part of the
  // escape.
  const unsigned char shorter[] = "\x03" "Foo";
  TndMLTEView::SetDefaultFontName(shorter);
  EXPECT_EQ(TndMLTEView::GetDefaultFontName()[0], 3);
  EXPECT_EQ(TndMLTEView::GetDefaultFontName()[4], 0);  // nothing of the old name stays
  // A name without a terminator is cut at the buffer.
  std::vector<unsigned char> big(400, 'x');
  // The length byte can describe at most 255 characters, which reach up to index 255. The source
  // goes on to 400 bytes without a zero, so the copy has to stop by its own limit.
  big[0] = 255;
  TndMLTEView::SetDefaultFontName(big.data());
  EXPECT_EQ(TndMLTEView::GetDefaultFontName()[255], 'x');
}

// Picks the variant in its constructor, so it is in place before Initialize runs. The override
// counts the scroll calls and still passes them on.
class PlayerTextView : public TndMLTEView {
 public:
  PlayerTextView() { SetVariant(Variant::kPlayerTextView); }
  int scrolls = 0;
  void SetScrollBarPos(long offset) override {
    ++scrolls;
    TndMLTEView::SetScrollBarPos(offset);
  }
};

TEST_F(MlteTest, PlayerTextVariantKeysFocusAndMenu) {
  auto v = std::make_unique<PlayerTextView>();
  v->Initialize(&host_, host_.GetLocalFrame(), true, true, 0);
  const auto raw = [&](char ch, uint32_t mods) {
    SysCarbonEvent e(ev::kClassKeyboard, ev::kRawKeyDown);
    e.SetParameter(param::kKeyChar, type::kChar, ch);
    e.SetParameter(param::kKeyModifiers, type::kUInt32, mods);
    return v->WindowEventTarget().Send(e);
  };
  v->SetReadOnly(0);
  const CFString s = CFString::FromUtf8("abc");
  ASSERT_EQ(v->AppendString(&s, nullptr, nullptr, nullptr), 0);
  platform::ui::Clipboard::Get().SetText("kept");
  // This variant also takes Shift with Command-C and reports the key as handled, where the other
  // one answers "not handled". With nothing selected the clipboard must stay as it is.
  EXPECT_EQ(raw('C', PPx::cmdKey | PPx::shiftKey), 0);  // handled with nothing selected
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "kept");
  EXPECT_EQ(raw('a', PPx::cmdKey), 0);
  EXPECT_EQ(v->GetTextView()->selection_end(), 3u);
  EXPECT_EQ(raw('c', PPx::cmdKey), 0);
  EXPECT_EQ(platform::ui::Clipboard::Get().Text(), "abc");
  EXPECT_EQ(raw('x', 0), PPx::eventNotHandledErr);
  EXPECT_EQ(raw(31, 0), 0);  // the arrows go through the variant's scrolling
  // One arrow key makes one call to the override, which shows that the key handling scrolls
  // through the virtual method.
  EXPECT_EQ(v->scrolls, 1);

  // Focus leaves the activation to activate and deactivate events.
  ASSERT_EQ(v->SetKeyboardFocus(1), 0);
  EXPECT_TRUE(v->GetState()->fIsFocused);
  // The window is active and the view focused, which would activate the text in the other variant.
  EXPECT_FALSE(v->GetState()->fTextActive);

  // "Select All" is offered even for empty text.
  v->ClearAll();
  std::vector<bool> enabled;
  platform::ui::Menu::SetPopUpHandlerForTesting([&](const platform::ui::Menu& m, auto) {
    enabled = {m.IsItemEnabled(0), m.IsItemEnabled(2)};
    return -1;
  });
  SysCarbonEvent menu(ev::kClassControl, ev::kControlContextualMenuClick);
  menu.SetParameter(param::kDirectObject, type::kControlRef, PPx::ControlRef(v.get()));
  menu.SetParameter(param::kMouseLocation, type::kQDPoint, PPx::QDPoint{5, 5});
  // The handler chooses nothing, yet the click counts as handled because the menu was shown.
  EXPECT_EQ(v->SysEventTarget().Send(menu), 0);
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
}

}  // namespace
