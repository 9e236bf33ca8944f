/*
 * Tests the allocation layer and the copies built on it: the size limit, resizing, zeroing, the
 * call counter with its forced failures, and the depth and clearing of string, data and variant
 * copies. The counter and the failure settings are global to the process. Tests that use them
 * therefore reset them first and switch the failures off again before they end, or later tests
 * would get null from PDAllocMem.
 */
#include "documentshare/include/hmf/kq/pd_mem.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(PDMemTest, Allocation) {
  // Exactly 2^31, the smallest size that is refused.
  EXPECT_EQ(PDAllocMem(0x80000000u), nullptr);
  void* p = PDAllocMem0(16);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<unsigned char*>(p)[i], 0);
  std::memset(p, 7, 16);
  void* q = PDReallocMem(p, 32);
  ASSERT_NE(q, nullptr);
  // Byte 15 is the last one of the old block, so this checks that the resize kept the content up
  // to its end.
  EXPECT_EQ(static_cast<unsigned char*>(q)[15], 7);
  EXPECT_EQ(PDReallocMem(q, 0x80000000u), nullptr);  // the old block stays
  // r replaces q here, just as q replaced p, so only the last pointer is freed.
  void* r = PDReallocMem(q, 0);
  ASSERT_NE(r, nullptr);  // never freed behind the caller's back
  PDFreeMem(r);
  void* fresh = PDReallocMem(nullptr, 8);
  ASSERT_NE(fresh, nullptr);
  PDFreeMem(fresh);
  PDFreeMem(nullptr);
  void* c = PDCalloc(4, 4);
  ASSERT_NE(c, nullptr);
  // Filled with ones first, so that the zero found below comes from PDZeroMem and not from
  // PDCalloc.
  std::memset(c, 1, 16);
  EXPECT_EQ(PDZeroMem(c, 16), 0);
  EXPECT_EQ(static_cast<unsigned char*>(c)[15], 0);
  EXPECT_NE(PDZeroMem(nullptr, 16), 0);
  PDFreeMem(c);
}

TEST(PDMemTest, CountingHookCountsFailsAndResets) {
  PDAllocMemResetStats();
  void* a = PDAllocMem(24);
  void* b = PDAllocMem0(40);
  // PDAllocMem0 goes through PDAllocMem and counts once, not twice.
  EXPECT_EQ(PDAllocMemGetStats().calls, 2u);
  EXPECT_EQ(PDAllocMemGetStats().lastSize, 40u);
  PDFreeMem(a);
  PDFreeMem(b);
  EXPECT_EQ(PDAllocMemGetStats().calls, 2u);  // freeing is not counted

  PDAllocMemSetFailing(true);
  EXPECT_EQ(PDAllocMem(8), nullptr);
  EXPECT_EQ(PDAllocMem0(8), nullptr);
  // The two refused calls are counted as well: 2 + 2.
  EXPECT_EQ(PDAllocMemGetStats().calls, 4u);

  PDAllocMemResetStats();  // also ends the failing
  EXPECT_EQ(PDAllocMemGetStats().calls, 0u);
  EXPECT_EQ(PDAllocMemGetStats().lastSize, 0u);
  void* c = PDAllocMem(8);
  EXPECT_NE(c, nullptr);
  PDFreeMem(c);
  PDAllocMemResetStats();
}

TEST(PDMemTest, FailFromLetsTheFirstCallsThrough) {
  PDAllocMemResetStats();
  PDAllocMemFailFrom(3);
  void* a = PDAllocMem(8);
  void* b = PDAllocMem0(8);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(PDAllocMem(8), nullptr);
  // The limit holds from the third call on, not for that call alone.
  EXPECT_EQ(PDAllocMem(8), nullptr);
  PDFreeMem(a);
  PDFreeMem(b);
  PDAllocMemResetStats();  // also ends it
  void* c = PDAllocMem(8);
  EXPECT_NE(c, nullptr);
  PDFreeMem(c);
}

TEST(PDMemTest, StringClones) {
  const uint16_t units[] = {'x', 'y', 'z'};
  tagPDStrW w = clonePDStringW(tagPDStrW{3, const_cast<uint16_t*>(units)});
  ASSERT_NE(w.units, nullptr);
  EXPECT_EQ(w.length, 3u);
  EXPECT_EQ(w.units[2], 'z');
  // The clone adds the terminator; the source array has just three units.
  EXPECT_EQ(w.units[3], 0);
  PDFreeMem(w.units);
  EXPECT_EQ(clonePDStringW(tagPDStrW{0, const_cast<uint16_t*>(units)}).units, nullptr);

  tagPDStrA a = assignPDStringA("abcd", 2);
  EXPECT_EQ(a.length, 2u);
  EXPECT_STREQ(a.chars, "ab");
  tagPDStrA copy = clonePDStrinA(a);
  EXPECT_STREQ(copy.chars, "ab");
  EXPECT_NE(copy.chars, a.chars);
  PDFreeMem(a.chars);
  PDFreeMem(copy.chars);
  EXPECT_EQ(assignPDStringA(nullptr, 3).chars, nullptr);
  EXPECT_EQ(assignPDStringA("x", 0).chars, nullptr);
  EXPECT_EQ(clonePDStrinA(tagPDStrA{0, nullptr}).chars, nullptr);
}

TEST(PDMemTest, VariantCopyIsDeep) {
  tagPDVariantEx src;
  PDVariantInit(&src);
  src.type = kPDVarStrA;
  src.strA = assignPDStringA("abc", 3);
  // dst may start out uninitialised, since PDVariantCopy overwrites it whole before using it.
  tagPDVariantEx dst;
  ASSERT_TRUE(PDVariantCopy(&dst, &src));
  ASSERT_NE(dst.strA.chars, src.strA.chars);
  EXPECT_STREQ(dst.strA.chars, "abc");
  PDVariantClear(&dst);
  EXPECT_EQ(dst.type, 0);
  // Still readable after dst was cleared, which shows that the two did not share a block.
  EXPECT_STREQ(src.strA.chars, "abc");
  PDVariantClear(&src);

  tagPDVariantEx data;
  PDVariantInit(&data);
  data.type = kPDVarData;
  ASSERT_TRUE(PDVariantCopy(&dst, &data));
  EXPECT_EQ(dst.data.size, 0u);
  EXPECT_EQ(dst.data.bytes, nullptr);

  unsigned char raw[3] = {1, 2, 3};
  tagPDVariantEx block;
  PDVariantInit(&block);
  block.type = kPDVarBlock;
  block.block.size = 3;
  block.block.bytes = PDAllocMem(3);
  std::memcpy(block.block.bytes, raw, 3);
  // dst can be reused without a clear: its last copy was empty and owns nothing.
  ASSERT_TRUE(PDVariantCopy(&dst, &block));
  ASSERT_NE(dst.block.bytes, block.block.bytes);
  EXPECT_EQ(std::memcmp(dst.block.bytes, raw, 3), 0);
  PDVariantClear(&dst);
  PDVariantClear(&block);

  tagPDVariantEx wide;
  PDVariantInit(&wide);
  wide.type = kPDVarStrW;
  const uint16_t units[] = {'h', 'i'};
  wide.strW = clonePDStringW(tagPDStrW{2, const_cast<uint16_t*>(units)});
  ASSERT_TRUE(PDVariantCopy(&dst, &wide));
  EXPECT_NE(dst.strW.units, wide.strW.units);
  EXPECT_EQ(dst.strW.units[1], 'i');
  PDVariantClear(&dst);
  PDVariantClear(&wide);
}

TEST(PDMemTest, ClearOfANumberOnlyZeroes) {
  tagPDVariantEx v;
  PDVariantInit(&v);
  v.type = kPDVarUInt32;
  // Clear has to go by the type: were this value taken for a pointer, it would be passed to free.
  v.u32 = 0xDEADBEEF;
  PDVariantClear(&v);
  EXPECT_EQ(v.type, 0);
  EXPECT_EQ(v.u32, 0u);

  tagPDVdData d;
  PDVdDataInit(&d);
  // The source bytes are a string literal, so src must not be cleared; only the copy in d is owned
  // and freed.
  const tagPDVdData src{2, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("ab"))};
  ASSERT_TRUE(PDVdDataCopy(&d, &src));
  EXPECT_EQ(d.size, 2u);
  EXPECT_NE(d.bytes, src.bytes);
  PDVdDataClear(&d);
  EXPECT_EQ(d.bytes, nullptr);
}

}  // namespace
