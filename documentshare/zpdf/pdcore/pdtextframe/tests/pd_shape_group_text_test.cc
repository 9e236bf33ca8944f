// The text units an effect reaches through a group: those of the text box
// of its one shape; a group of several shapes has none.
#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_anim_test_util.h"

namespace {

using namespace pdtextanimtest;

class GroupTextTest : public TextAnimTest {};

TEST_F(GroupTextTest, OneShapeGroupAnswersFromItsTextBox) {
  std::vector<CPDParagraph*> ps = Box({{AddText(L"a b c", 1000, 2000)}, {AddText(L"dd ee", 1000, 2300)}});
  EXPECT_TRUE(group->HasTextBox());
  EXPECT_EQ(group->GetWordCount(), 5);
  EXPECT_EQ(group->GetWordCountAtParagraph(1), 2);
  EXPECT_EQ(group->GetCharacterCount(), box->GetCharacterCount());
  EXPECT_EQ(group->GetCharacterCountAtParagraph(1), box->GetCharacterCountAtParagraph(1));
  // Box-wide word and character indices made local to their paragraph.
  const struct {
    long word, paragraph, local;
  } words[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1}, {5, -1, 5}};
  // The index is passed by reference and rewritten. Paragraph 0 has 3 words, so box-wide word 3
  // becomes word 0 of paragraph 1. Word 5 lies past the end: the answer is -1 and the index stays
  // 5.
  for (const auto& c : words) {
    long index = c.word;
    EXPECT_EQ(group->GetParagraphIndexByWordIndex(index), c.paragraph) << c.word;
    EXPECT_EQ(index, c.local) << c.word;
  }
  long first = -10, last = -10;
  // Letters are counted without the spaces.
  group->GetCharIndicesByWordIndex(4, first, last);  // "ee"
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  first = last = -10;
  group->GetCharIndicesByWordIndexInParagraph(0, 1, first, last);  // "b"
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  long ch = box->GetCharacterCountAtParagraph(0) + 1;
  EXPECT_EQ(group->GetParagraphIndexByCharIndex(ch), 1);
  EXPECT_EQ(ch, 1);
  // Set again because the call before it has already made ch local.
  ch = box->GetCharacterCountAtParagraph(0) + 1;
  group->GetCharIndexInParagraphByCharIndex(ch);
  EXPECT_EQ(ch, 1);
  // Nothing here called InitializeTextXP; the queries themselves split the paragraph into units.
  EXPECT_EQ(ps[0]->GetTextUnitCount(), 3u);
}

TEST_F(GroupTextTest, UnitsAreMadeInTheParagraphAsked) {
  std::vector<CPDParagraph*> ps = Box({{AddText(L"a b c", 1000, 2000)}, {AddText(L"dd ee", 1000, 2300)}});
  EXPECT_EQ(group->InitializeTextXP(1, 2), 0);
  EXPECT_EQ(ps[0]->GetTextUnitCount(), 0u);
  EXPECT_EQ(ps[1]->GetTextUnitCount(), 2u);
  // Paragraph -1 stands for all of them, but one that is already split keeps its units, so the
  // first split decides.
  group->InitializeTextXP(-1, 1);
  EXPECT_EQ(ps[0]->GetTextUnitCount(), 3u);  // letters, without the spaces
  EXPECT_EQ(ps[1]->GetTextUnitCount(), 2u);  // split by word already
}

TEST_F(GroupTextTest, GroupOfTwoShapesHasNoTextUnits) {
  std::vector<CPDParagraph*> ps = Box({{AddText(L"a b c", 1000, 2000)}});
  CPDShape* second = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  group->AddShapeItem(new tagPDShapeItem{0, 0, second});
  // The shape count is set apart from the item list. With two shapes HasTextBox still holds, yet
  // counts are 0, lookups give -1 and the caller's indices stay as they were, so HasTextBox alone
  // does not promise text units.
  group->SetShapeNum(2);
  EXPECT_TRUE(group->HasTextBox());
  EXPECT_EQ(group->GetWordCount(), 0);
  EXPECT_EQ(group->GetCharacterCount(), 0);
  long word = 1, ch = 1, first = -10, last = -10;
  EXPECT_EQ(group->GetParagraphIndexByWordIndex(word), -1);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(group->GetParagraphIndexByCharIndex(ch), -1);
  EXPECT_EQ(ch, 1);
  group->GetCharIndicesByWordIndex(0, first, last);
  EXPECT_EQ(first, -10);
  EXPECT_EQ(group->InitializeTextXP(-1, 2), 0);
  EXPECT_EQ(ps[0]->GetTextUnitCount(), 0u);
}

}  // namespace
