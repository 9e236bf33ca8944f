/*
 * Feeds encoded channel records to the Q&A manager and checks the items it hands to its UI
 * control. Records go in through OnDataIndication but are parsed only when the run loop runs, so a
 * test feeds, calls Tick and then looks at the collected items. The last protocol version read is
 * kept in a static member, QA_PDU_VER, and has to be reset before each test. One test calls the
 * parser directly, with no control and no run loop.
 */
#include "player/channels/q_and_a/qvx_qa_cc_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/run_loop.h"
#include "player/channels/common/tests/test_records.h"
#include "player/channels/q_and_a/qa_pdu.h"
#include "player/channels/q_and_a/tests/qa_records.h"

namespace {

// Stands in for the list box and keeps every item in order of delivery. It takes ownership of each
// pointer, so the manager must not delete an item after a call that returned 1.
class CollectingCtrl : public IQVXUICtrl {
 public:
  int AddItem(BaseItem* item) override {
    if (!item) return 0;
    items.emplace_back(static_cast<QaMessageItem*>(item));
    return 1;
  }
  // Throws for an index past the end, but the cast itself is unchecked: the kind of the item has
  // to be known from GetRunTimeType or from the records fed.
  const CQuestion& Q(size_t i) const { return static_cast<const CQuestion&>(*items.at(i)); }
  const CAnswer& A(size_t i) const { return static_cast<const CAnswer&>(*items.at(i)); }
  std::vector<std::unique_ptr<QaMessageItem>> items;
};

class QaMgrTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kChannel = 5;
  // The static state and the run loop are reset first, and the manual clock is in place before the
  // manager exists, so nothing runs on real time.
  void SetUp() override {
    CQVXCCMgr::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
    mgr_ = std::make_unique<CQVXCCMgr>(&ui_);
    mgr_->SetInterfaces(kChannel, nullptr, nullptr);
  }
  // The manager goes before the run loop it works with and before ui_, which it points to.
  void TearDown() override {
    mgr_.reset();
    platform::RunLoop::ResetForTesting();
  }
  // The buffer dies when this returns, before Tick parses the record, so the manager cannot keep
  // using the pointer it was given.
  void Feed(uint32_t time, const std::string& payload) {
    auto bytes = RawRecord(time, payload);
    mgr_->OnDataIndication(kChannel, 0, 1004, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  void FeedKind(uint32_t kind, const std::vector<uint8_t>& bytes) {
    mgr_->OnDataIndication(kChannel, 0, kind, static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  // Moves the manual clock on by 200 ms, which is enough for the queued records to be parsed and
  // delivered.
  void Tick() { platform::RunLoop::Current().RunFor(std::chrono::milliseconds(200)); }

  platform::ManualClock clock_;
  CollectingCtrl ui_;
  std::unique_ptr<CQVXCCMgr> mgr_;
};

TEST_F(QaMgrTest, AnswerRecordDeliversQuestionThenAnswerWithOneTime) {
  FeedKind(1003, RosterRecord(0, 100000, {}, 1000000000));
  Feed(61999, QaPayload(QA_OP_ANSWER, QaBody().Q(Question(7, "Why?")).A(Answer(3, 7, "Because")).bytes));
  Tick();
  ASSERT_EQ(ui_.items.size(), 2u);
  EXPECT_EQ(ui_.items[0]->GetRunTimeType(), QA_ITEM_QUESTION);
  EXPECT_EQ(ui_.items[0]->m_dwOperation, QA_OP_QUESTION);
  EXPECT_EQ(ui_.items[1]->GetRunTimeType(), QA_ITEM_ANSWER);
  EXPECT_EQ(ui_.items[1]->m_dwOperation, QA_OP_ANSWER);
  for (auto& item : ui_.items) {
    EXPECT_EQ(item->m_dwTime, 61999u);
    // The roster record gives a start of 1000000000 s. 61999 ms is cut down to 61 whole seconds,
    // not rounded to 62, which gives 1000000061.
    EXPECT_EQ(item->m_dwAbsTime, 1000000061u);
  }
  EXPECT_STREQ(ui_.A(1).GetStrP(), "Because");
}

TEST_F(QaMgrTest, EachOperationDeliversItsItem) {
  Feed(1000, QaPayload(QA_OP_QUESTION, QaBody().Q(Question(1, "q")).bytes));
  Feed(2000, QaPayload(QA_OP_EDIT_QUESTION, QaBody().Q(Question(1, "q2")).bytes));
  Feed(3000, QaPayload(QA_OP_EDIT_ANSWER, QaBody().A(Answer(4, 1, "a2")).bytes));
  Feed(4000, QaPayload(QA_OP_DELETE_QUESTION, QaBody().U32(1).bytes));
  Feed(5000, QaPayload(QA_OP_DELETE_ANSWER, QaBody().U32(4).bytes));
  Feed(6000, QaPayload(QA_OP_DISMISS_QUESTION, QaBody().U32(9).bytes));
  // An unknown operation delivers nothing, which is why seven records give six items.
  Feed(7000, QaPayload(99, QaBody().U32(9).bytes));
  Tick();
  struct Want {
    int kind;
    uint32_t op, time, id;
  };
  // Operations are written as numbers, so a changed QA_OP_ constant fails here. Deletions arrive
  // with time 0 whatever the record's time, and the dismissal also loses its id: 9 was fed, 0 is
  // expected.
  const Want want[] = {{'Q', 8, 1000, 1}, {'Q', 9, 2000, 1}, {'A', 12, 3000, 4},
                       {'Q', 10, 0, 1},   {'A', 13, 0, 4},   {'Q', 22, 0, 0}};
  ASSERT_EQ(ui_.items.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ui_.items[i]->GetRunTimeType(), want[i].kind);
    EXPECT_EQ(ui_.items[i]->m_dwOperation, want[i].op);
    EXPECT_EQ(ui_.items[i]->m_dwTime, want[i].time);
    uint32_t id = want[i].kind == 'Q' ? ui_.Q(i).m_dwQuestionId : ui_.A(i).m_dwAnswerId;
    EXPECT_EQ(id, want[i].id);
  }
}

TEST_F(QaMgrTest, OtherTypesAndEmptyBodiesDeliverNothingButSetTheVersion) {
  Feed(1000, QaPayload(QA_OP_QUESTION, QaBody().Q(Question(1, "q")).bytes, 0x200, 0));
  EXPECT_EQ(CQVXCCMgr::QA_PDU_VER, 0x301u);  // not parsed yet
  Tick();
  EXPECT_EQ(CQVXCCMgr::QA_PDU_VER, 0x200u);
  Feed(2000, QaPayload(QA_OP_QUESTION, QaBody().Q(Question(1, "q")).bytes, 0x301, 2));
  // The type is the usual one here and only the body is empty. As the last record parsed, it
  // decides the version checked at the end, even though it delivers no item.
  Feed(3000, QaPayload(QA_OP_QUESTION, {}, 0x155));
  Tick();
  EXPECT_TRUE(ui_.items.empty());
  EXPECT_EQ(CQVXCCMgr::QA_PDU_VER, 0x155u);
}

TEST_F(QaMgrTest, BatchDeliversAtMost99QuestionsEachAnswerWithTheLastQuestion) {
  QaBody body;
  // Comes before any question in the batch, so there is no question read last to send along with
  // it.
  body.U32(QA_TAG_ANSWER).A(Answer(500, 0, "orphan"));
  for (uint32_t i = 1; i <= 100; ++i) {
    body.U32(QA_TAG_QUESTION).Q(Question(i, "q"));
    body.U32(QA_TAG_ANSWER).A(Answer(1000 + i, i, "a"));
  }
  body.U32(0);
  Feed(1000, QaPayload(QA_OP_BATCH, body.bytes));
  Tick();
  size_t questions = 0, answers = 0;
  for (auto& item : ui_.items) (item->GetRunTimeType() == 'Q' ? questions : answers)++;
  // 99 questions; each answer before the 99th comes with a copy of the
  // question read last, and what follows the 99th is not read.
  EXPECT_EQ(answers, 1u + 98u);
  EXPECT_EQ(questions, 99u + 99u);
  // The answer before any question goes with an empty question.
  EXPECT_EQ(ui_.Q(0).m_dwQuestionId, 0u);
  EXPECT_EQ(ui_.Q(0).GetStrP(), nullptr);
  EXPECT_EQ(ui_.A(1).m_dwAnswerId, 500u);
  // There are 297 items: two for the orphan answer, three for each of questions 1 to 98 (the
  // question, its copy, the answer) and one for question 99. So the last index is 296, with answer
  // 1098 at 295 and the copy of question 98 at 294.
  const size_t last = ui_.items.size() - 1;
  EXPECT_EQ(ui_.Q(last).m_dwQuestionId, 99u);
  EXPECT_EQ(ui_.A(last - 1).m_dwAnswerId, 1098u);
  EXPECT_EQ(ui_.Q(last - 2).m_dwQuestionId, 98u);
}

TEST_F(QaMgrTest, ShortBatchKeepsWhatCameBefore) {
  QaBody body;
  body.U32(QA_TAG_QUESTION).Q(Question(1, "first")).U32(QA_TAG_QUESTION);
  std::vector<uint8_t> second = QaBody().Q(Question(2, "second")).bytes;
  // The second entry keeps its tag and its first fields but lacks its last 6 bytes. It must not be
  // delivered half read, while the question before it still is.
  second.resize(second.size() - 6);
  body.Raw(second);
  Feed(1000, QaPayload(QA_OP_BATCH, body.bytes));
  Tick();
  ASSERT_EQ(ui_.items.size(), 1u);
  EXPECT_EQ(ui_.Q(0).m_dwQuestionId, 1u);
}

TEST_F(QaMgrTest, EventsBecomeEventItemsAndCacheRecordsNothing) {
  FeedKind(1002, EventListRecord({{2500, "Recording started"}}));
  // A cache record brings no item although it holds a complete question; the event alone makes the
  // one item.
  FeedKind(1009, CacheRecord(100, QaPayload(QA_OP_QUESTION, QaBody().Q(Question(1, "q")).bytes)));
  Tick();
  ASSERT_EQ(ui_.items.size(), 1u);
  EXPECT_EQ(ui_.items[0]->GetRunTimeType(), 'E');
  EXPECT_EQ(ui_.items[0]->m_dwTime, 2500u);
  EXPECT_EQ(ui_.items[0]->m_dwOperation, 0u);
  EXPECT_STREQ(ui_.A(0).GetStrP(), "Recording started");
  EXPECT_EQ(mgr_->GetMergedCount(), 0);
}

TEST(QaMgrNoUi, ReadsNothingWithoutAControl) {
  CQVXCCMgr::ResetForTesting();
  CQVXCCMgr mgr(nullptr);
  std::string payload = QaPayload(QA_OP_QUESTION, QaBody().Q(Question(1, "q")).bytes, 0x100);
  // The record only views the payload's bytes, so the string has to outlive it.
  IQVXCCMgr::CTempPdu pdu(0, 1004, 0,
                          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  mgr.ParseQaMessage(&pdu);
  // Still the default and not the payload's 0x100: without a control not even the version is read,
  // whereas with one it is taken from records that deliver nothing.
  EXPECT_EQ(CQVXCCMgr::QA_PDU_VER, 0x301u);
}

}  // namespace
