#include "video/SvcClientEngine/vlx_key_frame_gate.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyFrameGateTest, OneKeyFrameEveryFiveHundredMilliseconds) {
  struct Step {
    uint32_t now;
    bool allowed;
  } steps[] = {
      {0, true},  // a first request at time 0 is not mistaken for "none yet"
      {1, false},   {499, false}, {500, true}, {700, false}, {999, false}, {1000, true},
      // The clock wraps at 2^32 ms.
      {0xFFFFFF00u, true}, {0x00000010u, false}, {0x000000F4u, true},
  };
  CVlxKeyFrameGate gate;
  for (const Step& s : steps) EXPECT_EQ(gate.Allow(s.now), s.allowed) << s.now;
  gate.Reset();
  EXPECT_TRUE(gate.Allow(0x000000F5u));
}

}  // namespace
