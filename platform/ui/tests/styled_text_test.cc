#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/window.h"
#include "platform/ui/workspace.h"

namespace platform::ui {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;
using Op = gfx::RecordingContext::OpKind;

TextAttributes Attrs(Color color, bool bold = false, double size = 10) {
  TextAttributes a;
  a.color = color;
  a.bold = bold;
  a.size = size;
  return a;
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 0.6, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

TEST(StyledTextTest, RunsKeepTheirAttributesAndChangesStayInRange) {
  StyledText t;
  std::vector<StyledText::Change> changes;
  t.on_change = [&](const StyledText::Change& c) { changes.push_back(c); };
  t.AppendUtf8("abc", Attrs(kRed));
  t.AppendUtf8("", Attrs(kBlue));  // nothing
  t.AppendUtf8("defg", Attrs(kGreen));
  ASSERT_EQ(t.runs().size(), 2u);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].kind, StyledText::Change::Kind::kAppend);
  EXPECT_EQ(changes[1].start, 3u);
  EXPECT_EQ(changes[1].new_end, 7u);

  t.ModifyAttributes(4, 6, [](TextAttributes& a) { a.underline = true; });
  ASSERT_EQ(t.runs().size(), 4u);
  EXPECT_EQ(t.AttributesAt(2), Attrs(kRed));
  EXPECT_FALSE(t.AttributesAt(3).underline);
  EXPECT_TRUE(t.AttributesAt(4).underline);
  EXPECT_TRUE(t.AttributesAt(5).underline);
  EXPECT_FALSE(t.AttributesAt(6).underline);
  EXPECT_EQ(t.AttributesAt(6).color, kGreen);

  t.Replace(1, 5, u"XY", Attrs(kBlue));
  EXPECT_EQ(t.Utf8(), "aXYfg");
  EXPECT_EQ(t.AttributesAt(0).color, kRed);
  EXPECT_EQ(t.AttributesAt(1).color, kBlue);
  EXPECT_TRUE(t.AttributesAt(3).underline);  // "f" kept its look
  EXPECT_EQ(t.AttributesAt(4).color, kGreen);
  size_t covered = 0;
  for (const auto& r : t.runs()) {
    EXPECT_EQ(r.start, covered);
    covered += r.length;
  }
  EXPECT_EQ(covered, t.length());

  // Out-of-range edits are cut to the text.
  t.ModifyAttributes(3, 1000, [](TextAttributes& a) { a.size = 30; });
  EXPECT_EQ(t.AttributesAt(4).size, 30);
  t.Replace(1000, 2000, u"!", Attrs(kRed));
  EXPECT_EQ(t.Utf8(), "aXYfg!");
}

TEST(StyledTextTest, Utf8ConversionsAreLenient) {
  EXPECT_EQ(StyledText::FromUtf8("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
  EXPECT_EQ(StyledText::FromUtf8("a\xFF" "b\xE2\x82"), u"a\uFFFDb\uFFFD\uFFFD");
  StyledText t;
  t.Append(std::u16string(u"x") + char16_t(0xD800) + u"y", Attrs(kRed));
  EXPECT_EQ(t.Utf8(), "x\xEF\xBF\xBDy");
}

// Geometry on a pinned measurer: size 10 gives 5 px per character and
// 10 px lines (ascent 7.5).
class PinnedTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::TextMeasurer::SetCurrent(&fixed_); }
  void TearDown() override {
    gfx::TextMeasurer::ResetForTesting();
    Clipboard::ResetForTesting();
  }
  gfx::FixedTextMeasurer fixed_;
};

std::vector<std::pair<size_t, size_t>> LineRanges(TextLayout& layout) {
  std::vector<std::pair<size_t, size_t>> out;
  for (const auto& p : layout.Paragraphs())
    for (const auto& l : p.lines) out.push_back({l.start, l.end});
  return out;
}

TEST_F(PinnedTest, WrapsAfterBlanksAndCutsLongWords) {
  struct Case {
    const char* text;
    double width;
    std::vector<std::pair<size_t, size_t>> lines;
  } cases[] = {
      {"hello world foo", 50, {{0, 6}, {6, 15}}},
      {"hello world foobar", 50, {{0, 6}, {6, 12}, {12, 18}}},
      {"hello world foo", 1000, {{0, 15}}},
      {"abcdefghijklmno", 50, {{0, 10}, {10, 15}}},
      {"a\nb\r\nc\rd", 50, {{0, 1}, {2, 3}, {5, 6}, {7, 8}}},
      {"x\n\ny", 50, {{0, 1}, {2, 2}, {3, 4}}},
      {"", 50, {}},
  };
  for (const Case& c : cases) {
    StyledText t;
    TextLayout layout(t);
    t.on_change = [&](const StyledText::Change& ch) { layout.TextChanged(ch); };
    layout.SetWidth(c.width);
    t.AppendUtf8(c.text, Attrs(kRed));
    EXPECT_EQ(LineRanges(layout), c.lines) << c.text;
    EXPECT_EQ(layout.Height(), 10.0 * c.lines.size()) << c.text;
  }
}

// Truncating, a paragraph stays one line and what passes the width is
// drawn cut with an ellipsis; a line that fits is drawn whole. Only lines
// wholly inside the range asked for are drawn.
TEST_F(PinnedTest, TruncatedLinesEndInAnEllipsisAndOnlyWholeLinesAreDrawn) {
  StyledText t;
  TextLayout layout(t);
  t.on_change = [&](const StyledText::Change& ch) { layout.TextChanged(ch); };
  layout.SetWidth(50);
  layout.SetTruncatesLines(true);
  t.AppendUtf8("hello world foo\nshort\nabcdefghijklmno", Attrs(kRed));
  EXPECT_EQ(LineRanges(layout), (std::vector<std::pair<size_t, size_t>>{{0, 15}, {16, 21}, {22, 37}}));
  gfx::RecordingContext all;
  layout.Draw(all, 0, 30, 0, 0, kRed);
  // 5 points a character: nine and the ellipsis fill the 50.
  EXPECT_EQ(all.Texts(), (std::vector<std::string>{"hello wor\u2026", "short", "abcdefghi\u2026"}));
  // Lines 10 high: of [5, 30) only the second and third are whole.
  gfx::RecordingContext part;
  layout.Draw(part, 0, 30, 0, 0, kRed, 5, 30);
  EXPECT_EQ(part.Texts(), (std::vector<std::string>{"short", "abcdefghi\u2026"}));
  // Wrapping again, the same text takes four lines.
  layout.SetTruncatesLines(false);
  EXPECT_EQ(LineRanges(layout).size(), 5u);
}

// Tabs reach the next stop from the line's start (always moving on); with
// no stops they are measured as characters.
TEST_F(PinnedTest, TabsReachTheNextStop) {
  struct Case {
    const char* text;
    double tab;
    size_t index;  // of the character after the tab
    double x;
  } cases[] = {
      {"a\tb", 20, 2, 20}, {"abcd\tb", 20, 5, 40}, {"abc\t\tb", 20, 5, 40},
      {"a\tb", 0, 2, 10}, {"ab\tc d\te", 15, 7, 45},
  };
  for (const Case& c : cases) {
    StyledText t;
    TextLayout layout(t);
    t.on_change = [&](const StyledText::Change& ch) { layout.TextChanged(ch); };
    layout.SetWidth(1000);
    layout.SetTabWidth(c.tab);
    t.AppendUtf8(c.text, Attrs(kRed));
    const auto rects = layout.RectsForRange(c.index, c.index + 1);
    ASSERT_EQ(rects.size(), 1u) << c.text;
    EXPECT_EQ(rects[0].x(), c.x) << c.text << " tab " << c.tab;
    EXPECT_EQ(layout.IndexAt({c.x + 1, 1}), c.index) << c.text;
  }
  // A new width lays the text out again.
  StyledText t;
  TextLayout layout(t);
  t.on_change = [&](const StyledText::Change& ch) { layout.TextChanged(ch); };
  layout.SetWidth(1000);
  t.AppendUtf8("a\tb", Attrs(kRed));
  EXPECT_EQ(layout.RectsForRange(2, 3)[0].x(), 10);
  layout.SetTabWidth(30);
  EXPECT_EQ(layout.RectsForRange(2, 3)[0].x(), 30);
}

// Edits undo and redo in order with their runs; typing joins; code changing
// the text forgets the steps.
TEST_F(PinnedTest, EditsUndoAndRedoInOrder) {
  StyledTextView view(Rect(0, 0, 200, 100));
  view.SetReadOnly(false);
  view.AppendText(std::string_view("ab"), Attrs(kRed));
  view.AppendText(std::string_view("cd"), Attrs(kBlue));
  EXPECT_FALSE(view.CanUndo());
  view.SetSelection(1, 3);
  view.DeleteSelection();
  EXPECT_EQ(view.storage().Utf8(), "ad");
  view.SetSelection(2, 2);
  for (const char* k : {"x", "y", "z"}) {
    KeyEvent e;
    e.type = KeyEvent::Type::kDown;
    e.key = KeyEvent::Key::kCharacter;
    e.text = k;
    ASSERT_TRUE(view.KeyDown(e));
  }
  EXPECT_EQ(view.storage().Utf8(), "adxyz");
  view.Undo();  // the typing, as one step
  EXPECT_EQ(view.storage().Utf8(), "ad");
  view.Undo();
  EXPECT_EQ(view.storage().Utf8(), "abcd");
  EXPECT_EQ(view.selection_start(), 1u);
  EXPECT_EQ(view.selection_end(), 3u);
  EXPECT_EQ(view.storage().AttributesAt(1).color, kRed) << "runs come back";
  EXPECT_EQ(view.storage().AttributesAt(2).color, kBlue);
  EXPECT_FALSE(view.CanUndo());
  view.Redo();
  view.Redo();
  EXPECT_EQ(view.storage().Utf8(), "adxyz");
  EXPECT_FALSE(view.CanRedo());
  view.Undo();
  view.ReplaceSelection(u"Q", Attrs(kRed));  // a new edit drops what could be redone
  EXPECT_FALSE(view.CanRedo());
  view.AppendText(std::string_view("!"), Attrs(kRed));
  EXPECT_FALSE(view.CanUndo());
}

TEST_F(PinnedTest, AppendsLayOutOnlyWhatIsNew) {
  StyledText t;
  TextLayout layout(t);
  t.on_change = [&](const StyledText::Change& ch) { layout.TextChanged(ch); };
  layout.SetWidth(200);
  for (int i = 0; i < 100; ++i) t.AppendUtf8("item " + std::to_string(i) + "\n", Attrs(kRed));
  EXPECT_EQ(layout.Height(), 1000);
  EXPECT_EQ(layout.paragraph_layouts(), 100u);

  // A paragraph built from several runs, with geometry asked between them.
  t.AppendUtf8("see ", Attrs(kRed));
  EXPECT_EQ(layout.Height(), 1010);
  t.AppendUtf8("link", Attrs(kBlue));
  t.AppendUtf8(" \n", Attrs(kRed));
  EXPECT_EQ(layout.Height(), 1010);
  EXPECT_EQ(layout.paragraph_layouts(), 102u);

  // A CR at the end may pair with an LF that comes later.
  t.AppendUtf8("x\r", Attrs(kRed));
  t.AppendUtf8("\ny", Attrs(kRed));
  EXPECT_EQ(layout.Height(), 1030);

  // Restyling one run lays out its paragraph only.
  const size_t before = layout.paragraph_layouts();
  t.ModifyAttributes(7, 9, [](TextAttributes& a) { a.bold = true; });
  EXPECT_EQ(layout.Height(), 1030);
  EXPECT_EQ(layout.paragraph_layouts(), before + 1);
}

TEST_F(PinnedTest, TextBuiltAgainAfterAClearReusesItsLines) {
  StyledTextView view(Rect(0, 0, 100, 30));
  auto build = [&](int n, Color body) {
    for (int i = 0; i < n; ++i) {
      view.AppendText("who " + std::to_string(i) + "\n", Attrs(kRed, true));
      view.AppendText("said something rather long " + std::to_string(i) + "\n", Attrs(body));
    }
  };
  build(50, kGreen);
  const double height = view.ContentHeight();
  const auto lines = LineRanges(view.layout());
  const size_t measured = view.layout().paragraph_layouts() - view.layout().cached_layouts();
  view.Clear();
  build(50, kGreen);
  EXPECT_EQ(view.ContentHeight(), height);
  EXPECT_EQ(LineRanges(view.layout()), lines);
  EXPECT_EQ(view.layout().paragraph_layouts() - view.layout().cached_layouts(), measured);

  // Different looks or text are laid out afresh, and come out right.
  view.storage().Replace(0, view.storage().length(), u"", Attrs(kRed));
  view.layout().SetWidth(50);
  build(1, kBlue);
  EXPECT_EQ(LineRanges(view.layout()),
            (std::vector<std::pair<size_t, size_t>>{{0, 5}, {6, 11}, {11, 21}, {21, 28}, {28, 34}}));
  const auto rects = view.RectsForRange(6, 11);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], Rect(0, 10, 25, 10));
}

TEST_F(PinnedTest, HitTestingAndRangeRectangles) {
  auto view = std::make_unique<StyledTextView>(Rect(0, 0, 60, 40));
  view->SetInsets({2, 5, 2, 5});  // 50 px of text per line
  view->AppendText("hello world foobar", Attrs(kRed));
  // Line 1 "world " starts at y 2 + 10; "w" spans x 5..10.
  EXPECT_EQ(view->CharacterIndexAt({5 + 12, 2 + 15}), 8u);  // 12/5 = 2.4: nearest is 2
  EXPECT_EQ(view->CharacterIndexAt({5 + 14, 2 + 15}), 9u);
  EXPECT_EQ(view->CharacterAt({5 + 14, 2 + 15}), 8u);
  EXPECT_EQ(view->CharacterIndexAt({0, 0}), 0u);
  EXPECT_EQ(view->CharacterIndexAt({59, 2 + 15}), 12u);  // past the line's end
  EXPECT_EQ(view->CharacterIndexAt({10, 39}), 18u);      // below the text
  EXPECT_FALSE(view->CharacterAt({5 + 40, 2 + 25}));     // right of "foobar"
  EXPECT_EQ(view->RectForRange(6, 11), Rect(5, 12, 25, 10));
  const auto rects = view->RectsForRange(3, 14);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0], Rect(20, 2, 15, 10));
  EXPECT_EQ(rects[2], Rect(5, 22, 10, 10));

  // Scrolled by 10: the same point lies a line further down.
  EXPECT_EQ(view->MaxScrollValue(), 0);
  view->SetFrameSize({60, 20});
  EXPECT_EQ(view->MaxScrollValue(), 14);  // 30 + 4 - 20
  view->SetScrollValue(10);
  EXPECT_EQ(view->CharacterAt({5 + 14, 2 + 5}), 8u);
  EXPECT_EQ(view->RectForRange(6, 11), Rect(5, 2, 25, 10));
}

TEST_F(PinnedTest, ScrollValueAndMaximumAsTextArrives) {
  StyledTextView view(Rect(0, 0, 100, 30));
  for (int i = 0; i < 10; ++i) view.AppendText("line\n", Attrs(kRed));
  EXPECT_EQ(view.ContentHeight(), 100);
  EXPECT_EQ(view.MaxScrollValue(), 70);
  view.SetScrollValue(1000);
  EXPECT_EQ(view.ScrollValue(), 70);
  view.SetScrollValue(-5);
  EXPECT_EQ(view.ScrollValue(), 0);

  // Appending never moves the value: a reader scrolled up keeps it...
  view.SetScrollValue(40);
  view.AppendText("more\n", Attrs(kRed));
  EXPECT_EQ(view.ScrollValue(), 40);
  EXPECT_EQ(view.MaxScrollValue(), 80);

  // ...and a caller keeps a reader at the end there.
  view.ScrollToEnd();
  const bool at_end = view.ScrollValue() == view.MaxScrollValue();
  view.AppendText("more\nand more\n", Attrs(kRed));
  EXPECT_EQ(view.ScrollValue(), 80);
  if (at_end) view.ScrollToEnd();
  EXPECT_EQ(view.ScrollValue(), 100);

  // The view can do that itself.
  view.SetKeepsEndVisible(true);
  view.AppendText("x\n", Attrs(kRed));
  EXPECT_EQ(view.ScrollValue(), 110);
  view.SetScrollValue(20);
  view.AppendText("y\n", Attrs(kRed));
  EXPECT_EQ(view.ScrollValue(), 20);

  view.Clear();
  EXPECT_EQ(view.MaxScrollValue(), 0);
  EXPECT_EQ(view.ScrollValue(), 0);
}

// At its end a view starts with a whole paragraph, never with the tail of
// one wrapped over lines above it: with 10 characters to a line, "aaaa bbbb
// cccc dddd" takes two lines (10 to 30), and a view of 25 would show its
// second line at the top (at 15); it shows "end" (at 30) with the room under
// it empty. A view whose end falls on a paragraph's start is as before.
TEST_F(PinnedTest, AtItsEndTheViewStartsWithAWholeParagraph) {
  StyledTextView view(Rect(0, 0, 50, 25));
  view.AppendText("top\naaaa bbbb cccc dddd\nend", Attrs(kRed));
  ASSERT_EQ(view.ContentHeight(), 40);
  EXPECT_EQ(view.MaxScrollValue(), 30);
  view.ScrollToEnd();
  EXPECT_EQ(view.ScrollValue(), 30);
  EXPECT_EQ(view.CharacterIndexAt({1, 1}), 24u);  // the "e" of "end"
  EXPECT_EQ(view.RectForRange(26, 27), Rect(10, 0, 5, 10));
  // 20 high: its end (20) falls inside the wrapped paragraph again: "end"
  // at the top.
  view.SetFrameSize({50, 20});
  EXPECT_EQ(view.MaxScrollValue(), 30);
  // 30 high: the end (10) is the wrapped paragraph's start.
  view.SetFrameSize({50, 30});
  EXPECT_EQ(view.MaxScrollValue(), 10);
  // One paragraph taller than the view: its last line at the bottom.
  StyledTextView one(Rect(0, 0, 50, 25));
  one.AppendText("aaaa bbbb cccc dddd eeee", Attrs(kRed));
  ASSERT_EQ(one.ContentHeight(), 30);
  EXPECT_EQ(one.MaxScrollValue(), 5);
}

// Where the text's items are marked (messages of a sender line and a body),
// the view at its end starts with an item's first line: Ann's message takes
// lines 0 to 30 and Bob's 30 to 50; a view of 35 would start at "a2" (20)
// by paragraphs, and starts at "Bob" (30) with the room under "b1" empty.
// Unmarked text, or a text replaced, is by paragraphs again.
TEST_F(PinnedTest, AtItsEndTheViewStartsWithAnItemsFirstLine) {
  StyledTextView view(Rect(0, 0, 50, 35));
  view.MarkItemStart();
  view.AppendText("Ann\na1\na2\n", Attrs(kRed));
  view.MarkItemStart();
  view.AppendText("Bob\nb1", Attrs(kRed));
  ASSERT_EQ(view.ContentHeight(), 50);
  EXPECT_EQ(view.MaxScrollValue(), 30);
  EXPECT_EQ(view.LastItemHeight(), 20);
  view.ScrollToEnd();
  EXPECT_EQ(view.CharacterIndexAt({1, 1}), 10u);  // the "B" of "Bob"
  // 25 high: the end (25) falls in Bob's first line; his message starts the view.
  view.SetFrameSize({50, 25});
  EXPECT_EQ(view.MaxScrollValue(), 30);
  // 15 high: Bob's message is taller than the view: it can be scrolled to
  // its last line (by paragraphs), and the end a reader is kept at is its
  // first line.
  view.SetFrameSize({50, 15});
  EXPECT_EQ(view.MaxScrollValue(), 40);
  EXPECT_EQ(view.EndScrollValue(), 30);
  view.ScrollToEnd();
  EXPECT_EQ(view.ScrollValue(), 30);
  // A reader who scrolled down to its end stays there as text arrives.
  view.SetKeepsEndVisible(true);
  view.SetScrollValue(40);
  view.AppendText(" b2", Attrs(kRed));
  EXPECT_EQ(view.ScrollValue(), 40);
  view.SetFrameSize({50, 35});
  view.storage().Replace(0, view.storage().length(), u"Ann\na1\na2\nBob\nb1", Attrs(kRed));
  EXPECT_EQ(view.MaxScrollValue(), 20);
  EXPECT_EQ(view.LastItemHeight(), 0);
}

// With a scroll bar: while the text is taller than the view the bar shows
// on the right, its thumb where the view is (at the end, at the bottom, as
// tall as the view is of the text); the text keeps clear of it, and the
// last line of a view kept at its end shows whole.
TEST_F(PinnedTest, AScrollBarShowsWhereTheViewIsWhileTheTextIsTaller) {
  StyledTextView view(Rect(0, 0, 100, 60));
  view.SetShowsScrollBar(true);
  view.SetKeepsEndVisible(true);
  for (int i = 0; i < 3; ++i) view.AppendText("line\n", Attrs(kRed));
  EXPECT_TRUE(view.ScrollThumbRect().IsEmpty()) << "it fits";
  for (int i = 3; i < 30; ++i) view.AppendText("line\n", Attrs(kRed));
  const Rect thumb = view.ScrollThumbRect();
  ASSERT_FALSE(thumb.IsEmpty());
  EXPECT_EQ(thumb.max_y(), 60) << "at the end";
  EXPECT_NEAR(thumb.size.height, 60.0 * 60 / view.ContentHeight(), 17);
  EXPECT_GE(thumb.origin.x, 100 - StyledTextView::kScrollBarWidth);
  // The last line whole in the view.
  const size_t last = view.storage().length() - 5;
  const Rect line = view.RectForRange(last, last + 4);
  EXPECT_GE(line.origin.y, 0);
  EXPECT_LE(line.max_y(), 60);
  // Scrolled to the top, the thumb follows.
  view.SetScrollValue(0);
  EXPECT_EQ(view.ScrollThumbRect().origin.y, 0);
  // Drawn: the thumb darker than the track under it.
  gfx::BitmapContext c(100, 60, gfx::BitmapContext::Origin::kTopLeft);
  view.Draw(c, view.bounds());
  const auto img = c.ToImage();
  const Rect t = view.ScrollThumbRect();
  const auto at_thumb = img.PixelAt(int(t.origin.x + 1), int(t.origin.y + 2));
  EXPECT_LT(at_thumb.r, 200);
  EXPECT_GT(img.PixelAt(int(t.origin.x + 1), 58).r, 200);
  // A long line wraps short of the bar.
  StyledTextView wide(Rect(0, 0, 100, 60));
  wide.SetShowsScrollBar(true);
  wide.AppendText(std::string(40, 'w'), Attrs(kRed));
  for (const Rect& r : wide.RectsForRange(0, 40)) EXPECT_LE(r.max_x(), 100 - StyledTextView::kScrollBarWidth);
}

TEST_F(PinnedTest, AppendingARunChangesOnlyThatRun) {
  StyledTextView view(Rect(0, 0, 300, 40));
  view.AppendText("plain ", Attrs(kRed));
  view.AppendText("link", Attrs(kBlue));
  view.storage().ModifyAttributes(6, 10, [](TextAttributes& a) { a.underline = true; });
  view.AppendText(" tail", Attrs(kGreen, true));
  gfx::RecordingContext rec;
  view.Draw(rec, view.bounds());
  std::vector<std::string> got;
  for (const auto& op : rec.OpsOfKind(Op::kDrawText))
    got.push_back(op.ToString());
  EXPECT_EQ(got, (std::vector<std::string>{
                     "text \"plain \" at 0,7.5 DejaVu Sans 10 rgba(1,0,0,1)",
                     "text \"link\" at 30,7.5 DejaVu Sans 10 underline rgba(0,0,1,1)",
                     "text \" tail\" at 50,7.5 DejaVu Sans 10 bold rgba(0,0.6,0,1)"}));
}

MouseEvent Click(MouseEvent::Type type, Point at, int clicks = 1, uint32_t mods = 0) {
  MouseEvent e;
  e.type = type;
  e.location = at;
  e.click_count = clicks;
  e.modifiers = mods;
  return e;
}

TEST_F(PinnedTest, MouseSelectsKeysCopyAndEditOnlyWhenWritable) {
  auto window = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {200, 40});
  auto* view = static_cast<StyledTextView*>(
      window->content_view().AddSubview(std::make_unique<StyledTextView>(Rect(0, 0, 200, 40))));
  view->AppendText("one two three", Attrs(kRed));
  EXPECT_EQ(window->cursor(), Cursor::kArrow);
  window->DispatchMouseEvent(Click(MouseEvent::Type::kDown, {26, 5}));  // between t and w
  window->DispatchMouseEvent(Click(MouseEvent::Type::kDragged, {49, 5}));
  window->DispatchMouseEvent(Click(MouseEvent::Type::kUp, {49, 5}));
  EXPECT_EQ(view->SelectedTextUtf8(), "wo th");
  EXPECT_EQ(window->first_responder(), view);
  window->DispatchKeyEvent(KeyEvent::Character("c", kShortcut));
  EXPECT_EQ(Clipboard::Get().Text(), "wo th");

  window->DispatchMouseEvent(Click(MouseEvent::Type::kDown, {52, 5}, 2));
  EXPECT_EQ(view->SelectedTextUtf8(), "three");
  window->DispatchMouseEvent(Click(MouseEvent::Type::kUp, {52, 5}));
  window->DispatchKeyEvent(KeyEvent::Character("a", kShortcut));
  EXPECT_EQ(view->SelectedTextUtf8(), "one two three");

  window->DispatchKeyEvent(KeyEvent::Character("x"));
  EXPECT_EQ(view->TextUtf8(), "one two three");  // read-only
  view->SetReadOnly(false);
  view->SetSelection(4, 7);
  window->DispatchKeyEvent(KeyEvent::Character("2"));
  window->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kBackspace));
  window->DispatchKeyEvent(KeyEvent::Character("Z"));
  EXPECT_EQ(view->TextUtf8(), "one Z three");
  EXPECT_EQ(view->storage().AttributesAt(4).color, kRed);
  window->DispatchMouseEvent(Click(MouseEvent::Type::kMoved, {20, 20}));
  EXPECT_EQ(window->cursor(), Cursor::kIBeam);
}

// Characters are 5 wide at size 10: character i spans x 5i to 5i + 5.
class LinkTextTest : public PinnedTest {
 protected:
  void SetUp() override {
    PinnedTest::SetUp();
    SetLauncherForTesting([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
    window_ = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {200, 40});
    view_ = static_cast<StyledTextView*>(
        window_->content_view().AddSubview(std::make_unique<StyledTextView>(Rect(0, 0, 200, 40))));
    view_->AppendText("Click here for details", Attrs(kRed));
  }
  void TearDown() override {
    SetLauncherForTesting(nullptr);
    PinnedTest::TearDown();
  }
  void ClickAt(double x) {
    window_->DispatchMouseEvent(Click(MouseEvent::Type::kDown, {x, 5}));
    window_->DispatchMouseEvent(Click(MouseEvent::Type::kUp, {x, 5}));
  }
  std::vector<std::vector<std::string>> launched_;
  std::unique_ptr<Window> window_;
  StyledTextView* view_ = nullptr;
};

TEST_F(LinkTextTest, ALinkIsColouredPointsAndReportsItsClick) {
  view_->AddLink(6, 10, "https://example.com/a");
  const Color link{0.0156863, 0.6235294, 0.8509804, 1};
  EXPECT_EQ(view_->storage().AttributesAt(5).color, kRed);
  EXPECT_EQ(view_->storage().AttributesAt(6).color, link);
  EXPECT_FALSE(view_->storage().AttributesAt(9).underline);
  EXPECT_EQ(view_->storage().AttributesAt(10).color, kRed);

  window_->DispatchMouseEvent(Click(MouseEvent::Type::kMoved, {37, 5}));
  EXPECT_EQ(window_->cursor(), Cursor::kPointingHand);
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kMoved, {57, 5}));
  EXPECT_EQ(window_->cursor(), Cursor::kIBeam);

  std::vector<std::pair<std::string, size_t>> clicks;
  view_->on_link_click = [&](const std::string& value, size_t index) {
    clicks.push_back({value, index});
    return true;
  };
  ClickAt(37);  // character 7
  ClickAt(53);  // past the link
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, "https://example.com/a");
  EXPECT_EQ(clicks[0].second, 7u);
  EXPECT_TRUE(launched_.empty());  // taken: nothing opened

  // Down on the link and up elsewhere is no click.
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kDown, {37, 5}));
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kUp, {80, 5}));
  EXPECT_EQ(clicks.size(), 1u);

  // New text drops the links.
  view_->SetText("plain", Attrs(kRed));
  EXPECT_TRUE(view_->links().empty());
}

TEST_F(LinkTextTest, AClickNobodyTakesOpensOnlyWebAddresses) {
  struct Case {
    std::string value;
    bool opened;
  } cases[] = {
      {"https://example.com/a", true},
      {"http://example.com/b", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/bin/sh -c reboot", false},
      {"", false},
  };
  for (const Case& c : cases) {
    launched_.clear();
    view_->ClearLinks();
    view_->AddLink(6, 10, c.value);
    ClickAt(37);
    ASSERT_EQ(launched_.size(), c.opened ? 1u : 0u) << c.value;
    if (c.opened) {
      EXPECT_EQ(launched_[0].back(), c.value);
    }
  }
  // A callback that declines leaves it to the same opening.
  launched_.clear();
  view_->on_link_click = [](const std::string&, size_t) { return false; };
  view_->ClearLinks();
  view_->AddLink(6, 10, "file:///etc/passwd");
  ClickAt(37);
  EXPECT_TRUE(launched_.empty());
}

TEST_F(LinkTextTest, UnselectableAndPinnedTextsKeepTheirSelection) {
  view_->AddLink(6, 10, "x");
  view_->SetSelectable(false);
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kDown, {2, 5}));
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kDragged, {100, 5}));
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kUp, {100, 5}));
  EXPECT_EQ(view_->selection_start(), view_->selection_end());
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kMoved, {57, 5}));
  EXPECT_EQ(window_->cursor(), Cursor::kArrow);

  view_->SetSelectable(true);
  view_->SetPinnedSelection(true);
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kDown, {2, 5}));
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kDragged, {100, 5}));
  window_->DispatchMouseEvent(Click(MouseEvent::Type::kUp, {100, 5}));
  EXPECT_EQ(view_->selection_start(), 0u);
  EXPECT_EQ(view_->selection_end(), 0u);
  // The link still reacts.
  int clicks = 0;
  view_->on_link_click = [&](const std::string&, size_t) { return ++clicks, true; };
  ClickAt(37);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PinnedTest, WheelScrollsWhenThereIsSomethingToScroll) {
  auto window = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {100, 30});
  auto* view = static_cast<StyledTextView*>(
      window->content_view().AddSubview(std::make_unique<StyledTextView>(Rect(0, 0, 100, 30))));
  ScrollEvent wheel;
  wheel.location = {10, 10};
  wheel.delta_y = -25;
  window->DispatchScrollEvent(wheel);
  EXPECT_EQ(view->ScrollValue(), 0);
  for (int i = 0; i < 10; ++i) view->AppendText("line\n", Attrs(kRed));
  window->DispatchScrollEvent(wheel);
  EXPECT_EQ(view->ScrollValue(), 25);
}

// Real fonts and pixels from here on.
class OffscreenTextTest : public ::testing::Test {
 protected:
  void TearDown() override { gfx::TextMeasurer::ResetForTesting(); }
};

bool Near(const gfx::Image::Pixel& p, Color c, int tolerance) {
  auto ch = [](double v) { return int(v * 255 + 0.5); };
  return std::abs(p.r - ch(c.r)) <= tolerance && std::abs(p.g - ch(c.g)) <= tolerance &&
         std::abs(p.b - ch(c.b)) <= tolerance;
}

int CountNear(const gfx::Image& img, Rect area, Color c, int tolerance) {
  int n = 0;
  for (int y = int(area.y()); y < int(area.max_y()); ++y)
    for (int x = int(area.x()); x < int(area.max_x()); ++x)
      if (Near(img.PixelAt(x, y), c, tolerance)) ++n;
  return n;
}

TEST_F(OffscreenTextTest, ThreeStyledLinesDrawnSavedAndRecorded) {
  auto window = Window::CreateWithBackend(WindowBackendKind::kOffscreen, {240, 90});
  auto* view = static_cast<StyledTextView*>(
      window->content_view().AddSubview(std::make_unique<StyledTextView>(Rect(0, 0, 240, 90))));
  view->SetInsets({2, 3, 2, 1});
  TextAttributes red = Attrs(kRed, false, 16);
  TextAttributes green = Attrs(kGreen, true, 16);
  green.family = "Liberation Sans";
  TextAttributes blue = Attrs(kBlue, false, 16);
  blue.italic = true;
  blue.underline = true;
  view->AppendText("Red line\n", red);
  view->AppendText("Green bold line\n", green);
  view->AppendText("Blue italic", blue);

  // The exact operations.
  gfx::RecordingContext rec;
  window->Draw(rec, Rect(0, 0, 240, 90));
  const auto texts = rec.OpsOfKind(Op::kDrawText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "Red line");
  EXPECT_EQ(texts[1].text, "Green bold line");
  EXPECT_EQ(texts[2].text, "Blue italic");
  EXPECT_EQ(texts[0].color, kRed);
  EXPECT_TRUE(texts[1].font.bold);
  EXPECT_EQ(texts[1].font.family, "Liberation Sans");
  EXPECT_TRUE(texts[2].font.italic);
  EXPECT_TRUE(texts[2].underline);
  double last_y = 0;
  for (const auto& op : texts) {
    const Point at = op.DeviceOrigin();
    EXPECT_DOUBLE_EQ(at.x, 3);
    EXPECT_GT(at.y, last_y + 12);  // one line further down each time
    last_y = at.y;
  }

  // Pixels, through a PNG file.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/uitext.XXXXXX";
  ASSERT_TRUE(mkdtemp(dir.data()));
  const std::string path = dir + "/three_lines.png";
  ASSERT_TRUE(window->SavePng(path));
  std::optional<gfx::Image> img = gfx::Image::FromPngFile(path);
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width(), 240);
  unlink(path.c_str());
  rmdir(dir.c_str());

  std::vector<Rect> lines;
  for (size_t start : {0u, 9u, 25u}) lines.push_back(view->RectForRange(start, start + 3));
  const Color colors[] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Rect r = lines[size_t(i)];
    EXPECT_GT(CountNear(*img, r, colors[i], 40), 10);
    for (int j = 0; j < 3; ++j) {
      if (j == i) continue;
      EXPECT_EQ(CountNear(*img, r, colors[j], 40), 0);
    }
  }
  // Right of the text, and below it, only the background.
  const Rect empty(200, 0, 40, 90);
  EXPECT_EQ(CountNear(*img, empty, Color::White(), 0), 40 * 90);
}

}  // namespace
}  // namespace platform::ui
