/*
 * Checks the wire format of Q&A records at two levels: CQaPdu reads and writes the header with its
 * body, and CQaEmbedStream the question and answer entries inside a body. Well-formed bytes come
 * from the helpers in qa_records, malformed ones are put together by hand. Lengths and counts
 * taken from the wire must be checked against the bytes present, and a refused entry must leave
 * its target unchanged. The last test covers what copying an item carries over.
 */
#include "player/channels/q_and_a/qa_pdu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "player/channels/q_and_a/qvx_qa_cc_mgr.h"
#include "player/channels/q_and_a/tests/qa_records.h"

namespace {

std::vector<uint8_t> B(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(QaPdu, HeaderIsBigEndianAndRoundTrips) {
  std::vector<uint8_t> body = {9, 8, 7};
  std::vector<uint8_t> bytes = B(QaPayload(11, body, 0x301));
  ASSERT_EQ(bytes.size(), 17u);
  // The header takes 14 bytes: version 4, type 2, operation 4 and body length 4, high byte first.
  // With the 3 body bytes that makes 17.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 14),
            (std::vector<uint8_t>{0, 0, 3, 1, 0, 1, 0, 0, 0, 11, 0, 0, 0, 3}));
  CByteStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
  CQaPdu pdu;
  ASSERT_EQ(pdu.SerializeFrom(in), 1);
  // The field named for a time holds the version when a record is read: 0x301, as given to
  // QaPayload.
  EXPECT_EQ(pdu.GetOpTime(), 0x301u);
  EXPECT_EQ(pdu.GetType(), 1);
  EXPECT_EQ(pdu.GetOperation(), 11u);
  ASSERT_EQ(pdu.GetDataLen(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(pdu.GetData(), pdu.GetData() + 3), body);
}

TEST(QaPdu, NewRecordHoldsNoTypeAndTheCurrentTime) {
  CQaPdu pdu;
  EXPECT_EQ(pdu.GetType(), 0xFFFF);
  EXPECT_EQ(pdu.GetOperation(), 0u);
  EXPECT_EQ(pdu.GetDataLen(), 0u);
  // A new record starts with the clock in this field, so a writer that needs a version has to set
  // it.
  EXPECT_GT(pdu.GetOpTime(), 1600000000u);
}

// The version is read first and survives a later refusal, which lets the manager note it for
// records it cannot use. Only when fewer than 4 bytes are present is there none. For the largest
// body length, 14 + 0xFFFFFFFF would wrap to 13 in 32 bits and seem to fit into the 16 bytes, so
// the length must be compared without such a sum.
TEST(QaPdu, RefusedHeaders) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool versionKept;
  };
  std::vector<uint8_t> typeTwo = {0, 0, 0, 7, 0, 2};
  std::vector<uint8_t> emptyBody = B(QaPayload(8, {}, 7));
  // Announces 0xFFFFFFFF body bytes; only 2 follow.
  std::vector<uint8_t> huge = {0, 0, 0, 7, 0, 1, 0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
  // Announces 3 body bytes but holds 2.
  std::vector<uint8_t> longer = {0, 0, 0, 7, 0, 1, 0, 0, 0, 8, 0, 0, 0, 3, 1, 2};
  std::vector<uint8_t> shortHeader = {0, 0, 0, 7, 0, 1, 0, 0};
  std::vector<uint8_t> noVersion = {0, 0, 3};
  for (const Case& c : {Case{"type above 1", typeTwo, true}, Case{"empty body", emptyBody, true},
                        Case{"body length 0xFFFFFFFF", huge, true}, Case{"body past the end", longer, true},
                        Case{"short header", shortHeader, true}, Case{"short version", noVersion, false}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.bytes;
    CByteStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CQaPdu pdu;
    EXPECT_EQ(pdu.SerializeFrom(in), 0);
    EXPECT_EQ(pdu.GetDataLen(), 0u);
    EXPECT_EQ(pdu.HasVersion(), c.versionKept);
    if (c.versionKept) {
      EXPECT_EQ(pdu.GetOpTime(), 7u);
    }
  }
}

TEST(QaEmbedStream, EntriesRoundTrip) {
  CQuestion q = Question(7, "Why?", "Ann", "ann@example.com");
  // These fields are not parameters of Question and are set by hand. The two bytes of 0xBEEF
  // differ, so a swap of their order would show.
  q.m_dwValue4 = 44;
  q.m_wValue8 = 0xBEEF;
  CAnswer a = Answer(3, 7, "Because.", "Bob");
  a.m_dwFlags = 5;
  QaBody body;
  body.Q(q).A(a);
  CQaEmbedStream in(body.bytes.data(), static_cast<uint32_t>(body.bytes.size()));
  CQuestion rq;
  CAnswer ra;
  in >> rq >> ra;
  ASSERT_TRUE(in.IsOK());
  // Both entries were read to their exact end. A byte too few or too many in the question would
  // also have shifted the answer.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(rq.m_dwQuestionId, 7u);
  EXPECT_EQ(rq.m_dwAskTime, 1700000000u);
  EXPECT_EQ(rq.m_dwValue4, 44u);
  EXPECT_EQ(rq.m_wValue8, 0xBEEF);
  EXPECT_STREQ(rq.GetStrP(), "Why?");
  EXPECT_EQ(rq.GetLen(), 4u);
  EXPECT_STREQ(rq.GetAuthorNameStrP(), "Ann");
  EXPECT_STREQ(rq.GetEmailAddressStrP(), "ann@example.com");
  EXPECT_EQ(ra.m_dwAnswerId, 3u);
  EXPECT_EQ(ra.m_dwQuestionId, 7u);
  EXPECT_EQ(ra.m_dwFlags, 5u);
  EXPECT_STREQ(ra.GetStrP(), "Because.");
  EXPECT_STREQ(ra.GetAuthorNameStrP(), "Bob");
}

// Question entry with explicit lengths and a tail, for malformed cases.
std::vector<uint8_t> QuestionEntry(uint32_t t, uint32_t n, uint32_t e, const std::string& strings, uint32_t count,
                                   size_t assignedBytes) {
  QaBody b;
  // The fixed part is eight 32-bit values, one 16-bit value and three string lengths, 46 bytes in
  // all. The lengths, the count and the bytes that follow are independent arguments, so an entry
  // can claim more than it holds.
  for (int i = 0; i < 8; ++i) b.U32(i + 1);
  b.Raw({0, 9});
  b.U32(t).U32(n).U32(e);
  b.Raw(B(strings));
  b.U32(count);
  b.Raw(std::vector<uint8_t>(assignedBytes, 0xAA));
  return b.bytes;
}

TEST(QaEmbedStream, EmptyStringsAndAssignedEntriesAreConsumed) {
  // Three assigned entries of 4 bytes each fill the 12 bytes. They are skipped, not stored, so
  // only the extra 0x42 remains and the array stays empty.
  std::vector<uint8_t> entry = QuestionEntry(0, 0, 0, "", 3, 12);
  entry.push_back(0x42);
  CQaEmbedStream in(entry.data(), static_cast<uint32_t>(entry.size()));
  CQuestion q;
  in >> q;
  ASSERT_TRUE(in.IsOK());
  EXPECT_EQ(in.Remaining(), 1u);
  EXPECT_STREQ(q.GetStrP(), "");
  EXPECT_STREQ(q.GetAuthorNameStrP(), "");
  EXPECT_STREQ(q.GetEmailAddressStrP(), "");
  EXPECT_EQ(q.arrAssignedItem.GetSize(), 0);
}

TEST(QaEmbedStream, LengthsAndCountsBeyondTheBodyAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"text length 0xFFFFFFFF", QuestionEntry(0xFFFFFFFF, 0, 0, "abc", 0, 0)},
      {"author length past the end", QuestionEntry(1, 100, 0, "ab", 0, 0)},
      // 0x40000001 * 4 is 4 in 32 bits.
      {"assigned count that wraps", QuestionEntry(0, 0, 0, "", 0x40000001, 4)},
      {"assigned count past the end", QuestionEntry(0, 0, 0, "", 2, 4)},
      {"fixed fields cut", std::vector<uint8_t>(10, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQaEmbedStream in(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    // Filled beforehand to show that a failed read changes neither the id nor the text.
    CQuestion q = Question(99, "kept");
    in >> q;
    EXPECT_FALSE(in.IsOK());
    EXPECT_EQ(q.m_dwQuestionId, 99u);
    EXPECT_STREQ(q.GetStrP(), "kept");
    // After a failure the stream stays failed: later reads leave their target alone, so a caller
    // can chain reads and check IsOK once.
    uint32_t after = 5;
    in >> after;
    EXPECT_EQ(after, 5u);
  }
  QaBody answer;
  for (int i = 0; i < 5; ++i) answer.U32(0);
  // The first length asks for far more than is left, since nothing follows the three lengths.
  answer.U32(0xFFFFFFF0).U32(0).U32(0);
  CQaEmbedStream in(answer.bytes.data(), static_cast<uint32_t>(answer.bytes.size()));
  CAnswer a;
  in >> a;
  EXPECT_FALSE(in.IsOK());
  EXPECT_EQ(a.GetStrP(), nullptr);
}

TEST(QaItems, CopiesTakeTextsAndTimesButNotTheOperation) {
  CQuestion q = Question(4, "text");
  q.m_dwTime = 1234;
  q.m_dwAbsTime = 99;
  q.m_dwOperation = 9;
  // The copy starts with operation 0, so code that copies an item to pass it on has to set the
  // operation itself. The times do carry over.
  CQuestion c(q);
  EXPECT_EQ(c.m_dwOperation, 0u);
  EXPECT_EQ(c.m_dwTime, 1234u);
  EXPECT_EQ(c.m_dwAbsTime, 99u);
  // The copy has its own text buffer, so changing or freeing one item's text does not touch the
  // other's.
  EXPECT_NE(c.GetStrP(), q.GetStrP());
  EXPECT_STREQ(c.GetStrP(), "text");
  // Null removes the text altogether, unlike an empty string, which is kept as "".
  c.SetStr(nullptr);
  EXPECT_EQ(c.GetStrP(), nullptr);
  EXPECT_EQ(c.GetLen(), 0u);
  EXPECT_EQ(q.GetRunTimeType(), 'Q');
  EXPECT_EQ(CAnswer().GetRunTimeType(), 'A');
  EXPECT_EQ(CEvent().GetRunTimeType(), 'E');
  EXPECT_EQ(CEvent().m_dwTime, 0u);
}

}  // namespace
