/*
 * Plays hand-made poll items through a real container and text view and compares the resulting
 * text, styles and scroll position. The fixture builds a 400 by 300 window with a host view, and
 * the container creates its own view inside that. Tests add items, move the play time with PlayTo
 * or send commands with Command, then read the view's storage through Text. Items are built with
 * their final strings, so neither record parsing nor UpdateString takes part.
 */
#include "player/channels/polling/poll_container.h"

#include <gtest/gtest.h>

#include <string>

#include "outside/kqppx/window.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "player/channels/polling/tests/poll_fixture.h"

namespace {

// The caller gets a raw pointer and hands it straight to AddItem. Kinds are passed as numbers: 1
// header, 2 question, 3 answer, 6 correct answer, 0 event.
MessageItem* Item(uint32_t kind, uint32_t time, const char* text, const char* second = "") {
  auto* m = new MessageItem;
  m->m_nKind = kind;
  m->m_dwTime = time;
  m->m_text = TNDString(text);
  m->m_strSecondLine = TNDString(second);
  return m;
}

class PollContainerTest : public PollEnv {
 protected:
  void SetUp() override {
    PollEnv::SetUp();
    // The measurer is a member of the fixture, so TearDown unsets the pointer before the object
    // goes away.
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    TndMLTEView::ResetClassStateForTesting();
    window_ = PPx::Window::Create({400, 300});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 400, 300), true, true);
    // InitializeUI casts the integer back to platform::ui::View*, so the pointer must be converted
    // to that base first; a plain cast from PPx::View could give a different address.
    ASSERT_EQ(container_.InitializeUI(reinterpret_cast<uintptr_t>(static_cast<platform::ui::View*>(&host_))),
              &container_);
  }
  void TearDown() override {
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    PollEnv::TearDown();
  }
  std::string Text() const { return container_.GetView()->GetTextView()->storage().Utf8(); }
  // Updates twice at the same time, so each text check also proves that a repeated update adds no
  // line again.
  void PlayTo(uint32_t t) {
    container_.m_dwPlayTime = t;
    container_.UpdateWnd(0);
    container_.UpdateWnd(1);
  }
  void Command(uint32_t cmd, uint32_t t) {
    container_.m_dwCommand = cmd;
    container_.m_dwPlayTime = t;
    container_.HandleCmd();
  }
  // Two polls: header at 1000 and lines at 5000, header at 20000, lines at 30000.
  void TwoPolls() {
    container_.AddItem(Item(1, 1000, "Poll one"));
    container_.AddItem(Item(2, 5000, "1. Q", "Asked"));
    container_.AddItem(Item(3, 5000, "a.Yes", "1 of 3 (33%)"));
    container_.AddItem(Item(1, 20000, "Poll two"));
    container_.AddItem(Item(6, 30000, "Correct answer: a"));
  }

  platform::gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<PPx::Window> window_;
  PPx::View host_;
  CQVXPlayerContainer container_;
};

TEST_F(PollContainerTest, HeaderAtOpenTimeLinesAtResultTime) {
  TwoPolls();
  // One unit before the first header's time, so nothing is due yet.
  PlayTo(999);
  EXPECT_EQ(Text(), "");
  PlayTo(1000);
  EXPECT_EQ(Text(), "Poll one\n");
  PlayTo(5000);
  EXPECT_EQ(Text(), "Poll one\n1. Q\nAsked\na.Yes\n\t\t\t\t\t1 of 3 (33%)\n");
  PlayTo(30000);
  EXPECT_EQ(Text(),
            "Poll one\n1. Q\nAsked\na.Yes\n\t\t\t\t\t1 of 3 (33%)\n"
            "\nPoll two\nCorrect answer: a\n");
}

TEST_F(PollContainerTest, StylesAndColoursByKind) {
  TwoPolls();
  PlayTo(5000);
  const auto& st = container_.GetView()->GetTextView()->storage();
  const platform::gfx::Color header = platform::gfx::Color::FromRgb16(0x2100, 0x4500, 0x6B00);
  auto at = [&](const std::string& piece) {
    // The position is an index into the UTF-16 text, which is why the search does not use the
    // UTF-8 string from Text().
    std::u16string all = st.text();
    size_t pos = all.find(platform::ui::StyledText::FromUtf8(piece));
    EXPECT_NE(pos, std::u16string::npos) << piece;
    return st.AttributesAt(pos);
  };
  EXPECT_TRUE(at("Poll one").bold);
  EXPECT_EQ(at("Poll one").color, header);
  // Questions share the header colour but not its bold face.
  EXPECT_FALSE(at("1. Q").bold);
  EXPECT_EQ(at("Asked").color, header);
  EXPECT_EQ(at("a.Yes").color, platform::gfx::Color::Black());
  EXPECT_FALSE(at("1 of 3").bold);
}

TEST_F(PollContainerTest, GoingBackRebuildsAndStopEmpties) {
  TwoPolls();
  PlayTo(30000);
  // At 6000 the last item due is index 2, so the second poll's header and correct answer must
  // disappear.
  PlayTo(6000);
  EXPECT_EQ(Text(), "Poll one\n1. Q\nAsked\na.Yes\n\t\t\t\t\t1 of 3 (33%)\n");
  Command(QVX_PFW_CC_CMD_STOP, 0);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(container_.GetShownTime(), kQVXNoTime);
  // Stopping emptied the view but kept the items, so playing again at 1000 shows the first header.
  Command(QVX_PFW_CC_CMD_PLAY, 1000);
  EXPECT_EQ(Text(), "Poll one\n");
  Command(QVX_PFW_CC_CMD_CLEAR, 0);
  EXPECT_EQ(Text(), "");
}

// A jump back rebuilds the text and gives the reader back the place they
// were reading; a reader at the end stays at the end.
TEST_F(PollContainerTest, AJumpBackKeepsTheReadersPlace) {
  // Thirty polls of a header and an answer 500 later, the last at 30500, so 40000 shows them all.
  for (uint32_t i = 0; i < 30; ++i) {
    container_.AddItem(Item(1, 1000 + 1000 * i, "Poll"));
    container_.AddItem(Item(3, 1500 + 1000 * i, "a.Yes", "1 of 3 (33%)"));
  }
  TndMLTEView& view = *container_.GetView();
  auto pos = [&] {
    long p = -1;
    view.GetScrollBarPos(p);
    return p;
  };
  PlayTo(40000);
  const long full_max = view.GetMaxScrollBar();
  ASSERT_GT(full_max, 100) << "the text must not fit";
  view.SetScrollBarPos(40);
  ASSERT_EQ(pos(), 40);
  PlayTo(25000);  // back, still more text than fits
  // These two checks make sure the shorter text can still scroll to 40; otherwise the position
  // could not be kept.
  ASSERT_LT(view.GetMaxScrollBar(), full_max);
  ASSERT_GT(view.GetMaxScrollBar(), 40);
  EXPECT_EQ(pos(), 40);

  // At the end before the jump: at the end of the rebuilt text.
  PlayTo(40000);
  view.SetScrollBarPos(view.GetMaxScrollBar());
  // The end of the text has moved up, so the expected position is the new maximum, not the old
  // number.
  PlayTo(20000);
  EXPECT_EQ(pos(), view.GetMaxScrollBar());
  EXPECT_GT(pos(), 0);
}

TEST_F(PollContainerTest, UnknownHeaderTimeTakesTheLastItemsTime) {
  container_.AddItem(Item(1, kQVXNoTime, "first"));
  container_.AddItem(Item(3, 4000, "x"));
  // The item before it is at 4000, and that is the time it should take.
  container_.AddItem(Item(1, kQVXNoTime, "second"));
  EXPECT_EQ(container_.m_arrItems.GetAt(0)->m_dwTime, 1u);
  EXPECT_EQ(container_.m_arrItems.GetAt(0)->m_nHeader, 1);
  EXPECT_EQ(container_.m_arrItems.GetAt(2)->m_dwTime, 4000u);
}

TEST_F(PollContainerTest, EmptyLinesAddNothing) {
  // An item without text must not leave a blank line, so only the event's line is expected.
  container_.AddItem(Item(6, 100, ""));
  container_.AddItem(Item(0, 200, "event"));
  PlayTo(1000);
  EXPECT_EQ(Text(), "event\n");
}

}  // namespace
