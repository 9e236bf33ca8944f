/*
 * Turns received share records into cache entries and moves RAP blocks between a decoded bitmap
 * and the new-bitmap cache. TShReceiveCacheUpdate picks a handler by type; the handler reads the
 * fixed part, checks that the announced data is present, builds a zeroed entry and hands it to the
 * slot the record names. Lengths are worked out in 64 bits and compared with the record before
 * anything is copied. TShApplyRAPBlocks shares the entry builder and the same cache, so blocks
 * stored by one order can be fetched by a later one.
 */
#include "appshare/tshapi/ts_cache_receive.h"

#include <cstring>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_byte_order.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/util/as_trace.h"

namespace {

using Bytes = std::span<const uint8_t>;

TShReceiveResult Refuse(const char* message) {
  // A null message makes the refusal silent; several record types use that.
  if (message != nullptr) AsTrace(8, "%s", message);
  return TShReceiveResult::kRefused;
}

// A zeroed entry of total bytes, or null; sizes are 64-bit and checked
// against the record's bytes before they get here.
template <class Entry>
Entry* NewEntry(uint64_t total) {
  // A null result is passed on rather than handled here, so callers must test it before filling
  // the entry and may still give it to Store.
  void* block = TShAllocMem(total);
  if (block != nullptr) std::memset(block, 0, size_t(total));
  return static_cast<Entry*>(block);
}

// Stores entry at the slot; a failed allocation clears the slot instead.
// A slot the cache cannot grow to is refused and the entry freed.
TShReceiveResult Store(tagTShASCEInfo* set, int cache, int32_t index, void* entry) {
  return TShStoreRecordEntry(set, cache, index, entry) ? TShReceiveResult::kStored : TShReceiveResult::kRefused;
}

TShReceiveResult StoreInline(tagTShASCEInfo* set, int cache, int32_t index, const uint8_t* value) {
  // No entry is allocated on this path, so a refusal leaves nothing to free.
  return CacheSetItem(&set->caches[cache], value, index) ? TShReceiveResult::kStored : TShReceiveResult::kRefused;
}

// Converts count 16-bit units from the wire into host order.
void CopyWords(uint8_t* dest, const uint8_t* src, uint64_t count) {
  // Each unit goes through TSReadWORD because a plain copy would leave the characters in wire
  // order on a host where g_nLittleEndian is 0.
  for (uint64_t i = 0; i < count; ++i) TSReadWORD(src + 2 * i, dest + 2 * i);
}

TShReceiveResult Region(tagTShASCEInfo* set, Bytes pdu) {
  static const char* kInvalid = "TS_UPDATEREGION_ORDER_PDU Invalid Pdu";
  TSUpdateRegionOrder r;
  if (!r.SerializeFrom(pdu)) return Refuse(kInvalid);
  // A zero or negative count becomes n = 0, which keeps it from turning into a huge unsigned
  // length; the record still stores an entry without rectangles.
  const uint64_t n = r.rectCount < 1 ? 0 : uint64_t(r.rectCount);
  // The subtraction relies on SerializeFrom having already refused anything shorter than the fixed
  // part.
  if (pdu.size() - r.kSize < n * TSRect16::kSize) return Refuse(kInvalid);
  AsTrace(1, "TS_UPDATEREGION_ORDER_PDU regionIdx =%d, numOfRect=%d", r.regionIndex, r.rectCount);
  auto* entry = NewEntry<TSRegionCacheStruct>(n * TSRect16::kSize + 14);
  if (entry != nullptr) {
    entry->rectCount = r.rectCount;
    for (uint64_t i = 0; i < n; ++i) {
      TSRect16 rect;
      rect.SerializeFrom(pdu.data() + r.kSize + i * TSRect16::kSize);
      const int16_t sides[4] = {rect.left, rect.top, rect.right, rect.bottom};
      std::memcpy(entry->Data() + i * TSRect16::kSize, sides, sizeof sides);
    }
  }
  return Store(set, kTShRegionCache, r.regionIndex, entry);
}

// Copies dataSize bytes from data, so the caller must have checked that many are there. Shared by
// both bitmap records; compressed data is kept as received, with its compression code beside it.
TSBitmapCacheStruct* NewBitmap(uint16_t width, uint16_t height, uint8_t bpp, uint32_t dataSize, uint8_t compression,
                               const uint8_t* data) {
  auto* entry = NewEntry<TSBitmapCacheStruct>(uint64_t(dataSize) + 35);
  if (entry == nullptr) return nullptr;
  entry->width = width;
  entry->height = height;
  entry->bitsPerPixel = bpp;
  entry->dataSize = dataSize;
  entry->compression = compression;
  if (data != nullptr) std::memcpy(entry->Data(), data, dataSize);
  return entry;
}

TShReceiveResult Bitmap(tagTShASCEInfo* set, Bytes pdu) {
  TSCacheBitmapOrder r;
  if (!r.SerializeFrom(pdu)) return Refuse(nullptr);
  // Missing data is tested before the depth, so a record that fails both is ignored without a
  // trace.
  if (pdu.size() - r.kSize < r.dataSize) return TShReceiveResult::kIgnored;
  if (r.bitsPerPixel >= 33) return Refuse("TS_UPDATEBITMAP_ORDER_PDU invalid BPS");
  if (r.cacheId >= 5) {
    AS_ASSERT(r.cacheId < 5);
    return TShReceiveResult::kRefused;
  }
  auto* entry = NewBitmap(r.width, r.height, r.bitsPerPixel, r.dataSize, r.compression, pdu.data() + r.kSize);
  // cacheId selects one of five consecutive bitmap caches, so 0 to 4 are the valid values and
  // kTShBitmapCache0 + 4 is the last one reached.
  return Store(set, kTShBitmapCache0 + r.cacheId, r.cacheIndex, entry);
}

TShReceiveResult NewCacheBitmap(tagTShASCEInfo* set, Bytes pdu) {
  TSNewCacheBitmapOrder r;
  if (!r.SerializeFrom(pdu)) return Refuse(nullptr);
  if (pdu.size() - r.kSize < r.dataSize) return TShReceiveResult::kIgnored;
  if (r.bitsPerPixel >= 33) return Refuse("TS_UPDATECACHE_NEWPDU invalid BPS");
  auto* entry = NewBitmap(r.width, r.height, r.bitsPerPixel, r.dataSize, r.compression, pdu.data() + r.kSize);
  // Store is not used here because the slot's pdu id must be set as well, and only once the slot
  // has been accepted. A slot cleared for lack of memory gets id 0, so it does not carry the id of
  // a bitmap it lacks.
  if (!TShStoreRecordEntry(set, kTShNewBitmapCache, r.cacheIndex, entry)) return TShReceiveResult::kRefused;
  CacheSetItemPduId(&set->caches[kTShNewBitmapCache], r.cacheIndex, entry ? r.pduId : 0);
  return TShReceiveResult::kStored;
}

// Mono (second plane 1 bit) and colour (24 bits) pointer shapes.
TShReceiveResult PointerShape(tagTShASCEInfo* set, Bytes pdu, int cache, uint64_t imageBits) {
  static const char* kInvalid = "TS_UPDATEMONOPOINTER_ORDER_PDU Invalid Pdu";
  TSUpdateMonoPointerPDU r;  // both records share the layout
  if (!r.SerializeFrom(pdu)) return Refuse(kInvalid);
  // The 1-bit mask comes first, then the image, each with rows padded to 4 bytes. A 32x32 mono
  // shape needs 128 + 128 = 256 bytes; a colour one needs 128 + 3072 = 3200.
  const uint64_t size = TSPlaneBytes(r.width, 1, r.height) + TSPlaneBytes(r.width, imageBits, r.height);
  if (pdu.size() - r.kSize < size) {
    // The two shapes answer short data differently: mono is refused with a trace, colour is
    // ignored silently.
    return cache == kTShMonoPointerCache ? Refuse(kInvalid) : TShReceiveResult::kIgnored;
  }
  // With both sides at most 256, the largest size is 8192 + 196608 = 204800 bytes, so the 32-bit
  // dataSize below cannot truncate it.
  if (r.width > kTShMaxPointerSide || r.height > kTShMaxPointerSide) return Refuse(kInvalid);
  auto* entry = NewEntry<TSPointerCacheStruct>(TSPointerCacheStruct::kHeaderSize + size);
  if (entry != nullptr) {
    entry->hotSpotX = r.hotSpot.x;
    entry->hotSpotY = r.hotSpot.y;
    entry->width = r.width;
    entry->height = r.height;
    entry->dataSize = uint32_t(size);
    std::memcpy(entry->Data(), pdu.data() + r.kSize, size_t(size));
  }
  return Store(set, cache, r.pointerIndex, entry);
}

TShReceiveResult Words(tagTShASCEInfo* set, Bytes pdu, int cache, const char* message, bool faceName) {
  TSUpdateStringPDU r;  // strings, face names and advances share the layout
  if (!r.SerializeFrom(pdu)) return Refuse(message);
  // count is a number of 16-bit units, not bytes: a count of 5 needs 10 bytes after the fixed
  // part.
  const uint64_t bytes = uint64_t(r.count) * 2;
  if (pdu.size() - r.kSize < bytes) return Refuse(message);
  const uint64_t total = bytes + 4;
  if (faceName && pdu.size() < total) return TShReceiveResult::kIgnored;
  auto* entry = NewEntry<TSWordsCacheStruct>(total);
  if (entry != nullptr) {
    entry->count = r.count;
    CopyWords(entry->Data(), pdu.data() + r.kSize, r.count);
  }
  return Store(set, cache, r.index, entry);
}

TShReceiveResult ColorTable(tagTShASCEInfo* set, Bytes pdu) {
  TSCacheColorTableOrder r;
  if (!r.SerializeFrom(pdu)) return Refuse(nullptr);
  const uint64_t bytes = r.VariableSize();
  if (pdu.size() - r.kSize < bytes) return TShReceiveResult::kIgnored;
  auto* entry = NewEntry<TSColorTableCacheStruct>(bytes + 9);
  if (entry != nullptr) {
    entry->entryCount = r.entryCount;
    // The table is a byte string, so it is copied as it stands; only entryCount was a converted
    // field.
    std::memcpy(entry->Data(), pdu.data() + r.kSize, size_t(bytes));
  }
  return Store(set, kTShColorTableCache, r.colorTableIndex, entry);
}

// Brush, pen, colour and font: the bytes after the index are the entry.
TShReceiveResult Inline(tagTShASCEInfo* set, Bytes pdu, uint32_t fixedSize, int cache, uint32_t valueOffset,
                        const char* message) {
  // The whole fixed record must be present, since the value behind the index is read straight from
  // the pdu without a SerializeFrom.
  if (pdu.size() < fixedSize) return Refuse(message);
  // asceId fills bytes 0 to 3, so byte 4 is the slot index, and the callers pass 5 as the offset
  // of the value.
  return StoreInline(set, cache, pdu[4], pdu.data() + valueOffset);
}

TShReceiveResult ColorBitsPointer(tagTsAsce* context, Bytes pdu) {
  TSChangeColorBitsPointerPDU r;
  if (!r.SerializeFrom(pdu)) return Refuse("TS_CHANGECOLORBITSPOINTER_PDU Invalid Pdu");
  if (r.bitsPerPixel >= 33) return Refuse("TS_CHANGECOLORBITSPOINTER_PDU Invalid BPS");
  const uint64_t mask = TSPlaneBytes(r.width, 1, r.height);
  // Both planes must be complete, because the handler receives bare pointers and no length.
  if (pdu.size() - r.kSize < mask + TSPlaneBytes(r.width, r.bitsPerPixel, r.height) ||
      r.width > kTShMaxPointerSide || r.height > kTShMaxPointerSide) {
    return Refuse("TS_CHANGECOLORBITSPOINTER_PDU Invalid PDU");
  }
  // Without a context or a registered handler the pointer is dropped, yet the result is still
  // kShown.
  auto proc = context ? TShCallbackAt<TShColorPointerProc>(context->registration, kTShColorPointerSlot) : nullptr;
  if (proc != nullptr) {
    const uint8_t* andMask = pdu.data() + r.kSize;
    // The masks point into the pdu and are not copied here, so they last only as long as the
    // caller's buffer.
    proc(context, r.asceId, r.hotSpot, r.width, r.height, r.bitsPerPixel, andMask, andMask + mask);
  }
  return TShReceiveResult::kShown;
}

}  // namespace

TShReceiveResult TShReceiveCacheUpdate(tagTsAsce* context, tagTShASCEInfo* set, uint8_t type, Bytes pdu) {
  // Tested before set, because this record touches no cache and must work when there is no cache
  // set.
  if (type == TSChangeColorBitsPointerPDU::kType) return ColorBitsPointer(context, pdu);
  if (set == nullptr) return TShReceiveResult::kNotCacheUpdate;
  switch (type) {
    case TSUpdateRegionOrder::kType: return Region(set, pdu);
    case TSCacheBitmapOrder::kType: return Bitmap(set, pdu);
    case TSCacheBrushOrder::kType: return Inline(set, pdu, TSCacheBrushOrder::kSize, kTShBrushCache, 5, nullptr);
    case TSCachePenOrder::kType: return Inline(set, pdu, TSCachePenOrder::kSize, kTShPenCache, 5, nullptr);
    case TSCacheColorOrder::kType: return Inline(set, pdu, TSCacheColorOrder::kSize, kTShColorCache, 5, nullptr);
    case TSCacheColorTableOrder::kType: return ColorTable(set, pdu);
    case TSUpdateMonoPointerPDU::kType: return PointerShape(set, pdu, kTShMonoPointerCache, 1);
    // The last argument is the depth of the second plane: 1 for the mono XOR mask, 24 for the
    // colour image.
    case TSUpdateColorPointerPDU::kType: return PointerShape(set, pdu, kTShColorPointerCache, 24);
    case TSUpdateFontPDU::kType:
      return Inline(set, pdu, TSUpdateFontPDU::kSize, kTShFontCache, 5, "TS_UPDATEFONT_PDU Invalid Pdu");
    case TSUpdateStringPDU::kType:
      return Words(set, pdu, kTShStringCache, "TS_UPDATESTRING_PDU Invalid Pdu", false);
    case TSUpdateFontFaceNamePDU::kType:
      return Words(set, pdu, kTShFontFaceNameCache, "TS_UPDATEFONTFACENAME_PDU Invalid Pdu", true);
    case TSUpdateDeltaXPDU::kType: return Words(set, pdu, kTShDeltaXCache, nullptr, false);
    case TSNewCacheBitmapOrder::kType: return NewCacheBitmap(set, pdu);
    default: return TShReceiveResult::kNotCacheUpdate;
  }
}

namespace {

// Rounds a row up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, which gives 12 bytes.
uint64_t Stride(uint64_t width, uint64_t bpp) { return (width * bpp + 31) / 32 * 4; }

// The bytes of one block row inside the bitmap: its start and length, both
// inside the bitmap, or false.
bool BlockRow(const TShRAPBitmap& bitmap, uint64_t column, uint64_t rowFromTop, uint64_t blockWidth,
              uint64_t* offset, uint64_t* length) {
  const uint64_t stride = Stride(bitmap.width, bitmap.bitsPerPixel);
  if (rowFromTop >= bitmap.height) return false;
  const uint64_t row = bitmap.height - 1 - rowFromTop;  // bottom-up
  const uint64_t start = row * stride + column * bitmap.bitsPerPixel / 8;
  const uint64_t bytes = (blockWidth * bitmap.bitsPerPixel + 7) / 8;
  // Comparing the remaining size avoids adding to start. The last test stops a block that is too
  // wide for the bitmap from running on into the next stored row.
  if (start > bitmap.size || bitmap.size - start < bytes || column * bitmap.bitsPerPixel / 8 + bytes > stride) {
    return false;
  }
  *offset = start;
  *length = bytes;
  return true;
}

}  // namespace

// Order matters: a block stored early in the list can be fetched by a later one in the same call.
// A false return does not undo the blocks already applied.
bool TShApplyRAPBlocks(tagTShASCEInfo* set, const TShRAPRect& dest, const TShRAPBitmap& bitmap,
                       std::span<const TSRAPBlockCache> blocks) {
  for (const TSRAPBlockCache& block : blocks) {
    const uint64_t stride = Stride(block.width, bitmap.bitsPerPixel);
    // Ends the whole order, unlike the checks below, which skip one block. It keeps bytes within
    // the 32-bit dataSize: a stride of 80000 with 60000 rows gives 4800000000, above the limit of
    // 4294967295.
    if (block.height != 0 && stride >= 0x10000 && stride * block.height > 0xFFFFFFFFu) {
      AsTrace(8, "The cache data is corrupted: Data Overflow! 2 ");
      return false;
    }
    // Edges are held in 64 bits so that adding a width or height cannot wrap before the comparison
    // with the rectangle.
    const int64_t left = block.x, top = block.y, right = left + block.width, bottom = top + block.height;
    if (left < dest.x || right > int64_t(dest.x) + dest.width || top < dest.y || bottom > int64_t(dest.y) + dest.height) {
      AsTrace(8, "The cache data is corrupted: %d, %d, %d, %d", int(left), int(top), int(right), int(bottom));
      continue;
    }
    // The bounds test above makes both differences non-negative, so the unsigned casts keep their
    // values.
    const uint64_t column = uint64_t(left - dest.x), firstRow = uint64_t(top - dest.y);
    const uint64_t bytes = stride * block.height;
    if (block.action == 2) {
      // Turning rapBlockCopy off stops only the fetching of blocks; action 1 still stores them.
      if (g_GlobalCtrl.rapBlockCopy == 0) continue;
      const TSBitmapCacheStruct* cached = TShGetNewBitmapCacheItem(set, block.cacheIndex);
      if (cached == nullptr) {
        AsTrace(4, " CIDX=%d NOT FOUND!!!", int(block.cacheIndex));
        continue;
      }
      // Rows are copied without scaling or conversion, so size and depth must match exactly, and
      // dataSize must cover every row read below.
      if (cached->width != block.width || cached->height != block.height ||
          cached->bitsPerPixel != bitmap.bitsPerPixel || cached->dataSize < bytes) {
        AsTrace(4, "  CIDX=%d NOT FOUND!!!", int(block.cacheIndex));
        continue;
      }
      // Block rows are kept bottom-up, as in any bitmap entry.
      for (uint64_t j = 0; j < block.height; ++j) {
        uint64_t offset, length;
        // j counts from the bottom of the block, BlockRow from the top of the bitmap. For a 64-row
        // block at the top of a 128-row bitmap, j = 0 asks for row 63 from the top, which is
        // stored row 64.
        if (!BlockRow(bitmap, column, firstRow + block.height - 1 - j, block.width, &offset, &length)) continue;
        std::memcpy(bitmap.bits + offset, cached->Data() + j * stride, size_t(length));
      }
    } else if (block.action == 1) {
      auto* entry = NewEntry<TSBitmapCacheStruct>(bytes + 35);
      if (entry == nullptr) continue;
      entry->width = block.width;
      entry->height = block.height;
      entry->bitsPerPixel = bitmap.bitsPerPixel;
      entry->dataSize = uint32_t(bytes);
      for (uint64_t j = 0; j < block.height; ++j) {
        uint64_t offset, length;
        // A row that falls outside the bitmap stays zero in the entry, since NewEntry cleared it.
        if (!BlockRow(bitmap, column, firstRow + block.height - 1 - j, block.width, &offset, &length)) continue;
        std::memcpy(entry->Data() + j * stride, bitmap.bits + offset, size_t(length));
      }
      // Such an index would turn negative in the cast to int32_t. The entry has not been handed
      // over yet, so it is freed here.
      if (block.cacheIndex > uint32_t(INT32_MAX)) {
        TShFreeMem(entry);
        continue;
      }
      if (TShStoreRecordEntry(set, kTShNewBitmapCache, int32_t(block.cacheIndex), entry)) {
        // A block cut from the screen has no pdu id of its own, so 0 replaces whatever id the slot
        // had.
        CacheSetItemPduId(&set->caches[kTShNewBitmapCache], int32_t(block.cacheIndex), 0);
      }
    }
  }
  return true;
}
