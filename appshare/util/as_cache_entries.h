// The records the share caches hold, laid out byte for byte as the engine
// keeps them (little-endian, packed); the variable part follows the fixed
// header. Record kinds are allocated by the share allocator and owned by
// their cache slot; inline kinds (colour, brush, pen, font) sit in the slot.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

template <class Derived, uint32_t Header>
struct AsEntryHeader {
  static constexpr uint32_t kHeaderSize = Header;
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this) + Header; }
  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this) + Header; }
};

struct TSRegionCacheStruct : AsEntryHeader<TSRegionCacheStruct, 6> {
  int16_t rectCount;  // as received, also 0 or negative
  uint32_t byteSum;   // filled by the sending side only
  // rectCount x TSRect16 follow
};

struct TSColorTableCacheStruct : AsEntryHeader<TSColorTableCacheStruct, 6> {
  uint16_t entryCount;
  uint32_t byteSum;
  // entryCount x (red, green, blue) follow
};

// Compression 0 raw (bottom-up rows padded to 4 bytes), 1 JPEG, 2 zip,
// 16 DLC; the data is stored as it came.
struct TSBitmapCacheStruct : AsEntryHeader<TSBitmapCacheStruct, 34> {
  uint16_t width;
  uint16_t height;
  uint8_t bitsPerPixel;
  uint32_t dataSize;
  uint32_t byteSum;
  uint8_t compression;
  uint8_t digest[20];  // of the uncompressed bits; new-bitmap cache, sending side
};

// Mono: AND mask then XOR mask; colour: AND mask then a 24-bit image.
struct TSPointerCacheStruct : AsEntryHeader<TSPointerCacheStruct, 16> {
  int16_t hotSpotX;
  int16_t hotSpotY;
  uint16_t width;
  uint16_t height;
  uint32_t dataSize;
  uint32_t byteSum;
};

// Strings and face names: UTF-16 units in host order; delta X: i16 advances.
struct TSWordsCacheStruct : AsEntryHeader<TSWordsCacheStruct, 2> {
  uint16_t count;
  uint16_t Word(uint32_t i) const {
    uint16_t w;
    __builtin_memcpy(&w, Data() + 2 * i, 2);
    return w;
  }
};
using TSStringCacheStruct = TSWordsCacheStruct;
using TSDeltaXCacheStruct = TSWordsCacheStruct;

// Inline font entry: the description's fields after the face-name link.
struct TSFontCacheStruct {
  uint16_t faceNameLength;
  uint8_t faceNameIndex;  // into the face-name cache
  int16_t words[5];       // height first, weight fifth
  uint8_t bytes[5];
};

#pragma pack(pop)

static_assert(sizeof(TSRegionCacheStruct) == 6 && sizeof(TSColorTableCacheStruct) == 6);
static_assert(sizeof(TSBitmapCacheStruct) == 34 && sizeof(TSPointerCacheStruct) == 16);
static_assert(sizeof(TSFontCacheStruct) == 18);
