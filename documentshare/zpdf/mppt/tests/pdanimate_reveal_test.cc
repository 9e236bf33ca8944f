// Entry effects that reveal the group in place (and Cover): the pieces
// each shows, in order, and the pixels where they blend.
#include <gtest/gtest.h>

#include <set>

#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/tests/fake_animation_page.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"

namespace {

using namespace animate_test;
namespace gfx = platform::gfx;

class Reveal : public AnimateTest {
 protected:
  // The pieces shown before the finishing show, which must be last and
  // the group's whole rectangle.
  std::vector<tagPDRect> Pieces(CPDShapeGroup* g) {
    std::vector<tagPDRect> out;
    const auto shows = fakePage.Shows();
    EXPECT_FALSE(shows.empty());
    if (shows.empty()) return out;
    EXPECT_EQ(shows.back().flags, kAnimShowFinish);
    const tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    EXPECT_EQ(shows.back().rect.left, rec.bound[0]);
    EXPECT_EQ(shows.back().rect.bottom, rec.bound[3]);
    for (size_t i = 0; i + 1 < shows.size(); ++i) {
      EXPECT_EQ(shows[i].flags, kAnimShow);
      out.push_back(shows[i].rect);
    }
    return out;
  }
};

// 400 x 200 twips: cells of 75, 6 columns and 3 rows, each shown once.
TEST_F(Reveal, DissolveShowsEveryCellOnce) {
  CPDShapeGroup* g = Group(1000, 2000, 400, 200);
  Play(g, 0x0601);
  const auto pieces = Pieces(g);
  ASSERT_EQ(pieces.size(), 18u);
  std::set<std::pair<int, int>> cells;
  for (const tagPDRect& r : pieces) {
    EXPECT_EQ(r.right - r.left, 75);
    EXPECT_EQ(r.bottom - r.top, 75);
    EXPECT_EQ((r.left - 1000) % 75, 0);
    EXPECT_EQ((r.top - 2000) % 75, 0);
    EXPECT_LT(r.left, 1000 + 6 * 75);
    EXPECT_LT(r.top, 2000 + 3 * 75);
    cells.insert({r.left, r.top});
  }
  EXPECT_EQ(cells.size(), 18u);
}

// A bar per 100 twips of the side, each on a row not used before.
TEST_F(Reveal, RandomBarsPerHundredTwips) {
  struct Case {
    unsigned short code;
    int32_t w, h;
    size_t bars;
  } cases[] = {{0x0901, 400, 100, 1}, {0x0901, 400, 99, 0}, {0x0901, 400, 0, 0},
               {0x0901, 400, 1250, 12}, {0x0902, 350, 80, 3}, {0x0902, 0, 80, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.w << "x" << c.h);
    fakePage.calls.clear();
    CPDShapeGroup* g = Group(1000, 2000, c.w, c.h);
    Play(g, c.code);
    const auto pieces = Pieces(g);
    ASSERT_EQ(pieces.size(), c.bars);
    std::set<int32_t> rows;
    for (const tagPDRect& r : pieces) {
      if (c.code == 0x0901) {
        EXPECT_EQ(r.left, 1000);
        EXPECT_EQ(r.bottom - r.top, 100);
        rows.insert(r.top);
      } else {
        EXPECT_EQ(r.top, 2000);
        EXPECT_EQ(r.right - r.left, 100);
        rows.insert(r.left);
      }
    }
    EXPECT_EQ(rows.size(), c.bars);
  }
}

// Across: five rounds of n + 1 columns of six cells, the first column one
// column to the left of the group.
TEST_F(Reveal, CheckerboardStartsAColumnLeft) {
  CPDShapeGroup* g = Group(1600, 1100, 1600, 1100);
  Play(g, 0x0401);
  const auto pieces = Pieces(g);
  ASSERT_EQ(pieces.size(), 5u * 17 * 6);
  const int32_t m = 101, r = 100;  // round(1600 / 16) + 1, round(1100 / 11)
  EXPECT_EQ(pieces[0].left, 1600 - m);
  EXPECT_EQ(pieces[0].top, 1100);
  EXPECT_EQ(pieces[0].right - pieces[0].left, 1);  // t = 0 x m / 2 + 1
  EXPECT_EQ(pieces[0].bottom - pieces[0].top, r + 1);
  EXPECT_EQ(pieces[6].left, 1600);                 // the next column
  EXPECT_EQ(pieces[6].top, 1100 + r + 1);          // odd columns a row lower
  EXPECT_EQ(pieces[1].top, 1100 + 2 * r + 2);
  EXPECT_EQ(pieces[102].right - pieces[102].left, m / 2 + 1);  // second round
  // Down: columns of c + 1, rows from the top.
  fakePage.calls.clear();
  Play(g, 0x0402);
  const auto down = Pieces(g);
  ASSERT_EQ(down.size(), 5u * 6 * 16);
  EXPECT_EQ(down[1].left, 1600 + 101);
  EXPECT_EQ(down[1].top, 1100 - 101);
}

// Bands per variant, from the Part's formulas; the widths add up to the
// side and one more per band.
TEST_F(Reveal, WipeBlindsSplitBoxAndStrips) {
  CPDShapeGroup* g = Group(1000, 500, 2000, 1200);
  struct Case {
    unsigned short code;
    size_t pieces;
    tagPDRect first, last;
  } cases[] = {
      {0x0B01, 20, {2899, 500, 3000, 1701}, {980, 500, 1081, 1701}},
      {0x0B02, 20, {1000, 1639, 3001, 1700}, {1000, 480, 3001, 541}},
      {0x0B03, 20, {1000, 500, 1101, 1701}, {2919, 500, 3020, 1701}},
      {0x0B04, 20, {1000, 500, 3001, 561}, {1000, 1659, 3001, 1720}},
      {0x0301, 54, {1000, 500, 3001, 523}, {1000, 1684, 3001, 1707}},
      {0x0302, 54, {1000, 500, 1038, 1701}, {2971, 500, 3009, 1701}},
      {0x0E01, 52, {1000, 1076, 3001, 1100}, {1000, 1700, 3001, 1724}},
      {0x0E04, 52, {1000, 500, 1039, 1701}, {1986, 500, 2025, 1701}},
      {0x0C01, 14, {1928, 1057, 2072, 1143}, {992, 498, 3008, 1702}},
      {0x0C02, 56, {1000, 500, 1072, 1700}, {1000, 1098, 3000, 1141}},
      {0x0A01, 21 * 8, {3000, 1539, 3161, 1700}, {907, 412, 1068, 573}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    fakePage.calls.clear();
    Play(g, c.code);
    const auto pieces = Pieces(g);
    ASSERT_EQ(pieces.size(), c.pieces);
    auto same = [](tagPDRect a, tagPDRect b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(pieces.front(), c.first))
        << pieces.front().left << "," << pieces.front().top << "," << pieces.front().right << ","
        << pieces.front().bottom;
    EXPECT_TRUE(same(pieces.back(), c.last))
        << pieces.back().left << "," << pieces.back().top << "," << pieces.back().right << ","
        << pieces.back().bottom;
  }
}

// UnCover shows nothing and answers 1; a code outside a member answers 0
// before anything is shown.
TEST_F(Reveal, UncoverAndForeignCodes) {
  CPDShapeGroup* g = Group(1000, 500, 2000, 1200);
  EXPECT_EQ(Play(g, 0x0801), 1);
  EXPECT_TRUE(fakePage.calls.empty());
  EXPECT_TRUE(drawn.empty());
  tagPDPoint at{1000, 500};
  tagPDSize size{2000, 1200};
  tagPDRect page{0, 0, 9600, 7200};
  for (EntryEffect* effect : {AnimateWipe, AnimateBlinds, AnimateBox, AnimateCheckerboard, AnimateSplit,
                              AnimateStrips, AnimateRandomBars}) {
    fakePage.calls.clear();
    EXPECT_EQ(effect(g, &fakePage, nullptr, 0x0D01, &target, &at, &size, &page), 0);
    EXPECT_TRUE(fakePage.Shows().empty());
  }
}

// Fade: each step weights the background by its factor and the group by
// the rest; the last shows the group alone.
TEST_F(Reveal, FadeBlendsTheGroupOverTheBackground) {
  transit_test::PageContext off(64, 48);
  off.Fill(gfx::Color::FromRgba8(200, 0, 0));
  target = &off.gc;
  std::vector<gfx::Image::Pixel> seen;
  fakePage.onShow = [&](const FakeAnimationPage::Call&) { seen.push_back(off.bitmap->ToImage().PixelAt(12, 12)); };
  CPDShapeGroup* g = Group(150, 150, 600, 300);
  EXPECT_EQ(Play(g, 0x0701), 1);
  fakePage.onShow = nullptr;
  ASSERT_EQ(seen.size(), 12u);
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const double factor = (10 - static_cast<double>(i)) / 10;
    EXPECT_NEAR(seen[i].r, 200 * factor, 2);
    EXPECT_NEAR(seen[i].b, 200 * (1 - factor), 2);
  }
  EXPECT_TRUE(transit_test::SameColor(seen[10], kPaint));
  EXPECT_EQ(fakePage.Shows().back().flags, kAnimShowFinish);
  // Outside the group the background stays.
  EXPECT_TRUE(transit_test::SameColor(off.bitmap->ToImage().PixelAt(60, 40), gfx::Color::FromRgba8(200, 0, 0)));
}

// Cover shows growing pixel boxes with the context in device pixels, and
// leaves it in twips.
TEST_F(Reveal, CoverGrowsFromItsEdgeInPixels) {
  transit_test::PageContext off(64, 48);
  target = &off.gc;
  CPDShapeGroup* g = Group(150, 150, 600, 300);  // pixels (10, 10) 40 x 20
  struct Case {
    unsigned short code;
    tagPDRect first;  // 39 of 40 steps still to go
  } cases[] = {
      {0x0501, {49, 10, 50, 30}}, {0x0502, {10, 30, 50, 31}}, {0x0503, {10, 10, 11, 30}},
      {0x0504, {10, 10, 50, 11}}, {0x0505, {49, 30, 50, 31}}, {0x0508, {10, 10, 11, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fakePage.calls.clear();
    std::vector<short> modes;
    fakePage.onShow = [&](const FakeAnimationPage::Call&) { modes.push_back(off.gc.GetMapMode()); };
    EXPECT_EQ(Play(g, c.code), 1);
    fakePage.onShow = nullptr;
    const auto shows = fakePage.Shows();
    ASSERT_EQ(shows.size(), 41u);
    EXPECT_EQ(shows[0].rect.left, c.first.left);
    EXPECT_EQ(shows[0].rect.top, c.first.top);
    EXPECT_EQ(shows[0].rect.right, c.first.right);
    EXPECT_EQ(shows[0].rect.bottom, c.first.bottom);
    EXPECT_EQ(shows[39].rect.right - shows[39].rect.left, 40);
    EXPECT_EQ(shows[40].rect.right - shows[40].rect.left, 41);
    EXPECT_EQ(shows[40].flags, kAnimShowFinish);
    EXPECT_EQ(std::set<short>(modes.begin(), modes.end()), std::set<short>{GraphicContext::kMapPixels});
    EXPECT_EQ(off.gc.GetMapMode(), GraphicContext::kMapTwips);
  }
}

}  // namespace
