/*
 * Keeps one set of seventeen caches that drawing orders address by index. Regions, colour tables,
 * bitmaps, pointers, strings and delta-x lists sit in their slots as pointers to allocated
 * records, while colours, pens, brushes and fonts sit there by value. A table gives each cache its
 * size, entry size and compare procedure, and init uses it to set up the set before anything is
 * stored or looked up. Stored records belong to the set: the delete procedure frees them, and
 * look-ups hand out borrowed pointers.
 */
#include "appshare/tshapi/ts_share_cache.h"

#include <cstring>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/util/as_trace.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"

namespace {

// A record slot holds nothing but the pointer to its record, so its size is that of a pointer
// whatever the record's length.
constexpr int32_t kRecordSlot = int32_t(sizeof(void*));

// A null compare marks a cache whose entries are stored by value.
struct CacheShape {
  int32_t count;
  int32_t entrySize;
  AsCacheCompareProc compare;
};

// The caches of a set in their order, with their initial sizes.
const CacheShape kShapes[kTShCacheCount] = {
    {256, kRecordSlot, TShCompareRegionProc},
    {128, TSColor::kSize, nullptr},
    {256, kRecordSlot, TShCompareColorTableProc},
    {64, kRecordSlot, TShCompareBitmapProc},
    {256, kRecordSlot, TShCompareBitmapProc},
    {128, kRecordSlot, TShCompareBitmapProc},
    {256, kRecordSlot, TShCompareBitmapProc},
    {256, kRecordSlot, TShCompareBitmapProc},
    {256, TSBrush::kSize, nullptr},
    {64, TSPen::kSize, nullptr},
    {16, kRecordSlot, TShComparePointerProc},
    {16, kRecordSlot, TShComparePointerProc},
    {256, kRecordSlot, TShCompareStringProc},
    {64, kRecordSlot, TShCompareStringProc},
    {64, int32_t(sizeof(TSFontCacheStruct)), nullptr},
    {256, kRecordSlot, TShCompareDeltaXProc},
    {800, kRecordSlot, TShCompareBitmapProc},
};

// Both tests count: a by-value entry could happen to be as large as a pointer, and only the
// compare procedure then tells them apart. Colours, with 3-byte entries and no compare, give
// false. The cache number is not checked here.
bool IsRecordKind(int cache) { return kShapes[cache].entrySize == kRecordSlot && kShapes[cache].compare != nullptr; }

// Copies the pointer out of the slot's bytes, so the slot need not be aligned for a pointer.
template <class T>
const T* Record(const void* slot) {
  const T* p;
  std::memcpy(&p, slot, sizeof p);
  return p;
}

// Both sides' records, or false (with the assertion line) for a null side.
template <class T>
bool Both(const void* slot, const void* candidate, const T*& a, const T*& b) {
  // Only a missing slot address is asserted. A slot that holds a null record is an ordinary empty
  // one and gives false below without an assertion.
  if (slot == nullptr || candidate == nullptr) {
    AS_ASSERT(false);
    return false;
  }
  a = Record<T>(slot);
  b = Record<T>(candidate);
  return a != nullptr && b != nullptr;
}

// The order of the arguments matters: a stored record of 5 units matches a candidate equal to its
// first 3, but a stored record of 3 never matches a candidate of 5. A candidate of no units
// matches any stored record. Units are 16 bits, hence twice the count in bytes.
int CompareWords(const void* slot, const void* candidate) {
  const TSWordsCacheStruct *stored, *wanted;
  if (!Both(slot, candidate, stored, wanted)) return 0;
  // A stored entry that starts with the candidate counts as equal.
  return stored->count >= wanted->count && std::memcmp(stored->Data(), wanted->Data(), size_t(wanted->count) * 2) == 0;
}

}  // namespace

int TShInitASCEInfo(tagTShASCEInfo* set) {
  if (set == nullptr) return 0;
  set->pointerKind = 0;
  set->pointerIndex = 0;
  for (int i = 0; i < kTShCacheCount; ++i) {
    const CacheShape& s = kShapes[i];
    // Only record kinds get the delete procedure. On a by-value slot it would take colour or pen
    // bytes for a pointer and free it.
    CacheInit(&set->caches[i], s.count, s.entrySize, s.compare, nullptr,
              IsRecordKind(i) ? TShDeleteRecordProc : nullptr);
  }
  return 0;
}

int TShFinalASCEInfo(tagTShASCEInfo* set) {
  if (set == nullptr) return 0;
  for (AsCache& cache : set->caches) CacheFinal(&cache);
  return 0;
}

// Empties the caches but leaves the ASCE id alone, so the set still belongs to the same endpoint.
int TShReInitASCEInfo(tagTShASCEInfo* set) {
  if (set == nullptr) return 0;
  for (AsCache& cache : set->caches) CacheClearAll(&cache);
  set->pointerKind = 0;
  set->pointerIndex = 0;
  return 0;
}

// The entry is given up on every path, stored or freed, so the caller must not free it or go on
// using it after false.
bool TShStoreRecordEntry(tagTShASCEInfo* set, int cache, int32_t index, void* entry) {
  if (set == nullptr || cache < 0 || cache >= kTShCacheCount) {
    TShFreeMem(entry);
    return false;
  }
  // The slot's content is the pointer itself, so the address of the local pointer is passed, not
  // the record's address.
  if (!CacheSetItem(&set->caches[cache], entry ? &entry : nullptr, index)) {
    TShFreeMem(entry);
    return false;
  }
  return true;
}

// The cache must be of a record kind, since the slot's bytes are read as a pointer without a
// check. The record stays owned by the cache and must not be freed by the caller.
void* TShGetRecordEntry(tagTShASCEInfo* set, int cache, int32_t index) {
  if (set == nullptr || cache < 0 || cache >= kTShCacheCount) return nullptr;
  const void* slot = CacheGetItem(&set->caches[cache], index);
  return slot ? const_cast<void*>(Record<void>(slot)) : nullptr;
}

TSRegionCacheStruct* TShGetRegionCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return static_cast<TSRegionCacheStruct*>(TShGetRecordEntry(set, kTShRegionCache, index));
}
TSColorTableCacheStruct* TShGetColorTableCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return static_cast<TSColorTableCacheStruct*>(TShGetRecordEntry(set, kTShColorTableCache, index));
}
TSStringCacheStruct* TShGetStringCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return static_cast<TSStringCacheStruct*>(TShGetRecordEntry(set, kTShStringCache, index));
}
TSStringCacheStruct* TShGetFontFaceNameCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return static_cast<TSStringCacheStruct*>(TShGetRecordEntry(set, kTShFontFaceNameCache, index));
}
TSDeltaXCacheStruct* TShGetDeltaXCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return static_cast<TSDeltaXCacheStruct*>(TShGetRecordEntry(set, kTShDeltaXCache, index));
}
TSPointerCacheStruct* TShGetMonoPointerCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return static_cast<TSPointerCacheStruct*>(TShGetRecordEntry(set, kTShMonoPointerCache, index));
}
TSPointerCacheStruct* TShGetColorPointerCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return static_cast<TSPointerCacheStruct*>(TShGetRecordEntry(set, kTShColorPointerCache, index));
}
TSBitmapCacheStruct* TShGetBitmapCacheItem(tagTShASCEInfo* set, uint8_t cacheId, uint8_t index) {
  // Id 4 gives cache 3 + 4 = 7, the last of the small bitmap caches. Id 5 would reach the brush
  // cache, whose slots hold no record pointers.
  if (cacheId > 4) return nullptr;
  return static_cast<TSBitmapCacheStruct*>(TShGetRecordEntry(set, kTShBitmapCache0 + cacheId, index));
}
TSBitmapCacheStruct* TShGetNewBitmapCacheItem(tagTShASCEInfo* set, uint32_t index) {
  // A larger index would turn negative in the conversion to int32_t below.
  if (index > uint32_t(INT32_MAX)) return nullptr;
  return static_cast<TSBitmapCacheStruct*>(TShGetRecordEntry(set, kTShNewBitmapCache, int32_t(index)));
}

const TSColor* TShGetColorCacheItem(tagTShASCEInfo* set, uint8_t index) {
  // One shared constant stands in for a missing slot or set, so callers can use the result without
  // a null test.
  static const TSColor kBlack{};
  void* slot = set ? CacheGetItem(&set->caches[kTShColorCache], index) : nullptr;
  return slot ? static_cast<const TSColor*>(slot) : &kBlack;
}
const TSPen* TShGetPenCacheItem(tagTShASCEInfo* set, uint8_t index) {
  static const TSPen kNoPen{};
  void* slot = set ? CacheGetItem(&set->caches[kTShPenCache], index) : nullptr;
  return slot ? static_cast<const TSPen*>(slot) : &kNoPen;
}
const TSBrush* TShGetBrushCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return set ? static_cast<const TSBrush*>(CacheGetItem(&set->caches[kTShBrushCache], index)) : nullptr;
}
const TSFontCacheStruct* TShGetFontCacheItem(tagTShASCEInfo* set, uint8_t index) {
  return set ? static_cast<const TSFontCacheStruct*>(CacheGetItem(&set->caches[kTShFontCache], index)) : nullptr;
}

int TShCompareRegionProc(const void* slot, const void* candidate, int32_t) {
  const TSRegionCacheStruct *a, *b;
  if (!Both(slot, candidate, a, b)) return 0;
  if (a->rectCount != b->rectCount || a->byteSum != b->byteSum) return 0;
  // A negative count would become a huge size_t, so anything below 1 compares no bytes.
  const size_t n = a->rectCount < 1 ? 0 : size_t(a->rectCount);
  return std::memcmp(a->Data(), b->Data(), n * TSRect16::kSize) == 0;
}

int TShCompareColorTableProc(const void* slot, const void* candidate, int32_t) {
  const TSColorTableCacheStruct *a, *b;
  if (!Both(slot, candidate, a, b)) return 0;
  // The counts must agree before the bytes are read, which keeps memcmp inside both records. 256
  // entries make 768 bytes.
  return a->entryCount == b->entryCount && a->byteSum == b->byteSum &&
         std::memcmp(a->Data(), b->Data(), size_t(a->entryCount) * 3) == 0;
}

int TShCompareBitmapProc(const void* slot, const void* candidate, int32_t) {
  const TSBitmapCacheStruct *a, *b;
  if (!Both(slot, candidate, a, b)) return 0;
  // The cheap fields and the byte sum come first, so the pixels are compared only when everything
  // else agrees.
  return a->width == b->width && a->height == b->height && a->bitsPerPixel == b->bitsPerPixel &&
         a->dataSize == b->dataSize && a->byteSum == b->byteSum &&
         std::memcmp(a->Data(), b->Data(), a->dataSize) == 0;
}

int TShCompareBitmapProcEx(const void* slot, const void* candidate, int32_t entrySize) {
  return TShCompareBitmapProc(slot, candidate, entrySize);
}

int TShComparePointerProc(const void* slot, const void* candidate, int32_t) {
  const TSPointerCacheStruct *a, *b;
  if (!Both(slot, candidate, a, b)) return 0;
  // The hot spot is part of the identity: the same image with another hot spot is a different
  // pointer.
  return a->hotSpotX == b->hotSpotX && a->hotSpotY == b->hotSpotY && a->width == b->width &&
         a->height == b->height && a->dataSize == b->dataSize && a->byteSum == b->byteSum &&
         std::memcmp(a->Data(), b->Data(), a->dataSize) == 0;
}

int TShCompareStringProc(const void* slot, const void* candidate, int32_t) { return CompareWords(slot, candidate); }
int TShCompareDeltaXProc(const void* slot, const void* candidate, int32_t) { return CompareWords(slot, candidate); }

void TShDeleteRecordProc(void* slot, int32_t) {
  if (slot == nullptr) {
    AS_ASSERT(false);
    return;
  }
  // Most slots of a cleared cache are empty: those cost no call to free.
  const void* record = Record<void>(slot);
  if (record == nullptr) return;
  TShFreeMem(const_cast<void*>(record));
  // With the slot zeroed, a second pass over it finds no record and cannot free the same one
  // twice.
  std::memset(slot, 0, sizeof(void*));
}

bool TShBitmapDigest(const uint8_t* bits, uint64_t size, uint8_t digest[20]) {
  // Null bits are accepted only with size 0, which gives the digest of empty input.
  if (digest == nullptr || (bits == nullptr && size != 0)) return false;
  return evpwrap::DigestBytes(evpwrap::Digest::kSha1, bits, size_t(size), digest);
}
