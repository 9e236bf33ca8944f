/*
 * Checks block arrows against worked outlines, mostly on a box whose smaller side is 100, so that
 * an adjust value of 0.25 reads directly as 25. Circular arrows are watched through a probe
 * subclass, because their head may be computed a second time when the first attempt does not meet
 * the band. Bent and U-turn arrows run from case tables that mix the current and the older class.
 * Curved arrows must yield four paths or none, and striped arrows pack their stripes and shaft
 * into a single path.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/tests/shape_test_util.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::PathLimit;
using testing::Maker;
using testing::MakerOf;
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

// Drops the coordinates, for outlines whose head points come out of trigonometry while the
// sequence of arcs and lines is fixed.
std::vector<unsigned char> Types(const Path& path) {
  return std::vector<unsigned char>(path.GetPathTypes(), path.GetPathTypes() + path.GetPointCount());
}

// A generator that answers no ellipse point: the arrowhead stays at (0, 0).
class RefusingGenerator : public TestPathGenerator {
 public:
  bool GetPointInEllipseByAnlge(Rect&, float, Point&) override { return false; }
};

// Wraps either circular arrow class. MakeArrowHeadPoints is virtual, so the calls that Make itself
// issues pass through the counter here and then go on to the real computation.
template <class Base>
class CircularProbe : public Base {
 public:
  using Base::Base;
  bool MakeArrowHeadPoints() override {
    ++headComputations;
    return Base::MakeArrowHeadPoints();
  }
  // this-> is required: Base is a template parameter, so its members are not looked up by plain
  // name.
  Rect Outer() const { return this->outerRect; }
  Rect Inner() const { return this->innerRect; }
  int headComputations = 0;
};

TEST(ArrowShapes, CircularArrowBoxesAndAngles) {
  TestPathGenerator gen;
  // Angles arrive scaled by 0.6: 108 gives the start angle 180, 204.57681 gives the end angle
  // 340.961, and 11.42319 gives an offset of 19.04, which is kept as 19.
  const std::vector<float> adj = {0.125f, 11.42319f, 204.57681f, 108.0f, 0.125f};
  CircularProbe<CircularArrow> arrow(Prop(Rect(0, 0, 100, 100), adj));
  arrow.SetPathGenerator(&gen);
  ASSERT_TRUE(arrow.Make());
  EXPECT_EQ(arrow.GetArrowHeadWidth(), 26);
  EXPECT_EQ(arrow.GetBodyWidth(), 13);
  // The head is 26 wide and the band 13, so the head overhangs by 6 on each side after rounding
  // down, and the outer edge moves in by that much. The inner edge lies another 13 further in: 6 +
  // 13 = 19, and 88 - 26 = 62.
  EXPECT_EQ(arrow.Outer(), Rect(6, 6, 88, 88));
  EXPECT_EQ(arrow.Inner(), Rect(19, 19, 62, 62));
  EXPECT_FLOAT_EQ(arrow.GetStartAngle(), 180.0f);
  EXPECT_NEAR(arrow.GetEndAngle(), 340.96133f, 1e-4);
  EXPECT_EQ(arrow.GetOffsetAngle(), 19.0f);
  EXPECT_EQ(arrow.headComputations, 1);
  ASSERT_EQ(arrow.GetPathCount(), 1u);
  // Outer arc, inner arc, then three lines for the head, the last of which closes the figure.
  EXPECT_EQ(Types(*arrow.GetPath(0)), (std::vector<unsigned char>{6, 6, 4, 6, 6, 4, 1, 1, 0x81}));
  const E entries = Entries(*arrow.GetPath(0));
  EXPECT_EQ(entries[0], (Entry{6, 6, 6}));
  EXPECT_EQ(entries[3], (Entry{19, 19, 6}));
  EXPECT_EQ(entries[5].x, 180);  // the inner edge starts at the start angle

  // The band as thick as the head: no overhang.
  const std::vector<float> thick = {0.5f, 0.0f, 300.0f, 108.0f, 0.125f};
  CircularProbe<CircularArrow> flush(Prop(Rect(0, 0, 100, 100), thick));
  flush.SetPathGenerator(&gen);
  ASSERT_TRUE(flush.Make());
  EXPECT_EQ(flush.GetBodyWidth(), 26);
  EXPECT_EQ(flush.Outer(), Rect(0, 0, 100, 100));
  EXPECT_EQ(flush.Inner(), Rect(26, 26, 48, 48));
}

TEST(ArrowShapes, CircularArrowRetriesOnceWithTheFixedTilt) {
  // A head tilted a quarter turn lies along the band: its base line misses
  // the inner edge, and the arrow is redone once with 11 degrees.
  TestPathGenerator gen;
  // 54 / 0.6 = 90 degrees of tilt.
  const std::vector<float> tilted = {0.125f, 54.0f, 204.57681f, 108.0f, 0.125f};
  CircularProbe<CircularArrow> arrow(Prop(Rect(0, 0, 100, 100), tilted));
  arrow.SetPathGenerator(&gen);
  ASSERT_TRUE(arrow.Make());
  // Exactly one computation beyond the first: the retry must not repeat, whether or not it helps.
  EXPECT_EQ(arrow.headComputations, 2);
  EXPECT_EQ(arrow.GetOffsetAngle(), 11.0f);
  EXPECT_GE(Entries(*arrow.GetPath(0))[5].y, 0);  // the inner sweep reaches a real angle

  // No head at all: both edges miss, the retry happens once and the outer
  // arc starts at -100 degrees.
  RefusingGenerator refusing;
  const std::vector<float> plain = {0.125f, 11.42319f, 204.57681f, 108.0f, 0.125f};
  CircularProbe<CircularArrow> headless(Prop(Rect(0, 0, 100, 100), plain));
  headless.SetPathGenerator(&refusing);
  ASSERT_TRUE(headless.Make());
  EXPECT_EQ(headless.headComputations, 2);
  // The two arcs still match: the outer one runs from -100 by -80 to -180, the inner one from 180
  // by 80 to 260, which is -100 again. The three head points stay at the origin.
  EXPECT_EQ(Entries(*headless.GetPath(0)), (E{{6, 6, 6}, {94, 94, 6}, {-100, -80, 4}, {19, 19, 6}, {81, 81, 6},
                                              {180, 80, 4}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0x81}}));
}

TEST(ArrowShapes, OlderCircularArrow) {
  TestPathGenerator gen;
  // Plain degrees here: the start is 180 and the end is 360 - 20 = 340, hence sweeps of 160
  // between the two.
  const std::vector<float> adj = {180.0f, 20.0f, 0.25f};
  CircularProbe<PptCircularArrow> arrow(Prop(Rect(0, 0, 100, 100), adj));
  arrow.SetPathGenerator(&gen);
  ASSERT_TRUE(arrow.Make());
  EXPECT_EQ(arrow.Outer(), Rect(0, 0, 100, 100));
  EXPECT_EQ(arrow.Inner(), Rect(25, 25, 50, 50));  // half size about the middle
  ASSERT_EQ(arrow.GetPathCount(), 1u);
  EXPECT_EQ(Types(*arrow.GetPath(0)), (std::vector<unsigned char>{6, 6, 4, 6, 6, 4, 1, 1, 0x81}));
  const E entries = Entries(*arrow.GetPath(0));
  EXPECT_EQ(entries[2], (Entry{340, -160, 4}));  // back from the end angle to the start
  EXPECT_EQ(entries[5], (Entry{180, 160, 4}));
  EXPECT_EQ(arrow.headComputations, 1);
  // An end angle below zero triggers the retry, which computes the same.
  const std::vector<float> past = {180.0f, 400.0f, 0.25f};
  CircularProbe<PptCircularArrow> wrapped(Prop(Rect(0, 0, 100, 100), past));
  wrapped.SetPathGenerator(&gen);
  ASSERT_TRUE(wrapped.Make());
  EXPECT_EQ(wrapped.headComputations, 2);
}

TEST(ArrowShapes, BentArrows) {
  TestPathGenerator gen;
  // One row per outline. ppt selects the older class, which takes two values where the current one
  // takes four.
  struct Case {
    const char* name;
    bool ppt;
    Rect box;
    std::vector<float> adj;
    E entries;
  };
  // In the first row the shaft is 25 thick and centred on the tip at y 25, so its edges round to
  // 13 and 50 - 13 = 37. The bend of 0.4375 gives a radius of about 44 and an arc box 88 wide. The
  // inner bend keeps the leg's 25 clear, leaving a radius of 19 and a box of 38, from 25 to 63.
  const Case cases[] = {
      {"both bends", false, Rect(0, 0, 200, 100), {0.25f, 0.25f, 0.25f, 0.4375f},
       {{25, 100, 1}, {0, 100, 1}, {0, 13, 6}, {88, 101, 6}, {180, 90, 4}, {175, 13, 1}, {175, 0, 1},
        {200, 25, 1}, {175, 50, 1}, {175, 37, 1}, {25, 37, 6}, {63, 75, 6}, {-90, -90, 0x84}}},
      {"sharp corners", false, Rect(0, 0, 200, 100), {0.25f, 0.25f, 0.25f, 0.0f},
       {{25, 100, 1}, {0, 100, 1}, {0, 13, 1}, {175, 13, 1}, {175, 0, 1}, {200, 25, 1}, {175, 50, 1},
        {175, 37, 1}, {25, 37, 0x81}}},
      {"shaft clamped to the head", false, Rect(0, 0, 200, 100), {0.6f, 0.25f, 0.25f, 0.0f},
       {{50, 100, 1}, {0, 100, 1}, {0, 0, 1}, {175, 0, 1}, {175, 0, 1}, {200, 25, 1}, {175, 50, 1},
        {175, 50, 1}, {50, 50, 0x81}}},
      {"older", true, Rect(0, 0, 100, 100), {0.7f, 0.134f},
       {{100, 28, 1}, {70, 0, 1}, {70, 13, 1}, {0, 13, 6}, {116, 103, 6}, {-90, -90, 4}, {0, 100, 1},
        {29, 100, 1}, {29, 43, 6}, {87, 73, 6}, {180, 90, 4}, {70, 43, 1}, {70, 56, 0x81}}},
      {"older, thin leg", true, Rect(0, 0, 100, 100), {0.7f, 0.27f},
       {{100, 28, 1}, {70, 0, 1}, {70, 27, 1}, {0, 27, 6}, {116, 89, 6}, {-90, -90, 4}, {0, 100, 1},
        {2, 100, 1}, {2, 29, 6}, {114, 87, 6}, {180, 90, 4}, {70, 29, 1}, {70, 56, 0x81}}},
      // A shaft of no thickness: the inner bend is a sharp corner.
      {"older, no shaft", true, Rect(0, 0, 100, 100), {0.7f, -0.01f},
       {{100, 28, 1}, {70, 0, 1}, {70, -1, 1}, {0, -1, 6}, {116, 117, 6}, {-90, -90, 4}, {0, 100, 1},
        {58, 100, 1}, {58, 58, 1}, {58, 57, 1}, {70, 57, 1}, {70, 56, 0x81}}},
  };
  for (const Case& c : cases) {
    // The first branch is converted by hand because the two unique_ptr types have no common type
    // of their own; the second then converts to match.
    std::unique_ptr<Shape> shape = c.ppt ? std::unique_ptr<Shape>(std::make_unique<PptBentArrow>(Prop(c.box, c.adj)))
                                         : std::make_unique<BentArrow>(Prop(c.box, c.adj));
    shape->SetPathGenerator(&gen);
    ASSERT_TRUE(shape->Make()) << c.name;
    ASSERT_EQ(shape->GetPathCount(), 1u) << c.name;
    EXPECT_EQ(Entries(*shape->GetPath(0)), c.entries) << c.name;
  }
}

TEST(ArrowShapes, UTurnArrows) {
  TestPathGenerator gen;
  struct Case {
    const char* name;
    bool ppt;
    std::vector<float> adj;
    E entries;
  };
  // The inner radius is the outer one less the leg width. With both at 25 it is 0 and the inner
  // corners are plain points; a radius of 40 leaves 15, so the inner arc boxes are 30 wide. With
  // an outer radius of 0 each outer arc shrinks to a repeated point, which stays in the outline.
  const Case cases[] = {
      {"square inner corners", false, {0.25f, 0.25f, 0.25f, 0.25f, 0.75f},
       {{75, 75, 1}, {100, 50, 1}, {88, 50, 1}, {38, 0, 6}, {88, 50, 6}, {0, -90, 4}, {0, 0, 6}, {50, 50, 6},
        {-90, -90, 4}, {0, 100, 1}, {25, 100, 1}, {25, 25, 1}, {63, 25, 1}, {63, 50, 1}, {50, 50, 0x81}}},
      {"round inner corners", false, {0.25f, 0.25f, 0.25f, 0.4f, 0.75f},
       {{75, 75, 1}, {100, 50, 1}, {88, 50, 1}, {8, 0, 6}, {88, 80, 6}, {0, -90, 4}, {0, 0, 6}, {80, 80, 6},
        {-90, -90, 4}, {0, 100, 1}, {25, 100, 1}, {25, 25, 6}, {55, 55, 6}, {180, 90, 4}, {33, 25, 6},
        {63, 55, 6}, {270, 90, 4}, {63, 50, 1}, {50, 50, 0x81}}},
      {"square outer corners", false, {0.25f, 0.25f, 0.25f, 0.0f, 0.75f},
       {{75, 75, 1}, {100, 50, 1}, {88, 50, 1}, {88, 0, 1}, {88, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 100, 1},
        {25, 100, 1}, {25, 25, 1}, {63, 25, 1}, {63, 50, 1}, {50, 50, 0x81}}},
      {"older", true, {},
       {{73, 66, 1}, {100, 38, 1}, {0, 0, 6}, {86, 76, 6}, {0, -180, 4}, {0, 100, 1}, {28, 100, 1}, {28, 27, 6},
        {58, 49, 6}, {180, 180, 4}, {45, 38, 0x81}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Shape> shape =
        c.ppt ? std::unique_ptr<Shape>(std::make_unique<PptUTurnArrow>(Prop(Rect(0, 0, 100, 100), c.adj)))
              : std::make_unique<UTurnArrow>(Prop(Rect(0, 0, 100, 100), c.adj));
    shape->SetPathGenerator(&gen);
    ASSERT_TRUE(shape->Make()) << c.name;
    ASSERT_EQ(shape->GetPathCount(), 1u) << c.name;
    EXPECT_EQ(Entries(*shape->GetPath(0)), c.entries) << c.name;
  }
  // Leg and head filling the height: the tip drops to the bottom edge.
  const std::vector<float> deep = {0.5f, 0.5f, 0.5f, 0.1f, 0.3f};
  UTurnArrow arrow(Prop(Rect(0, 0, 100, 100), deep));
  arrow.SetPathGenerator(&gen);
  ASSERT_TRUE(arrow.Make());
  EXPECT_EQ(Entries(*arrow.GetPath(0))[0], (Entry{50, 100, 1}));
}


TEST(ArrowShapes, CurvedRightArrowPaths) {
  TestPathGenerator gen;
  // The band ellipses are 200 wide, twice the box, so only their left halves fall inside it. Their
  // lower edges at 70 and 90 lie 10 to either side of the tip at y 80, and the head's base is at x
  // 60.
  const std::vector<float> adj = {0.6f, 0.9f, 0.6f};
  CurvedRightArrow arrow(Prop(Rect(0, 0, 100, 100), adj));
  arrow.SetPathGenerator(&gen);
  ASSERT_TRUE(arrow.Make());
  ASSERT_EQ(arrow.GetPathCount(), 4u);
  const std::vector<E> expected = {
      {{0, 0, 6}, {200, 70, 6}, {180, -66, 4}, {60, 57, 1}, {100, 80, 1}, {60, 97, 1}, {0, 20, 6}, {200, 90, 6},
       {113, 66, 0x84}},                                                                   // front face
      {{0, 0, 6}, {200, 70, 6}, {180, 90, 4}, {0, 20, 6}, {200, 90, 6}, {270, -90, 0x84}},  // back face
      {{0, 0, 5}, {200, 70, 5}},                                                            // the ellipse
      {{0, 20, 6}, {200, 90, 6}, {270, -90, 4}, {0, 20, 6}, {200, 90, 6}, {180, -66, 4}, {60, 97, 1},
       {100, 80, 0x81}},                                                                    // inner side
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Entries(*arrow.GetPath(static_cast<long>(i))), expected[i]) << i;
    EXPECT_EQ(arrow.GetPath(static_cast<long>(i))->GetPathFillType(), PathFillNormal);
    EXPECT_EQ(arrow.GetPath(static_cast<long>(i))->GetPathStrokeType(), PathStrokeNoHead);
  }

  // The left arrow with the complementary length is the mirror image.
  const std::vector<float> left = {0.6f, 0.9f, 0.4f};
  CurvedLeftArrow mirror(Prop(Rect(0, 0, 100, 100), left));
  mirror.SetPathGenerator(&gen);
  ASSERT_TRUE(mirror.Make());
  ASSERT_EQ(mirror.GetPathCount(), 4u);
  for (long i = 0; i < 4; ++i) {
    // Flips the worked lists above about the middle of the box, so the left arrow is held to the
    // same numbers and not to whatever the right arrow produced.
    Path flipped = testing::PathOf(expected[static_cast<size_t>(i)], &gen);
    flipped.Transform(Point(50, 50), 1, 0, 0);
    EXPECT_EQ(Entries(*mirror.GetPath(i)), Entries(flipped)) << i;
  }

  // Up on a wide box: built in the upright box and turned, the tip
  // reaches the top edge.
  CurvedUpArrow up(Prop(Rect(0, 0, 200, 100), left));
  up.SetPathGenerator(&gen);
  ASSERT_TRUE(up.Make());
  ASSERT_EQ(up.GetPathCount(), 4u);
  // Entry 4 of the front face is the tip, the same position as (100, 80) in the list for the right
  // arrow.
  EXPECT_EQ(Entries(*up.GetPath(0))[4].y, 0);
}

TEST(ArrowShapes, CurvedArrowsGiveFourPathsOrNone) {
  TestPathGenerator gen;
  const Maker makers[] = {MakerOf<CurvedRightArrow>(), MakerOf<CurvedLeftArrow>(), MakerOf<CurvedUpArrow>(),
                                MakerOf<CurvedDownArrow>()};
  // Equal values make lengths meet, and -1 and 10 lie outside the box altogether; four paths are
  // still required. The first row is reused below as an ordinary arrow.
  const std::vector<std::vector<float>> values = {{0.6f, 0.9f, 0.6f}, {0, 0, 0}, {1, 1, 1}, {-1, -1, -1},
                                                  {10, 10, 10},       {0.5f, 0.5f, 0.5f}};
  for (const Maker& make : makers) {
    for (const auto& adj : values) {
      auto shape = make(Prop(Rect(0, 0, 200, 100), adj));
      shape->SetPathGenerator(&gen);
      ASSERT_TRUE(shape->Make());
      EXPECT_EQ(shape->GetPathCount(), 4u);
    }
    for (long limit : {0L, 1L, 2L, 3L}) {  // path 1, 2, 3 or 4 cannot be made
      auto shape = make(Prop(Rect(0, 0, 200, 100), values[0]));
      shape->SetPathGenerator(&gen);
      // Created after the shape, so the limit is in force when Make runs. With 3 allowed, three
      // finished paths exist when the fourth fails, and they must be discarded too.
      const PathLimit paths(limit);
      EXPECT_FALSE(shape->Make()) << limit;
      EXPECT_EQ(shape->GetPathCount(), 0u) << limit;
    }
  }
}

TEST(ArrowShapes, StripedRightArrows) {
  TestPathGenerator gen;
  // The head starts at x 75, and the shaft runs from y 25 to 75.
  const std::vector<float> adj = {0.75f, 0.25f};
  StripedRightArrow arrow(Prop(Rect(0, 0, 100, 100), adj));
  arrow.SetPathGenerator(&gen);
  ASSERT_TRUE(arrow.Make());
  ASSERT_EQ(arrow.GetPathCount(), 1u);
  // Three closed figures in one path: a stripe from 0 to 2, a stripe from 4 to 8, and the arrow
  // proper from 9 on.
  EXPECT_EQ(Entries(*arrow.GetPath(0)),
            (E{{0, 25, 1}, {0, 75, 1}, {2, 75, 1}, {2, 25, 0x81},
               {4, 25, 0x41}, {4, 75, 1}, {8, 75, 1}, {8, 25, 0x81},
               {75, 0, 0x41}, {75, 25, 1}, {9, 25, 1}, {9, 75, 1}, {75, 75, 1}, {75, 100, 1}, {100, 50, 0x81}}));

  PptStripedRightArrow older(Prop(Rect(0, 0, 100, 100), adj));
  older.SetPathGenerator(&gen);
  ASSERT_TRUE(older.Make());
  const E entries = Entries(*older.GetPath(0));
  // The right edge of the first stripe, both edges of the second and the start of the shaft. Only
  // these differ from the current class.
  EXPECT_EQ((std::vector<int32_t>{entries[2].x, entries[4].x, entries[6].x, entries[10].x}),
            (std::vector<int32_t>{3, 6, 13, 16}));

  // Only as many edges as the caller has room for.
  float ratios[4] = {9, 9, 9, 9};
  arrow.GetStripedRatio(ratios, 2);
  // Ratios count from the middle of the box: (0.5 - 0.4618) * 100 is 3.8, the stripe edge at x 4
  // above.
  EXPECT_EQ(ratios[1], -0.4618f);
  EXPECT_EQ(ratios[2], 9.0f);
}

}  // namespace
}  // namespace pd_geometric
