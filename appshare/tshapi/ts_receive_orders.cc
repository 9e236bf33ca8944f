// The drawing orders' cases of the dispatcher: every index is resolved in
// the remote cache set, cached bitmaps are decoded for the call and released
// after it, and the renderer slot gets the values.
#include <cstring>

#include "appshare/tshapi/ts_alloc.h"
#include "appshare/tshapi/ts_cache_receive.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_image_engines.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_pdu_types.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/util/as_trace.h"

namespace {

using Bytes = std::span<const uint8_t>;

template <class Proc>
Proc Slot(tagTsAsce* context, int slot) {
  return TShCallbackAt<Proc>(context->registration, slot);
}

template <class R>
bool Read(uint8_t type, Bytes pdu, R& record) {
  if (!TSCheckPduLength(type, pdu)) return false;
  record.SerializeFrom(pdu.data());
  return true;
}

// How strictly a raw bitmap's stored size is held to its rows.
enum class RawSize { kExact, kAtLeast };

// A cached bitmap decoded for one call; what was decoded goes with it.
class DecodedBits {
 public:
  DecodedBits(const DecodedBits&) = delete;
  DecodedBits& operator=(const DecodedBits&) = delete;
  ~DecodedBits() { TShFreeMem(m_owned); }

  // False drops the order: a size that does not fit 32 bits, a raw entry
  // short of its rows, a decoder that gave nothing, or DLC data (its coder
  // is not in this engine).
  static bool Decode(const TSBitmapCacheStruct& entry, RawSize rawSize, DecodedBits* out) {
    const uint64_t expected = uint64_t(entry.height) * ((uint64_t(entry.width) * entry.bitsPerPixel + 31) / 32 * 4);
    if (expected > 0xFFFFFFFFu) return false;
    switch (entry.compression) {
      case 0:
        if (rawSize == RawSize::kExact ? entry.dataSize != expected : entry.dataSize < expected) return false;
        out->m_bits = entry.Data();
        return true;
      case 1:
        out->m_owned = JpegDecompressBitmap(entry.Data(), entry.dataSize, entry.bitsPerPixel, entry.width,
                                            entry.height);
        out->m_jpeg = true;
        break;
      case 2: out->m_owned = ZipDecompress(entry.Data(), entry.dataSize, uint32_t(expected)); break;
      case 16: return false;
      default: return true;  // no bits; the renderer is still called
    }
    out->m_bits = static_cast<const uint8_t*>(out->m_owned);
    return out->m_bits != nullptr;
  }
  DecodedBits() = default;

  const uint8_t* bits() const { return m_bits; }
  // JPEG pictures come as direct colour: no colour table goes with them.
  bool jpeg() const { return m_jpeg; }

 private:
  const uint8_t* m_bits = nullptr;
  void* m_owned = nullptr;
  bool m_jpeg = false;
};

struct Clip {
  int16_t count = -1;
  const TSRect16* rects = nullptr;
};
Clip ClipOf(const TSRegionCacheStruct* region) {
  if (region == nullptr) return {};
  return {region->rectCount, reinterpret_cast<const TSRect16*>(region->Data())};
}

const TSColorRGB* TableOf(const TSColorTableCacheStruct* table) {
  return table ? reinterpret_cast<const TSColorRGB*>(table->Data()) : nullptr;
}

template <class Order>
void CallMemoryBlt(tagTsAsce* context, const Order& o, const TSBitmapCacheStruct& bitmap,
                   const TSColorTableCacheStruct* table, uint32_t tableCount, const uint8_t* bits, Clip clip) {
  auto proc = Slot<TShMemoryBltProc>(context, kTShMemoryBltSlot);
  if (proc == nullptr) return;
  tagTShASCEInfo* set = &context->remoteASCEInfo;
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3, o.sourceX, o.sourceY,
       *TShGetColorCacheItem(set, o.backColorIndex), *TShGetColorCacheItem(set, o.foreColorIndex),
       int16_t(bitmap.width), int16_t(bitmap.height), bitmap.bitsPerPixel, TableOf(table), tableCount, bits,
       clip.count, clip.rects, TSColor{});
}

void MemoryBlt(tagTsAsce* context, Bytes pdu) {
  TSMemoryBltOrder o;
  tagTShASCEInfo* set;
  if (!Read(TSMemoryBltOrder::kType, pdu, o) || (set = TShGetRemoteASCEInfo(context, o.asceId)) == nullptr) return;
  const TSBitmapCacheStruct* bitmap = TShGetBitmapCacheItem(set, o.cacheId, o.cacheIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  if (bitmap == nullptr || region == nullptr) return;
  DecodedBits bits;
  if (!DecodedBits::Decode(*bitmap, RawSize::kExact, &bits)) return;
  const TSColorTableCacheStruct* table =
      bitmap->bitsPerPixel <= 8 && !bits.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
  CallMemoryBlt(context, o, *bitmap, table, 0, bits.bits(), ClipOf(region));
}

void NewMemoryBlt(tagTsAsce* context, Bytes pdu, uint32_t pduId) {
  TSNewMemoryBltOrder o;
  tagTShASCEInfo* set;
  if (!Read(TSNewMemoryBltOrder::kType, pdu, o) || (set = TShGetRemoteASCEInfo(context, o.asceId)) == nullptr) return;
  AsCache& cache = set->caches[kTShNewBitmapCache];
  if (g_GlobalCtrl.checkCachePduId && CacheGetItemPduId(&cache, o.cacheIndex) != o.pduId) {
    AsTrace(8, "______________CACHE MISSED! PDUID=%d, depend on: CPDUID=%d, CIDX=%d ___________", int(pduId),
            int(o.pduId), int(o.cacheIndex));
    return;
  }
  if (o.cacheIndex >= cache.entryCount) return;
  const TSBitmapCacheStruct* bitmap = TShGetNewBitmapCacheItem(set, o.cacheIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  if (bitmap == nullptr || region == nullptr) {
    AsTrace(8, "TS_MEMORYBLT_NEWPDU ERROR! NOT FOUND REGION or CACHE  lpBmp=0x%08X, lpRgn=0x%08X",
            unsigned(uintptr_t(bitmap)), unsigned(uintptr_t(region)));
    return;
  }
  if (bitmap->bitsPerPixel >= 33) {
    AsTrace(8, "TS_MEMORYBLT_NEWPDU ERROR! invalid BPS");
    return;
  }
  DecodedBits bits;
  if (!DecodedBits::Decode(*bitmap, RawSize::kExact, &bits)) return;
  const TSColorTableCacheStruct* table =
      o.colorTableIndex != 0 && !bits.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
  CallMemoryBlt(context, o, *bitmap, table, table ? table->entryCount : 0, bits.bits(), ClipOf(region));
}

void MemoryBltRAP(tagTsAsce* context, Bytes pdu) {
  static uint32_t s_rapCount = 0;
  TSMemoryBltOrderRAP r;
  tagTShASCEInfo* set;
  if (!Read(TSMemoryBltOrderRAP::kType, pdu, r) || (set = TShGetRemoteASCEInfo(context, r.order.asceId)) == nullptr)
    return;
  const TSMemoryBltOrder& o = r.order;
  const TSBitmapCacheStruct* bitmap = TShGetBitmapCacheItem(set, o.cacheId, o.cacheIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  if (bitmap == nullptr || region == nullptr || bitmap->width != uint16_t(o.width) ||
      bitmap->height != uint16_t(o.height)) {
    return;
  }
  if (bitmap->bitsPerPixel >= 33) {
    AsTrace(8, "invalid BPS");
    return;
  }
  DecodedBits decoded;
  if (!DecodedBits::Decode(*bitmap, RawSize::kExact, &decoded) || decoded.bits() == nullptr) return;
  // The blocks patch a picture of our own, never the cached entry.
  const uint64_t size = uint64_t(bitmap->height) * ((uint64_t(bitmap->width) * bitmap->bitsPerPixel + 31) / 32 * 4);
  auto* bits = static_cast<uint8_t*>(TShAllocMem(size));
  if (bits == nullptr) return;
  std::memcpy(bits, decoded.bits(), size_t(size));
  auto blocks = TSReadRecords<TSRAPBlockCache>(pdu.subspan(r.kSize), r.blockCount);
  const TShRAPBitmap picture{bits, size, bitmap->width, bitmap->height, bitmap->bitsPerPixel};
  if (blocks && TShApplyRAPBlocks(set, {o.x, o.y, o.width, o.height}, picture, *blocks)) {
    const TSColorTableCacheStruct* table =
        bitmap->bitsPerPixel <= 8 && !decoded.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
    CallMemoryBlt(context, o, *bitmap, table, 0, bits, ClipOf(region));
    if (++s_rapCount % 50 == 0) AsTrace(1, "RAP PDU %d", int(s_rapCount));
  }
  TShFreeMem(bits);
}

void Memory3WayBlt(tagTsAsce* context, Bytes pdu) {
  TSMemory3WayBltOrder o;
  tagTShASCEInfo* set;
  if (!Read(TSMemory3WayBltOrder::kType, pdu, o) || (set = TShGetRemoteASCEInfo(context, o.asceId)) == nullptr) return;
  const TSBitmapCacheStruct* bitmap = TShGetBitmapCacheItem(set, o.cacheId, o.cacheIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  if (bitmap == nullptr || region == nullptr) return;
  // Raw rows are held to their stored size here too: a short entry drops.
  DecodedBits bits;
  if (!DecodedBits::Decode(*bitmap, RawSize::kAtLeast, &bits)) return;
  const TSBrush* brush = TShGetBrushCacheItem(set, o.brushIndex);
  const TSBitmapCacheStruct* brushBitmap = nullptr;
  DecodedBits brushBits;
  if (brush != nullptr && brush->style == 4) {
    brushBitmap = TShGetBitmapCacheItem(set, o.brushCacheId, o.brushCacheIndex);
    if (brushBitmap == nullptr || !DecodedBits::Decode(*brushBitmap, RawSize::kAtLeast, &brushBits)) return;
  }
  const TSColorTableCacheStruct* table =
      bitmap->bitsPerPixel <= 8 && !bits.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
  auto proc = Slot<TShMemory3WayBltProc>(context, kTShMemory3WayBltSlot);
  if (proc == nullptr) return;
  const Clip clip = ClipOf(region);
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3, o.sourceX, o.sourceY,
       *TShGetColorCacheItem(set, o.backColorIndex), *TShGetColorCacheItem(set, o.foreColorIndex), brush,
       brushBitmap ? int16_t(brushBitmap->width) : int16_t(0), brushBitmap ? int16_t(brushBitmap->height) : int16_t(0),
       brushBitmap ? brushBitmap->bitsPerPixel : uint8_t(0), brushBits.bits(), int16_t(bitmap->width),
       int16_t(bitmap->height), bitmap->bitsPerPixel, TableOf(table), bits.bits(), clip.count, clip.rects);
}

void OpaqueRectangle(tagTsAsce* context, Bytes pdu) {
  TSOpaqueRectangleOrder o;
  tagTShASCEInfo* set;
  if (!Read(TSOpaqueRectangleOrder::kType, pdu, o) || (set = TShGetRemoteASCEInfo(context, o.asceId)) == nullptr)
    return;
  auto proc = Slot<TShOpaqueRectangleProc>(context, kTShOpaqueRectangleSlot);
  if (proc == nullptr) return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height,
       *TShGetColorCacheItem(set, o.fillColorIndex), clip.count, clip.rects);
}

}  // namespace

bool TShReceiveDrawingOrder(tagTsAsce* context, uint8_t type, Bytes pdu, uint32_t pduId) {
  switch (type) {
    case TSMemoryBltOrder::kType: MemoryBlt(context, pdu); return true;
    case TSMemory3WayBltOrder::kType: Memory3WayBlt(context, pdu); return true;
    case TSOpaqueRectangleOrder::kType: OpaqueRectangle(context, pdu); return true;
    case TSNewMemoryBltOrder::kType: NewMemoryBlt(context, pdu, pduId); return true;
    case TSMemoryBltOrderRAP::kType: MemoryBltRAP(context, pdu); return true;
    default: return false;
  }
}
