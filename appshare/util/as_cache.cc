#include "appshare/util/as_cache.h"

#include <cstdlib>
#include <cstring>

#include "appshare/util/as_cache_entries.h"
#include "appshare/util/as_trace.h"
#include "documentshare/include/hmf/kq/kq_util.h"

namespace {

uint32_t (*g_clock)() = nullptr;

uint32_t Now() { return g_clock ? g_clock() : GetTickCount(); }

int DefaultCompare(const void* slot, const void* candidate, int32_t entrySize) {
  if (slot == nullptr || candidate == nullptr) {
    AS_ASSERT(false);
    return 0;
  }
  return std::memcmp(slot, candidate, size_t(entrySize)) == 0;
}

void DefaultCopy(void* slot, const void* candidate, int32_t entrySize) {
  if (slot == nullptr || candidate == nullptr) {
    AS_ASSERT(false);
    return;
  }
  std::memcpy(slot, candidate, size_t(entrySize));
}

void DefaultDelete(void* slot, int32_t entrySize) {
  if (slot == nullptr) {
    AS_ASSERT(false);
    return;
  }
  std::memset(slot, 0, size_t(entrySize));
}

bool InRange(const AsCache* cache, int32_t index) {
  return cache != nullptr && cache->slots != nullptr && index >= 0 && index < cache->entryCount;
}

uint8_t* Slot(AsCache* cache, int32_t index) { return cache->slots + size_t(index) * size_t(cache->entrySize); }

// One block: the slots, then the times, then the PDU ids. The times start
// on an 8-byte boundary: inline slots of 3, 5, 15 or 18 bytes would leave
// them misaligned once the cache grows to an odd count.
bool Allocate(AsCache* cache, int32_t count) {
  const uint64_t slotBytes = (uint64_t(count) * uint64_t(cache->entrySize) + 7) & ~uint64_t(7);
  const uint64_t bytes = slotBytes + uint64_t(count) * 8;
  auto* block = static_cast<uint8_t*>(std::calloc(bytes ? size_t(bytes) : 1, 1));
  if (block == nullptr) return false;
  cache->slots = block;
  cache->times = reinterpret_cast<uint32_t*>(block + slotBytes);
  cache->pduIds = cache->times + count;
  cache->entryCount = count;
  return true;
}

// Among slots 1 and up, the one used longest ago; the highest slot wins
// among equal times, so an empty cache fills from its end.
int32_t Victim(const AsCache* cache) {
  int32_t best = -1;
  for (int32_t i = 1; i < cache->entryCount; ++i) {
    if (best < 0 || cache->times[i] <= cache->times[best]) best = i;
  }
  return best < 0 ? 1 : best;
}

}  // namespace

void AsCacheSetClockForTesting(uint32_t (*clock)()) { g_clock = clock; }

extern "C" {

int CacheInit(AsCache* cache, int32_t count, int32_t entrySize, AsCacheCompareProc compare,
              AsCacheCopyProc copy, AsCacheDeleteProc remove) {
  if (cache == nullptr) return 0;
  *cache = AsCache{};
  cache->entrySize = entrySize;
  cache->compare = compare ? compare : DefaultCompare;
  cache->copy = copy ? copy : DefaultCopy;
  cache->remove = remove ? remove : DefaultDelete;
  if (count < 0 || entrySize <= 0 || !Allocate(cache, count)) {
    cache->entryCount = 0;
    return 0;
  }
  return 1;
}

void CacheFinal(AsCache* cache) {
  if (cache == nullptr || cache->slots == nullptr) return;
  for (int32_t i = 0; i < cache->entryCount; ++i) cache->remove(Slot(cache, i), cache->entrySize);
  std::free(cache->slots);
  cache->slots = nullptr;
  cache->times = cache->pduIds = nullptr;
  cache->entryCount = 0;
}

int32_t CacheClearAll(AsCache* cache) {
  if (cache == nullptr || cache->slots == nullptr) return 0;
  const size_t count = size_t(cache->entryCount);
  // The byte-wise delete only zeroes its slot: all of them at once.
  if (cache->remove == DefaultDelete)
    std::memset(cache->slots, 0, count * size_t(cache->entrySize));
  else
    for (int32_t i = 0; i < cache->entryCount; ++i) cache->remove(Slot(cache, i), cache->entrySize);
  std::memset(cache->times, 0, count * sizeof *cache->times);
  std::memset(cache->pduIds, 0, count * sizeof *cache->pduIds);
  return cache->entryCount;
}

void CacheClear(AsCache* cache, int32_t index) {
  if (!InRange(cache, index)) return;
  cache->remove(Slot(cache, index), cache->entrySize);
  cache->pduIds[index] = 0;
}

void CacheResetItemTime(AsCache* cache, int32_t index) {
  if (InRange(cache, index)) cache->times[index] = 0;
}

int CacheReInit(AsCache* cache, int32_t newCount) {
  if (cache == nullptr || cache->slots == nullptr) return 0;
  if (newCount >= kAsCacheMaxEntries || newCount < 0) {
    AsTrace(1, "CacheReInit failed, newNumOfItems=%d, >= 5000 or < 0", newCount);
    return 0;
  }
  const uint64_t size = uint64_t(cache->entrySize);
  if (size > 0xFFFF && uint64_t(newCount) * size > 0xFFFFFFFFu) {
    AsTrace(8, "CacheReInit failed, Overflow detected 1");
    return 0;
  }
  if (uint64_t(newCount) * (size + 8) < uint64_t(cache->entryCount) * size) return 0;
  AsTrace(1, "enter CacheReInit");
  AsCache grown = *cache;
  if (!Allocate(&grown, newCount)) return 0;
  // A shrink would drop slots: their records go with them.
  const int32_t kept = newCount < cache->entryCount ? newCount : cache->entryCount;
  for (int32_t i = kept; i < cache->entryCount; ++i) cache->remove(Slot(cache, i), cache->entrySize);
  std::memcpy(grown.slots, cache->slots, size_t(kept) * size_t(size));
  std::memcpy(grown.times, cache->times, size_t(kept) * 4);
  std::memcpy(grown.pduIds, cache->pduIds, size_t(kept) * 4);
  std::free(cache->slots);
  *cache = grown;
  return 1;
}

int CacheSetItem(AsCache* cache, const void* item, int32_t index) {
  if (cache == nullptr || cache->slots == nullptr || index < 0) return 0;
  if (index >= cache->entryCount && !CacheReInit(cache, index + 1)) return 0;
  uint8_t* slot = Slot(cache, index);
  cache->remove(slot, cache->entrySize);
  if (item != nullptr) cache->copy(slot, item, cache->entrySize);
  return 1;
}

uint32_t CacheGetItemTime(AsCache* cache, int32_t index) { return InRange(cache, index) ? cache->times[index] : 0; }

uint32_t CacheSetItemTime(AsCache* cache, int32_t index) {
  if (!InRange(cache, index)) return 0;
  const uint32_t stamp = Now() + cache->timeCounter;
  ++cache->timeCounter;
  cache->times[index] = stamp;
  return stamp;
}

void CacheSetItemPduId(AsCache* cache, int32_t index, uint32_t pduId) {
  if (InRange(cache, index)) cache->pduIds[index] = pduId;
}

uint32_t CacheGetItemPduId(AsCache* cache, int32_t index) { return InRange(cache, index) ? cache->pduIds[index] : 0; }

int Caching(AsCache* cache, const void* item, int32_t* index) {
  if (cache == nullptr || cache->slots == nullptr) return 0;
  for (int32_t i = 1; i < cache->entryCount; ++i) {
    if (cache->compare(Slot(cache, i), item, cache->entrySize)) {
      if (index) *index = i;
      CacheSetItemTime(cache, i);
      return 1;
    }
  }
  const int32_t victim = Victim(cache);
  CacheSetItem(cache, item, victim);
  CacheSetItemTime(cache, victim);
  if (index) *index = victim;
  return 0;
}

int CachingOnlyOneToFixedIndex(AsCache* cache, const void* item, int32_t* index, int32_t fixedIndex) {
  if (index) *index = fixedIndex;
  int found = 0;
  if (InRange(cache, fixedIndex) && cache->compare(Slot(cache, fixedIndex), item, cache->entrySize)) {
    found = 1;
  } else {
    CacheSetItem(cache, item, fixedIndex);
  }
  CacheSetItemTime(cache, fixedIndex);
  return found;
}

uint32_t CachingASP2(AsCache* cache, const void* item, int32_t* index) {
  if (cache == nullptr || cache->slots == nullptr) return 0;
  const int32_t victim = Victim(cache);
  CacheSetItem(cache, item, victim);
  if (index) *index = victim;
  return CacheSetItemTime(cache, victim);
}

int CachingMD5Before(AsCache* cache, uint16_t width, uint16_t height, const uint8_t digest[20], int32_t* index) {
  if (cache == nullptr || cache->slots == nullptr || digest == nullptr) return 0;
  for (int32_t i = 1; i < cache->entryCount; ++i) {
    const TSBitmapCacheStruct* entry;
    std::memcpy(&entry, Slot(cache, i), sizeof entry);
    if (entry == nullptr || entry->width != width || entry->height != height) continue;
    if (std::memcmp(entry->digest, digest, sizeof entry->digest) != 0) continue;
    if (index) *index = i;
    CacheSetItemTime(cache, i);
    return 1;
  }
  return 0;
}

void CachingResetMD5(AsCache* cache) {
  if (cache == nullptr || cache->slots == nullptr) return;
  for (int32_t i = 1; i < cache->entryCount; ++i) {
    TSBitmapCacheStruct* entry;
    std::memcpy(&entry, Slot(cache, i), sizeof entry);
    if (entry != nullptr) std::memset(entry->digest, 0, sizeof entry->digest);
  }
}

}  // extern "C"
