/*
 * Checks which stored items a CQVXPlayerContainer shows as the play time moves, how it styles
 * them, and what the stop and clear commands do. A test stores items with Add, moves the time with
 * PlayTo, and reads the text view's storage, where a shown item ends in \r. The fixture installs a
 * fixed text measurer before it creates the window and the container, and removes it after the
 * container is gone, so line and scroll sizes do not depend on installed fonts.
 */
#include "player/channels/file_transfer/qvx_player_container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "outside/kqppx/window.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/menu.h"

namespace {

class FtContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    platform::ui::Menu::ResetForTesting();
    TndMLTEView::ResetClassStateForTesting();
    window_ = PPx::Window::Create({300, 200});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 300, 200), true, true);
    ui_ = std::make_unique<CQVXPlayerContainer>();
    // The parent view is passed as an integer handle, and success is reported by returning the
    // container itself.
    ASSERT_EQ(ui_->InitializeUI(reinterpret_cast<uintptr_t>(&host_)), ui_.get());
  }
  void TearDown() override {
    ui_.reset();
    platform::ui::Menu::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }
  void Add(uint32_t time, const char* text, bool body) {
    // The item is handed over with AddItem; the test keeps no pointer to it and never deletes it.
    auto* item = new MessageItem;
    item->m_dwTime = time;
    item->m_text = TNDString(text);
    item->m_nBody = body ? 1 : 0;
    item->m_nHeader = body ? 0 : 1;
    ui_->AddItem(static_cast<BaseItem*>(item));
  }
  void PlayTo(uint32_t time) {
    ui_->m_dwPlayTime = time;
    ui_->UpdateWnd(1);
  }
  std::string Text() { return ui_->GetView()->GetTextView()->storage().Utf8(); }

  platform::gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<PPx::Window> window_;
  PPx::View host_;
  std::unique_ptr<CQVXPlayerContainer> ui_;
};

TEST_F(FtContainerTest, ShowsItemsUpToThePlayTimeAndNeverThoseAtTimeZero) {
  Add(0, "at zero", true);
  Add(1000, "H1", false);
  Add(1000, "B1", true);
  Add(2000, "H2", false);
  Add(3000, "B3", true);
  PlayTo(2500);
  EXPECT_EQ(Text(), "H1\rB1\rH2\r");
  // Moving forward appends to what is there, and an item whose time equals the play time is
  // already due.
  PlayTo(3000);
  EXPECT_EQ(Text(), "H1\rB1\rH2\rB3\r");
  // Back: cleared and shown again from the first item later than 0.
  PlayTo(1500);
  EXPECT_EQ(Text(), "H1\rB1\r");
  // The shown time is the play time asked for, 1500, not the time 1000 of the last item shown.
  EXPECT_EQ(ui_->GetShownTime(), 1500u);
  PlayTo(500);
  EXPECT_EQ(Text(), "");
}

TEST_F(FtContainerTest, HeadersBoldDarkBlueBodiesPlainBlackAndViewStaysReadOnly) {
  Add(1000, "Head", false);
  Add(1000, "Body", true);
  PlayTo(1000);
  const auto& runs = ui_->GetView()->GetTextView()->storage().runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].attributes.bold);
  EXPECT_EQ(runs[0].attributes.color, platform::gfx::Color::FromRgb16(0x2100, 0x4500, 0x6B00));
  EXPECT_FALSE(runs[1].attributes.bold);
  EXPECT_EQ(runs[1].attributes.color, platform::gfx::Color::FromRgb16(0, 0, 0));
  EXPECT_TRUE(ui_->GetView()->GetState()->fIsReadOnly);
}

TEST_F(FtContainerTest, StopClearsAndTheNextRefreshShowsFromTheStart) {
  Add(1000, "one", true);
  Add(2000, "two", true);
  PlayTo(2000);
  // Stop empties the view and sets the play time to 0 but keeps the items, so "one" comes back
  // below without being added again.
  ui_->m_dwCommand = QVX_PFW_CC_CMD_STOP;
  ui_->HandleCmd();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(ui_->m_dwPlayTime, 0u);
  PlayTo(1000);
  EXPECT_EQ(Text(), "one\r");
}

TEST_F(FtContainerTest, ItemsThatArriveAfterThePlayTimePassedThemAreShownNext) {
  PlayTo(1000);
  // 900 already lies behind the play time of 1000. A search for times between 1000 and 1200 would
  // miss this item, so progress has to follow the items shown.
  Add(900, "late", true);
  PlayTo(1200);
  EXPECT_EQ(Text(), "late\r");
  // A clear drops the items and what was shown of them.
  ui_->m_dwCommand = QVX_PFW_CC_CMD_CLEAR;
  ui_->HandleCmd();
  EXPECT_EQ(Text(), "");
  Add(800, "again", true);
  PlayTo(900);
  EXPECT_EQ(Text(), "again\r");
}

TEST_F(FtContainerTest, NonUtf8TextIsShownAsMacRoman) {
  // The byte 0x8E cannot stand there in valid UTF-8, so the whole text is read as Mac Roman, where
  // it is é, and is stored as C3 A9.
  Add(1000, "caf\x8E", true);
  PlayTo(1000);
  EXPECT_EQ(Text(), "caf\xC3\xA9\r");
}

TEST(FtContainerNoView, PositionsAndShownTimeWithoutAView) {
  // InitializeUI is not called here, so the container has no view and has to keep its positions
  // and times without one.
  CQVXPlayerContainer ui;
  EXPECT_EQ(ui.GetPlayPosition(5), -1);
  auto* item = new MessageItem;
  item->m_dwTime = 1000;
  ui.AddItem(static_cast<BaseItem*>(item));
  // A position is an item index: 999 lies before the only item and gives -1, while 1000 reaches
  // index 0.
  EXPECT_EQ(ui.GetPlayPosition(999), -1);
  EXPECT_EQ(ui.GetPlayPosition(1000), 0);
  EXPECT_EQ(ui.GetPlayPosition(kQVXNoTime), -1);
  ui.m_dwPlayTime = 1200;
  ui.UpdateWnd(1);
  EXPECT_EQ(ui.GetShownTime(), 1200u);
  EXPECT_EQ(ui.GetMessageItem(1), nullptr);
}

}  // namespace

namespace {

TEST_F(FtContainerTest, TextControlLiftsReadOnlyItselfAndKeepsAReaderAtTheEnd) {
  CFTPlayerTextControl* view = ui_->GetView();
  EXPECT_TRUE(view->GetState()->fIsReadOnly);
  const PPx::CFString s = PPx::CFString::FromUtf8("one\r");
  PPx::RGBColor colour{0xFFFF, 0, 0};
  unsigned char style = 1;
  // Inserting needs an editable view, so the control has to restore read-only itself before it
  // returns 0.
  EXPECT_EQ(view->AppendString(&s, nullptr, &colour, &style), 0);
  EXPECT_TRUE(view->GetState()->fIsReadOnly);
  const auto& runs = view->GetTextView()->storage().runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].attributes.bold);
  EXPECT_EQ(runs[0].attributes.color, platform::gfx::Color::FromRgb16(0xFFFF, 0, 0));

  // Many lines: a reader at the end stays there as lines are added.
  for (int i = 0; i < 60; ++i) Add(1000 + i * 100, "a line of the log", true);
  // The 60 lines have times 1000 to 6900. Up to 5000 there are 41 of them, and the step to 7000
  // adds the other 19.
  PlayTo(5000);
  long max = view->GetMaxScrollBar();
  // If the text fitted the view, the end would be 0 and the checks that follow would prove
  // nothing.
  ASSERT_GT(max, 0);
  long pos = 0;
  view->GetScrollBarPos(pos);
  EXPECT_EQ(pos, max);
  PlayTo(7000);
  view->GetScrollBarPos(pos);
  EXPECT_GT(view->GetMaxScrollBar(), max);
  EXPECT_EQ(pos, view->GetMaxScrollBar());
  // Offset 0 asks for nothing; a reader scrolled up keeps the offset.
  view->SetScrollBarPos(0);
  view->GetScrollBarPos(pos);
  EXPECT_EQ(pos, view->GetMaxScrollBar());
  // 40 is not the end, so the five lines added next must not move the view.
  view->SetScrollBarPos(40);
  view->GetScrollBarPos(pos);
  ASSERT_EQ(pos, 40);
  for (int i = 0; i < 5; ++i) Add(8000 + i * 100, "more", true);
  PlayTo(9000);
  view->GetScrollBarPos(pos);
  EXPECT_EQ(pos, 40);
}

}  // namespace
