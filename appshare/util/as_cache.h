// The generic share cache: a fixed-size array of slots, each with a time
// stamp and a PDU id. The receiving side uses it as a plain indexed store
// (CacheSetItem at the slot the sender names); the sending side searches it
// (Caching) and, on a miss, replaces the least recently used slot. Slot 0 is
// never chosen by a search: it stays free for fixed-index uses.
//
// Inline kinds keep the value in the slot; record kinds keep a pointer to a
// record the cache owns, so their slots are pointer-sized and their compare
// procedures get pointers to the two pointers. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

using AsCacheCompareProc = int (*)(const void* slot, const void* candidate, int32_t entrySize);
using AsCacheCopyProc = void (*)(void* slot, const void* candidate, int32_t entrySize);
using AsCacheDeleteProc = void (*)(void* slot, int32_t entrySize);

struct AsCache {
  int32_t entryCount = 0;
  int32_t entrySize = 0;
  uint8_t timeCounter = 0;  // added to the tick count so equal ticks differ
  uint8_t* slots = nullptr;  // entryCount x entrySize, then the times and ids
  uint32_t* times = nullptr;  // 0 = never used since the last clear
  uint32_t* pduIds = nullptr;
  AsCacheCompareProc compare = nullptr;
  AsCacheCopyProc copy = nullptr;
  AsCacheDeleteProc remove = nullptr;
};

// A cache never grows to this many slots.
constexpr int32_t kAsCacheMaxEntries = 5000;

// 1, or 0 when the storage cannot be had (the cache then has none). Null
// procedures select the byte-wise defaults.
int CacheInit(AsCache* cache, int32_t count, int32_t entrySize, AsCacheCompareProc compare,
              AsCacheCopyProc copy, AsCacheDeleteProc remove);
void CacheFinal(AsCache* cache);
// The slot's address (an empty one too), null out of range. Inline: every
// index of every drawing order is resolved through it.
inline void* CacheGetItem(AsCache* cache, int32_t index) {
  if (cache == nullptr || cache->slots == nullptr || index < 0 || index >= cache->entryCount) return nullptr;
  return cache->slots + size_t(index) * size_t(cache->entrySize);
}
int32_t CacheClearAll(AsCache* cache);
void CacheClear(AsCache* cache, int32_t index);
void CacheResetItemTime(AsCache* cache, int32_t index);
// Grows to newCount slots, keeping every slot, time and id; 0 when refused.
int CacheReInit(AsCache* cache, int32_t newCount);
// Replaces the slot's content (item null clears it), growing the cache
// first when index is beyond its end; 0 when that cannot be done.
int CacheSetItem(AsCache* cache, const void* item, int32_t index);
uint32_t CacheGetItemTime(AsCache* cache, int32_t index);
uint32_t CacheSetItemTime(AsCache* cache, int32_t index);
void CacheSetItemPduId(AsCache* cache, int32_t index, uint32_t pduId);
uint32_t CacheGetItemPduId(AsCache* cache, int32_t index);

// 1 when an equal item was found (index is its slot), 0 when the item was
// stored in the least recently used slot.
int Caching(AsCache* cache, const void* item, int32_t* index);
int CachingOnlyOneToFixedIndex(AsCache* cache, const void* item, int32_t* index, int32_t fixedIndex);
// Stores item in the least recently used slot; returns its new time.
uint32_t CachingASP2(AsCache* cache, const void* item, int32_t* index);
// Bitmap entries only: finds the first entry of this size and digest.
int CachingMD5Before(AsCache* cache, uint16_t width, uint16_t height, const uint8_t digest[20],
                     int32_t* index);
void CachingResetMD5(AsCache* cache);

}  // extern "C"

// Tests pin the millisecond clock the time stamps start from; null
// restores the tick count.
void AsCacheSetClockForTesting(uint32_t (*clock)());
