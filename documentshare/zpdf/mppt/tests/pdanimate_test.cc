// The entry-effect dispatcher, the random table, the placement functions
// and the small helpers.
#include "documentshare/zpdf/mppt/pdanimate.h"

#include <gtest/gtest.h>

#include <set>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdppt.h"
#include "documentshare/zpdf/mppt/pdppt_step_hook.h"
#include "documentshare/zpdf/mppt/tests/played_effects.h"
#include "documentshare/zpdf/mppt/tests/fake_animation_page.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"

namespace {

using namespace animate_test;
using pdanimate::Effect;
using pdanimate::EffectOf;

// Every code against the ranges of the table, one range a row.
TEST(EntryEffectTable, EveryCodeNamesItsEffect) {
  struct Range {
    unsigned first, last;
    Effect effect;
  } ranges[] = {
      {0x0101, 0x0102, Effect::kAppear},     {0x0F04, 0x0F04, Effect::kAppear},
      {0x0301, 0x0302, Effect::kBlinds},     {0x0401, 0x0402, Effect::kCheckerboard},
      {0x0501, 0x0508, Effect::kCover},      {0x0601, 0x0601, Effect::kDissolve},
      {0x0701, 0x0701, Effect::kFade},       {0x0801, 0x0808, Effect::kUnCover},
      {0x0901, 0x0902, Effect::kRandomBars}, {0x0A01, 0x0A08, Effect::kStrips},
      {0x0B01, 0x0B04, Effect::kWipe},       {0x0C01, 0x0C02, Effect::kBox},
      {0x0D01, 0x0D08, Effect::kFly},        {0x0D09, 0x0D0C, Effect::kPeek},
      {0x0D0D, 0x0D10, Effect::kCrawl},      {0x0D11, 0x0D16, Effect::kZoom},
      {0x0D17, 0x0D1B, Effect::kStretch},    {0x0D1C, 0x0D1C, Effect::kSwivel},
      {0x0D1D, 0x0D1D, Effect::kSpiral},     {0x0E01, 0x0E04, Effect::kSplit},
      {0x0F01, 0x0F03, Effect::kFlashOnce},  {0x9000, 0x9003, Effect::kStretch},
  };
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    Effect expected = Effect::kNone;
    for (const Range& r : ranges)
      if (code >= r.first && code <= r.last) expected = r.effect;
    ASSERT_EQ(EffectOf(static_cast<unsigned short>(code)), expected) << std::hex << code;
  }
  EXPECT_STREQ(pdanimate::EffectName(Effect::kFlashOnce), "flash once");
}

// The random table is the group's own, and every entry plays an effect
// that the random pick may choose.
TEST(EntryEffectTable, RandomCodesAreDispatchedAndNeverTheUnpickable) {
  EXPECT_EQ(&aAnimationEntryEffect[0], &CPDShapeGroup::aAnimationEntryEffect[0]);
  EXPECT_EQ(aAnimationEntryEffect[0], 0x0301);
  EXPECT_EQ(aAnimationEntryEffect[54], 0x0D16);
  const std::set<Effect> never = {Effect::kNone, Effect::kCover, Effect::kFade, Effect::kUnCover, Effect::kFlashOnce};
  for (unsigned short code : aAnimationEntryEffect) {
    EXPECT_EQ(never.count(EffectOf(code)), 0u) << std::hex << code;
    EXPECT_NE(code, 0x0101);
    EXPECT_NE(code, 0x0102);
    EXPECT_LT(code, 0x9000);
  }
}

TEST(EntryEffectHelpers, DirtyRectColourAndRounding) {
  tagPDRect r{0, 0, 100, 100};
  AdjustDirtyRect(&r);
  EXPECT_EQ(r.left, -300);
  EXPECT_EQ(r.top, -300);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 400);
  const RGBColor c = WRGB2MRGB(255, 128, 0);
  EXPECT_EQ(c.red, 65535);
  EXPECT_EQ(c.green, 32896);
  EXPECT_EQ(c.blue, 0);
  EXPECT_EQ(pdanimate::Round(2.5), 3);
  EXPECT_EQ(pdanimate::Round(-2.5), -3);
  EXPECT_EQ(pdanimate::Round(1e30), 2147483647);
  EXPECT_EQ(pdanimate::Round(-1e30), -2147483648L);
  EXPECT_EQ(pdanimate::Round(0.0 / 0.0), 0);
  EXPECT_EQ(pdanimate::Trunc(-1.9), -1);
}

class AnimateDispatch : public AnimateTest {};

// Codes with no effect, 0x0201 among them, draw and show nothing and
// answer 1; so do the 0x9000 codes, which reach Stretch.
TEST_F(AnimateDispatch, CodesWithoutAnEffectDrawNothing) {
  for (unsigned short code : {0x0D1E, 0x0E05, 0x0F05, 0x0100, 0x9004, 0x0201, 0x9000, 0x9001, 0x9002, 0x9003,
                              0x0000, 0x0303, 0x0D00, 0xFFFF}) {
    SCOPED_TRACE(code);
    CPDShapeGroup* g = Group(300, 300, 600, 300);
    const GroupState before = StateOf(g);
    fakePage.calls.clear();
    drawn.clear();
    EXPECT_EQ(Play(g, code), 1);
    EXPECT_TRUE(fakePage.calls.empty());
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(StateOf(g) == before);
  }
  // The 0x9000 codes reach Stretch, which plays none of them.
  tagPDPoint at{0, 0};
  tagPDSize size{10, 10};
  tagPDRect page{0, 0, 100, 100};
  EXPECT_EQ(AnimateStretch(Group(0, 0, 10, 10), &fakePage, nullptr, 0x9000, &target, &at, &size, &page), 0);
}

// 0x0F04 plays Appear; 0x0F01 to 0x0F03 flash once: drawn and shown, then
// the saved pixels back with the finishing show, and the group hidden.
TEST_F(AnimateDispatch, AppearAndFlashOnce) {
  CPDShapeGroup* g = Group(150, 150, 600, 300);
  EXPECT_EQ(Play(g, 0x0F04), 1);
  ASSERT_EQ(fakePage.calls.size(), 2u);
  EXPECT_EQ(fakePage.calls[0].kind, FakeAnimationPage::kHigh);
  EXPECT_EQ(fakePage.calls[1].flags, kAnimShowFinish);
  EXPECT_EQ(fakePage.calls[1].rect.left, 150);
  EXPECT_EQ(fakePage.calls[1].rect.right, 750);
  EXPECT_EQ(drawn.size(), 2u);

  transit_test::PageContext off(64, 48);
  target = &off.gc;
  for (unsigned short code : {0x0F01, 0x0F02, 0x0F03}) {
    SCOPED_TRACE(code);
    off.Fill(platform::gfx::Color::FromRgba8(200, 0, 0));
    fakePage.calls.clear();
    CPDShapeGroup* f = Group(150, 150, 600, 300);
    tagPDAnimationSettings r{};
    r.entryEffect = code;
    GiveBuild(f, r);
    std::vector<platform::gfx::Image> seen;
    fakePage.onShow = [&](const FakeAnimationPage::Call&) { seen.push_back(off.bitmap->ToImage()); };
    drawn.clear();
    EXPECT_EQ(Play(f, code), 1);
    fakePage.onShow = nullptr;
    const auto shows = fakePage.Shows();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].flags, kAnimShow);
    EXPECT_EQ(shows[1].flags, kAnimShowFinish);
    // Widened by 20 and heightened by 10 twips.
    EXPECT_EQ(shows[0].rect.right - shows[0].rect.left, 620);
    EXPECT_EQ(shows[0].rect.bottom - shows[0].rect.top, 310);
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(f->IsHidden());
    // Shown with the group painted, finished with the pixels as they were.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(transit_test::SameColor(seen[0].PixelAt(12, 12), kPaint));
    EXPECT_TRUE(transit_test::SameColor(seen[1].PixelAt(12, 12), platform::gfx::Color::FromRgba8(200, 0, 0)));
  }
  // Without a bitmap to save the pixels in, nothing is drawn.
  target = nullptr;
  fakePage.calls.clear();
  drawn.clear();
  tagPDPoint at{0, 0};
  tagPDSize size{1, 1};
  tagPDRect pageRect{};
  EXPECT_EQ(AnimateFlashOnce(g, &fakePage, nullptr, 0x0F01, &target, &at, &size, &pageRect), 0);
  EXPECT_TRUE(fakePage.calls.empty());
  EXPECT_TRUE(drawn.empty());
}

// Every moving code leaves the record, items, sizes and text places as they
// were, and the custom-draw flags clear; whole groups (the first item's
// shape carrying the text) and text builds.
TEST_F(AnimateDispatch, MovingCodesPutThePlacementBack) {
  auto places = [](const std::vector<CPDText*>& texts) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (CPDText* t : texts) out.emplace_back(t->GetPDTextStru().x, t->GetPDTextStru().y);
    return out;
  };
  for (unsigned code = 0x0D01; code <= 0x0D1D; ++code) {
    SCOPED_TRACE(testing::Message() << std::hex << code);
    for (bool build : {false, true}) {
      const std::vector<CPDText*> texts{AddText(L"ab", 2100, 1700), AddText(L"cd", 2100, 2000),
                                        AddText(L"ef", 2100, 2300)};
      CPDShapeGroup* g = nullptr;
      if (build) {
        g = TextBuild(static_cast<unsigned short>(code), texts);
        g->GotoAnimatingStepN(2);
      } else {
        g = Group(2000, 1500, 1800, 900, 3);
        g->GetShapeItemAt(0)->shape->SetTextBoxID(AddTextBox(3, nullptr, texts));
      }
      ASSERT_NE(g->GetShapeItemAt(0)->shape->GetCPDTextBox(nullptr), nullptr);
      const GroupState before = StateOf(g);
      const auto textsBefore = places(texts);
      bool away = false;
      fakePage.onShow = [&](const FakeAnimationPage::Call&) { away = away || places(texts) != textsBefore; };
      EXPECT_EQ(Play(g, static_cast<unsigned short>(code)), 1);
      fakePage.onShow = nullptr;
      EXPECT_TRUE(StateOf(g) == before);
      EXPECT_EQ(places(texts), textsBefore);
      // A whole group's texts move and scale with it; a text build's
      // paragraphs take a request for their next drawing instead.
      if (!build) {
        EXPECT_TRUE(away);
      }
    }
  }
}

// A group of zero width or height runs every code to its end without an
// undefined conversion; the zooms that divide by a side show it in place.
TEST_F(AnimateDispatch, ZeroSidedGroupsEndShownInPlace) {
  for (auto [w, h] : {std::pair{0, 900}, std::pair{1800, 0}, std::pair{0, 0}}) {
    for (unsigned code = 0x0100; code <= 0x0F05; ++code) {
      if (EffectOf(static_cast<unsigned short>(code)) == Effect::kNone) continue;
      SCOPED_TRACE(testing::Message() << std::hex << code << " " << w << "x" << h);
      CPDShapeGroup* g = Group(2000, 1500, w, h, 2);
      const GroupState before = StateOf(g);
      fakePage.calls.clear();
      EXPECT_EQ(Play(g, static_cast<unsigned short>(code)), 1);
      EXPECT_TRUE(StateOf(g) == before);
      if (code == 0x0D12 || code == 0x0D13 || code == 0x0D15) {
        const auto shows = fakePage.Shows();
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0].flags, kAnimShowFinish);
        EXPECT_EQ(shows[0].rect.left, 2000);
        EXPECT_EQ(shows[0].rect.right, 2000 + w);
      }
    }
  }
}

// A bound turned inside out is taken as empty.
TEST_F(AnimateDispatch, InvertedBoundIsEmpty) {
  CPDShapeGroup* g = Group(2000, 1500, 600, 600);
  g->GetPDShapeGroupStru().bound[2] = 100;
  EXPECT_EQ(Play(g, 0x0601), 1);
  const auto shows = fakePage.Shows();
  ASSERT_FALSE(shows.empty());
  EXPECT_EQ(shows.back().rect.left, shows.back().rect.right);
}

// ---- placement ----------------------------------------------------------------------------------

class GroupPlacement : public AnimateTest {};

TEST_F(GroupPlacement, SaveFailsWhenItCannotAllocate) {
  CPDShapeGroup* g = Group(0, 0, 400, 200);
  tagShapeGroupLocation loc{};
  PDAllocMemSetFailing(true);
  EXPECT_FALSE(SaveShapeGroupLocation(g, &loc));
  // A motion effect then draws nothing and the group keeps its place.
  const GroupState before = StateOf(g);
  tagPDPoint at{0, 0};
  tagPDSize size{400, 200};
  tagPDRect page{0, 0, 9600, 7200};
  EXPECT_EQ(AnimateCrawl(g, &fakePage, nullptr, 0x0D0D, &target, &at, &size, &page), 0);
  PDAllocMemSetFailing(false);
  EXPECT_TRUE(fakePage.calls.empty());
  EXPECT_TRUE(drawn.empty());
  EXPECT_TRUE(StateOf(g) == before);
}

// A record that counts more shapes than the group holds: the missing items
// are skipped on save, move and restore.
TEST_F(GroupPlacement, MissingItemsAreSkipped) {
  CPDShapeGroup* g = Group(1000, 1000, 800, 400, 2);
  g->GetPDShapeGroupStru().shapeCount = 5;
  tagShapeGroupLocation loc{};
  ASSERT_TRUE(SaveShapeGroupLocation(g, &loc));
  EXPECT_EQ(loc.shapeCount, 5);
  EXPECT_EQ(loc.itemPositions[1].x, 1200);
  tagPDPoint to{1100, 900};
  ResetShapeGroupLocation(g, &loc, &to, nullptr);
  AdjustShapeGroupLocation(g, &loc, 10, 10, 2.0f, 2.0f, 9, 0, nullptr);
  AdjustShapeLocation(g, &loc, 10, 10, 2.0f, 2.0f, 9, nullptr);
  AdjustTextLocation(g, &loc, 10, 10, 2.0f, 2.0f, 9, 0, nullptr);
  EXPECT_TRUE(RestoreShapeGroupLocation(g, &loc));
  EXPECT_EQ(loc.itemPositions, nullptr);
  EXPECT_EQ(g->GetShapeItemAt(1)->x, 1200);
  EXPECT_EQ(g->GetShapeItemAt(1)->shape->GetCustomDrawFlag(), 0);
  for (int i = 0; i < 5; ++i) Play(g, static_cast<unsigned short>(0x0D0D + i));
}

// The new-box form: the point moves every item and the record; the size
// scales positions about the saved origin and the shapes.
TEST_F(GroupPlacement, ResetToANewBox) {
  CPDShapeGroup* g = Group(1000, 1000, 800, 400, 2);  // items (1000,1000), (1200,1100), shapes 400x200
  tagShapeGroupLocation loc{};
  ASSERT_TRUE(SaveShapeGroupLocation(g, &loc));
  tagPDPoint to{1100, 900};
  ResetShapeGroupLocation(g, &loc, &to, nullptr);
  EXPECT_EQ(g->GetShapeItemAt(1)->x, 1300);
  EXPECT_EQ(g->GetShapeItemAt(1)->y, 1000);
  EXPECT_EQ(g->GetPDShapeGroupStru().position.x, 1100);
  tagPDSize half{400, 100};
  ResetShapeGroupLocation(g, &loc, nullptr, &half);
  EXPECT_EQ(g->GetShapeItemAt(1)->x, 1100);   // 1000 + 200 x 0.5
  EXPECT_EQ(g->GetShapeItemAt(1)->y, 1025);   // 1000 + 100 x 0.25
  EXPECT_EQ(g->GetShapeItemAt(1)->shape->GetShapeSize().cx, 200);
  EXPECT_EQ(g->GetShapeItemAt(1)->shape->GetShapeSize().cy, 50);
  EXPECT_EQ(g->GetPDShapeGroupStru().size.cy, 100);
  // Both: scaled, then moved.
  ResetShapeGroupLocation(g, &loc, &to, &half);
  EXPECT_EQ(g->GetShapeItemAt(1)->x, 1200);
  EXPECT_EQ(g->GetShapeItemAt(1)->y, 925);
  RestoreShapeGroupLocation(g, &loc);
  EXPECT_EQ(g->GetShapeItemAt(1)->x, 1200);
  EXPECT_EQ(g->GetPDShapeGroupStru().size.cx, 800);

  // A zero saved side has nothing to scale from: sizes stay.
  CPDShapeGroup* flat = Group(1000, 1000, 0, 400, 2);
  ASSERT_TRUE(SaveShapeGroupLocation(flat, &loc));
  tagPDSize any{500, 500};
  ResetShapeGroupLocation(flat, &loc, nullptr, &any);
  EXPECT_EQ(flat->GetShapeItemAt(1)->x, 1000);
  EXPECT_EQ(flat->GetShapeItemAt(1)->shape->GetShapeSize().cy, 200);
  RestoreShapeGroupLocation(flat, &loc);
}

// Scaling about an anchor, worked by hand for a group at (1000, 1000) of
// 800 x 400 with its second item at (1200, 1100), shape 400 x 200.
TEST_F(GroupPlacement, ScaleAboutAnAnchor) {
  struct Case {
    unsigned char anchor;
    float sx, sy;
    long dx, dy;
    int32_t cx, cy;  // the centroid set
    int32_t x, y;    // the item's position
  } cases[] = {
      // Centre (1400, 1200); item centre (1400, 1200) stays.
      {9, 0.5f, 0.5f, 0, 0, 1400, 1200, 1300, 1150},
      // Left centre (1000, 1200): 1000 + 400 x 2.
      {8, 2.0f, 1.0f, 0, 0, 1800, 1200, 1400, 1100},
      // Top centre moved by (100, 50) is (1500, 1050); item centre (1500, 1250).
      {2, 1.0f, 0.5f, 100, 50, 1500, 1150, 1300, 1100},
      // At full size the item is where it was, whatever the anchor.
      {1, 1.0f, 1.0f, 0, 0, 1400, 1200, 1200, 1100},
      // Left centre: 1000 + 400 x 0.3125 = 1125; the size 125 x 62.5 takes
      // its half away from zero (63), the position 1125 - 62.5 and
      // 1200 - 31.5 are truncated.
      {8, 0.3125f, 0.3125f, 0, 0, 1125, 1200, 1062, 1168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.anchor));
    CPDShapeGroup* g = Group(1000, 1000, 800, 400, 2);
    tagShapeGroupLocation loc{};
    ASSERT_TRUE(SaveShapeGroupLocation(g, &loc));
    ResetShapeGroupLocation(g, &loc, c.dx, c.dy, c.sx, c.sy, c.anchor, 0, nullptr);
    CPDShape* s = g->GetShapeItemAt(1)->shape;
    EXPECT_EQ(s->GetShapeSize().cx, pdanimate::Round(400 * c.sx));
    EXPECT_EQ(s->GetShapeSize().cy, pdanimate::Round(200 * c.sy));
    EXPECT_EQ(s->GetShapeCentroid().x, c.cx);
    EXPECT_EQ(s->GetShapeCentroid().y, c.cy);
    EXPECT_EQ(g->GetShapeItemAt(1)->x, c.x);
    EXPECT_EQ(g->GetShapeItemAt(1)->y, c.y);
    EXPECT_EQ(s->GetCustomDrawFlag(), 1);
    // The record is left as it is.
    EXPECT_EQ(g->GetPDShapeGroupStru().position.x, 1000);
    RestoreShapeGroupLocation(g, &loc);
    EXPECT_EQ(s->GetCustomDrawFlag(), 0);
  }
}

// The shape alone keeps at least one twip a side; the anchor places it in
// its unscaled box.
TEST_F(GroupPlacement, ShapeAloneKeepsOneTwip) {
  CPDShapeGroup* g = Group(1000, 1000, 800, 400, 1);  // shape 400 x 200 at (1000, 1000)
  tagShapeGroupLocation loc{};
  ASSERT_TRUE(SaveShapeGroupLocation(g, &loc));
  struct Case {
    unsigned char anchor;
    float sx, sy;
    int32_t w, h, x, y;
  } cases[] = {
      {9, 0.0f, 0.5f, 1, 100, 1000 + 200 - 0, 1000 + 100 - 50},
      {5, 0.5f, 0.5f, 200, 100, 1200, 1100},
      {1, 0.25f, 2.0f, 100, 400, 1000, 1000},
      {6, 0.5f, 0.5f, 200, 100, 1100, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.anchor));
    AdjustShapeLocation(g, &loc, 0, 0, c.sx, c.sy, c.anchor, nullptr);
    EXPECT_EQ(g->GetShapeItemAt(0)->shape->GetShapeSize().cx, c.w);
    EXPECT_EQ(g->GetShapeItemAt(0)->shape->GetShapeSize().cy, c.h);
    EXPECT_EQ(g->GetShapeItemAt(0)->x, c.x);
    EXPECT_EQ(g->GetShapeItemAt(0)->y, c.y);
  }
  RestoreShapeGroupLocation(g, &loc);
}

// The facade plays the effect, and still keeps its log for the group's
// tests.
TEST_F(GroupPlacement, FacadePlaysOnThePage) {
  CPDShapeGroup* g = Group(0, 0, 400, 200);
  pptsteps::ResetPlayedEffects();
  EXPECT_TRUE(IPDPPT::AnimateShapeGroup(g, 0x0D01, &target, page, nullptr));
  EXPECT_EQ(drawn.size(), 3u * 2);
  ASSERT_EQ(pptsteps::GetPlayedEffects().size(), 1u);
  EXPECT_EQ(pptsteps::GetPlayedEffects()[0].effect, 0x0D01);
  EXPECT_TRUE(IPDPPT::AnimateShapeGroup(nullptr, 0x0D01, &target, page, nullptr));
  EXPECT_TRUE(IPDPPT::AnimateShapeGroup(g, 0x0D01, &target, nullptr, nullptr));
}

}  // namespace
