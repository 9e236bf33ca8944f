/*
 * Checks fourteen arrow and arrow callout outlines for mirror symmetry on random rectangles and
 * adjust values. Each case computes the unflipped outline, then runs the three flip combinations
 * on the same input and compares them with the mirrored plain points. The table at the end gives,
 * per shape, the function, its vertex count and the axes whose flip it reads. Only symmetry,
 * counts and allocations are tested here, not absolute positions.
 */
#include <random>

#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/pdpptasp/tests/adj_test_support.h"

namespace {

using adjtest::AllocCounter;
using adjtest::NoSize;
using adjtest::Outline;
using adjtest::Points;
using adjtest::RunOutlineWith;

// A flipped outline is the mirrored plain one up to one unit of rounding,
// for in-range rectangles and adjust values; the count and the single
// allocation do not depend on the flips. Shapes that read no flip along an
// axis are symmetric about it, so their mirror matches them too.
struct MirrorCase {
  const char* name;
  Outline fn;
  uint32_t count;
  bool readsH, readsV;
  bool cornersInsideShaft;  // the four-way arrow: a0 <= a1
};

class MirrorPropertyTest : public testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorPropertyTest, FlippedIsMirroredWithinOneUnit) {
  const MirrorCase& c = GetParam();
  // The fixed seed repeats the same engine sequence on every run, and braced lists evaluate left
  // to right, so moving a draw below changes the cases.
  std::mt19937 rng(61);
  std::uniform_int_distribution<int32_t> origin(-50000, 50000);
  // At least 1, so no rectangle is empty; the far edges reach up to 150000, outside 16 bits.
  std::uniform_int_distribution<int32_t> extent(1, 100000);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> half(0.0f, 0.5f);
  const uint8_t flips[3][2] = {{1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 500; ++i) {
    const int32_t l = origin(rng);
    const int32_t t = origin(rng);
    const tagPDRect rect{l, t, l + extent(rng), t + extent(rng)};
    std::vector<float> adjust{unit(rng), half(rng), unit(rng) * 0.5f, half(rng)};
    // Scaling a1 by a factor between 0 and 1 keeps a0 <= a1: a1 = 0.4 and a draw of 0.5 give 0.2.
    if (c.cornersInsideShaft) adjust[0] = adjust[1] * unit(rng);
    AllocCounter allocs;
    const Points plain = RunOutlineWith(c.fn, rect, adjust);
    ASSERT_EQ(plain.size(), c.count);
    for (const auto& f : flips) {
      SCOPED_TRACE(testing::Message() << "case " << i << " flips " << int(f[0]) << int(f[1]));
      const Points flipped = RunOutlineWith(c.fn, rect, adjust, f[0], f[1]);
      ASSERT_EQ(flipped.size(), c.count);
      // A flip the shape does not read is masked out, so RightArrow under a vertical flip must
      // match its plain outline.
      const Points mirror =
          adjtest::Mirrored(plain, rect, c.readsH && f[0] != 0, c.readsV && f[1] != 0);
      EXPECT_TRUE(adjtest::EachNear(flipped, mirror));
      EXPECT_TRUE(adjtest::EachNear(mirror, flipped));
    }
    // One block for the plain run and one for each of the three flips.
    EXPECT_EQ(allocs.calls(), 4u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, MirrorPropertyTest,
    testing::Values(
        MirrorCase{"RightArrow", NoSize<GetAdjRightArrow>, 7, true, false, false},
        MirrorCase{"LeftArrow", NoSize<GetAdjLeftArrow>, 7, true, false, false},
        MirrorCase{"UpArrow", NoSize<GetAdjUpArrow>, 7, false, true, false},
        MirrorCase{"DownArrow", NoSize<GetAdjDownArrow>, 7, false, true, false},
        MirrorCase{"LeftRightArrow", NoSize<GetAdjLeftRightArrow>, 10, true, true, false},
        MirrorCase{"UpDownArrow", NoSize<GetAdjUpDownArrow>, 10, true, true, false},
        MirrorCase{"QuadArrow", NoSize<GetAdjQuadArrow>, 24, true, true, true},
        MirrorCase{"RightCallout", NoSize<GetAdjRightArrowCallout>, 11, true, false, false},
        MirrorCase{"LeftCallout", NoSize<GetAdjLeftArrowCallout>, 11, true, false, false},
        MirrorCase{"UpCallout", NoSize<GetAdjUpArrowCallout>, 11, false, true, false},
        MirrorCase{"DownCallout", NoSize<GetAdjDownArrowCallout>, 11, false, true, false},
        MirrorCase{"LeftRightCallout", NoSize<GetAdjLeftRightArrowCallout>, 18, true, true, false},
        MirrorCase{"UpDownCallout", NoSize<GetAdjUpDownArrowCallout>, 18, true, true, false},
        MirrorCase{"QuadCallout", NoSize<GetAdjQuadArrowCallout>, 32, true, true, false}),
    [](const testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

}  // namespace
