// The Q&A and poll words build records that the channels' own readers take
// back. Both channels name their manager CQVXCCMgr (each bundle has its
// own), so this binary links only the polling one and reads Q&A records with
// the record classes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "player/channels/polling/qvx_poll_cc_mgr.h"
#include "player/channels/q_and_a/qa_pdu.h"
#include "tools/qvxrec/rec_script.h"

namespace qvxrec {
namespace {

// Takes over each item the manager hands out and keeps them in order of arrival, so the test can
// compare the sequence and the items are freed with the collector.
class Collect : public IQVXUICtrl {
 public:
  int AddItem(BaseItem* item) override {
    items.emplace_back(item);
    return 1;
  }
  std::vector<std::unique_ptr<BaseItem>> items;
};

// The raw records' payloads of channel 3, as the channel receives them.
std::vector<std::unique_ptr<IQVXCCMgr::CTempPdu>> Payloads(const std::string& script) {
  // The channel line is put in front here, so scripts hold records only; the poll words run under
  // the same channel name as the Q&A words.
  qvxpfw::Recording r;
  std::string error;
  EXPECT_TRUE(ParseRecScript("channel 3 qvxqa\n" + script, RecordBuilderTable::Default(), r, &error)) << error;
  std::vector<std::unique_ptr<IQVXCCMgr::CTempPdu>> out;
  // A failed parse is only recorded by the EXPECT above, so the first channel must not be touched
  // when there is none.
  if (r.channels().empty()) return out;
  for (const auto& rec : r.channels()[0].records) {
    EXPECT_EQ(rec.kind, 1004u);
    CPSESendRawPDU raw;
    EXPECT_EQ(QVXPduFromBytes(raw, rec.bytes.data(), rec.bytes.size()), 1);
    auto pdu = std::make_unique<IQVXCCMgr::CTempPdu>(0, 1004, 0, std::span(raw.GetData(), raw.GetDataLen()));
    // The time is not among the constructor's arguments here and is copied over from the raw PDU;
    // the poll test later finds it in the items' m_dwTime.
    pdu->m_dwTimeStamp = raw.GetTimeStamp();
    out.push_back(std::move(pdu));
  }
  return out;
}

// The header and body of a Q&A payload.
struct QaRead {
  uint32_t op = 0;
  std::vector<uint8_t> body;
};
QaRead ReadQa(const IQVXCCMgr::CTempPdu& pdu) {
  CByteStream in(const_cast<unsigned char*>(pdu.GetData()), pdu.GetDataLen());
  CQaPdu header;
  QaRead out;
  EXPECT_EQ(header.SerializeFrom(in), 1);
  // In these records the op time field carries the constant kQaUtf8Version and not a time.
  EXPECT_EQ(header.GetOpTime(), kQaUtf8Version);
  out.op = header.GetOperation();
  // The body is copied out because header, which holds it, ends with this function.
  out.body.assign(header.GetData(), header.GetData() + header.GetDataLen());
  return out;
}

TEST(QaPollWords, QaRecordsReadBack) {
  auto pdus = Payloads("at 1000 3 qa_question id=7 author=Ann email=a@x text=Why is it so?\n"
                       "at 2000 3 qa_answer id=3 qid=7 author=Bob text=Because it is.\n"
                       "at 3000 3 qa_delete op=13 id=3\n"
                       "at 4000 3 qa_batch q=8:Cy:Next? a=4:8:Dee:Yes\n");
  ASSERT_EQ(pdus.size(), 4u);
  EXPECT_EQ(pdus[0]->m_dwTimeStamp, 1000u);

  QaRead r = ReadQa(*pdus[0]);
  EXPECT_EQ(r.op, QA_OP_QUESTION);
  CQaEmbedStream q0(r.body.data(), static_cast<uint32_t>(r.body.size()));
  CQuestion q;
  q0 >> q;
  ASSERT_TRUE(q0.IsOK());
  EXPECT_EQ(q.m_dwQuestionId, 7u);
  EXPECT_STREQ(q.GetStrP(), "Why is it so?");
  EXPECT_STREQ(q.GetAuthorNameStrP(), "Ann");
  EXPECT_STREQ(q.GetEmailAddressStrP(), "a@x");

  r = ReadQa(*pdus[1]);
  EXPECT_EQ(r.op, QA_OP_ANSWER);
  CQaEmbedStream a1(r.body.data(), static_cast<uint32_t>(r.body.size()));
  CAnswer a;
  // An answer record carries its question first and then the answer, so the two must be read in
  // that order; qid=7 shows up in both.
  a1 >> q >> a;
  ASSERT_TRUE(a1.IsOK());
  EXPECT_EQ(q.m_dwQuestionId, 7u);
  EXPECT_EQ(a.m_dwQuestionId, 7u);
  EXPECT_STREQ(a.GetStrP(), "Because it is.");
  EXPECT_EQ(a1.Remaining(), 0u);

  r = ReadQa(*pdus[2]);
  EXPECT_EQ(r.op, QA_OP_DELETE_ANSWER);
  // The body of a delete is just the id, four bytes with the highest first: 3 is 0, 0, 0, 3.
  EXPECT_EQ(r.body, (std::vector<uint8_t>{0, 0, 0, 3}));

  r = ReadQa(*pdus[3]);
  EXPECT_EQ(r.op, QA_OP_BATCH);
  CQaEmbedStream b(r.body.data(), static_cast<uint32_t>(r.body.size()));
  // A batch is a run of tag and item pairs closed by a zero tag. end starts at 9 so that the 0
  // checked below must have come from the stream.
  uint32_t tag1 = 0, tag2 = 0, end = 9;
  b >> tag1 >> q >> tag2 >> a >> end;
  ASSERT_TRUE(b.IsOK());
  EXPECT_EQ(tag1, QA_TAG_QUESTION);
  EXPECT_STREQ(q.GetStrP(), "Next?");
  EXPECT_EQ(tag2, QA_TAG_ANSWER);
  EXPECT_STREQ(a.GetAuthorNameStrP(), "Dee");
  EXPECT_EQ(end, 0u);
}

TEST(QaPollWords, PollRecordsReadBackAsItems) {
  Collect ui;
  CQVXCCMgr mgr(&ui);
  // The temporary vector lives until the loop ends, so each PDU is still there while the manager
  // parses it.
  for (auto& pdu : Payloads("at 1000 3 poll_open id=4\n"
                            "at 5000 3 poll_result id=4 total=3 q=1:Colour? a=0:0:1:Red a=1:1:2:Blue "
                            "a=2:0:0:none\n"))
    mgr.ParsePollPdu(pdu.get());
  std::vector<std::string> kinds;
  for (auto& item : ui.items) {
    // The cast is unchecked: it holds only while the manager hands out nothing but MessageItem
    // objects for these records.
    auto& m = static_cast<MessageItem&>(*item);
    kinds.push_back(std::to_string(m.m_nKind) + "@" + std::to_string(m.m_dwTime));
  }
  // The open record gives one item and the result record four, all stamped with their record's
  // time. Three a= tokens lead to just two items of kind 3.
  EXPECT_EQ(kinds, (std::vector<std::string>{"1@1000", "2@5000", "3@5000", "3@5000", "6@5000"}));
  // Index 3 is the second item of kind 3, the one for Blue, whose token 1:1:2:Blue has the count
  // 2.
  EXPECT_EQ(static_cast<MessageItem&>(*ui.items[3]).m_nCount, 2u);
}

TEST(QaPollWords, BadTokensAreRefused) {
  for (const char* line : {"at 0 3 qa_batch q=x:y", "at 0 3 poll_result a=0:1:2:x", "at 0 3 qa_question op=4",
                           "at 0 3 poll_result q=a:b"}) {
    // Each line gets a fresh recording and error text, so a message left by one case cannot
    // satisfy the next.
    qvxpfw::Recording r;
    std::string error;
    EXPECT_FALSE(ParseRecScript(std::string("channel 3 qvxqa\n") + line + "\n", RecordBuilderTable::Default(), r,
                                &error))
        << line;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace qvxrec
