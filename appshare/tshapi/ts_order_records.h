// Drawing-order records. After the ASCE id most orders name the off-screen
// surface they draw into (application id and bitmap id, both nonzero) and
// then the primitive; colours, pens, brushes, bitmaps, regions, fonts and
// strings are named by their cache index.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_value_records.h"

#pragma pack(push, 1)

struct TSIE5MemoryDCPDU : TSRecord<TSIE5MemoryDCPDU, 14> {
  static constexpr uint8_t kType = 42;
  uint32_t asceId = 0;
  uint16_t applicationID = 0;
  uint16_t bitmapID = 0;
  uint8_t nAction = 0;
  int16_t bitmapWidth = 0;
  int16_t bitmapHeight = 0;
  uint8_t bitsPixel = 0;
  TS_FIELDS(asceId, applicationID, bitmapID, nAction, bitmapWidth, bitmapHeight, bitsPixel)
};

struct TSDestinationBltOrder : TSRecord<TSDestinationBltOrder, 18> {
  static constexpr uint8_t kType = 50;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint8_t rop3 = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, x, y, width, height, rop3, regionIndex)
};

struct TSPatternBltOrder : TSRecord<TSPatternBltOrder, 25> {
  static constexpr uint8_t kType = 51;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint8_t rop3 = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t brushIndex = 0;
  uint8_t colorTableIndex = 0;
  uint8_t brushCacheId = 0;
  uint8_t brushCacheIndex = 0;
  uint8_t regionIndex = 0;
  uint8_t fillOption = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, x, y, width, height, rop3, backColorIndex,
            foreColorIndex, brushIndex, colorTableIndex, brushCacheId, brushCacheIndex,
            regionIndex, fillOption)
};

// The source is the shared image itself.
struct TSScreenBltOrder : TSRecord<TSScreenBltOrder, 22> {
  static constexpr uint8_t kType = 52;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint8_t rop3 = 0;
  int16_t sourceX = 0;
  int16_t sourceY = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, x, y, width, height, rop3, sourceX, sourceY,
            regionIndex)
};

// Bytes 0-24 of the MemoryBlt orders, old and new.
template <class Derived, uint32_t Size>
struct TSMemoryBltHead : TSRecord<Derived, Size> {
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t colorTableIndex = 0;
  uint8_t cacheId = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint8_t rop3 = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  int16_t sourceX = 0;
  int16_t sourceY = 0;
};
#define TS_MEMORYBLT_HEAD                                                                  \
  asceId, applicationId, bitmapId, colorTableIndex, cacheId, x, y, width, height, rop3, \
      backColorIndex, foreColorIndex, sourceX, sourceY

struct TSMemoryBltOrder : TSMemoryBltHead<TSMemoryBltOrder, 27> {
  static constexpr uint8_t kType = 53;
  uint8_t cacheIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(TS_MEMORYBLT_HEAD, cacheIndex, regionIndex)
};

struct TSMemory3WayBltOrder : TSRecord<TSMemory3WayBltOrder, 30> {
  static constexpr uint8_t kType = 54;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t colorTableIndex = 0;
  uint8_t cacheId = 0;
  uint8_t cacheIndex = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint8_t rop3 = 0;
  int16_t sourceX = 0;
  int16_t sourceY = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t brushIndex = 0;
  uint8_t brushCacheId = 0;
  uint8_t brushCacheIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, colorTableIndex, cacheId, cacheIndex, x, y, width,
            height, rop3, sourceX, sourceY, backColorIndex, foreColorIndex, brushIndex,
            brushCacheId, brushCacheIndex, regionIndex)
};

// The rectangles to frame come from the region cache, apart from the clip.
struct TSFrameOrder : TSRecord<TSFrameOrder, 21> {
  static constexpr uint8_t kType = 55;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t frameRegionIndex = 0;
  int16_t frameWidth = 0;
  int16_t frameHeight = 0;
  uint8_t rop3 = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t brushIndex = 0;
  uint8_t colorTableIndex = 0;
  uint8_t brushCacheId = 0;
  uint8_t brushCacheIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, frameRegionIndex, frameWidth, frameHeight, rop3,
            backColorIndex, foreColorIndex, brushIndex, colorTableIndex, brushCacheId,
            brushCacheIndex, regionIndex)
};

struct TSRectangleOrder : TSRecord<TSRectangleOrder, 26> {
  static constexpr uint8_t kType = 56;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t backgroundMode = 0;  // 1 transparent, else opaque
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t brushIndex = 0;
  uint8_t colorTableIndex = 0;
  uint8_t brushCacheId = 0;
  uint8_t brushCacheIndex = 0;
  uint8_t rop2 = 0;
  uint8_t penIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, backgroundMode, left, top, right, bottom,
            backColorIndex, foreColorIndex, brushIndex, colorTableIndex, brushCacheId,
            brushCacheIndex, rop2, penIndex, regionIndex)
};

struct TSOpaqueRectangleOrder : TSRecord<TSOpaqueRectangleOrder, 18> {
  static constexpr uint8_t kType = 57;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint8_t fillColorIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, x, y, width, height, fillColorIndex, regionIndex)
};

struct TSLineOrder : TSRecord<TSLineOrder, 22> {
  static constexpr uint8_t kType = 58;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t backgroundMode = 0;
  int16_t startX = 0;
  int16_t startY = 0;
  int16_t endX = 0;
  int16_t endY = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t rop2 = 0;
  uint8_t penIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, backgroundMode, startX, startY, endX, endY,
            backColorIndex, foreColorIndex, rop2, penIndex, regionIndex)
};

struct TSDesktopSaveOrder : TSRecord<TSDesktopSaveOrder, 21> {
  static constexpr uint8_t kType = 59;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t action = 0;
  uint32_t saveId = 0;
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, action, saveId, left, top, right, bottom)
};

struct TSTextOrder : TSRecord<TSTextOrder, 30> {
  static constexpr uint8_t kType = 60;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t backgroundMode = 0;
  int16_t startX = 0;
  int16_t startY = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  int16_t charExtra = 0;
  uint32_t textOptions = 0;
  uint8_t fontIndex = 0;
  uint16_t numOfChars = 0;
  uint8_t stringIndex = 0;
  uint8_t regionIndex = 0;
  uint16_t extra1 = 0;  // carried to the renderer unchanged
  uint16_t extra2 = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, backgroundMode, startX, startY, backColorIndex,
            foreColorIndex, charExtra, textOptions, fontIndex, numOfChars, stringIndex,
            regionIndex, extra1, extra2)
};

struct TSExtTextOrder : TSRecord<TSExtTextOrder, 39> {
  static constexpr uint8_t kType = 61;
  // Per-character advances from the delta-X cache are used.
  static constexpr uint32_t kDeltaXOption = 1u << 18;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t backgroundMode = 0;
  int16_t x = 0;
  int16_t y = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  int16_t charExtra = 0;
  uint32_t textOptions = 0;
  uint8_t fontIndex = 0;
  TSRect16 textRect;
  uint16_t numOfChars = 0;
  uint8_t stringIndex = 0;
  uint8_t deltaXIndex = 0;
  uint8_t regionIndex = 0;
  uint16_t extra1 = 0;  // carried to the renderer unchanged
  uint16_t extra2 = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, backgroundMode, x, y, backColorIndex,
            foreColorIndex, charExtra, textOptions, fontIndex, textRect, numOfChars,
            stringIndex, deltaXIndex, regionIndex, extra1, extra2)
  bool UsesDeltaX() const { return (textOptions & kDeltaXOption) != 0; }
};

// Copies from the surface (application id, bitmap id).
struct TSIE5BitBltPDU : TSRecord<TSIE5BitBltPDU, 26> {
  static constexpr uint8_t kType = 62;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  int16_t sourceX = 0;
  int16_t sourceY = 0;
  uint8_t rop3 = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t regionIndex = 0;
  uint16_t unused = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, x, y, width, height, sourceX, sourceY, rop3,
            backColorIndex, foreColorIndex, regionIndex, unused)
};

// n points follow, then n bytes of point types.
struct TSPathOrder : TSRecord<TSPathOrder, 23> {
  static constexpr uint8_t kType = 128;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t backgroundMode = 0;
  int8_t pathAction = 0;
  int8_t pathOption = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t rop2 = 0;
  uint8_t penIndex = 0;
  uint8_t brushOption = 0;
  uint8_t brushIndex = 0;
  uint8_t colorTableIndex = 0;
  uint8_t brushCacheId = 0;
  uint8_t brushCacheIndex = 0;
  uint8_t regionIndex = 0;
  uint16_t pointCount = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, backgroundMode, pathAction, pathOption,
            backColorIndex, foreColorIndex, rop2, penIndex, brushOption, brushIndex,
            colorTableIndex, brushCacheId, brushCacheIndex, regionIndex, pointCount)
  uint64_t VariableSize() const { return uint64_t{pointCount} * (TSPoint16::kSize + 1); }
};

struct TSFloodFillOrder : TSRecord<TSFloodFillOrder, 21> {
  static constexpr uint8_t kType = 129;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  int16_t x = 0;
  int16_t y = 0;
  uint8_t boundaryColorIndex = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t fillType = 0;
  uint8_t brushIndex = 0;
  uint8_t colorTableIndex = 0;
  uint8_t brushCacheId = 0;
  uint8_t brushCacheIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, x, y, boundaryColorIndex, backColorIndex,
            foreColorIndex, fillType, brushIndex, colorTableIndex, brushCacheId, brushCacheIndex,
            regionIndex)
};

struct TSPieOrder : TSRecord<TSPieOrder, 36> {
  static constexpr uint8_t kType = 130;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  uint8_t pieKind = 0;
  TSRect16 boundRect;
  TSPoint16 firstRadial;
  TSPoint16 secondRadial;
  uint8_t arcDirection = 0;
  uint8_t backgroundMode = 0;
  uint8_t rop2 = 0;
  uint8_t backColorIndex = 0;
  uint8_t foreColorIndex = 0;
  uint8_t penIndex = 0;
  uint8_t brushIndex = 0;
  uint8_t colorTableIndex = 0;
  uint8_t brushCacheId = 0;
  uint8_t brushCacheIndex = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, pieKind, boundRect, firstRadial, secondRadial,
            arcDirection, backgroundMode, rop2, backColorIndex, foreColorIndex, penIndex,
            brushIndex, colorTableIndex, brushCacheId, brushCacheIndex, regionIndex)
};

// A MemoryBlt up to the source position, then the bitmap from the new
// bitmap cache, named by its index and the PDU id it came with.
struct TSNewMemoryBltOrder : TSMemoryBltHead<TSNewMemoryBltOrder, 32> {
  static constexpr uint8_t kType = 182;
  uint16_t cacheIndex = 0;
  uint32_t pduId = 0;
  uint8_t regionIndex = 0;
  TS_FIELDS(TS_MEMORYBLT_HEAD, cacheIndex, pduId, regionIndex)
};

// Colours and brush travel inline.
struct TSNewPatternBltOrder : TSRecord<TSNewPatternBltOrder, 43> {
  static constexpr uint8_t kType = 184;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint16_t bitmapId = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  uint8_t rop3 = 0;
  TSColor backColor;
  TSColor foreColor;
  TSBrush brush;
  uint8_t reserved1 = 0;  // sent as 0
  uint8_t reserved2 = 0;
  uint8_t reserved3 = 0;
  uint8_t regionIndex = 0;
  uint8_t fillOption = 0;
  TS_FIELDS(asceId, applicationId, bitmapId, x, y, width, height, rop3, backColor, foreColor,
            brush, reserved1, reserved2, reserved3, regionIndex, fillOption)
};

// A MemoryBlt followed by n block records.
struct TSMemoryBltOrderRAP : TSRecord<TSMemoryBltOrderRAP, 33> {
  static constexpr uint8_t kType = 187;
  static constexpr uint32_t kTransparent = 0x00FF00FF;
  TSMemoryBltOrder order;
  uint16_t blockCount = 0;
  uint32_t transparentColor = 0;  // kTransparent, or 0 for none
  TS_FIELDS(order, blockCount, transparentColor)
  uint64_t VariableSize() const { return uint64_t{blockCount} * TSRAPBlockCache::kSize; }
};

#pragma pack(pop)
