/*
 * Drives GetAdjPolygon, which selects an outline by shape code and returns an allocated point
 * array together with its length. kCounts is the shared reference: a code listed there must yield
 * exactly that many points, and a code absent from it must return null without allocating or
 * touching the count. The tests vary one condition at a time, such as flips, missing adjust
 * values, a reference size, a failed allocation or a degenerate rectangle. The caller owns the
 * returned block, so tests that do not hand it to Take release it with PDFreeMem.
 */
#include <cstring>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::AllocCounter;
using adjtest::Points;
using adjtest::Take;

// Every code of the dispatch table with the number of points it yields.
const std::map<int, uint32_t> kCounts = {
    {2, 4},   {3, 4},   {4, 4},   {6, 8},   {7, 3},   {8, 3},   {10, 6},  {11, 12}, {12, 5},
    {22, 11}, {33, 7},  {34, 7},  {35, 7},  {36, 7},  {37, 10}, {38, 10}, {39, 24}, {40, 17},
    {43, 12}, {44, 9},  {50, 8},  {51, 5},  {52, 6},  {53, 11}, {54, 11}, {55, 11}, {56, 11},
    {57, 18}, {58, 18}, {59, 32}, {63, 4},  {64, 4},  {70, 6},  {71, 4},  {72, 4},  {74, 5},
    {75, 5},  {79, 6},  {81, 3},  {82, 3},  {89, 24}, {90, 28}, {91, 8},  {92, 10}, {93, 16},
    {94, 32}, {95, 48}, {96, 64}, {105, 7},
};

// The box is 4000 by 2000 and lies off the origin, so a forgotten left or top offset or a swapped
// side changes the points.
const tagPDRect kBox{1000, 2000, 5000, 4000};
// All eight values differ, so reading the wrong one can change an outline.
const float kAdjust[8] = {0.25f, 0.3f, 0.2f, 0.4f, 0.1f, 0.15f, 0.35f, 0.05f};
constexpr uint32_t kUntouched = 0xDEADBEEFu;

bool Built(int code) { return kCounts.count(code) != 0; }

TEST(AdjPolygonTest, EveryCodeStoresItsCountWithOneAllocation) {
  const uint8_t flips[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code <= 255; ++code) {
    for (const auto& f : flips) {
      SCOPED_TRACE(testing::Message() << "code " << code << " flips " << int(f[0]) << int(f[1]));
      AllocCounter allocs;
      uint32_t count = kUntouched;
      tagPDPoint* p = GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, f[0], f[1], &count, nullptr);
      if (Built(code)) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(count, kCounts.at(code));
        EXPECT_EQ(allocs.calls(), 1u);
        // A point is two 32-bit integers, 8 bytes, so the 64 points of code 96 need one block of
        // 512 bytes.
        EXPECT_EQ(allocs.lastSize(), 8u * kCounts.at(code));
        PDFreeMem(p);
      } else {
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(count, kUntouched);
        EXPECT_EQ(allocs.calls(), 0u);
      }
    }
  }
}

// The count is written even when the allocation fails, so a caller has to test the pointer; a
// non-zero count does not prove that there are points.
TEST(AdjPolygonTest, FailedAllocationAnswersNullWithTheCountStored) {
  for (const auto& [code, expected] : kCounts) {
    if (!Built(code)) continue;
    SCOPED_TRACE(code);
    AllocCounter allocs;
    allocs.Fail(true);
    uint32_t count = kUntouched;
    EXPECT_EQ(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 0, 0, &count, nullptr), nullptr);
    EXPECT_EQ(count, expected);
    EXPECT_EQ(allocs.calls(), 1u);
  }
}

// 2 and 0x80 have their lowest bit clear, so neither a comparison with 1 nor a test of that bit
// would pass here.
TEST(AdjPolygonTest, AnyNonZeroFlipByteActsLikeOne) {
  for (const auto& [code, expected] : kCounts) {
    if (!Built(code)) continue;
    SCOPED_TRACE(code);
    uint32_t count = 0;
    for (uint8_t h : {uint8_t(1), uint8_t(2), uint8_t(0x80), uint8_t(0xFF)}) {
      EXPECT_EQ(Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, h, 0xFF, &count, nullptr),
                     count),
                Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 1, 1, &count, nullptr), count));
      EXPECT_EQ(Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, h, 0, &count, nullptr), count),
                Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 1, 0, &count, nullptr), count));
      EXPECT_EQ(Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 0, h, &count, nullptr), count),
                Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 0, 1, &count, nullptr), count));
    }
  }
}

// The shapes that read adjust values read nothing without them; the others
// do not need any.
TEST(AdjPolygonTest, MissingAdjustValuesReadNothing) {
  // Codes that need at least one adjust value. Without it they must refuse before allocating, and
  // the count keeps its marker. A code that starts or stops using adjust values has to be moved in
  // or out of this set.
  const std::set<int> readsA0 = {2, 3, 6, 7, 10, 11, 33, 34, 35, 36, 37, 38, 39,
                                 40, 43, 44, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                                 91, 93, 94, 95, 96, 105};
  for (const auto& [code, expected] : kCounts) {
    if (!Built(code)) continue;
    SCOPED_TRACE(code);
    // Each of the two signs of missing values, a null array and a count of 0, has to be enough on
    // its own.
    for (const float* adjust : {static_cast<const float*>(nullptr), kAdjust}) {
      AllocCounter allocs;
      uint32_t count = kUntouched;
      // A count of 0 with a real array: nothing may be read from it either.
      tagPDPoint* p = GetAdjPolygon(uint8_t(code), kBox, 0, adjust, 0, 0, &count, nullptr);
      if (readsA0.count(code) != 0) {
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(count, kUntouched);
        EXPECT_EQ(allocs.calls(), 0u);
      } else {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(count, expected);
        uint32_t withValues = 0;
        EXPECT_EQ(Take(p, count),
                  Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 0, 0, &withValues, nullptr),
                       withValues));
      }
    }
  }
}

TEST(AdjPolygonTest, SizeReachesOnlyTheShapesThatTakeOne) {
  // The size is 1:2 while the box is 2:1, so a shape that scales through it gets different
  // stretches in x and y, and its points move.
  const tagSIZE size{400, 800};
  for (const auto& [code, expected] : kCounts) {
    if (!Built(code)) continue;
    SCOPED_TRACE(code);
    uint32_t count = 0;
    const Points without =
        Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 0, 0, &count, nullptr), count);
    const Points with =
        Take(GetAdjPolygon(uint8_t(code), kBox, 8, kAdjust, 0, 0, &count, &size), count);
    if (code == 6 || code == 11 || code == 91) {
      EXPECT_NE(with, without);
    } else {
      EXPECT_EQ(with, without);
    }
  }
  EXPECT_EQ(size.cx, 400);
  EXPECT_EQ(size.cy, 800);
}

TEST(AdjPolygonTest, DegenerateRectanglesKeepTheFullCount) {
  // In turn: a single point, no width, left greater than right, and top greater than bottom. None
  // of them may shorten the outline or make the call fail.
  const tagPDRect boxes[] = {{5, 5, 5, 5}, {0, 0, 0, 100}, {100, 0, 0, 50}, {0, 50, 100, 0}};
  for (const tagPDRect& box : boxes) {
    for (const auto& [code, expected] : kCounts) {
      if (!Built(code)) continue;
      uint32_t count = 0;
      tagPDPoint* p = GetAdjPolygon(uint8_t(code), box, 8, kAdjust, 0, 0, &count, nullptr);
      ASSERT_NE(p, nullptr) << code;
      EXPECT_EQ(count, expected) << code;
      PDFreeMem(p);
    }
  }
}

// The returned block as bytes: x then y of each point, 32-bit little-endian,
// no closing repeat of the first point.
TEST(AdjPolygonTest, PointArrayLayout) {
  // The side 5 halves down to 2, so the top vertex is (2, 0) and the left one (0, 2).
  uint32_t count = 0;
  tagPDPoint* p = GetAdjPolygon(4, tagPDRect{0, 0, 5, 5}, 0, nullptr, 0, 0, &count, nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(count, 4u);
  const uint8_t expected[32] = {
      0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // (2, 0)
      0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (0, 2)
      0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,  // (2, 5)
      0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // (5, 2)
  };
  EXPECT_EQ(std::memcmp(p, expected, sizeof(expected)), 0);
  PDFreeMem(p);

  // The half side is added to the left edge, -5 + 2 = -3, which is FD FF FF FF in two's
  // complement. Only the first point is compared.
  p = GetAdjPolygon(4, tagPDRect{-5, -5, 0, 0}, 0, nullptr, 0, 0, &count, nullptr);
  ASSERT_NE(p, nullptr);
  const uint8_t negative[8] = {0xFD, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF};  // (-3, -5)
  EXPECT_EQ(std::memcmp(p, negative, sizeof(negative)), 0);
  PDFreeMem(p);
}

}  // namespace
