// The receive rules of the cache-update records over arbitrary bytes into a
// fresh cache set: the first byte picks the record type (or the RAP blocks
// over a fixed picture), the rest is the PDU. Every entry that was stored
// must be readable whole; the leak check sees any entry not freed.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "appshare/tshapi/ts_cache_receive.h"
#include "appshare/tshapi/ts_global_control.h"

namespace {

const uint8_t kTypes[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 181, 185};

int Shown(tagTsAsce*, uint32_t, TSPoint16, uint16_t w, uint16_t h, uint16_t bits, const uint8_t* mask, const uint8_t* image) {
  // Touch the last byte of each plane: it must lie inside the record.
  const uint64_t maskBytes = (uint64_t(w) + 31) / 32 * 4 * h;
  const uint64_t imageBytes = (uint64_t(w) * bits + 31) / 32 * 4 * h;
  volatile uint8_t sink = 0;
  if (maskBytes) sink = sink + mask[maskBytes - 1];
  if (imageBytes) sink = sink + image[imageBytes - 1];
  return sink;
}

// Reads every byte of every record entry.
void Walk(tagTShASCEInfo& set) {
  volatile uint8_t sink = 0;
  for (int c = 0; c < kTShCacheCount; ++c) {
    AsCache& cache = set.caches[c];
    if (cache.entrySize != int32_t(sizeof(void*)) || c == kTShColorCache) continue;
    for (int32_t i = 0; i < cache.entryCount; ++i) {
      const uint8_t* entry = static_cast<const uint8_t*>(TShGetRecordEntry(&set, c, i));
      if (entry == nullptr) continue;
      uint64_t size = 0;
      if (c >= kTShBitmapCache0 && c <= kTShBitmapCache4) size = 34 + reinterpret_cast<const TSBitmapCacheStruct*>(entry)->dataSize;
      if (c == kTShNewBitmapCache) size = 34 + reinterpret_cast<const TSBitmapCacheStruct*>(entry)->dataSize;
      if (c == kTShMonoPointerCache || c == kTShColorPointerCache)
        size = 16 + reinterpret_cast<const TSPointerCacheStruct*>(entry)->dataSize;
      if (c == kTShStringCache || c == kTShFontFaceNameCache || c == kTShDeltaXCache)
        size = 2 + 2 * uint64_t(reinterpret_cast<const TSWordsCacheStruct*>(entry)->count);
      if (c == kTShColorTableCache) size = 6 + 3 * uint64_t(reinterpret_cast<const TSColorTableCacheStruct*>(entry)->entryCount);
      if (c == kTShRegionCache) {
        const int16_t n = reinterpret_cast<const TSRegionCacheStruct*>(entry)->rectCount;
        size = 6 + (n < 1 ? 0 : 8 * uint64_t(n));
      }
      for (uint64_t b = 0; b < size; ++b) sink = sink + entry[b];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static tagTsAsce context;
  context.registration.slot[kTShColorPointerSlot] = TShAsCallback(Shown);
  tagTShASCEInfo set;
  TShInitASCEInfo(&set);
  std::span<const uint8_t> rest(data + 1, size - 1);
  if (data[0] < sizeof kTypes) {
    TShReceiveCacheUpdate(&context, &set, kTypes[data[0]], rest);
  } else {
    // A sequence of cache updates, each prefixed by its type index and a
    // u16 length, then RAP blocks of the rest over a 40 x 30 picture.
    while (rest.size() >= 3) {
      const uint8_t type = kTypes[rest[0] % sizeof kTypes];
      const size_t n = std::min<size_t>(rest[1] | (rest[2] << 8), rest.size() - 3);
      TShReceiveCacheUpdate(&context, &set, type, rest.subspan(3, n));
      rest = rest.subspan(3 + n);
      if (n == 0) break;
    }
    static const uint8_t kBits[] = {1, 4, 8, 16, 24, 32};
    const uint8_t bpp = kBits[data[0] % sizeof kBits];
    std::vector<uint8_t> picture((40 * uint64_t(bpp) + 31) / 32 * 4 * 30, 0x33);
    std::vector<TSRAPBlockCache> blocks;
    for (size_t at = 0; at + TSRAPBlockCache::kSize <= rest.size(); at += TSRAPBlockCache::kSize) {
      blocks.emplace_back().SerializeFrom(rest.data() + at);
    }
    TShRAPBitmap bitmap{picture.data(), picture.size(), 40, 30, bpp};
    TShApplyRAPBlocks(&set, {data[0] % 8, 3, 40, 30}, bitmap, blocks);
  }
  Walk(set);
  TShFinalASCEInfo(&set);
  return 0;
}
