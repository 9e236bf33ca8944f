#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_frame_test_util.h"

namespace {

using namespace pdtextframetest;

class TextBoxBuildTest : public TextFrameTest {
 protected:
  // A box of one-word paragraphs with these levels, one under the other.
  CPDTextBox* Levels(const std::vector<unsigned char>& levels) {
    std::vector<CPDParagraph*> ps;
    for (size_t i = 0; i < levels.size(); ++i) {
      ps.push_back(AddParagraph({AddText(L"w" + std::to_wstring(i), 1000, 2000 + 300 * static_cast<int32_t>(i))},
                                levels[i]));
    }
    return AddBox(Ids(ps));
  }
  // The paragraphs each step covers, building the list for each.
  std::vector<std::vector<uint32_t>> Steps(CPDTextBox* box) {
    std::vector<std::vector<uint32_t>> out;
    const unsigned long steps = group->GetAnimatingSteps();
    for (unsigned long s = 1; s <= steps; ++s) {
      group->GotoAnimatingStepN(s);
      EXPECT_TRUE(box->BuildAnimInfo());
      out.push_back(box->GetCurAnimParagraphs());
      box->ClearAnimInfo();
    }
    return out;
  }
};

using Lists = std::vector<std::vector<uint32_t>>;

TEST_F(TextBoxBuildTest, StepTable) {
  const struct {
    const char* name;
    std::vector<unsigned char> levels;
    tagPDTextAnimation build;
    bool framed;
    Lists steps;
  } cases[] = {
      {"grouping 1", {1, 2, 2, 1, 3}, {1, 0, 0, 0}, false, {{0, 1, 2}, {3, 4}}},
      {"grouping 2", {1, 2, 2, 1, 3}, {2, 0, 0, 0}, false, {{0}, {1}, {2}, {3, 4}}},
      {"grouping 1 in reverse order", {1, 2, 2, 1, 3}, {1, 0, 1, 0}, false, {{3, 4}, {0, 1, 2}}},
      {"grouping 16", {1, 2, 2, 1, 3}, {16, 0, 0, 0}, false, {{0, 1, 2, 3, 4}}},
      {"level 2 first", {2, 1, 2}, {1, 0, 0, 0}, false, {{0}, {1, 2}}},
      // The visible frame takes the group's first step; the text's
      // steps follow.
      {"attached shape", {1, 2, 1}, {1, 0, 0, 1}, true, {{}, {0, 1}, {2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDTextBox* box = Levels(c.levels);
    Frame(box, c.framed, &c.build);
    EXPECT_EQ(Steps(box), c.steps);
  }
}

TEST_F(TextBoxBuildTest, StartAndEndOfTheCurrentStep) {
  // Levels [2, 1, 2] in reverse order: step 1 is paragraphs 1 and 2; for
  // step 2 the walk runs out, so the list cannot be built.
  CPDTextBox* box = Levels({2, 1, 2});
  const tagPDTextAnimation reverse{1, 0, 1, 0};
  Frame(box, false, &reverse);
  EXPECT_EQ(box->GetCurAnimParagraphStart(1), -2);  // before the first step
  EXPECT_EQ(box->GetCurAnimParagraphEnd(1), -2);
  group->GotoAnimatingStepN(1);
  EXPECT_EQ(box->GetCurAnimParagraphStart(1), 1);
  EXPECT_EQ(box->GetCurAnimParagraphEnd(1), 2);
  ASSERT_TRUE(box->BuildAnimInfo());
  EXPECT_EQ(box->GetCurAnimParagraphStart(0), 1);
  EXPECT_EQ(box->GetCurAnimParagraphEnd(0), 2);
  // Step 2 (the steps are counted in index order): the start is 0 and
  // the end 2, while the list cannot be built.
  ASSERT_EQ(group->GetAnimatingSteps(), 2u);
  group->GotoAnimatingStepN(2);
  EXPECT_EQ(box->GetCurAnimParagraphStart(1), 0);
  EXPECT_EQ(box->GetCurAnimParagraphEnd(1), 2);
  EXPECT_FALSE(box->BuildAnimInfo());
  EXPECT_TRUE(box->GetCurAnimParagraphs().empty());
  EXPECT_EQ(box->GetCurAnimParagraphEnd(0), 2);  // not built: the last paragraph
}

TEST_F(TextBoxBuildTest, EmptyListsAndMissingGroups) {
  const tagPDTextAnimation byParagraph{1, 0, 0, 0}, whole{16, 0, 0, 0};
  CPDTextBox* empty = AddBox({});
  Frame(empty, false, &byParagraph);
  EXPECT_EQ(empty->GetAnimatingSteps(byParagraph), 0u);
  EXPECT_EQ(empty->GetAnimatingSteps(whole), 1u);
  EXPECT_EQ(empty->GetCurAnimParagraphStart(1), -2);
  EXPECT_EQ(empty->GetCurAnimParagraphEnd(1), -2);
  // No text step: nothing to build, and nothing built.
  EXPECT_TRUE(empty->BuildAnimInfo());
  EXPECT_FALSE(empty->IsAnimInfoBuilt());
  EXPECT_EQ(empty->GetCurrentDisplayBoundRect(), (tagPDRect{0, 0, 0, 0}));
  // A box bound to nothing answers -2 and no step list.
  CPDTextBox loose;
  EXPECT_EQ(loose.GetCurrentWordIndex(), -2);
  EXPECT_EQ(loose.GetCurAnimWordIndex(), -2);
  EXPECT_EQ(loose.GetCurAnimParagraphStart(1), -2);
  EXPECT_FALSE(loose.BuildAnimInfo());
  EXPECT_EQ(loose.GetCurrentDisplayBoundRect(), (tagPDRect{0, 0, 0, 0}));
}

TEST_F(TextBoxBuildTest, ChildStepsAndCurrentIndices) {
  // Grouping 16 by word with a visible attached shape: the shape takes
  // child step 1, so at child step 2 the current word is 0.
  CPDTextBox* box = AddBox(Ids({AddParagraph({AddText(L"one two", 1000, 2000)}),
                                AddParagraph({AddText(L"three", 1000, 2500)})}));
  const tagPDTextAnimation byWord{16, 1, 0, 1};
  Frame(box, true, &byWord);
  EXPECT_EQ(box->GetAnimatingChildSteps(nullptr, 0, byWord), 3u);
  EXPECT_EQ(group->GetAnimatingChildSteps(), 4u);
  group->GotoAnimatingStepN(1);
  group->GotoAnimatingChildStepN(2);
  EXPECT_EQ(box->GetCurrentWordIndex(), 0);
  EXPECT_EQ(box->GetCurAnimWordIndex(), 0);

  // By paragraph and word with the attached shape: the group's step 1 is
  // the shape's, no word is current and no text is drawn.
  CPDTextBox* framed = AddBox(Ids({AddParagraph({AddText(L"one two", 1000, 2000)}),
                                   AddParagraph({AddText(L"three", 1000, 2500)})}));
  const tagPDTextAnimation paragraphWords{1, 1, 0, 1};
  Frame(framed, true, &paragraphWords);
  group->GotoAnimatingStepN(1);
  group->GotoAnimatingChildStepN(1);
  EXPECT_EQ(framed->GetCurAnimWordIndex(), -2);
  framed->DrawCurrentAnimatingTextPart(&gc);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(framed->GetCurrentDisplayBoundRect(), (tagPDRect{0, 0, 0, 0}));
  // The group's step 2 is the text's step 1: the first paragraph's words.
  group->GotoAnimatingStepN(2);
  group->GotoAnimatingChildStepN(2);
  EXPECT_EQ(framed->GetAnimatingChildSteps(nullptr, 2, paragraphWords), 2u);
  EXPECT_EQ(framed->GetCurAnimWordIndex(), 1);
  framed->DrawCurrentAnimatingTextPart(&gc);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, L"two");
}

TEST_F(TextBoxBuildTest, LetterStepMovesAndDrawsTheCurrentLetter) {
  CPDTextBox* box = AddBox(Ids({AddParagraph({AddText(L"ab", 1000, 2000)}), AddParagraph({AddText(L"c", 1000, 2500)})}));
  const tagPDTextAnimation byLetter{16, 2, 0, 0};
  Frame(box, false, &byLetter);
  ASSERT_EQ(group->GetAnimatingChildSteps(), 3u);
  group->GotoAnimatingStepN(1);
  group->GotoAnimatingChildStepN(3);  // the letter 'c': (1000, 2500)-(1100, 2750)
  EXPECT_EQ(box->GetCurrentDisplayBoundRect(), (tagPDRect{997, 2493, 1103, 2757}));
  box->AdjustCurObjectLocation(1, 1, 40, 0, 1.0f, 1.0f);
  box->DrawCurrentAnimatingTextPart(&gc);
  box->DrawCurrentAnimatingTextPart(&gc);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, L"c");
  EXPECT_EQ(calls[0].x, 1040);
  EXPECT_EQ(calls[1].x, 1000);
}

TEST_F(TextBoxBuildTest, RevealedPartBetweenSteps) {
  CPDTextBox* box = Levels({1, 1, 1});
  const tagPDTextAnimation byParagraph{1, 0, 0, 0}, reverse{1, 0, 1, 0};
  Frame(box, false, &byParagraph);
  const struct {
    unsigned long step;
    std::vector<std::wstring> drawn;
  } cases[] = {{0, {}}, {1, {L"w0"}}, {2, {L"w0", L"w1"}}, {3, {L"w0", L"w1", L"w2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    recorder.calls.clear();
    group->GotoAnimatingStepN(c.step);
    box->DrawVisibleTextPart(&gc);
    std::vector<std::wstring> drawn;
    for (const TextCall& t : TextCalls(recorder)) drawn.push_back(t.text);
    EXPECT_EQ(drawn, c.drawn);
  }
  CPDTextBox* backwards = Levels({1, 1, 1});
  Frame(backwards, false, &reverse);
  group->GotoAnimatingStepN(1);
  recorder.calls.clear();
  backwards->DrawVisibleTextPart(&gc);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, L"w2");
}

TEST_F(TextBoxBuildTest, DimAndHideAfterTheBuild) {
  const tagPDTextAnimation byParagraph{1, 0, 0, 0};
  CPDTextBox* box = Levels({1, 1, 1});
  Frame(box, false, &byParagraph);
  // An earlier step: paragraphs up to its end, the box not yet dimmed.
  group->GotoAnimatingStepN(2);
  box->Dim(tagPDColor{1, 2, 3});
  EXPECT_FALSE(box->IsDimed());
  EXPECT_TRUE(box->GetParagraphs()[1]->IsDimed());
  EXPECT_FALSE(box->GetParagraphs()[2]->IsDimed());
  // The last step: every paragraph, and the box.
  group->GotoAnimatingStepN(3);
  box->Dim(tagPDColor{1, 2, 3});
  EXPECT_TRUE(box->IsDimed());
  EXPECT_TRUE(box->GetParagraphs()[2]->IsDimed());
  box->UnDim();
  EXPECT_FALSE(box->IsDimed());
  EXPECT_FALSE(box->GetParagraphs()[2]->IsDimed());

  // Hidden after its build (after effect 1): unhiding leaves it hidden.
  CPDTextBox* gone = Levels({1, 1});
  Frame(gone, false, &byParagraph, 1);
  group->GotoAnimatingStepN(2);
  gone->Hide();
  EXPECT_TRUE(gone->IsHidden());
  gone->UnHide();
  EXPECT_TRUE(gone->IsHidden());
  EXPECT_TRUE(gone->GetParagraphs()[0]->IsHidden());
}

}  // namespace
