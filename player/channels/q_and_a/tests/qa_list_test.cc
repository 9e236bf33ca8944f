/*
 * Drives the Q&A list box without a player: items go in through AddItem, a command and a play time
 * are written into its public members, and HandleCmd or UpdateWnd then turns stored items into
 * rows. Tests read the rows back as a compact string of kind and id. The fixture tests check small
 * hand-made sets. The QaListPlay tests compare a list that is paused or jumped with a second one
 * played straight through in 20 ms ticks. Command and time must be set before the call that acts
 * on them.
 */
#include "player/channels/q_and_a/qvx_qa_list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/channels/q_and_a/qa_pdu.h"
#include "player/channels/q_and_a/tests/qa_records.h"

namespace {

// The time and operation are not constructor arguments, so they are set afterwards. Tests pass the
// raw pointer straight to AddItem and keep no copy; where a helper takes the item by reference,
// the test wraps the pointer in a unique_ptr instead.
CQuestion* Q(uint32_t id, uint32_t time, uint32_t op = QA_OP_QUESTION, const char* text = "q") {
  auto* q = new CQuestion(Question(id, text));
  q->m_dwTime = time;
  q->m_dwOperation = op;
  return q;
}

CAnswer* A(uint32_t id, uint32_t qid, uint32_t time, uint32_t op = QA_OP_ANSWER, const char* text = "a") {
  auto* a = new CAnswer(Answer(id, qid, text));
  a->m_dwTime = time;
  a->m_dwOperation = op;
  return a;
}

// An event gets no id here, so its row reads "E0".
CEvent* E(uint32_t time, const char* text) {
  auto* e = new CEvent;
  e->SetStr(text);
  e->m_dwTime = time;
  return e;
}

class QaListTest : public ::testing::Test {
 protected:
  // The rows as "Q7 A3 E0".
  std::string Rows() const {
    std::string out;
    for (size_t i = 0; i < list_.GetRowCount(); ++i) {
      const ListItem* r = list_.GetRow(i);
      if (!out.empty()) out += ' ';
      out += r->kind + std::to_string(r->id);
    }
    return out;
  }
  // A stop replaces the given time with kQVXNoTime, so its time argument has no effect. Other
  // commands, clear included, pass the time on as it is.
  void Command(uint32_t cmd, uint32_t time) {
    list_.m_dwCommand = cmd;
    list_.m_dwPlayTime = cmd == QVX_PFW_CC_CMD_STOP ? kQVXNoTime : time;
    list_.HandleCmd();
  }
  // Leaves m_dwCommand as the last command set it, so the same helper plays on after a play or
  // after a jump. Both updates see the same time, and rows are checked only after the second.
  void PlayTo(uint32_t time) {
    list_.m_dwPlayTime = time;
    list_.UpdateWnd(0);
    list_.UpdateWnd(1);
  }
  void Sample() {
    list_.AddItem(Q(7, 1000));
    list_.AddItem(A(3, 7, 5000));
    list_.AddItem(Q(8, 9000));
  }
  CQVXQaListBox list_;
};

TEST_F(QaListTest, JumpsShowExactlyTheItemsUpToThePosition) {
  Sample();
  Command(QVX_PFW_CC_CMD_JUMP, 5200);
  EXPECT_EQ(Rows(), "Q7 A3");
  // An item due exactly at the target counts as reached: question 8 has time 9000.
  Command(QVX_PFW_CC_CMD_JUMP, 9000);
  EXPECT_EQ(Rows(), "Q7 A3 Q8");
  Command(QVX_PFW_CC_CMD_JUMP, 1200);
  EXPECT_EQ(Rows(), "Q7");
  // 400 lies 600 ms before the first item, so going back this far leaves no rows at all.
  Command(QVX_PFW_CC_CMD_JUMP, 400);
  EXPECT_EQ(Rows(), "");
  Command(QVX_PFW_CC_CMD_JUMP, 60000);
  EXPECT_EQ(Rows(), "Q7 A3 Q8");
}

TEST_F(QaListTest, PlayAddsOneRowPerTimeChange) {
  Sample();
  // The play starts ahead of the first item, so each of the following steps has exactly one new
  // item to add.
  Command(QVX_PFW_CC_CMD_PLAY, 400);
  EXPECT_EQ(Rows(), "");
  const std::pair<uint32_t, const char*> steps[] = {{1000, "Q7"}, {5000, "Q7 A3"}, {9000, "Q7 A3 Q8"}};
  for (const auto& [t, rows] : steps) {
    PlayTo(t);
    EXPECT_EQ(Rows(), rows) << t;
  }
}

// Counts the rebuilds: each one starts from an empty row list.
class CountingList : public CQVXQaListBox {
 public:
  // The count sees a rebuild only because the list clears its rows through this virtual method.
  // The base call must stay, or old rows would remain under the new ones.
  void RemoveAllListItems() override {
    ++clears;
    CQVXQaListBox::RemoveAllListItems();
  }
  int clears = 0;
};

std::string RowsOf(const CQVXQaListBox& list) {
  std::string out;
  for (size_t i = 0; i < list.GetRowCount(); ++i) {
    if (!out.empty()) out += ' ';
    out += list.GetRow(i)->kind + std::to_string(list.GetRow(i)->id);
  }
  return out;
}

// Question i is due at i * 3000 and its answer 100 + i follows 1200 ms later: question 1 at 3000,
// answer 101 at 4200, and so on to answer 120 at 61200. Gaps are 1200 or 1800 ms, so no two items
// share a 500 ms window.
void Fill(CQVXQaListBox& list) {
  for (uint32_t i = 1; i <= 20; ++i) {
    list.AddItem(Q(i, i * 3000));
    list.AddItem(A(100 + i, i, i * 3000 + 1200));
  }
}

void Send(CQVXQaListBox& list, uint32_t cmd, uint32_t time) {
  list.m_dwCommand = cmd;
  list.m_dwPlayTime = time;
  list.HandleCmd();
}

void Tick(CQVXQaListBox& list, uint32_t time) {
  list.m_dwPlayTime = time;
  list.UpdateWnd(0);
  list.UpdateWnd(1);
}

// The rows after each 20 ms tick from `from` to `to`.
std::vector<std::string> PlayOn(CQVXQaListBox& list, uint32_t from, uint32_t to) {
  std::vector<std::string> seen;
  // The end is included only if it lies a whole number of ticks from the start. With `from` past
  // `to`, as in a play from 20 to 0, nothing is ticked and the result is empty.
  for (uint32_t t = from; t <= to; t += 20) {
    Tick(list, t);
    seen.push_back(RowsOf(list));
  }
  return seen;
}

TEST(QaListPlay, PauseThenResumePlaysOnAsAStraightPlay) {
  CQVXQaListBox straight, paused;
  Fill(straight);
  Fill(paused);
  Send(straight, QVX_PFW_CC_CMD_PLAY, 0);
  Send(paused, QVX_PFW_CC_CMD_PLAY, 0);
  // 2000 comes before any item; 7000 and 31000 each fall 200 ms before an answer, at 7200 and
  // 31200, so the pause sits close to an item that is about to come due.
  for (const uint32_t pause_at : {2000u, 7000u, 31000u}) {
    // Must be read before either list plays on, because PlayOn moves the straight list's time to
    // the last tick.
    const uint32_t from = straight.m_dwPlayTime + 20;
    EXPECT_EQ(PlayOn(paused, from, pause_at), PlayOn(straight, from, pause_at)) << pause_at;
    Send(paused, QVX_PFW_CC_CMD_PAUSE, pause_at);
    Send(paused, QVX_PFW_CC_CMD_RESUME, pause_at);
  }
  const std::vector<std::string> rest = PlayOn(paused, 31020, 65000);
  EXPECT_EQ(rest, PlayOn(straight, 31020, 65000));
  EXPECT_EQ(rest.back(), RowsOf(straight));
  EXPECT_EQ(paused.GetRowCount(), 40u);
}

// After a jump the command stays "jump" while the play goes on: each tick
// applies what came due, and the rows are built only once per jump.
TEST(QaListPlay, AfterAJumpThePlayAppliesOnlyWhatComesDue) {
  struct Case {
    uint32_t jump_to;
  } cases[] = {{0}, {10000}, {44000}, {61000}};
  for (const Case& c : cases) {
    CountingList jumped;
    CQVXQaListBox straight;
    Fill(jumped);
    Fill(straight);
    Send(straight, QVX_PFW_CC_CMD_PLAY, 0);
    PlayOn(straight, 20, c.jump_to);
    // Puts the list at 30000 first, so that 0 and 10000 are jumps back and 44000 and 61000 jumps
    // forward.
    Tick(jumped, 30000);
    Send(jumped, QVX_PFW_CC_CMD_JUMP, c.jump_to);
    EXPECT_EQ(RowsOf(jumped), RowsOf(straight)) << c.jump_to;
    // Taken after the jump, so a rebuild made by the jump itself is not counted against the ticks
    // that follow.
    const int clears = jumped.clears;
    EXPECT_EQ(PlayOn(jumped, c.jump_to + 20, 65000), PlayOn(straight, c.jump_to + 20, 65000)) << c.jump_to;
    EXPECT_EQ(jumped.clears, clears) << "no rebuild while playing on after the jump to " << c.jump_to;
  }
}

// Jumps forward apply only the items that came due since the last jump,
// back past the rows shown they build again; either way the rows are those
// of a straight play to the same time, edits and deletions included.
TEST(QaListPlay, JumpsForwardApplyOnlyWhatCameDue) {
  // The extra items come after the last one of Fill at 61200, so only a late position includes
  // them. At 66000 the rows are 40 less question 5 and answer 107, plus the event: 39. A jump back
  // has to undo all of that.
  const auto fill = [](CQVXQaListBox& list) {
    Fill(list);
    list.AddItem(A(103, 3, 62000, QA_OP_EDIT_ANSWER, "edited"));
    list.AddItem(Q(5, 63000, QA_OP_DELETE_QUESTION));
    list.AddItem(A(107, 7, 64000, QA_OP_DELETE_ANSWER));
    list.AddItem(E(65000, "ended"));
  };
  struct Step {
    uint32_t to;
    // True only where the target lies before the previous one: 30000 after 66000, and 5000 after
    // 62500. The first jump on a fresh list and the repeated jump to 10000 must not clear
    // anything.
    bool rebuilds;
  } steps[] = {{10000, false}, {10000, false}, {44000, false}, {61500, false}, {66000, false},
               {30000, true},  {62500, false}, {5000, true},   {66000, false}};
  CountingList jumped;
  fill(jumped);
  for (const Step& s : steps) {
    // Made anew for each step, since a straight play cannot follow the jumps back.
    CQVXQaListBox straight;
    fill(straight);
    Send(straight, QVX_PFW_CC_CMD_PLAY, 0);
    PlayOn(straight, 20, s.to);
    const int clears = jumped.clears;
    Send(jumped, QVX_PFW_CC_CMD_JUMP, s.to);
    EXPECT_EQ(RowsOf(jumped), RowsOf(straight)) << s.to;
    EXPECT_EQ(jumped.clears > clears, s.rebuilds) << s.to;
  }
}

TEST_F(QaListTest, ItemsOfOneTimeWaitForTheWindowToPass) {
  list_.AddItem(Q(1, 1000));
  list_.AddItem(Q(2, 1000));
  list_.AddItem(Q(3, 9000));
  Command(QVX_PFW_CC_CMD_PLAY, 0);
  PlayTo(1000);
  EXPECT_EQ(Rows(), "Q1");
  // 499 ms after the shared time, question 1 still holds the position. At 1500 the 500 ms are over
  // and question 2 gets its turn.
  PlayTo(1499);
  EXPECT_EQ(Rows(), "Q1");
  PlayTo(1500);
  EXPECT_EQ(Rows(), "Q1 Q2");
}

TEST_F(QaListTest, PlayPositionWindowAndTimeZero) {
  list_.AddItem(Q(1, 1000));
  list_.AddItem(Q(2, 3000));
  // Any time but kQVXNoTime will do here: the position looked up is the argument. The last check
  // shows that without a play time the result is -1, even at 2000 where item 0 has passed.
  list_.m_dwPlayTime = 1;
  EXPECT_EQ(list_.GetPlayPosition(0), -1);
  EXPECT_EQ(list_.GetPlayPosition(2501), 1);  // 499 ms before item 1
  EXPECT_EQ(list_.GetPlayPosition(2500), 0);  // 500 ms before: not yet
  // Adding 500 to this time in 32 bits would wrap to 484 and find no item; the last index is
  // expected instead.
  EXPECT_EQ(list_.GetPlayPosition(0xFFFFFFF0), 1);
  list_.m_dwPlayTime = kQVXNoTime;
  EXPECT_EQ(list_.GetPlayPosition(2000), -1);
}

TEST_F(QaListTest, PlayAtTimeZeroClearsTheRows) {
  Sample();
  Command(QVX_PFW_CC_CMD_JUMP, 9000);
  Command(QVX_PFW_CC_CMD_PLAY, 0);
  EXPECT_EQ(Rows(), "");
  // With the cursor back at 0, the stored items are applied again from the first one.
  EXPECT_EQ(list_.GetApplyCursor(), 0u);
}

TEST_F(QaListTest, AnswersAreOrderedByTimeWhateverTheirArrival) {
  list_.AddItem(Q(1, 1000));
  list_.AddItem(A(10, 1, 10000));
  list_.AddItem(A(8, 1, 8000));
  list_.AddItem(Q(2, 20000));
  list_.AddItem(A(9, 1, 9000));
  // Same time as answer 10 but added later, so it goes below it. Question 2 keeps its place after
  // all answers to question 1, though two of them arrive after it.
  list_.AddItem(A(11, 1, 10000));
  Command(QVX_PFW_CC_CMD_JUMP, 60000);
  EXPECT_EQ(Rows(), "Q1 A8 A9 A10 A11 Q2");
}

TEST_F(QaListTest, AnswerWithoutItsQuestionRowIsNeverShown) {
  // Due at 1000, when question 7 has no row yet, so this copy is passed over and does not block
  // the later one.
  list_.AddItem(A(3, 7, 1000));
  list_.AddItem(Q(7, 2000));
  list_.AddItem(A(3, 7, 3000));  // the same answer id again
  list_.AddItem(A(4, 7, 4000));
  Command(QVX_PFW_CC_CMD_JUMP, 60000);
  EXPECT_EQ(Rows(), "Q7 A3 A4");
  // Only the second copy of answer 3 made a row.
  EXPECT_EQ(list_.GetRow(1)->recordTime, 3000u);
}

TEST_F(QaListTest, RepeatedQuestionIsStoredOnceAndEditsChangeTheRowInPlace) {
  EXPECT_EQ(list_.AddItem(Q(7, 1000, QA_OP_QUESTION, "old")), 1);
  EXPECT_EQ(list_.AddItem(Q(7, 2000, QA_OP_QUESTION, "again")), 0);
  list_.AddItem(Q(8, 3000));
  // An edit is stored as an item of its own, which makes three with question 8. Its time of 4000
  // replaces the row's time but does not move the row below question 8 at 3000.
  EXPECT_EQ(list_.AddItem(Q(7, 4000, QA_OP_EDIT_QUESTION, "new")), 1);
  EXPECT_EQ(list_.GetStoredCount(), 3u);
  Command(QVX_PFW_CC_CMD_JUMP, 60000);
  EXPECT_EQ(Rows(), "Q7 Q8");
  EXPECT_EQ(list_.GetRow(0)->text, "new");
  EXPECT_EQ(list_.GetRow(0)->recordTime, 4000u);
}

TEST_F(QaListTest, DeletionsRemoveRowsAndLeaveAnswers) {
  list_.AddItem(Q(7, 1000));
  list_.AddItem(A(3, 7, 2000));
  list_.AddItem(A(4, 7, 2500));
  // Deletions carry time 0, as the manager delivers them, yet must take effect after the items
  // added before them; applied first, they would find no row to remove. Answer 3 outlives its
  // question, and the dismissal changes nothing.
  list_.AddItem(Q(7, 0, QA_OP_DELETE_QUESTION));
  list_.AddItem(A(4, 0, 0, QA_OP_DELETE_ANSWER));
  list_.AddItem(Q(0, 0, QA_OP_DISMISS_QUESTION));
  Command(QVX_PFW_CC_CMD_JUMP, 60000);
  EXPECT_EQ(Rows(), "A3");
}

TEST_F(QaListTest, EventsGoBetweenRowsByTime) {
  list_.AddItem(Q(1, 1000));
  list_.AddItem(Q(2, 3000));
  list_.AddItem(E(2000, "break"));
  Command(QVX_PFW_CC_CMD_JUMP, 60000);
  EXPECT_EQ(Rows(), "Q1 E0 Q2");
  EXPECT_EQ(list_.GetRow(1)->author, "Event");
}

TEST_F(QaListTest, ClearEmptiesBothListsAndStopClearsTheRows) {
  Sample();
  Command(QVX_PFW_CC_CMD_JUMP, 9000);
  Command(QVX_PFW_CC_CMD_STOP, 0);
  EXPECT_EQ(Rows(), "");
  // Stop drops rows but keeps the stored items, so the next jump can show them again. After a
  // clear there is nothing left to build from.
  EXPECT_EQ(list_.GetStoredCount(), 3u);
  Command(QVX_PFW_CC_CMD_JUMP, 9000);
  Command(QVX_PFW_CC_CMD_CLEAR, 0);
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(list_.GetStoredCount(), 0u);
  Command(QVX_PFW_CC_CMD_JUMP, 9000);
  EXPECT_EQ(Rows(), "");
}

TEST_F(QaListTest, RowPrimitivesRefuseIndexesPastTheEnd) {
  list_.AddItem(std::make_unique<ListItem>());
  EXPECT_EQ(list_.RemoveItemAt(1), nullptr);
  EXPECT_NE(list_.RemoveItemAt(0), nullptr);
  EXPECT_EQ(list_.GetRowCount(), 0u);
  ListItem row;
  row.kind = 'X';
  // A row of kind 'X' is not inserted, and -1 stands for no index.
  EXPECT_EQ(list_.InsertItemBaseTime(row), -1);
}

// The row helpers nothing in the plug-in calls.
TEST_F(QaListTest, RowHelpersThatNothingCalls) {
  list_.AddItem('Q', 9, "Ann", "late", 9000);
  std::unique_ptr<CQuestion> q(Q(7, 1000));
  std::unique_ptr<CAnswer> a(A(3, 7, 5000));
  std::unique_ptr<CEvent> e(E(3000, "break"));
  // These three append without looking at times: question 9 at 9000 stays on top until
  // SortListItem orders the rows by time.
  list_.AddItemFromQuestion(*q);
  list_.AddItemFromAnswer(*a);
  list_.AddItemFromEvent(*e);
  EXPECT_EQ(Rows(), "Q9 Q7 A3 E0") << "appended as they come";
  EXPECT_EQ(list_.GetCount(), 4);
  EXPECT_EQ(list_.GetItemAt(0)->author, "Ann");
  EXPECT_EQ(list_.GetItemAt(4), nullptr);
  EXPECT_EQ(list_.GetIndexByID(3), 2);
  EXPECT_EQ(list_.GetItemByID(7)->kind, 'Q');
  EXPECT_EQ(list_.GetItemByID(99), nullptr);

  list_.SortListItem();
  EXPECT_EQ(Rows(), "Q7 E0 A3 Q9");
  list_.m_dwPlayTime = 4000;
  // Removes the rows later than the play time of 4000, which are answer 3 at 5000 and question 9
  // at 9000, and returns how many went.
  EXPECT_EQ(list_.RemoveItemsFromIndex(), 2);
  EXPECT_EQ(Rows(), "Q7 E0");
  EXPECT_EQ(list_.RemoveItemByID(7), 1);
  EXPECT_EQ(list_.RemoveItemByID(7), 0);
  EXPECT_EQ(Rows(), "E0");

  // Whole-item handlers: an answer brings its question's row along.
  list_.RemoveAllListItems();
  list_.OnReceiveAnswer(*q, *a);
  EXPECT_EQ(Rows(), "Q7 A3");
  std::unique_ptr<CAnswer> edited(A(3, 7, 5000, QA_OP_EDIT_ANSWER, "edited"));
  list_.OnReceiveEditAnswer(*edited);
  EXPECT_EQ(list_.GetItemByID(3)->text, "edited");
  list_.OnReceiveDismissQuestion(*q);
  EXPECT_EQ(Rows(), "Q7 A3");
  list_.OnReceiveDeleteAnswer(*a);
  list_.OnReceiveDeleteQuestion(*q);
  EXPECT_EQ(Rows(), "");
  // The helpers above only touch rows, so no stored item exists.
  EXPECT_EQ(list_.GetDataItemAt(0), nullptr);
}

}  // namespace
