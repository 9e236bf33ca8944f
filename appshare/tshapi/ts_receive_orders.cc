// The drawing orders' cases of the dispatcher: every index is resolved in
// the remote cache set, cached bitmaps are decoded for the call and released
// after it, and the renderer slot gets the values.
#include <algorithm>
#include <ctime>
#include <cstring>
#include <vector>

#include "appshare/dlc/dlc.h"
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

// Proc and slot must name the same callback, because nothing here ties the two together. The
// result can be null when the slot is not set, so each handler tests it before the call.
template <class Proc>
Proc Slot(tagTsAsce* context, int slot) {
  return TShCallbackAt<Proc>(context->registration, slot);
}

// Orders without a variable part need only their fixed size; the table's
// check (and its message) is for the others and for refusals.
template <class R>
bool Read(uint8_t type, Bytes pdu, R& record) {
  // The choice is made at compile time, by whether the record type has a VariableSize() member.
  // For a fixed-size record the table check runs only when the PDU is shorter than kSize.
  if constexpr (requires { record.VariableSize(); }) {
    if (!TSCheckPduLength(type, pdu)) return false;
  } else if (pdu.size() < R::kSize) {
    return TSCheckPduLength(type, pdu);
  }
  // SerializeFrom gets a bare pointer and no length, so the size checks above have to come first.
  record.SerializeFrom(pdu.data());
  return true;
}

// How strictly a raw bitmap's stored size is held to its rows.
enum class RawSize { kExact, kAtLeast };

// A cached bitmap decoded for one call; what was decoded goes with it.
class DecodedBits {
 public:
  // Copies are deleted because the destructor frees m_owned; two objects holding the same pointer
  // would free it twice.
  DecodedBits(const DecodedBits&) = delete;
  DecodedBits& operator=(const DecodedBits&) = delete;
  // The buffer has to go back to the allocator it came from: DLC output to DLCFree, JPEG and zip
  // output to TShFreeMem. For raw data m_owned stays null, and the bytes remain the cache entry's.
  ~DecodedBits() {
    if (m_dlc)
      DLCFree(m_owned);
    else
      TShFreeMem(m_owned);
  }

  // False drops the order: a size that does not fit 32 bits, a raw entry
  // short of its rows, a decoder that gave nothing, or DLC data where the
  // order takes none. DLC rows come at the entry's depth, which must be 24
  // or 32: the renderer reads the bits at that depth.
  static bool Decode(const TSBitmapCacheStruct& entry, RawSize rawSize, DecodedBits* out, bool dlc = false) {
    // Rows are padded to whole 32-bit units. A picture 5 wide and 3 high at 24 bits has 120 bits a
    // row, (120 + 31) / 32 = 4 units or 16 bytes, so expected is 48. The casts to uint64_t keep
    // the products from wrapping at 32 bits.
    const uint64_t expected = uint64_t(entry.height) * ((uint64_t(entry.width) * entry.bitsPerPixel + 31) / 32 * 4);
    // The zip and DLC decoders take the size as uint32_t. 40000 by 40000 at 32 bits needs
    // 6400000000 bytes, and the cast would silently cut that down to a much smaller number.
    if (expected > 0xFFFFFFFFu) return false;
    switch (entry.compression) {
      case 0:
        // With expected at 48, kExact takes a stored size of 48 alone, while kAtLeast also takes
        // 50 and leaves the last two bytes unread.
        if (rawSize == RawSize::kExact ? entry.dataSize != expected : entry.dataSize < expected) return false;
        // Raw bits are not copied: they point into the cache entry, so the entry must stay in
        // place for as long as bits() is used.
        out->m_bits = entry.Data();
        return true;
      case 1:
        // The JPEG decoder is not given the expected size; it works from the entry's own depth,
        // width and height.
        out->m_owned = JpegDecompressBitmap(entry.Data(), entry.dataSize, entry.bitsPerPixel, entry.width,
                                            entry.height);
        out->m_jpeg = true;
        break;
      case 2: out->m_owned = ZipDecompress(entry.Data(), entry.dataSize, uint32_t(expected)); break;
      case 16:
        // Only the three memory blits that go through CallMemoryBlt pass dlc as true. For
        // Memory3WayBlt and for brush bitmaps a DLC entry drops the order.
        if (!dlc || (entry.bitsPerPixel != 24 && entry.bitsPerPixel != 32)) return false;
        out->m_owned = DLCDecompress(entry.Data(), entry.dataSize, uint32_t(expected), int(g_GlobalCtrl.showlossless),
                                     int(g_GlobalCtrl.showlossy), entry.width, entry.height, entry.bitsPerPixel);
        out->m_dlc = true;
        break;
      // Decode succeeds here with bits() null, so a caller that reads the pixels itself must test
      // for that first, as MemoryBltRAP does before its copy.
      default: return true;  // no bits; the renderer is still called
    }
    // The decoding cases meet here. From now on the destructor owns the buffer, and a null result
    // is turned into a refusal.
    out->m_bits = static_cast<const uint8_t*>(out->m_owned);
    return out->m_bits != nullptr;
  }
  // Declaring the deleted copy constructor suppresses the implicit default one, so it has to be
  // asked for.
  DecodedBits() = default;

  // The pointer is good only while this object lives, so handlers keep the object in a local that
  // outlasts the renderer call.
  const uint8_t* bits() const { return m_bits; }
  // JPEG pictures come as direct colour: no colour table goes with them.
  bool jpeg() const { return m_jpeg; }

 private:
  const uint8_t* m_bits = nullptr;
  // Set only for decoded data and freed by the destructor; m_bits is just a view, either of this
  // buffer or of the cache entry.
  void* m_owned = nullptr;
  bool m_jpeg = false;
  bool m_dlc = false;
};

// The clip as the renderer receives it. A count of -1 with null rects says there is no region,
// which differs from a region of 0 rectangles.
struct Clip {
  int16_t count = -1;
  const TSRect16* rects = nullptr;
};
// The rectangles are not copied: rects points into the region's cache entry and is valid only
// while that entry is. A null region gives the default Clip, so orders that can do without a
// region pass their lookup straight in.
Clip ClipOf(const TSRegionCacheStruct* region) {
  if (region == nullptr) return {};
  return {region->rectCount, reinterpret_cast<const TSRect16*>(region->Data())};
}

// A missing table becomes a null pointer and does not drop the order.
const TSColorRGB* TableOf(const TSColorTableCacheStruct* table) {
  return table ? reinterpret_cast<const TSColorRGB*>(table->Data()) : nullptr;
}

// Shared by MemoryBlt, NewMemoryBlt and MemoryBltRAP; it is a template because the order records
// are different types with the same field names. The bits come apart from the bitmap because the
// RAP case passes its patched copy while the size and depth are still the entry's.
template <class Order>
void CallMemoryBlt(tagTsAsce* context, const Order& o, const TSBitmapCacheStruct& bitmap,
                   const TSColorTableCacheStruct* table, uint32_t tableCount, const uint8_t* bits, Clip clip) {
  auto proc = Slot<TShMemoryBltProc>(context, kTShMemoryBltSlot);
  // The slot is tested only here, after lookup and decoding. A RAP order is therefore patched and
  // counted even when no renderer is registered.
  if (proc == nullptr) return;
  tagTShASCEInfo* set = &context->remoteASCEInfo;
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3, o.sourceX, o.sourceY,
       *TShGetColorCacheItem(set, o.backColorIndex), *TShGetColorCacheItem(set, o.foreColorIndex),
       int16_t(bitmap.width), int16_t(bitmap.height), bitmap.bitsPerPixel, TableOf(table), tableCount, bits,
       clip.count, clip.rects, TSColor{});
}

[[gnu::noinline]] void MemoryBlt(tagTsAsce* context, Bytes pdu) {
  TSMemoryBltOrder o;
  tagTShASCEInfo* set;
  // The order of the tests matters: asceId holds a value only once Read has filled the record, and
  // the short circuit keeps the lookup from running before that.
  if (!Read(TSMemoryBltOrder::kType, pdu, o) || (set = TShGetRemoteASCEInfo(context, o.asceId)) == nullptr) return;
  const TSBitmapCacheStruct* bitmap = TShGetBitmapCacheItem(set, o.cacheId, o.cacheIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  // This order needs both its bitmap and its region, whereas OpaqueRectangle goes on without a
  // region.
  if (bitmap == nullptr || region == nullptr) return;
  DecodedBits bits;
  if (!DecodedBits::Decode(*bitmap, RawSize::kExact, &bits, true)) return;
  // Only pictures of up to 8 bits index a colour table. The count passed on below is 0 even when
  // there is a table; NewMemoryBlt is the one that sends the real count.
  const TSColorTableCacheStruct* table =
      bitmap->bitsPerPixel <= 8 && !bits.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
  CallMemoryBlt(context, o, *bitmap, table, 0, bits.bits(), ClipOf(region));
}

[[gnu::noinline]] void NewMemoryBlt(tagTsAsce* context, Bytes pdu, uint32_t pduId) {
  TSNewMemoryBltOrder o;
  tagTShASCEInfo* set;
  if (!Read(TSNewMemoryBltOrder::kType, pdu, o) || (set = TShGetRemoteASCEInfo(context, o.asceId)) == nullptr) return;
  AsCache& cache = set->caches[kTShNewBitmapCache];
  // With checkCachePduId set, the cached item must carry the PDU id the order depends on. An order
  // that names 70 is dropped when the item at its index reports 90, so it cannot paint a different
  // picture that took the same index.
  if (g_GlobalCtrl.checkCachePduId && CacheGetItemPduId(&cache, o.cacheIndex) != o.pduId) {
    AsTrace(8, "______________CACHE MISSED! PDUID=%d, depend on: CPDUID=%d, CIDX=%d ___________", int(pduId),
            int(o.pduId), int(o.cacheIndex));
    return;
  }
  // Valid indexes run from 0 to entryCount - 1, so an index equal to entryCount is already out.
  if (o.cacheIndex >= cache.entryCount) return;
  const TSBitmapCacheStruct* bitmap = TShGetNewBitmapCacheItem(set, o.cacheIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  if (bitmap == nullptr || region == nullptr) {
    AsTrace(8, "TS_MEMORYBLT_NEWPDU ERROR! NOT FOUND REGION or CACHE  lpBmp=0x%08X, lpRgn=0x%08X",
            unsigned(uintptr_t(bitmap)), unsigned(uintptr_t(region)));
    return;
  }
  // The deepest picture taken is 32 bits. The test comes before Decode, which looks at the depth
  // only for DLC data.
  if (bitmap->bitsPerPixel >= 33) {
    AsTrace(8, "TS_MEMORYBLT_NEWPDU ERROR! invalid BPS");
    return;
  }
  DecodedBits bits;
  if (!DecodedBits::Decode(*bitmap, RawSize::kExact, &bits, true)) return;
  // Here the order decides about the table and not the depth: index 0 means none, and a non-zero
  // index is looked up whatever bitsPerPixel is.
  const TSColorTableCacheStruct* table =
      o.colorTableIndex != 0 && !bits.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
  CallMemoryBlt(context, o, *bitmap, table, table ? table->entryCount : 0, bits.bits(), ClipOf(region));
}

// Every RAP order that passed its checks is counted; the count is traced
// every 50 orders and after a pause of more than 9999 processor ticks.
void CountRap() {
  // The counter and the clock value are function statics, so all contexts add to the same count.
  static uint32_t s_rapCount = 0;
  static std::clock_t s_last = std::clock();
  const std::clock_t now = std::clock();
  ++s_rapCount;
  if (s_rapCount % 50 == 0 || now - s_last > 9999) AsTrace(1, "RAP PDU %d", int(s_rapCount));
  // The time is stored for each order and not only for traced ones, so the pause is measured
  // between neighbours. Orders at ticks 0, 6000 and 12000 trace nothing, while a gap from 0 to
  // 10000 does.
  s_last = now;
}

// Draws a cached bitmap with blocks from the block cache laid over it. The entry is decoded,
// copied, patched by TShApplyRAPBlocks and sent through the same renderer slot as MemoryBlt.
[[gnu::noinline]] void MemoryBltRAP(tagTsAsce* context, Bytes pdu) {
  TSMemoryBltOrderRAP r;
  tagTShASCEInfo* set;
  if (!Read(TSMemoryBltOrderRAP::kType, pdu, r) || (set = TShGetRemoteASCEInfo(context, r.order.asceId)) == nullptr)
    return;
  const TSMemoryBltOrder& o = r.order;
  const TSBitmapCacheStruct* bitmap = TShGetBitmapCacheItem(set, o.cacheId, o.cacheIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  // The cached picture must have exactly the order's width and height, compared as unsigned 16-bit
  // values.
  if (bitmap == nullptr || region == nullptr || bitmap->width != uint16_t(o.width) ||
      bitmap->height != uint16_t(o.height)) {
    return;
  }
  if (bitmap->bitsPerPixel >= 33) {
    AsTrace(8, "invalid BPS");
    return;
  }
  DecodedBits decoded;
  if (!DecodedBits::Decode(*bitmap, RawSize::kExact, &decoded, true)) return;
  // This has to stand before the copy, which would otherwise read from a null pointer. The order
  // still counts although nothing is drawn.
  if (decoded.bits() == nullptr) {  // a compression kind of no decoder
    CountRap();
    return;
  }
  // The blocks patch a picture of our own, never the cached entry.
  const uint64_t size = uint64_t(bitmap->height) * ((uint64_t(bitmap->width) * bitmap->bitsPerPixel + 31) / 32 * 4);
  // Decode has already refused anything whose size, by the same formula, does not fit 32 bits, so
  // the casts of size lose nothing.
  auto* bits = static_cast<uint8_t*>(TShAllocMem(size));
  if (bits == nullptr) return;
  // A raw entry passed the kExact test and so holds exactly size bytes, which is what this copy
  // reads from it.
  std::memcpy(bits, decoded.bits(), size_t(size));
  // The block records follow the fixed part of the PDU directly. If they cannot be read, or a
  // block cannot be applied, control falls through to the release below and nothing is drawn or
  // counted.
  auto blocks = TSReadRecords<TSRAPBlockCache>(pdu.subspan(r.kSize), r.blockCount);
  const TShRAPBitmap picture{bits, size, bitmap->width, bitmap->height, bitmap->bitsPerPixel};
  if (blocks && TShApplyRAPBlocks(set, {o.x, o.y, o.width, o.height}, picture, *blocks)) {
    const TSColorTableCacheStruct* table =
        bitmap->bitsPerPixel <= 8 && !decoded.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
    CallMemoryBlt(context, o, *bitmap, table, 0, bits, ClipOf(region));
    CountRap();
  }
  // The copy is released by hand, and no path returns between its allocation and this line. A new
  // early return in between would leak it.
  TShFreeMem(bits);
}

// Blits a cached bitmap combined with a brush. It resolves a style-4 brush itself, because its
// callback takes the brush's size, depth and bits as separate arguments and not as a
// TShBrushValues.
[[gnu::noinline]] void Memory3WayBlt(tagTsAsce* context, Bytes pdu) {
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
  // Only a style-4 brush takes its pattern from the bitmap cache, by the two brush cache indexes
  // in the order. A missing brush is no reason to drop the order: the callback then gets null.
  if (brush != nullptr && brush->style == 4) {
    brushBitmap = TShGetBitmapCacheItem(set, o.brushCacheId, o.brushCacheIndex);
    if (brushBitmap == nullptr || !DecodedBits::Decode(*brushBitmap, RawSize::kAtLeast, &brushBits)) return;
  }
  const TSColorTableCacheStruct* table =
      bitmap->bitsPerPixel <= 8 && !bits.jpeg() ? TShGetColorTableCacheItem(set, o.colorTableIndex) : nullptr;
  auto proc = Slot<TShMemory3WayBltProc>(context, kTShMemory3WayBltSlot);
  if (proc == nullptr) return;
  const Clip clip = ClipOf(region);
  // Without a style-4 brush, the brush width, height and depth go out as 0 and its bits as null.
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3, o.sourceX, o.sourceY,
       *TShGetColorCacheItem(set, o.backColorIndex), *TShGetColorCacheItem(set, o.foreColorIndex), brush,
       brushBitmap ? int16_t(brushBitmap->width) : int16_t(0), brushBitmap ? int16_t(brushBitmap->height) : int16_t(0),
       brushBitmap ? brushBitmap->bitsPerPixel : uint8_t(0), brushBits.bits(), int16_t(bitmap->width),
       int16_t(bitmap->height), bitmap->bitsPerPixel, TableOf(table), bits.bits(), clip.count, clip.rects);
}

[[gnu::noinline]] void OpaqueRectangle(tagTsAsce* context, Bytes pdu) {
  TSOpaqueRectangleOrder o;
  tagTShASCEInfo* set;
  if (!Read(TSOpaqueRectangleOrder::kType, pdu, o) || (set = TShGetRemoteASCEInfo(context, o.asceId)) == nullptr)
    return;
  auto proc = Slot<TShOpaqueRectangleProc>(context, kTShOpaqueRectangleSlot);
  if (proc == nullptr) return;
  // The region is optional here: a failed lookup gives a count of -1 and null rects, and the
  // rectangle is still sent.
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height,
       *TShGetColorCacheItem(set, o.fillColorIndex), clip.count, clip.rects);
}

// A brush with what its style-4 bitmap needs for the call.
class ResolvedBrush {
 public:
  // False drops the order: a style-4 brush whose bitmap is missing, of 33
  // or more bits per pixel (traced with message), or that cannot be decoded.
  bool Resolve(tagTShASCEInfo* set, const TSBrush* brush, uint8_t cacheId, uint8_t cacheIndex,
               uint8_t colorTableIndex, RawSize rawSize, const char* bpsMessage) {
    // The values are set before the first return, so values() is usable for a plain brush and also
    // for a null one, which is passed on as a null brush pointer.
    m_values = {brush, 0, 0, 0, nullptr, nullptr};
    if (brush == nullptr || brush->style != 4) return true;
    const TSBitmapCacheStruct* bitmap = TShGetBitmapCacheItem(set, cacheId, cacheIndex);
    if (bitmap == nullptr) return false;
    if (bitmap->bitsPerPixel >= 33) {
      // The refusal is the same with or without a message; a null message only keeps it out of the
      // trace.
      if (bpsMessage != nullptr) AsTrace(8, "%s", bpsMessage);
      return false;
    }
    // Resolve is meant for one call per object. A second decode into m_bits would overwrite its
    // owned pointer and lose the first buffer.
    if (!DecodedBits::Decode(*bitmap, rawSize, &m_bits)) return false;
    m_values.width = int16_t(bitmap->width);
    m_values.height = int16_t(bitmap->height);
    m_values.bitsPerPixel = bitmap->bitsPerPixel;
    m_values.bits = m_bits.bits();
    // If the table is not in the cache, colorTable stays null and the brush still counts as
    // resolved.
    if (bitmap->bitsPerPixel <= 8 && !m_bits.jpeg()) m_values.colorTable = TableOf(TShGetColorTableCacheItem(set, colorTableIndex));
    return true;
  }
  // The pointer leads into this object, and the bits behind it belong to m_bits or to the cache
  // entry, so the ResolvedBrush must outlive the renderer call.
  const TShBrushValues* values() const { return &m_values; }

 private:
  TShBrushValues m_values{};
  DecodedBits m_bits;
};

// The remote set of an order read whole, or null (the order is dropped).
template <class R>
tagTShASCEInfo* Take(tagTsAsce* context, uint8_t type, Bytes pdu, R& o) {
  // The set is found through asceId, which is unset until Read succeeds. A null result covers both
  // a refused PDU and an unknown set.
  if (!Read(type, pdu, o)) return nullptr;
  return TShGetRemoteASCEInfo(context, o.asceId);
}

TSColor ColorAt(tagTShASCEInfo* set, uint8_t index) { return *TShGetColorCacheItem(set, index); }

[[gnu::noinline]] void DestinationBlt(tagTsAsce* context, Bytes pdu) {
  TSDestinationBltOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShDestinationBltProc>(context, kTShDestinationBltSlot);
  // Both lookups are done before this test. An order without a renderer ends here, before any
  // further cache access; the handlers below follow the same pattern.
  if (set == nullptr || proc == nullptr) return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3, clip.count, clip.rects);
}

[[gnu::noinline]] void PatternBlt(tagTsAsce* context, Bytes pdu) {
  TSPatternBltOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShPatternBltProc>(context, kTShPatternBltSlot);
  if (set == nullptr || proc == nullptr) return;
  ResolvedBrush brush;
  // Of the orders that resolve a brush this way, only this one holds raw rows to the exact size
  // and passes a message for a bad depth.
  if (!brush.Resolve(set, TShGetBrushCacheItem(set, o.brushIndex), o.brushCacheId, o.brushCacheIndex,
                     o.colorTableIndex, RawSize::kExact, "TS_PATTERNBLT_ORDER_PDU invalid BPS"))
    return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3,
       ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex), brush.values(), clip.count, clip.rects,
       o.fillOption);
}

// The brush and both colours travel in the order itself, so the region is the only thing taken
// from the cache. It ends in the same renderer slot as PatternBlt.
[[gnu::noinline]] void NewPatternBlt(tagTsAsce* context, Bytes pdu) {
  TSNewPatternBltOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShPatternBltProc>(context, kTShPatternBltSlot);
  if (set == nullptr || proc == nullptr) return;
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  // A missing region is only traced. The order is still drawn, with a clip count of -1.
  if (region == nullptr)
    AsTrace(8, "__TS_PATTERNBLT_ORDER_NEWPDU___MISSED REGION CACHED index pdu->regionIndex=%d", o.regionIndex);
  const TSBrush brushValue = o.brush;
  // The bitmap fields are fixed at 0 and null, so a style-4 brush is passed on here without its
  // bitmap.
  const TShBrushValues brush{&brushValue, 0, 0, 0, nullptr, nullptr};
  const Clip clip = ClipOf(region);
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3, o.backColor, o.foreColor,
       &brush, clip.count, clip.rects, o.fillOption);
}

// The order gives only source coordinates; no bitmap is looked up or decoded.
[[gnu::noinline]] void ScreenBlt(tagTsAsce* context, Bytes pdu) {
  TSScreenBltOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShScreenBltProc>(context, kTShScreenBltSlot);
  if (set == nullptr || proc == nullptr) return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.rop3, o.sourceX, o.sourceY,
       clip.count, clip.rects);
}

[[gnu::noinline]] void Frame(tagTsAsce* context, Bytes pdu) {
  TSFrameOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShFrameProc>(context, kTShFrameSlot);
  if (set == nullptr || proc == nullptr) return;
  ResolvedBrush brush;
  if (!brush.Resolve(set, TShGetBrushCacheItem(set, o.brushIndex), o.brushCacheId, o.brushCacheIndex,
                     o.colorTableIndex, RawSize::kAtLeast, nullptr))
    return;
  // Two regions with different roles: this one is passed as the frame's shape, the next as the
  // clip. Either may be missing and then goes out with a count of -1.
  const Clip frame = ClipOf(TShGetRegionCacheItem(set, o.frameRegionIndex));
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, frame.count, frame.rects, o.frameWidth, o.frameHeight, o.rop3,
       ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex), brush.values(), clip.count, clip.rects);
}

// A pen index beyond the pen cache reads as the all-zero pen.
const TSPen* PenAt(tagTShASCEInfo* set, uint8_t index) { return TShGetPenCacheItem(set, index); }

[[gnu::noinline]] void Rectangle(tagTsAsce* context, Bytes pdu) {
  TSRectangleOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShRectangleProc>(context, kTShRectangleSlot);
  if (set == nullptr || proc == nullptr) return;
  ResolvedBrush brush;
  if (!brush.Resolve(set, TShGetBrushCacheItem(set, o.brushIndex), o.brushCacheId, o.brushCacheIndex,
                     o.colorTableIndex, RawSize::kAtLeast, nullptr))
    return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  // The box is passed as four edges, not as an origin with width and height as in the blits.
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.backgroundMode, o.left, o.top, o.right, o.bottom,
       ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex), o.rop2, PenAt(set, o.penIndex), brush.values(),
       clip.count, clip.rects);
}

[[gnu::noinline]] void Line(tagTsAsce* context, Bytes pdu) {
  TSLineOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShLineProc>(context, kTShLineSlot);
  if (set == nullptr || proc == nullptr) return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.backgroundMode, o.startX, o.startY, o.endX, o.endY,
       ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex), o.rop2, PenAt(set, o.penIndex), clip.count,
       clip.rects);
}

// Passes the action, save id and box straight on; apart from finding the set it uses no cache, and
// it sends no clip.
[[gnu::noinline]] void DesktopSave(tagTsAsce* context, Bytes pdu) {
  TSDesktopSaveOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShDesktopSaveProc>(context, kTShDesktopSaveSlot);
  if (set == nullptr || proc == nullptr) return;
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.action, o.saveId, o.left, o.top, o.right, o.bottom);
}

// The font of a text order with its face name, built for the call: the
// five 16-bit and five 8-bit fields, the name's units and a 0.
std::vector<uint8_t> FontAttribute(const TSFontCacheStruct& font, const TSStringCacheStruct& faceName) {
  // The shorter of the two lengths wins, so the name is never read past its cached units. With a
  // faceNameLength of 5 and 7 units cached, 5 are used and the block is 15 + 2 * 6 = 27 bytes.
  const uint32_t units = std::min<uint32_t>(font.faceNameLength, faceName.count);
  // The vector starts out zeroed, and the copies below leave its last two bytes alone; those are
  // the name's closing 0.
  std::vector<uint8_t> attribute(15 + 2 * (size_t(units) + 1), 0);
  std::memcpy(attribute.data(), font.words, 10);
  std::memcpy(attribute.data() + 10, font.bytes, 5);
  // The name starts at the odd offset 15, so its 16-bit units are copied as bytes and not stored
  // through a uint16_t pointer.
  std::memcpy(attribute.data() + 15, faceName.Data(), 2 * size_t(units));
  return attribute;
}

// Common end of TextOrder and ExtTextOrder, which differ in slot, position fields, text rectangle
// and advances. The last two are null for a plain text order.
template <class Order>
void Text(tagTsAsce* context, const Order& o, int16_t x, int16_t y, tagTShASCEInfo* set, int slot,
          const TSRect16* textRect, const int16_t* advances) {
  auto proc = Slot<TShTextProc>(context, slot);
  const TSStringCacheStruct* string = TShGetStringCacheItem(set, o.stringIndex);
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  const TSFontCacheStruct* font = TShGetFontCacheItem(set, o.fontIndex);
  // The face name is reached through the font, so it can be looked up only once the font is known
  // to exist.
  const TSStringCacheStruct* faceName = font ? TShGetFontFaceNameCacheItem(set, font->faceNameIndex) : nullptr;
  // Text needs all of its cached parts; if one is missing the whole order is dropped, the region
  // included.
  if (proc == nullptr || string == nullptr || region == nullptr || font == nullptr || faceName == nullptr) return;
  const std::vector<uint8_t> attribute = FontAttribute(*font, *faceName);
  // Characters in host order, aligned for the renderer.
  const uint16_t count = std::min<uint16_t>(o.numOfChars, string->count);
  // Count is the smaller of the order's number and the cached string's: an order for 10 characters
  // on a string of 6 sends 6.
  std::vector<uint16_t> chars(count);
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (count > 0) std::memcpy(chars.data(), string->Data(), 2 * size_t(count));
  const Clip clip = ClipOf(region);
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.backgroundMode, x, y, ColorAt(set, o.backColorIndex),
       ColorAt(set, o.foreColorIndex), o.charExtra, o.textOptions, attribute.data(), count, chars.data(), textRect,
       advances, clip.count, clip.rects, o.extra1, o.extra2);
}

[[gnu::noinline]] void TextOrder(tagTsAsce* context, Bytes pdu) {
  TSTextOrder o;
  if (tagTShASCEInfo* set = Take(context, o.kType, pdu, o)) Text(context, o, o.startX, o.startY, set, kTShTextSlot, nullptr, nullptr);
}

[[gnu::noinline]] void ExtTextOrder(tagTsAsce* context, Bytes pdu) {
  TSExtTextOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  if (set == nullptr) return;
  // Declared outside the branch so that the advances still exist when Text calls the renderer.
  std::vector<int16_t> advances;
  if (o.UsesDeltaX()) {
    const TSDeltaXCacheStruct* deltaX = TShGetDeltaXCacheItem(set, o.deltaXIndex);
    // An order that says it uses advances is dropped when they are not cached; it does not fall
    // back to default spacing.
    if (deltaX == nullptr) return;
    // The advances are copied into a vector of int16_t, which gives the renderer an aligned array
    // whatever the alignment of the cached bytes.
    advances.resize(deltaX->count);
    if (!advances.empty()) std::memcpy(advances.data(), deltaX->Data(), 2 * advances.size());
  }
  const TSRect16 textRect = o.textRect;
  Text(context, o, o.x, o.y, set, kTShExtTextSlot, &textRect, o.UsesDeltaX() ? advances.data() : nullptr);
}

[[gnu::noinline]] void Path(tagTsAsce* context, Bytes pdu) {
  TSPathOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShPathProc>(context, kTShPathSlot);
  if (set == nullptr || proc == nullptr) return;
  ResolvedBrush brush;
  if (!brush.Resolve(set, TShGetBrushCacheItem(set, o.brushIndex), o.brushCacheId, o.brushCacheIndex,
                     o.colorTableIndex, RawSize::kAtLeast, nullptr))
    return;
  // The points in host order in a copy of our own; the received bytes stay.
  auto points = TSReadRecords<TSPoint16>(pdu.subspan(o.kSize), o.pointCount);
  // If the points cannot be read the order is dropped before the type bytes behind them are
  // addressed.
  if (!points) return;
  // The type bytes start right after the last point record. They are single bytes, so they need no
  // conversion and are passed straight from the PDU, which must stay valid through the call.
  const uint8_t* types = pdu.data() + o.kSize + size_t(o.pointCount) * TSPoint16::kSize;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.backgroundMode, o.pathAction, o.pathOption,
       ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex), o.rop2, PenAt(set, o.penIndex), o.brushOption,
       brush.values(), o.pointCount, points->data(), types, clip.count, clip.rects);
}

[[gnu::noinline]] void FloodFill(tagTsAsce* context, Bytes pdu) {
  TSFloodFillOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShFloodFillProc>(context, kTShFloodFillSlot);
  if (set == nullptr || proc == nullptr) return;
  ResolvedBrush brush;
  if (!brush.Resolve(set, TShGetBrushCacheItem(set, o.brushIndex), o.brushCacheId, o.brushCacheIndex,
                     o.colorTableIndex, RawSize::kAtLeast, nullptr))
    return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  // Three colours are looked up: the boundary colour for the fill, then the background and
  // foreground that go with the brush.
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, ColorAt(set, o.boundaryColorIndex), o.fillType,
       ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex), brush.values(), clip.count, clip.rects);
}

[[gnu::noinline]] void Pie(tagTsAsce* context, Bytes pdu) {
  TSPieOrder o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShPieProc>(context, kTShPieSlot);
  if (set == nullptr || proc == nullptr) return;
  ResolvedBrush brush;
  if (!brush.Resolve(set, TShGetBrushCacheItem(set, o.brushIndex), o.brushCacheId, o.brushCacheIndex,
                     o.colorTableIndex, RawSize::kAtLeast, nullptr))
    return;
  const Clip clip = ClipOf(TShGetRegionCacheItem(set, o.regionIndex));
  // The bounding box and the two radials are passed on just as the record holds them; only
  // colours, pen, brush and clip come from the caches.
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.pieKind, o.boundRect, o.firstRadial, o.secondRadial,
       o.arcDirection, o.backgroundMode, o.rop2, ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex),
       PenAt(set, o.penIndex), brush.values(), clip.count, clip.rects);
}

[[gnu::noinline]] void IE5MemoryDC(tagTsAsce* context, Bytes pdu) {
  TSIE5MemoryDCPDU o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShIE5MemoryDCProc>(context, kTShIE5MemoryDCSlot);
  if (set == nullptr || proc == nullptr) return;
  // Only values from the order are passed on; no colour, brush or region is looked up.
  proc(context, o.asceId, o.applicationID, o.bitmapID, o.nAction, o.bitmapWidth, o.bitmapHeight, o.bitsPixel);
}

[[gnu::noinline]] void IE5BitBlt(tagTsAsce* context, Bytes pdu) {
  TSIE5BitBltPDU o;
  tagTShASCEInfo* set = Take(context, o.kType, pdu, o);
  auto proc = Slot<TShIE5BitBltProc>(context, kTShIE5BitBltSlot);
  if (set == nullptr || proc == nullptr) return;
  const TSRegionCacheStruct* region = TShGetRegionCacheItem(set, o.regionIndex);
  // Unlike ScreenBlt, this order is dropped when its region is not cached.
  if (region == nullptr) return;
  const Clip clip = ClipOf(region);
  proc(context, o.asceId, o.applicationId, o.bitmapId, o.x, o.y, o.width, o.height, o.sourceX, o.sourceY, o.rop3,
       ColorAt(set, o.backColorIndex), ColorAt(set, o.foreColorIndex), clip.count, clip.rects, o.unused);
}

}  // namespace

// Each case stays a function of its own: the switch itself then needs no
// frame for every case's locals.
bool TShReceiveDrawingOrder(tagTsAsce* context, uint8_t type, Bytes pdu, uint32_t pduId) {
  // True means that the type is a drawing order, not that something was drawn: an order dropped by
  // its handler also returns true. False is left for types not listed here.
  switch (type) {
    case TSMemoryBltOrder::kType: MemoryBlt(context, pdu); return true;
    case TSMemory3WayBltOrder::kType: Memory3WayBlt(context, pdu); return true;
    case TSOpaqueRectangleOrder::kType: OpaqueRectangle(context, pdu); return true;
    case TSIE5MemoryDCPDU::kType: IE5MemoryDC(context, pdu); return true;
    case TSDestinationBltOrder::kType: DestinationBlt(context, pdu); return true;
    case TSPatternBltOrder::kType: PatternBlt(context, pdu); return true;
    case TSScreenBltOrder::kType: ScreenBlt(context, pdu); return true;
    case TSFrameOrder::kType: Frame(context, pdu); return true;
    case TSRectangleOrder::kType: Rectangle(context, pdu); return true;
    case TSLineOrder::kType: Line(context, pdu); return true;
    case TSDesktopSaveOrder::kType: DesktopSave(context, pdu); return true;
    case TSTextOrder::kType: TextOrder(context, pdu); return true;
    case TSExtTextOrder::kType: ExtTextOrder(context, pdu); return true;
    case TSIE5BitBltPDU::kType: IE5BitBlt(context, pdu); return true;
    case TSPathOrder::kType: Path(context, pdu); return true;
    case TSFloodFillOrder::kType: FloodFill(context, pdu); return true;
    case TSPieOrder::kType: Pie(context, pdu); return true;
    case TSNewPatternBltOrder::kType: NewPatternBlt(context, pdu); return true;
    // pduId is handed on to this case alone, which uses it only in the trace of a cache miss.
    case TSNewMemoryBltOrder::kType: NewMemoryBlt(context, pdu, pduId); return true;
    case TSMemoryBltOrderRAP::kType: MemoryBltRAP(context, pdu); return true;
    default: return false;
  }
}
