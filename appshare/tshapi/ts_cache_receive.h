// The receiving side of the cache-update records: each record becomes its
// cache entry at exactly the slot it names in the remote cache set,
// replacing (and freeing) what was there. The receiver never searches and
// never takes time stamps. Also the RAP blocks of a memory-blt RAP order,
// which store screen blocks into the new-bitmap cache and bring them back.
#pragma once

#include <cstdint>
#include <span>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_value_records.h"

enum class TShReceiveResult {
  kStored,   // the slot holds the record's entry (or was cleared: no memory)
  kShown,    // the colour-bits pointer went to its handler
  kIgnored,  // the record's data does not fit: nothing changed, nothing said
  kRefused,  // refused (traced where the record has a message), or a slot
             // beyond what its cache can grow to
  kNotCacheUpdate,
};

// pdu: the bytes after the packet header. Types 30 to 41 and 181 go into
// set; type 185 (the colour-bits pointer) goes to the context's colour
// pointer slot and is not cached.
TShReceiveResult TShReceiveCacheUpdate(tagTsAsce* context, tagTShASCEInfo* set, uint8_t type,
                                       std::span<const uint8_t> pdu);

// The decoded bottom-up bitmap of a RAP order, drawn at the order's
// destination rectangle.
struct TShRAPBitmap {
  uint8_t* bits;
  uint64_t size;  // bytes at bits
  uint16_t width;
  uint16_t height;
  uint8_t bitsPerPixel;
};
struct TShRAPRect {
  int32_t x, y, width, height;
};

// Applies the blocks in order: action 1 stores a block of the bitmap into
// the new-bitmap cache, action 2 copies a cached block into the bitmap.
// Blocks outside the rectangle are traced and skipped. False when a block's
// size overflows: the order is then dropped.
bool TShApplyRAPBlocks(tagTShASCEInfo* set, const TShRAPRect& destination, const TShRAPBitmap& bitmap,
                       std::span<const TSRAPBlockCache> blocks);
