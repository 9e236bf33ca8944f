// The receive dispatcher: one decoded PDU at a time, by its type. Session
// records go to their callback slot, cache updates into the remote cache
// set. A slot left null ignores its PDUs. Refused records change nothing.
#pragma once

#include <cstdint>
#include <span>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_value_records.h"

// Slots the dispatcher calls, each (context, sender's ASCE id, values...).
enum TShSlot : int {
  kTShJoinSlot = 0,
  kTShLocalInfoSlot = 1,
  kTShLocalInfoExSlot = 2,
  kTShHostSlot = 3,
  kTShUnhostSlot = 4,
  kTShUpdateWindowSlot = 5,
  kTShCapabilitySlot = 6,
  kTShPointerMoveSlot = 7,
  kTShSystemPointerSlot = 8,
  kTShPointingDeviceSlot = 23,
  kTShCodePointSlot = 24,
  kTShVirtualKeySlot = 25,
  kTShClearCacheSlot = 34,
  kTShInputControlSlot = 36,
  kTShControlCommandSlot = 37,
};

using TShJoinProc = int (*)(tagTsAsce*, uint32_t asceId, uint8_t flags, uint8_t nameLength, const uint8_t* name,
                            uint16_t dataLength, const uint8_t* data);
using TShLocalInfoProc = int (*)(tagTsAsce*, uint32_t asceId, const TSLocalInfo* info);
using TShLocalInfoExProc = int (*)(tagTsAsce*, uint32_t asceId, const TSLocalInfoEx* info,
                                   const TSMonitorInfo* monitors);
using TShHostProc = int (*)(tagTsAsce*, uint32_t asceId, uint16_t applicationId, uint8_t nameLength,
                            const uint8_t* name);
using TShUnhostProc = int (*)(tagTsAsce*, uint32_t asceId, uint16_t applicationId);
using TShUpdateWindowProc = int (*)(tagTsAsce*, uint32_t asceId, uint16_t applicationId, uint32_t windowId,
                                    uint8_t windowFlags, TSRect16 windowRect);
using TShCapabilityProc = int (*)(tagTsAsce*, uint32_t asceId, uint16_t length, const uint8_t* data);
using TShPointerMoveProc = int (*)(tagTsAsce*, uint32_t asceId, TSPoint16 position);
using TShSystemPointerProc = int (*)(tagTsAsce*, uint32_t asceId);
using TShPointingDeviceProc = int (*)(tagTsAsce*, uint32_t asceId, uint32_t unused, uint8_t event, int16_t x,
                                      int16_t y);
using TShCodePointProc = int (*)(tagTsAsce*, uint32_t asceId, uint32_t unused, uint8_t event, uint16_t codePoint);
using TShVirtualKeyProc = int (*)(tagTsAsce*, uint32_t asceId, uint32_t unused, uint8_t event, uint16_t key1,
                                  uint16_t key2);
using TShClearCacheProc = int (*)(tagTsAsce*, uint32_t asceId, uint8_t action);
using TShInputControlProc = int (*)(tagTsAsce*, uint32_t asceId, uint8_t action);
using TShControlCommandProc = int (*)(tagTsAsce*, uint32_t asceId, uint8_t command, uint8_t argument,
                                      uint32_t value);

// The drawing slots filled so far: MemoryBlt (also for the new and RAP
// forms), Memory3WayBlt and OpaqueRectangle. Bitmaps arrive decoded,
// bottom row first; clip rectangles as a count and an array (count -1 and
// none when the order's region is missing).
constexpr int kTShMemoryBltSlot = 13;
constexpr int kTShMemory3WayBltSlot = 14;
constexpr int kTShOpaqueRectangleSlot = 18;
using TShMemoryBltProc = int (*)(tagTsAsce*, uint32_t asceId, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                                 int16_t y, int16_t width, int16_t height, uint8_t rop3, int16_t sourceX,
                                 int16_t sourceY, TSColor back, TSColor fore, int16_t bitmapWidth,
                                 int16_t bitmapHeight, uint8_t bitsPerPixel, const TSColorRGB* colorTable,
                                 uint32_t colorTableCount, const uint8_t* bits, int16_t clipCount,
                                 const TSRect16* clipRects, TSColor unused);
using TShMemory3WayBltProc = int (*)(tagTsAsce*, uint32_t asceId, uint16_t applicationId, uint16_t bitmapId,
                                     int16_t x, int16_t y, int16_t width, int16_t height, uint8_t rop3,
                                     int16_t sourceX, int16_t sourceY, TSColor back, TSColor fore,
                                     const TSBrush* brush, int16_t brushWidth, int16_t brushHeight,
                                     uint8_t brushBitsPerPixel, const uint8_t* brushBits, int16_t bitmapWidth,
                                     int16_t bitmapHeight, uint8_t bitsPerPixel, const TSColorRGB* colorTable,
                                     const uint8_t* bits, int16_t clipCount, const TSRect16* clipRects);
using TShOpaqueRectangleProc = int (*)(tagTsAsce*, uint32_t asceId, uint16_t applicationId, uint16_t bitmapId,
                                       int16_t x, int16_t y, int16_t width, int16_t height, TSColor fill,
                                       int16_t clipCount, const TSRect16* clipRects);

// The other drawing slots. A brush comes with its brush bitmap (width,
// height, bits per pixel, colour table, decoded bits; zeros and nulls when
// the brush has none).
enum TShDrawingSlot : int {
  kTShDestinationBltSlot = 11,
  kTShPatternBltSlot = 12,
  kTShScreenBltSlot = 15,
  kTShFrameSlot = 16,
  kTShRectangleSlot = 17,
  kTShLineSlot = 19,
  kTShDesktopSaveSlot = 20,
  kTShTextSlot = 21,
  kTShExtTextSlot = 22,
  kTShPathSlot = 26,
  kTShFloodFillSlot = 27,
  kTShPieSlot = 28,
  kTShIE5MemoryDCSlot = 41,
  kTShIE5BitBltSlot = 42,
};
struct TShBrushValues {
  const TSBrush* brush;
  int16_t width, height;
  uint8_t bitsPerPixel;
  const TSColorRGB* colorTable;
  const uint8_t* bits;
};
using TShDestinationBltProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                                      int16_t y, int16_t width, int16_t height, uint8_t rop3, int16_t clipCount,
                                      const TSRect16* clip);
using TShPatternBltProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                                  int16_t y, int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore,
                                  const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip,
                                  uint8_t fillOption);
using TShScreenBltProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                                 int16_t y, int16_t width, int16_t height, uint8_t rop3, int16_t sourceX,
                                 int16_t sourceY, int16_t clipCount, const TSRect16* clip);
using TShFrameProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t frameCount,
                             const TSRect16* frameRects, int16_t frameWidth, int16_t frameHeight, uint8_t rop3,
                             TSColor back, TSColor fore, const TShBrushValues* brush, int16_t clipCount,
                             const TSRect16* clip);
using TShRectangleProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId,
                                 uint8_t backgroundMode, int16_t left, int16_t top, int16_t right, int16_t bottom,
                                 TSColor back, TSColor fore, uint8_t rop2, const TSPen* pen,
                                 const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip);
using TShLineProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                            int16_t startX, int16_t startY, int16_t endX, int16_t endY, TSColor back, TSColor fore,
                            uint8_t rop2, const TSPen* pen, int16_t clipCount, const TSRect16* clip);
using TShDesktopSaveProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                                   uint32_t saveId, int16_t left, int16_t top, int16_t right, int16_t bottom);
// The font: its five 16-bit fields (height first, weight fifth), its five
// 8-bit fields, then the face name's UTF-16 units and a 0.
using TShTextProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                            int16_t x, int16_t y, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
                            const uint8_t* font, uint16_t charCount, const uint16_t* chars,
                            const TSRect16* textRect, const int16_t* advances, int16_t clipCount,
                            const TSRect16* clip, uint16_t extra1, uint16_t extra2);
using TShPathProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                            int8_t pathAction, int8_t pathOption, TSColor back, TSColor fore, uint8_t rop2,
                            const TSPen* pen, uint8_t brushOption, const TShBrushValues* brush, uint16_t pointCount,
                            const TSPoint16* points, const uint8_t* types, int16_t clipCount, const TSRect16* clip);
using TShFloodFillProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                                 int16_t y, TSColor boundary, uint8_t fillType, TSColor back, TSColor fore,
                                 const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip);
using TShPieProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t pieKind,
                           TSRect16 boundRect, TSPoint16 firstRadial, TSPoint16 secondRadial, uint8_t arcDirection,
                           uint8_t backgroundMode, uint8_t rop2, TSColor back, TSColor fore, const TSPen* pen,
                           const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip);
using TShIE5MemoryDCProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                                   int16_t width, int16_t height, uint8_t bitsPerPixel);
using TShIE5BitBltProc = int (*)(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x,
                                 int16_t y, int16_t width, int16_t height, int16_t sourceX, int16_t sourceY,
                                 uint8_t rop3, TSColor back, TSColor fore, int16_t clipCount, const TSRect16* clip,
                                 uint16_t unused);

// Annotation, console, clipboard and binary-data records, which playback
// never installs handlers for: each handler gets the decoded record (its
// class by type) and the bytes of its variable part. The point annotations
// get their points in host order; the text annotation its rebuilt font, the
// face name and a copy of the text.
using TShRecordProc = int (*)(tagTsAsce*, uint32_t asceId, const void* record, const uint8_t* variable,
                              uint32_t variableLength);
using TShPointsAnnotationProc = int (*)(tagTsAsce*, uint32_t asceId, const void* record, const TSPoint16* points,
                                        uint16_t count);
struct tagTSAnnotFontAttribute;
using TShTextAnnotationProc = int (*)(tagTsAsce*, uint32_t asceId, const void* record,
                                      const tagTSAnnotFontAttribute* font, const uint8_t* faceName,
                                      uint16_t faceNameLength, const uint8_t* text, uint16_t textLength);

// Desktops announced beyond this side (or with no area) are refused.
constexpr int16_t kTShMaxDesktopSide = 8192;

// pdu: the bytes after the packet header; pduId only labels traces.
// Always 0.
int TShReceiveDataCallBack(tagTsAsce* context, uint8_t type, const uint8_t* pdu, int length, uint32_t pduId);
// The drawing orders' cases; false for a type that has none here.
bool TShReceiveDrawingOrder(tagTsAsce* context, uint8_t type, std::span<const uint8_t> pdu, uint32_t pduId);

// Read-only walk over a packet run for the session records that announce a
// sender: type, six values (pointer-sized, as they may be pointers into the
// PDU), the caller's value; nonzero goes on.
using TShPeekCallback = int (*)(uint8_t type, uintptr_t v1, uintptr_t v2, uintptr_t v3, uintptr_t v4, uintptr_t v5,
                                uintptr_t v6, void* user);
// 0, or -1 when the callback asked to stop.
int TShPeekSpecialPDU(TShPeekCallback callback, void* user, const uint8_t* run, int size);
// Joins (1), local information (2), hosted applications (5, action 0) and
// clear-cache records (12) reach the callback; any other type gives 0.
int EnumPDU(TShPeekCallback callback, void* user, uint8_t type, const uint8_t* pdu, int length);

// Walks a packet run: every packet of type 1 to 199 whose length (at least
// its 5-byte header) fits goes to visit, which returns false to stop. False
// when a packet was invalid (its type is then in *badType).
template <class Visit>
bool TShWalkPackets(const uint8_t* run, int size, Visit visit, uint8_t* badType = nullptr) {
  if (run == nullptr || size <= 0) return true;
  uint64_t left = uint64_t(size);
  const uint8_t* packet = run;
  while (left >= 6) {
    const uint8_t type = packet[0];
    const uint32_t length = uint32_t(packet[1]) | uint32_t(packet[2]) << 8 | uint32_t(packet[3]) << 16 |
                            uint32_t(packet[4]) << 24;
    if (type < 1 || type > 199 || length > left || length < 5) {
      if (badType) *badType = type;
      return false;
    }
    if (!visit(type, packet + 5, length - 5)) return true;
    if (length == left) break;
    packet += length;
    left -= length;
    if (left <= 5) break;
  }
  return true;
}
