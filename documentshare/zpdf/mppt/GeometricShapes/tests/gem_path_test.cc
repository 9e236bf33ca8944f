/*
 * Pins how Path stores and changes its points: the Add calls append (x, y, type) records,
 * Translate, Transform and Reverse rewrite them in place, and copies either share or duplicate
 * them. An arc takes three entries, two corners of its box under type 6 and then start and sweep
 * in whole degrees under type 4, so an operation has to look at the type before it treats a pair
 * as a position. Most tests read a path back through Entries, while RecordBytes compares the raw
 * arrays. Arcs and ellipses need a path generator; lines do not.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::TestPathGenerator;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(PathAdd, ArcAndEllipseNeedAGenerator) {
  Path path(nullptr, PathFillNormal, PathStrokeNoHead);
  EXPECT_FALSE(path.AddArc(Rect(0, 0, 10, 10), 0, 90));
  EXPECT_FALSE(path.AddEllipse(Rect(0, 0, 10, 10)));
  EXPECT_EQ(path.GetPointCount(), 0u);
  // An empty path hands out null arrays rather than pointers to nothing, so the count decides
  // whether they may be read.
  EXPECT_EQ(path.GetPathPoints(), nullptr);
  EXPECT_EQ(path.GetPathTypes(), nullptr);
  // A pie keeps its two centre points without the arc.
  EXPECT_TRUE(path.AddPie(Rect(0, 0, 5, 5), 0, 90));
  EXPECT_EQ(Entries(path), (std::vector<Entry>{{2, 2, 1}, {2, 2, 1}}));
}

TEST(PathAdd, PieCentreAndArcRecord) {
  TestPathGenerator gen;
  Path path(&gen, PathFillNormal, PathStrokeNoHead);
  EXPECT_TRUE(path.AddPie(Rect(0, 0, 5, 5), 30, 60));
  // The centre is 5 / 2, cut to 2. It stands before and after the arc's three entries, and no
  // entry carries the closing bit 0x80.
  EXPECT_EQ(Entries(path), (std::vector<Entry>{{2, 2, 1}, {0, 0, 6}, {5, 5, 6}, {30, 60, 4}, {2, 2, 1}}));
}

// The renderer reads the points as pairs of 32-bit integers and one type
// byte each; this pins that layout for a rectangle and an arc record.
TEST(PathAdd, RecordBytes) {
  TestPathGenerator gen;
  Path path(&gen, PathFillNormal, PathStrokeNoHead);
  path.AddRectangle(Rect(1, 2, 3, 4));
  path.AddArc(Rect(-1, 0, 2, 2), 270, -90);
  // Least significant byte first, so the comparison holds on little-endian machines.
  const unsigned char points[] = {
      0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (1, 2)
      0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (4, 2)
      0x04, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // (4, 6)
      0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // (1, 6)
      0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  // (-1, 0)
      0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (1, 2)
      0x0E, 0x01, 0x00, 0x00, 0xA6, 0xFF, 0xFF, 0xFF,  // (270, -90)
  };
  const unsigned char types[] = {0x01, 0x01, 0x01, 0x81, 0x06, 0x06, 0x04};
  // The memcmp calls read seven records, so a shorter path must stop the test before them.
  ASSERT_EQ(path.GetPointCount(), 7u);
  EXPECT_EQ(std::memcmp(path.GetPathPoints(), points, sizeof points), 0);
  EXPECT_EQ(std::memcmp(path.GetPathTypes(), types, sizeof types), 0);
}

TEST(PathAdd, ArcAnglesTruncateAndSaturate) {
  struct Case {
    float start, sweep;
    int32_t x, y;
  };
  // Angles are cut towards zero, not rounded: 89.9 gives 89 and -0.5 gives 0. NaN becomes 0, and
  // values beyond 32 bits stop at the nearest limit instead of overflowing in the conversion.
  const Case cases[] = {
      {89.9f, -0.5f, 89, 0},
      {-89.9f, 359.99f, -89, 359},
      {std::nanf(""), 1e30f, 0, kMax},
      {-1e30f, -std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::min(),
       std::numeric_limits<int32_t>::min()},
  };
  TestPathGenerator gen;
  for (const Case& c : cases) {
    Path path(&gen, PathFillNormal, PathStrokeNoHead);
    ASSERT_TRUE(path.AddArc(Rect(0, 0, 10, 10), c.start, c.sweep));
    // Entries 0 and 1 are the corners of the box; the angles come third.
    EXPECT_EQ(Entries(path)[2], (Entry{c.x, c.y, 4})) << c.start << " " << c.sweep;
  }
}

TEST(PathAdd, PolygonBeziersAndFigures) {
  TestPathGenerator gen;
  Path path(&gen, PathFillNormal, PathStrokeNoHead);
  const Point line[2] = {{0, 0}, {1, 1}};
  path.AddLines(line, 2);
  // With no points to add, the call still sets 0x80 on the last point present, turning (1, 1) from
  // 1 into 0x81. The Bezier that follows starts with a line point of type 1, then has three points
  // of type 3.
  path.AddPolygon(nullptr, 0);  // closes what is there
  const Point bez[4] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}};
  path.AddBeziers(bez, 4);
  path.AddLine({6, 6}, {7, 7});
  EXPECT_EQ(Entries(path), (std::vector<Entry>{{0, 0, 1}, {1, 1, 0x81}, {2, 2, 1}, {3, 3, 3}, {4, 4, 3},
                                               {5, 5, 3}, {6, 6, 1}, {7, 7, 1}}));

  Path other(&gen, PathFillNormal, PathStrokeNoHead);
  other.AddLine({8, 8}, {9, 9});
  Path joined(&gen, PathFillNormal, PathStrokeNoHead);
  Path empty(&gen, PathFillNormal, PathStrokeNoHead);
  EXPECT_FALSE(joined.AddPath(&empty, 0));
  // With 0 the first point copied gets 0x40 and begins a new figure, even in an empty path; with 1
  // it keeps type 1 and continues the current figure.
  EXPECT_TRUE(joined.AddPath(&other, 0));
  EXPECT_TRUE(joined.AddPath(&other, 1));
  EXPECT_EQ(Entries(joined), (std::vector<Entry>{{8, 8, 0x41}, {9, 9, 1}, {8, 8, 1}, {9, 9, 1}}));
  // Appending a path to itself doubles it.
  EXPECT_TRUE(other.AddPath(&other, 0));
  EXPECT_EQ(Entries(other), (std::vector<Entry>{{8, 8, 1}, {9, 9, 1}, {8, 8, 0x41}, {9, 9, 1}}));
}

TEST(PathHandle, CopiesShareAndCloneIsIndependent) {
  TestPathGenerator gen;
  Path a(&gen, PathFillDarken, PathStrokeShadowAlways);
  // Copied before the line is added, yet it sees the line and the later Translate, because both
  // handles refer to the same points. A clone keeps the generator, fill and stroke but has points
  // of its own.
  Path shared = a;
  std::unique_ptr<Path> clone = a.Clone();
  EXPECT_EQ(clone->GetPointCount(), 0u);
  EXPECT_EQ(clone->GetPathGenerator(), &gen);
  EXPECT_EQ(clone->GetPathFillType(), PathFillDarken);
  EXPECT_EQ(clone->GetPathStrokeType(), PathStrokeShadowAlways);
  a.AddLine({1, 2}, {3, 4});
  EXPECT_EQ(shared.GetPointCount(), 2u);
  EXPECT_EQ(clone->GetPointCount(), 0u);
  std::unique_ptr<Path> second = a.Clone();
  a.Translate(10, 20);
  EXPECT_EQ(Entries(*second), (std::vector<Entry>{{1, 2, 1}, {3, 4, 1}}));
  EXPECT_EQ(Entries(shared), (std::vector<Entry>{{11, 22, 1}, {13, 24, 1}}));
}

TEST(PathTranslate, LeavesAnglesAlone) {
  TestPathGenerator gen;
  Path path(&gen, PathFillNormal, PathStrokeNoHead);
  path.AddArc(Rect(0, 0, 10, 10), 30, 60);
  path.Translate(5, -5);
  // Moving the angle entry like a point would turn (30, 60) into (35, 55).
  EXPECT_EQ(Entries(path), (std::vector<Entry>{{5, -5, 6}, {15, 5, 6}, {30, 60, 4}}));
}

TEST(PathTransform, FlipsAndTurns) {
  struct Case {
    const char* name;
    std::vector<Entry> in;
    Point center;
    unsigned char flipH, flipV;
    float angle;
    std::vector<Entry> out;
  };
  const float quarter = 1.5707964f;
  // Flips come before the turn. A horizontal flip maps a start angle to 180 - start, a vertical
  // one to 360 - start, and each negates the sweep, so both together take 30 to 150 to 210 and
  // keep the sweep at 60. Box corners are mirrored one by one and not sorted again, so the first
  // may end up on the right. In "quarter angles" the float is a hair more than 90 degrees: -100
  // becomes about -9.999998, which is cut to -9.
  const std::vector<Case> cases = {
      {"flipH arc", {{0, 0, 6}, {10, 10, 6}, {180, 90, 4}}, {5, 5}, 1, 0, 0, {{10, 0, 6}, {0, 10, 6}, {0, -90, 4}}},
      {"flipV arc", {{0, 0, 6}, {10, 10, 6}, {180, 90, 4}}, {5, 5}, 0, 1, 0, {{0, 10, 6}, {10, 0, 6}, {180, -90, 4}}},
      {"both", {{0, 0, 6}, {10, 10, 6}, {30, 60, 4}}, {0, 0}, 1, 1, 0, {{0, 0, 6}, {-10, -10, 6}, {210, 60, 4}}},
      {"quarter point", {{10, 0, 1}}, {0, 0}, 0, 0, quarter, {{0, 10, 1}}},
      {"quarter angles", {{0, 0, 4}, {180, 5, 4}, {-100, 7, 4}}, {0, 0}, 0, 0, quarter,
       {{90, 0, 4}, {270, 5, 4}, {-9, 7, 4}}},
      {"tiny angle", {{10, 0, 1}, {45, 10, 4}}, {0, 0}, 1, 0, 0.000001f, {{-10, 0, 1}, {135, -10, 4}}},
      {"below threshold", {{10, 3, 1}}, {0, 0}, 0, 0, 0.00001f, {{10, 3, 1}}},
      {"flags kept", {{10, 0, 0x41}, {20, 0, 0x81}}, {0, 0}, 0, 0, -quarter, {{0, -10, 0x41}, {0, -20, 0x81}}},
  };
  TestPathGenerator gen;
  for (const Case& c : cases) {
    Path path = testing::PathOf(c.in, &gen);
    EXPECT_TRUE(path.Transform(c.center, c.flipH, c.flipV, c.angle)) << c.name;
    EXPECT_EQ(Entries(path), c.out) << c.name;
  }
  Path empty(&gen, PathFillNormal, PathStrokeNoHead);
  EXPECT_TRUE(empty.Transform({0, 0}, 1, 1, quarter));
  EXPECT_EQ(empty.GetPointCount(), 0u);
}

TEST(PathTransform, SaturatesOutOfRangeAngleSums) {
  TestPathGenerator gen;
  const Point pts[1] = {{kMax, 0}};
  const unsigned char types[1] = {4};
  Path path(pts, types, 1, &gen, PathFillNormal, PathStrokeNoHead);
  EXPECT_TRUE(path.Transform({0, 0}, 0, 0, std::nanf("")));  // NaN does not rotate
  EXPECT_TRUE(path.Transform({0, 0}, 0, 0, 3.0f));
  // The lone entry is a start angle already at the limit. 3 radians add about 171 degrees, and the
  // sum has to stay at the limit instead of wrapping to a negative angle.
  EXPECT_EQ(Entries(path)[0].x, kMax);
}

TEST(PathReverse, Table) {
  struct Case {
    const char* name;
    std::vector<Entry> in, out;
  };
  // Reversing is more than reading backwards. A curve's old end becomes its start and needs type
  // 1, while the old start becomes type 3. An arc keeps its corners in order and starts where it
  // ended, with the sweep negated: (30, 60) gives (90, -60), and (270, 90) gives (360, -90), not
  // reduced to 0. A closing bit stays with its own entry.
  const std::vector<Case> cases = {
      {"lines", {{1, 0, 1}, {2, 0, 1}, {3, 0, 0x81}}, {{3, 0, 0x81}, {2, 0, 1}, {1, 0, 1}}},
      {"bezier", {{0, 0, 1}, {1, 0, 3}, {2, 0, 3}, {3, 0, 3}}, {{3, 0, 1}, {2, 0, 3}, {1, 0, 3}, {0, 0, 3}}},
      {"bezier then line",
       {{0, 0, 1}, {1, 0, 3}, {2, 0, 3}, {3, 0, 3}, {4, 0, 1}},
       {{4, 0, 1}, {3, 0, 1}, {2, 0, 3}, {1, 0, 3}, {0, 0, 3}}},
      {"arc", {{0, 0, 6}, {10, 10, 6}, {30, 60, 4}}, {{0, 0, 6}, {10, 10, 6}, {90, -60, 4}}},
      {"pie",
       {{5, 5, 1}, {0, 0, 6}, {10, 10, 6}, {270, 90, 0x84}, {5, 5, 1}},
       {{5, 5, 1}, {0, 0, 6}, {10, 10, 6}, {360, -90, 0x84}, {5, 5, 1}}},
  };
  TestPathGenerator gen;
  for (const Case& c : cases) {
    Path path = testing::PathOf(c.in, &gen);
    path.Reverse();
    EXPECT_EQ(Entries(path), c.out) << c.name;
  }
}

}  // namespace
}  // namespace pd_geometric
