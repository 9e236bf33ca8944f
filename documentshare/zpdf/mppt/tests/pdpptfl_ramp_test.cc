/*
 * Checks how colour ramps are filled from two colours, from numbered presets, from segment lists
 * and from an older record with a single shade value. The tests pass a colour array and a
 * transparency array to each function and compare the entries with values worked out by hand in
 * 24.8 fixed point. Entry i holds the colour after i + 1 steps, so the start colour itself is not
 * stored. A call returns 1 when it fills the arrays and 0 when it refuses. Most tests use arrays
 * with guard entries, while one uses heap blocks of the exact size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"

namespace pdpptwin {
namespace {

// Tests read an entry that still equals this as unwritten, so it must differ from the colours the
// tested calls produce.
constexpr tagPDColor kMarker{1, 2, 3};
// Lies outside the 0 to 1 range of the transparencies passed in, and is exact in float, so
// comparing with == is reliable.
constexpr float kRampMarker = -7.0f;

bool Eq(tagPDColor a, tagPDColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// Arrays with a guard entry on each side, pre-filled with markers.
struct Ramp {
  // In the initialisers n is the parameter, not the member. Members are set in declaration order,
  // so the member n has no value yet when the vectors are sized.
  explicit Ramp(size_t n) : colors(n + 2, kMarker), ramp(n + 2, kRampMarker), n(n) {}
  // Index 0 here is element 1 of the vector, so a write at index -1 or n lands on a guard, where
  // GuardsIntact() finds it.
  tagPDColor* c() { return colors.data() + 1; }
  float* t() { return ramp.data() + 1; }
  tagPDColor at(size_t i) const { return colors[i + 1]; }
  float tr(size_t i) const { return ramp[i + 1]; }
  bool GuardsIntact() const {
    return Eq(colors.front(), kMarker) && Eq(colors.back(), kMarker) && ramp.front() == kRampMarker &&
           ramp.back() == kRampMarker;
  }
  std::vector<tagPDColor> colors;
  std::vector<float> ramp;
  size_t n;
};

tagPDPptGradientFillEx TwoColours(uint32_t c1, uint32_t c2, float t1 = 0, float t2 = 0) {
  tagPDPptGradientFillEx f{};
  f.gradientKind = 2;
  f.color1 = c1;
  f.color2 = c2;
  f.transparency1 = t1;
  f.transparency2 = t2;
  return f;
}

TEST(GradientRamp, BlackToWhiteNeverWritesTheStartColour) {
  Ramp r(4);
  const tagPDPptGradientFillEx f = TwoColours(0x000000, 0xFFFFFF, 0.0f, 1.0f);
  ASSERT_EQ(RepairGradientData(r.c(), r.t(), 4, &f), 1);
  // One step is 255 x 256 / 4 = 16320. Shifted down by 8, the running sums 16320, 32640, 48960 and
  // 65280 give these values.
  const int expect[4] = {63, 127, 191, 255};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Eq(r.at(i), tagPDColor{uint8_t(expect[i]), uint8_t(expect[i]), uint8_t(expect[i])})) << i;
  }
  // Transparency lags one step behind colour: entry i is i / 4 of the way, so the end value 1 is
  // not reached.
  const float ramp[4] = {0.0f, 0.25f, 0.5f, 0.75f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r.tr(i), ramp[i]) << i;
  EXPECT_TRUE(r.GuardsIntact());
}

TEST(GradientRamp, NegativeDeltaRoundsDown) {
  Ramp r(3);
  const tagPDPresetFillData seg{{100, 0, 0}, -100, 0, 0, 1.0f};
  ASSERT_EQ(RepairPresetData(r.c(), r.t(), 3, 0, 0, &seg, 1), 1);
  // The step is -25600 / 3 = -8533. The shift rounds towards minus infinity: -8533 >> 8 is -34,
  // which gives 66. After three steps -25599 >> 8 is -100, which gives 0. Rounding towards zero
  // would leave 67, 34 and 1.
  EXPECT_EQ(r.at(0).red, 66);
  EXPECT_EQ(r.at(1).red, 33);
  EXPECT_EQ(r.at(2).red, 0);
}

TEST(GradientRamp, ValuesWrapModulo256) {
  Ramp r(2);
  const tagPDPresetFillData seg{{200, 0, 0}, 100, 0, 0, 1.0f};
  ASSERT_EQ(RepairPresetData(r.c(), r.t(), 2, 0, 0, &seg, 1), 1);
  EXPECT_EQ(r.at(0).red, 250);
  // The sum 300 is not clamped to 255; its low byte, 44, is stored.
  EXPECT_EQ(r.at(1).red, (200 + 100) & 0xFF);
}

TEST(GradientRamp, CountBelowOneWritesOneEntry) {
  for (long count : {0L, -5L}) {
    Ramp r(1);
    const tagPDPresetFillData seg{{0, 0, 0}, 10, 20, 30, 1.0f};
    ASSERT_EQ(RepairPresetData(r.c(), r.t(), count, 0.5f, 1.0f, &seg, 1), 1);
    // A single entry takes the whole difference in one step, so it holds the end colour but still
    // the start transparency.
    EXPECT_TRUE(Eq(r.at(0), tagPDColor{10, 20, 30}));
    EXPECT_FLOAT_EQ(r.tr(0), 0.5f);
    EXPECT_TRUE(r.GuardsIntact());
  }
}

TEST(GradientRamp, Preset1AtTenTakesLastColourInTheUnreachedEntry) {
  Ramp r(10);
  ASSERT_EQ(RepairPresetFillData(r.c(), r.t(), 10, 0, 0, 1), 1);
  // Segments of 3, 5 and 1 steps: entry 2 ends segment 1, entry 7 segment 2.
  EXPECT_TRUE(Eq(r.at(2), tagPDColor{102, 0, 139}));
  EXPECT_TRUE(Eq(r.at(7), tagPDColor{254, 0, 0}));  // 102 + (5 x 7833 >> 8)
  EXPECT_TRUE(Eq(r.at(8), tagPDColor{255, 128, 0}));
  // The 3 + 5 + 1 = 9 steps fill entries 0 to 8, so no step reaches entry 9.
  EXPECT_TRUE(Eq(r.at(9), r.at(8)));
  EXPECT_EQ(r.at(0).red, 34);  // one step of 102 / 3
}

TEST(GradientRamp, Preset15OverflowsIntoTheLastEntry) {
  Ramp r(100);
  ASSERT_EQ(RepairPresetFillData(r.c(), r.t(), 100, 0, 0, 15), 1);
  EXPECT_TRUE(Eq(r.at(99), tagPDColor{107, 52, 16}));
  EXPECT_TRUE(Eq(r.at(0), tagPDColor{215, 174, 155}));  // first step of the first segment
  // The last entry is written right next to the back guard, so a step too many would show here.
  EXPECT_TRUE(r.GuardsIntact());
}

TEST(GradientRamp, RefusalsWriteNothing) {
  // These are the numbers on either side of the accepted range 1 to 24.
  for (unsigned long preset : {0UL, 25UL}) {
    Ramp r(4);
    EXPECT_EQ(RepairPresetFillData(r.c(), r.t(), 4, 0, 1, preset), 0);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_TRUE(Eq(r.at(i), kMarker));
      EXPECT_EQ(r.tr(i), kRampMarker);
    }
  }
  Ramp r(4);
  tagPDPptGradientFillEx f = TwoColours(0, 0xFFFFFF);
  // The rest of the record is as kind 2 takes it, so the kind alone causes the refusal.
  f.gradientKind = 4;
  EXPECT_EQ(RepairGradientData(r.c(), r.t(), 4, &f), 0);
  EXPECT_EQ(RepairPresetData(nullptr, r.t(), 4, 0, 0, nullptr, 0), 0);
  EXPECT_TRUE(Eq(r.at(0), kMarker));
}

// Every preset at small and large counts stays inside arrays of exactly
// count entries (the sanitizer sees any write past them) and leaves no
// entry unset.
TEST(GradientRamp, EveryPresetFillsEveryEntry) {
  for (unsigned long preset = 1; preset <= 24; ++preset) {
    for (unsigned long count : {1UL, 2UL, 7UL, 1000UL}) {
      std::unique_ptr<tagPDColor[]> colors(new tagPDColor[count]);
      std::unique_ptr<float[]> ramp(new float[count]);
      std::fill_n(colors.get(), count, kMarker);
      std::fill_n(ramp.get(), count, kRampMarker);
      ASSERT_EQ(RepairPresetFillData(colors.get(), ramp.get(), count, 0, 1, preset), 1);
      for (size_t i = 0; i < count; ++i) {
        ASSERT_NE(ramp[i], kRampMarker) << preset << " " << count << " " << i;
        // The marker is no preset colour: an unchanged entry was never set.
        ASSERT_FALSE(Eq(colors[i], kMarker)) << preset << " " << count << " " << i;
      }
    }
  }
}

TEST(GradientRamp, PresetEndColours) {
  struct Case {
    unsigned long preset;
    tagPDColor last;
  } cases[] = {
      // 630 steps of 57, 28 and -2 (24.8): 107 + 140, 166 + 68, 255 - 5.
      {4, {247, 234, 250}},
      // 310 steps of -169, -127 and 210: 255 - 205, 255 - 154, 0 + 254.
      {17, {50, 101, 254}},
      {21, {132, 130, 132}},
  };
  // The last entry shows the colour after all the steps, and for preset 4 those are 630 steps in a
  // ramp of 600 entries.
  for (const Case& c : cases) {
    Ramp r(600);
    ASSERT_EQ(RepairPresetFillData(r.c(), r.t(), 600, 0, 0, c.preset), 1);
    const tagPDColor got = r.at(599);
    EXPECT_TRUE(Eq(got, c.last)) << c.preset << ": " << int(got.red) << " " << int(got.green) << " "
                                 << int(got.blue);
  }
}

TEST(GradientRamp, OldRecordShades) {
  // A shade of 0.5 keeps color1, lower values move it towards black and higher ones towards white.
  // For 0.75, half the distance to white is added: 100 + 155 / 2 = 177 after truncation.
  struct Case {
    float shade;
    tagPDColor end;
  } cases[] = {
      {0.5f, {100, 50, 200}},
      {0.0f, {0, 0, 0}},
      {1.0f, {255, 255, 255}},
      {0.75f, {177, 152, 227}},
      // Degrees far outside 0..1 saturate.
      {4e32f, {255, 255, 255}},
      {-4e32f, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    tagPDPptGradientFill f{};
    f.gradientKind = 1;
    // Red sits in the lowest byte, then green, then blue.
    f.color1 = 100 | (50 << 8) | (200 << 16);
    f.degree = c.shade;
    // With one entry the ramp holds just the end colour, which is what the shade sets.
    Ramp r(1);
    ASSERT_EQ(RepairOldVersonGradientData(r.c(), r.t(), 1, &f), 1);
    EXPECT_TRUE(Eq(r.at(0), c.end)) << c.shade << ": " << int(r.at(0).red) << " " << int(r.at(0).green)
                                    << " " << int(r.at(0).blue);
    EXPECT_EQ(r.tr(0), 0.0f);
  }
  // s = 0.5 keeps color1 in every entry.
  tagPDPptGradientFill f{};
  f.gradientKind = 1;
  f.color1 = 0x204060;
  f.degree = 0.5f;
  Ramp r(5);
  ASSERT_EQ(RepairOldVersonGradientData(r.c(), r.t(), 5, &f), 1);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(Eq(r.at(i), tagPDColor{0x60, 0x40, 0x20})) << i;
}

TEST(GradientRamp, OldRecordRampIsZeroAndKindsRoute) {
  tagPDPptGradientFill f{};
  f.gradientKind = 2;
  f.color1 = 0x0000FF;
  f.color2 = 0xFF0000;
  Ramp r(2);
  ASSERT_EQ(RepairOldVersonGradientData(r.c(), r.t(), 2, &f), 1);
  // The second of two steps lands on color2, whose high byte is blue.
  EXPECT_TRUE(Eq(r.at(1), tagPDColor{0, 0, 255}));
  EXPECT_EQ(r.tr(0), 0.0f);
  EXPECT_EQ(r.tr(1), 0.0f);
  f.gradientKind = 3;
  // Kind 3 takes the preset path, so a preset number out of range must make the old record fail
  // too.
  f.preset = 26;
  EXPECT_EQ(RepairOldVersonGradientData(r.c(), r.t(), 2, &f), 0);
  f.gradientKind = 0;
  EXPECT_EQ(RepairOldVersonGradientData(r.c(), r.t(), 2, &f), 0);
}

}  // namespace
}  // namespace pdpptwin
