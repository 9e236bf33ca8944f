/*
 * Checks the helpers below the RTP classes: byte order, XOR of buffers, random numbers, aligned
 * allocation and time arithmetic. The XOR and allocation tests run over lists of sizes around the
 * 8- and 16-octet steps, where block-wise code tends to go wrong. The random generator keeps
 * process-wide state, so its test resets it first.
 */
#include "video/rtp/vlx_rtp_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "rtp/platform/rtp_time.h"

namespace {

// The expected values hold on a little-endian host, where network order means reversing the
// octets.
TEST(VlxRtpByteOrder, ReversesOnThisHost) {
  EXPECT_EQ(vlx_host_to_net_short(0x1234), 0x3412);
  EXPECT_EQ(vlx_net_to_host_short(0x3412), 0x1234);
  const unsigned char in[4] = {0x11, 0x22, 0x33, 0x44};
  unsigned int v;
  std::memcpy(&v, in, 4);
  const unsigned int swapped = vlx_host_to_net_long(v);
  unsigned char out[4];
  std::memcpy(out, &swapped, 4);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(vlx_net_to_host_long(swapped), v);
  unsigned char three[3] = {1, 2, 3};
  vlx_swap(three, 3);
  EXPECT_EQ(std::vector<unsigned char>(three, three + 3), (std::vector<unsigned char>{3, 2, 1}));
}

TEST(VlxRtpXor, ByteWiseAndNothingAtOrPastLen) {
  for (int len : {1, 7, 8, 9, 15, 16, 17, 1600}) {
    // Eight guard octets of 0xEE follow the result, so a write that runs on in whole words past
    // the length is caught.
    std::vector<unsigned char> a(len + 8), b(len + 8), dst(len + 8, 0xEE);
    for (int i = 0; i < len + 8; ++i) {
      a[i] = static_cast<unsigned char>(i * 7 + 1);
      b[i] = static_cast<unsigned char>(i * 13 + 5);
    }
    deployXorProcess(dst.data(), a.data(), b.data(), len);
    for (int i = 0; i < len; ++i) ASSERT_EQ(dst[i], a[i] ^ b[i]) << len << " at " << i;
    for (int i = len; i < len + 8; ++i) ASSERT_EQ(dst[i], 0xEE) << len << " touched " << i;
    // In place over one operand.
    std::vector<unsigned char> copy = a;
    deployXorProcess(copy.data(), copy.data(), b.data(), len);
    for (int i = 0; i < len; ++i) ASSERT_EQ(copy[i], a[i] ^ b[i]);
    EXPECT_EQ(copy[len], a[len]);
  }
  unsigned char x[4] = {1, 2, 3, 4}, y[4] = {9, 9, 9, 9};
  // A zero or negative length must do nothing.
  deployXorProcess(x, x, y, 0);
  deployXorProcess(x, x, y, -3);
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(x[3], 4);
}

TEST(VlxRtpRandom, NeverZeroAndSeededOnce) {
  vlx_rtp_reset_random_for_testing();
  for (int i = 0; i < 20000; ++i) ASSERT_NE(random32(), 0);
  EXPECT_EQ(vlx_rtp_random_seeds_for_testing(), 1);
}

TEST(VlxRtpMalloc, AlignmentContract) {
  for (unsigned len : {0u, 1u, 100u, 1300u, 1600u}) {
    // Length 0 still gives an aligned, non-null block that has to be freed.
    auto* r = static_cast<unsigned char*>(vlx_malloc(len));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 16, 0u) << len;
    std::memset(r, 0x5A, len);  // the whole block is usable
    vlx_free(r);
    for (unsigned offset : {0u, 1u, 7u, 20u, 40u, 63u}) {
      auto* q = static_cast<unsigned char*>(vlx_malloc1(len, offset));
      ASSERT_NE(q, nullptr);
      // It is the address plus the offset that is aligned, not the address: with offset 20 the
      // block starts 12 past a multiple of 16. The same free call takes blocks of both kinds.
      EXPECT_EQ((reinterpret_cast<uintptr_t>(q) + offset) % 16, 0u) << len << "+" << offset;
      std::memset(q, 0xA5, len);
      vlx_free(q);
    }
  }
  auto* r = static_cast<unsigned char*>(vlx_malloc1(100, 20));
  EXPECT_EQ((reinterpret_cast<uintptr_t>(r) + 20) % 16, 0u);
  vlx_free(r);
  vlx_free(nullptr);
}

TEST(VlxRtpTime, StepsAndSeekReturnTheirObject) {
  _time_t t(10, 999999);
  // The operators change the object itself and return it, so t + 1.0 moves t. The step is in
  // microseconds: 10 s 999999 + 1 carries to 11 s 0.
  _time_t& same = t + 1.0;
  EXPECT_EQ(&same, &t);
  EXPECT_EQ(t.getsecond(), 11u);
  EXPECT_EQ(t.getusecond(), 0u);
  // 100 - 200 borrows a second: 9 s and 999900.
  EXPECT_EQ(&(t.set_by_sec_usec(10, 100) - 200.0), &t);
  EXPECT_EQ(t.getsecond(), 9u);
  EXPECT_EQ(t.getusecond(), 999900u);
  EXPECT_TRUE(_time_t(5, 1500000) == _time_t(6, 500000));
  EXPECT_FALSE(_time_t(5, 1500000) < _time_t(6, 500000));
  // The fraction is in units of 1/2^32 second, so half a second is 2^31. Back the other way, 4295
  // units are just over one microsecond and give 1.
  EXPECT_EQ(_time_t::usec2frac(500000), 2147483648u);
  EXPECT_EQ(_time_t::frac2usec(4295), 1u);
  _timer_t timer;
  EXPECT_EQ(&timer.seek(0), &timer);
}

}  // namespace
