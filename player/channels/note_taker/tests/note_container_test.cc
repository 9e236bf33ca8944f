/*
 * Drives the note container by setting its play time and checks the text its view then holds. The
 * fixture builds a window, a host view and the container; Add hands over timed notes, PlayTo moves
 * the time and refreshes, and Text reads the view's storage back as UTF-8. The text measurer has
 * to be current from before the container is built until it is gone.
 */
#include "player/channels/note_taker/qvx_note_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "outside/kqppx/window.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/menu.h"

namespace {

class NoteContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    platform::ui::Menu::ResetForTesting();
    TndMLTEView::ResetClassStateForTesting();
    window_ = PPx::Window::Create({300, 200});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 300, 200), true, true);
    ui_ = std::make_unique<CQVXPlayerContainer>();
    ui_->InitializeUI(reinterpret_cast<uintptr_t>(&host_));
  }
  void TearDown() override {
    // The container goes first, while the measurer and the host view it was built on still exist.
    ui_.reset();
    platform::ui::Menu::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
  }
  void Add(uint32_t time, const char* text, bool header) {
    auto* item = new MessageItem;
    item->m_dwTime = time;
    item->m_text = TNDString(text);
    item->m_nNoteHeader = header ? 1 : 0;
    item->m_nHeader = header ? 1 : 0;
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

// The item at time 0 stays out of the text. "a\r\nb\nc" loses its line feeds but keeps its
// carriage return, giving "a\rbc", and each item then ends in one more "\r".
TEST_F(NoteContainerTest, LineFeedsRemovedEachItemOneParagraph) {
  Add(0, "never", false);
  Add(1000, "Head", true);
  Add(1000, "a\r\nb\nc", false);
  Add(2000, "", false);
  PlayTo(1000);
  EXPECT_EQ(Text(), "Head\ra\rbc\r");
  const auto& runs = ui_->GetView()->GetTextView()->storage().runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].attributes.bold);
  EXPECT_EQ(runs[0].attributes.color, platform::gfx::Color::FromRgb16(0x2100, 0x4500, 0x6B00));
  EXPECT_FALSE(runs[1].attributes.bold);
  EXPECT_TRUE(ui_->GetView()->GetState()->fIsReadOnly);
  PlayTo(2000);
  EXPECT_EQ(Text(), "Head\ra\rbc\r\r");
  // Going back from 2000 to 1500 must take the empty item's paragraph out again.
  PlayTo(1500);
  EXPECT_EQ(Text(), "Head\ra\rbc\r");
  ui_->m_dwCommand = QVX_PFW_CC_CMD_STOP;
  ui_->HandleCmd();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(ui_->GetShownTime(), 0u);
}

// The item is dated before the 3000 already reached, so a refresh that looked just at 3000 to 3020
// would miss it.
TEST_F(NoteContainerTest, LateItemsAreShownAtTheNextRefresh) {
  PlayTo(3000);
  Add(2000, "late", false);
  PlayTo(3020);
  EXPECT_EQ(Text(), "late\r");
}

TEST(NoteContainer, ConvertToMacText) {
  char text[] = "\na\n\nb\n";
  CQVXPlayerContainer::ConvertToMacText(text);
  EXPECT_STREQ(text, "ab");
  CQVXPlayerContainer::ConvertToMacText(nullptr);
}

}  // namespace
