// The primitives against the C library over every alignment pairing, both
// copy directions and sizes on both sides of the word-loop/bulk boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

const size_t kSizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 63, 64, 65, 67, 100, 128, 255, 256, 257, 300, 1000};

// The factor 131 is odd, so any 256 consecutive bytes are all different and a byte moved to the
// wrong place is noticed.
std::vector<unsigned char> Pattern(size_t n) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 131 + 7);
  return v;
}

TEST(MemPrim, MoveMatchesMemmoveForOverlapAndAlignment) {
  for (size_t len : kSizes) {
    for (size_t so = 0; so < 8; ++so) {
      for (ptrdiff_t shift = -9; shift <= 9; ++shift) {
        std::vector<unsigned char> got = Pattern(len + 64);
        std::vector<unsigned char> want = got;
        // Offsets stay between 7 and 32 in a buffer of len + 64 bytes, so there is margin on both
        // sides. Comparing the whole vectors then also catches writes outside the target range.
        const size_t dof = static_cast<size_t>(16 + static_cast<ptrdiff_t>(so) + shift);
        mem_prim_move(got.data() + dof, got.data() + 16 + so, len);
        std::memmove(want.data() + dof, want.data() + 16 + so, len);
        ASSERT_EQ(got, want) << "len " << len << " src " << so << " shift " << shift;
      }
    }
  }
}

TEST(MemPrim, MoveBetweenSeparateBuffers) {
  for (size_t len : kSizes) {
    for (size_t so = 0; so < 4; ++so) {
      for (size_t dof = 0; dof < 4; ++dof) {
        const std::vector<unsigned char> src = Pattern(len + 8);
        // The 0xcc filler around the target must survive, which checks both ends of the copy at
        // each alignment.
        std::vector<unsigned char> got(len + 8, 0xcc), want(len + 8, 0xcc);
        mem_prim_move8(got.data() + dof, src.data() + so, len);
        std::memcpy(want.data() + dof, src.data() + so, len);
        ASSERT_EQ(got, want) << "len " << len << " " << so << "/" << dof;
      }
    }
  }
}

TEST(MemPrim, WideMovesCountUnits) {
  std::vector<uint16_t> h = {1, 2, 3, 4, 5, 6};
  // The count is 4 units, not 4 bytes. The target overlaps the source from above, so copying
  // upwards from the first unit would spread the 1 over the range.
  mem_prim_move16(h.data() + 1, h.data(), 4);
  EXPECT_EQ(h, (std::vector<uint16_t>{1, 1, 2, 3, 4, 6}));
  mem_prim_move16(h.data(), h.data() + 2, 4);
  EXPECT_EQ(h, (std::vector<uint16_t>{2, 3, 4, 6, 4, 6}));

  std::vector<uint32_t> w(200);
  for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<uint32_t>(i);
  mem_prim_move32(w.data() + 3, w.data(), 150);
  for (size_t i = 0; i < 150; ++i) ASSERT_EQ(w[i + 3], i);
  // Moving back restores 0 to 149 only if the first, upward-overlapping move kept every unit.
  mem_prim_move32(w.data(), w.data() + 3, 150);
  for (size_t i = 0; i < 150; ++i) ASSERT_EQ(w[i], i);
}

TEST(MemPrim, SetMatchesMemset) {
  for (size_t len : kSizes) {
    for (size_t off = 0; off < 8; ++off) {
      std::vector<unsigned char> got(len + 16, 0x11), want(len + 16, 0x11);
      mem_prim_set(got.data() + off, len, 0xa5);
      std::memset(want.data() + off, 0xa5, len);
      ASSERT_EQ(got, want) << "len " << len << " off " << off;
    }
  }
}

TEST(MemPrim, WideSetsFillUnits) {
  std::vector<uint16_t> h(70, 0);
  // Sixty-seven units from index 1 cover 1 to 67, so indices 0 and 68 are the neighbours that must
  // stay 0.
  mem_prim_set16(h.data() + 1, 67, 0xbeef);
  EXPECT_EQ(h[0], 0);
  EXPECT_EQ(h[1], 0xbeef);
  EXPECT_EQ(h[67], 0xbeef);
  EXPECT_EQ(h[68], 0);
  std::vector<uint32_t> w(70, 0);
  // Sixty-five units from index 2 end at 66, leaving 1 and 67 as the untouched neighbours.
  mem_prim_set32(w.data() + 2, 65, 0xdeadbeef);
  EXPECT_EQ(w[1], 0u);
  EXPECT_EQ(w[2], 0xdeadbeefu);
  EXPECT_EQ(w[66], 0xdeadbeefu);
  EXPECT_EQ(w[67], 0u);
}

}  // namespace
