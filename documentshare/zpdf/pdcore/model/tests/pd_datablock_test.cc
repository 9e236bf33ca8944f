/*
 * Tests the shared memory block CPDDataBlock: its bounded copies, its length-prefixed archive form
 * and the life of the handle beneath it. Blocks are written to a CPDMemArchive, which is rewound
 * before it is read back. The handles live in a table outside the blocks, so the fixture resets
 * that table after each test.
 */
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"

#include <gtest/gtest.h>

#include <vector>

#include "documentshare/include/hmf/kq/kq_memory_table.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

class PDDataBlockTest : public ::testing::Test {
 protected:
  void TearDown() override { KQMemoryResetForTesting(); }
};

TEST_F(PDDataBlockTest, EmptyBlockSerialisesAsZeroLength) {
  CPDDataBlock b;
  EXPECT_TRUE(!b);
  CPDMemArchive ar;
  EXPECT_FALSE(b.SerializeTo(ar));
  EXPECT_EQ(Contents(ar), (Bytes{0, 0, 0, 0}));
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  EXPECT_FALSE(b.SerializeFrom(ar));
  EXPECT_TRUE(!b);
}

TEST_F(PDDataBlockTest, RoundTrip) {
  CPDDataBlock b(3);
  const unsigned char src[] = {1, 2, 3};
  EXPECT_EQ(b.Write(0, src, 3), 3u);
  b.SetID(77);
  CPDMemArchive ar;
  EXPECT_TRUE(b.SerializeTo(ar));
  // Four length bytes, low byte first, then the data. The ID 77 is not stored, which is why the
  // block read back reports 0.
  EXPECT_EQ(Contents(ar), (Bytes{3, 0, 0, 0, 1, 2, 3}));
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  CPDDataBlock c;
  ASSERT_TRUE(c.SerializeFrom(ar));
  EXPECT_EQ(c.GetSize(), 3u);
  EXPECT_EQ(c.GetID(), 0u);
  unsigned char out[3] = {};
  EXPECT_EQ(c.Read(0, out, 3), 3u);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{1, 2, 3}));
}

TEST_F(PDDataBlockTest, CopiesOutsideTheBlockCopyNothingAndReportZero) {
  CPDDataBlock b(10);
  unsigned char four[4] = {9, 9, 9, 9};
  // 8 + 4 passes the size of 10, so the result is 0 and not the 2 bytes that would fit. Further
  // down, 6 + 4 ends exactly at 10 and is accepted.
  EXPECT_EQ(b.Write(8, four, 4), 0u);
  unsigned char out[4] = {};
  EXPECT_EQ(b.Read(8, out, 4), 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(b.Write(6, four, 4), 4u);
  CPDDataBlock none;
  EXPECT_EQ(none.Write(0, four, 1), 0u);
}

TEST_F(PDDataBlockTest, LengthBeyondTheBytesThereIsRefused) {
  // The prefix reads as 0x7FFFFFFF, far more than the two bytes behind it. The refusal leaves the
  // position at 4, just past the prefix.
  unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
  CPDMemArchive ar(bytes, sizeof bytes, 0);
  CPDDataBlock b;
  EXPECT_FALSE(b.SerializeFrom(ar));
  EXPECT_TRUE(!b);
  EXPECT_EQ(ar.Tell(), 4);
}

TEST_F(PDDataBlockTest, IdsHandlesAndSharedReferences) {
  CPDDataBlock b(4);
  EXPECT_FALSE(b.IsUniversal());
  b.SetID(5);
  EXPECT_TRUE(b.IsUniversal());
  // The first release gives up the handle and returns 0. The second finds none, returns 1 and
  // clears the ID.
  EXPECT_EQ(b.Release(), 0);
  EXPECT_EQ(b.GetID(), 5u);  // kept by a release of a handle
  EXPECT_EQ(b.Release(), 1);
  EXPECT_EQ(b.GetID(), 0u);
  EXPECT_EQ(b.AddRef(), 1);

  uint32_t handle = 0;
  {
    CPDDataBlock owner(8);
    handle = static_cast<uint32_t>(owner.GetHandle());
    CPDDataBlock sharer;
    sharer = owner;
    EXPECT_EQ(sharer.AddRef(), 0);
    // The handle outlives this release because sharer took a reference; it turns invalid once both
    // blocks have left the scope.
    owner.Release();
    uint32_t size = 0;
    EXPECT_EQ(KQMemoryGetSize(handle, &size), static_cast<uint32_t>(KQMEM_OK));
    EXPECT_EQ(size, 8u);
  }
  uint32_t size = 0;
  EXPECT_EQ(KQMemoryGetSize(handle, &size), static_cast<uint32_t>(KQMEM_INVALID_HANDLE));

  CPDDataBlock tooBig;
  EXPECT_EQ(tooBig.Alloc(30000001), 1);
  EXPECT_TRUE(!tooBig);
  CPDDataBlock adopted;
  EXPECT_EQ(adopted.FromHandle(0), 1);
}

}  // namespace
