/*
 * Checks a share cache set: its slot counts and entry sizes, compare procedures, typed lookups,
 * reset and bitmap digest. The fixture gives each test its own set, initialised before the body
 * and finalised after it. Entries come from the share allocator because a cache that accepts one
 * takes it over; entries that no cache took are freed by the test itself.
 */
#include "appshare/tshapi/ts_share_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/util/as_trace.h"

namespace {

class ShareCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { TShInitASCEInfo(&set); }
  void TearDown() override { TShFinalASCEInfo(&set); }
  tagTShASCEInfo set;
};

TEST_F(ShareCacheTest, ASetHasTheSeventeenCachesAtTheirSizes) {
  const int32_t counts[kTShCacheCount] = {256, 128, 256, 64, 256, 128, 256, 256, 256, 64, 16, 16, 256, 64, 64, 256, 800};
  const int32_t sizes[kTShCacheCount] = {8, 3, 8, 8, 8, 8, 8, 8, 15, 5, 8, 8, 8, 8, 18, 8, 8};
  for (int i = 0; i < kTShCacheCount; ++i) {
    EXPECT_EQ(set.caches[i].entryCount, counts[i]) << i;
    // Entry sizes 3, 15, 5 and 18 belong to slots 1, 8, 9 and 14. The other slots are
    // pointer-sized, so the 8 in the table gives way to sizeof(void*) and the test does not depend
    // on the pointer width.
    EXPECT_EQ(set.caches[i].entrySize, i == 1 || i == 8 || i == 9 || i == 14 ? sizes[i] : int32_t(sizeof(void*)))
        << i;
  }
}

// A words entry (string, face name or advances) of the share allocator.
void* Words(const std::u16string& text) {
  // A two-byte count, then two bytes per code unit: abc takes 2 + 6 = 8 bytes. No terminator is
  // stored.
  auto* e = static_cast<TSWordsCacheStruct*>(TShAllocMem(2 + 2 * text.size()));
  e->count = uint16_t(text.size());
  std::memcpy(e->Data(), text.data(), 2 * text.size());
  return e;
}

TEST_F(ShareCacheTest, StringsAndAdvancesCompareByPrefix) {
  struct Case {
    std::u16string stored, candidate;
    int equal;
  } cases[] = {
      {u"abcdef", u"abc", 1},
      {u"abcdef", u"abcdefg", 0},
      {u"abcdef", u"abd", 0},
      {u"abc", u"", 1},
  };
  for (const Case& c : cases) {
    void* stored = Words(c.stored);
    void* candidate = Words(c.candidate);
    // The procedures take the addresses of the slots, stored entry first. The order matters:
    // stored abcdef matches candidate abc, but the longer candidate abcdefg does not match it.
    EXPECT_EQ(TShCompareStringProc(&stored, &candidate, 8), c.equal);
    EXPECT_EQ(TShCompareDeltaXProc(&stored, &candidate, 8), c.equal);
    TShFreeMem(stored);
    TShFreeMem(candidate);
  }
  void* none = nullptr;
  void* some = Words(u"a");
  EXPECT_EQ(TShCompareStringProc(&none, &some, 8), 0);
  // Takes away the traces left by earlier calls, so that the one counted below comes from the null
  // slot address.
  AsTakeTracesForTesting();
  EXPECT_EQ(TShCompareStringProc(nullptr, &some, 8), 0);
  auto traces = AsTakeTracesForTesting();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text.rfind("Assert --  at file ", 0), 0u);
  TShFreeMem(some);
}

TEST_F(ShareCacheTest, SendSideSearchFindsAStoredStringAgain) {
  void* abc = Words(u"abcdef");
  int32_t index = -1;
  ASSERT_EQ(Caching(&set.caches[kTShStringCache], &abc, &index), 0);  // the cache owns it now
  EXPECT_EQ(index, 255);
  void* again = Words(u"abc");
  int32_t found = -1;
  // The result is 1 for a hit and 0 for a new entry. A hit leaves the candidate with the caller,
  // which is why again is freed here and abc is not.
  EXPECT_EQ(Caching(&set.caches[kTShStringCache], &again, &found), 1);
  EXPECT_EQ(found, 255);
  TShFreeMem(again);
}

// A bitmap entry with data bytes.
void* BitmapEntry(uint16_t w, uint16_t h, const std::vector<uint8_t>& data, uint32_t byteSum) {
  auto* e = static_cast<TSBitmapCacheStruct*>(TShAllocMem(35 + data.size()));
  std::memset(e, 0, 35 + data.size());
  e->width = w;
  e->height = h;
  e->bitsPerPixel = 8;
  e->dataSize = uint32_t(data.size());
  e->byteSum = byteSum;
  std::memcpy(e->Data(), data.data(), data.size());
  return e;
}

TEST_F(ShareCacheTest, BitmapsCompareSizeSumAndData) {
  // The sum is passed in, not computed, so that a case can vary one property: 1, 2, 3, 5 adds up
  // to 11 but is stored with 10, and the data alone must tell it apart.
  void* a = BitmapEntry(2, 2, {1, 2, 3, 4}, 10);
  struct Case {
    void* other;
    int equal;
  } cases[] = {
      {BitmapEntry(2, 2, {1, 2, 3, 4}, 10), 1},
      {BitmapEntry(2, 2, {1, 2, 3, 4}, 11), 0},
      {BitmapEntry(4, 1, {1, 2, 3, 4}, 10), 0},
      {BitmapEntry(2, 2, {1, 2, 3, 5}, 10), 0},
  };
  for (Case& c : cases) {
    EXPECT_EQ(TShCompareBitmapProc(&a, &c.other, 8), c.equal);
    EXPECT_EQ(TShCompareBitmapProcEx(&a, &c.other, 8), c.equal);
    TShFreeMem(c.other);
  }
  TShFreeMem(a);
}

TEST_F(ShareCacheTest, LookupsOutsideTheCachesGiveTheirDefaults) {
  EXPECT_EQ(TShGetBitmapCacheItem(&set, 5, 0), nullptr);
  EXPECT_EQ(TShGetBrushCacheItem(&set, 255), TShGetBrushCacheItem(&set, 255));
  EXPECT_NE(TShGetBrushCacheItem(&set, 255), nullptr);
  // 63 is the last font slot. One past it a font lookup answers null, while a pen lookup at 64
  // still answers a readable pen of zeros.
  EXPECT_EQ(TShGetFontCacheItem(&set, 64), nullptr);
  EXPECT_NE(TShGetFontCacheItem(&set, 63), nullptr);
  const TSPen* pen = TShGetPenCacheItem(&set, 64);
  EXPECT_EQ(pen->style + pen->width + pen->color.red + pen->color.green + pen->color.blue, 0);
  EXPECT_EQ(TShGetMonoPointerCacheItem(&set, 16), nullptr);
  EXPECT_EQ(TShGetNewBitmapCacheItem(&set, 0xFFFFFFFFu), nullptr);
}

TEST_F(ShareCacheTest, ClearingASetFreesItsEntriesAndResetsThePointer) {
  set.asceId = 9;
  set.pointerKind = 3;
  set.pointerIndex = 4;
  ASSERT_TRUE(TShStoreRecordEntry(&set, kTShNewBitmapCache, 3, BitmapEntry(1, 1, {7}, 7)));
  // The set took over the stored entry, so the test does not free it. The reset keeps asceId.
  TShReInitASCEInfo(&set);
  EXPECT_EQ(TShGetNewBitmapCacheItem(&set, 3), nullptr);
  EXPECT_EQ(set.pointerKind, 0);
  EXPECT_EQ(set.pointerIndex, 0);
  EXPECT_EQ(set.asceId, 9u);
}

TEST_F(ShareCacheTest, DigestIsTheSha1OfTheBits) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  uint8_t digest[20];
  ASSERT_TRUE(TShBitmapDigest(abc, 3, digest));
  const uint8_t expected[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  EXPECT_EQ(std::memcmp(digest, expected, 20), 0);
}

}  // namespace
