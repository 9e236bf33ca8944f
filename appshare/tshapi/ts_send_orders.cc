/*
 * Turns drawing calls into order records and puts them in send buffer 1. Where an order uses
 * colours, regions, bitmaps, pens or brushes, it carries one-byte indexes instead of the objects;
 * the update helpers return those indexes and send an object first when it is new to its cache.
 * The order record therefore has to go last, after every index in it is filled in. The functions
 * return 0 in all cases, so a caller cannot tell a dropped order from a sent one.
 */
#include "appshare/tshapi/ts_send_orders.h"

#include <vector>

#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_send_packets.h"

// Names no cached object, so the record goes out without any update before it.
int TSAPI_IE5MemoryDC(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                      int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bitsPerPixel) {
  TSIE5MemoryDCPDU o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationID = applicationId;
  o.bitmapID = bitmapId;
  o.nAction = action;
  o.bitmapWidth = bitmapWidth;
  o.bitmapHeight = bitmapHeight;
  o.bitsPixel = bitsPerPixel;
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

int TSAPI_IE5BitBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    int16_t width, int16_t height, int16_t sourceX, int16_t sourceY, uint8_t rop3, TSColor back,
                    TSColor fore, int16_t regionCount, const TSRect16* region) {
  TSIE5BitBltPDU o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  o.sourceX = sourceX;
  o.sourceY = sourceY;
  o.rop3 = rop3;
  // These three calls may put records of their own in the buffer, so they must run before the
  // order is sent; the receiver then meets each object before the index that refers to it.
  o.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  o.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  TShSendRecord(kTShSendBuffer1, context, o);
  return 0;
}

// The size and depth check comes before the first cache update, so a refused call sends nothing at
// all. Depths 1 to 32 pass.
int TSAPI_Memory3WayBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                        int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, const TSBrush* brush,
                        const tagTSBrushBitmap* pattern, int16_t sourceX, int16_t sourceY, int16_t bitmapWidth,
                        int16_t bitmapHeight, uint8_t bits, const TSColorRGB* palette, const uint8_t* pixels,
                        int16_t regionCount, const TSRect16* region) {
  // The receiver draws nothing without the bitmap: neither is it sent.
  if (pixels == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0 || bits == 0 || bits > 32) return 0;
  TSMemory3WayBltOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  // The table has one entry per possible pixel value: 2 at 1 bit, 16 at 4 bits, 256 at 8 bits, and
  // palette must hold that many. Above 8 bits no table is sent and the index keeps its initial
  // value.
  if (bits <= 8) o.colorTableIndex = uint8_t(TSAPI_UpdateColorTable(context, uint16_t(1u << bits), palette));
  int32_t index = 0;
  TSAPI_UpdateBitmap(context, bitmapWidth, bitmapHeight, bits, pixels, palette, &index, &o.cacheId, 1);
  o.cacheIndex = uint8_t(index);
  o.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  o.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  o.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  // When the brush cannot go, the order is dropped, but the table, bitmap, region and colour
  // updates above are not undone.
  TShBrushIndexes b;
  // The order's one colour table is the bitmap's.
  if (!TShSendBrush(context, brush, pattern, &b, false)) return 0;
  o.brushIndex = b.brushIndex;
  o.brushCacheId = b.cacheId;
  o.brushCacheIndex = b.cacheIndex;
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

int TSAPI_Path(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
               int8_t pathAction, int8_t pathOption, TSColor back, TSColor fore, uint8_t rop2, const TSPen* pen,
               uint8_t brushOption, const TSBrush* brush, const tagTSBrushBitmap* pattern, uint16_t pointCount,
               const TSPoint16* points, const uint8_t* types, int16_t regionCount, const TSRect16* region) {
  // The count falls to 0 when either array is missing, so the count in the record always matches
  // the two arrays that follow it.
  const uint16_t n = points && types ? pointCount : 0;
  TSPathOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.backgroundMode = backgroundMode;
  o.pathAction = pathAction;
  o.pathOption = pathOption;
  o.rop2 = rop2;
  o.brushOption = brushOption;
  o.pointCount = n;
  // The parts below only point at these bytes, so the vector has to live until the send call
  // returns. With 3 points the record is followed by the 3 serialised points, then 3 type bytes.
  const std::vector<uint8_t> tail = TShRecordBytes(points, n);
  TShSendBrushedOrder(context, o, regionCount, region, back, fore, pen, brush, pattern,
                      {{tail.data(), tail.size()}, {types, n}});
  return 0;
}

int TSAPI_FloodFill(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    TSColor boundary, uint8_t fillType, TSColor back, TSColor fore, const TSBrush* brush,
                    const tagTSBrushBitmap* pattern, int16_t regionCount, const TSRect16* region) {
  TSFloodFillOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.x = x;
  o.y = y;
  o.fillType = fillType;
  // The shared helper fills in only the back and fore colours, and it also sends the order, so the
  // boundary index must be set before it is called.
  o.boundaryColorIndex = uint8_t(TSAPI_UpdateColor(context, boundary));
  TShSendBrushedOrder(context, o, regionCount, region, back, fore, nullptr, brush, pattern);
  return 0;
}

// All geometry sits in the record itself, with no trailing parts. It must be complete before the
// helper call, which adds the region, colour, pen and brush indexes and sends at once.
int TSAPI_Pie(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t pieKind, TSRect16 boundRect,
              TSPoint16 firstRadial, TSPoint16 secondRadial, uint8_t arcDirection, uint8_t backgroundMode,
              uint8_t rop2, TSColor back, TSColor fore, const TSPen* pen, const TSBrush* brush,
              const tagTSBrushBitmap* pattern, int16_t regionCount, const TSRect16* region) {
  TSPieOrder o;
  o.asceId = context->localASCEInfo.asceId;
  o.applicationId = applicationId;
  o.bitmapId = bitmapId;
  o.pieKind = pieKind;
  o.boundRect = boundRect;
  o.firstRadial = firstRadial;
  o.secondRadial = secondRadial;
  o.arcDirection = arcDirection;
  o.backgroundMode = backgroundMode;
  o.rop2 = rop2;
  TShSendBrushedOrder(context, o, regionCount, region, back, fore, pen, brush, pattern);
  return 0;
}
