/*
 * Checks the text helpers behind the poll rows, then the finished lines that a MessageItem
 * composes. The helper tests need no set-up, while the PollTextTest cases run on PollEnv, because
 * the composed lines hold clock texts in UTC and wording from the string table. A case sets an
 * item's raw fields and calls UpdateString, which rewrites m_text in place and may fill
 * m_strSecondLine.
 */
#include "player/channels/polling/poll_message_item.h"

#include <gtest/gtest.h>

#include "player/channels/polling/tests/poll_fixture.h"

namespace {

TEST(PollLabels, SpreadsheetColumnsInLowerCase) {
  // There is no zero digit, so a label grows by a letter once the shorter ones run out: 25 is z,
  // 26 is aa, 701 is zz and 702 is aaa.
  const std::pair<long, const char*> cases[] = {{0, "a"},     {1, "b"},    {25, "z"},     {26, "aa"},
                                                {27, "ab"},   {51, "az"},  {52, "ba"},    {701, "zz"},
                                                {702, "aaa"}, {18277, "zzz"}, {18278, "aaaa"}, {-1, "<"}};
  for (const auto& [index, label] : cases) EXPECT_EQ(index_calculator::GetIdxString(index), label) << index;
  // An index of 2^31 and above arrives negative.
  EXPECT_EQ(index_calculator::GetIdxString(static_cast<int32_t>(0x80000000u)), "<");
}

TEST(PollShare, RoundedHalfUpWithoutOverflow) {
  struct Case {
    uint32_t count, total, kind, want;
  };
  // A total of 0 or a count above the total gives 0. One of 8 is 12.5 and rounds up to 13;
  // 30000000 * 100 already exceeds a signed 32-bit integer.
  const Case cases[] = {{0, 0, 3, 0},           {5, 0, 3, 0},          {1, 2, 3, 50},
                        {1, 3, 3, 33},          {2, 3, 3, 67},         {1, 8, 3, 13},
                        {0xFFFFFFFF, 10, 3, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 4, 100},
                        {30000000, 40000000, 3, 75}};
  for (const Case& c : cases)
    EXPECT_EQ(MessageItem::Share(c.count, c.total, c.kind), c.want) << c.count << "/" << c.total;
}

TEST(PollFormat, OnlyNumbersAreFilledIn) {
  EXPECT_EQ(FormatNumbers(TNDString("%d of %d (%d%%)"), {1, 3, 33}, 63), "1 of 3 (33%)");
  // Other conversions stay as text; missing numbers print nothing.
  EXPECT_EQ(FormatNumbers(TNDString("%s%n%d %d"), {7}, 63), "%s%n7 ");
  // The last argument caps the length of the result: at 9 characters the number loses its tail and
  // the dot is dropped.
  EXPECT_EQ(FormatNumbers(TNDString("%d. "), {123456789012}, 9), "123456789");
}

class PollTextTest : public PollEnv {};

TEST_F(PollTextTest, EachKindComposesItsLines) {
  MessageItem header;
  header.m_nKind = MessageItem::kQuestionnaire;
  header.m_dwTime = 61000;
  header.UpdateString(0);
  EXPECT_EQ(header.m_text.GetString(), "Poll started at 12:01:01 AM");

  // m_dwTime keeps its default here, which must read as unknown and not as a clock time.
  MessageItem unknown;
  unknown.m_nKind = MessageItem::kQuestionnaire;
  unknown.UpdateString(0);
  EXPECT_EQ(unknown.m_text.GetString(), "Poll started at unknown time");

  MessageItem question;
  question.m_nKind = MessageItem::kQuestion;
  question.m_nNumber = 0;
  question.m_dwTime = 3600000;
  question.m_text = TNDString("Which?");
  question.UpdateString(0);
  EXPECT_EQ(question.m_text.GetString(), "1. Which?");
  EXPECT_EQ(question.m_strSecondLine, "Asked at 1:00:00 AM");

  MessageItem answer;
  answer.m_nKind = MessageItem::kAnswer;
  answer.m_nNumber = 1;
  answer.m_nCount = 2;
  answer.m_nTotal = 3;
  answer.m_text = TNDString("Blue");
  answer.UpdateString(0);
  EXPECT_EQ(answer.m_text.GetString(), "b.Blue");
  EXPECT_EQ(answer.m_strSecondLine, "2 of 3 (67%)");

  // Type 13 shows the text alone; the letter "a." for number 0 must not appear.
  MessageItem free;
  free.m_nKind = MessageItem::kAnswer;
  free.m_nQuestionType = 13;
  free.m_nNumber = 0;
  free.m_text = TNDString("my words");
  free.UpdateString(0);
  EXPECT_EQ(free.m_text.GetString(), "my words");

  MessageItem correct;
  correct.m_nKind = MessageItem::kCorrect;
  correct.m_text = TNDString("a,c");
  correct.UpdateString(0);
  EXPECT_EQ(correct.m_text.GetString(), "Correct answer: a,c");
}

}  // namespace
