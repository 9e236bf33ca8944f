/*
 * Checks the link text field from click to launch, its hover underline, and the framed field that
 * insets its text. The fixture replaces the launcher with one that records each argument vector,
 * so a click is judged by what would have been started and no browser opens. The run loop gets a
 * manual clock, because the underline is also rechecked on a timer and not just on mouse moves.
 */
#include "widgetkit/cu_url_text_field.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ui/workspace.h"
#include "widgetkit/tests/widgetkit_test_util.h"

namespace {

using platform::gfx::Rect;
using platform::ui::MouseEvent;

class URLFieldTest : public widgetkit_testing::WindowTest {
 protected:
  // Clock and launcher are in place before the base class sets up the window.
  void SetUp() override {
    platform::RunLoop::Current().SetClock(&clock_);
    platform::ui::SetLauncherForTesting([this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    });
    WindowTest::SetUp();
  }
  // The window belongs to the base class and would outlive clock_, a member of this class, so it
  // is dropped here first. The launcher captures this and has to be cleared before the fixture
  // goes.
  void TearDown() override {
    window_.reset();
    platform::ui::SetLauncherForTesting(nullptr);
    platform::RunLoop::Current().SetClock(nullptr);
  }
  void Click(platform::gfx::Point p) {
    Mouse(MouseEvent::Type::kDown, p);
    Mouse(MouseEvent::Type::kUp, p);
  }
  platform::ManualClock clock_;
  std::vector<std::vector<std::string>> launched_;
};

TEST(WorkspaceTest, OnlyWebLinksOpen) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"https://example.org/a?b=c", true}, {"HTTP://example.org", true}, {"http://", false},
               {"file:///etc/passwd", false},        {"javascript:alert(1)", false}, {"https://a b", false},
               {"https://a\nb", false},             {"-https://x", false},         {"", false}};
  for (const Case& c : cases) EXPECT_EQ(platform::ui::IsOpenableURL(c.url), c.ok) << c.url;
}

TEST_F(URLFieldTest, AClickOpensTheLinkThroughAnArgumentVector) {
  auto* f = Add<CUURLTextField>(Rect(10, 10, 150, 20));
  f->SetStringValue("Meeting page");
  Click({20, 20});
  EXPECT_TRUE(launched_.empty());  // no link yet
  // Shell characters stay inside the one argument.
  f->setHyperlinkWithTextField("https://example.org/m?id=1;$(reboot)|x");
  Click({20, 20});
  ASSERT_EQ(launched_.size(), 1u);
  // The link is one element of the vector and no shell parses it, so the semicolon and $( ) reach
  // the program as plain text.
  EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", "https://example.org/m?id=1;$(reboot)|x"}));
  f->setHyperlinkWithTextField("https://example.org/a b");
  Click({20, 20});
  EXPECT_EQ(launched_.size(), 1u);  // blanks: refused
  f->setHyperlinkWithTextField("file:///etc/passwd");
  Click({20, 20});
  EXPECT_EQ(launched_.size(), 1u);  // refused
  f->SetEnabled(false);
  // This link would open on an enabled field, so the unchanged count comes from SetEnabled(false).
  f->setHyperlinkWithTextField("https://example.org");
  Click({20, 20});
  EXPECT_EQ(launched_.size(), 1u);
}

TEST_F(URLFieldTest, UnderlinedOnlyUnderThePointerInTheActiveWindow) {
  auto* f = Add<CUURLTextField>(Rect(10, 10, 150, 20));
  f->SetStringValue("Meeting page");
  f->setHyperlinkWithTextField("https://example.org");
  Mouse(MouseEvent::Type::kMoved, {20, 20});
  EXPECT_TRUE(f->underlined());
  EXPECT_EQ(window_->cursor(), platform::ui::Cursor::kPointingHand);
  window_->SetActive(false);
  // The pointer has not moved since the window went inactive, so a timed check within these 100 ms
  // has to notice it.
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(f->underlined());  // the next check takes it off
  window_->SetActive(true);
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(f->underlined());
  // Outside the field, which ends at x = 160 and y = 30. The underline goes at once, with no timer
  // run.
  Mouse(MouseEvent::Type::kMoved, {190, 80});
  EXPECT_FALSE(f->underlined());
}

TEST_F(URLFieldTest, TheFramedFieldInsetsItsText) {
  auto* v = Add<CVelloranTextField>(Rect(0, 0, 200, 60));
  // Insets of 8 at the sides and 10 above and below: 200 - 16 = 184 and 60 - 20 = 40. A resize
  // applies them again, giving 84 x 10.
  EXPECT_EQ(v->textInfo()->frame(), Rect(8, 10, 184, 40));
  v->SetFrameSize({100, 30});
  EXPECT_EQ(v->textInfo()->frame(), Rect(8, 10, 84, 10));
  EXPECT_FALSE(v->textInfo()->IsEditable());
}

TEST_F(URLFieldTest, TheLinkIsBlueAndTheUnderlineOneAttribute) {
  auto* f = Add<CUURLTextField>(Rect(0, 0, 100, 20));
  platform::ui::TextAttributes plain;
  plain.bold = true;
  // Besides returning the changed attributes, the call stores the link in the field, as url()
  // shows below.
  const platform::ui::TextAttributes link = f->hyperlinkFromString_withURL(plain, "https://example.org/x");
  EXPECT_EQ(link.color, (platform::gfx::Color{0, 0, 1, 1}));
  EXPECT_TRUE(link.bold);  // the rest is kept
  ASSERT_TRUE(f->url());
  EXPECT_EQ(*f->url(), "https://example.org/x");
  f->changeAttribute_value(&platform::ui::TextAttributes::underline, true);
  EXPECT_TRUE(f->underlined());
  f->changeAttribute_value(&platform::ui::TextAttributes::underline, false);
  EXPECT_FALSE(f->underlined());
}

}  // namespace
