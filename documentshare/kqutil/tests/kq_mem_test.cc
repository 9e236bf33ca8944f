/*
 * Exercises the kq_mem block functions, which keep a size in use and a larger capacity for each
 * block and hand out a pointer to its bytes. Write and insert take the address of the block
 * pointer because growing may move the block, so the tests compute positions from b again after
 * each such call. Refused calls must leave pointer and size unchanged.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/include/hmf/kq/kq_util.h"

namespace {

unsigned char* Bytes(void* b) { return static_cast<unsigned char*>(b); }

TEST(KqMemTest, CapacityRules) {
  void* b = kq_memalloc(10);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(kq_memgetsize(b), 10u);
  EXPECT_EQ(kq_memgetcapacity(b), 20u);
  // The whole capacity is zeroed, not just the ten bytes in use.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Bytes(b)[i], 0) << i;

  b = kq_memrealloc(b, 25);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(kq_memgetsize(b), 25u);
  EXPECT_EQ(kq_memgetcapacity(b), 35u);

  // Shrinking changes only the size. From here kq_memgetlast, the end of the used bytes, and
  // kq_memgetend, the end of the capacity, lie 30 bytes apart.
  b = kq_memrealloc(b, 5);
  EXPECT_EQ(kq_memgetsize(b), 5u);
  EXPECT_EQ(kq_memgetcapacity(b), 35u);
  EXPECT_EQ(kq_memgetlast(b), Bytes(b) + 5);
  EXPECT_EQ(kq_memgetend(b), Bytes(b) + 35);
  kq_memfree(b);

  // These variants take the capacity from the caller. kq_memreallocc changes only that and keeps
  // the size at 3.
  void* c = kq_memallocc(3, 64);
  EXPECT_EQ(kq_memgetsize(c), 3u);
  EXPECT_EQ(kq_memgetcapacity(c), 64u);
  c = kq_memreallocc(c, 8);
  EXPECT_EQ(kq_memgetsize(c), 3u);
  EXPECT_EQ(kq_memgetcapacity(c), 8u);
  kq_memfree(c);

  void* d = kq_memreallocc(nullptr, 16);
  EXPECT_EQ(kq_memgetsize(d), 0u);
  EXPECT_EQ(kq_memgetcapacity(d), 16u);
  kq_memfree(d);
}

TEST(KqMemTest, NullBlock) {
  EXPECT_EQ(kq_memgetsize(nullptr), 0u);
  EXPECT_EQ(kq_memgetcapacity(nullptr), 0u);
  EXPECT_EQ(kq_memgetlast(nullptr), nullptr);
  EXPECT_EQ(kq_memgetend(nullptr), nullptr);
  EXPECT_EQ(kq_memerase(nullptr, nullptr, nullptr), nullptr);
  kq_memfree(nullptr);
  // Reallocating null acts as a first allocation, with twice the requested size as capacity.
  void* b = kq_memrealloc(nullptr, 4);
  EXPECT_EQ(kq_memgetcapacity(b), 8u);
  kq_memfree(b);
}

TEST(KqMemTest, AssignCopiesTheRange) {
  const char text[] = "abcdef";
  void* b = kq_memassign(text, text + 6);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(kq_memgetsize(b), 6u);
  EXPECT_EQ(kq_memgetcapacity(b), 12u);
  EXPECT_EQ(std::memcmp(b, text, 6), 0);
  kq_memfree(b);

  // An empty range still gives a real block of size 0 that has to be freed; null is kept for a
  // range whose end lies before its start.
  void* empty = kq_memassign(text, text);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(kq_memgetsize(empty), 0u);
  kq_memfree(empty);
  EXPECT_EQ(kq_memassign(text + 2, text), nullptr);
}

TEST(KqMemTest, WriteSetsTheSizeToTheEndOfTheWrittenBytes) {
  const char ten[] = "0123456789";
  void* b = kq_memassign(ten, ten + 10);
  const char two[] = "xy";
  // A write also cuts the block: two bytes at offset 5 make the size 7, and the old bytes from
  // there on no longer count.
  void* at = kq_memwrite(&b, Bytes(b) + 5, two, two + 2);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at, Bytes(b) + 5);
  EXPECT_EQ(kq_memgetsize(b), 7u);
  EXPECT_EQ(std::memcmp(b, "01234xy", 7), 0);

  // Past the capacity: the block grows and may move.
  std::vector<unsigned char> big(100, 0xAB);
  at = kq_memwrite(&b, kq_memgetlast(b), big.data(), big.data() + big.size());
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(kq_memgetsize(b), 107u);
  EXPECT_EQ(std::memcmp(b, "01234xy", 7), 0);
  EXPECT_EQ(Bytes(b)[106], 0xAB);
  kq_memfree(b);

  void* none = nullptr;
  at = kq_memwrite(&none, nullptr, two, two + 2);
  ASSERT_NE(none, nullptr);
  // With no block yet, the write allocates one and returns its start.
  EXPECT_EQ(at, none);
  EXPECT_EQ(kq_memgetsize(none), 2u);
  kq_memfree(none);
}

TEST(KqMemTest, WriteFromInsideTheBlockSurvivesAMove) {
  const char ten[] = "0123456789";
  void* b = kq_memassign(ten, ten + 10);
  // Writing the block's own bytes far out forces a reallocation.
  void* far = kq_memrealloc(b, 20);
  ASSERT_NE(far, nullptr);
  b = far;
  // The source lies in the block that has to grow, so kq_memwrite must still find those bytes
  // after the move. Source and target touch at offset 20 without overlapping.
  void* at = kq_memwrite(&b, Bytes(b) + 20, Bytes(b), Bytes(b) + 20);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(kq_memgetsize(b), 40u);
  // Only the first ten bytes are compared, since the test never gave values to the ten after them.
  EXPECT_EQ(std::memcmp(Bytes(b) + 20, "0123456789", 10), 0);
  kq_memfree(b);
}

TEST(KqMemTest, RefusedWriteKeepsTheBlock) {
  const char ten[] = "0123456789";
  void* b = kq_memassign(ten, ten + 10);
  void* const before = b;
  // A position outside the bytes in use is refused.
  EXPECT_EQ(kq_memwrite(&b, Bytes(b) + 11, ten, ten + 1), nullptr);
  // Offset 11 is one past the end of the ten bytes in use. The end itself is a valid place to
  // write, as the append at kq_memgetlast shows.
  EXPECT_EQ(kq_meminsert(&b, Bytes(b) + 11, ten, ten + 1), nullptr);
  EXPECT_EQ(b, before);
  EXPECT_EQ(kq_memgetsize(b), 10u);
  kq_memfree(b);
}

TEST(KqMemTest, InsertMovesTheTailUp) {
  const char base[] = "abcdef";
  void* b = kq_memassign(base, base + 6);
  const char in[] = "XYZ";
  void* at = kq_meminsert(&b, Bytes(b) + 2, in, in + 3);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at, Bytes(b) + 2);
  EXPECT_EQ(kq_memgetsize(b), 9u);
  EXPECT_EQ(std::memcmp(b, "abXYZcdef", 9), 0);

  // Its own bytes, inserted at its start.
  at = kq_meminsert(&b, Bytes(b), Bytes(b) + 6, Bytes(b) + 9);
  ASSERT_NE(at, nullptr);
  // The source "def" stands at offset 6 and moves up by three when room is made at the start, so
  // the insert must not read it from its old place afterwards.
  EXPECT_EQ(std::memcmp(b, "defabXYZcdef", 12), 0);
  kq_memfree(b);
}

TEST(KqMemTest, Erase) {
  const char base[] = "abcdef";
  void* b = kq_memassign(base, base + 6);
  // The range is half open: offsets 1 and 2 go, and the result points at 'd', which has moved into
  // their place.
  EXPECT_EQ(kq_memerase(b, Bytes(b) + 1, Bytes(b) + 3), Bytes(b) + 1);
  EXPECT_EQ(kq_memgetsize(b), 4u);
  EXPECT_EQ(std::memcmp(b, "adef", 4), 0);

  // first at or past the end, or last past the end: nothing changes.
  EXPECT_EQ(kq_memerase(b, Bytes(b) + 4, Bytes(b) + 4), Bytes(b) + 4);
  // A refused erase returns the end of the used bytes, offset 4, whatever position was passed in.
  EXPECT_EQ(kq_memerase(b, Bytes(b) + 9, Bytes(b) + 9), Bytes(b) + 4);
  EXPECT_EQ(kq_memerase(b, Bytes(b) + 1, Bytes(b) + 6), Bytes(b) + 4);
  EXPECT_EQ(kq_memgetsize(b), 4u);
  kq_memfree(b);
}

}  // namespace
