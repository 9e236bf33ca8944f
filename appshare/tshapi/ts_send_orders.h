// Send-side drawing orders of buffer 1 beyond the blits and shapes of the
// cache updates: the off-screen surface orders, the three-way blit, paths,
// flood fills and pies. Each sends the objects it names first (their cache
// updates), then its order; an order whose bitmap brush has no usable
// pattern is not sent. All return 0.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_send_cache.h"
#include "appshare/tshapi/ts_value_records.h"

// Creates or acts on the off-screen surface (application id, bitmap id).
int TSAPI_IE5MemoryDC(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                      int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bitsPerPixel);
// A copy from that surface, after its two colours and its region.
int TSAPI_IE5BitBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    int16_t width, int16_t height, int16_t sourceX, int16_t sourceY, uint8_t rop3, TSColor back,
                    TSColor fore, int16_t regionCount, const TSRect16* region);

// A memory blit through a brush (type 54): the bitmap's colour table (8 bits
// or fewer), the bitmap, the region, the colours, the brush and its pattern.
int TSAPI_Memory3WayBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                        int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, const TSBrush* brush,
                        const tagTSBrushBitmap* pattern, int16_t sourceX, int16_t sourceY, int16_t bitmapWidth,
                        int16_t bitmapHeight, uint8_t bits, const TSColorRGB* palette, const uint8_t* pixels,
                        int16_t regionCount, const TSRect16* region);

// A path (type 128): its points, then one type byte per point.
int TSAPI_Path(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
               int8_t pathAction, int8_t pathOption, TSColor back, TSColor fore, uint8_t rop2, const TSPen* pen,
               uint8_t brushOption, const TSBrush* brush, const tagTSBrushBitmap* pattern, uint16_t pointCount,
               const TSPoint16* points, const uint8_t* types, int16_t regionCount, const TSRect16* region);
int TSAPI_FloodFill(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    TSColor boundary, uint8_t fillType, TSColor back, TSColor fore, const TSBrush* brush,
                    const tagTSBrushBitmap* pattern, int16_t regionCount, const TSRect16* region);
int TSAPI_Pie(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t pieKind, TSRect16 boundRect,
              TSPoint16 firstRadial, TSPoint16 secondRadial, uint8_t arcDirection, uint8_t backgroundMode,
              uint8_t rop2, TSColor back, TSColor fore, const TSPen* pen, const TSBrush* brush,
              const tagTSBrushBitmap* pattern, int16_t regionCount, const TSRect16* region);
