// One cache set of the share engine (the seventeen caches an endpoint and
// its receiver keep in step), the procedures of its record kinds and the
// look-ups the drawing orders resolve their indexes with.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_value_records.h"
#include "appshare/util/as_cache.h"
#include "appshare/util/as_cache_entries.h"

enum TShCacheKind : int {
  kTShRegionCache = 0,
  kTShColorCache,
  kTShColorTableCache,
  kTShBitmapCache0,  // bitmap cache ids 0-4 are caches 3-7
  kTShBitmapCache1,
  kTShBitmapCache2,
  kTShBitmapCache3,
  kTShBitmapCache4,
  kTShBrushCache,
  kTShPenCache,
  kTShMonoPointerCache,
  kTShColorPointerCache,
  kTShStringCache,
  kTShFontFaceNameCache,
  kTShFontCache,
  kTShDeltaXCache,
  kTShNewBitmapCache,
  kTShCacheCount
};

struct tagTShASCEInfo {
  uint32_t asceId = 0;
  uint8_t pointerKind = 0;  // 1 system, 2 mono, 3 colour
  uint8_t pointerIndex = 0;
  AsCache caches[kTShCacheCount];
};

// Init and clear also set the pointer kind and index to 0; init leaves the
// ASCE id as it is. All return 0.
int TShInitASCEInfo(tagTShASCEInfo* set);
int TShFinalASCEInfo(tagTShASCEInfo* set);
int TShReInitASCEInfo(tagTShASCEInfo* set);

// Stores a record entry (allocated by the share allocator) at the slot;
// the cache owns it afterwards. When the slot cannot be had (growth
// refused), the entry is freed and false returned. A null entry clears it.
bool TShStoreRecordEntry(tagTShASCEInfo* set, int cache, int32_t index, void* entry);

// The record in a record-kind slot, null when empty or out of range.
void* TShGetRecordEntry(tagTShASCEInfo* set, int cache, int32_t index);

TSRegionCacheStruct* TShGetRegionCacheItem(tagTShASCEInfo* set, uint8_t index);
TSColorTableCacheStruct* TShGetColorTableCacheItem(tagTShASCEInfo* set, uint8_t index);
TSStringCacheStruct* TShGetStringCacheItem(tagTShASCEInfo* set, uint8_t index);
TSStringCacheStruct* TShGetFontFaceNameCacheItem(tagTShASCEInfo* set, uint8_t index);
TSDeltaXCacheStruct* TShGetDeltaXCacheItem(tagTShASCEInfo* set, uint8_t index);
TSPointerCacheStruct* TShGetMonoPointerCacheItem(tagTShASCEInfo* set, uint8_t index);
TSPointerCacheStruct* TShGetColorPointerCacheItem(tagTShASCEInfo* set, uint8_t index);
// Cache ids 0-4; null for any other.
TSBitmapCacheStruct* TShGetBitmapCacheItem(tagTShASCEInfo* set, uint8_t cacheId, uint8_t index);
TSBitmapCacheStruct* TShGetNewBitmapCacheItem(tagTShASCEInfo* set, uint32_t index);
// Beyond the cache's end: black, and an all-zero pen.
const TSColor* TShGetColorCacheItem(tagTShASCEInfo* set, uint8_t index);
const TSPen* TShGetPenCacheItem(tagTShASCEInfo* set, uint8_t index);
// Null beyond the end; a slot never written is all zeros (a solid black
// brush).
const TSBrush* TShGetBrushCacheItem(tagTShASCEInfo* set, uint8_t index);
const TSFontCacheStruct* TShGetFontCacheItem(tagTShASCEInfo* set, uint8_t index);

// Kind procedures: slots and candidates are pointers to the record
// pointers; each reports a null side as different.
int TShCompareRegionProc(const void* slot, const void* candidate, int32_t entrySize);
int TShCompareColorTableProc(const void* slot, const void* candidate, int32_t entrySize);
int TShCompareBitmapProc(const void* slot, const void* candidate, int32_t entrySize);
int TShCompareBitmapProcEx(const void* slot, const void* candidate, int32_t entrySize);
int TShComparePointerProc(const void* slot, const void* candidate, int32_t entrySize);
int TShCompareStringProc(const void* slot, const void* candidate, int32_t entrySize);
int TShCompareDeltaXProc(const void* slot, const void* candidate, int32_t entrySize);
// Frees the record and zeroes the slot.
void TShDeleteRecordProc(void* slot, int32_t entrySize);

// The SHA-1 of uncompressed bits that bitmap entries are found again by;
// false when the digest cannot be had.
bool TShBitmapDigest(const uint8_t* bits, uint64_t size, uint8_t digest[20]);
