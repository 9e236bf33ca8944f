#include <gtest/gtest.h>

#include <random>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::AllocCounter;
using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutlineWith;

using Case = adjtest::AdjustCase;

const Outline kRight = NoSize<GetAdjRightArrow>;
const Outline kLeft = NoSize<GetAdjLeftArrow>;
const Outline kUp = NoSize<GetAdjUpArrow>;
const Outline kDown = NoSize<GetAdjDownArrow>;
const Outline kLeftRight = NoSize<GetAdjLeftRightArrow>;
const Outline kUpDown = NoSize<GetAdjUpDownArrow>;
const Outline kQuad = NoSize<GetAdjQuadArrow>;

const tagPDRect kWide{0, 0, 1000, 600};
const tagPDRect kTall{0, 0, 600, 1000};

const Points kRightward{{0, 150},   {750, 150}, {750, 0}, {1000, 300},
                        {750, 600}, {750, 450}, {0, 450}};
const Points kLeftward{{0, 300},    {250, 0},   {250, 150}, {1000, 150},
                       {1000, 450}, {250, 450}, {250, 600}};
const Points kUpward{{300, 0},    {600, 250}, {450, 250}, {450, 1000},
                     {150, 1000}, {150, 250}, {0, 250}};
const Points kDownward{{150, 0},    {450, 0}, {450, 750}, {600, 750},
                       {300, 1000}, {0, 750}, {150, 750}};
const Points kLeftRightList{{0, 300},    {250, 0},   {250, 150}, {750, 150}, {750, 0},
                            {1000, 300}, {750, 600}, {750, 450}, {250, 450}, {250, 600}};

class BlockArrowTest : public testing::TestWithParam<Case> {};

TEST_P(BlockArrowTest, Vertices) { adjtest::ExpectCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockArrowTest,
    testing::Values(
        Case{"RightPlain", kRight, kWide, {0.75f, 0.25f}, 0, 0, kRightward},
        Case{"RightFlipH", kRight, kWide, {0.75f, 0.25f}, 1, 0, kLeftward},
        Case{"RightFlipVIgnored", kRight, kWide, {0.75f, 0.25f}, 0, 1, kRightward},
        Case{"RightBothFlips", kRight, kWide, {0.75f, 0.25f}, 1, 1, kLeftward},
        Case{"LeftPlain", kLeft, kWide, {0.25f, 0.25f}, 0, 0, kLeftward},
        Case{"LeftFlipH", kLeft, kWide, {0.25f, 0.25f}, 1, 0, kRightward},
        Case{"LeftFlipVIgnored", kLeft, kWide, {0.25f, 0.25f}, 0, 1, kLeftward},
        Case{"UpPlain", kUp, kTall, {0.25f, 0.25f}, 0, 0, kUpward},
        Case{"UpFlipV", kUp, kTall, {0.25f, 0.25f}, 0, 1, kDownward},
        Case{"UpFlipHIgnored", kUp, kTall, {0.25f, 0.25f}, 1, 0, kUpward},
        Case{"DownPlain", kDown, kTall, {0.75f, 0.25f}, 0, 0, kDownward},
        Case{"DownFlipV", kDown, kTall, {0.75f, 0.25f}, 0, 1, kUpward},
        Case{"DownFlipHIgnored", kDown, kTall, {0.75f, 0.25f}, 1, 0, kDownward},
        // The tip sits on the centre line halved toward minus infinity.
        Case{"RightOddHeight", kRight, {0, 0, 1000, 101}, {0.75f, 0.25f}, 0, 0, {{0, 25}, {750, 25},
             {750, 0}, {1000, 50}, {750, 101}, {750, 76}, {0, 76}}},
        Case{"RightInvertedHeight", kRight, {0, 10, 1000, 5}, {0.75f, 0.25f}, 0, 0, {{0, 9},
             {750, 9}, {750, 10}, {1000, 7}, {750, 5}, {750, 6}, {0, 6}}},
        // -1.5 rounds away from zero.
        Case{"RightNegative", kRight, {-3, -3, 0, 0}, {0.5f, 0.5f}, 0, 0, {{-3, -2}, {-2, -2},
             {-2, -3}, {0, -2}, {-2, 0}, {-2, -2}, {-3, -2}}},
        // 50 * 0.53f is just below 26.5; 50 * (1 - 0.53f) just above 23.5.
        Case{"RightSinglePrecision", kRight, {0, 0, 50, 10}, {0.53f, 0.25f}, 0, 0, {{0, 3}, {26, 3},
             {26, 0}, {50, 5}, {26, 10}, {26, 8}, {0, 8}}},
        Case{"RightSinglePrecisionFlipH", kRight, {0, 0, 50, 10}, {0.53f, 0.25f}, 1, 0, {{0, 5},
             {24, 0}, {24, 3}, {50, 3}, {50, 8}, {24, 8}, {24, 10}}},
        // The flipped head base is 2 (from 1.5), not the mirrored 1.
        Case{"RightFlipIsNotAMirror", kRight, {0, 0, 2, 2}, {0.25f, 0.25f}, 1, 0, {{0, 1}, {2, 0},
             {2, 1}, {2, 1}, {2, 2}, {2, 2}, {2, 2}}},
        Case{"RightFlipIsNotAMirrorPlain", kRight, {0, 0, 2, 2}, {0.25f, 0.25f}, 0, 0, {{0, 1},
             {1, 1}, {1, 0}, {2, 1}, {1, 2}, {1, 2}, {0, 2}}},
        Case{"RightEmpty", kRight, {7, 9, 7, 9}, {0.75f, 0.25f}, 1, 0, Points(7, {7, 9})},
        Case{"UpDownEmpty", kUpDown, {7, 9, 7, 9}, {0.25f, 0.25f}, 0, 0, Points(10, {7, 9})},
        Case{"QuadEmpty", kQuad, {7, 9, 7, 9}, {0.3f, 0.4f, 0.2f}, 0, 0, Points(24, {7, 9})},
        // Nothing clamps: the head base passes R, the tip stays on it.
        Case{"RightUnclamped", kRight, kWide, {1.25f, 0.25f}, 0, 0, {{0, 150}, {1250, 150},
             {1250, 0}, {1000, 300}, {1250, 600}, {1250, 450}, {0, 450}}},
        Case{"LeftRightPlain", kLeftRight, kWide, {0.25f, 0.25f}, 0, 0, kLeftRightList},
        Case{"LeftRightFlipH", kLeftRight, kWide, {0.25f, 0.25f}, 1, 0, kLeftRightList},
        Case{"LeftRightFlipV", kLeftRight, kWide, {0.25f, 0.25f}, 0, 1, kLeftRightList},
        Case{"LeftRightBothFlips", kLeftRight, kWide, {0.25f, 0.25f}, 1, 1, kLeftRightList},
        Case{"UpDownPlain", kUpDown, kTall, {0.25f, 0.25f}, 0, 0, {{300, 0}, {600, 250}, {450, 250},
             {450, 750}, {600, 750}, {300, 1000}, {0, 750}, {150, 750}, {150, 250}, {0, 250}}},
        Case{"UpDownBothFlips", kUpDown, kTall, {0.25f, 0.25f}, 1, 1, {{300, 0}, {600, 250},
             {450, 250}, {450, 750}, {600, 750}, {300, 1000}, {0, 750}, {150, 750}, {150, 250},
             {0, 250}}},
        Case{"QuadWide", kQuad, {0, 0, 2000, 1000}, {0.3f, 0.4f, 0.2f}, 0, 0, {{1000, 0},   
             {1400, 200}, {1200, 200}, {1200, 400}, {1600, 400}, {1600, 300}, {2000, 500}, 
             {1600, 700}, {1600, 600}, {1200, 600}, {1200, 800}, {1400, 800}, {1000, 1000},
             {600, 800},  {800, 800},  {800, 600},  {400, 600},  {400, 700}, {0, 500},    
             {400, 300},  {400, 400},  {800, 400},  {800, 200},  {600, 200}}},
        Case{"QuadWideFlipsIgnored", kQuad, {0, 0, 2000, 1000}, {0.3f, 0.4f, 0.2f}, 1, 1,
             {{1000, 0},    {1400, 200}, {1200, 200}, {1200, 400}, {1600, 400}, {1600, 300},
             {2000, 500},  {1600, 700}, {1600, 600}, {1200, 600}, {1200, 800}, {1400, 800},
             {1000, 1000}, {600, 800},  {800, 800},  {800, 600},  {400, 600},  {400, 700}, {0, 500},
             {400, 300},  {400, 400},  {800, 400},  {800, 200},  {600, 200}}},
        // Fewer values than read: nothing is read, nothing allocated.
        Case{"RightOneValue", kRight, kWide, {0.75f}, 0, 0, {}},
        Case{"QuadTwoValues", kQuad, kWide, {0.3f, 0.4f}, 0, 0, {}}),
    adjtest::AdjustCaseName);

TEST(BlockArrowTest, FailedAllocationKeepsTheCount) {
  const float adjust[] = {0.3f, 0.4f, 0.2f};
  const std::pair<Outline, uint32_t> fns[] = {
      {kRight, 7}, {kLeft, 7}, {kUp, 7}, {kDown, 7}, {kLeftRight, 10}, {kUpDown, 10}, {kQuad, 24}};
  for (const auto& [fn, expected] : fns) {
    AllocCounter allocs;
    allocs.Fail(true);
    uint32_t count = 0;
    EXPECT_EQ(fn(kWide, 3, adjust, 1, 1, &count, nullptr), nullptr);
    EXPECT_EQ(count, expected);
    EXPECT_EQ(allocs.calls(), 1u);
  }
}

// A flipped outline is the mirrored plain one up to one unit of rounding,
// for in-range rectangles and adjust values; the count and the single
// allocation do not depend on the flips.
struct MirrorCase {
  const char* name;
  Outline fn;
  uint32_t count;
  bool readsH, readsV;
};

class MirrorPropertyTest : public testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorPropertyTest, FlippedIsMirroredWithinOneUnit) {
  const MirrorCase& c = GetParam();
  std::mt19937 rng(61);
  std::uniform_int_distribution<int32_t> origin(-50000, 50000);
  std::uniform_int_distribution<int32_t> extent(1, 100000);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> half(0.0f, 0.5f);
  const uint8_t flips[3][2] = {{1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 500; ++i) {
    const int32_t l = origin(rng);
    const int32_t t = origin(rng);
    const tagPDRect rect{l, t, l + extent(rng), t + extent(rng)};
    // Head positions anywhere, shafts at most half across; the four-way
    // arrow's corners outside its shaft.
    std::vector<float> adjust{unit(rng), half(rng), unit(rng) * 0.5f};
    if (c.fn == kQuad) adjust[0] = adjust[1] * unit(rng);
    AllocCounter allocs;
    const Points plain = RunOutlineWith(c.fn, rect, adjust);
    ASSERT_EQ(plain.size(), c.count);
    for (const auto& f : flips) {
      SCOPED_TRACE(testing::Message() << "case " << i << " flips " << int(f[0]) << int(f[1]));
      const Points flipped = RunOutlineWith(c.fn, rect, adjust, f[0], f[1]);
      ASSERT_EQ(flipped.size(), c.count);
      const Points mirror =
          adjtest::Mirrored(plain, rect, c.readsH && f[0] != 0, c.readsV && f[1] != 0);
      EXPECT_TRUE(adjtest::EachNear(flipped, mirror));
      EXPECT_TRUE(adjtest::EachNear(mirror, flipped));
    }
    EXPECT_EQ(allocs.calls(), 4u);
  }
}

// The double and four-way arrows read no flip but are symmetric, so the
// mirror of their outline matches it too.
INSTANTIATE_TEST_SUITE_P(StraightArrows, MirrorPropertyTest,
                         testing::Values(MirrorCase{"Right", kRight, 7, true, false},
                                         MirrorCase{"Left", kLeft, 7, true, false},
                                         MirrorCase{"Up", kUp, 7, false, true},
                                         MirrorCase{"Down", kDown, 7, false, true},
                                         MirrorCase{"LeftRight", kLeftRight, 10, true, true},
                                         MirrorCase{"UpDown", kUpDown, 10, true, true},
                                         MirrorCase{"Quad", kQuad, 24, true, true}),
                         [](const testing::TestParamInfo<MirrorCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
