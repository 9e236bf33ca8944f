/*
 * Drives a Q&A list box through its container and host view, then checks the text and colours left
 * in its text storage. The fixture builds window, host, container and list box in that order; a
 * test adds items, moves the play position with Jump or UpdateWnd, and reads the outcome through
 * Text or Pieces. The fixed measurer and the UTC time zone are set before the view exists, so
 * results don't depend on the machine's fonts or zone. The last test calls the time formatter
 * directly and needs no view.
 */
#include "player/channels/q_and_a/qa_list_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "outside/kqppx/window.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "player/channels/q_and_a/qa_pdu.h"
#include "player/channels/q_and_a/tests/qa_records.h"

namespace {

// Seconds since midnight: 10 * 3600 + 15 * 60 + 30 = 36930.
constexpr uint32_t k101530 = 36930;  // 10:15:30 UTC on the first day

struct Piece {
  std::string text;
  platform::gfx::Color color;
};

platform::gfx::Color C(const PPx::RGBColor& c) {
  return platform::gfx::Color::FromRgb16(c.red, c.green, c.blue);
}

class QaViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    TndMLTEView::ResetClassStateForTesting();
    window_ = PPx::Window::Create({400, 300});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 400, 300), true, true);
    // The cast to View comes first because the integer must hold the address of the View base,
    // which can differ from the address of host_ itself.
    IQVXUICtrl* ui = container_.InitializeUI(reinterpret_cast<uintptr_t>(static_cast<platform::ui::View*>(&host_)));
    view_ = container_.GetListBox();
    // Both pointers must name one object; going through CQVXQaListBox lets the compiler adjust the
    // address between its two bases before they are compared.
    ASSERT_EQ(ui, static_cast<IQVXUICtrl*>(static_cast<CQVXQaListBox*>(view_)));
  }
  // measurer_ dies with the fixture, so the global pointer to it is cleared first.
  void TearDown() override { platform::gfx::TextMeasurer::SetCurrent(nullptr); }

  std::string Text() const { return view_->GetTextView()->storage().Utf8(); }
  // The text's runs, neighbours of one colour joined.
  std::vector<Piece> Pieces() const {
    const auto& st = view_->GetTextView()->storage();
    std::vector<Piece> out;
    for (const auto& run : st.runs()) {
      std::string t = st.Utf8(run.start, run.start + run.length);
      // Runs may be split for reasons other than colour, so equal neighbours are merged and the
      // tests depend only on visible colour changes.
      if (!out.empty() && out.back().color == run.attributes.color) out.back().text += t;
      else out.push_back({t, run.attributes.color});
    }
    return out;
  }
  // Sets the wall-clock second shown in the text; the play time that decides when the item appears
  // is m_dwTime, set by the caller. The tests neither keep nor free the item after this call.
  void Add(QaMessageItem* item, uint32_t abs) {
    item->m_dwAbsTime = abs;
    view_->AddItem(item);
  }
  // HandleCmd reads the command and the time from the fields, so both are set before the call.
  // Tests read the text straight afterwards, with no UpdateWnd in between.
  void Jump(uint32_t t) {
    view_->m_dwCommand = QVX_PFW_CC_CMD_JUMP;
    view_->m_dwPlayTime = t;
    view_->HandleCmd();
  }

  platform::gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<PPx::Window> window_;
  PPx::View host_;
  CQVXPlayerContainer container_;
  CQaListBox* view_ = nullptr;
};

CQuestion* Q(uint32_t id, uint32_t time, const char* text, const char* author) {
  auto* q = new CQuestion(Question(id, text, author));
  q->m_dwTime = time;
  q->m_dwOperation = QA_OP_QUESTION;
  return q;
}

CAnswer* A(uint32_t id, uint32_t qid, uint32_t time, const char* text, const char* author,
           uint32_t op = QA_OP_ANSWER) {
  auto* a = new CAnswer(Answer(id, qid, text, author));
  a->m_dwTime = time;
  a->m_dwOperation = op;
  return a;
}

TEST_F(QaViewTest, QuestionsAndAnswersRenderWithTheirColours) {
  Add(Q(1, 1000, "First?", "Ann"), k101530);
  Add(Q(2, 5000, "Why?", "Speaker"), k101530);
  // 32 seconds past 10:15:30 gives the 10:16:02 expected in the answer's line.
  Add(A(9, 2, 6000, "Because.", "Panelist"), k101530 + 32);
  Jump(60000);
  EXPECT_EQ(Text(),
            "Ann-(10:15:30 AM)\nQ:First?\n"
            "\nSpeaker-(10:15:30 AM)\nQ:Why?\n"
            "A:(Panelist-10:16:02 AM)Because.\n");
  const auto pieces = Pieces();
  // Guards the fixed indexes below: three pieces from the front and three from the back.
  ASSERT_GE(pieces.size(), 6u);
  EXPECT_EQ(pieces[0].text, "Ann-");
  EXPECT_EQ(pieces[0].color, C(CQaListBox::kBlue));
  EXPECT_EQ(pieces[1].text, "(10:15:30 AM)\n");
  EXPECT_EQ(pieces[1].color, C(CQaListBox::kBlack));
  EXPECT_EQ(pieces[2].text, "Q:");
  EXPECT_EQ(pieces[2].color, C(CQaListBox::kRed));
  // Counted from the end, so the check doesn't depend on how many pieces the two questions
  // produce.
  const Piece& answerMark = pieces[pieces.size() - 3];
  EXPECT_EQ(answerMark.text, "A:");
  EXPECT_EQ(answerMark.color, C(CQaListBox::kBlue));
  EXPECT_EQ(pieces[pieces.size() - 2].text, "(Panelist-10:16:02 AM)");
  EXPECT_EQ(pieces[pieces.size() - 2].color, C(CQaListBox::kSlate));
  EXPECT_EQ(pieces.back().text, "Because.\n");
  EXPECT_EQ(pieces.back().color, C(CQaListBox::kBlack));
}

TEST_F(QaViewTest, AnswerWithoutTextShowsOnlyItsMarkAndEmptyEventsNothing) {
  Add(Q(1, 1000, "q", "Ann"), 0);
  // With an empty text the author, the time and the line break are all left out, which is why
  // "Break" follows "A:" on the same line.
  Add(A(2, 1, 2000, "", "Bob"), 0);
  // This event never gets a string and must leave no trace, not even an empty line.
  auto* quiet = new CEvent;
  quiet->m_dwTime = 2500;
  view_->AddItem(quiet);
  auto* loud = new CEvent;
  loud->SetStr("Break");
  loud->m_dwTime = 3000;
  view_->AddItem(loud);
  Jump(60000);
  EXPECT_EQ(Text(), "Ann-(12:00:00 AM)\nQ:q\nA:Break\n");
  EXPECT_EQ(Pieces().back().color, C(CQaListBox::kSlate));
}

TEST_F(QaViewTest, AppendedRowsAppendAndChangedRowsRenderAgain) {
  Add(Q(1, 1000, "one", "Ann"), 0);
  Add(Q(2, 2000, "two", "Bob"), 0);
  Add(A(5, 1, 3000, "old", "Cy"), 0);
  // Reuses answer id 5 with the edit operation, so at 4000 ms "new" must replace "old" and not add
  // a second answer.
  Add(A(5, 1, 4000, "new", "Cy", QA_OP_EDIT_ANSWER), 0);
  view_->m_dwCommand = QVX_PFW_CC_CMD_PLAY;
  view_->m_dwPlayTime = 1000;
  view_->UpdateWnd(1);
  view_->m_dwPlayTime = 2000;
  view_->UpdateWnd(1);
  // Rows count from zero: row 1 is the second question, and the clear flag still at 0 shows that
  // it was appended without a full redraw.
  EXPECT_EQ(view_->GetLastRenderedRow(), 1);
  EXPECT_EQ(view_->GetClearAllFlag(), 0);
  // The answer goes between the two questions: everything again.
  view_->m_dwPlayTime = 3000;
  view_->UpdateWnd(1);
  EXPECT_EQ(Text(),
            "Ann-(12:00:00 AM)\nQ:one\nA:(Cy-12:00:00 AM)old\n"
            "\nBob-(12:00:00 AM)\nQ:two\n");
  view_->m_dwPlayTime = 4000;
  view_->UpdateWnd(1);
  EXPECT_EQ(Text(),
            "Ann-(12:00:00 AM)\nQ:one\nA:(Cy-12:00:00 AM)new\n"
            "\nBob-(12:00:00 AM)\nQ:two\n");
}

TEST_F(QaViewTest, ClearAllEmptiesTheView) {
  Add(Q(1, 1000, "one", "Ann"), 0);
  Jump(5000);
  // Without this check the empty text below would also pass if nothing had ever been drawn.
  ASSERT_FALSE(Text().empty());
  view_->m_dwCommand = QVX_PFW_CC_CMD_CLEAR;
  view_->HandleCmd();
  view_->UpdateUI();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(view_->GetStoredCount(), 0u);
}

TEST(QaFormatTime, TwelveHourClock) {
  struct Case {
    long time;
    int paren;
    const char* want;
  };
  // Covers both noon and midnight, where hour 0 must read as 12. 76065 is 21 * 3600 + 7 * 60 + 45,
  // hence 09:07:45 PM; the second field asks for the parentheses.
  const Case cases[] = {{309, 0, "12:05:09 AM"},     {45000, 0, "12:30:00 PM"}, {43200, 0, "12:00:00 PM"},
                        {76065, 1, "(09:07:45 PM)"}, {0, 1, "(12:00:00 AM)"}};
  for (const Case& c : cases) EXPECT_EQ(CQaListBox::GetFormatTime(c.time, c.paren, 1), c.want) << c.time;
}

}  // namespace
