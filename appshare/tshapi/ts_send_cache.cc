/*
 * Sends drawing orders that name colours, regions, bitmaps, pens, fonts and pointers by cache slot
 * instead of carrying them. An update function looks its value up in a cache of
 * context->localASCEInfo; on a hit it returns the slot, on a miss it also sends the value so that
 * the receiver can fill the same slot. Updates therefore have to be written before the order that
 * names their slots. The older calls write to send buffer 1, while the New variants write to
 * buffer 4 and work with key frames. The RAP calls also share the block list in g_GlobalCtrl,
 * which is rebuilt for each bitmap.
 */
#include "appshare/tshapi/ts_send_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "appshare/dlc/dlc.h"
#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_key_frame.h"
#include "appshare/tshapi/ts_key_frame_pdu.h"
#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_send_packets.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/tshapi/ts_share_cache.h"
#include "appshare/util/as_cache.h"
#include "appshare/util/as_trace.h"

namespace {

// Rounds up to a multiple of g. The remainder takes the sign of v, so only a positive one needs a
// further step: with g 16, 5 gives 16, 32 stays 32 and -5 gives 0.
int32_t Up(int32_t v, int32_t g) {
  const int32_t r = v % g;
  return v - r + (r > 0 ? g : 0);
}
// Drops the remainder, so with g 16 the value 47 gives 32.
int32_t Down(int32_t v, int32_t g) { return v - v % g; }

}  // namespace

void ConvertSourceTransparentColor(uint8_t*, int, int, int) {}

int TransparentPixelReplaced() { return 0; }

// Shrinks the rectangle to the whole grid cells inside it: left and top move up to a grid line,
// right and bottom move back to one. On a 16 by 16 grid {5,5,50,40} becomes {16,16,48,32} and the
// result is 1. A null rectangle or a grid side of 0 or less returns 0 and changes nothing.
int RectSnap2Grid(TSRect16* rect, int16_t gridWidth, int16_t gridHeight) {
  if (rect == nullptr || gridWidth <= 0 || gridHeight <= 0) return 0;
  const int32_t left = Up(rect->left, gridWidth), top = Up(rect->top, gridHeight);
  const int32_t right = Down(rect->right, gridWidth), bottom = Down(rect->bottom, gridHeight);
  rect->left = int16_t(left);
  rect->top = int16_t(top);
  // No whole cell fits: {5,5,30,30} on a 16 by 16 grid has left and right both at 16. The
  // rectangle is then left with no area at its snapped corner.
  if (right <= left || bottom <= top) {
    rect->right = rect->left;
    rect->bottom = rect->top;
    return 0;
  }
  rect->right = int16_t(right);
  rect->bottom = int16_t(bottom);
  return 1;
}

// Picks the compression quality. The value 1 selects the higher figure at each place that reads it
// here, for example JPEG quality 90 instead of 60 in TSAPI_UpdateBitmap.
int g_AsDisplayMode = 0;

namespace {

// Running totals of bitmap bytes before and after compression, added to by TSAPI_UpdateBitmap
// alone. A bitmap found in the cache is counted too, so they measure compression and not what was
// sent.
uint64_t g_before = 0, g_after = 0;

// Wraps at 32 bits and ignores the order of the bytes: 1,2 and 2,1 both give 3. Equal sums
// therefore do not prove equal data.
uint32_t ByteSum(const uint8_t* p, uint64_t n) {
  uint32_t s = 0;
  for (uint64_t i = 0; i < n; ++i) s += p[i];
  return s;
}

// A region item of n rectangles (none when count < 1 or rects is null);
// null when it cannot be allocated.
TSRegionCacheStruct* RegionItem(int16_t count, const TSRect16* rects, uint64_t* n) {
  // Both ways of saying "no region" end in the same empty item, with a count of 0.
  const bool none = count < 1 || rects == nullptr;
  *n = none ? 0 : uint64_t(count);
  // Six header bytes and eight for each rectangle: three rectangles take 30. An empty region still
  // gets room for one zeroed rectangle, 14 bytes.
  const uint64_t size = none ? 14 : 6 + 8 * *n;
  auto* entry = static_cast<TSRegionCacheStruct*>(TShAllocMem(size));
  if (entry == nullptr) return nullptr;
  std::memset(entry, 0, size_t(size));
  entry->rectCount = none ? 0 : count;
  // Copies the four 16-bit sides in one go, starting at left, so it relies on them lying next to
  // each other in TSRect16.
  for (uint64_t i = 0; i < *n; ++i) std::memcpy(entry->Data() + 8 * i, &rects[i].left, 8);
  entry->byteSum = ByteSum(entry->Data(), 8 * *n);
  return entry;
}

// A colour-table item of n entries (none when entries is null).
TSColorTableCacheStruct* ColorTableItem(uint16_t count, const TSColorRGB* entries, uint64_t* n) {
  *n = entries ? count : 0;
  // Six header bytes and three for each colour: 256 colours take 774. An empty table keeps room
  // for one zeroed entry, 9 bytes.
  const uint64_t size = 6 + (*n ? 3 * *n : 3);
  auto* entry = static_cast<TSColorTableCacheStruct*>(TShAllocMem(size));
  if (entry == nullptr) return nullptr;
  std::memset(entry, 0, size_t(size));
  entry->entryCount = uint16_t(*n);
  for (uint64_t i = 0; i < *n; ++i) {
    entry->Data()[3 * i] = entries[i].red;
    entry->Data()[3 * i + 1] = entries[i].green;
    entry->Data()[3 * i + 2] = entries[i].blue;
  }
  entry->byteSum = ByteSum(entry->Data(), 3 * *n);
  return entry;
}

// A bitmap item holding the stored data; null when it cannot be allocated.
TSBitmapCacheStruct* BitmapItem(int width, int height, uint8_t storedBits, uint8_t compression, const uint8_t* stored,
                                uint32_t storedSize) {
  // The 34 bytes are the item's header, the part cleared below; the stored data follows it. The
  // size is added in 64 bits so that a very large bitmap cannot wrap it into a small allocation.
  auto* entry = static_cast<TSBitmapCacheStruct*>(TShAllocMem(uint64_t(storedSize) + 34));
  if (entry == nullptr) return nullptr;
  std::memset(entry, 0, 34);
  entry->width = uint16_t(width);
  entry->height = uint16_t(height);
  entry->bitsPerPixel = storedBits;
  entry->dataSize = storedSize;
  // Taken over the data as stored, so for a compressed bitmap it is the sum of the compressed
  // bytes.
  entry->byteSum = ByteSum(stored, storedSize);
  entry->compression = compression;
  std::memcpy(entry->Data(), stored, storedSize);
  return entry;
}

// The stored bitmap in bitmap cache id, sent (type 31) when the cache did
// not hold it; without cacheIt in slot 0, uncached. A record the send
// buffer cannot take leaves no cache entry behind: the receiver has not got
// it, and later orders would name a slot the two sides fill differently.
int CacheAndSendBitmap(tagTsAsce* context, uint8_t id, int width, int height, uint8_t storedBits,
                       uint8_t compression, const uint8_t* stored, uint32_t storedSize, int cacheIt) {
  int32_t slot = 0;
  // Bitmap cache kinds are consecutive, so the id is an offset: 0 to 3 come from
  // TSAPI_UpdateBitmap and 4 from the brush bitmaps.
  AsCache* cache = &context->localASCEInfo.caches[kTShBitmapCache0 + id];
  bool cachedHere = false;
  if (cacheIt) {
    auto* entry = BitmapItem(width, height, storedBits, compression, stored, storedSize);
    if (entry != nullptr) {
      // On a hit the cache already holds an equal item, so the new one is freed here. On a miss
      // the cache keeps the item, and it must not be freed.
      if (Caching(cache, &entry, &slot)) {
        TShFreeMem(entry);
        return slot;
      }
      cachedHere = true;
    }
  } else {
    // The receiver's slot 0 is about to be overwritten. An older item left in the sender's slot 0
    // could later count as a hit for a bitmap the receiver no longer has.
    CacheClear(cache, 0);
    CacheSetItemTime(cache, 0);
  }
  const TShSendBuffer& b1 = context->sendBuffer1;
  // The capacity is compared first so that the unsigned subtraction cannot wrap; a missing or full
  // buffer counts as no room.
  const uint64_t room = b1.address && b1.capacity > b1.used ? b1.capacity - b1.used : 0;
  bool sent = false;
  if (room >= uint64_t(storedSize) + 16) {
    TSCacheBitmapOrder r;
    r.asceId = context->localASCEInfo.asceId;
    r.cacheId = id;
    r.width = uint16_t(width);
    r.height = uint16_t(height);
    r.bitsPerPixel = storedBits;
    r.dataSize = storedSize;
    r.cacheIndex = uint8_t(slot);
    r.compression = compression;
    sent = TShSendRecord(kTShSendBuffer1, context, r, {{stored, storedSize}});
  }
  // Only an entry made by this call is taken back. An uncached bitmap has nothing to undo, as slot
  // 0 was cleared before the send.
  if (!sent && cachedHere) CacheClear(cache, slot);
  return slot;
}

}  // namespace

uint64_t TShBitmapBytesBefore() { return g_before; }
uint64_t TShBitmapBytesAfter() { return g_after; }

// Looks the colour up by its three bytes and returns its slot. Unlike the region or bitmap caches,
// which are passed the address of an item pointer, this one is passed the value bytes directly.
int TSAPI_UpdateColor(tagTsAsce* context, TSColor colour) {
  int32_t index = 0;
  uint8_t value[3] = {colour.red, colour.green, colour.blue};
  if (Caching(&context->localASCEInfo.caches[kTShColorCache], value, &index)) return index;
  TSCacheColorOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.colorIndex = uint8_t(index);
  r.color = colour;
  TShSendRecord(kTShSendBuffer1, context, r);
  return index;
}

// Sends a bitmap through one of the ordinary caches: it works out the padded size, picks a cache,
// compresses large data and leaves the lookup and the send to CacheAndSendBitmap. The lookup runs
// on the stored form, so the compression work is done even when the bitmap is then found. On
// refused input *index is 0 and *cacheId is left as it was.
int TSAPI_UpdateBitmap(tagTsAsce* context, int width, int height, int bits, const uint8_t* data,
                       const TSColorRGB* palette, int32_t* index, uint8_t* cacheId, int cacheIt) {
  int32_t slot = 0;
  if (index) *index = 0;
  if (width <= 0 || height <= 0 || bits <= 0 || data == nullptr) return 0;
  // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, which take 32 bytes, so 10
  // such rows make 320. The 64-bit arithmetic lets the next line catch sizes above 32 bits.
  const uint64_t m = uint64_t(height) * ((uint64_t(width) * uint64_t(bits) + 31) / 32 * 4);
  if (m > 0xFFFFFFFFu) return 0;
  g_before += m;
  // Bit 0 marks at most 2304 pixels and bit 1 more than 8 bits per pixel. A 48 by 48 bitmap at 32
  // bits gets cache 3, and a 100 by 100 one at 8 bits gets cache 0.
  uint8_t id = uint8_t((uint64_t(width) * uint64_t(height) < 2305 ? 1 : 0) + (bits > 8 ? 2 : 0));
  uint8_t storedBits = uint8_t(bits);
  uint8_t compression = 0;
  const uint8_t* stored = data;
  uint32_t storedSize = uint32_t(m);
  void* packed = nullptr;
  // Small and one-bit bitmaps go as they are: 100 by 20 at 32 bits is exactly 8000 bytes and is
  // not compressed.
  if (m >= 8001 && bits != 1) {
    uint32_t size = 0;
    if (context->sendCompression == 9) {
      // If compression yields nothing, stored, storedSize and compression keep their raw values
      // and the plain bitmap is sent.
      packed = ZipCompress(data, uint32_t(m), &size);
      if (packed) compression = 2;
    } else {
      packed = JpegCompressBitmap(data, width, height, bits, palette, g_AsDisplayMode == 1 ? 90 : 60, &size);
      if (packed) {
        compression = 1;
        // A JPEG made from 16 bits or fewer is recorded as 24-bit. The cache id was chosen from
        // the old depth, so it is changed to 2, the cache for larger bitmaps above 8 bits.
        if (bits <= 16) {
          storedBits = 24;
          id = 2;
        }
      } else {
        AS_ASSERT(false);
      }
    }
    if (packed) {
      stored = static_cast<const uint8_t*>(packed);
      storedSize = size;
    }
  }
  g_after += storedSize;
  slot = CacheAndSendBitmap(context, id, width, height, storedBits, compression, stored, storedSize, cacheIt);
  // stored may point into packed, so it is released only after the bitmap has been cached and
  // sent.
  TShFreeMem(packed);
  if (index) *index = slot;
  if (cacheId) *cacheId = id;
  return slot;
}

// Keeps brush bitmaps in their own cache, uncompressed and always cached. *cacheId is set to 4
// before the input is checked, so it is 4 on a refusal too.
int TSAPI_UpdateBrushBitmap(tagTsAsce* context, int width, int height, int bits, const uint8_t* data,
                            const TSColorRGB* palette, int32_t* index, uint8_t* cacheId) {
  // Both sides have to exceed 150 for the ordinary path: 200 by 200 goes to TSAPI_UpdateBitmap,
  // 200 by 100 stays a brush bitmap.
  if (width > 150 && height > 150)
    return TSAPI_UpdateBitmap(context, width, height, bits, data, palette, index, cacheId, 1);
  constexpr uint8_t kBrushCache = 4;
  if (index) *index = 0;
  if (cacheId) *cacheId = kBrushCache;
  if (width <= 0 || height <= 0 || bits <= 0 || bits > 32 || data == nullptr) return 0;
  const uint64_t m = TSPlaneBytes(uint64_t(width), uint64_t(bits), uint64_t(height));
  if (m > 0xFFFFFFFFu) return 0;
  const int slot = CacheAndSendBitmap(context, kBrushCache, width, height, uint8_t(bits), 0, data, uint32_t(m), 1);
  if (index) *index = slot;
  return slot;
}

// Cuts the whole grid cells out of a bottom-up bitmap and looks each up by digest in the
// new-bitmap cache. A known block is blanked in data, which must therefore be writable, and an
// unknown one gets a slot. Each block adds a serialized TSRAPBlockCache to g.rapBlockList, with
// action 2 for known and 1 for new. It has to run before the bitmap is compressed, since the
// blanking has to reach the compressed picture.
void TS_RAPBlockCache(tagTsAsce* context, int16_t x, int16_t y, int16_t width, int16_t height, int bits,
                      uint8_t* data) {
  CTShareGlobalControl& g = g_GlobalCtrl;
  TSRect16 grid;
  grid.left = x;
  grid.top = y;
  grid.right = int16_t(x + width);
  grid.bottom = int16_t(y + height);
  const int16_t bw = g.rapBlockWidth, bh = int16_t(g.rapBlockHeight);
  // Cleared before the checks, so an early return leaves an empty list and not the blocks of an
  // earlier bitmap.
  g.ResetRAPBlockCacheList();
  // The grid is laid over the coordinates given by x and y, not over the bitmap's own corner. Edge
  // strips that fill no whole cell belong to no block and stay ordinary pixels.
  if (g.bRAPBlockCache == 0 || data == nullptr || width <= 0 || height <= 0 || bits <= 0 ||
      !RectSnap2Grid(&grid, bw, bh)) {
    if (g.bRAPTransparent)
      AsTrace(1, "  ---!! Transparent color in RECT={%d,%d,(%d,%d)}!! replacepixel=%%%d --- ", int(x), int(y),
              int(width), int(height), TransparentPixelReplaced());
    return;
  }
  const uint64_t stride = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
  const uint64_t pixelBytes = (uint64_t(bits) + 7) / 8;
  const uint64_t rowBytes = uint64_t(bw) * pixelBytes;
  // The padded row size is used only for the dataSize of a new item; the digest is taken over
  // unpadded rows.
  const uint64_t blockStride = (uint64_t(bw) * uint64_t(bits) + 31) / 32 * 4;
  AsCache* cache = &context->localASCEInfo.caches[kTShNewBitmapCache];
  std::vector<uint8_t> rows(size_t(rowBytes) * size_t(bh));
  int blocks = 0;
  for (int32_t bx = grid.left; bx + bw <= grid.right; bx += bw) {
    for (int32_t by = grid.top; by + bh <= grid.bottom; by += bh) {
      // At most 780 blocks are handled for one bitmap. The blocks listed so far stay valid, and
      // the remaining cells go as plain pixels.
      if (blocks == 780) {
        AsTrace(4, "RAP Cache blocks will bigger than 700, so don't cache any more in this times");
        goto done;
      }
      ++blocks;
      // The block's rows as they lie in the bottom-up bitmap.
      const uint64_t column = uint64_t(bx - x) * pixelBytes;
      // The block's lowest row comes first in memory. With height 100, y 0, a block at 16 and a
      // block height of 16 this is 68, so the block covers memory rows 68 to 83, the last of them
      // being its top row.
      const uint64_t firstRow = uint64_t(height) - uint64_t(by - y) - uint64_t(bh);
      for (int j = 0; j < bh; ++j)
        std::memcpy(rows.data() + size_t(j) * rowBytes, data + (firstRow + uint64_t(j)) * stride + column,
                    size_t(rowBytes));
      uint8_t digest[20];
      TShBitmapDigest(rows.data(), rows.size(), digest);
      int32_t index = 0;
      uint8_t action;
      // The digest was taken from the copied rows, so blanking the picture afterwards does not
      // affect it.
      if (CachingMD5Before(cache, uint16_t(bw), uint16_t(bh), digest, &index)) {
        // Clears each row of the block from its third pixel on; the first two pixels keep their
        // values.
        for (int j = 0; j < bh; ++j)
          std::memset(data + (firstRow + uint64_t(j)) * stride + column + 2 * pixelBytes, 0,
                      size_t(uint64_t(bw - 2) * pixelBytes));
        // Counts only the blocks that were already known.
        ++g.rapBlockCount;
        action = 2;
      } else {
        // The item holds no pixels, only the header with size, depth and digest: the 34 header
        // bytes and one more. That is enough for later lookups, which go by width, height and
        // digest.
        auto* entry = static_cast<TSBitmapCacheStruct*>(TShAllocMem(35));
        if (entry == nullptr) {
          AsTrace(8, " TShAllocMem(sizeof(TSBitmapCacheStruct)) FAILED!");
          g.ResetRAPBlockCacheList();
          return;
        }
        std::memset(entry, 0, 35);
        entry->width = uint16_t(bw);
        entry->height = uint16_t(bh);
        entry->bitsPerPixel = uint8_t(bits);
        entry->dataSize = uint32_t(blockStride * uint64_t(bh));
        std::memcpy(entry->digest, digest, 20);
        // The cache chooses the slot and returns it in index; the item is the cache's from here
        // on.
        CachingASP2(cache, &entry, &index);
        action = 1;
      }
      auto* record = static_cast<uint8_t*>(TShAllocMem(TSRAPBlockCache::kSize));
      if (record == nullptr) continue;
      TSRAPBlockCache b;
      b.action = action;
      b.cacheIndex = uint32_t(index);
      b.x = uint16_t(bx);
      b.y = uint16_t(by);
      b.width = uint16_t(bw);
      b.height = uint16_t(bh);
      TSMemArchive archive(record, TSRAPBlockCache::kSize);
      b.SerializeTo(archive);
      // The list holds pointers to separately allocated records and owns those it accepts. A
      // refused record still belongs to this function.
      if (!g.rapBlockList.Add(record)) TShFreeMem(record);
    }
  }
done:
  AsTrace(1, "RAP CACHE BLOCK NUM ->%d", int(g.rapBlockList.count));
}

// Returns the slot of the region and sends it only on a miss. No rectangles is a valid region of
// its own, cached with count 0. If the item cannot be allocated the result is 0 and no record is
// sent.
int TSAPI_UpdateRegion(tagTsAsce* context, int16_t count, const TSRect16* rects) {
  uint64_t n = 0;
  auto* entry = RegionItem(count, rects, &n);
  if (entry == nullptr) return 0;
  int32_t index = 0;
  if (Caching(&context->localASCEInfo.caches[kTShRegionCache], &entry, &index)) {
    TShFreeMem(entry);
    return index;
  }
  TSUpdateRegionOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.regionIndex = uint8_t(index);
  // After a miss the cache owns the item but keeps it in place, so its count can still be read
  // here.
  r.rectCount = entry->rectCount;
  const std::vector<uint8_t> tail = TShRecordBytes(rects, size_t(n));
  TShSendRecord(kTShSendBuffer1, context, r, {{tail.data(), uint32_t(tail.size())}});
  return index;
}

// Works like TSAPI_UpdateRegion for a colour table. Null entries make an empty table whatever the
// count says.
int TSAPI_UpdateColorTable(tagTsAsce* context, uint16_t count, const TSColorRGB* entries) {
  uint64_t n = 0;
  auto* entry = ColorTableItem(count, entries, &n);
  if (entry == nullptr) return 0;
  int32_t index = 0;
  if (Caching(&context->localASCEInfo.caches[kTShColorTableCache], &entry, &index)) {
    TShFreeMem(entry);
    return index;
  }
  TSCacheColorTableOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.colorTableIndex = uint8_t(index);
  r.entryCount = uint16_t(n);
  // The tail is taken from the cached item, which already holds the colours as packed red, green
  // and blue bytes.
  TShSendRecord(kTShSendBuffer1, context, r, {{entry->Data(), uint32_t(3 * n)}});
  return index;
}

// Sends a bitmap draw with everything it depends on. Each update below may write its own record to
// buffer 1 first, and the order goes last, so the receiver has the slots filled when it reads
// their numbers.
int TSAPI_MemoryBltX(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                     int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                     int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                     const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                     uint8_t) {
  TSMemoryBltOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  // Only depths up to 8 bits use a colour table, with one entry for each possible pixel value: 16
  // at 4 bits, 256 at 8.
  if (bits <= 8) o.colorTableIndex = uint8_t(TSAPI_UpdateColorTable(context, uint16_t(1u << bits), palette));
  int32_t index = 0;
  uint8_t cacheId = 0;
  TSAPI_UpdateBitmap(context, bitmapWidth, bitmapHeight, bits, pixels, palette, &index, &cacheId, 1);
  o.cacheId = cacheId;
  o.cacheIndex = uint8_t(index);
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  o.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  o.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.rop3 = rop3;
  o.sourceX = sourceX;
  o.sourceY = sourceY;
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

// Sends a bitmap draw whole, or in horizontal bands when sendCompression is 9. Each band is a
// complete TSAPI_MemoryBltX call with its own bitmap and order; the colours, region and colour
// table are looked up again each time and normally hit the cache.
int TSAPI_MemoryBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                    int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                    const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                    uint8_t flags) {
  if (context->sendCompression != 9)
    return TSAPI_MemoryBltX(context, applicationId, bitmapId, x, y, width, height, rop3, back, fore, sourceX,
                            sourceY, bitmapWidth, bitmapHeight, bits, palette, pixels, regionCount, region, flags);
  if (bitmapHeight <= 0) return 0;
  // Padded row bytes, 4000 for 1000 pixels at 32 bits. A band is 300000 bytes of rows, here 75, so
  // a height of 200 goes as bands of 75, 75 and 50 rows.
  const uint64_t stride = ((uint64_t(uint16_t(bitmapWidth)) * bits + 31) / 8) & ~uint64_t(3);
  // A row wider than a band still goes, one row at a time.
  const uint64_t perBand = stride == 0 ? uint64_t(bitmapHeight) : std::max<uint64_t>(1, 300000 / stride);
  for (int32_t sent = 0; sent < bitmapHeight;) {
    const int32_t rows = int32_t(std::min<uint64_t>(perBand, uint64_t(bitmapHeight - sent)));
    const uint64_t after = uint64_t(bitmapHeight - sent - rows);  // rows still to send after this band
    // Bands go from the top of the picture down, but the bitmap is bottom-up, so a band's pixels
    // start after the rows still to be sent. In the 200-row example the first band has 125 rows
    // after it and starts at byte 500000.
    TSAPI_MemoryBltX(context, applicationId, bitmapId, x, int16_t(y + sent), width, int16_t(rows), rop3, back, fore,
                     sourceX, sourceY, bitmapWidth, int16_t(rows), bits, palette,
                     pixels ? pixels + after * stride : nullptr, regionCount, region, flags);
    sent += rows;
  }
  return 0;
}

namespace {

// Writes the low 16 bits, least significant byte first whatever the host order: 0x1234 becomes 34
// 12.
void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Keeps one region in a slot chosen by the caller and sends it again only when it differs from
// what the slot holds. *isNew tells the caller that it changed. A slot outside the cache returns 0
// with *isNew 0.
int TSAPI_NewUpdateRegion(tagTsAsce* context, int16_t count, const TSRect16* rects, int32_t fixedIndex, int* isNew) {
  if (isNew) *isNew = 0;
  AsCache* cache = &context->localASCEInfo.caches[kTShRegionCache];
  if (fixedIndex < 0 || fixedIndex >= cache->entryCount) return 0;
  uint64_t n = 0;
  auto* entry = RegionItem(count, rects, &n);
  if (entry == nullptr) return 0;
  int32_t index = fixedIndex;
  // A hit means that this very slot already holds the region, so the receiver needs nothing and
  // the new item is freed.
  if (CachingOnlyOneToFixedIndex(cache, &entry, &index, fixedIndex)) {
    TShFreeMem(entry);
    return fixedIndex;
  }
  if (isNew) *isNew = 1;
  AsTrace(1, "TSAPI_NewUpdateRegion type=%d, numOfRect=%d, resend rgn", int(fixedIndex), int(entry->rectCount));
  TSUpdateRegionOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.regionIndex = uint8_t(fixedIndex);
  r.rectCount = entry->rectCount;
  const std::vector<uint8_t> tail = TShRecordBytes(rects, size_t(n));
  TShSendRecord(kTShSendBuffer4, context, r, {{tail.data(), uint32_t(tail.size())}});
  // The slot number serves as the key frame option too, so callers have to choose slots that are
  // also meant as options.
  TShEndWithKeyFrame(context, uint16_t(fixedIndex));
  return fixedIndex;
}

// Keeps one colour table in slot 1 for the buffer 4 orders. The result is 1 on each path,
// including a failed allocation.
int TSAPI_NewUpdateColorTable(tagTsAsce* context, uint16_t count, const TSColorRGB* entries) {
  constexpr int32_t kSlot = 1;
  constexpr uint16_t kOption = 11;
  uint64_t n = 0;
  auto* entry = ColorTableItem(count, entries, &n);
  if (entry == nullptr) return kSlot;
  int32_t index = kSlot;
  if (CachingOnlyOneToFixedIndex(&context->localASCEInfo.caches[kTShColorTableCache], &entry, &index, kSlot)) {
    TShFreeMem(entry);
    return kSlot;
  }
  TSCacheColorTableOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.colorTableIndex = uint8_t(kSlot);
  r.entryCount = uint16_t(n);
  TShSendRecord(kTShSendBuffer4, context, r, {{entry->Data(), uint32_t(3 * n)}});
  TShEndWithKeyFrame(context, kOption);
  return kSlot;
}

// Caches a bitmap by digest and sends it to buffer 4 under a new PDU id. *sent becomes 1 when the
// caller has something to draw, which may be a cached bitmap that is not sent again. *pduId names
// the bitmap; callers should set it to 0 beforehand, since early refusals leave it alone.
// *bytesTotal is added to, not set.
int TSAPI_NewUpdateBitmap(tagTsAsce* context, int width, int height, int bits, const uint8_t* data,
                          uint64_t dataLength, const TSColorRGB* palette, int32_t* index, uint32_t* pduId,
                          uint8_t* cacheId, int sendCacheBack, uint16_t keyFrameKey, int useDlc, int quality,
                          int dlcMode, uint32_t* bytesTotal, int* sent) {
  constexpr uint8_t kNewCacheId = 5;
  if (sent) *sent = 0;
  if (width <= 0 || height <= 0 || bits <= 0 || bits > 32 || data == nullptr) return 0;
  const uint64_t m = TSPlaneBytes(uint64_t(width), uint64_t(bits), uint64_t(height));
  // The bitmap is never read past the bytes the caller has.
  if (m > dataLength || m > 0xFFFFFFFFu || width > 0xFFFF || height > 0xFFFF) return 0;
  AsCache* cache = &context->localASCEInfo.caches[kTShNewBitmapCache];
  uint8_t digest[20];
  // The digest covers the row padding as well, so equal pictures are recognised only if their
  // unused bytes are equal. TSAPI_NewMemoryBlt clears them for this reason.
  TShBitmapDigest(data, m, digest);
  int32_t slot = 0;
  if (CachingMD5Before(cache, uint16_t(width), uint16_t(height), digest, &slot)) {
    const uint32_t cached = CacheGetItemPduId(cache, slot);
    // An id of 0 means that no sent bitmap is known for the slot, and the bitmap is then treated
    // as new.
    if (cached != 0) {
      if (cacheId) *cacheId = kNewCacheId;
      if (index) *index = slot;
      if (pduId) *pduId = cached;
      // A known bitmap has three outcomes. Already in the key frame under this key: nothing to do,
      // and *sent stays 0. Otherwise, with sendCacheBack, the slot is reused and *sent is 1.
      // Without sendCacheBack the code goes on and sends the bitmap again under a new id.
      if (TShPIsEXISTinKEYFRAME(context, keyFrameKey, cached, uint16_t(slot))) return 0;
      if (sendCacheBack) {
        if (sent) *sent = 1;
        return slot;
      }
    }
  }
  uint8_t storedBits = uint8_t(bits);
  uint8_t compression = 0;
  const uint8_t* stored = data;
  uint32_t storedSize = uint32_t(m);
  void* packed = nullptr;
  bool dlc = false;
  if (useDlc) {
    tagDLCImageInfo image{0, uint32_t(width), uint32_t(height), uint32_t(m / uint64_t(height)), 0, data};
    tagDLCColorInfo colour{0, 0x7C00, 0x03E0, 0x001F, uint32_t(bits), nullptr};
    uint8_t outBits = 0;
    uint32_t size = 0;
    packed = DLCCompressEx(dlcMode, &image, &colour, quality, g_GlobalCtrl.showlossless, g_GlobalCtrl.showlossy,
                           &outBits, &size);
    // A DLC failure ends the call without falling back to raw data, and nothing has been cached or
    // sent at this point.
    if (packed == nullptr) {
      AsTrace(8, "  ===>DLC compress FAILED! bmp width=%d, height=%d, clrbits=%d, quality=%d <===", width, height,
              bits, quality);
      return 0;
    }
    dlc = true;
    stored = static_cast<const uint8_t*>(packed);
    storedSize = size;
    compression = 16;
  } else if (m >= 8001 && bits != 1) {
    // Unlike DLC, a failed JPEG compression is not an error: the raw bitmap is sent with
    // compression 0.
    uint32_t size = 0;
    packed = JpegCompressBitmap(data, width, height, bits, palette, g_AsDisplayMode == 1 ? 85 : 50, &size);
    if (packed) {
      stored = static_cast<const uint8_t*>(packed);
      storedSize = size;
      compression = 1;
      if (bits <= 16) storedBits = 24;
    }
  }
  // DLC output and JPEG output come from different allocators and have to go back to their own.
  // Each exit after this point calls release exactly once.
  auto release = [&] {
    if (dlc)
      dlc_free(packed);
    else
      TShFreeMem(packed);
  };
  const TShSendBufferEx& b4 = context->sendBuffer4;
  const uint64_t room = b4.address && b4.capacity > b4.used ? b4.capacity - b4.used : 0;
  // Checked before the cache is touched, so a full buffer costs no cache entry. The extra 126
  // bytes are kept free beyond the bitmap data.
  if (room < uint64_t(storedSize) + 126) {
    AsTrace(1, "TSAPI_NewUpdateBitmap HandleFlushTShareBuffer  FAILED! data in AS-P TSAPI_NewUpdateBitmap!!!");
    release();
    return 0;
  }
  auto* entry = BitmapItem(width, height, storedBits, compression, stored, storedSize);
  if (entry == nullptr) {
    release();
    return 0;
  }
  // Lookups go by digest, so without this copy the bitmap could not be found again. The digest is
  // that of the original pixels, not of the compressed data, which lets a hit skip the
  // compression.
  std::memcpy(entry->digest, digest, 20);
  CachingASP2(cache, &entry, &slot);
  const uint32_t id = TShPGetUniqueGlobalPduID();
  // The id is stored with the slot so that a later hit can report which bitmap PDU filled it.
  CacheSetItemPduId(cache, slot, id);
  if (bytesTotal) *bytesTotal += storedSize;
  if (cacheId) *cacheId = kNewCacheId;
  if (index) *index = slot;
  if (pduId) *pduId = id;
  TSNewCacheBitmapOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.cacheIndex = uint16_t(slot);
  r.pduId = id;
  r.cacheId = kNewCacheId;
  r.width = uint16_t(width);
  r.height = uint16_t(height);
  r.bitsPerPixel = storedBits;
  r.dataSize = storedSize;
  r.compression = compression;
  const bool whole = TShSendRecord(kTShSendBuffer4, context, r, {{stored, storedSize}});
  // The record's tail pointed into the compressed data, so this has to wait until the send is
  // done; the cache holds its own copy.
  release();
  if (!whole) {
    AsTrace(8, "HandleFlushTShareBuffer FAILED! --> buffer problem, so skip this changed!!!");
    // The receiver has not got it: the slot must not claim it has.
    CacheClear(cache, slot);
    // TSAPI_NewMemoryBlt takes an id of 0 as a sign that the block must not be named in an order.
    if (pduId) *pduId = 0;
    return 0;
  }
  if (sendCacheBack) {
    // Two zero bytes and then the slot, low byte first: slot 300 gives 00 00 2C 01. It goes under
    // the id of the bitmap itself.
    uint8_t tail[4];
    PutLe16(tail, 0);
    PutLe16(tail + 2, uint32_t(slot));
    TShSendSpecialOptionEx(context, id, 1, tail, 4, nullptr);
  }
  if (sent) *sent = 1;
  return slot;
}

// Opens a screen update. The option's six-byte tail goes out as zeros, and *lastBlockAt points at
// its last four bytes, where the caller later writes a block id. It stays null when _bShowBlock is
// set, in which case nothing is sent, or when the option gave no address.
int TSAPI_NewUpdateScreenRect(tagTsAsce* context, uint32_t pduId, uint8_t** lastBlockAt) {
  if (lastBlockAt) *lastBlockAt = nullptr;
  if (g_GlobalCtrl._bShowBlock) return 0;
  TSUpdateScreenRectOrder r;
  r.asceId = context->localASCEInfo.asceId;
  TShSendRecord(kTShSendBuffer4, context, r);
  uint8_t tail[6] = {0, 0, 0, 0, 0, 0};
  uint8_t* at = nullptr;
  TShSendSpecialOptionEx(context, pduId, kTShKeyFrameScreenRect, tail, 6, &at);
  if (at && lastBlockAt) *lastBlockAt = at + 2;
  TShPSet2KeyFrame(context, pduId, kTShKeyFrameScreenRect, 0, 0, 0);
  return 0;
}

// Splits an area into grid blocks and sends to buffer 4 only what changed. The colour table and
// region go first, then the opening screen record, then for each block its bitmap, an order and a
// key frame entry. The key frame check comes last, once the blocks are recorded.
int TSAPI_NewMemoryBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                       int16_t gridWidth, int16_t gridHeight, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                       const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount,
                       const TSRect16* region, uint8_t, int32_t monitor, int16_t monitorX, int16_t monitorY) {
  CTShareGlobalControl& g = g_GlobalCtrl;
  const int quality = g_AsDisplayMode == 1 ? 70 : 35;
  const int dlcMode = int(g.dlccompress);
  // The DLC front end codes 32-bit pictures in its modes 11 and 12; other
  // blocks go raw or JPEG.
  const int useDlc = bits == 32 && (dlcMode == 11 || dlcMode == 12);
  if (width <= 0 || height <= 0 || bits == 0 || bits > 32 || pixels == nullptr) return 0;
  // The area must lie inside the bitmap: blocks are cut from it.
  if (sourceX < 0 || sourceY < 0 || int32_t(sourceX) + width > bitmapWidth || int32_t(sourceY) + height > bitmapHeight)
    return 0;
  uint8_t tableIndex = 0;
  if (bits <= 8) tableIndex = uint8_t(TSAPI_NewUpdateColorTable(context, uint16_t(1u << bits), palette));
  int regionNew = 0;
  const uint8_t regionIndex =
      uint8_t(TSAPI_NewUpdateRegion(context, regionCount, region, kTShGridRegionSlot, &regionNew));
  // A grid side of 0 or less means no split in that direction.
  const int32_t bw = gridWidth > 0 ? gridWidth : width, bh = gridHeight > 0 ? gridHeight : height;
  // Rounded up, so a partial block counts: a width of 100 with 64-pixel blocks gives 2 columns,
  // the second 36 pixels wide.
  const int32_t columns = (width + bw - 1) / bw, rows = (height + bh - 1) / bh;
  AsTrace(1,
          "Begin GRID PDU Monitor[%d:{%d,%d}] : {%d,%d(%dx%d)}(%d)clr nGridX=%d, nGridY=%d, _bCachabled=[%s], "
          "_bShowBlock=[%s], dlccompress=%d, dlcquality=%d, showlossless=%d, showlossy=%d",
          int(monitor), int(monitorX), int(monitorY), int(x), int(y), int(width), int(height), int(bits), int(columns),
          int(rows), g._bCachabled ? "TRUE" : "FALSE", g._bShowBlock ? "TRUE" : "FALSE", int(g.dlccompress),
          int(g.dlcquality), int(g.showlossless), int(g.showlossy));
  uint8_t* lastBlockAt = nullptr;
  TSAPI_NewUpdateScreenRect(context, TShPGetUniqueGlobalPduID(), &lastBlockAt);
  const uint64_t stride = TSPlaneBytes(uint64_t(bitmapWidth), bits, 1);
  const uint64_t pixelBits = bits;
  std::vector<uint8_t> block;
  uint32_t total = 0;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t bx = c * bw, by = r * bh;
      const int32_t cw = std::min(bw, width - bx), ch = std::min(bh, height - by);
      const uint64_t blockStride = TSPlaneBytes(uint64_t(cw), bits, 1);
      // Cleared for each block, because the bit-by-bit copy below only sets one bits and never
      // clears any.
      block.assign(size_t(blockStride * uint64_t(ch)), 0);
      for (int32_t j = 0; j < ch; ++j) {
        // Top-down row sourceY + by + j of the area, bottom-up in both bitmaps.
        const uint64_t from = uint64_t(bitmapHeight - 1 - (sourceY + by + j));
        const uint64_t firstBit = uint64_t(sourceX + bx) * pixelBits;
        uint8_t* to = block.data() + uint64_t(ch - 1 - j) * blockStride;
        const uint8_t* row = pixels + from * stride;
        // True for each block at 8, 16, 24 or 32 bits. The last copied byte can hold bits of the
        // pixels to the right, which are masked off further down.
        if (firstBit % 8 == 0) {
          std::memcpy(to, row + firstBit / 8, size_t((uint64_t(cw) * pixelBits + 7) / 8));
        } else {
          // 1 and 4 bits off a byte boundary: bit by bit.
          for (uint64_t k = 0; k < uint64_t(cw) * pixelBits; ++k) {
            // Pixels below 8 bits start at the high end of a byte, so bit 0 is tested with 0x80.
            const uint64_t s = firstBit + k;
            if (row[s / 8] & (0x80 >> (s % 8))) to[k / 8] |= uint8_t(0x80 >> (k % 8));
          }
        }
        const uint64_t used = (uint64_t(cw) * pixelBits + 7) / 8;
        if (bits == 32) {
          // The fourth byte of each pixel is cleared so that differences there do not make
          // equal-looking blocks get different digests.
          for (int32_t k = 0; k < cw; ++k) to[4 * k + 3] = 0;
        } else {
          // Keeps only the block's own bits in the last byte. Ten pixels at 1 bit use 2 bytes, and
          // the mask 0xC0 keeps the top two bits of the second; the next line clears the padding.
          if (uint64_t(cw) * pixelBits % 8) to[used - 1] &= uint8_t(0xFF << (8 - uint64_t(cw) * pixelBits % 8));
          std::memset(to + used, 0, size_t(blockStride - used));
        }
      }
      const int32_t left = x + bx, top = y + by;
      // A number for the grid cell on its monitor. With 64-pixel blocks on monitor 1 at origin
      // 0,0, the block at left 128, top 64 gets 10000 + 100 + 2 + 101 = 10203. Cells get different
      // numbers only while a row has no more than 100 columns.
      const int32_t position =
          monitor * 10000 + ((top - monitorY) / bh) * 100 + (left - monitorX) / bw + 101;
      int32_t index = 0;
      uint32_t cachedId = 0;
      uint8_t cacheId = 0;
      int mustSend = 0;
      // The position is the key frame key, so a block counts as unchanged only if the same bitmap
      // was last recorded for that same cell.
      TSAPI_NewUpdateBitmap(context, cw, ch, bits, block.data(), block.size(), palette, &index, &cachedId, &cacheId,
                            int(g._bCachabled), uint16_t(position), useDlc, quality, dlcMode, &total, &mustSend);
      // A block the buffer could not take is left out: no order may name it.
      if (cachedId == 0 || !(mustSend || regionNew)) continue;
      // With caching on, the bitmap's id has already been used for its own option record, so the
      // block gets a separate one. Without caching the bitmap's id serves for both.
      const uint32_t blockId = g._bCachabled ? TShPGetUniqueGlobalPduID() : cachedId;
      // Each sent block overwrites the previous id, so after the loops the opening record holds
      // the id of the last block sent.
      if (lastBlockAt) PutLe32(lastBlockAt, blockId);
      TSNewMemoryBltOrder o;
      o.asceId = context->localASCEInfo.asceId;
      o.applicationId = applicationId;
      o.bitmapId = bitmapId;
      o.colorTableIndex = tableIndex;
      o.cacheId = cacheId;
      o.x = int16_t(left);
      o.y = int16_t(top);
      o.width = int16_t(cw);
      o.height = int16_t(ch);
      o.rop3 = rop3;
      o.cacheIndex = uint16_t(index);
      o.pduId = cachedId;
      o.regionIndex = regionIndex;
      TShSendRecord(kTShSendBuffer4, context, o);
      // The tail is 2 bytes holding 1, then the bitmap id in 4, its slot in 2 and the position in
      // 2, ten in all. It carries the same id, slot and position that are recorded in the key
      // frame below.
      uint8_t tail[10];
      PutLe16(tail, 1);
      PutLe32(tail + 2, cachedId);
      PutLe16(tail + 6, uint32_t(index));
      PutLe16(tail + 8, uint32_t(position));
      TShSendSpecialOptionEx(context, blockId, kTShKeyFrameScreenBlock, tail, sizeof tail, nullptr);
      TShKeyFrameEntry* e = TShPSet2KeyFrame(context, blockId, kTShKeyFrameScreenBlock, uint16_t(position), cachedId,
                                             uint16_t(index));
      // The first cell of monitor 0 has position 101. Smaller values come only from a negative
      // monitor number or a block left of or above the monitor's origin, and these get no
      // rectangle.
      if (e && position > 100) {
        e->left = int16_t(left);
        e->top = int16_t(top);
        e->right = int16_t(left + cw);
        e->bottom = int16_t(top + ch);
      }
    }
  }
  // Reads the last block's id back byte by byte, as PutLe32 wrote it.
  AsTrace(1, "End GRID PDU : (%dx%d)(%d)ms, LastPID=%d, total compressed size=%d", int(width), int(height), 0,
          lastBlockAt ? int(uint32_t(lastBlockAt[0]) | uint32_t(lastBlockAt[1]) << 8 |
                            uint32_t(lastBlockAt[2]) << 16 | uint32_t(lastBlockAt[3]) << 24)
                      : 0,
          int(total));
  TShPCheckSendKeyFramePdu(context, 0);
  return 0;
}

namespace {

// The blocks of the last RAP bitmap that were given new slots: the receiver
// will not get them, so the slots must not claim them.
void ForgetRapBlocks(tagTsAsce* context) {
  CTShareGlobalControl& g = g_GlobalCtrl;
  for (int32_t i = 0; i < g.rapBlockList.count; ++i) {
    const auto* r = static_cast<const uint8_t*>(g.rapBlockList.items[i]);
    TSRAPBlockCache b;
    b.SerializeFrom(r);
    // Only action 1 blocks took a new slot. An action 2 block refers to a slot filled by an
    // earlier bitmap, which the receiver already has.
    if (b.action == 1) CacheClear(&context->localASCEInfo.caches[kTShNewBitmapCache], int32_t(b.cacheIndex));
  }
  g.ResetRAPBlockCacheList();
}

}  // namespace

// Sends the bitmap of a RAP draw, always in slot 0 of bitmap cache 2. It returns 0 when the order
// may follow and -1 when it must not. data is changed in place by the block search, so callers
// pass a copy.
int TSAPI_UpdateBitmapRAP(tagTsAsce* context, int16_t x, int16_t y, int16_t width, int16_t height, int bits,
                          uint8_t* data, const TSColorRGB*, int32_t* index, uint8_t* cacheId) {
  CTShareGlobalControl& g = g_GlobalCtrl;
  constexpr uint8_t kCache = 2;
  if (index) *index = 0;
  if (cacheId) *cacheId = kCache;
  if (width <= 0 || height <= 0 || bits <= 0 || bits > 32 || data == nullptr) {
    g.ResetRAPBlockCacheList();
    return -1;
  }
  // Comes first because it blanks the known blocks; compressing earlier would send their pixels
  // anyway.
  TS_RAPBlockCache(context, x, y, width, height, bits, data);
  const uint64_t m = TSPlaneBytes(uint64_t(width), uint64_t(bits), uint64_t(height));
  const uint8_t* stored = data;
  uint32_t storedSize = uint32_t(m);
  uint8_t compression = 0;
  uint8_t* packed = nullptr;
  // Up to 32 pixels go raw with compression 0. The DLC mode follows the depth: 13 for 4 bits, 12
  // for 8 bits and 11 for the rest.
  if (uint64_t(width) * uint64_t(height) >= 33) {
    const int mode = bits == 4 ? 13 : bits == 8 ? 12 : 11;
    const int quality = g_AsDisplayMode == 1 ? 75 : 50;
    AsTrace(1, "RAP compress bitmap: (%d, %d, %d, %d)", int(x), int(y), int(width), int(height));
    tagDLCImageInfo image{0, uint32_t(width), uint32_t(height), uint32_t(m / uint64_t(height)), 0, data};
    tagDLCColorInfo colour{0, bits == 16 ? 0x001Fu : 0u, bits == 16 ? 0x03E0u : 0u, bits == 16 ? 0x7C00u : 0u,
                           uint32_t(bits), nullptr};
    uint8_t outBits = 0;
    uint32_t size = 0;
    packed = DLCCompressEx(mode, &image, &colour, quality, g.showlossless, g.showlossy, &outBits, &size);
    if (packed == nullptr) {
      AsTrace(8, "  ===>DLC compress FAILED! bmp width=%d, height=%d, clrbits=%d, quality=%d <===", int(width),
              int(height), bits, quality);
      // Without a bitmap the order would draw whatever slot 0 held.
      ForgetRapBlocks(context);
      return -1;
    }
    AsTrace(1, "RAP compress size: %d, %d, Quality: %d", int(m), int(size), quality);
    stored = packed;
    storedSize = size;
    compression = 16;
  }
  g.rapBytesTotal += storedSize;
  AsCache* cache = &context->localASCEInfo.caches[kTShBitmapCache0 + kCache];
  // Slot 0 is reused for each RAP bitmap, so whatever the sender remembers of its old content is
  // dropped.
  CacheClear(cache, 0);
  CacheSetItemTime(cache, 0);
  const TShSendBuffer& b1 = context->sendBuffer1;
  const uint64_t room = b1.address && b1.capacity > b1.used ? b1.capacity - b1.used : 0;
  if (room < uint64_t(storedSize) + 16) {
    AsTrace(8, "  ===>BUFFER ERROR! Can't send out pdu data: commDataSize=%d, bitmapSize(pdu)=%d, commBufferSize=%d",
            int(b1.used), int(storedSize), int(b1.capacity));
    // Has to run before returning, because the block search has already given slots to new blocks
    // that now will not reach the receiver.
    ForgetRapBlocks(context);
    AsTrace(8, "  ===>              Can't send out pdu data: reset cache, reset cache list, and return (-1)");
    dlc_free(packed);
    return -1;
  }
  TSCacheBitmapOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.cacheId = kCache;
  r.width = uint16_t(width);
  r.height = uint16_t(height);
  r.bitsPerPixel = uint8_t(bits);
  r.dataSize = storedSize;
  r.cacheIndex = 0;
  r.compression = compression;
  // The compressed data is the tail, so it is released only after this call.
  TShSendRecord(kTShSendBuffer1, context, r, {{stored, storedSize}});
  dlc_free(packed);
  return 0;
}

// Sends a bitmap draw whose repeated blocks are replaced by cache references. The order carries
// the count of blocks, and their serialized records follow it as the tail.
int TSAPI_MemoryBltRAP(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                       int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                       const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                       uint8_t) {
  CTShareGlobalControl& g = g_GlobalCtrl;
  // Done before the input checks, so that a refused call does not leave the blocks of an earlier
  // bitmap in the shared list.
  g.ResetRAPBlockCacheList();
  if (pixels == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0 || bits == 0 || bits > 32) return 0;
  // The transparent mark needs the option, a screen map of the same depth and at least 1024
  // pixels, such as 32 by 32. Otherwise the field is 0.
  const uint32_t transparent = g.bRAPTransparent && g.screenMap && g.screenBits == bits &&
                                       int32_t(bitmapWidth) * int32_t(bitmapHeight) > 1023
                                   ? TSMemoryBltOrderRAP::kTransparent
                                   : 0;
  AsTrace(1, " ->TSAPI_UpdateBitmapRAP (%d,%d) bRAPBlockCache= %d, bRAPTransparent= %d", int(bitmapWidth),
          int(bitmapHeight), int(g.bRAPBlockCache), int(g.bRAPTransparent));
  TSMemoryBltOrderRAP o;
  o.order.asceId = context->localASCEInfo.asceId;
  o.order.applicationId = applicationId;
  o.order.bitmapId = bitmapId;
  if (bits <= 8) o.order.colorTableIndex = uint8_t(TSAPI_UpdateColorTable(context, uint16_t(1u << bits), palette));
  // Blocks already sent are blanked in the outgoing copy, not the caller's.
  std::vector<uint8_t> copy(pixels, pixels + TSPlaneBytes(uint64_t(bitmapWidth), bits, uint64_t(bitmapHeight)));
  int32_t index = 0;
  uint8_t cacheId = 0;
  // Without its bitmap the order would draw something else, so it is not sent. A colour table sent
  // above stays valid in its slot.
  if (TSAPI_UpdateBitmapRAP(context, x, y, bitmapWidth, bitmapHeight, bits, copy.data(), palette, &index,
                            &cacheId) == -1)
    return 0;
  o.order.cacheId = cacheId;
  o.order.cacheIndex = uint8_t(index);
  o.order.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  o.order.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  o.order.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  o.order.x = x;
  o.order.y = y;
  o.order.width = width;
  o.order.height = height;
  o.order.rop3 = rop3;
  o.order.sourceX = sourceX;
  o.order.sourceY = sourceY;
  // The list was filled by TSAPI_UpdateBitmapRAP, so the count can only be taken after that call.
  o.blockCount = uint16_t(g.rapBlockList.count);
  o.transparentColor = transparent;
  std::vector<uint8_t> blocks;
  for (int32_t i = 0; i < g.rapBlockList.count; ++i) {
    const auto* b = static_cast<const uint8_t*>(g.rapBlockList.items[i]);
    // The items are already in wire form, so joining them in list order gives exactly blockCount
    // times kSize bytes.
    blocks.insert(blocks.end(), b, b + TSRAPBlockCache::kSize);
  }
  TShSendRecord(kTShSendBuffer1, context, o, {{blocks.data(), uint32_t(blocks.size())}});
  AsTrace(1, " End RAP : (%dx%d)(%d)ms, blocks=[%d] the org=%d, dlc=%d", int(bitmapWidth), int(bitmapHeight), 0,
          int(o.blockCount), int(copy.size()), int(g.rapBytesTotal));
  return 0;
}

namespace {

// A value item of a fixed-size cache (brush, pen) by its serialized bytes.
template <class V, class R, class SetIndex>
int UpdateValue(tagTsAsce* context, int cacheKind, const V* value, SetIndex setIndex) {
  // A null value is looked up as a default-constructed one, so it has a slot like any other value.
  V v = value ? *value : V{};
  uint8_t bytes[V::kSize] = {};
  TSMemArchive archive(bytes, V::kSize);
  // Comparing the serialized form means that two values differ only if their wire bytes do, after
  // Normalize has been applied.
  v.SerializeTo(archive);
  int32_t index = 0;
  if (Caching(&context->localASCEInfo.caches[cacheKind], bytes, &index)) return index;
  R r;
  r.asceId = context->localASCEInfo.asceId;
  // The brush and pen records name their fields differently, so the caller's function fills in the
  // slot and the value.
  setIndex(r, uint8_t(index));
  TShSendRecord(kTShSendBuffer1, context, r);
  return index;
}

}  // namespace

int TSAPI_UpdateBrush(tagTsAsce* context, const TSBrush* brush) {
  // With a null brush the record's brush stays as constructed, matching the default value used for
  // the lookup.
  return UpdateValue<TSBrush, TSCacheBrushOrder>(context, kTShBrushCache, brush, [brush](TSCacheBrushOrder& r, uint8_t i) {
    r.brushIndex = i;
    if (brush) r.brush = *brush;
  });
}

int TSAPI_UpdatePen(tagTsAsce* context, const TSPen* pen) {
  return UpdateValue<TSPen, TSCachePenOrder>(context, kTShPenCache, pen, [pen](TSCachePenOrder& r, uint8_t i) {
    r.penIndex = i;
    if (pen) r.pen = *pen;
  });
}

// Prepares the brush slots of an order. *out starts empty and gets the brush slot; only a bitmap
// brush, style 4, also gets a bitmap cache and slot. The colour table is sent only when withTable
// is set and the pattern has 8 bits or fewer.
bool TShSendBrush(tagTsAsce* context, const TSBrush* brush, const tagTSBrushBitmap* pattern, TShBrushIndexes* out,
                  bool withTable) {
  *out = {};
  // Checked before anything is cached or sent, so a false result leaves no records behind for an
  // order that will not follow.
  if (brush && brush->style == 4) {
    if (pattern == nullptr || pattern->pixels == nullptr || pattern->width <= 0 || pattern->height <= 0 ||
        pattern->bits == 0 || pattern->bits > 32 || (withTable && pattern->bits <= 8 && pattern->palette == nullptr))
      return false;
  }
  out->brushIndex = uint8_t(TSAPI_UpdateBrush(context, brush));
  if (brush == nullptr || brush->style != 4) return true;
  if (withTable && pattern->bits <= 8)
    out->colorTableIndex = uint8_t(TSAPI_UpdateColorTable(context, uint16_t(1u << pattern->bits), pattern->palette));
  int32_t index = 0;
  // The cache id has to be taken from the call and not assumed: a pattern with both sides above
  // 150 goes to an ordinary bitmap cache instead of the brush cache.
  TSAPI_UpdateBrushBitmap(context, pattern->width, pattern->height, pattern->bits, pattern->pixels, pattern->palette,
                          &index, &out->cacheId);
  out->cacheIndex = uint8_t(index);
  return true;
}

int TSAPI_DestinationBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                         int16_t width, int16_t height, uint8_t rop3, int16_t regionCount, const TSRect16* region) {
  TSDestinationBltOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.rop3 = rop3;
  // The region record, if one is needed, is written here, ahead of the order that names it.
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_ScreenBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                    int16_t regionCount, const TSRect16* region) {
  TSScreenBltOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.rop3 = rop3;
  o.sourceX = sourceX;
  o.sourceY = sourceY;
  // The source is given by coordinates alone, so the region is the only cached value this order
  // needs.
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_OpaqueRectangle(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                          int16_t width, int16_t height, TSColor fill, int16_t regionCount, const TSRect16* region) {
  TSOpaqueRectangleOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  o.fillColorIndex = uint8_t(TSAPI_UpdateColor(context, fill));
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_Line(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode, int16_t startX,
               int16_t startY, int16_t endX, int16_t endY, TSColor back, TSColor fore, uint8_t rop2, const TSPen* pen,
               int16_t regionCount, const TSRect16* region) {
  TSLineOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.backgroundMode = backgroundMode;
  o.startX = startX;
  o.startY = startY;
  o.endX = endX;
  o.endY = endY;
  o.rop2 = rop2;
  // Region, both colours and pen each may write a record to buffer 1, so all four are looked up
  // before the order itself is sent.
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  o.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  o.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  o.penIndex = uint8_t(TSAPI_UpdatePen(context, pen));
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_PatternBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                     int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, const TSBrush* brush,
                     const tagTSBrushBitmap* pattern, int16_t regionCount, const TSRect16* region,
                     uint8_t fillOption) {
  TSPatternBltOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.rop3 = rop3;
  o.fillOption = fillOption;
  // The remaining slots, for region, colours and brush, are left to TShSendBrushedOrder. The null
  // is the pen, which this order does not use.
  TShSendBrushedOrder(context, o, regionCount, region, back, fore, nullptr, brush, pattern);
  return 0;
}

// Unlike TSAPI_PatternBlt, the colours and the brush travel inside the order, and only the region
// is named by slot. A null brush leaves the order's brush as constructed.
int TSAPI_NewPatternBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                        int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, const TSBrush* brush,
                        int16_t regionCount, const TSRect16* region, uint8_t fillOption) {
  const bool hatched = brush && brush->style == 2;
  TSNewPatternBltOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.rop3 = rop3;
  o.backColor = back;
  o.foreColor = fore;
  if (brush) o.brush = *brush;
  o.fillOption = fillOption;
  int isNew = 0;
  // Style 2 brushes use region slot 8 and the others slot 7, so alternating between the two kinds
  // does not overwrite each other's region. isNew is not looked at: the order goes whether or not
  // the region changed.
  o.regionIndex = uint8_t(TSAPI_NewUpdateRegion(context, regionCount, region, hatched ? 8 : 7, &isNew));
  TShSendRecord(kTShSendBuffer4, context, o);
  TShEndWithKeyFrame(context, hatched ? kTShKeyFramePattern2 : kTShKeyFramePattern);
  return 0;
}

namespace {

// The two planes of a pointer shape, one after the other; empty when a
// plane is missing or the shape too large.
std::vector<uint8_t> PointerPlanes(uint16_t width, uint16_t height, uint64_t imageBits, const uint8_t* andMask,
                                   const uint8_t* image) {
  // An empty result is the callers' only sign of a refused shape, so it covers null planes, zero
  // sides and oversized sides alike.
  if (!andMask || !image || width == 0 || height == 0 || width > kTShMaxPointerSide || height > kTShMaxPointerSide)
    return {};
  // The mask has 1 bit per pixel and the image imageBits. For 32 by 32 the mask takes 128 bytes
  // and a 24-bit image 3072, so 3200 in all.
  const uint64_t a = TSPlaneBytes(width, 1, height), b = TSPlaneBytes(width, imageBits, height);
  std::vector<uint8_t> planes(andMask, andMask + a);
  planes.insert(planes.end(), image, image + b);
  return planes;
}

// Caches a pointer shape and sends it on a miss. A refused shape returns 0, which looks the same
// as slot 0.
template <class R>
int UpdatePointer(tagTsAsce* context, int cacheKind, uint64_t imageBits, TSPoint16 hotSpot, uint16_t width,
                  uint16_t height, const uint8_t* andMask, const uint8_t* image) {
  const std::vector<uint8_t> planes = PointerPlanes(width, height, imageBits, andMask, image);
  if (planes.empty()) return 0;
  R r;
  r.asceId = context->localASCEInfo.asceId;
  r.hotSpot = hotSpot;
  r.width = width;
  r.height = height;
  int32_t index = 0;
  auto* entry = static_cast<TSPointerCacheStruct*>(TShAllocMem(TSPointerCacheStruct::kHeaderSize + planes.size()));
  if (entry != nullptr) {
    std::memset(entry, 0, TSPointerCacheStruct::kHeaderSize);
    entry->hotSpotX = hotSpot.x;
    entry->hotSpotY = hotSpot.y;
    entry->width = width;
    entry->height = height;
    entry->dataSize = uint32_t(planes.size());
    // The sum covers the two planes only; the hot spot and the sides are separate fields of the
    // item.
    entry->byteSum = ByteSum(planes.data(), planes.size());
    std::memcpy(entry->Data(), planes.data(), planes.size());
    // On a miss the cache keeps the item. planes is a separate copy and serves as the tail below.
    if (Caching(&context->localASCEInfo.caches[cacheKind], &entry, &index)) {
      TShFreeMem(entry);
      return index;
    }
  }
  r.pointerIndex = uint8_t(index);
  TShSendRecord(kTShSendBuffer1, context, r, {{planes.data(), uint32_t(planes.size())}});
  return index;
}

// Sends the shape to buffer 4 each time, without a cache lookup, so the record's pointerIndex is
// not set here.
template <class R>
int NewUpdatePointer(tagTsAsce* context, uint64_t imageBits, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                     const uint8_t* andMask, const uint8_t* image) {
  const std::vector<uint8_t> planes = PointerPlanes(width, height, imageBits, andMask, image);
  if (planes.empty()) return 0;
  R r;
  r.asceId = context->localASCEInfo.asceId;
  r.hotSpot = hotSpot;
  r.width = width;
  r.height = height;
  TShSendRecord(kTShSendBuffer4, context, r, {{planes.data(), uint32_t(planes.size())}});
  return 0;
}

// Switches the receiver to a cached pointer shape. The last kind and slot are kept in
// localASCEInfo, and a request for the same pair sends nothing.
template <class Show>
int ChangePointer(tagTsAsce* context, uint32_t asceId, uint8_t kind, int index) {
  tagTShASCEInfo& local = context->localASCEInfo;
  if (local.pointerKind == kind && local.pointerIndex == uint8_t(index)) return 0;
  Show s;
  s.asceId = asceId;
  s.cacheIndex = uint8_t(index);
  TShSendRecord(kTShSendBuffer1, context, s);
  // Recorded after the send. The comparison above uses the same 8-bit form of the slot, so both
  // have to be cast alike.
  local.pointerKind = kind;
  local.pointerIndex = uint8_t(index);
  return 0;
}

// Names no slot and keeps no record of the last pointer, so it is sent on each call. The key frame
// step has to follow the record it closes.
template <class Show>
int NewChangePointer(tagTsAsce* context, uint32_t asceId) {
  Show s;
  s.asceId = asceId;
  TShSendRecord(kTShSendBuffer4, context, s);
  TShEndWithKeyFrame(context, kTShKeyFramePointerShape);
  return 0;
}

}  // namespace

int TSAPI_UpdateMonoPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                            const uint8_t* andMask, const uint8_t* xorMask) {
  // Both planes of a mono shape have 1 bit per pixel.
  return UpdatePointer<TSUpdateMonoPointerPDU>(context, kTShMonoPointerCache, 1, hotSpot, width, height, andMask,
                                               xorMask);
}

int TSAPI_UpdateColorPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                             const uint8_t* andMask, const uint8_t* image) {
  // The image plane is 24-bit, whatever depth the caller's screen has.
  return UpdatePointer<TSUpdateColorPointerPDU>(context, kTShColorPointerCache, 24, hotSpot, width, height, andMask,
                                                image);
}

int TSAPI_NewUpdateMonoPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                               const uint8_t* andMask, const uint8_t* xorMask) {
  return NewUpdatePointer<TSUpdateMonoPointerPDU>(context, 1, hotSpot, width, height, andMask, xorMask);
}

int TSAPI_NewUpdateColorPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                                const uint8_t* andMask, const uint8_t* image) {
  // The sizes are computed from the sides as passed in, before PointerPlanes has accepted them.
  AsTrace(1,
          "TSAPI_NewUpdateColorPointer cursor width=%d, height=%d, hotpoint=(%d,%d), andbitssize=%d, "
          "xorbitssize==%d",
          int(width), int(height), int(hotSpot.x), int(hotSpot.y), int(TSPlaneBytes(width, 1, height)),
          int(TSPlaneBytes(width, 24, height)));
  return NewUpdatePointer<TSUpdateColorPointerPDU>(context, 24, hotSpot, width, height, andMask, image);
}

int TSAPI_ChangeToMonoPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                              uint16_t height, const uint8_t* andMask, const uint8_t* xorMask) {
  // The shape goes first, so that the slot is filled at the receiver before the switch names it.
  // The 2 marks the mono kind and differs from the 3 of colour pointers, since slot numbers of the
  // two caches overlap.
  const int index = TSAPI_UpdateMonoPointer(context, hotSpot, width, height, andMask, xorMask);
  return ChangePointer<TSMonoPointerPDU>(context, asceId, 2, index);
}

int TSAPI_ChangeToColorPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                               uint16_t height, const uint8_t* andMask, const uint8_t* image) {
  const int index = TSAPI_UpdateColorPointer(context, hotSpot, width, height, andMask, image);
  return ChangePointer<TSColorPointerPDU>(context, asceId, 3, index);
}

int TSAPI_NewChangeToMonoPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                 uint16_t height, const uint8_t* andMask, const uint8_t* xorMask) {
  // The shape has to come before the switch record, which carries no slot to find it by.
  TSAPI_NewUpdateMonoPointer(context, hotSpot, width, height, andMask, xorMask);
  return NewChangePointer<TSMonoPointerPDU>(context, asceId);
}

int TSAPI_NewChangeToColorPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                  uint16_t height, const uint8_t* andMask, const uint8_t* image) {
  // As for the mono pointer, shape first and switch second, with the key frame step at the end.
  TSAPI_NewUpdateColorPointer(context, hotSpot, width, height, andMask, image);
  return NewChangePointer<TSColorPointerPDU>(context, asceId);
}

namespace {

// Shared by strings, face names and advances, which are all lists of 16-bit words. A null list
// counts as empty. R needs asceId, index and count; the words follow it on the wire.
template <class R>
int UpdateWords(tagTsAsce* context, int cacheKind, uint16_t count, const void* words, uint64_t emptySize) {
  const uint64_t n = words ? count : 0;
  // Two bytes for the count and two for each word, so five words take 12. An empty list uses
  // emptySize, which the callers set to 4, the count and one zeroed word.
  const uint64_t size = n ? 2 + 2 * n : emptySize;
  auto* entry = static_cast<TSWordsCacheStruct*>(TShAllocMem(size));
  int32_t index = 0;
  std::vector<uint8_t> tail(size_t(2 * n));
  for (uint64_t i = 0; i < n; ++i) {
    uint16_t w;
    // Read through memcpy because the words arrive as a plain byte pointer. The tail gets them low
    // byte first, while the cached item keeps the host's form.
    std::memcpy(&w, static_cast<const uint8_t*>(words) + 2 * i, 2);
    tail[size_t(2 * i)] = uint8_t(w);
    tail[size_t(2 * i + 1)] = uint8_t(w >> 8);
  }
  if (entry != nullptr) {
    std::memset(entry, 0, size_t(size));
    entry->count = uint16_t(n);
    if (n) std::memcpy(entry->Data(), words, size_t(2 * n));
    if (Caching(&context->localASCEInfo.caches[cacheKind], &entry, &index)) {
      TShFreeMem(entry);
      return index;
    }
  }
  R r;
  r.asceId = context->localASCEInfo.asceId;
  r.index = uint8_t(index);
  r.count = uint16_t(n);
  TShSendRecord(kTShSendBuffer1, context, r, {{tail.data(), uint32_t(tail.size())}});
  return index;
}

}  // namespace

int TSAPI_UpdateString(tagTsAsce* context, uint16_t count, const uint16_t* chars) {
  return UpdateWords<TSUpdateStringPDU>(context, kTShStringCache, count, chars, 4);
}

int TSAPI_UpdateFontFaceName(tagTsAsce* context, uint16_t count, const uint16_t* chars) {
  return UpdateWords<TSUpdateFontFaceNamePDU>(context, kTShFontFaceNameCache, count, chars, 4);
}

int TSAPI_UpdateDeltaX(tagTsAsce* context, uint16_t count, const int16_t* advances) {
  // Advances are signed but travel as the same 16 bits: -1 goes as FF FF.
  return UpdateWords<TSUpdateDeltaXPDU>(context, kTShDeltaXCache, count, advances, 4);
}

// Caches a font in two steps: the face name gets a slot in its own cache, and the font item holds
// that slot and not the name. A null font is treated as one with zeroed attributes and no name.
int TSAPI_UpdateFont(tagTsAsce* context, const tagTSFontAttribute* font) {
  tagTSFontAttribute f = font ? *font : tagTSFontAttribute{};
  uint16_t length = 0;
  if (f.faceName)
    while (length < 0xFFFF && f.faceName[length] != 0) ++length;
  TSFontCacheStruct item;
  // Clears padding too, so that no stray bytes get into an item that is passed to the cache as a
  // block of memory.
  std::memset(&item, 0, sizeof item);
  item.faceNameLength = length;
  // May write the face name record, which has to reach the receiver before the font record that
  // names its slot.
  item.faceNameIndex = uint8_t(TSAPI_UpdateFontFaceName(context, length, f.faceName));
  std::memcpy(item.words, f.words, sizeof item.words);
  std::memcpy(item.bytes, f.bytes, sizeof item.bytes);
  int32_t index = 0;
  if (Caching(&context->localASCEInfo.caches[kTShFontCache], &item, &index)) return index;
  TSUpdateFontPDU r;
  r.asceId = context->localASCEInfo.asceId;
  r.fontIndex = uint8_t(index);
  r.faceNameLength = length;
  r.faceNameIndex = item.faceNameIndex;
  r.height = f.words[0];
  r.word2 = f.words[1];
  r.word3 = f.words[2];
  r.word4 = f.words[3];
  r.weight = f.words[4];
  r.byte1 = f.bytes[0];
  r.byte2 = f.bytes[1];
  r.byte3 = f.bytes[2];
  r.byte4 = f.bytes[3];
  r.byte5 = f.bytes[4];
  TShSendRecord(kTShSendBuffer1, context, r);
  return index;
}

int TSAPI_Text(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode, int16_t startX,
               int16_t startY, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
               const tagTSFontAttribute* font, uint16_t numOfChars, const uint16_t* chars, int16_t regionCount,
               const TSRect16* region, uint16_t extra1, uint16_t extra2) {
  TSTextOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.backgroundMode = backgroundMode;
  o.startX = startX;
  o.startY = startY;
  o.charExtra = charExtra;
  o.textOptions = textOptions;
  // Settled before the string update, which uses this count. Null chars become an empty string
  // whatever numOfChars says.
  o.numOfChars = chars ? numOfChars : 0;
  o.extra1 = extra1;
  o.extra2 = extra2;
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  o.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  o.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  // Region, colours, font and string are looked up in turn, and the order goes last. The font
  // lookup may itself write two records, the face name and the font.
  o.fontIndex = uint8_t(TSAPI_UpdateFont(context, font));
  o.stringIndex = uint8_t(TSAPI_UpdateString(context, o.numOfChars, chars));
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_ExtText(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode, int16_t x,
                  int16_t y, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
                  const tagTSFontAttribute* font, TSRect16 textRect, uint16_t numOfChars, const uint16_t* chars,
                  const int16_t* advances, int16_t regionCount, const TSRect16* region, uint16_t extra1,
                  uint16_t extra2) {
  TSExtTextOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.backgroundMode = backgroundMode;
  o.x = x;
  o.y = y;
  o.charExtra = charExtra;
  o.textOptions = textOptions;
  o.textRect = textRect;
  o.numOfChars = chars ? numOfChars : 0;
  o.extra1 = extra1;
  o.extra2 = extra2;
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  o.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  o.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  o.fontIndex = uint8_t(TSAPI_UpdateFont(context, font));
  o.stringIndex = uint8_t(TSAPI_UpdateString(context, o.numOfChars, chars));
  // Advances are cached only for an order that uses them, one for each character. A null list then
  // becomes an empty one in UpdateWords.
  if (o.UsesDeltaX()) o.deltaXIndex = uint8_t(TSAPI_UpdateDeltaX(context, o.numOfChars, advances));
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_Rectangle(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                    int16_t left, int16_t top, int16_t right, int16_t bottom, TSColor back, TSColor fore,
                    const TSBrush* brush, const tagTSBrushBitmap* pattern, uint8_t rop2, const TSPen* pen,
                    int16_t regionCount, const TSRect16* region) {
  TSRectangleOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.backgroundMode = backgroundMode;
  o.left = left;
  o.top = top;
  o.right = right;
  o.bottom = bottom;
  o.rop2 = rop2;
  // Fills the slots that the fields above leave open; unlike the pattern and frame orders, this
  // one passes a pen as well.
  TShSendBrushedOrder(context, o, regionCount, region, back, fore, pen, brush, pattern);
  return 0;
}

int TSAPI_DesktopSave(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t action, uint32_t saveId,
                      int16_t left, int16_t top, int16_t right, int16_t bottom) {
  // Names no cache slot, so it needs no updates before it.
  TSDesktopSaveOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.action = action;
  o.saveId = saveId;
  o.left = left;
  o.top = top;
  o.right = right;
  o.bottom = bottom;
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_Frame(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t frameCount,
                const TSRect16* frameRects, int16_t frameWidth, int16_t frameHeight, uint8_t rop3, TSColor back,
                TSColor fore, const TSBrush* brush, const tagTSBrushBitmap* pattern, int16_t regionCount,
                const TSRect16* region) {
  TSFrameOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.frameWidth = frameWidth;
  o.frameHeight = frameHeight;
  o.rop3 = rop3;
  // The frame's own rectangles are stored in the same region cache as the drawing region, so one
  // order can name two region slots. This lookup comes before the call that sends the order.
  o.frameRegionIndex = uint8_t(TSAPI_UpdateRegion(context, frameCount, frameRects));
  TShSendBrushedOrder(context, o, regionCount, region, back, fore, nullptr, brush, pattern);
  return 0;
}

namespace {

// Prepares the record and the planes for both colour-bits calls. On false the record is not filled
// and must not be sent; on true planes holds the mask followed by the image.
bool ColorBits(uint32_t asceId, TSPoint16 hotSpot, uint16_t width, uint16_t height, uint16_t bits,
               const uint8_t* andMask, const uint8_t* image, TSChangeColorBitsPointerPDU& r,
               std::vector<uint8_t>& planes) {
  // Checked before the depth is used to size the image plane.
  if (bits == 0 || bits > 32) return false;
  planes = PointerPlanes(width, height, bits, andMask, image);
  if (planes.empty()) return false;
  r.asceId = asceId;
  r.hotSpot = hotSpot;
  r.width = width;
  r.height = height;
  r.bitsPerPixel = bits;
  return true;
}

}  // namespace

int TSAPI_ChangeToColorBitsPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                   uint16_t height, uint16_t bits, const uint8_t* andMask, const uint8_t* image) {
  TSChangeColorBitsPointerPDU r;
  std::vector<uint8_t> planes;
  // The shape travels inside the change record itself, so there is neither a cache lookup nor a
  // separate switch. A refused shape sends nothing and still returns 0.
  if (ColorBits(asceId, hotSpot, width, height, bits, andMask, image, r, planes))
    TShSendRecord(kTShSendBuffer1, context, r, {{planes.data(), uint32_t(planes.size())}});
  return 0;
}

int TSAPI_NewChangeToColorBitsPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                      uint16_t height, uint16_t bits, const uint8_t* andMask, const uint8_t* image) {
  TSChangeColorBitsPointerPDU r;
  std::vector<uint8_t> planes;
  // Leaves before the key frame step as well, so that no key frame is closed for a pointer that
  // was not sent.
  if (!ColorBits(asceId, hotSpot, width, height, bits, andMask, image, r, planes)) return 0;
  TShSendRecord(kTShSendBuffer4, context, r, {{planes.data(), uint32_t(planes.size())}});
  TShEndWithKeyFrame(context, kTShKeyFramePointerShape);
  return 0;
}
