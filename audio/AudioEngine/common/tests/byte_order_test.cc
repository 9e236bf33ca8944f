/*
 * Checks that byte reversal works in place for one to four bytes, odd counts included, and that
 * the 16- and 32-bit conversions swap bytes, as the expected values assume a little-endian host.
 */
#include "audio/AudioEngine/common/tnd_ae_byte_order.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ByteOrderTest, SwapStreamingReversesInPlace) {
  struct Case {
    std::vector<unsigned char> in, out;
  } cases[] = {
      {{0x01}, {0x01}},
      {{0x01, 0x02}, {0x02, 0x01}},
      {{0x01, 0x02, 0x03, 0x04}, {0x04, 0x03, 0x02, 0x01}},
      {{0x01, 0x02, 0x03}, {0x03, 0x02, 0x01}},
  };
  for (Case& c : cases) {
    swap_streaming(c.in.data(), static_cast<int>(c.in.size()));
    EXPECT_EQ(c.in, c.out);
  }
  // A zero or negative count or a null buffer must return without touching memory.
  unsigned char keep[2] = {1, 2};
  swap_streaming(keep, 0);
  swap_streaming(keep, -4);
  swap_streaming(nullptr, 4);
  EXPECT_EQ(keep[0], 1);
}

TEST(ByteOrderTest, LongAndShortSwap) {
  EXPECT_EQ(net_to_host_long_streaming(0x01020304u), 0x04030201u);
  EXPECT_EQ(host_to_net_long_streaming(0x04030201u), 0x01020304u);
  EXPECT_EQ(net_to_host_short_streaming(0x1234), 0x3412);
  EXPECT_EQ(host_to_net_short_streaming(0x3412), 0x1234);
  EXPECT_EQ(net_to_host_short_streaming(net_to_host_short_streaming(0xBEEF)), 0xBEEF);
}
