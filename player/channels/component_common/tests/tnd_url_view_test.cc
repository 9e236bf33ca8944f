/*
 * Drives a link-aware text view inside a real window object: text is appended, mouse events are
 * dispatched through the window, and the cursor, the remembered word and the URLs handed to the
 * launcher are checked. The fixture swaps in a fixed-width measurer, a cursor loader and a
 * launcher that records URLs, so pixel positions can be computed and nothing is opened. Plain
 * tests without the fixture cover the free helpers, the URL checks and the starting of an opener
 * process.
 */
#include "player/channels/component_common/tnd_url_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "outside/kqppx/window.h"
#include "player/channels/component_common/url_launcher.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/window.h"

namespace {

using platform::ui::Cursor;
using platform::ui::MouseEvent;

// 6 pixels a character (12-point text), margins left 3 and top 2.
constexpr double kChar = 6, kLeft = 3, kTop = 2;

class UrlViewTest : public ::testing::Test {
 protected:
  // The measurer, the class-wide state and the two test hooks are set before the view exists, so
  // that its creation and the first layout already use them. The host must be initialized before
  // the view, which takes its frame from the host.
  void SetUp() override {
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    TndMLTEView::ResetClassStateForTesting();
    tndURLView::ResetCursorForTesting();
    tndURLView::SetCursorLoaderForTesting([] { return Cursor::kPointingHand; });
    component_common::SetUrlLauncherForTesting([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
    window_ = PPx::Window::Create({400, 200});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 400, 200), true, true);
    view_ = std::make_unique<tndURLView>();
    view_->Initialize(&host_, host_.GetLocalFrame(), true, true, 0);
  }
  void TearDown() override {
    // The view goes first, while the measurer is still current. The launcher hook captures this
    // fixture, so it has to be cleared before the fixture is destroyed.
    view_.reset();
    component_common::SetUrlLauncherForTesting(nullptr);
    tndURLView::ResetCursorForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }
  // Appends rather than replaces, so a second call in one test extends the text. AppendString
  // refuses read-only text, hence the switch off before and on again after.
  void SetText(const std::string& utf8) {
    view_->SetReadOnly(0);
    const PPx::CFString s = PPx::CFString::FromUtf8(utf8);
    ASSERT_EQ(view_->AppendString(&s, nullptr, nullptr, nullptr), 0);
    view_->SetReadOnly(1);
  }
  // A point over the right half of character index on the first line.
  platform::gfx::Point Over(size_t index) {
    // Being in the right half, the point is nearest to the caret position after the character:
    // Over(1) gives x = 3 + 6 + 4.5 = 13.5, and (13.5 - 3) / 6 = 1.75 rounds to offset 2.
    return {kLeft + kChar * double(index) + kChar * 0.75, kTop + 6};
  }
  void MoveTo(platform::gfx::Point p) {
    MouseEvent e;
    e.type = MouseEvent::Type::kMoved;
    e.location = p;
    window_->GetSysWindow()->DispatchMouseEvent(e);
  }
  // Sends no move event first, so a test that needs a remembered word calls MoveTo at the same
  // point beforehand.
  void Click(platform::gfx::Point p) {
    MouseEvent e;
    e.type = MouseEvent::Type::kDown;
    e.location = p;
    window_->GetSysWindow()->DispatchMouseEvent(e);
    e.type = MouseEvent::Type::kUp;
    window_->GetSysWindow()->DispatchMouseEvent(e);
  }

  platform::gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<PPx::Window> window_;
  PPx::View host_;
  std::unique_ptr<tndURLView> view_;
  std::vector<std::string> opened_;
};

TEST_F(UrlViewTest, WordAroundAnOffset) {
  SetText("see http://x.org\r\nnext www.a");
  struct Case {
    unsigned long offset;
    std::string text;
    uint32_t start, end;
  };
  // Offsets name gaps between characters, and start and end are both inclusive. "see" fills 0 to
  // 2, so offset 3, just behind it, still finds it, while offset 4 follows the blank and finds
  // nothing. The address fills 4 to 15, CR is 16 and LF 17.
  const std::vector<Case> cases = {
      {0, "", 0, 0},          // offset 0
      {4, "", 0, 0},          // after the blank
      {1, "see", 0, 2},       {3, "see", 0, 2},
      {5, "http://x.org", 4, 15}, {16, "http://x.org", 4, 15},
      {17, "", 0, 0},         // after CR
      {19, "next", 18, 21},   {28, "www.a", 23, 27},
      {1000, "www.a", 23, 27},  // past the end: at the end
  };
  for (const Case& c : cases) {
    const tndURLView::CUrlItem w = view_->GetUrlStringByPos(c.offset);
    EXPECT_EQ(w.text, c.text) << c.offset;
    EXPECT_EQ(w.start, c.start) << c.offset;
    EXPECT_EQ(w.end, c.end) << c.offset;
  }
  SetText(" caf\xc3\xa9");
  // The text now continues behind offset 27 with a blank at 28 and the new word at 29 to 32, so 30
  // lies inside it.
  EXPECT_EQ(view_->GetUrlStringByPos(30).text, "caf\xc3\xa9");
}

TEST_F(UrlViewTest, LinkCursorOverLinksOnly) {
  SetText("go http://x.org now");
  MoveTo(Over(5));
  EXPECT_EQ(window_->GetSysWindow()->cursor(), Cursor::kPointingHand);
  EXPECT_EQ(view_->GetRememberedWord().text, "http://x.org");
  // The last word fills 16 to 18. The point maps to offset 18, inside it, and the word is
  // remembered although it is no link.
  MoveTo(Over(17));
  EXPECT_EQ(view_->GetRememberedWord().text, "now");
  EXPECT_EQ(window_->GetSysWindow()->cursor(), Cursor::kIBeam);
  MoveTo(Over(2));  // over the blank
  EXPECT_EQ(view_->GetRememberedWord(), tndURLView::CUrlItem());
}

TEST_F(UrlViewTest, WithoutTheCursorResourceTheTextViewChooses) {
  // SetUp has already installed a working loader; the reset drops the class-wide cursor state
  // before the failing loader takes its place.
  tndURLView::ResetCursorForTesting();
  tndURLView::SetCursorLoaderForTesting([] { return std::nullopt; });
  SetText("http://x.org");
  MoveTo(Over(3));
  EXPECT_EQ(window_->GetSysWindow()->cursor(), Cursor::kIBeam);
  // The word is remembered all the same, and a click still opens it.
  Click(Over(3));
  EXPECT_EQ(opened_, (std::vector<std::string>{"http://x.org"}));
}

TEST_F(UrlViewTest, ClickOpensExactlyTheRememberedLink) {
  // The shell characters in the first case must arrive untouched, the trailing comma stays, and a
  // missing scheme is chosen from the start of the word.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://x.org/a?b=1;rm${IFS}-rf|$(id)`id`", "http://x.org/a?b=1;rm${IFS}-rf|$(id)`id`"},
      {"www.example.com,", "http://www.example.com,"},  // as the word stands
      {"FTP.host.net", "ftp://FTP.host.net"},
      {"https://h/\xc3\xa9", "https://h/\xc3\xa9"},
  };
  for (const auto& [word, url] : cases) {
    // ClearAll is needed because SetText appends; otherwise the second word would run on from the
    // first.
    view_->ClearAll();
    opened_.clear();
    SetText(word);
    MoveTo(Over(2));
    Click(Over(2));
    EXPECT_EQ(opened_, (std::vector<std::string>{url})) << word;
  }
}

TEST_F(UrlViewTest, ClickOnPlainTextIsLeftToTheTextView) {
  SetText("plain words here");
  MoveTo(Over(1));
  Click(Over(1));
  EXPECT_TRUE(opened_.empty());
  // The text view took the click: the caret moved there.
  EXPECT_EQ(view_->GetTextView()->selection_start(), 2u);
  EXPECT_EQ(view_->HandleMosueClick(nullptr), PPx::eventNotHandledErr);
}

TEST_F(UrlViewTest, LongWordsAreCutTo255Bytes) {
  // The word has 7 + 300 = 307 bytes; the opened URL keeps the scheme and the first 248 letters.
  const std::string word = "http://" + std::string(300, 'a');
  SetText(word);
  MoveTo(Over(3));
  Click(Over(3));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], word.substr(0, 255));
}

TEST_F(UrlViewTest, TrackingRegionFollowsTheFrame) {
  const PPx::MouseTrackingRef first = view_->GetTrackingRegion();
  EXPECT_NE(first, 0);
  // Binding all four edges makes the view follow the host, so resizing the host must replace the
  // tracking region, not add a second one.
  view_->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  host_.SetFrameSize({300, 100});
  EXPECT_NE(view_->GetTrackingRegion(), first);
  ASSERT_EQ(view_->tracking_areas().size(), 1u);
  EXPECT_EQ(view_->tracking_areas()[0].rect, PPx::CGRect(0, 0, 300, 100));
}

TEST(UrlHelpers, CharByIndexAndWindowPoint) {
  const PPx::CFString s = PPx::CFString::FromUtf8("ab");
  EXPECT_EQ(GetUniCharByIndex(&s, 1), u'b');
  EXPECT_EQ(GetUniCharByIndex(&s, 2), 0);
  EXPECT_EQ(GetUniCharByIndex(nullptr, 0), 0);
  const PPx::CFString empty;
  EXPECT_EQ(GetUniCharByIndex(&empty, 0), 0);

  auto window = PPx::Window::Create({200, 200});
  PPx::View outer, inner, leaf;
  outer.Initialize(&window->GetContentView(), PPx::CGRect(10, 20, 150, 150), true, true);
  inner.Initialize(&outer, PPx::CGRect(5, 5, 100, 100), true, true);
  leaf.Initialize(&inner, PPx::CGRect(1, 2, 10, 10), true, true);
  PPx::CGPoint origin = leaf.GetFrame().origin;
  // The point is in the coordinates of the leaf's parent, so the leaf's own origin counts once: 10
  // + 5 + 1 = 16 and 20 + 5 + 2 = 27.
  EXPECT_EQ(GetWindowPoint(&leaf, origin), (PPx::CGPoint{16, 27}));
}

TEST(UrlLauncher, OnlyWebAndFileTransferSchemes) {
  // Schemes match in either case, something must follow the slashes, and blanks or control
  // characters anywhere refuse the URL.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"http://a", true},         {"HTTPS://a/b?c", true},   {"ftp://a", true},
      {"http://", false},         {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"-http://a", false},       {"http://a b", false},     {"http://a\nb", false},
      {"http://a\x7f", false},    {"mailto:a@b", false},     {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(component_common::IsOpenableUrl(url), ok) << url;
  EXPECT_EQ(component_common::CompleteUrl("www.a"), "http://www.a");
  EXPECT_EQ(component_common::CompleteUrl("Ftp.a"), "ftp://Ftp.a");
  EXPECT_EQ(component_common::CompleteUrl("http://a"), "http://a");

  std::vector<std::string> got;
  component_common::SetUrlLauncherForTesting([&](const std::string& u) {
    got.push_back(u);
    return true;
  });
  // A refused URL must not reach the launcher at all, which is why got holds one entry below.
  EXPECT_FALSE(component_common::LaunchUrl("file:///etc/passwd"));
  EXPECT_TRUE(component_common::LaunchUrl("http://a"));
  EXPECT_EQ(got, (std::vector<std::string>{"http://a"}));
  // The hook holds a reference to the local vector, so it must be gone before this function
  // returns.
  component_common::SetUrlLauncherForTesting(nullptr);
}

// The semicolon is the probe: a shell would split the argument and run false as a second command,
// giving failure. A non-zero exit and a program that cannot be started both count as failure.
TEST(UrlLauncher, StartsTheOpenerWithoutAShell) {
  using std::chrono::milliseconds;
  // `test STRING` succeeds for a non-empty argument: the URL arrived whole.
  EXPECT_TRUE(component_common::StartOpener("test", "http://x;false", milliseconds(5000)));
  EXPECT_FALSE(component_common::StartOpener("false", "http://x", milliseconds(5000)));
  EXPECT_FALSE(component_common::StartOpener("/nonexistent/opener", "http://x", milliseconds(50)));
}

}  // namespace
