/*
 * Takes one pass-through unit through its states: rendering is refused before Initialize and for
 * too long a slice, then hands on what the input callback supplies.
 */
#include "platform/audio/effect_unit.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::audio {
namespace {

TEST(PassThroughEffectUnitTest, RendersItsInputIntoTheOutput) {
  PassThroughEffectUnit unit;
  std::vector<float> l = {0.1f, 0.2f}, r = {-0.1f, -0.2f};
  ASSERT_EQ(unit.SetInputCallback([&](uint32_t, uint32_t, AudioBufferList& io) {
    // The callback lends the test's own vectors instead of filling io's memory; 8 is the bytes of
    // two mono floats.
    io.mBuffers[0] = AudioBuffer{1, 8, l.data()};
    io.mBuffers[1] = AudioBuffer{1, 8, r.data()};
    return 0;
  }), 0);
  std::vector<float> ol(2), orr(2);
  AudioBufferList out;
  out.mNumberBuffers = 2;
  out.mBuffers[0] = AudioBuffer{1, 8, ol.data()};
  out.mBuffers[1] = AudioBuffer{1, 8, orr.data()};
  EXPECT_EQ(unit.Render(0, 2, out), kUnitErrUninitialized);
  unit.SetMaximumFramesPerSlice(2);
  unit.SetBypass(true);
  ASSERT_EQ(unit.Initialize(), 0);
  // Three frames against the maximum of two set above.
  EXPECT_EQ(unit.Render(0, 3, out), kUnitErrTooManyFrames);
  ASSERT_EQ(unit.Render(0, 2, out), 0);
  EXPECT_EQ(ol, l);
  EXPECT_EQ(orr, r);
  // An output naming no memory is pointed at the input.
  AudioBufferList bare;
  bare.mNumberBuffers = 2;
  ASSERT_EQ(unit.Render(0, 2, bare), 0);
  // Comparing pointers, not samples, shows the input's memory itself is handed out, with no copy
  // made.
  EXPECT_EQ(bare.mBuffers[1].mData, r.data());
  EXPECT_EQ(unit.Latency(), 0);
  EXPECT_EQ(unit.TailTime(), 0);
  EXPECT_EQ(unit.ChannelLayoutSize(UnitScope::kInput), 32u);
  EXPECT_EQ(unit.ChannelLayoutSize(UnitScope::kGlobal), 0u);
}

}  // namespace
}  // namespace platform::audio
