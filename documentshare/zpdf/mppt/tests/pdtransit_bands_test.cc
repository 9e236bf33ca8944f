/*
 * Runs the band, box, cell and bar transitions on a recording fake page and checks where they draw
 * and what is left on the screen. A scene takes a page size and a clock tick, which sets how far a
 * routine advances between clock reads, and scene.Call runs the routine with an effect code. The
 * recorded steps become boxes that are compared with hand-worked numbers, and most tests then
 * compare the final screen with the new page. Tests that need a picture in mid-run use the page's
 * onCall hook, which sees the screen as it was before the current call.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"

namespace {

using transit_test::Differences;
using transit_test::OneStep;
using transit_test::Scene;
namespace gfx = platform::gfx;
using transit_test::SameColor;


struct Box {
  long x, y, w, h;
  friend bool operator==(const Box&, const Box&) = default;
};
// GoogleTest prints a failed comparison through this operator; without it a Box would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x << "," << b.y << "," << b.w << "," << b.h << ")";
}
// Turns right and bottom edges into width and height and keeps the order of the steps, which the
// checks by index rely on.
std::vector<Box> Boxes(const std::vector<tagPDRect>& rects) {
  std::vector<Box> out;
  for (const tagPDRect& r : rects) out.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
  return out;
}

TEST(TransitBlinds, SixBandsGrowByTheUnitAndNeverPassThePitch) {
  Scene scene(90, 600, OneStep(9));
  ASSERT_EQ(scene.Call(TransitBlinds, 0x0301), 1);
  const std::vector<Box> shown = Boxes(scene.page.Steps());
  ASSERT_EQ(shown.size(), 9u * 6u);
  // A step shows one slice in each of the six bands before the next step begins, so the slice of a
  // band is at 6 * (step - 1) + band.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shown[i], (Box{0, 100L * i, 90, 13}));       // step 1: pitch 100, unit 12, slice 13
    EXPECT_EQ(shown[6 + i], (Box{0, 100L * i + 12, 90, 13}));  // step 2: offset +12
  }
  for (const Box& b : shown) EXPECT_LE(b.h, 101);
  // At step 9 the offset is 8 * 12 = 96, so the slice shrinks from 13 rows to 101 - 96 = 5. In the
  // last band it starts at 500 + 96 = 596 and ends one row past the page.
  EXPECT_EQ(shown.back(), (Box{0, 596, 90, 5}));  // the last slice closes the band
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

// A height that six does not divide: the pitch keeps its fraction, the
// bands' tops and the unit are rounded, not cut.
TEST(TransitBlinds, BandsOfAHeightSixDoesNotDivideAreRoundedIntoPlace) {
  Scene scene(90, 100, OneStep(9));
  ASSERT_EQ(scene.Call(TransitBlinds, 0x0301), 1);
  const std::vector<Box> shown = Boxes(scene.page.Steps());
  ASSERT_GE(shown.size(), 12u);
  // Pitch 16.67, unit rounded(1.85) + 1 = 3, slices of 4 overlapping by one.
  const long first[] = {0, 17, 33, 50, 67, 83}, second[] = {3, 20, 36, 53, 70, 86};
  // Band 4 shows the rounding: its top is 4 * 16.67 = 66.67, which becomes 67 where cutting would
  // give 66. Band 2, at 33.33, stays at 33.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(shown[i], (Box{0, first[i], 90, 4}));
    EXPECT_EQ(shown[6 + i], (Box{0, second[i], 90, 4}));
  }
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitBlinds, VerticalBandsRunAcross) {
  Scene scene(600, 40, OneStep(9));
  ASSERT_EQ(scene.Call(TransitBlinds, 0x0302), 1);
  const std::vector<Box> shown = Boxes(scene.page.Steps());
  ASSERT_GE(shown.size(), 6u);
  // The pitch is again 600 / 6 = 100, but it now runs along x, so the slice of 13 is a width and
  // the height is the page's.
  EXPECT_EQ(shown[1], (Box{100, 0, 13, 40}));
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
  EXPECT_EQ(scene.Call(TransitBlinds, 0x0303), 0);
}

TEST(TransitBox, OutGrowsFromTheCentreByItsUnits) {
  Scene scene(800, 600, OneStep(28));
  ASSERT_EQ(scene.Call(TransitBox, 0x0C01), 1);
  const std::vector<tagPDRect> shown = scene.page.Steps();
  ASSERT_GE(shown.size(), 2u);
  // Units 15 and 11: one step grows the box by 16 and 12 on each side.
  EXPECT_EQ(Boxes({shown[0]})[0], (Box{384, 288, 32, 24}));
  // The growth adds up from the centre (400, 300): after two steps left is 400 - 2 * 16 = 368 and
  // top is 300 - 2 * 12 = 276.
  EXPECT_EQ(Boxes({shown[1]})[0], (Box{368, 276, 64, 48}));
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitBox, InClosesFromTheEdgesAndEndsOnTheWholeNewPage) {
  Scene scene(280, 140, OneStep(28));
  int frames = 0;
  scene.page.onCall = [&](const transit_test::FakeTransitionPage::Call&) {
    // The fifth call is the first at which all four bands of step one can be seen, and the second
    // step has not yet changed anything.
    if (++frames != 5) return;
    // After the first step's four bands: 7 columns and 4 rows of the new
    // page at the left and top; the old page still in the middle.
    const gfx::Image screen = scene.Screen();
    EXPECT_TRUE(SameColor(screen.PixelAt(6, 30), transit_test::kNew[0]));
    EXPECT_TRUE(SameColor(screen.PixelAt(7, 30), transit_test::kOld));
    EXPECT_TRUE(SameColor(screen.PixelAt(140, 2), transit_test::kNew[1]));
    EXPECT_TRUE(SameColor(screen.PixelAt(140, 70), transit_test::kOld));
  };
  ASSERT_EQ(scene.Call(TransitBox, 0x0C02), 1);
  const std::vector<Box> shown = Boxes(scene.page.Steps());
  ASSERT_GE(shown.size(), 4u);
  // Units (280 / 28) / 2 + 1 = 6 and (140 / 28) / 2 + 1 = 3: slices of 7
  // and 4; the right and bottom bands start a pixel inside the edge.
  EXPECT_EQ(shown[0], (Box{0, 0, 7, 140}));
  // 280 - 1 - 7 = 272, so this band ends before column 279, and the bottom one, 135 + 4 = 139,
  // ends before row 139. Without the closing show of the whole page these would keep the old
  // picture.
  EXPECT_EQ(shown[1], (Box{272, 0, 7, 140}));
  EXPECT_EQ(shown[2], (Box{0, 0, 280, 4}));
  EXPECT_EQ(shown[3], (Box{0, 135, 280, 4}));
  // The last column and row are shown before the finish.
  EXPECT_EQ(shown.back(), (Box{0, 0, 280, 140}));
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitCheckerboard, LengthFollowsTotalProgressUpToTwoCells) {
  const struct {
    unsigned short code;
    long cellW, cellH;
    size_t perStep;
  } cases[] = {{0x0401, 11, 11, 102}, {0x0402, 11, 11, 96}};
  for (const auto& c : cases) {
    // 1.5 steps a read: t = 1.5 first, so the length is rounded(1.5 x cell / 8) + 1.
    // Cells rounded(160 / 16) + 1 and rounded(110 / 11) + 1.
    Scene scene(160, 110, OneStep(17) * 3 / 2);
    ASSERT_EQ(scene.Call(TransitCheckerboard, c.code), 1);
    const std::vector<Box> shown = Boxes(scene.page.Steps());
    ASSERT_EQ(shown.size() % c.perStep, 0u);
    const bool across = c.code == 0x0401;
    const long cell = across ? c.cellW : c.cellH;
    const long first = across ? shown[0].w : shown[0].h;
    // With a cell of 11, 1.5 * 11 / 8 = 2.06 rounds to 2, and the added pixel makes 3.
    EXPECT_EQ(first, static_cast<long>(1.5 * cell / 8 + 0.5) + 1);
    const Box& last = shown.back();
    // The full length is two cells, 22, because a box may start a cell outside the page: from -11
    // it reaches 11.
    EXPECT_EQ(across ? last.w : last.h, 2 * cell);  // t >= 16
    if (across) {
      EXPECT_EQ(shown[0], (Box{-11, 0, first, 11}));
      EXPECT_EQ(shown[6], (Box{0, 11, first, 11}));  // odd columns are a cell lower
    } else {
      EXPECT_EQ(shown[1], (Box{11, -11, 11, first}));  // odd columns are a cell higher
    }
    EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << c.code;
  }
}

TEST(TransitDissolve, ShowsEveryCellOnce) {
  Scene scene(100, 100, 150);
  ASSERT_EQ(scene.Call(TransitDissolve, 0x0601), 1);
  const std::vector<Box> shown = Boxes(scene.page.Steps());
  // d = 7: a 15 x 15 grid of 225 cells, reaching past the page.
  ASSERT_EQ(shown.size(), 225u);
  // With 225 boxes shown, 225 distinct corners prove that no cell was shown twice and none was
  // left out.
  std::set<std::pair<long, long>> cells;
  for (const Box& b : shown) {
    EXPECT_EQ(b.w, 7);
    EXPECT_EQ(b.h, 7);
    EXPECT_EQ(b.x % 7, 0);
    EXPECT_EQ(b.y % 7, 0);
    cells.insert({b.x, b.y});
  }
  EXPECT_EQ(cells.size(), 225u);
  // Pairs sort by x first, so this is the rightmost column: 14 * 7 = 98, whose cell reaches 105 on
  // a page 100 wide.
  EXPECT_EQ(cells.rbegin()->first, 98);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitDissolve, DrawsAgainUntilAFreeCell) {
  Scene scene(10, 10, 100000);
  // d = 5: 3 x 3 cells; repeated draws are skipped.
  const std::vector<int> draws = {4, 4, 4, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8};
  // The draws wrap around, and since the list holds 0 to 8, a free cell turns up however many
  // draws are skipped. A draw is taken modulo 9 and counted row by row: 4 is column 1, row 1, at
  // (5, 5).
  size_t next = 0;
  pdtransit::SetTransitionRandom([&] { return draws[next++ % draws.size()]; });
  ASSERT_EQ(scene.Call(TransitDissolve, 0x0601), 1);
  const std::vector<Box> shown = Boxes(scene.page.Steps());
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], (Box{5, 5, 5, 5}));  // cell 4
  EXPECT_EQ(shown[1], (Box{0, 0, 5, 5}));  // cell 0
  EXPECT_EQ(shown[2], (Box{5, 0, 5, 5}));  // 9 is cell 0 again, then cell 1
}

TEST(TransitRandomBars, OneBarOnAOnePixelPage) {
  Scene scene(1, 30, 100000);
  ASSERT_EQ(scene.Call(TransitRandomBars, 0x0902), 1);
  // Bars are columns for this code, so a page one pixel wide has a single bar of full height, and
  // the run must end after it.
  EXPECT_EQ(Boxes(scene.page.Steps()), (std::vector<Box>{{0, 0, 1, 30}}));
  EXPECT_EQ(scene.page.finishes, 1);
}

TEST(TransitRandomBars, EveryRowOnceInRandomOrder) {
  Scene scene(20, 50, 300);
  ASSERT_EQ(scene.Call(TransitRandomBars, 0x0901), 1);
  const std::vector<Box> shown = Boxes(scene.page.Steps());
  ASSERT_EQ(shown.size(), 50u);
  // The set drops repeats, so 50 bars and 50 distinct rows together mean that each row came
  // exactly once.
  std::set<long> rows;
  for (const Box& b : shown) {
    EXPECT_EQ(b.w, 20);
    EXPECT_EQ(b.h, 1);
    rows.insert(b.y);
  }
  EXPECT_EQ(rows.size(), 50u);
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

TEST(TransitMarkers, NoMemoryStopsUnfinishedWithTheOldPage) {
  for (unsigned short code : {0x0601, 0x0901, 0x0902}) {
    Scene scene(30, 30);
    // Set after the scene is built, so that the failure meets the routine's run and not the
    // scene's own setup.
    PDAllocMemSetFailing(true);
    const unsigned char answer =
        code == 0x0601 ? scene.Call(TransitDissolve, code) : scene.Call(TransitRandomBars, code);
    PDAllocMemResetStats();
    EXPECT_EQ(answer, 0);
    // Finish calls are recorded in this list too, so an empty list means the page was neither
    // shown in part nor finished.
    EXPECT_TRUE(scene.page.calls.empty());
    EXPECT_TRUE(SameColor(scene.Screen().PixelAt(15, 15), transit_test::kOld));
  }
}

TEST(TransitSplit, BandsMeetOrPartAtTheCentre) {
  // Bands are given one pixel longer than the page, 301 for 300 and 521 for 520. Those that part
  // start at the centre, 260 - 12 = 248 and 260, and those that meet start at the edges, 0 and 520
  // - 12 = 508.
  const struct {
    unsigned short code;
    Box first, second;
  } cases[] = {
      // uR = rounded(520 / 52) + 1 = 11; a step of 1 gives slices of 12.
      {0x0E01, {0, 248, 301, 12}, {0, 260, 301, 12}},
      {0x0E02, {0, 0, 301, 12}, {0, 508, 301, 12}},
      // uC = rounded(300 / 52) + 1 = 7: slices of 8.
      {0x0E03, {142, 0, 8, 521}, {150, 0, 8, 521}},
      {0x0E04, {0, 0, 8, 521}, {292, 0, 8, 521}},
  };
  for (const auto& c : cases) {
    Scene scene(300, 520, OneStep(26));
    ASSERT_EQ(scene.Call(TransitSplit, c.code), 1);
    const std::vector<Box> shown = Boxes(scene.page.Steps());
    // 26 steps of two bands each; the bands of a step are neighbours in the list.
    ASSERT_EQ(shown.size(), 52u);
    EXPECT_EQ(shown[0], c.first) << c.code;
    EXPECT_EQ(shown[1], c.second) << c.code;
    EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << c.code;
  }
}

TEST(TransitStrips, TwentyOneDiagonalsHoweverTheClockDelivers) {
  const struct {
    unsigned short code;
    Box firstOfDiagonal1, secondOfDiagonal1;
  } cases[] = {
      // m = (200 + 100) / 20 + 1 = 16; n = 100 / 16 + 1 = 7 cells a diagonal.
      {0x0A05, {184, 84, 16, 16}, {200, 68, 16, 16}},
      {0x0A06, {16, 84, 16, 16}, {0, 68, 16, 16}},
      {0x0A07, {184, 0, 16, 16}, {200, 16, 16, 16}},
      {0x0A08, {16, 0, 16, 16}, {0, 16, 16, 16}},
      {0x0A01, {184, 84, 16, 16}, {200, 68, 16, 16}},
  };
  // The first tick brings one diagonal at a time, the second a huge jump in one read. The count of
  // boxes must be the same, so a late clock may not skip diagonals.
  for (uint64_t tick : {OneStep(20), uint64_t(10000000)}) {
    for (const auto& c : cases) {
      Scene scene(200, 100, tick);
      ASSERT_EQ(scene.Call(TransitStrips, c.code), 1);
      const std::vector<Box> shown = Boxes(scene.page.Steps());
      ASSERT_EQ(shown.size(), 21u * 7u) << c.code << " tick " << tick;
      // Diagonal 0 takes indexes 0 to 6, so index 7 opens diagonal 1.
      EXPECT_EQ(shown[7], c.firstOfDiagonal1) << c.code;
      // Cells outside the page are shown and counted as well: x = 200 is already past the last
      // column, 199. That keeps seven cells on each diagonal.
      EXPECT_EQ(shown[8], c.secondOfDiagonal1) << c.code;
      EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << c.code;
    }
  }
  Scene scene(20, 20);
  EXPECT_EQ(scene.Call(TransitStrips, 0x0A09), 0);
}

TEST(TransitWipe, BandsAddUpToAtMostThePagePlusOne) {
  const struct {
    unsigned short code;
    Box first;
  } cases[] = {
      // uX = rounded(500 / 50) + 1 = 11, uY = rounded(200 / 50) + 1 = 5.
      {0x0B01, {488, 0, 12, 201}},
      {0x0B02, {0, 194, 501, 6}},
      {0x0B03, {0, 0, 12, 201}},
      {0x0B04, {0, 0, 501, 6}},
  };
  for (const auto& c : cases) {
    Scene scene(500, 200, OneStep(50));
    ASSERT_EQ(scene.Call(TransitWipe, c.code), 1);
    const std::vector<Box> shown = Boxes(scene.page.Steps());
    ASSERT_FALSE(shown.empty());
    const bool columns = c.code == 0x0B01 || c.code == 0x0B03;
    EXPECT_EQ(shown[0].x, c.first.x) << c.code;
    EXPECT_EQ(shown[0].y, c.first.y) << c.code;
    EXPECT_EQ(columns ? shown[0].h : shown[0].w, columns ? 201 : 501);
    long sum = 0;
    for (const Box& b : shown) sum += columns ? b.w : b.h;
    EXPECT_LE(sum, (columns ? 500 : 200) + 1) << c.code;
    EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << c.code;
  }
  // From the right the last band may begin a pixel left of the page.
  Scene scene(50, 10, OneStep(50) * 10);
  scene.Call(TransitWipe, 0x0B01);
  // Bands add up to at most 50 + 1 pixels, so counting back from the right edge the last one
  // begins no lower than 50 - 51 = -1.
  long leftmost = 0;
  for (const Box& b : Boxes(scene.page.Steps())) leftmost = std::min(leftmost, b.x);
  EXPECT_GE(leftmost, -1);
}

TEST(TransitCombOut, TeethReachTheWholePageAtEighteen) {
  for (unsigned short code : {0x0F07, 0x0F08}) {
    Scene scene(400, 200, OneStep(19) * 3 / 2);
    ASSERT_EQ(scene.Call(TransitCombOut, code), 1);
    const std::vector<Box> shown = Boxes(scene.page.Steps());
    // A step shows 20 teeth, the ten odd ones first and then the ten even ones, which grow from
    // the opposite edge. Hence index 10 is the first even tooth.
    ASSERT_EQ(shown.size() % 20, 0u);
    const bool horizontal = code == 0x0F07;
    // Teeth of h / 20 + 1 = 11 rows (or w / 20 + 1 = 21 columns).
    const Box& oddFirst = shown[0];
    const Box& evenFirst = shown[10];
    if (horizontal) {
      EXPECT_EQ(oddFirst, (Box{0, 11, oddFirst.w, 11}));
      EXPECT_EQ(evenFirst, (Box{400 - evenFirst.w, 0, evenFirst.w, 11}));
    } else {
      EXPECT_EQ(oddFirst, (Box{21, 0, 21, oddFirst.h}));
      EXPECT_EQ(evenFirst, (Box{0, 200 - evenFirst.h, 21, evenFirst.h}));
    }
    // The last 20 boxes are the final step, where the teeth from both sides span the page. Twenty
    // teeth of 11 rows make 220, enough for the height of 200.
    for (size_t i = shown.size() - 20; i < shown.size(); ++i)
      EXPECT_EQ(horizontal ? shown[i].w : shown[i].h, horizontal ? 400 : 200);
    EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << code;
  }
  Scene scene(20, 20);
  // Unlike the blinds and strips above, which answer 0 to a code they do not know, this routine
  // still finishes the page and answers 1.
  EXPECT_EQ(scene.Call(TransitCombOut, 0x0F09), 1);
  EXPECT_EQ(scene.page.finishes, 1);
}

TEST(TransitWipe, FramesShowTheNewPageOnlyWhereShown) {
  Scene scene(100, 20, OneStep(50));
  int frame = 0;
  scene.page.onCall = [&](const transit_test::FakeTransitionPage::Call&) {
    // Here the unit is rounded(100 / 50) + 1 = 3 and a band is 4 columns wide, so two bands fill
    // columns 0 to 7 and column 8 is the first old one.
    if (++frame != 3) return;
    // Two bands of 4 columns from the left are on the screen.
    const gfx::Image screen = scene.Screen();
    EXPECT_TRUE(SameColor(screen.PixelAt(0, 5), transit_test::kNew[0]));
    EXPECT_TRUE(SameColor(screen.PixelAt(7, 15), transit_test::kNew[2]));
    EXPECT_TRUE(SameColor(screen.PixelAt(8, 5), transit_test::kOld));
    EXPECT_TRUE(SameColor(screen.PixelAt(99, 19), transit_test::kOld));
  };
  ASSERT_EQ(scene.Call(TransitWipe, 0x0B03), 1);
}

}  // namespace
