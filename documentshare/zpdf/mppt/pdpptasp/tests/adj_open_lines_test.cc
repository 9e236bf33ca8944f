/*
 * Exercises the functions that return open lines: leaders with accent bars, straight and elbow
 * connectors, and the measure line. A successful call returns an allocated point array and reports
 * its length through out parameters, which most tests preset to a marker so that a refusal can be
 * told from a write. Expected points follow from the rectangle and the adjust values, with cases
 * for flips, rotation, truncation and 32-bit range.
 */
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::Points;
using adjtest::Take;

const uint32_t kUnsetCount = 0xA5A5A5A5u;

// The points of all polylines stand in one array, and counts says how many belong to each: {3, 2}
// is a leader of three points, then a bar of two.
struct PolyCase {
  const char* name;
  uint8_t type;
  std::vector<float> adjust;
  std::vector<uint32_t> counts;
  Points points;
};

TEST(AdjPolyPolylineTest, LeadersAndAccentBars) {
  const tagPDRect rect{100, 200, 1100, 700};  // W 1000, H 500
  const std::vector<float> four = {0.1f, 0.2f, 0.5f, 1.5f};
  const std::vector<float> eight = {0.1f, 0.2f, 0.5f, 1.5f, 0.3f, 0.4f, 0.7f, 0.9f};
  // Values are pairs of x and y fractions: 0.1, 0.2 gives (100 + 100, 200 + 100) = (200, 300).
  // Nothing is clamped, so 1.5 lands at 950, below the bottom edge at 700. A bar runs from top to
  // bottom at the x of one leader point.
  const PolyCase cases[] = {
      {"113: leader and bar at the first x", 113, four, {2, 2}, {{200, 300}, {600, 950}, {200, 200}, {200, 700}}},
      {"121 as 113", 121, four, {2, 2}, {{200, 300}, {600, 950}, {200, 200}, {200, 700}}},
      {"109: two points", 109, four, {2}, {{200, 300}, {600, 950}}},
      {"117 as 109", 117, four, {2}, {{200, 300}, {600, 950}}},
      {"110: three", 110, eight, {3}, {{200, 300}, {600, 950}, {400, 400}}},
      {"228 as 110", 228, eight, {3}, {{200, 300}, {600, 950}, {400, 400}}},
      {"111: four", 111, eight, {4}, {{200, 300}, {600, 950}, {400, 400}, {800, 650}}},
      {"227 as 111", 227, eight, {4}, {{200, 300}, {600, 950}, {400, 400}, {800, 650}}},
      {"114: three and bar", 114, eight, {3, 2}, {{200, 300}, {600, 950}, {400, 400}, {200, 200}, {200, 700}}},
      {"115: four and bar", 115, eight, {4, 2},
       {{200, 300}, {600, 950}, {400, 400}, {800, 650}, {200, 200}, {200, 700}}},
      {"116: bar at the fourth x", 116, eight, {4, 2},
       {{200, 300}, {600, 950}, {400, 400}, {800, 650}, {800, 200}, {800, 700}}},
      {"124 as 116", 124, eight, {4, 2},
       {{200, 300}, {600, 950}, {400, 400}, {800, 650}, {800, 200}, {800, 700}}},
  };
  for (const PolyCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t* counts = nullptr;
    uint32_t lines = kUnsetCount;
    // Both flips are set, yet the expected points are unflipped: these leaders ignore them.
    tagPDPoint* p = GetAdjPolyPolyline(c.type, rect, uint8_t(c.adjust.size()), c.adjust.data(), 1, 1, &counts,
                                       &lines);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(lines, c.counts.size());
    EXPECT_EQ(std::vector<uint32_t>(counts, counts + lines), c.counts);
    const uint32_t total = uint32_t(c.points.size());
    EXPECT_EQ(Take(p, total), c.points);
    // The counts are a second block, which the caller has to free.
    PDFreeMem(counts);
  }
}

TEST(AdjPolyPolylineTest, UnknownCodesAndShortAdjustWriteNothing) {
  const float four[] = {0.1f, 0.2f, 0.5f, 1.5f};
  for (int type : {108, 125, 226, 229, 0}) {
    // The made-up address is only compared, never dereferenced; it shows that the pointer was left
    // alone.
    uint32_t* counts = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
    uint32_t lines = kUnsetCount;
    EXPECT_EQ(GetAdjPolyPolyline(uint8_t(type), {0, 0, 10, 10}, 4, four, 0, 0, &counts, &lines), nullptr);
    EXPECT_EQ(lines, kUnsetCount);
    EXPECT_EQ(counts, reinterpret_cast<uint32_t*>(uintptr_t(0x1234)));
  }
  uint32_t* counts = nullptr;
  uint32_t lines = kUnsetCount;
  // Type 111 needs eight values for its four points.
  EXPECT_EQ(GetAdjPolyPolyline(111, {0, 0, 10, 10}, 4, four, 0, 0, &counts, &lines), nullptr);
  EXPECT_EQ(lines, kUnsetCount);
}

TEST(AdjPolyPolylineTest, FailedAllocationsLeaveNothingToFree) {
  const float four[] = {0.1f, 0.2f, 0.5f, 1.5f};
  // Failing from call 1 stops at the first block; failing from call 2 lets that one succeed, and
  // it must be released before the null return. The line count is written in both cases, so the
  // returned pointer is the sign of success, not the count.
  for (uint64_t failFrom : {1u, 2u}) {
    SCOPED_TRACE(failFrom);
    PDAllocMemResetStats();
    PDAllocMemFailFrom(failFrom);
    uint32_t* counts = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
    uint32_t lines = kUnsetCount;
    EXPECT_EQ(GetAdjPolyPolyline(113, {0, 0, 10, 10}, 4, four, 0, 0, &counts, &lines), nullptr);
    EXPECT_EQ(PDAllocMemGetStats().calls, failFrom);
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(counts, nullptr);  // and ASan sees no leak of the first block
    PDAllocMemResetStats();
  }
}

// Any non-zero flip byte counts as set, hence 2 and 0x80. A flip exchanges the x or y of the two
// ends: flipH runs from (110, 20) to (10, 70).
TEST(AdjConnectorTest, StraightConnectorCornersByFlips) {
  const struct {
    tagPDRect rect;
    uint8_t flipH, flipV;
    Points points;
  } cases[] = {
      {{10, 20, 110, 70}, 0, 0, {{10, 20}, {110, 70}}},
      {{10, 20, 110, 70}, 1, 0, {{110, 20}, {10, 70}}},
      {{10, 20, 110, 70}, 0, 2, {{10, 70}, {110, 20}}},
      {{10, 20, 110, 70}, 0x80, 1, {{110, 70}, {10, 20}}},
      // Full 32-bit coordinates: 70000 stays 70000.
      {{10, 20, 70000, 70}, 0, 0, {{10, 20}, {70000, 70}}},
  };
  for (const auto& c : cases) {
    uint32_t count = kUnsetCount;
    tagPDPoint* p = GetAdjStraightConnector(c.rect, 0, nullptr, c.flipH, c.flipV, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(Take(p, count), c.points);
  }
}

TEST(AdjConnectorTest, ElbowLayouts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const tagPDRect box{0, 0, 100, 50};
  const struct {
    const char* name;
    float a0;
    uint8_t flipH, flipV;
    float rotation;
    Points points;
  } cases[] = {
      {"plain", 0.5f, 0, 0, 0, {{0, 0}, {50, 0}, {50, 50}, {100, 50}}},
      {"negative zero rotation", 0.5f, 0, 0, -0.0f, {{0, 0}, {50, 0}, {50, 50}, {100, 50}}},
      {"turned", 0.5f, 0, 0, 90, {{50, 0}, {50, 50}, {0, 50}, {0, 100}}},
      {"NaN rotation turns", 0.5f, 0, 0, nan, {{50, 0}, {50, 50}, {0, 50}, {0, 100}}},
      {"flipH", 0.5f, 1, 0, 90, {{0, 0}, {0, 25}, {100, 25}, {100, 50}}},
      {"flipV at 0.3", 0.3f, 0, 1, 0, {{0, 50}, {70, 50}, {70, 0}, {100, 0}}},
      {"both flips: a half turn", 0.3f, 1, 1, 0, {{100, 50}, {70, 50}, {70, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t count = kUnsetCount;
    tagPDPoint* p = GetAdjElbowConnector(box, 1, &c.a0, c.flipH, c.flipV, c.rotation, &count);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(Take(p, count), c.points);
  }
  // Without a0 nothing is written.
  uint32_t count = kUnsetCount;
  EXPECT_EQ(GetAdjElbowConnector(box, 0, nullptr, 0, 0, 0, &count), nullptr);
  EXPECT_EQ(count, kUnsetCount);
  // Wide boxes keep their 32-bit coordinates.
  const float half = 0.5f;
  tagPDPoint* p = GetAdjElbowConnector({0, 0, 140000, 50}, 1, &half, 0, 0, 0, &count);
  EXPECT_EQ(Take(p, count), (Points{{0, 0}, {70000, 0}, {70000, 50}, {140000, 50}}));
}

// The first four values place the two ends, returned as points 4 and 5. The four points before
// them form the ticks, reaching 50 to one side of the line and 120 to the other. Flips and
// rotation leave them all in place.
TEST(AdjMeasureTest, LineAndTicks) {
  const float adjust[] = {0.1f, 0.5f, 0.9f, 0.5f, 0.1f, 0.05f, 0, 0.02f, 0.02f};
  uint32_t count = kUnsetCount;
  tagPDPoint* p = GetAdjMeasure({0, 0, 1000, 1000}, 9, adjust, 1, 1, 45, &count);
  ASSERT_EQ(count, 6u);
  EXPECT_EQ(Take(p, count), (Points{{100, 450}, {100, 620}, {900, 620}, {900, 450}, {100, 500}, {900, 500}}));

  // Truncated, not rounded: 999 * 0.5 gives 499.
  const float half[] = {0.5f, 0, 0, 0, 0, 0, 0, 0, 0};
  p = GetAdjMeasure({0, 0, 999, 2000}, 9, half, 0, 0, 0, &count);
  const Points points = Take(p, count);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[4], (tagPDPoint{499, 0}));

  // Too few values: nothing written.
  count = kUnsetCount;
  EXPECT_EQ(GetAdjMeasure({0, 0, 10, 10}, 8, adjust, 0, 0, 0, &count), nullptr);
  EXPECT_EQ(count, kUnsetCount);
}

// Both ends fall on (400, 400), so the line has length zero and gives the tick offsets no
// direction.
TEST(AdjMeasureTest, EndsThatMeetCollapseTheTicksWithoutDividing) {
  const float adjust[] = {0.4f, 0.4f, 0.4f, 0.4f, 0.1f, 0.05f, 0, 0.02f, 0.02f};
  uint32_t count = 0;
  tagPDPoint* p = GetAdjMeasure({0, 0, 1000, 1000}, 9, adjust, 0, 0, 0, &count);
  EXPECT_EQ(Take(p, count), (Points{{400, 400}, {400, 400}, {400, 400}, {400, 400}, {400, 400}, {400, 400}}));
}

TEST(AdjMeasureTest, HugeValuesDoNotWrap) {
  // Sides near the int32 ends: squares and products would wrap in 32 bits.
  const float adjust[] = {-1, 1, 1, -1, 1, 1, -1, 1, 1};
  uint32_t count = 0;
  const tagPDRect big{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  tagPDPoint* p = GetAdjMeasure(big, 9, adjust, 0, 0, 0, &count);
  const Points points = Take(p, count);
  ASSERT_EQ(points.size(), 6u);
  // The x would be -2^31 - (2^32 - 1), so it saturates at INT32_MIN.
  EXPECT_EQ(points[4], (tagPDPoint{INT32_MIN, INT32_MAX}));
  EXPECT_EQ(points[5], (tagPDPoint{INT32_MAX, INT32_MIN}));
}

}  // namespace
