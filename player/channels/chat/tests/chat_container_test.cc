/*
 * Checks what the chat control writes into its view, by reading the text and its attributes from
 * the view's storage instead of looking at pixels. Items go straight into the control's list;
 * PlayAt then sets the play time and runs one update, which draws the items that have come due.
 * Each test gets a fresh window, host view and control.
 */
#include "player/channels/chat/chat_container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "outside/kqppx/view.h"
#include "outside/kqppx/window.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/styled_text_view.h"

namespace {

using platform::gfx::Color;

struct RunInfo {
  std::string text;
  bool bold, underline;
  Color color;
};

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    TndMLTEView::ResetClassStateForTesting();
    window_ = PPx::Window::Create({400, 300});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 400, 300), true, true);
    ui_ = std::make_unique<CQVXPlayerContainer>();
    ASSERT_EQ(ui_->InitializeUI(reinterpret_cast<uintptr_t>(&host_)), ui_.get());
  }
  void TearDown() override {
    // The control goes first, as its view hangs in host_'s tree. The current measurer is a pointer
    // to a member, so it is cleared before the fixture is destroyed.
    ui_.reset();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }
  MessageItem* Add(uint32_t time, const std::string& text, int header = 0) {
    auto* item = new MessageItem;
    item->m_dwTime = time;
    item->m_nHeader = header;
    item->m_text.CopyString(TNDString(text.data(), text.size()));
    // The base class's AddItem is named outright because the control's own overload for a
    // MessageItem draws the item at once instead of putting it in the list.
    ui_->IQVXUICtrl::AddItem(item);
    return item;
  }
  void PlayAt(uint32_t t) {
    ui_->m_dwPlayTime = t;
    ui_->UpdateWnd(0);
  }
  std::string Shown() const { return ui_->GetView()->GetTextView()->storage().Utf8(); }
  std::vector<RunInfo> Runs() const {
    const auto& st = ui_->GetView()->GetTextView()->storage();
    std::vector<RunInfo> out;
    for (const auto& r : st.runs()) {
      const auto& a = r.attributes;
      out.push_back({st.Utf8(r.start, r.start + r.length), a.bold, a.underline, a.color});
    }
    return out;
  }

  platform::gfx::FixedTextMeasurer measurer_;
  // Members are destroyed from the last to the first, so the control goes before the host view and
  // the host view before the window that contains it.
  std::unique_ptr<PPx::Window> window_;
  PPx::View host_;
  std::unique_ptr<CQVXPlayerContainer> ui_;
};

const Color kHeader = Color::FromRgb16(0x2100, 0x4500, 0x6B00);
const Color kLink = Color::FromRgb16(0, 0, 0xFFFF);

TEST_F(ContainerTest, ShowsItemsUpToThePlayTimeAndRebuildsOnABackwardJump) {
  Add(1000, "one");
  Add(2000, "two");
  Add(3000, "three");
  PlayAt(500);
  EXPECT_EQ(ui_->GetPlayPosition(500), -1);
  EXPECT_EQ(Shown(), "");
  // Due items are those at or before the play time: 2500 draws the first two, and 3000 adds only
  // the third.
  PlayAt(2500);
  EXPECT_EQ(Shown(), "one \ntwo \n");
  PlayAt(3000);
  EXPECT_EQ(Shown(), "one \ntwo \nthree \n");
  // The last due index falls from 2 to 0, so the view is cleared and drawn again from the first
  // item. The later move to 4000 only appends.
  PlayAt(1500);
  EXPECT_EQ(Shown(), "one \n");
  EXPECT_EQ(ui_->GetShownTime(), 1500u);
  PlayAt(4000);
  EXPECT_EQ(Shown(), "one \ntwo \nthree \n");
}

TEST_F(ContainerTest, ItemsThatArriveAfterTheirTimeAreStillShown) {
  // This update finds no items, so the shown index stays at -1. The late item then gets index 0
  // and is drawn, although the play time had already passed 4000.
  PlayAt(5000);
  Add(4000, "late");
  PlayAt(5200);
  EXPECT_EQ(Shown(), "late \n");
}

TEST_F(ContainerTest, BodyRunsAroundALink) {
  MessageItem* item = Add(0, "see http://a.b now");
  TNDString shown("http://a.b"), address("http://a.b");
  // The end offset is inclusive: bytes 4 to 13 are the ten characters of the link, and the text
  // after it resumes at 14. The array deletes its links, so each one must come from new.
  item->arrLinks.Add(new CHyperLink(4, 13, shown, address));
  // A link outside the text is passed over.
  item->arrLinks.Add(new CHyperLink(30, 40, shown, address));
  // The second link ends at 40 in a text of 18 bytes, so it must not add a run.
  PlayAt(0);
  auto runs = Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "see ");
  EXPECT_FALSE(runs[0].underline);
  EXPECT_EQ(runs[0].color, Color::Black());
  EXPECT_EQ(runs[1].text, "http://a.b");
  EXPECT_TRUE(runs[1].underline);
  EXPECT_FALSE(runs[1].bold);
  EXPECT_EQ(runs[1].color, kLink);
  EXPECT_EQ(runs[2].text, " now \n");
  EXPECT_FALSE(runs[2].underline);
  EXPECT_EQ(runs[2].color, Color::Black());
}

TEST_F(ContainerTest, HeaderIsOneBoldDarkBlueRun) {
  Add(0, "Ann to Bob (1:00:00 PM):", 1);
  PlayAt(0);
  auto runs = Runs();
  // Without links the text and its added line end are appended together, in one style.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "Ann to Bob (1:00:00 PM): \n");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].color, kHeader);
}

TEST_F(ContainerTest, LineEndsAndEmptyTexts) {
  Add(0, "a\r\nb\r\n");
  Add(0, "");
  Add(0, "c\n");
  PlayAt(0);
  // Each CR LF becomes a space and a line feed. The first text then already ends in a line feed
  // and gets no other, the empty one draws nothing, and "c\n" is kept as it is, without the space.
  EXPECT_EQ(Shown(), "a \nb \nc\n");
}

TEST_F(ContainerTest, StopClearsAndShowsWhatIsLaterThanZero) {
  Add(0, "zero");
  Add(1000, "one");
  PlayAt(1000);
  ui_->m_dwCommand = QVX_PFW_CC_CMD_STOP;
  // Starting from no play time shows that the stop itself sets it to 0.
  ui_->m_dwPlayTime = kQVXNoTime;
  ui_->HandleCmd();
  EXPECT_EQ(ui_->m_dwPlayTime, 0u);
  EXPECT_EQ(ui_->GetShownTime(), 0u);
  EXPECT_EQ(Shown(), "");
  PlayAt(1000);
  // After a stop the item at time 0 counts as shown, so "zero" does not come back and drawing goes
  // on with the next item.
  EXPECT_EQ(Shown(), "one \n");
}

TEST_F(ContainerTest, ClearDropsItemsAndText) {
  Add(0, "old");
  PlayAt(100);
  ui_->m_dwCommand = QVX_PFW_CC_CMD_CLEAR;
  ui_->HandleCmd();
  EXPECT_EQ(ui_->m_arrItems.GetSize(), 0);
  EXPECT_EQ(Shown(), "");
  Add(0, "new");
  // The new item takes index 0, as the old one did. It is drawn only because the clear put the
  // shown index back to -1; with 0 left there, nothing would look new.
  PlayAt(100);
  EXPECT_EQ(Shown(), "new \n");
}

TEST(ContainerNoView, ShownTimeFollowsWithoutAView) {
  CQVXPlayerContainer ui;
  // A parent of 0 leaves the control without a view. Updates then draw nothing but still move the
  // shown time.
  EXPECT_EQ(ui.InitializeUI(0), &ui);
  EXPECT_EQ(ui.GetView(), nullptr);
  auto* item = new MessageItem;
  item->m_dwTime = 0;
  item->m_text.CopyString(TNDString("x"));
  ui.IQVXUICtrl::AddItem(item);
  ui.m_dwPlayTime = 700;
  ui.UpdateWnd(0);
  EXPECT_EQ(ui.GetShownTime(), 700u);
  EXPECT_EQ(ui.GetItemFontStyle(nullptr), 0);
  EXPECT_EQ(ui.GetMessageItem(5), nullptr);
}

}  // namespace
