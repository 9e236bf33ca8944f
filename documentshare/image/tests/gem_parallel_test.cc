/*
 * Checks the offsetting of open polylines and closed polygons by a distance of 10, comparing exact
 * integer vertices. Each table row goes through the call under test and then Take, which copies
 * and frees the returned array. The side depends on the direction of travel: a segment running
 * towards +x moves towards -y, so reversing the vertex order of a polygon turns growth into
 * shrinkage.
 */
#include "documentshare/image/gem_parallel.h"

#include <gtest/gtest.h>

#include "documentshare/image/tests/gem_test_util.h"

namespace {

struct Case {
  const char* name;
  Pts in;
  Pts out;
};

TEST(GemParallelPolyline, OffsetsWithMitredJoins) {
  // In the corner row the shifted edges are y = -10 and x = 110, and they cross at (110, -10). A
  // repeated input point yields a repeated output point, so the count stays that of the input.
  const Case cases[] = {
      {"corner", {{0, 0}, {100, 0}, {100, 100}}, {{0, -10}, {110, -10}, {110, 100}}},
      {"repeated point", {{0, 0}, {100, 0}, {100, 0}, {100, 100}}, {{0, -10}, {110, -10}, {110, -10}, {110, 100}}},
      {"collinear", {{0, 0}, {50, 0}, {100, 0}}, {{0, -10}, {50, -10}, {100, -10}}},
      {"repeated start", {{0, 0}, {0, 0}, {100, 0}}, {{0, -10}, {0, -10}, {100, -10}}},
  };
  for (const Case& c : cases) {
    unsigned int n = 0;
    EXPECT_EQ(Take(CalculateParallelPolyline(c.in.data(), unsigned(c.in.size()), 10, &n), &n), c.out) << c.name;
    EXPECT_EQ(n, c.in.size()) << c.name;
  }
}

TEST(GemParallelPolyline, Refusals) {
  const Pts same = {{5, 5}, {5, 5}, {5, 5}};
  // Nonzero at first, so the 0 checked below shows that a refusal clears the count.
  unsigned int n = 7;
  EXPECT_EQ(CalculateParallelPolyline(same.data(), 3, 10, &n), nullptr);
  EXPECT_EQ(CalculateParallelPolyline(nullptr, 3, 10, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(CalculateParallelPolygon(same.data(), 0, 10, &n), nullptr);
}

TEST(GemParallelPolygon, SquareGivesMitredCorners) {
  const Case cases[] = {
      {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}}},
      {"closed square",
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
       {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, -10}}},
      // The first vertex on a straight side: its own offset, not the next one's.
      {"straight first vertex",
       {{50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
       {{50, -10}, {110, -10}, {110, 110}, {-10, 110}, {-10, -10}}},
      {"inward", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, {{10, 10}, {10, 90}, {90, 90}, {90, 10}}},
      // Offset lines that run back on themselves have no crossing: each
      // vertex takes its own offset on the segment into it.
      {"there and back", {{0, 0}, {100, 0}}, {{0, 10}, {100, -10}}},
  };
  for (const Case& c : cases) {
    unsigned int n = 0;
    EXPECT_EQ(Take(CalculateParallelPolygon(c.in.data(), unsigned(c.in.size()), 10, &n), &n), c.out) << c.name;
  }
}

}  // namespace
