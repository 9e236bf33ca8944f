/*
 * Drives a text box through setters such as opacity, colour, offset and mask, and reads the
 * results back through the box, its paragraphs or the recorder of drawn text. A target picks what
 * a call reaches: null or level -1 means all the text, a level from 0 up means one paragraph, and
 * a unit index narrows that to a word or letter. The first fixture calls the box directly, while
 * the second goes through the group to show that the same targets arrive at the right unit. Box,
 * shape and group are shared fixture state, so the paragraphs must be built before anything is
 * asked of them.
 */
#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_anim_test_util.h"

namespace {

using namespace pdtextanimtest;

// Four distinct colours, one per text of Three(), so a colour list that is shifted by one entry or
// in the wrong order cannot compare equal.
constexpr tagPDColor kRed{200, 0, 0}, kGreen{0, 200, 0}, kBlue{0, 0, 200}, kGrey{90, 90, 90};

// Builds an uneven split of one, two and one texts, so that an index counted in texts differs from
// one counted in paragraphs. Tests call Three() first, because Colours() goes through the box it
// creates.
class TextBoxAnimTest : public TextAnimTest {
 protected:
  // Three paragraphs of one or two texts each, at y 2000, 2300, 2600.
  std::vector<CPDParagraph*> Three() {
    // Each character is 100 wide and 250 high, so "ef" ends at x 1500 and "gh" at y 2850. The last
    // paragraph starts further left than the others, which keeps the left edge of the whole text
    // from being that of paragraph 0.
    a = Coloured(L"ab", 1000, 2000, kRed);
    b = Coloured(L"cd", 1000, 2300, kGreen);
    c = Coloured(L"ef", 1300, 2300, kBlue);
    d = Coloured(L"gh", 900, 2600, kGrey);
    // The group frame differs from the text in both position and size, so a getter that answers
    // from the wrong one is noticed. The width of 3 is odd to make halving it show the rounding.
    return Box({{a}, {b, c}, {d}}, {}, 1, {800, 1900}, {3, 1000});
  }
  std::vector<tagPDColor> Colours(unsigned short which, tagPDAnimObject* anim = nullptr) {
    // The 99 must be overwritten by GetCurColor. Take holds the count by reference and reads it in
    // its body, so the order in which the two arguments are evaluated does not matter.
    unsigned long n = 99;
    return Take(box->GetCurColor(n, which, anim), n);
  }
  std::vector<std::wstring> Drawn() {
    std::vector<std::wstring> out;
    for (const pdtextframetest::TextCall& t : TextCalls(recorder)) out.push_back(t.text);
    // Cleared so that the next call returns just what was drawn since this one.
    recorder.calls.clear();
    return out;
  }
  CPDText *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(TextBoxAnimTest, TargetsThatAddressNothing) {
  std::vector<CPDParagraph*> ps = Three();
  gc.SetMapMode(GraphicContext::kMapPixels);
  GraphicContext* handle = &gc;
  box->InitializeDrawingMask(&handle, 0, nullptr);
  const unsigned char* bits = box->GetDrawingMask(nullptr).bits;
  ASSERT_NE(bits, nullptr);
  // With three paragraphs the valid levels are 0 to 2, so 3 is the first past the end. The
  // negative levels here leave out -1, which addresses all the text and is tested below.
  for (int32_t level : {-2, -4, 3, 70}) {
    SCOPED_TRACE(level);
    tagPDAnimObject t{nullptr, level, -10, -10, -10};
    box->ResetOpacity(0.3f, &t);
    box->ResetSkew(100, 0, &t);
    box->SetAnimStatus(0x40, 1, &t);
    box->SetVisibility(0, &t);
    box->Offset(100, 100, &t);
    // The setters above must have been dropped: the getters answer the defaults of visible,
    // opaque, no skew and no status.
    EXPECT_EQ(box->GetVisibility(&t), 1);
    EXPECT_EQ(box->GetOpacity(&t), 1.0f);
    EXPECT_EQ(box->GetSkew(&t), nullptr);
    EXPECT_EQ(box->GetAnimStatus(&t), 0);
    // Unlike the other getters, the mask falls back to that of the whole text when the target
    // addresses nothing.
    EXPECT_EQ(box->GetDrawingMask(&t).bits, bits);
    EXPECT_EQ(box->GetCurDrawingRectXP(&t, 1), (tagPDRect{0, 0, 0, 0}));
    EXPECT_EQ(box->GetCurRefPosition(&t), (tagPDPoint{0, 0}));
    EXPECT_EQ(box->GetTransparencyColor(nullptr, &t), (tagPDColor{250, 255, 250}));
    unsigned long n = 7;
    EXPECT_EQ(box->GetCurColor(n, 0x30, &t), nullptr);
  }
  // The ignored requests must not have landed on the whole text or on a paragraph instead.
  EXPECT_EQ(box->GetOpacity(nullptr), 1.0f);
  EXPECT_EQ(box->GetVisibility(nullptr), 1);
  for (CPDParagraph* p : ps) EXPECT_EQ(p->GetOpacity(nullptr), 1.0f);
  EXPECT_EQ(box->GetCurRefPosition(nullptr), (tagPDPoint{800, 1900}));
  // Level -1 takes all the text but has no rectangle of its own.
  tagPDAnimObject whole{nullptr, -1, -10, -10, -10};
  EXPECT_EQ(box->GetCurDrawingRectXP(&whole, 0), (tagPDRect{0, 0, 0, 0}));
  EXPECT_FALSE(pdtext::IsZero(box->GetCurDrawingRectXP(nullptr, 0)));
  box->ResetOpacity(0.5f, &whole);
  EXPECT_EQ(box->GetOpacity(nullptr), 0.5f);
  // A change made through level -1 is visible through null, and setting the opacity also marks its
  // status bit.
  EXPECT_EQ(box->GetAnimStatus(PDANIM_STATUS_OPACITY, nullptr), PDANIM_STATUS_OPACITY);
  box->UninitializeDrawingMask(nullptr);
}

TEST_F(TextBoxAnimTest, OneParagraphIsHandedTheRequest) {
  std::vector<CPDParagraph*> ps = Three();
  tagPDAnimObject second{nullptr, 1, -10, -10, -10};
  box->ResetOpacity(0.5f, &second);
  box->SetVisibility(0, &second);
  EXPECT_EQ(ps[1]->GetOpacity(nullptr), 0.5f);
  EXPECT_EQ(ps[0]->GetOpacity(nullptr), 1.0f);
  // Fading one paragraph leaves the opacity of the whole text alone, but hiding one makes the
  // visibility of the whole text 0 below. GetVisibleForXP still answers 1.
  EXPECT_EQ(box->GetOpacity(nullptr), 1.0f);
  EXPECT_EQ(box->GetVisibility(&second), 0);
  EXPECT_EQ(box->GetVisibility(nullptr), 0);
  EXPECT_EQ(box->GetVisibleForXP(), 1);
  EXPECT_EQ(box->GetCurDrawingRectXP(&second, 0), ps[1]->GetCurDrawingRectXP(nullptr, 0));
  EXPECT_EQ(Colours(0x30, &second), (std::vector<tagPDColor>{kGreen, kBlue}));
  // Units of one paragraph or of all.
  box->InitializeTextXP(1, 1);
  // Kind 1 makes one unit per letter: c, d, e and f. Paragraph 0 was not addressed and has no
  // units yet.
  EXPECT_EQ(ps[1]->GetTextUnitCount(), 4u);
  EXPECT_EQ(ps[0]->GetTextUnitCount(), 0u);
  box->InitializeTextXP(-1, 2);
  EXPECT_EQ(ps[0]->GetTextUnitCount(), 1u);
  // The answer is still 4, the number of letters, although kind 2 was asked for in between.
  // Indices 3 and -1 name no single paragraph and count 0.
  EXPECT_EQ(box->GetAnimUnitCountAtParagraphEx(1, 2), 4);
  EXPECT_EQ(box->GetAnimUnitCountAtParagraphEx(3, 2), 0);
  EXPECT_EQ(box->GetAnimUnitCountAtParagraphEx(-1, 2), 0);
}

TEST_F(TextBoxAnimTest, SavingTakesTheTextAndTheGroupFrame) {
  Three();
  // Paragraph origins (1000, 2000), (1000, 2300), (900, 2600).
  EXPECT_EQ(box->GetOrgPosition(static_cast<tagPDAnimObject*>(nullptr)), (tagPDPoint{900, 2000}));
  // The text spans 900 to 1500 across and 2000 to 2850 down, hence 600 x 850. The reference
  // getters below answer with the group frame instead.
  EXPECT_EQ(box->GetOrgSize(static_cast<tagPDAnimObject*>(nullptr)), (tagPDSize{600, 850}));
  EXPECT_EQ(box->GetOrgRefPosition(nullptr), (tagPDPoint{800, 1900}));
  EXPECT_EQ(box->GetOrgRefSize(nullptr), (tagPDSize{3, 1000}));
  // 3 x 0.5 is 1.5, rounded half up.
  box->Scale(0.5f, 0.5f, nullptr);
  EXPECT_EQ(box->GetCurRefSize(nullptr), (tagPDSize{2, 500}));
  box->Rotate(-900, nullptr);
  EXPECT_EQ(box->GetCurRefRotation(nullptr), -900);
  box->Offset(5, 6, nullptr);
  // An offset is measured from the saved position and does not add up: after two calls x is 800 +
  // 5, not 800 + 10.
  box->Offset(5, 6, nullptr);
  EXPECT_EQ(box->GetCurRefPosition(nullptr), (tagPDPoint{805, 1906}));
  // The centre is that of the text, not of the group frame: 900 + 600 / 2 and 2000 + 850 / 2. The
  // current centre follows the offset of (5, 6).
  EXPECT_EQ(box->GetOrgAnimCenter(), (tagPDPoint{1200, 2425}));
  EXPECT_EQ(box->GetCurAnimCenter(), (tagPDPoint{1205, 2431}));
  // A box without a shape saves nothing.
  CPDTextBox loose;
  EXPECT_EQ(loose.GetOrgRefSize(nullptr), (tagPDSize{0, 0}));
  EXPECT_EQ(loose.GetSavedPropertiesFlagForCentQs(), 0);
}

TEST_F(TextBoxAnimTest, ConcatenatedColourArraysLineUp) {
  Three();
  const std::vector<tagPDColor> saved = Colours(0x30);
  EXPECT_EQ(saved, (std::vector<tagPDColor>{kRed, kGreen, kBlue, kGrey}));
  // The list is consumed in paragraph order by text count: the first entry goes to paragraph 0,
  // the next two to paragraph 1 and the last to paragraph 2.
  const Block<tagPDColor> turned({kGrey, kRed, kGreen, kBlue});
  unsigned long used = 0;
  box->ResetColor(turned.data, turned.count, used, 0x30, nullptr);
  EXPECT_EQ(used, 4u);
  EXPECT_EQ(Colours(0x30), (std::vector<tagPDColor>{kGrey, kRed, kGreen, kBlue}));
  const Block<tagPDColor> back(saved);
  box->ResetColor(back.data, back.count, used, 0x30, nullptr);
  EXPECT_EQ(Colours(0x30), saved);
  // One colour paints every paragraph and uses nothing.
  const Block<tagPDColor> one({kBlue});
  box->ResetColor(one.data, one.count, used, 0x30, nullptr);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(Colours(0x30), (std::vector<tagPDColor>(4, kBlue)));
  // Nothing selected: none.
  unsigned long n = 3;
  // An empty selection sets the count to 0 as well as returning null, so the 3 must not survive.
  EXPECT_EQ(box->GetCurColor(n, 0x20, nullptr), nullptr);
  EXPECT_EQ(n, 0u);
}

TEST_F(TextBoxAnimTest, ShortListsAreReadNoFurtherThanTheirEnd) {
  Three();
  // Two colours for four texts (ASan: the block holds exactly two). Each
  // paragraph is given what is left from its position; the texts past the
  // end keep their colours.
  const Block<tagPDColor> two({kBlue, kGrey});
  unsigned long used = 0;
  box->ResetColor(two.data, two.count, used, 0x30, nullptr);
  // Paragraph 0 takes blue and paragraph 1 is left with grey for its first text. The last two
  // values are the original colours of c and d. The rest of a longer list is therefore not treated
  // as a single colour that paints everything: c would be grey if it were.
  EXPECT_EQ(Colours(0x30), (std::vector<tagPDColor>{kBlue, kGrey, kBlue, kGrey}));
  EXPECT_EQ(used, 2u);
  // One font name for three paragraphs: every text takes it.
  const Block<uint32_t> name({321});
  box->ResetFontName(name.data, name.count, used, 0, nullptr);
  EXPECT_EQ(used, 0u);
  unsigned long n = 0;
  EXPECT_EQ(Take(box->GetFontName(n, 0, nullptr), n), (std::vector<uint32_t>(4, 321)));
  // Weights, three for four texts.
  const Block<uint16_t> weights({100, 200, 300});
  box->ResetFontWeight(weights.data, weights.count, used, nullptr);
  // The fourth text is past the end of the list and keeps its weight of 0.
  EXPECT_EQ(Take(box->GetFontWeight(n, nullptr), n), (std::vector<uint16_t>{100, 200, 300, 0}));
  EXPECT_EQ(used, 3u);
  // No array: nothing.
  used = 5;
  // A null array returns before the used count is touched, so it stays 5 whatever length is
  // claimed.
  box->ResetFontWeight(nullptr, 3, used, nullptr);
  EXPECT_EQ(used, 5u);
}

TEST_F(TextBoxAnimTest, WordIndexMapping) {
  // Paragraphs of 4, 0 and 5 words (the middle one cannot make its units).
  CPDParagraph* p0 = AddParagraph({AddText(L"a b c d", 1000, 2000)});
  CPDParagraph* p1 = AddStarved(0, {AddText(L"x y", 1000, 2300)});
  CPDParagraph* p2 = AddParagraph({AddText(L"e f gg h i", 1000, 2600)});
  box = AddBox(Ids({p0, p1, p2}));
  Frame(box);
  const struct {
    long word, paragraph, local;
  } cases[] = {{0, 0, 0}, {3, 0, 3}, {4, 2, 0}, {6, 2, 2}, {8, 2, 4}, {9, -1, 9}};
  for (const auto& c : cases) {
    long index = c.word;
    EXPECT_EQ(box->GetParagraphIndexByWordIndex(index), c.paragraph) << c.word;
    EXPECT_EQ(index, c.local) << c.word;
  }
  long first = -10, last = -10;
  // Word 6 is word 2 of the last paragraph. Spaces are not counted, so e and f are characters 0
  // and 1 and "gg" covers 2 to 3, relative to that paragraph.
  box->GetCharIndicesByWordIndex(6, first, last);  // "gg"
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  first = last = -10;
  box->GetCharIndicesByWordIndex(9, first, last);
  // An index out of range leaves the outputs as the caller set them.
  EXPECT_EQ(first, -10);
  box->GetCharIndicesByWordIndexInParagraph(0, 3, first, last);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 3);
  first = last = -10;
  box->GetCharIndicesByWordIndexInParagraph(3, 0, first, last);
  EXPECT_EQ(first, -10);
  // Characters: 4, 2 and 6.
  long ch = 7;
  // 7 - 4 - 2 is 1. The middle paragraph counts its 2 characters here even though it has no words,
  // since its text exists without units.
  EXPECT_EQ(box->GetParagraphIndexByCharIndex(ch), 2);
  EXPECT_EQ(ch, 1);
  ch = 5;
  box->GetCharIndexInParagraphByCharIndex(ch);
  EXPECT_EQ(ch, 1);
}

TEST_F(TextBoxAnimTest, WholeTextMask) {
  Three();
  // In pixel mapping the mask has the same size as the drawing rectangle, so the two can be
  // compared directly.
  gc.SetMapMode(GraphicContext::kMapPixels);
  GraphicContext* handle = &gc;
  box->InitializeDrawingMask(&handle, 1, nullptr);
  const tagPDRect r = box->GetOrgDrawingRectXP();
  tagPDDrawingMask m = box->GetDrawingMask(nullptr);
  EXPECT_EQ(m.width, r.right - r.left);
  EXPECT_EQ(m.height, r.bottom - r.top);
  EXPECT_EQ(m.flags & 1u, 1u);
  ASSERT_NE(m.bits, nullptr);
  // Rows hold one bit per pixel, padded to 16 bits: a width of 17 takes 4 bytes.
  const size_t stride = ((m.width + 15u) / 16u) * 2u;
  // Writes the last byte of a block that must hold 1024 rows more than the mask height; a shorter
  // block is caught by ASan.
  m.bits[stride * (m.height + 1024u) - 1] = 0xFF;
  box->UninitializeDrawingMask(nullptr);
  // Releasing the mask clears both the pointer and flag bit 0.
  EXPECT_EQ(box->GetDrawingMask(nullptr).bits, nullptr);
  EXPECT_EQ(box->GetDrawingMask(nullptr).flags & 1u, 0u);
  // A box whose text has no rectangle: no mask, not a wrapped huge one.
  CPDTextBox* empty = AddBox({});
  Frame(empty);
  empty->InitializeDrawingMask(&handle, 0, nullptr);
  EXPECT_EQ(empty->GetDrawingMask(nullptr).bits, nullptr);
  EXPECT_EQ(empty->GetDrawingMask(nullptr).width, 0);
  // One paragraph's mask is the paragraph's.
  tagPDAnimObject first{nullptr, 0, -10, -10, -10};
  box->InitializeDrawingMask(&handle, 0, &first);
  EXPECT_EQ(box->GetDrawingMask(nullptr).bits, nullptr);
  EXPECT_NE(box->GetDrawingMask(&first).bits, nullptr);
}

TEST_F(TextBoxAnimTest, DrawingAllOneAndBesideRunningTargets) {
  std::vector<CPDParagraph*> ps = Three();
  GraphicContext* handle = &gc;
  box->DrawXP(&handle, 0, static_cast<tagPDAnimObject*>(nullptr), page);
  EXPECT_EQ(Drawn(), (std::vector<std::wstring>{L"ab", L"cd", L"ef", L"gh"}));
  tagPDAnimObject third{nullptr, 2, -10, -10, -10};
  box->DrawXP(&handle, 0, &third, page);
  EXPECT_EQ(Drawn(), (std::vector<std::wstring>{L"gh"}));
  // Beside running targets: unit 0 of paragraph 1 and all of paragraph 2
  // run; a shape-only target belongs to no paragraph.
  ASSERT_EQ(ps[1]->InitializeTextXP(1), 4);
  tagPDAnimObject letter = UnitTarget(1, 0), shapeOnly{nullptr, -2, -10, -10, -10};
  box->DrawXP(&handle, 0, std::vector<tagPDAnimObject*>{&letter, nullptr, &third, &shapeOnly}, page);
  // Paragraph 1 has units, so it is drawn letter by letter without its running c, while paragraph
  // 0 has none and is drawn as a whole run. Paragraph 2 is skipped entirely. The null entry and
  // the shape-only target hold nothing back.
  EXPECT_EQ(Drawn(), (std::vector<std::wstring>{L"ab", L"d", L"e", L"f"}));
  // True as long as no target in the list names a paragraph, which includes the empty list.
  EXPECT_TRUE(CPDTextBox::IsAnimAllParagraph(std::vector<tagPDAnimObject*>{}));
  EXPECT_TRUE(CPDTextBox::IsAnimAllParagraph(std::vector<tagPDAnimObject*>{&shapeOnly, nullptr}));
  EXPECT_FALSE(CPDTextBox::IsAnimAllParagraph(std::vector<tagPDAnimObject*>{&shapeOnly, &third}));
  // No paragraphs: nothing drawn.
  CPDTextBox* empty = AddBox({});
  Frame(empty);
  empty->DrawXP(&handle, 0, static_cast<tagPDAnimObject*>(nullptr), page);
  EXPECT_TRUE(Drawn().empty());
}

}  // namespace

namespace {

using namespace pdtextanimtest;

// Adds nothing to the base fixture; the separate name groups the tests that enter through the
// group.
class TextBoxRouteTest : public TextAnimTest {};

TEST_F(TextBoxRouteTest, GroupReachesOneUnitThroughItsTextBox) {
  CPDParagraph* p = Box({{AddText(L"ab cd", 1000, 2000)}}, {}, 1, {1000, 2000}, {1000, 400})[0];
  ASSERT_EQ(p->InitializeTextXP(2), 2);
  // Level 0, unit 1 is the second word. 3 and 4 are the positions of c and d in "ab cd", with the
  // space counted.
  tagPDAnimObject second{group, 0, 1, 3, 4};
  group->Offset(0, 500, &second);
  // The group answers with the position of the target, its frame moved by 500, while the paragraph
  // as a whole stays where it was.
  EXPECT_EQ(group->GetCurRefPosition(&second), (tagPDPoint{1000, 2500}));
  EXPECT_EQ(p->GetCurRefPosition(nullptr), (tagPDPoint{1000, 2000}));
  // The unit's run moved, the other's did not.
  CPDText* moved = p->GetTextUnitAt(1)->GetTexts()[0];
  CPDText* still = p->GetTextUnitAt(0)->GetTexts()[0];
  EXPECT_EQ(moved->GetPDTextStru().y, 2500);
  EXPECT_EQ(still->GetPDTextStru().y, 2000);
  // Scaled about the unit's own centre: its centre stays put.
  const tagPDPoint centre = p->GetTextUnitAt(1)->GetOrgAnimCenter();
  // Offsets are absolute, so zero puts the unit back at its saved place before it is scaled.
  // Without this the centre would be 500 too low.
  group->Offset(0, 0, &second);
  group->Scale(2.0f, 2.0f, &second);
  const tagPDRect r = p->GetCurDrawingRectXP(&second, 0);
  // The tolerance of 2 leaves room for rounding of the scaled coordinates.
  EXPECT_NEAR((r.left + r.right) / 2.0, centre.x, 2.0);
  EXPECT_NEAR((r.top + r.bottom) / 2.0, centre.y, 2.0);
  EXPECT_EQ(still->GetPDTextStru().y, 2000);
  // Whole text of the box: every run follows.
  tagPDAnimObject all{group, PDANIM_LEVEL_ALL_TEXT, -10, -10, -10};
  // Undoes the scaling of the unit so that just the move of the whole text is left to check: 1000
  // - 300 is 700.
  group->Scale(1.0f, 1.0f, &second);
  group->Offset(-300, 0, &all);
  EXPECT_EQ(still->GetPDTextStru().x, 700);
  EXPECT_EQ(box->GetCurRefPosition(nullptr), (tagPDPoint{700, 2000}));
}

TEST_F(TextBoxRouteTest, GroupDrawsOneUnitAndTheRestBesideIt) {
  CPDParagraph* p = Box({{AddText(L"ab cd ef", 1000, 2000)}}, {}, 1, {1000, 2000}, {1000, 400})[0];
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  GraphicContext* handle = &gc;
  auto drawn = [&] {
    std::vector<std::wstring> out;
    for (const pdtextframetest::TextCall& c : TextCalls(recorder)) out.push_back(c.text);
    recorder.calls.clear();
    return out;
  };
  tagPDAnimObject second{group, 0, 1, 3, 4};
  group->DrawXP(&handle, 0, &second, page);
  // A word unit carries the space before it, so the words come out as "ab", " cd" and " ef".
  EXPECT_EQ(drawn(), (std::vector<std::wstring>{L" cd"}));
  // Here the target is in the list of running ones, so the group draws everything except that
  // unit.
  group->DrawXP(&handle, 0, nullptr, PDAnimObjectList{&second}, page);
  EXPECT_EQ(drawn(), (std::vector<std::wstring>{L"ab", L" ef"}));
  // Colours through the group: the text's, entry by entry.
  uint32_t n = 0;
  const std::vector<tagPDColor> saved = [&] {
    // The list is handed out as a block the caller owns, so it is copied and then freed.
    tagPDColor* c = group->GetCurColor(n, 0x30, &second);
    std::vector<tagPDColor> v(c, c + n);
    PDFreeMem(c);
    return v;
  }();
  ASSERT_EQ(saved.size(), 1u);
  tagPDColor red{200, 0, 0};
  group->ResetColor(&red, 1, 0x30, &second);
  EXPECT_EQ(p->GetTextUnitAt(1)->GetTexts()[0]->GetCurColor(), red);
  // The colour read from unit 1 can stand for that of unit 0 because both were cut from one text.
  // It shows that the red did not spread to the neighbouring word.
  EXPECT_EQ(p->GetTextUnitAt(0)->GetTexts()[0]->GetCurColor(), saved[0]);
}

}  // namespace
