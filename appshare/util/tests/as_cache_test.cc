#include "appshare/util/as_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "appshare/util/as_cache_entries.h"
#include "appshare/util/as_trace.h"

namespace {

uint32_t g_now = 1000;
uint32_t FixedClock() { return g_now; }

class AsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    AsCacheSetClockForTesting(FixedClock);
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    CacheFinal(&cache);
    AsCacheSetClockForTesting(nullptr);
  }
  AsCache cache;
};

uint32_t Value(AsCache& cache, int32_t index) {
  uint32_t v;
  std::memcpy(&v, CacheGetItem(&cache, index), 4);
  return v;
}

TEST_F(AsCacheTest, CachingFillsFromTheLastSlotDownAndReplacesTheOldest) {
  ASSERT_EQ(CacheInit(&cache, 16, 4, nullptr, nullptr, nullptr), 1);
  for (uint32_t item = 1; item <= 15; ++item) {
    int32_t index = -1;
    ++g_now;
    EXPECT_EQ(Caching(&cache, &item, &index), 0);
    EXPECT_EQ(index, int32_t(16 - item)) << item;
  }
  // The sixteenth distinct item goes where the first one was.
  uint32_t item = 16;
  int32_t index = -1;
  ++g_now;
  EXPECT_EQ(Caching(&cache, &item, &index), 0);
  EXPECT_EQ(index, 15);
  EXPECT_EQ(Value(cache, 15), 16u);
}

TEST_F(AsCacheTest, AHitRenewsItsSlotSoTheNextOldestIsReplaced) {
  ASSERT_EQ(CacheInit(&cache, 16, 4, nullptr, nullptr, nullptr), 1);
  for (uint32_t item = 1; item <= 15; ++item) {
    int32_t index;
    ++g_now;
    Caching(&cache, &item, &index);
  }
  uint32_t first = 1;
  int32_t index = -1;
  ++g_now;
  EXPECT_EQ(Caching(&cache, &first, &index), 1);
  EXPECT_EQ(index, 15);
  uint32_t fresh = 99;
  ++g_now;
  EXPECT_EQ(Caching(&cache, &fresh, &index), 0);
  EXPECT_EQ(index, 14);  // where item 2 was
  EXPECT_EQ(Value(cache, 15), 1u);
}

TEST_F(AsCacheTest, StampsWithinOneMillisecondDiffer) {
  ASSERT_EQ(CacheInit(&cache, 8, 4, nullptr, nullptr, nullptr), 1);
  uint32_t a = 1, b = 2;
  int32_t ia, ib;
  Caching(&cache, &a, &ia);
  Caching(&cache, &b, &ib);
  EXPECT_NE(CacheGetItemTime(&cache, ia), CacheGetItemTime(&cache, ib));
  EXPECT_LT(CacheGetItemTime(&cache, ia), CacheGetItemTime(&cache, ib));
}

TEST_F(AsCacheTest, SetItemBeyondTheEndGrowsAndKeepsTheSlots) {
  ASSERT_EQ(CacheInit(&cache, 256, 4, nullptr, nullptr, nullptr), 1);
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i * 7 + 1;
    ASSERT_EQ(CacheSetItem(&cache, &v, int32_t(i)), 1);
    CacheSetItemPduId(&cache, int32_t(i), i + 100);
  }
  uint32_t v = 0xABCD;
  EXPECT_EQ(CacheSetItem(&cache, &v, 300), 1);
  EXPECT_EQ(cache.entryCount, 301);
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(Value(cache, int32_t(i)), i * 7 + 1);
    ASSERT_EQ(CacheGetItemPduId(&cache, int32_t(i)), i + 100);
  }
  EXPECT_EQ(Value(cache, 300), 0xABCDu);
  EXPECT_EQ(Value(cache, 299), 0u);
}

TEST_F(AsCacheTest, GrowthStopsBelowFiveThousandSlots) {
  ASSERT_EQ(CacheInit(&cache, 256, 4, nullptr, nullptr, nullptr), 1);
  uint32_t v = 5;
  ASSERT_EQ(CacheSetItem(&cache, &v, 3), 1);
  uint8_t* before = cache.slots;
  AsTakeTracesForTesting();
  EXPECT_EQ(CacheSetItem(&cache, &v, 5000), 0);
  EXPECT_EQ(cache.entryCount, 256);
  EXPECT_EQ(cache.slots, before);
  EXPECT_EQ(Value(cache, 3), 5u);
  auto traces = AsTakeTracesForTesting();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text, "CacheReInit failed, newNumOfItems=5001, >= 5000 or < 0");
  EXPECT_EQ(CacheSetItem(&cache, &v, 4998), 1);
  EXPECT_EQ(cache.entryCount, 4999);
  EXPECT_EQ(CacheSetItem(&cache, &v, -1), 0);
}

TEST_F(AsCacheTest, OutOfRangeAccessGivesNothing) {
  ASSERT_EQ(CacheInit(&cache, 4, 4, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(CacheGetItem(&cache, 4), nullptr);
  EXPECT_EQ(CacheGetItem(&cache, -1), nullptr);
  EXPECT_NE(CacheGetItem(&cache, 3), nullptr);
  EXPECT_EQ(CacheGetItemTime(&cache, 4), 0u);
  EXPECT_EQ(CacheSetItemTime(&cache, 4), 0u);
  EXPECT_EQ(CacheGetItemPduId(&cache, 9), 0u);
  CacheClear(&cache, 7);  // nothing happens
  EXPECT_EQ(CacheClearAll(&cache), 4);
}

TEST_F(AsCacheTest, SingleSlotCacheStoresIntoSlotOne) {
  ASSERT_EQ(CacheInit(&cache, 1, 4, nullptr, nullptr, nullptr), 1);
  uint32_t v = 42;
  int32_t index = -1;
  EXPECT_EQ(Caching(&cache, &v, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(cache.entryCount, 2);
}

TEST_F(AsCacheTest, FixedIndexComparesOnlyThatSlot) {
  ASSERT_EQ(CacheInit(&cache, 8, 4, nullptr, nullptr, nullptr), 1);
  uint32_t v = 7;
  int32_t index = -1;
  ASSERT_EQ(CacheSetItem(&cache, &v, 5), 1);
  EXPECT_EQ(CachingOnlyOneToFixedIndex(&cache, &v, &index, 0), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(CachingOnlyOneToFixedIndex(&cache, &v, &index, 0), 1);
  EXPECT_NE(CacheGetItemTime(&cache, 0), 0u);
}

TEST_F(AsCacheTest, ClearAllForgetsTimesAndIds) {
  ASSERT_EQ(CacheInit(&cache, 8, 4, nullptr, nullptr, nullptr), 1);
  uint32_t v = 7;
  int32_t index;
  Caching(&cache, &v, &index);
  CacheSetItemPduId(&cache, index, 9);
  CacheClearAll(&cache);
  EXPECT_EQ(CacheGetItemTime(&cache, index), 0u);
  EXPECT_EQ(CacheGetItemPduId(&cache, index), 0u);
  EXPECT_EQ(Value(cache, index), 0u);
}

// Record-kind slots hold a pointer to a bitmap entry.
TSBitmapCacheStruct* Bitmap(uint16_t w, uint16_t h, uint8_t digestByte) {
  auto* e = static_cast<TSBitmapCacheStruct*>(std::calloc(1, sizeof(TSBitmapCacheStruct)));
  e->width = w;
  e->height = h;
  std::memset(e->digest, digestByte, 20);
  return e;
}
void FreeRecord(void* slot, int32_t) {
  void* p;
  std::memcpy(&p, slot, sizeof p);
  std::free(p);
  std::memset(slot, 0, sizeof p);
}

TEST_F(AsCacheTest, DigestLookupMatchesSizeAndDigest) {
  ASSERT_EQ(CacheInit(&cache, 8, sizeof(void*), nullptr, nullptr, FreeRecord), 1);
  TSBitmapCacheStruct* entries[] = {Bitmap(64, 64, 1), Bitmap(64, 32, 2), Bitmap(64, 64, 2)};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(CacheSetItem(&cache, &entries[i], i + 1), 1);
  uint8_t digest[20];
  std::memset(digest, 2, 20);
  int32_t index = -1;
  EXPECT_EQ(CachingMD5Before(&cache, 64, 64, digest, &index), 1);
  EXPECT_EQ(index, 3);
  digest[19] = 3;
  EXPECT_EQ(CachingMD5Before(&cache, 64, 64, digest, &index), 0);
  // Slot 0 is never searched.
  TSBitmapCacheStruct* zero = Bitmap(8, 8, 5);
  ASSERT_EQ(CacheSetItem(&cache, &zero, 0), 1);
  std::memset(digest, 5, 20);
  EXPECT_EQ(CachingMD5Before(&cache, 8, 8, digest, &index), 0);
  CachingResetMD5(&cache);
  std::memset(digest, 0, 20);
  EXPECT_EQ(CachingMD5Before(&cache, 64, 32, digest, &index), 1);
  EXPECT_EQ(index, 2);
}

// Found by the share-record fuzz target: a colour cache (3-byte slots)
// grown to 201 slots put its time stamps on an odd address.
TEST_F(AsCacheTest, TimesAndIdsStayAlignedWhateverTheSlotSize) {
  for (int32_t size : {3, 5, 15, 18}) {
    AsCache c;
    ASSERT_EQ(CacheInit(&c, 128, size, nullptr, nullptr, nullptr), 1);
    const uint8_t value[18] = {1, 2, 3};
    ASSERT_EQ(CacheSetItem(&c, value, 200), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c.times) % alignof(uint32_t), 0u) << size;
    CacheSetItemTime(&c, 200);
    CacheSetItemPduId(&c, 200, 9);
    EXPECT_EQ(CacheGetItemPduId(&c, 200), 9u);
    EXPECT_EQ(static_cast<uint8_t*>(CacheGetItem(&c, 200))[2], 3);
    CacheFinal(&c);
  }
}

}  // namespace
