/*
 * Checks the paths recorded for ribbons, scrolls and waves against worked coordinates. A test
 * builds a shape from a box and adjustments, hands it a path generator, calls Make and then reads
 * the paths back, comparing fill and stroke kinds as well as points held as x, y and type. The
 * generator is declared before the shapes that point to it, so it outlives them. Some expectations
 * are literal points, while others come from turning, mirroring or shifting another outline.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/tests/shape_test_util.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::Kinds;
using testing::KindsOf;
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

// The first point opens a figure whether or not it carries the flag, so the loop starts at 1. A
// path that begins with 0x46 is therefore not counted twice, and an empty path gives 0.
size_t Figures(const Path& path) {
  size_t n = path.GetPointCount() > 0 ? 1 : 0;
  for (size_t i = 1; i < path.GetPointCount(); ++i) n += (path.GetPathTypes()[i] & PointFlagNewFigure) ? 1 : 0;
  return n;
}

// With a width of 160 and a second adjustment of 0.5 the band is 80 wide, so it is expected from x
// = 40 to x = 120, even about the middle at 80.
TEST(BannerShapes, UpAndDownRibbons) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.25f, 0.5f};
  UpRibbon up(Prop(Rect(0, 0, 160, 100), adj));
  up.SetPathGenerator(&gen);
  ASSERT_TRUE(up.Make());
  EXPECT_EQ(KindsOf(up), (Kinds{{PathFillNormal, PathStrokeNoHead}, {PathFillDarken, PathStrokeNoHead},
                               {PathFillDarken, PathStrokeNoHead}}));
  // An arc takes three entries: two of type 6 with opposite corners of its ellipse's box, then one
  // of type 4 whose x and y are the start angle and the sweep in degrees. The flag 0x40 opens a
  // figure and 0x80 closes one.
  const E body = Entries(*up.GetPath(0));
  // The 26 are 12 entries for the left half, 10 for its mirror run backwards, and 4 for the two
  // side lines added as figures of their own.
  ASSERT_EQ(body.size(), 26u);
  // The left half: the band's rounded corner B3, the tail P0 to P3, the
  // fold's curl B1 and Q.
  EXPECT_EQ(E(body.begin(), body.begin() + 12),
            (E{{40, 0, 6}, {50, 25, 6}, {270, -90, 4}, {40, 50, 1}, {0, 50, 1}, {20, 75, 1}, {0, 100, 1},
               {50, 75, 6}, {60, 100, 6}, {90, -90, 4}, {60, 50, 1}, {100, 50, 1}}));
  EXPECT_EQ(body[21], (Entry{0, -90, 0x84}));  // closed on the mirror of B3
  EXPECT_EQ(E(body.begin() + 22, body.end()), (E{{40, 50, 0x41}, {40, 62, 1}, {120, 50, 0x41}, {120, 62, 1}}));
  EXPECT_EQ(Figures(*up.GetPath(0)), 3u);
  EXPECT_EQ(Entries(*up.GetPath(2)),  // left fold
            (E{{50, 75, 6}, {60, 100, 6}, {0, -90, 4}, {40, 50, 6}, {50, 75, 6}, {90, 180, 4}, {60, 50, 1}}));
  // Mirroring about x = 80 takes x to 160 - x, so 50 becomes 110. An arc's start angle s becomes
  // 180 - s and its sweep changes sign: {0, -90} turns into {180, 90}.
  EXPECT_EQ(Entries(*up.GetPath(1)),  // right fold, the mirror
            (E{{110, 75, 0x46}, {100, 100, 6}, {180, 90, 4}, {120, 50, 6}, {110, 75, 6}, {90, -180, 4},
               {100, 50, 1}}));

  // Turned half a turn: the tails hang above the band.
  DownRibbon down(Prop(Rect(0, 0, 160, 100), adj));
  down.SetPathGenerator(&gen);
  ASSERT_TRUE(down.Make());
  // Entry 6 is the lower tail corner, (0, 100) in the up ribbon. Half a turn about (80, 50) takes
  // it to (160, 0).
  EXPECT_EQ(Entries(*down.GetPath(0))[6], (Entry{160, 0, 1}));
}

// Ties the two curved ribbons to each other instead of listing their points, then tries band
// widths at and beyond the limits of what can be drawn.
TEST(BannerShapes, CurvedRibbons) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.25f, 0.3f, 0.8f};
  CurvedDownRibbon down(Prop(Rect(0, 0, 200, 100), adj));
  down.SetPathGenerator(&gen);
  ASSERT_TRUE(down.Make());
  EXPECT_EQ(KindsOf(down), (Kinds{{PathFillNormal, PathStrokeNoHead}, {PathFillDarken, PathStrokeNoHead},
                                 {PathFillDarken, PathStrokeNoHead}}));
  EXPECT_EQ(Figures(*down.GetPath(0)), 3u);  // the outline and the band's two sides
  // The down ribbon computes with the complements and turns half a turn.
  const std::vector<float> complements = {0.25f, 1.0f - 0.3f, 1.0f - 0.8f};
  CurvedUpRibbon up(Prop(Rect(0, 0, 200, 100), complements));
  up.SetPathGenerator(&gen);
  ASSERT_TRUE(up.Make());
  ASSERT_EQ(up.GetPathCount(), 3u);
  for (long i = 0; i < 3; ++i) {
    Path turned = *up.GetPath(i)->Clone();
    // The turn is made on a copy, about the centre of the 200 by 100 box. The angle is in radians,
    // and the two zeros ask for no mirroring.
    turned.Transform(Point(100, 50), 0, 0, 3.1415927f);
    EXPECT_EQ(Entries(*down.GetPath(i)), Entries(turned)) << i;
  }
  // The outline ends on its start, the middle of the top, unclosed.
  const E body = Entries(*up.GetPath(0));
  EXPECT_EQ(body.front(), (Entry{100, 0, 1}));

  // No band width: nothing drawn.
  for (float flat : {0.5f}) {
    const std::vector<float> none = {flat, 0.3f, 0.8f};
    CurvedUpRibbon shape(Prop(Rect(0, 0, 200, 100), none));
    shape.SetPathGenerator(&gen);
    EXPECT_FALSE(shape.Make());
    // A refused Make must also leave the shape without paths, so the count is checked along with
    // the result.
    EXPECT_EQ(shape.GetPathCount(), 0u);
  }
  // Band widths outside the flattened curve pick its first or last point;
  // a NaN width is no width.
  for (float wide : {-1.0f, 0.4f, 0.49f, std::nanf(""), INFINITY, -1e30f}) {
    // NaN is the one value in the list that must be refused. The infinity and the huge negative
    // width still have to draw three paths.
    const bool drawn = !std::isnan(wide);
    for (bool older : {false, true}) {
      const std::vector<float> values = {wide, 0.3f, 0.8f};
      const GeometricProperty prop = Prop(Rect(0, 0, 200, 100), values);
      // The two make_unique results have unrelated types, so one branch is spelled out as a
      // pointer to the base. That gives the conditional a common type the other branch converts
      // to.
      std::unique_ptr<Shape> shape = older ? std::unique_ptr<Shape>(std::make_unique<CurvedDownRibbon>(prop))
                                           : std::make_unique<CurvedUpRibbon>(prop);
      shape->SetPathGenerator(&gen);
      EXPECT_EQ(shape->Make(), drawn) << wide;
      EXPECT_EQ(shape->GetPathCount(), drawn ? 3u : 0u) << wide;
    }
  }
}

// The adjustment 0.2 of the 100 width gives curls in boxes of side 20, such as (0, 180) to (20,
// 200). Fill and stroke are separate paths: path 0 fills the sheet, path 1 draws the lines, and
// paths 2 and 3 darken the curls.
TEST(BannerShapes, Scrolls) {
  TestPathGenerator gen;
  const std::vector<float> adj = {0.2f};
  VerticalScroll scroll(Prop(Rect(0, 0, 100, 200), adj));
  scroll.SetPathGenerator(&gen);
  ASSERT_TRUE(scroll.Make());
  EXPECT_EQ(KindsOf(scroll), (Kinds{{PathFillNormal, PathStrokeNone}, {PathFillNone, PathStrokeNoHead},
                                   {PathFillDarken, PathStrokeNone}, {PathFillDarken, PathStrokeNone}}));
  EXPECT_EQ(Entries(*scroll.GetPath(0)),
            (E{{20, 180, 1}, {0, 180, 6}, {20, 200, 6}, {270, -180, 4}, {60, 180, 6}, {80, 200, 6}, {90, -90, 4},
               {80, 20, 1}, {80, 0, 6}, {100, 20, 6}, {90, -180, 4}, {20, 0, 6}, {40, 20, 6}, {270, -90, 0x84}}));
  EXPECT_EQ(Entries(*scroll.GetPath(2)),
            (E{{5, 180, 6}, {15, 190, 6}, {90, -180, 4}, {0, 180, 6}, {20, 200, 6}, {270, -270, 0x84}}));
  EXPECT_EQ(Entries(*scroll.GetPath(3)),
            (E{{25, 10, 6}, {35, 20, 6}, {270, -180, 4}, {20, 0, 6}, {40, 20, 6}, {90, -90, 0x84}}));
  EXPECT_EQ(Figures(*scroll.GetPath(1)), 6u);
  const E lines = Entries(*scroll.GetPath(1));
  // The last of the six figures is a lone line along the lower edge of the top roll, from the
  // inner curl to the sheet's right side.
  EXPECT_EQ(E(lines.end() - 2, lines.end()), (E{{30, 20, 0x41}, {80, 20, 1}}));

  const std::vector<float> same = {0.2f};
  HorizontalScroll lying(Prop(Rect(0, 0, 200, 100), same));
  lying.SetPathGenerator(&gen);
  ASSERT_TRUE(lying.Make());
  ASSERT_EQ(lying.GetPathCount(), 4u);
  // The lying scroll is compared by path and figure counts, not by points.
  EXPECT_EQ(Figures(*lying.GetPath(1)), 6u);
}

// The chain of the top edge, then the same moved down by h - 2a (and
// sideways by the offset) and run back.
E Band(const std::vector<std::pair<int32_t, int32_t>>& top, int32_t dx, int32_t dy) {
  // The result has twice as many entries as the top edge, which must not be empty because the last
  // entry is changed at the end. Each edge starts with a line point, type 1, and goes on with
  // curve points, type 3.
  E out;
  for (size_t i = 0; i < top.size(); ++i)
    out.push_back({top[i].first, top[i].second, static_cast<unsigned char>(i == 0 ? 1 : 3)});
  // The index is unsigned, so it is tested before it is lowered. The body then sees size - 1 down
  // to 0, and the loop ends without wrapping.
  for (size_t i = top.size(); i-- > 0;)
    out.push_back({top[i].first + dx, top[i].second + dy, static_cast<unsigned char>(i + 1 == top.size() ? 1 : 3)});
  out.back().type |= PointFlagClose;
  return out;
}

TEST(BannerShapes, Waves) {
  TestPathGenerator gen;
  // One line point and four cubic curves of three points make 13. The first two curves rise from y
  // = 10 to 0 and return, the last two dip to 20 and return.
  const std::vector<std::pair<int32_t, int32_t>> chain = {{0, 10},   {0, 10},   {25, 0},   {50, 0},  {75, 0},
                                                          {100, 10}, {100, 10}, {100, 10}, {125, 20}, {150, 20},
                                                          {175, 20}, {200, 10}, {200, 10}};
  const std::vector<float> adj = {0.1f, 0.5f};
  Wave wave(Prop(Rect(0, 0, 200, 100), adj));
  wave.SetPathGenerator(&gen);
  ASSERT_TRUE(wave.Make());
  ASSERT_EQ(wave.GetPathCount(), 1u);
  // The height 0.1 x 100 gives a = 10, so the lower edge lies 100 - 2 x 10 = 80 below the upper
  // one.
  EXPECT_EQ(Entries(*wave.GetPath(0)), Band(chain, 0, 80));

  struct Shifted {
    float adj1;
    Entry first, last;
  };
  // The second adjustment slants the wave around 0.5. At 0.6 the shift is 2 x 0.1 x 200 = 40: the
  // top edge runs from x = 0 to 160 and the bottom one from 40 to 200. At 0.4 the two change
  // places. The last entry is the bottom edge's left end, since that edge runs backwards.
  for (const Shifted& s : {Shifted{0.6f, {0, 10, 1}, {40, 90, 0x83}}, Shifted{0.4f, {40, 10, 1}, {0, 90, 0x83}}}) {
    const std::vector<float> values = {0.1f, s.adj1};
    Wave shifted(Prop(Rect(0, 0, 200, 100), values));
    shifted.SetPathGenerator(&gen);
    ASSERT_TRUE(shifted.Make());
    const E entries = Entries(*shifted.GetPath(0));
    EXPECT_EQ(entries.front(), s.first) << s.adj1;
    EXPECT_EQ(entries[12].x - entries[0].x, 160) << s.adj1;
    EXPECT_EQ(entries.back(), s.last) << s.adj1;
  }

  DoubleWave twice(Prop(Rect(0, 0, 200, 100), adj));
  twice.SetPathGenerator(&gen);
  ASSERT_TRUE(twice.Make());
  // One period is 100 wide here, and quarter points such as 12.5 and 37.5 are expected with the
  // half dropped, as 12 and 37.
  std::vector<std::pair<int32_t, int32_t>> two = {{0, 10}, {0, 10}, {12, 0}, {25, 0}, {37, 0}, {50, 10}, {50, 10},
                                                  {50, 10}, {62, 20}, {75, 20}, {87, 20}, {100, 10}, {100, 10}};
  // The second period is the first moved by 100. Point 0 is skipped because the second wave
  // carries on from (100, 10) without a new line point, giving 25 points. The bound is a fixed 13
  // since the vector grows inside the loop.
  for (size_t i = 1; i < 13; ++i) two.push_back({two[i].first + 100, two[i].second});
  EXPECT_EQ(Entries(*twice.GetPath(0)), Band(two, 0, 80));
}

}  // namespace
}  // namespace pd_geometric
