#include "appshare/tshapi/ts_send_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_mem_archive.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_send_packets.h"
#include "appshare/tshapi/ts_share_cache.h"
#include "appshare/util/as_cache.h"
#include "appshare/util/as_trace.h"

namespace {

int32_t Up(int32_t v, int32_t g) {
  const int32_t r = v % g;
  return v - r + (r > 0 ? g : 0);
}
int32_t Down(int32_t v, int32_t g) { return v - v % g; }

}  // namespace

int RectSnap2Grid(TSRect16* rect, int16_t gridWidth, int16_t gridHeight) {
  if (rect == nullptr || gridWidth <= 0 || gridHeight <= 0) return 0;
  const int32_t left = Up(rect->left, gridWidth), top = Up(rect->top, gridHeight);
  const int32_t right = Down(rect->right, gridWidth), bottom = Down(rect->bottom, gridHeight);
  rect->left = int16_t(left);
  rect->top = int16_t(top);
  if (right <= left || bottom <= top) {
    rect->right = rect->left;
    rect->bottom = rect->top;
    return 0;
  }
  rect->right = int16_t(right);
  rect->bottom = int16_t(bottom);
  return 1;
}

int g_AsDisplayMode = 0;

namespace {

uint64_t g_before = 0, g_after = 0;

// One record and its variable part as a packet of buffer 1; false unless
// all of it went in.
template <class R>
bool SendRecord(tagTsAsce* context, const R& r, const uint8_t* tail, uint32_t tailLength) {
  const int refused = TShBeginSendData(context, R::kType);
  bool whole = false;
  if (!refused) {
    TSMemArchive archive(TShGetFreeSendBuffer(context), TShGetFreeSendBufferSize(context));
    const uint32_t n = r.SerializeTo(archive);
    whole = n != 0 && TShSendData(context, TShGetFreeSendBuffer(context), archive.GetPosition()) == 0 &&
            (tailLength == 0 || TShSendData(context, tail, tailLength) == 0);
  }
  TShEndSendData(context);
  return whole;
}

uint32_t ByteSum(const uint8_t* p, uint64_t n) {
  uint32_t s = 0;
  for (uint64_t i = 0; i < n; ++i) s += p[i];
  return s;
}

}  // namespace

uint64_t TShBitmapBytesBefore() { return g_before; }
uint64_t TShBitmapBytesAfter() { return g_after; }

int TSAPI_UpdateColor(tagTsAsce* context, TSColor colour) {
  int32_t index = 0;
  uint8_t value[3] = {colour.red, colour.green, colour.blue};
  if (Caching(&context->localASCEInfo.caches[kTShColorCache], value, &index)) return index;
  TSCacheColorOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.colorIndex = uint8_t(index);
  r.color = colour;
  SendRecord(context, r, nullptr, 0);
  return index;
}

int TSAPI_UpdateBitmap(tagTsAsce* context, int width, int height, int bits, const uint8_t* data,
                       const TSColorRGB* palette, int32_t* index, uint8_t* cacheId, int cacheIt) {
  int32_t slot = 0;
  if (index) *index = 0;
  if (width <= 0 || height <= 0 || bits <= 0 || data == nullptr) return 0;
  const uint64_t m = uint64_t(height) * ((uint64_t(width) * uint64_t(bits) + 31) / 32 * 4);
  if (m > 0xFFFFFFFFu) return 0;
  g_before += m;
  uint8_t id = uint8_t((uint64_t(width) * uint64_t(height) < 2305 ? 1 : 0) + (bits > 8 ? 2 : 0));
  uint8_t storedBits = uint8_t(bits);
  uint8_t compression = 0;
  const uint8_t* stored = data;
  uint32_t storedSize = uint32_t(m);
  void* packed = nullptr;
  if (m >= 8001 && bits != 1) {
    uint32_t size = 0;
    if (context->sendCompression == 9) {
      packed = ZipCompress(data, uint32_t(m), &size);
      if (packed) compression = 2;
    } else {
      packed = JpegCompressBitmap(data, width, height, bits, palette, g_AsDisplayMode == 1 ? 90 : 60, &size);
      if (packed) {
        compression = 1;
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
  AsCache* cache = &context->localASCEInfo.caches[kTShBitmapCache0 + id];
  bool cachedHere = false;
  if (cacheIt) {
    auto* entry = static_cast<TSBitmapCacheStruct*>(TShAllocMem(uint64_t(storedSize) + 34));
    if (entry != nullptr) {
      std::memset(entry, 0, 34);
      entry->width = uint16_t(width);
      entry->height = uint16_t(height);
      entry->bitsPerPixel = storedBits;
      entry->dataSize = storedSize;
      entry->byteSum = ByteSum(stored, storedSize);
      entry->compression = compression;
      std::memcpy(entry->Data(), stored, storedSize);
      if (Caching(cache, &entry, &slot)) {
        TShFreeMem(entry);
        TShFreeMem(packed);
        if (index) *index = slot;
        if (cacheId) *cacheId = id;
        return slot;
      }
      cachedHere = true;
    }
  } else {
    CacheClear(cache, 0);
    CacheSetItemTime(cache, 0);
  }
  const TShSendBuffer& b1 = context->sendBuffer1;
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
    sent = SendRecord(context, r, stored, storedSize);
  }
  // The receiver has not got it: forget it here too, or later orders would
  // name a slot the two sides fill differently.
  if (!sent && cachedHere) CacheClear(cache, slot);
  TShFreeMem(packed);
  if (index) *index = slot;
  if (cacheId) *cacheId = id;
  return slot;
}

void TS_RAPBlockCache(tagTsAsce* context, int16_t x, int16_t y, int16_t width, int16_t height, int bits,
                      uint8_t* data) {
  CTShareGlobalControl& g = g_GlobalCtrl;
  TSRect16 grid;
  grid.left = x;
  grid.top = y;
  grid.right = int16_t(x + width);
  grid.bottom = int16_t(y + height);
  const int16_t bw = g.rapBlockWidth, bh = int16_t(g.rapBlockHeight);
  g.ResetRAPBlockCacheList();
  if (g.bRAPBlockCache == 0 || data == nullptr || width <= 0 || height <= 0 || bits <= 0 ||
      !RectSnap2Grid(&grid, bw, bh)) {
    if (g.bRAPTransparent)
      AsTrace(1, "  ---!! Transparent color in RECT={%d,%d,(%d,%d)}!! replacepixel=%%%d --- ", int(x), int(y),
              int(width), int(height), 0);
    return;
  }
  const uint64_t stride = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
  const uint64_t pixelBytes = (uint64_t(bits) + 7) / 8;
  const uint64_t rowBytes = uint64_t(bw) * pixelBytes;
  const uint64_t blockStride = (uint64_t(bw) * uint64_t(bits) + 31) / 32 * 4;
  AsCache* cache = &context->localASCEInfo.caches[kTShNewBitmapCache];
  std::vector<uint8_t> rows(size_t(rowBytes) * size_t(bh));
  int blocks = 0;
  for (int32_t bx = grid.left; bx + bw <= grid.right; bx += bw) {
    for (int32_t by = grid.top; by + bh <= grid.bottom; by += bh) {
      if (blocks == 780) {
        AsTrace(4, "RAP Cache blocks will bigger than 700, so don't cache any more in this times");
        goto done;
      }
      ++blocks;
      // The block's rows as they lie in the bottom-up bitmap.
      const uint64_t column = uint64_t(bx - x) * pixelBytes;
      const uint64_t firstRow = uint64_t(height) - uint64_t(by - y) - uint64_t(bh);
      for (int j = 0; j < bh; ++j)
        std::memcpy(rows.data() + size_t(j) * rowBytes, data + (firstRow + uint64_t(j)) * stride + column,
                    size_t(rowBytes));
      uint8_t digest[20];
      TShBitmapDigest(rows.data(), rows.size(), digest);
      int32_t index = 0;
      uint8_t action;
      if (CachingMD5Before(cache, uint16_t(bw), uint16_t(bh), digest, &index)) {
        for (int j = 0; j < bh; ++j)
          std::memset(data + (firstRow + uint64_t(j)) * stride + column + 2 * pixelBytes, 0,
                      size_t(uint64_t(bw - 2) * pixelBytes));
        ++g.rapBlockCount;
        action = 2;
      } else {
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
      if (!g.rapBlockList.Add(record)) TShFreeMem(record);
    }
  }
done:
  AsTrace(1, "RAP CACHE BLOCK NUM ->%d", int(g.rapBlockList.count));
}

int TSAPI_UpdateRegion(tagTsAsce* context, int16_t count, const TSRect16* rects) {
  const bool none = count < 1 || rects == nullptr;
  const uint64_t n = none ? 0 : uint64_t(count);
  auto* entry = static_cast<TSRegionCacheStruct*>(TShAllocMem(none ? 14 : 6 + 8 * n));
  if (entry == nullptr) return 0;
  std::memset(entry, 0, none ? 14 : size_t(6 + 8 * n));
  entry->rectCount = none ? 0 : count;
  for (uint64_t i = 0; i < n; ++i) std::memcpy(entry->Data() + 8 * i, &rects[i].left, 8);
  entry->byteSum = ByteSum(entry->Data(), 8 * n);
  int32_t index = 0;
  if (Caching(&context->localASCEInfo.caches[kTShRegionCache], &entry, &index)) {
    TShFreeMem(entry);
    return index;
  }
  TSUpdateRegionOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.regionIndex = uint8_t(index);
  r.rectCount = entry->rectCount;
  std::vector<uint8_t> tail(size_t(8 * n));
  for (uint64_t i = 0; i < n; ++i) {
    TSMemArchive a(tail.data() + 8 * i, 8);
    rects[i].SerializeTo(a);
  }
  SendRecord(context, r, tail.data(), uint32_t(tail.size()));
  return index;
}

int TSAPI_UpdateColorTable(tagTsAsce* context, uint16_t count, const TSColorRGB* entries) {
  const uint64_t n = entries ? count : 0;
  const uint64_t size = 6 + (n ? 3 * n : 3);
  auto* entry = static_cast<TSColorTableCacheStruct*>(TShAllocMem(size));
  if (entry == nullptr) return 0;
  std::memset(entry, 0, size_t(size));
  entry->entryCount = uint16_t(n);
  for (uint64_t i = 0; i < n; ++i) {
    entry->Data()[3 * i] = entries[i].red;
    entry->Data()[3 * i + 1] = entries[i].green;
    entry->Data()[3 * i + 2] = entries[i].blue;
  }
  entry->byteSum = ByteSum(entry->Data(), 3 * n);
  int32_t index = 0;
  if (Caching(&context->localASCEInfo.caches[kTShColorTableCache], &entry, &index)) {
    TShFreeMem(entry);
    return index;
  }
  TSCacheColorTableOrder r;
  r.asceId = context->localASCEInfo.asceId;
  r.colorTableIndex = uint8_t(index);
  r.entryCount = uint16_t(n);
  SendRecord(context, r, entry->Data(), uint32_t(3 * n));
  return index;
}

int TSAPI_MemoryBltX(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                     int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                     int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                     const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                     uint8_t) {
  TSMemoryBltOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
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
  SendRecord(context, o, nullptr, 0);
  return 0;
}

int TSAPI_MemoryBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                    int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                    const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                    uint8_t flags) {
  if (context->sendCompression != 9)
    return TSAPI_MemoryBltX(context, applicationId, bitmapId, x, y, width, height, rop3, back, fore, sourceX,
                            sourceY, bitmapWidth, bitmapHeight, bits, palette, pixels, regionCount, region, flags);
  if (bitmapHeight <= 0) return 0;
  const uint64_t stride = ((uint64_t(uint16_t(bitmapWidth)) * bits + 31) / 8) & ~uint64_t(3);
  // A row wider than a band still goes, one row at a time.
  const uint64_t perBand = stride == 0 ? uint64_t(bitmapHeight) : std::max<uint64_t>(1, 300000 / stride);
  for (int32_t sent = 0; sent < bitmapHeight;) {
    const int32_t rows = int32_t(std::min<uint64_t>(perBand, uint64_t(bitmapHeight - sent)));
    const uint64_t after = uint64_t(bitmapHeight - sent - rows);  // rows still to send after this band
    TSAPI_MemoryBltX(context, applicationId, bitmapId, x, int16_t(y + sent), width, int16_t(rows), rop3, back, fore,
                     sourceX, sourceY, bitmapWidth, int16_t(rows), bits, palette,
                     pixels ? pixels + after * stride : nullptr, regionCount, region, flags);
    sent += rows;
  }
  return 0;
}
