#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_frame_test_util.h"

namespace {

using namespace pdtextframetest;

class TextBoxLayoutTest : public TextFrameTest {
 protected:
  GraphicContext* held = &gc;  // the box is drawn through the handle
  // Two paragraphs side by side whose bounds unite into the raw
  // rectangle (1000, 1000)-(1100, 1050): each text is 48 x 48 and grows
  // by one twip on each side.
  CPDTextBox* HundredByFifty() {
    CPDParagraph* left = AddParagraph({AddText(L"a", 1001, 1001, 0, 0, 39, 48)});
    CPDParagraph* right = AddParagraph({AddText(L"b", 1051, 1001, 0, 0, 39, 48)});
    return AddBox(Ids({left, right}));
  }
};

TEST_F(TextBoxLayoutTest, DisplayRectangleUnitesTheResolvedParagraphs) {
  CPDTextBox* box = HundredByFifty();
  Frame(box);
  EXPECT_EQ(box->GetDisplayBoundRect(), (tagPDRect{1000, 1000, 1100, 1050}));
  EXPECT_EQ(box->GetRawBoundRect(), (tagPDRect{1000, 1000, 1100, 1050}));

  // Three ids, the middle one unresolved: the union of the other two, and
  // the raw rectangle is not taken.
  CPDParagraph* a = AddParagraph({AddText(L"a", 1001, 1001, 0, 0, 39, 48)});
  CPDParagraph* b = AddParagraph({AddText(L"b", 1051, 1001, 0, 0, 39, 48)});
  CPDTextBox* partial = AddBox({IdOf(a), 0x7777, IdOf(b)});
  CPDShape* s = Frame(partial);
  s->SetShapeRotation(900);
  EXPECT_EQ(partial->GetDisplayBoundRect(), (tagPDRect{1000, 1000, 1100, 1050}));
  EXPECT_EQ(partial->GetRawBoundRect(), (tagPDRect{0, 0, 0, 0}));

  // No id resolves: nothing drawn, a zero rectangle, the record's count.
  CPDTextBox* none = AddBox({0x7777, 0x7778});
  Frame(none);
  EXPECT_EQ(none->GetDisplayBoundRect(), (tagPDRect{0, 0, 0, 0}));
  EXPECT_EQ(none->GetParagraphCount(), 2);
  none->Draw(&held, page);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(TextBoxLayoutTest, RotationAndShadowWidenTheDisplayRectangle) {
  const struct {
    const char* name;
    int16_t rotation;
    int shadowType;  // -1 none
    tagPDRect want;
  } cases[] = {
      {"plain", 0, -1, {1000, 1000, 1100, 1050}},
      {"a quarter turn", 900, -1, {1025, 975, 1075, 1075}},
      {"shadow type 3", 0, 3, {1000, 1000, 1100, 1050}},
      {"shadow type 14", 0, 14, {1000, 960, 1160, 1050}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDTextBox* box = HundredByFifty();
    CPDShape* s = Frame(box);
    s->SetShapeRotation(c.rotation);
    s->SetShapeCentroid(tagPDPoint{1050, 1025});
    if (c.shadowType >= 0) {
      auto* shadow = new CPDShadowFormat;
      tagPDShadowFormat rec{};
      rec.shadowType = static_cast<unsigned char>(c.shadowType);
      rec.offsetX = 60;
      rec.offsetY = -40;
      shadow->SetShadowFormatStru(rec);
      s->SetShapeShadowID(Add(shadow));
      s->SetShapeFlag(CPDShape::kFlagShadow);
    }
    const tagPDRect r = box->GetDisplayBoundRect();
    EXPECT_EQ(r, c.want);
    EXPECT_EQ(box->GetRawBoundRect(), (tagPDRect{1000, 1000, 1100, 1050}));
  }
}

TEST_F(TextBoxLayoutTest, CustomLocationServesOneWholeDrawing) {
  // Paragraph bounds: the 800-wide text grows by 25, so the raw left is
  // 975; the second run's reference point lies 200 twips right of it.
  CPDParagraph* p = AddParagraph({AddText(L"aaaaaaaa", 1000, 2000), AddText(L"b", 1175, 2000)});
  CPDTextBox* box = AddBox(Ids({p}));
  Frame(box);
  box->GetDisplayBoundRect();
  ASSERT_EQ(box->GetRawBoundRect().left, 975);

  box->AdjustCurTextBoxLocation(1, 1, 0, 0, 0.5f, 0.5f);
  box->Draw(&held, page);
  std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].text, L"b");
  EXPECT_EQ(calls[1].x, 975 + 100);
  EXPECT_EQ(box->GetCustomLocation().active, 0);

  // Mode 0 draws nothing and still clears the request.
  recorder.calls.clear();
  box->AdjustCurTextBoxLocation(1, 0, 0, 0, 0.5f, 0.5f);
  box->Draw(&held, page);
  EXPECT_TRUE(TextCalls(recorder).empty());
  EXPECT_EQ(box->GetCustomLocation().active, 0);

  // The next drawing is the paragraphs' own.
  for (CPDText* t : p->GetStringText()) t->AdjustZoomRatio(1.0f, 1.0f);
  box->Draw(&held, page);
  calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].x, 1175);
}

TEST_F(TextBoxLayoutTest, BoxWideWordAndCharacterIndices) {
  CPDParagraph* first = AddParagraph({AddText(L"one two", 1000, 2000)});
  CPDParagraph* second = AddParagraph({AddText(L"three", 1000, 2500)});
  const tagPDTextAnimation byWord{16, 1, 0, 0};
  CPDTextBox* box = AddBox(Ids({first, second}));
  Frame(box, false, &byWord);
  ASSERT_EQ(box->GetWordCount(), 3);
  EXPECT_EQ(box->GetCharacterCount(), 11);
  EXPECT_EQ(box->GetWordCountAtParagraph(1), 1);
  EXPECT_EQ(box->GetWordCountAtParagraph(2), 0);
  // Word 2 is the second paragraph's first: (1000, 2500)-(1500, 2750) grown.
  EXPECT_EQ(box->GetWordBoundRectAt(2), (tagPDRect{985, 2493, 1515, 2757}));
  EXPECT_EQ(box->GetWordBoundRectAtParagraph(0, 0, 1), (tagPDRect{985, 2493, 1515, 2757}));
  for (long bad : {-1L, 3L}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(box->GetWordBoundRectAt(bad), (tagPDRect{0, 0, 0, 0}));
    box->DrawWordAt(&gc, bad);
    EXPECT_TRUE(recorder.calls.empty());
  }
  box->DrawWordAt(&gc, 1);
  const std::vector<TextCall> calls = TextCalls(recorder);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, L"two");
  EXPECT_EQ(box->GetParagraphBoundRectAt(2, 0), (tagPDRect{0, 0, 0, 0}));
}

TEST_F(TextBoxLayoutTest, ReplacedTextMovesTheRunsButNotTheBullet) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDText* run = AddText(L"abcd", 1000, 2000);
  CPDParagraph* p = AddParagraph({run}, 1, bullet);
  CPDTextBox* box = AddBox(Ids({p}));
  Frame(box);
  const tagPDRect before = p->GetBoundRect();
  box->AdjustPositionForReplaceText(tagPDPoint{0, 300});
  EXPECT_EQ(run->GetBoundRect().top, 2300);
  EXPECT_EQ(bullet->GetBoundRect().top, 2000);
  // Bounded again: the bullet stays, the run's bottom moved down.
  EXPECT_EQ(p->GetBoundRect().left, before.left);
  EXPECT_GT(p->GetBoundRect().bottom, before.bottom + 250);
}

TEST_F(TextBoxLayoutTest, BoxWithoutParagraphsCountsNothing) {
  CPDTextBox* box = AddBox({});
  Frame(box);
  EXPECT_EQ(box->GetWordCount(), 0);
  EXPECT_EQ(box->GetCharacterCount(), 0);
}

}  // namespace
