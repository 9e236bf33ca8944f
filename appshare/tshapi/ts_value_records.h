// The small value records the share PDUs embed, the PDU header and the
// packet header. No header of their own; all little-endian field by field.
#pragma once

#include <array>
#include <cstdint>

#include "appshare/tshapi/ts_record.h"

#pragma pack(push, 1)

struct TSPoint16 : TSRecord<TSPoint16, 4> {
  int16_t x = 0;
  int16_t y = 0;
  TS_FIELDS(x, y)
};

struct TSSize16 : TSRecord<TSSize16, 4> {
  int16_t width = 0;
  int16_t height = 0;
  TS_FIELDS(width, height)
};

struct TSRect16 : TSRecord<TSRect16, 8> {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
  TS_FIELDS(left, top, right, bottom)
};

struct TSColor : TSRecord<TSColor, 3> {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  TS_FIELDS(red, green, blue)
};

// A colour-table entry, in the same order as TSColor.
struct TSColorRGB : TSRecord<TSColorRGB, 3> {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  TS_FIELDS(red, green, blue)
};

// Style 0 solid, 2 hatched, 3 pattern (eight rows of an 8 x 8 one-bit
// pattern), 4 bitmap brush.
struct TSBrush : TSRecord<TSBrush, 15> {
  uint8_t originX = 0;
  uint8_t originY = 0;
  uint8_t style = 0;
  uint8_t hatch = 0;
  TSColorRGB color;
  std::array<uint8_t, 8> pattern{};
  TS_FIELDS(originX, originY, style, hatch, color, pattern)
};

struct TSPen : TSRecord<TSPen, 5> {
  uint8_t style = 0;
  uint8_t width = 0;
  TSColor color;
  TS_FIELDS(style, width, color)
};

// Every PDU starts with the sending endpoint's ASCE id.
struct TSShareDataHeader : TSRecord<TSShareDataHeader, 4> {
  uint32_t asceId = 0;
  TS_FIELDS(asceId)
};

// One packet of a packet run: the PDU record follows, length - 5 bytes.
struct TSDataPacket : TSRecord<TSDataPacket, 5> {
  uint8_t type = 0;
  uint32_t length = 0;  // including these 5 bytes
  TS_FIELDS(type, length)
};

struct TSLocalInfo : TSRecord<TSLocalInfo, 4> {
  int16_t desktopWidth = 0;
  int16_t desktopHeight = 0;
  TS_FIELDS(desktopWidth, desktopHeight)
};

struct TSLocalInfoEx : TSRecord<TSLocalInfoEx, 24> {
  TSRect16 screenRect;
  TSRect16 imageRect;
  uint32_t monitorCount = 0;
  uint32_t reserved = 0;
  TS_FIELDS(screenRect, imageRect, monitorCount, reserved)
};

struct TSMonitorInfo : TSRecord<TSMonitorInfo, 20> {
  int16_t monitorIndex = 0;
  int16_t bitsPerPixel = 0;
  TSRect16 monitorRect;
  TSRect16 imageRect;
  TS_FIELDS(monitorIndex, bitsPerPixel, monitorRect, imageRect)
};

// One block of a MemoryBltRAP order: action 1 stores the block's pixels into
// the new bitmap cache at the index, 2 copies the cached block in.
struct TSRAPBlockCache : TSRecord<TSRAPBlockCache, 13> {
  uint8_t action = 0;
  uint32_t cacheIndex = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  TS_FIELDS(action, cacheIndex, x, y, width, height)
};

#pragma pack(pop)
