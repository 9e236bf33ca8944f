/*
 * Pins down the functions of the handle-based memory table: size limits, the order of handles,
 * reference counts, range checks and growth. They return 0 on success and otherwise a code,
 * compared here as a plain number: 2101 before the table exists, 2102 for refused arguments, 2104
 * for a handle without a block, 2105 for a copy outside the block. The expected handles hold only
 * for a table that starts empty, so the fixture resets it around a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/kq_memory_table.h"

namespace {

class MemoryTableTest : public ::testing::Test {
 protected:
  void SetUp() override { KQMemoryResetForTesting(); }
  void TearDown() override { KQMemoryResetForTesting(); }
};

TEST_F(MemoryTableTest, EverythingButAllocFailsBeforeTheFirstGoodAlloc) {
  // A marker value: the failed queries must leave the output as it was.
  uint32_t size = 7;
  EXPECT_EQ(KQMemoryGetSize(1, &size), 2101u);
  EXPECT_EQ(KQMemoryAddRef(1), 2101u);
  EXPECT_EQ(KQMemoryRelease(1), 2101u);
  uint32_t h = 0;
  // A refused request does not initialise the table.
  EXPECT_EQ(KQMemoryAlloc(0, &h), 2102u);
  EXPECT_EQ(KQMemoryGetSize(1, &size), 2101u);
  EXPECT_EQ(size, 7u);
}

TEST_F(MemoryTableTest, SizeLimits) {
  uint32_t h = 0;
  EXPECT_EQ(KQMemoryAlloc(0, &h), 2102u);
  EXPECT_EQ(KQMemoryAlloc(30000001, &h), 2102u);
  EXPECT_EQ(KQMemoryAlloc(16, nullptr), 2102u);
  EXPECT_EQ(KQMemoryAlloc(30000000, &h), 0u);
  uint32_t size = 0;
  EXPECT_EQ(KQMemoryGetSize(h, &size), 0u);
  EXPECT_EQ(size, 30000000u);
}

TEST_F(MemoryTableTest, HandlesStartAt256AndCountDown) {
  uint32_t a = 0, b = 0;
  ASSERT_EQ(KQMemoryAlloc(4, &a), 0u);
  ASSERT_EQ(KQMemoryAlloc(4, &b), 0u);
  // The first table has 256 entries, handed out from the top down to 1, so 0 can serve as an
  // invalid handle.
  EXPECT_EQ(a, 256u);
  EXPECT_EQ(b, 255u);
  // A freed entry is the next one handed out.
  ASSERT_EQ(KQMemoryRelease(a), 0u);
  uint32_t c = 0;
  ASSERT_EQ(KQMemoryAlloc(8, &c), 0u);
  EXPECT_EQ(c, 256u);
}

TEST_F(MemoryTableTest, ReferenceCounting) {
  uint32_t h = 0;
  ASSERT_EQ(KQMemoryAlloc(4, &h), 0u);
  // The count runs 1, 2, 1, 0. The block goes with the second release, and a third finds no block.
  ASSERT_EQ(KQMemoryAddRef(h), 0u);
  EXPECT_EQ(KQMemoryRelease(h), 0u);
  uint32_t size = 0;
  EXPECT_EQ(KQMemoryGetSize(h, &size), 0u);  // still alive
  EXPECT_EQ(KQMemoryRelease(h), 0u);
  EXPECT_EQ(KQMemoryRelease(h), 2104u);
  EXPECT_EQ(KQMemoryGetSize(h, &size), 2104u);
  EXPECT_EQ(KQMemoryAddRef(h), 2104u);
}

TEST_F(MemoryTableTest, InvalidHandles) {
  uint32_t h = 0, size = 0;
  ASSERT_EQ(KQMemoryAlloc(4, &h), 0u);
  // Below the range, just past the 256 entries, far past them, and inside the table but unused.
  for (uint32_t bad : {0u, 257u, 100000u, 1u /* free entry */}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(KQMemoryGetSize(bad, &size), 2104u);
    EXPECT_EQ(KQMemoryAddRef(bad), 2104u);
    EXPECT_EQ(KQMemoryRelease(bad), 2104u);
  }
}

TEST_F(MemoryTableTest, CopiesAreRangeChecked) {
  uint32_t h = 0;
  ASSERT_EQ(KQMemoryAlloc(16, &h), 0u);
  std::vector<unsigned char> zeros(16, 0);
  uint32_t n = 16;
  // Zeroed so that the ten bytes in front of the later write have a known value.
  ASSERT_EQ(KQMemoryWrite(h, 0, zeros.data(), &n), 0u);

  const unsigned char src[7] = {1, 2, 3, 4, 5, 6, 7};
  uint32_t six = 6, seven = 7;
  // 10 + 6 = 16 just fits the block, while 10 + 7 = 17 does not. A refused copy is not shortened,
  // and the length passed in keeps its value.
  EXPECT_EQ(KQMemoryWrite(h, 10, src, &six), 0u);
  EXPECT_EQ(KQMemoryWrite(h, 10, src, &seven), 2105u);
  EXPECT_EQ(seven, 7u);
  // Offsets near the top of the 32-bit range do not wrap.
  EXPECT_EQ(KQMemoryWrite(h, 0xFFFFFFFFu, src, &six), 2105u);

  unsigned char out[16] = {};
  EXPECT_EQ(KQMemoryRead(h, 0, out, &n), 0u);
  const unsigned char want[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(out, want, 16), 0);  // the refused write copied nothing

  unsigned char dest[7] = {9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(KQMemoryRead(h, 10, dest, &seven), 2105u);
  EXPECT_EQ(dest[0], 9);
  uint32_t zero = 0;
  // An offset equal to the size is accepted as long as no bytes are asked for.
  EXPECT_EQ(KQMemoryRead(h, 16, dest, &zero), 0u);
  EXPECT_EQ(KQMemoryRead(h, 0, nullptr, &six), 2102u);
  EXPECT_EQ(KQMemoryRead(h, 0, dest, nullptr), 2102u);
  EXPECT_EQ(KQMemoryRead(0, 0, dest, &six), 2104u);
}

TEST_F(MemoryTableTest, TableGrowsPast256Entries) {
  // One more than the first table holds. The 256th block gets handle 1; the next one makes the
  // table grow to 512 entries and again takes the top one.
  std::vector<uint32_t> handles(257);
  for (auto& h : handles) ASSERT_EQ(KQMemoryAlloc(1, &h), 0u);
  EXPECT_EQ(handles[255], 1u);
  EXPECT_EQ(handles[256], 512u);
  // Earlier blocks survive the move of the table.
  uint32_t size = 0;
  // Growth does not renumber: a handle from before still finds its block.
  EXPECT_EQ(KQMemoryGetSize(handles[0], &size), 0u);
  EXPECT_EQ(size, 1u);
  for (auto h : handles) EXPECT_EQ(KQMemoryRelease(h), 0u);
}

}  // namespace
