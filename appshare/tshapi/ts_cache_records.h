// Cache-update records: each names the slot of a share cache it fills; the
// bulky part (rectangles, bitmap data, masks, characters) follows the fixed
// part and is announced by it (VariableSize, in bytes).
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_value_records.h"

// Pointer shapes beyond this side are refused when received: the pointer
// cannot show them.
constexpr uint16_t kTShMaxPointerSide = 256;

// Bytes of one bottom-up bitmap plane: rows padded to 4 bytes.
inline uint64_t TSPlaneBytes(uint64_t width, uint64_t bitsPerPixel, uint64_t height) {
  return (width * bitsPerPixel + 31) / 32 * 4 * height;
}

#pragma pack(push, 1)

// A count below 1 carries no rectangles.
struct TSUpdateRegionOrder : TSRecord<TSUpdateRegionOrder, 7> {
  static constexpr uint8_t kType = 30;
  uint32_t asceId = 0;
  uint8_t regionIndex = 0;
  int16_t rectCount = 0;
  TS_FIELDS(asceId, regionIndex, rectCount)
  uint64_t VariableSize() const { return rectCount < 1 ? 0 : uint64_t(rectCount) * TSRect16::kSize; }
};

// Compression 0 raw, 1 JPEG, 2 zip, 16 DLC.
struct TSCacheBitmapOrder : TSRecord<TSCacheBitmapOrder, 16> {
  static constexpr uint8_t kType = 31;
  uint32_t asceId = 0;
  uint8_t cacheId = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint32_t dataSize = 0;
  uint8_t cacheIndex = 0;
  uint8_t compression = 0;
  TS_FIELDS(asceId, cacheId, width, height, bitsPerPixel, dataSize, cacheIndex, compression)
  uint64_t VariableSize() const { return dataSize; }
};

struct TSCacheBrushOrder : TSRecord<TSCacheBrushOrder, 20> {
  static constexpr uint8_t kType = 32;
  uint32_t asceId = 0;
  uint8_t brushIndex = 0;
  TSBrush brush;
  TS_FIELDS(asceId, brushIndex, brush)
};

struct TSCachePenOrder : TSRecord<TSCachePenOrder, 10> {
  static constexpr uint8_t kType = 33;
  uint32_t asceId = 0;
  uint8_t penIndex = 0;
  TSPen pen;
  TS_FIELDS(asceId, penIndex, pen)
};

struct TSCacheColorOrder : TSRecord<TSCacheColorOrder, 8> {
  static constexpr uint8_t kType = 34;
  uint32_t asceId = 0;
  uint8_t colorIndex = 0;
  TSColor color;
  TS_FIELDS(asceId, colorIndex, color)
};

struct TSCacheColorTableOrder : TSRecord<TSCacheColorTableOrder, 7> {
  static constexpr uint8_t kType = 35;
  uint32_t asceId = 0;
  uint8_t colorTableIndex = 0;
  uint16_t entryCount = 0;
  TS_FIELDS(asceId, colorTableIndex, entryCount)
  uint64_t VariableSize() const { return uint64_t{entryCount} * TSColorRGB::kSize; }
};

// The pointer shapes: the AND mask, then for the mono pointer the XOR mask
// (one bit per pixel), for the colour pointer a 24-bit image.
template <class Derived, uint8_t Type, uint64_t ImageBits>
struct TSPointerShapeRecord : TSRecord<Derived, 13> {
  static constexpr uint8_t kType = Type;
  uint32_t asceId = 0;
  uint8_t pointerIndex = 0;
  TSPoint16 hotSpot;
  uint16_t width = 0;
  uint16_t height = 0;
  TS_FIELDS(asceId, pointerIndex, hotSpot, width, height)
  uint64_t VariableSize() const {
    return TSPlaneBytes(width, 1, height) + TSPlaneBytes(width, ImageBits, height);
  }
};
struct TSUpdateMonoPointerPDU : TSPointerShapeRecord<TSUpdateMonoPointerPDU, 36, 1> {};
struct TSUpdateColorPointerPDU : TSPointerShapeRecord<TSUpdateColorPointerPDU, 37, 24> {};

// The five 16-bit and five 8-bit fields of the font description; the
// character height is the first, the weight the fifth 16-bit field.
struct TSUpdateFontPDU : TSRecord<TSUpdateFontPDU, 23> {
  static constexpr uint8_t kType = 38;
  uint32_t asceId = 0;
  uint8_t fontIndex = 0;
  uint16_t faceNameLength = 0;
  uint8_t faceNameIndex = 0;
  int16_t height = 0;
  int16_t word2 = 0;
  int16_t word3 = 0;
  int16_t word4 = 0;
  int16_t weight = 0;
  uint8_t byte1 = 0;
  uint8_t byte2 = 0;
  uint8_t byte3 = 0;
  uint8_t byte4 = 0;
  uint8_t byte5 = 0;
  TS_FIELDS(asceId, fontIndex, faceNameLength, faceNameIndex, height, word2, word3, word4, weight,
            byte1, byte2, byte3, byte4, byte5)
};

// n 16-bit values follow: UTF-16 characters of a string or a face name,
// or i16 advances.
template <class Derived, uint8_t Type>
struct TSWordsRecord : TSRecord<Derived, 7> {
  static constexpr uint8_t kType = Type;
  uint32_t asceId = 0;
  uint8_t index = 0;
  uint16_t count = 0;
  TS_FIELDS(asceId, index, count)
  uint64_t VariableSize() const { return uint64_t{count} * 2; }
};
struct TSUpdateStringPDU : TSWordsRecord<TSUpdateStringPDU, 39> {};
struct TSUpdateFontFaceNamePDU : TSWordsRecord<TSUpdateFontFaceNamePDU, 40> {};
struct TSUpdateDeltaXPDU : TSWordsRecord<TSUpdateDeltaXPDU, 41> {};

struct TSNewCacheBitmapOrder : TSRecord<TSNewCacheBitmapOrder, 21> {
  static constexpr uint8_t kType = 181;
  uint32_t asceId = 0;
  uint16_t cacheIndex = 0;
  uint32_t pduId = 0;
  uint8_t cacheId = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint32_t dataSize = 0;
  uint8_t compression = 0;
  TS_FIELDS(asceId, cacheIndex, pduId, cacheId, width, height, bitsPerPixel, dataSize, compression)
  uint64_t VariableSize() const { return dataSize; }
};

// The AND mask, then the colour image at bitsPerPixel.
struct TSChangeColorBitsPointerPDU : TSRecord<TSChangeColorBitsPointerPDU, 14> {
  static constexpr uint8_t kType = 185;
  uint32_t asceId = 0;
  TSPoint16 hotSpot;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t bitsPerPixel = 0;
  TS_FIELDS(asceId, hotSpot, width, height, bitsPerPixel)
  uint64_t VariableSize() const {
    return TSPlaneBytes(width, 1, height) + TSPlaneBytes(width, bitsPerPixel, height);
  }
};

#pragma pack(pop)
