// Send-side cache-update helpers.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_value_records.h"

// Left and top rounded up, right and bottom down, to the grid (by the
// remainder, so toward zero below 0). 1, or 0 with right and bottom set to
// left and top when nothing of the rectangle is left.
int RectSnap2Grid(TSRect16* rect, int16_t gridWidth, int16_t gridHeight);

// 1 when the display is the high-quality one: JPEG quality 90 instead of 60.
extern int g_AsDisplayMode;

// The colour's index in the local colour cache; a colour not held yet is
// cached and sent (type 34).
int TSAPI_UpdateColor(tagTsAsce* context, TSColor colour);

// The bitmap's index in the local bitmap cache it goes to (*cacheId 0-3 by
// size and depth), sent (type 31) when the cache did not hold it: raw below
// 8001 bytes and at 1 bit, else zip (sendCompression 9) or JPEG. Without
// cacheIt it goes to slot 0 uncached. A record the send buffer cannot take
// leaves no cache entry behind, so the next use sends the bitmap again.
int TSAPI_UpdateBitmap(tagTsAsce* context, int width, int height, int bits, const uint8_t* data,
                       const TSColorRGB* palette, int32_t* index, uint8_t* cacheId, int cacheIt);
// The statistics of bitmap bytes before and after compression.
uint64_t TShBitmapBytesBefore();
uint64_t TShBitmapBytesAfter();

// The RAP block cache for a RAP bitmap at (x, y) on the screen: the block
// grid inside it (at most 780 blocks) goes into g_GlobalCtrl's rapBlockList,
// action 2 with the new-bitmap slot for a block already sent (its pixels
// from the third column on are zeroed in the outgoing bitmap), action 1
// with a fresh slot otherwise.
void TS_RAPBlockCache(tagTsAsce* context, int16_t x, int16_t y, int16_t width, int16_t height, int bits,
                      uint8_t* data);

// The region's index in the local region cache (sent, type 30, when new);
// 0 and nothing sent when its item cannot be made.
int TSAPI_UpdateRegion(tagTsAsce* context, int16_t count, const TSRect16* rects);
// The colour table's index (sent, type 35, when new).
int TSAPI_UpdateColorTable(tagTsAsce* context, uint16_t count, const TSColorRGB* entries);

// A memory blit (type 53) after its colour table (8 bits or fewer), bitmap,
// region and two colours. In zip-only mode (sendCompression 9) the bitmap
// goes in bands of at most 300,000 bytes, top band first.
int TSAPI_MemoryBltX(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                     int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                     int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                     const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                     uint8_t flags);
int TSAPI_MemoryBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                    int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                    const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                    uint8_t flags);
