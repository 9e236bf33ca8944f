/*
 * Feeds raw records to the polling manager and checks the rows it hands to its UI control. Feed
 * wraps a payload as a record of kind 1004, Tick runs the manual clock forward so that waiting
 * records are parsed, and CollectingCtrl keeps the resulting rows for comparison. The checks on
 * rows therefore come after a Tick. Poll id, start time, text format and question counter live in
 * the manager and carry over from one record to the next.
 */
#include "player/channels/polling/qvx_poll_cc_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/channels/common/tests/test_records.h"
#include "player/channels/polling/poll_record_writer.h"
#include "player/channels/polling/tests/poll_fixture.h"

namespace {

class CollectingCtrl : public IQVXUICtrl {
 public:
  int AddItem(BaseItem* item) override {
    // Takes ownership of the row and answers 1, or 0 for null. The cast is unchecked, so the
    // manager must hand over MessageItem objects.
    if (!item) return 0;
    items.emplace_back(static_cast<MessageItem*>(item));
    return 1;
  }
  // "kind:text" per item.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (auto& i : items) out.push_back(std::to_string(i->m_nKind) + ":" + i->m_text.GetString().Str());
    return out;
  }
  std::vector<std::unique_ptr<MessageItem>> items;
};

PollQuestionRecord Choice(const char* text, std::vector<PollAnswerRecord> answers, uint32_t type = 1) {
  return PollQuestionRecord{type, text, std::move(answers)};
}

class PollMgrTest : public PollEnv {
 protected:
  static constexpr uint32_t kChannel = 9;
  void SetUp() override {
    PollEnv::SetUp();
    // The manager gets a plain pointer to ui_, which is declared before mgr_ and so outlives it.
    mgr_ = std::make_unique<CQVXCCMgr>(&ui_);
    mgr_->SetInterfaces(kChannel, nullptr, nullptr);
  }
  void TearDown() override {
    // The manager must go first, while the run loop and string table it worked with are still set
    // up; PollEnv::TearDown resets both.
    mgr_.reset();
    PollEnv::TearDown();
  }
  void Feed(uint32_t time, const std::vector<uint8_t>& payload) {
    auto bytes = RawRecord(time, std::string(payload.begin(), payload.end()));
    mgr_->OnDataIndication(kChannel, 0, 1004, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  void Tick() { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200)); }

  CollectingCtrl ui_;
  std::unique_ptr<CQVXCCMgr> mgr_;
};

TEST_F(PollMgrTest, OpenThenResultGivesTheHeaderTheOpenTime) {
  Feed(2000, WritePollOpen(44));
  // The last answer has a count of 0 and yields no row, so three answers become two rows and the
  // line with the correct letter.
  PollResultRecord r{102, 44, 3, {Choice("Colour?", {{0, false, 1, "Red"}, {1, true, 2, "Blue"}, {2, false, 0, "none"}})}};
  Feed(9000, WritePollResult(r));
  Tick();
  EXPECT_EQ(ui_.Lines(), (std::vector<std::string>{"1:Poll started at 12:00:02 AM", "2:1. Colour?", "3:a.Red",
                                                   "3:b.Blue", "6:Correct answer: b"}));
  EXPECT_EQ(ui_.items[0]->m_dwTime, 2000u);
  for (size_t i = 1; i < ui_.items.size(); ++i) EXPECT_EQ(ui_.items[i]->m_dwTime, 9000u);
  EXPECT_EQ(ui_.items[2]->m_strSecondLine, "1 of 3 (33%)");
  EXPECT_EQ(ui_.items[3]->m_strSecondLine, "2 of 3 (67%)");
  // The result ends the poll: the id returns to 0xFFFFFFFF and the start time to 0, so the open
  // time cannot leak into a later header.
  EXPECT_EQ(mgr_->GetCurrentPollId(), 0xFFFFFFFFu);
  EXPECT_EQ(mgr_->GetPollStartTime(), 0u);
}

TEST_F(PollMgrTest, ResultWithoutItsOpenHasNoHeaderTime) {
  Feed(1000, WritePollOpen(1));
  // Poll 1 is open but the result names poll 2, so the header must not borrow the open time of
  // 1000.
  Feed(2000, WritePollResult({101, 2, 0, {}}));
  Feed(3000, WritePollOpen(3));
  Tick();
  ASSERT_EQ(ui_.items.size(), 1u);
  EXPECT_EQ(ui_.items[0]->m_dwTime, 0xFFFFFFFFu);
  EXPECT_EQ(ui_.Lines()[0], "1:Poll started at unknown time");
  EXPECT_EQ(mgr_->GetCurrentPollId(), 3u);
}

TEST_F(PollMgrTest, NonRespondentsAndCorrectAnswersByQuestionType) {
  PollResultRecord r{102, 0, 4, {}};
  r.questions.push_back(Choice("Pick", {{0, true, 1, "x"}, {1, false, 1, "y"}, {2, true, 1, "z"}, {3, false, 0, "No answer"}}));
  // Type 13 rows carry no letters, the blank answer is dropped, and the last answer gets a row of
  // kind 4 because its count is 1.
  r.questions.push_back(Choice("Free", {{0, true, 2, "right"}, {1, false, 1, ""}, {2, false, 1, "wrong"}, {3, false, 1, "No answer"}}, 13));
  // For type 4 the correct line stays blank although the first answer is flagged correct.
  r.questions.push_back(Choice("Rate", {{0, true, 4, "1"}, {1, false, 0, "No answer"}}, 4));
  Feed(5000, WritePollResult(r));
  Tick();
  EXPECT_EQ(ui_.Lines(), (std::vector<std::string>{
                             "1:Poll started at unknown time",
                             "2:1. Pick", "3:a.x", "3:b.y", "3:c.z", "6:Correct answer: a,c",
                             "2:2. Free", "3:right", "3:wrong", "4:No answer", "6:Correct answer: right",
                             "2:3. Rate", "3:a.1", "6:Correct answer: "}));
  // Row 9 is the "No answer" line of the second question. Its share is taken from the record's
  // total of 4, although that question's counts add up to 5.
  EXPECT_EQ(ui_.items[9]->m_strSecondLine, "1 of 4 (25%)");
}

TEST_F(PollMgrTest, QuestionsAreNumberedAcrossPolls) {
  PollResultRecord r{102, 0, 1, {Choice("A", {{0, false, 1, "n"}}), Choice("B", {{0, false, 1, "n"}})}};
  Feed(1000, WritePollResult(r));
  Feed(2000, WritePollResult(r));
  Tick();
  std::vector<std::string> numbers;
  for (auto& i : ui_.items)
    if (i->m_nKind == MessageItem::kQuestion) numbers.push_back(i->m_text.GetString().Str());
  EXPECT_EQ(numbers, (std::vector<std::string>{"1. A", "2. B", "3. A", "4. B"}));
  mgr_->ClearAll();
  // The counter rests one step before index 0: adding one to 0xFFFFFFFF wraps to 0, which is
  // printed as "1.".
  EXPECT_EQ(mgr_->GetQuestionCounter(), 0xFFFFFFFFu);
}

TEST_F(PollMgrTest, UnknownTypesAndFormatsAreIgnored) {
  PollResultRecord r{103, 0, 1, {Choice("A", {{0, false, 1, "n"}})}};
  Feed(1000, WritePollResult(r));
  Feed(2000, {0, 0, 0, 7, 0, 0, 0, 1});
  Tick();
  EXPECT_TRUE(ui_.items.empty());
  // Format 103 is remembered although it produced no rows, and the second payload, which starts
  // with the value 7, does not replace it.
  EXPECT_EQ(mgr_->GetTextFormat(), 103u);
}

TEST_F(PollMgrTest, LengthsAndCountsPastTheEndReadAsMissing) {
  std::vector<uint8_t> huge = WritePollResult({102, 0, 1, {Choice("Q", {{0, false, 1, "a"}, {1, false, 1, "b"}})}});
  // Question text length 0xFFFFFFFF (offset 32 + 8).
  std::vector<uint8_t> text = huge;
  text[40] = text[41] = text[42] = text[43] = 0xFF;
  // Question count 0x7FFFFFFF.
  std::vector<uint8_t> count = huge;
  count[28] = 0x7F;
  count[29] = count[30] = count[31] = 0xFF;
  // Answer count 0xFFFFFFFF (after the 1-byte text: offset 32 + 13).
  std::vector<uint8_t> answers = huge;
  answers[45] = answers[46] = answers[47] = answers[48] = 0xFF;
  for (const auto* bytes : {&text, &count, &answers}) {
    // The three damaged records go through one manager, so the rows of the previous round are
    // dropped first.
    ui_.items.clear();
    Feed(1000, *bytes);
    Tick();
    ASSERT_FALSE(ui_.items.empty());
    EXPECT_EQ(ui_.items[0]->m_nKind, MessageItem::kQuestionnaire);
    // The header must survive the damage, while the bound of 6 catches a parser that goes on
    // adding rows for a forged count.
    EXPECT_LE(ui_.items.size(), 6u);
  }
}

TEST_F(PollMgrTest, EventsPassThroughUnformatted) {
  auto bytes = EventListRecord({{1500, "Poll closed"}});
  mgr_->OnDataIndication(kChannel, 0, 1002, static_cast<uint32_t>(bytes.size()), bytes.data());
  Tick();
  ASSERT_EQ(ui_.items.size(), 1u);
  EXPECT_EQ(ui_.items[0]->m_nKind, MessageItem::kEvent);
  EXPECT_EQ(ui_.items[0]->m_nHeader, 1);
  EXPECT_EQ(ui_.Lines()[0], "0:Poll closed");
}

}  // namespace
