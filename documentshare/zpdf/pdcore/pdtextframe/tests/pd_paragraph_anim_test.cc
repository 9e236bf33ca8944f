/*
 * Checks how a paragraph and its bullets answer the animation calls: which part of the text a
 * target selects, and what state that part then keeps. A null target means the whole text; a unit
 * target needs InitializeTextXP to have split the paragraph first, and each unit then holds state
 * apart from the paragraph and its neighbours. The fixture builds paragraphs with text or picture
 * bullets. Expected values are worked out from the fixed positions and sizes given to the texts,
 * and exactly sized arrays let ASan catch reads past their end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_bullet.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdtextframe/tests/pd_text_anim_test_util.h"

namespace {

using namespace pdtextanimtest;

// Four different colours, so that an entry landing on the wrong part of the text shows up.
constexpr tagPDColor kRed{200, 0, 0}, kGreen{0, 200, 0}, kBlue{0, 0, 200}, kGrey{90, 90, 90};

// Adds picture bullets to the shared text fixture and undoes their registration after each test.
class ParagraphAnimTest : public TextAnimTest {
 protected:
  void TearDown() override {
    // The maker is set on the class, not on one paragraph, so it would outlive the test;
    // HasBulletAndCreateBullet relies on starting without one.
    CPDParagraph::SetPictureBulletMaker(nullptr);
    TextAnimTest::TearDown();
  }
  // A picture shape of the page, 100 x 40, that has taken its original
  // size (it names a group that does not list it, as a bullet's does).
  CPDShapePicture* Picture() {
    auto* pic = new CPDShapePicture;
    pic->SetShapeSize(tagPDSize{100, 40});
    Add(pic, PDOBJSET_SHAPE);
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    pic->SetShapeGroup(g);
    // Comes after the size is set, because later font-size factors are applied to the size saved
    // here.
    pic->SaveProperties();
    return pic;
  }
  // A paragraph of texts whose bullet is that picture.
  CPDParagraph* WithPictureBullet(const std::vector<CPDText*>& texts, CPDShapePicture* pic) {
    CPDParagraph* p = AddParagraph(texts);
    // The bullet record is filled in before the box is built, so the bullet can be made from it on
    // first request. Kind 3 is the picture kind.
    p->GetPDParagraphStru().bulletFormat.kind = 3;
    p->GetPDParagraphStru().bulletFormat.pictureId = IdOf(pic);
    // Place of the bullet in the paragraph record; the picture is expected to be moved there when
    // its bullet is made.
    p->GetPDParagraphStru().bulletX = 300;
    p->GetPDParagraphStru().bulletY = 400;
    box = AddBox(Ids({p}));
    shape = Frame(box);
    return p;
  }
  std::vector<tagPDColor> Colours(CPDParagraph* p, unsigned short which, tagPDAnimObject* anim = nullptr) {
    // Starts at 99 so that a call which fails to set the count does not pass for an empty answer.
    unsigned long n = 99;
    return Take(p->GetCurColor(n, which, anim), n);
  }
};

// ---- bullets --------------------------------------------------------------------------------

TEST_F(ParagraphAnimTest, PictureBulletAnswersItsOwnDefaults) {
  CPDShapePicture* pic = Picture();
  CPDPictureBullet bullet(*pic);
  CPDText* run = AddText(L"*", 0, 0);
  CPDTextBullet text(*run);
  EXPECT_EQ(text.BulletType(), 0);
  EXPECT_EQ(bullet.BulletType(), 1);
  // A picture bullet reports no geometry of its own: bounds, centres and rotation are all zero.
  EXPECT_EQ(bullet.GetBoundRect(), (tagPDRect{0, 0, 0, 0}));
  EXPECT_EQ(bullet.GetOrgCentroid(), (tagPDPoint{0, 0}));
  EXPECT_EQ(bullet.GetOrgRotationCenter(), (tagPDPoint{0, 0}));
  EXPECT_EQ(bullet.GetCurRotationCenter(), (tagPDPoint{0, 0}));
  EXPECT_EQ(bullet.GetCurRotation(nullptr), 0);
  // The same white gives black from the picture bullet and a near-white grey from the text bullet.
  EXPECT_EQ(bullet.GrayScaleColor(tagPDColor{255, 255, 255}), (tagPDColor{0, 0, 0}));
  EXPECT_EQ(text.GrayScaleColor(tagPDColor{255, 255, 255}), (tagPDColor{253, 253, 253}));
  // The picture follows a font-size change from its original size.
  bullet.ResetFontSize(1.5f, 0.5f, nullptr);
  // Each side has its own factor: 100 x 1.5 = 150 and 40 x 0.5 = 20.
  EXPECT_EQ(pic->GetShapeSize(), (tagPDSize{150, 20}));
  EXPECT_EQ(bullet.GetFontSize(), (tagPDSize{150, 20}));
  // Factors of 1 bring back 100 x 40; had they applied to the current size, it would have stayed
  // at 150 x 20.
  bullet.ResetFontSize(1.0f, 1.0f, nullptr);
  EXPECT_EQ(pic->GetShapeSize(), (tagPDSize{100, 40}));
  // Colours: none selected, black.
  unsigned long count = 5;
  EXPECT_EQ(bullet.GetCurColor(count, 0x30, nullptr), (tagPDColor{0, 0, 0}));
  EXPECT_EQ(count, 0u);
}

// A text bullet has one colour and reads entry 0 only. It does not report how many entries it
// took, so the code that walks the array has to count the bullet's entry itself.
TEST_F(ParagraphAnimTest, TextBulletTakesTheFirstColourAndLeavesUsed) {
  CPDText* run = Coloured(L"*", 0, 0, kGrey);
  CPDTextBullet bullet(*run);
  const Block<tagPDColor> colours({kRed, kGreen, kBlue});
  unsigned long used = 7;
  bullet.ResetColor(colours.data, colours.count, used, 0x30, nullptr);
  EXPECT_EQ(run->GetCurColor(), kRed);
  EXPECT_EQ(used, 7u);
  // An empty list paints nothing.
  bullet.ResetColor(colours.data + 1, 0, used, 0x30, nullptr);
  EXPECT_EQ(run->GetCurColor(), kRed);
  unsigned long count = 9;
  EXPECT_EQ(bullet.GetCurColor(count, 0x30, nullptr), kRed);
  // The count is left as it came in, where the picture bullet sets it to 0.
  EXPECT_EQ(count, 9u);
}

TEST_F(ParagraphAnimTest, HasBulletAndCreateBullet) {
  // Kinds 1 to 3 have a bullet; 0 and 4 mark the values just outside that range.
  const struct {
    unsigned char kind;
    bool has;
  } kinds[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}};
  for (const auto& k : kinds) {
    CPDParagraph p;
    p.GetPDParagraphStru().bulletFormat.kind = k.kind;
    EXPECT_EQ(p.HasBullet(), k.has) << int(k.kind);
  }
  CPDText* star = AddText(L"*", 800, 2000);
  CPDParagraph* withText = One({AddText(L"ab", 1000, 2000)}, star, 2);
  auto* made = dynamic_cast<CPDTextBullet*>(withText->GetBullet());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetText(), star);
  // CreateBullet hands a new object to the caller, who must delete it; GetBullet's result above is
  // not deleted here.
  EXPECT_NE(std::unique_ptr<IPDBullet>(withText->CreateBullet(1, nullptr)), nullptr);
  EXPECT_EQ(withText->CreateBullet(4, nullptr), nullptr);
  EXPECT_EQ(One({AddText(L"ab", 1000, 3000)})->CreateBullet(1, nullptr), nullptr);  // no bullet text

  // A picture bullet is made only once pictures can be drawn.
  CPDShapePicture* pic = Picture();
  // No maker is registered at this point, so the paragraph has a valid picture record and still
  // gets no bullet.
  CPDParagraph* before = WithPictureBullet({AddText(L"ab", 1000, 4000)}, pic);
  EXPECT_EQ(before->GetBullet(), nullptr);
  PDRegisterPictureBullets();
  // A new paragraph, so that the result does not depend on what the first one has already
  // answered.
  CPDParagraph* p = WithPictureBullet({AddText(L"ab", 1000, 5000)}, pic);
  auto* picture = dynamic_cast<CPDPictureBullet*>(p->GetBullet());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetPicture(), pic);
  // Making the bullet moves the picture from its unlisted group into the paragraph's group and to
  // the recorded place.
  EXPECT_EQ(pic->GetShapeGroup(), group);
  EXPECT_EQ(pic->GetShapePosition(), (tagPDPoint{300, 400}));
  // First an id that finds no object, then one that finds an object of another type: both must
  // give null.
  p->GetPDParagraphStru().bulletFormat.pictureId = 0xFFFFFFFFu;
  EXPECT_EQ(p->CreateBullet(3, nullptr), nullptr);
  p->GetPDParagraphStru().bulletFormat.pictureId = IdOf(p);  // not a picture
  EXPECT_EQ(p->CreateBullet(3, nullptr), nullptr);
}

// ---- target -----------------------------------------------------------------------------------

TEST_F(ParagraphAnimTest, WholeTextOrOneUnit) {
  CPDParagraph* p = One({AddText(L"ab cd ef", 1000, 2000)});
  // Split by word, which gives three units with indexes 0 to 2.
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  // Each target has a single negative value, in the second, fourth or fifth field. Any one of them
  // is enough to select the whole text.
  tagPDAnimObject whole[] = {{nullptr, -3, 0, 0, 0}, {nullptr, 0, 0, -1, 0}, {nullptr, 0, 0, 0, -1}};
  for (tagPDAnimObject& t : whole) {
    p->ResetOpacity(0.25f, &t);
    EXPECT_EQ(p->GetOpacity(nullptr), 0.25f);
    // Back to 1 before the next target, or the 0.25 left by this one would let a target that does
    // nothing pass.
    p->ResetOpacity(1.0f, nullptr);
  }
  tagPDAnimObject u1 = UnitTarget(0, 1), u0 = UnitTarget(0, 0);
  p->ResetOpacity(0.5f, &u1);
  // Read back three ways: the unit has the new value, while its neighbour and the whole paragraph
  // keep 1.
  EXPECT_EQ(p->GetOpacity(&u1), 0.5f);
  EXPECT_EQ(p->GetOpacity(&u0), 1.0f);
  EXPECT_EQ(p->GetOpacity(nullptr), 1.0f);
  EXPECT_EQ(p->GetAnimStatus(&u1), PDANIM_STATUS_OPACITY);
  EXPECT_EQ(p->GetAnimStatus(nullptr), 0);
  // The unit's rectangle is its own word's.
  const tagPDRect all = p->GetCurDrawingRectXP(nullptr, 0), second = p->GetCurDrawingRectXP(&u1, 0);
  // The middle one of three words lies strictly inside the paragraph's rectangle on both sides.
  EXPECT_LT(all.left, second.left);
  EXPECT_GT(all.right, second.right);
}

TEST_F(ParagraphAnimTest, UnitThatDoesNotExistChangesNothing) {
  CPDParagraph* p = One({AddText(L"ab cd ef", 1000, 2000)});
  ASSERT_EQ(p->InitializeTextXP(2), 3);
  // Moves the paragraph away from its original frame, so that an answer taken from the paragraph
  // can be told from a unit's default.
  p->Offset(30, 40, nullptr);
  // Index 3 is the first past the end. Index -1 is a missing unit too, and does not select the
  // whole text as the negative fields above do.
  for (tagPDAnimObject bad : {UnitTarget(0, 5), UnitTarget(0, 3), UnitTarget(0, -1)}) {
    p->ResetOpacity(0.1f, &bad);
    p->ResetSkew(450, 0, &bad);
    p->SetVisibility(0, &bad);
    p->SetAnimStatus(0x10, 1, &bad);
    p->Offset(500, 0, &bad);
    p->Scale(2.0f, 2.0f, &bad);
    EXPECT_EQ(p->GetCurDrawingRectXP(&bad, 1), (tagPDRect{0, 0, 0, 0}));
    EXPECT_EQ(p->GetOrgDrawingRectXP(&bad), (tagPDRect{0, 0, 0, 0}));
    // Getters answer neutral values for a missing unit: visible, fully opaque, no skew, no status.
    EXPECT_EQ(p->GetVisibility(&bad), 1);
    EXPECT_EQ(p->GetOpacity(&bad), 1.0f);
    EXPECT_EQ(p->GetSkew(&bad), nullptr);
    EXPECT_EQ(p->GetAnimStatus(&bad), 0);
    EXPECT_EQ(p->GetOrgPosition(&bad), (tagPDPoint{0, 0}));
    EXPECT_EQ(p->GetCurDrawingRectWithOrgRotation(&bad), (tagPDRect{0, 0, 0, 0}));
    EXPECT_EQ(p->GetTransparencyColor(nullptr, &bad), (tagPDColor{250, 255, 250}));
    unsigned long n = 4;
    EXPECT_EQ(p->GetCurColor(n, 0x30, &bad), nullptr);
    // The count is not touched for a missing unit, unlike an empty selection, which sets it to 0.
    EXPECT_EQ(n, 4u);
    // The paragraph's own values.
    EXPECT_EQ(p->GetCurRefPosition(&bad), (tagPDPoint{1030, 2040}));
    EXPECT_EQ(p->GetOrgRefSize(&bad), (tagPDSize{4000, 1000}));
    EXPECT_EQ(p->GetDrawingMask(&bad).bits, p->GetDrawingMask(nullptr).bits);
  }
  for (long u = 0; u < 3; ++u) {
    tagPDAnimObject t = UnitTarget(0, static_cast<int32_t>(u));
    EXPECT_EQ(p->GetOpacity(&t), 1.0f);
    EXPECT_EQ(p->GetVisibility(&t), 1);
    // The existing units took neither the calls for missing units nor the paragraph's own move.
    EXPECT_EQ(p->GetCurRefPosition(&t), (tagPDPoint{1000, 2000}));
  }
  EXPECT_EQ(p->GetOpacity(nullptr), 1.0f);
  // Transparency colour: stored once asked for, for the whole text.
  EXPECT_EQ(p->GetTransparencyColor(nullptr, nullptr), (tagPDColor{250, 255, 250}));
}

// ---- status, skew, frame ----------------------------------------------------------------------

TEST_F(ParagraphAnimTest, OpacityAndSkewStatusAndTheSkewedRectangle) {
  CPDParagraph* p = One({AddText(L"ab", 1000, 2000)});
  p->ResetOpacity(0.5f, nullptr);
  // The status bit follows the value: set below full opacity, cleared when opacity returns to 1.
  EXPECT_EQ(p->GetAnimStatus(PDANIM_STATUS_OPACITY, nullptr), PDANIM_STATUS_OPACITY);
  p->ResetOpacity(1.0f, nullptr);
  EXPECT_EQ(p->GetAnimStatus(PDANIM_STATUS_OPACITY, nullptr), 0);
  // Taken while no skew is set, as the reference for all the cases below.
  const tagPDRect plain = p->GetCurDrawingRectXP(nullptr, 1);
  // Skew is in tenths of a degree. Full turns (3600, -7200) and a skew in y raise the status but
  // leave the rectangle alone; only 450, which is 45 degrees, widens it.
  const struct {
    int16_t x, y;
    bool status, widened;
  } cases[] = {{3600, 0, true, false}, {-7200, 0, true, false}, {0, 50, true, false}, {450, 0, true, true},
               {0, 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    p->ResetSkew(c.x, c.y, nullptr);
    EXPECT_EQ(p->GetAnimStatus(PDANIM_STATUS_SKEW, nullptr) != 0, c.status);
    const tagPDRect r = p->GetCurDrawingRectXP(nullptr, 1);
    EXPECT_EQ(r, c.widened ? RectSkewX(&plain, 45.0f) : plain);
    // With the flag 0 the skew is ignored, whatever its value.
    EXPECT_EQ(p->GetCurDrawingRectXP(nullptr, 0), plain);
  }
}

TEST_F(ParagraphAnimTest, FrameMovesScalesAndTurnsFromTheOriginal) {
  CPDParagraph* p = Box({{AddText(L"ab", 1000, 2000)}}, {}, 1, {500, 600}, {101, 40})[0];
  p->Offset(10, 0, nullptr);
  // Offsets do not add up: each is measured from the original position, so two moves of 10 end at
  // 510, not 520.
  p->Offset(10, 0, nullptr);
  EXPECT_EQ(p->GetOrgRefPosition(nullptr), (tagPDPoint{500, 600}));
  EXPECT_EQ(p->GetCurRefPosition(nullptr), (tagPDPoint{510, 600}));
  p->Scale(1.5f, 1.5f, nullptr);
  // 101 x 1.5 = 151.5, which rounds up to 152; an odd width is used so that rounding shows.
  EXPECT_EQ(p->GetCurRefSize(nullptr), (tagPDSize{152, 60}));
  p->ResetFontSize(1.0f, 0.5f, nullptr);
  // The font-size factors also start from the original 101 x 40, not from the scaled 152 x 60.
  EXPECT_EQ(p->GetCurRefSize(nullptr), (tagPDSize{101, 20}));
  p->Rotate(900, nullptr);
  p->Rotate(-450, nullptr);
  // The second angle replaces the first; added up they would give 450.
  EXPECT_EQ(p->GetCurRefRotation(nullptr), -450);
  EXPECT_EQ(p->GetOrgRefRotation(nullptr), 0);
  // Taken anew once cleared.
  group->GetPDShapeGroupStru().position = {1, 2};
  // Clearing the flag makes the paragraph take its frame again, which drops the move to 510.
  p->SetSavedPropertiesFlagForCentQs(0);
  EXPECT_EQ(p->GetOrgRefPosition(nullptr), (tagPDPoint{500, 600}));  // the group keeps its own frame
  EXPECT_EQ(p->GetCurRefPosition(nullptr), (tagPDPoint{500, 600}));
  // Without a box there is no frame, and nothing is taken.
  CPDParagraph loose;
  EXPECT_EQ(loose.GetOrgRefSize(nullptr), (tagPDSize{0, 0}));
  // Looking for a frame and finding none does not count as having taken one, so the flag stays 0.
  EXPECT_EQ(loose.GetSavedPropertiesFlagForCentQs(), 0);
}

TEST_F(ParagraphAnimTest, OriginalPositionSizeAndCentre) {
  CPDText* bullet = AddText(L"*", 800, 2100);
  CPDParagraph* p = One({AddText(L"ab", 1000, 2000), AddText(L"cde", 1300, 2300)}, bullet);
  // The bullet at (800, 2100), 100 x 250; the texts at (1000, 2000), 200
  // x 250, and (1300, 2300), 300 x 250.
  EXPECT_EQ(p->GetOrgPosition(static_cast<CPDWbPage*>(nullptr)), (tagPDPoint{800, 2000}));
  // The second text reaches furthest, to 1600 and 2550, so the size is 1600 - 800 by 2550 - 2000.
  EXPECT_EQ(p->GetOrgSize(), (tagPDSize{800, 550}));
  // Half of 800 x 550 added to the corner (800, 2000).
  EXPECT_EQ(p->GetOrgAnimCenter(), (tagPDPoint{1200, 2275}));
  p->Offset(100, -50, nullptr);
  EXPECT_EQ(p->GetCurAnimCenter(), (tagPDPoint{1300, 2225}));
  // Neither bullet nor texts: nothing, visible, not visible for drawing.
  CPDParagraph* empty = One({});
  EXPECT_EQ(empty->GetCurDrawingRectXP(nullptr, 1), (tagPDRect{0, 0, 0, 0}));
  EXPECT_EQ(empty->GetOrgPosition(static_cast<CPDWbPage*>(nullptr)), (tagPDPoint{0, 0}));
  EXPECT_EQ(empty->GetOrgSize(), (tagPDSize{0, 0}));
  EXPECT_EQ(empty->GetVisibility(nullptr), 1);
  EXPECT_EQ(empty->GetVisibleForXP(), 0);
}

// ---- colours and fonts ------------------------------------------------------------------------

TEST_F(ParagraphAnimTest, ColourArraysRoundTrip) {
  CPDText* bullet = Coloured(L"*", 800, 2000, kGrey);
  CPDText* a = Coloured(L"ab", 1000, 2000, kRed);
  CPDText* b = Coloured(L"cd", 1300, 2000, kGreen);
  CPDParagraph* p = One({a, b}, bullet);
  const std::vector<tagPDColor> saved = Colours(p, 0x30);
  // The bullet comes first, then the texts in paragraph order. Selector bit 0x20 asks for the
  // bullet and 0x10 for the texts.
  EXPECT_EQ(saved, (std::vector<tagPDColor>{kGrey, kRed, kGreen}));
  EXPECT_EQ(Colours(p, 0x20), (std::vector<tagPDColor>{kGrey}));
  EXPECT_EQ(Colours(p, 0x10), (std::vector<tagPDColor>{kRed, kGreen}));
  unsigned long n = 3;
  // A selector with neither bit gives null and a count of 0.
  EXPECT_EQ(p->GetCurColor(n, 0x01, nullptr), nullptr);
  EXPECT_EQ(n, 0u);
  // One colour paints everything and uses nothing.
  const Block<tagPDColor> one({kBlue});
  unsigned long used = 9;
  p->ResetColor(one.data, one.count, used, 0x30, nullptr);
  // The old 9 is overwritten with 0: a caller that advances by this number stays on the single
  // colour for whatever it paints next.
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(Colours(p, 0x30), (std::vector<tagPDColor>{kBlue, kBlue, kBlue}));
  // The saved array puts every part's own colour back.
  const Block<tagPDColor> back(saved);
  p->ResetColor(back.data, back.count, used, 0x30, nullptr);
  // One entry each for the bullet and the two texts.
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(Colours(p, 0x30), saved);
  // Selector 0x10 skips the bullet: entry 0 goes to the first text.
  const Block<tagPDColor> texts({kBlue, kGrey});
  p->ResetColor(texts.data, texts.count, used, 0x10, nullptr);
  EXPECT_EQ(Colours(p, 0x30), (std::vector<tagPDColor>{kGrey, kBlue, kGrey}));
  // No array: nothing, used untouched.
  used = 42;
  // The count claims three entries, so only the null test keeps the array from being read.
  p->ResetColor(nullptr, 3, used, 0x30, nullptr);
  EXPECT_EQ(used, 42u);
}

TEST_F(ParagraphAnimTest, ShortColourListIsReadNoFurtherThanItsEnd) {
  CPDText* bullet = Coloured(L"*", 800, 2000, kGrey);
  CPDParagraph* p =
      One({Coloured(L"a", 1000, 2000, kGrey), Coloured(L"b", 1100, 2000, kGrey), Coloured(L"c", 1200, 2000, kGrey)},
          bullet);
  // Two entries for four parts (ASan: the block holds exactly two).
  const Block<tagPDColor> two({kRed, kGreen});
  unsigned long used = 0;
  p->ResetColor(two.data, two.count, used, 0x30, nullptr);
  EXPECT_EQ(used, 2u);
  // Bullet and first text take the two entries; the remaining texts keep their grey.
  EXPECT_EQ(Colours(p, 0x30), (std::vector<tagPDColor>{kRed, kGreen, kGrey, kGrey}));
  // Weights and names alike.
  const Block<uint16_t> weights({700, 300});
  p->ResetFontWeight(weights.data, weights.count, used, nullptr);
  unsigned long n = 0;
  // The two parts the list does not reach still answer 0.
  EXPECT_EQ(Take(p->GetFontWeight(n, nullptr), n), (std::vector<uint16_t>{700, 300, 0, 0}));
}

TEST_F(ParagraphAnimTest, PictureBulletAddsNoColourEntry) {
  // Has to come before the paragraph is made, or it would get no bullet.
  PDRegisterPictureBullets();
  CPDParagraph* p = WithPictureBullet({Coloured(L"ab ", 1000, 2000, kRed), Coloured(L"cd", 1300, 2000, kGreen)},
                                      Picture());
  ASSERT_NE(p->GetBullet(), nullptr);
  ASSERT_EQ(p->GetBullet()->BulletType(), 1);
  // The selector includes the bullet, yet a picture takes no place in the array, so entry 0
  // belongs to the first text.
  EXPECT_EQ(Colours(p, 0x30), (std::vector<tagPDColor>{kRed, kGreen}));
  const Block<tagPDColor> swap({kGreen, kRed});
  unsigned long used = 0;
  p->ResetColor(swap.data, swap.count, used, 0x30, nullptr);
  EXPECT_EQ(used, 2u);
  EXPECT_EQ(Colours(p, 0x30), (std::vector<tagPDColor>{kGreen, kRed}));
  // A unit carrying the picture bullet answers the same way.
  ASSERT_EQ(p->InitializeTextXP(2), 2);
  tagPDAnimObject first = UnitTarget(0, 0);
  // The unit points at the paragraph's own bullet and has no copy of it.
  ASSERT_EQ(p->GetTextUnitAt(0)->GetBullet(), p->GetBullet());
  EXPECT_EQ(Colours(p, 0x30, &first), (std::vector<tagPDColor>{kGreen}));
}

TEST_F(ParagraphAnimTest, UnitWithATextBulletAnswersTheBulletFirst) {
  CPDText* bullet = Coloured(L"*", 800, 2000, kGrey);
  CPDParagraph* p = One({Coloured(L"ab cd", 1000, 2000, kRed)}, bullet);
  ASSERT_EQ(p->InitializeTextXP(2), 2);
  tagPDAnimObject first = UnitTarget(0, 0), second = UnitTarget(0, 1);
  EXPECT_EQ(Colours(p, 0x30, &first), (std::vector<tagPDColor>{kGrey, kRed}));
  // Only the first unit carries the bullet, so the second answers a single colour.
  EXPECT_EQ(Colours(p, 0x30, &second), (std::vector<tagPDColor>{kRed}));
  const Block<tagPDColor> two({kBlue, kGreen});
  unsigned long used = 0;
  p->ResetColor(two.data, two.count, used, 0x30, &first);
  EXPECT_EQ(used, 2u);
  // The bullet is shared, so painting it through a unit changes the paragraph's bullet text
  // itself.
  EXPECT_EQ(bullet->GetCurColor(), kBlue);
  EXPECT_EQ(Colours(p, 0x30, &first), (std::vector<tagPDColor>{kBlue, kGreen}));
  EXPECT_EQ(Colours(p, 0x30, &second), (std::vector<tagPDColor>{kRed}));
}

TEST_F(ParagraphAnimTest, FontNamesWeightsAndStyles) {
  CPDText* bullet = AddText(L"*", 800, 2000);
  CPDText* a = AddText(L"ab", 1000, 2000);
  CPDText* b = AddText(L"cd", 1300, 2000);
  CPDParagraph* p = One({a, b}, bullet);
  const Block<uint32_t> ids({11, 22, 33});
  unsigned long used = 0, n = 0;
  p->ResetFontName(ids.data, ids.count, used, 1, nullptr);
  // Three names are offered, but with bulletOnly set just the bullet's entry is used.
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(Take(p->GetFontName(n, 1, nullptr), n), (std::vector<uint32_t>{11}));
  // The text still has the value it started with, so the names did not run on past the bullet.
  EXPECT_EQ(a->GetFontName(), 0xFFFFFFFFu);
  p->ResetFontName(ids.data, ids.count, used, 0, nullptr);
  EXPECT_EQ(used, 3u);
  // Same order as the colours: bullet, first text, second text.
  EXPECT_EQ(Take(p->GetFontName(n, 0, nullptr), n), (std::vector<uint32_t>{11, 22, 33}));
  // Without a bullet text, bulletOnly answers nothing.
  CPDParagraph* plain = One({AddText(L"x", 1000, 3000)});
  EXPECT_EQ(plain->GetFontName(n, 1, nullptr), nullptr);
  EXPECT_EQ(n, 0u);
  // Styles: the bullet text keeps its bit 0x08.
  p->ResetFontStyle(0x09, 0x09, nullptr);
  EXPECT_EQ(a->GetFontStyle(0xFF), 0x09);
  EXPECT_EQ(bullet->GetFontStyle(0xFF), 0x01);
  // The paragraph's answer agrees with its bullet here, not with the 0x09 of its texts.
  EXPECT_EQ(p->GetFontStyle(0xFF, nullptr), 0x01);
  EXPECT_EQ(plain->GetFontStyle(0xFF, nullptr), 0);
}

// ---- drawing ----------------------------------------------------------------------------------

TEST_F(ParagraphAnimTest, StaticPassDrawsWhatNoTargetAnimates) {
  CPDParagraph* p = One({AddText(L"aa bb cc dd", 1000, 2000)});
  auto drawn = [&](const std::vector<tagPDAnimObject*>& list) {
    // Each call starts with an empty recording, so the strings returned belong to this pass alone.
    recorder.calls.clear();
    p->DrawXP(&gc, 0, list, page);
    std::vector<std::wstring> out;
    for (const pdtextframetest::TextCall& c : TextCalls(recorder)) out.push_back(c.text);
    return out;
  };
  // The negative values in the last two fields make this target stand for the whole text.
  tagPDAnimObject whole{nullptr, 0, 0, -10, -10}, u0 = UnitTarget(0, 0), u2 = UnitTarget(0, 2);
  // Not split yet: a non-empty list draws nothing.
  EXPECT_EQ(drawn({&u0}), (std::vector<std::wstring>{}));
  EXPECT_EQ(drawn({}), (std::vector<std::wstring>{L"aa bb cc dd"}));
  ASSERT_EQ(p->InitializeTextXP(2), 4);
  // With nothing animated all four units are drawn one by one; the space between words goes with
  // the word after it.
  EXPECT_EQ(drawn({}), (std::vector<std::wstring>{L"aa", L" bb", L" cc", L" dd"}));
  // One target for the whole text is enough to leave nothing for the static pass, whatever else is
  // listed.
  EXPECT_EQ(drawn({&u0, &whole}), (std::vector<std::wstring>{}));
  // Units 0 and 2 are left to their targets and the null entry is skipped, so units 1 and 3
  // remain.
  EXPECT_EQ(drawn({&u0, nullptr, &u2}), (std::vector<std::wstring>{L" bb", L" dd"}));
  // One unit drawn by its target; hidden, it is not drawn unless asked
  // for the original.
  tagPDAnimObject u1 = UnitTarget(0, 1);
  p->SetVisibility(0, &u1);
  recorder.calls.clear();
  p->DrawXP(&gc, 0, &u1, page);
  EXPECT_TRUE(TextCalls(recorder).empty());
  p->DrawXP(&gc, 1, &u1, page);
  ASSERT_EQ(TextCalls(recorder).size(), 1u);
  EXPECT_EQ(TextCalls(recorder)[0].text, L" bb");
  // One hidden unit out of four makes the whole answer "not visible", while GetVisibleForXP still
  // answers 1.
  EXPECT_EQ(p->GetVisibility(nullptr), 0);
  EXPECT_EQ(p->GetVisibleForXP(), 1);
}

TEST_F(ParagraphAnimTest, MaskOfTheWholeTextAndOfAUnit) {
  CPDParagraph* p = One({AddText(L"ab cd", 1000, 2000)});
  // In pixel mode the mask's sides can be compared directly with the drawing rectangle.
  gc.SetMapMode(GraphicContext::kMapPixels);
  GraphicContext* handle = &gc;
  p->InitializeDrawingMask(&handle, 1, nullptr);
  const tagPDRect r = p->GetOrgDrawingRectXP(nullptr);
  tagPDDrawingMask m = p->GetDrawingMask(nullptr);
  EXPECT_EQ(m.width, r.right - r.left);
  EXPECT_EQ(m.height, r.bottom - r.top);
  EXPECT_EQ(m.flags & 1u, 1u);
  ASSERT_NE(m.bits, nullptr);
  // The last byte of 1024 spare rows is ours to write (ASan).
  const size_t stride = ((m.width + 15u) / 16u) * 2u;
  // Rows are padded to 16 bits: a width of 100 gives 7 words, or 14 bytes. The buffer must hold
  // the mask's rows and the 1024 spare ones.
  m.bits[stride * (m.height + 1024u) - 1] = 0xFF;
  // Again: the first buffer is given up, not leaked.
  p->InitializeDrawingMask(&handle, 0, nullptr);
  // For the whole text a second call with flag 0 clears the invert bit, which is where it differs
  // from a unit.
  EXPECT_EQ(p->GetDrawingMask(nullptr).flags & 1u, 0u);
  p->UninitializeDrawingMask(nullptr);
  EXPECT_EQ(p->GetDrawingMask(nullptr).bits, nullptr);
  // Giving up the mask also resets its sides, so the record never describes a buffer that is gone.
  EXPECT_EQ(p->GetDrawingMask(nullptr).width, 0);
  // A unit's mask keeps an invert flag already set.
  ASSERT_EQ(p->InitializeTextXP(2), 2);
  tagPDAnimObject u = UnitTarget(0, 1);
  p->InitializeDrawingMask(&handle, 1, &u);
  p->InitializeDrawingMask(&handle, 0, &u);
  EXPECT_EQ(p->GetDrawingMask(&u).flags & 1u, 1u);
  EXPECT_NE(p->GetDrawingMask(&u).bits, nullptr);
  // The unit's buffer belongs to the unit's own state; the paragraph still has none.
  EXPECT_EQ(p->GetDrawingMask(nullptr).bits, nullptr);
  // Freed with the unit (ASan).
}

TEST_F(ParagraphAnimTest, MaskOfAnEmptyOrInvertedRectangleIsNone) {
  GraphicContext pixels{&recorder, PDFloatRect{}, 0};
  pixels.SetMapMode(GraphicContext::kMapPixels);
  GraphicContext* handle = &pixels;
  // One negative side makes both sides 0, even if the other is valid: 100 to 50 across and 100 to
  // 150 down gives no mask. A width of 70000 does not fit 16 bits and is held at 0xFFFF.
  const struct {
    tagPDRect rect;
    uint16_t width, height;
  } cases[] = {
      {{0, 0, 0, 0}, 0, 0},          {{100, 100, 50, 150}, 0, 0},  {{100, 100, 150, 90}, 0, 0},
      {{10, 20, 110, 60}, 100, 40},  {{0, 0, 70000, 3}, 0xFFFF, 3},
  };
  for (const auto& c : cases) {
    // A new state for each case, so no mask is carried over from the one before.
    CPDTextAnimState state;
    state.InitializeDrawingMask(&handle, c.rect, 0, true);
    const tagPDDrawingMask m = state.GetDrawingMask();
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.bits != nullptr, c.width != 0);
    if (m.bits != nullptr) {
      const size_t stride = ((m.width + 15u) / 16u) * 2u;
      // For the widest case a row takes 8192 bytes, and 3 + 1024 rows make 8413184; writing the
      // last byte shows that the whole buffer is there.
      m.bits[stride * (m.height + 1024u) - 1] = 1;
    }
  }
}

}  // namespace
