// Send-side cache-update helpers.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_send_packets.h"
#include "appshare/tshapi/ts_value_records.h"

// Left and top rounded up, right and bottom down, to the grid (by the
// remainder, so toward zero below 0). 1, or 0 with right and bottom set to
// left and top when nothing of the rectangle is left.
int RectSnap2Grid(TSRect16* rect, int16_t gridWidth, int16_t gridHeight);

// Transparent colours of a sent bitmap are left as they are: the first
// changes nothing and the second, the count of pixels replaced, is 0.
void ConvertSourceTransparentColor(uint8_t* data, int width, int height, int bits);
int TransparentPixelReplaced();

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

// Newer protocol, buffer 4. The region in the one slot fixedIndex: when the
// slot held another one it is sent (type 30) with its special option
// (option fixedIndex) and key-frame entry, and *isNew is 1.
int TSAPI_NewUpdateRegion(tagTsAsce* context, int16_t count, const TSRect16* rects, int32_t fixedIndex, int* isNew);
// The colour table in the fixed slot 1 (option 11); returns 1.
int TSAPI_NewUpdateColorTable(tagTsAsce* context, uint16_t count, const TSColorRGB* entries);

// The new bitmap cache (reported as cache 5): a bitmap whose digest is held
// under a PDU id is not sent again; *sent is 0 when the key-frame list
// already shows it at keyFrameKey, 1 when the caller may refer to the copy
// (sendCacheBack). Otherwise it is compressed (DLC with useDlc, else raw
// below 8001 bytes and at 1 bit, else JPEG), stored in the least recently
// used slot under a new PDU id and sent (type 181), followed with
// sendCacheBack by its cache-back option. A bitmap that does not fit the
// buffer leaves no cache entry. Returns the index, 0 when nothing was sent.
int TSAPI_NewUpdateBitmap(tagTsAsce* context, int width, int height, int bits, const uint8_t* data,
                          uint64_t dataLength, const TSColorRGB* palette, int32_t* index, uint32_t* pduId,
                          uint8_t* cacheId, int sendCacheBack, uint16_t keyFrameKey, int useDlc, int quality,
                          int dlcMode, uint32_t* bytesTotal, int* sent);

// A screen area as a grid of blocks (type 182 each) in buffer 4: the colour
// table (8 bits or fewer) and region in their fixed slots, a screen-rectangle
// marker, then each block that changed or, when the region is new, every
// block, with its special option and a key-frame entry at its grid position.
// Grid values of 0 or less take the whole width or height.
int TSAPI_NewMemoryBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                       int16_t gridWidth, int16_t gridHeight, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                       const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount,
                       const TSRect16* region, uint8_t flags, int32_t monitor, int16_t monitorX, int16_t monitorY);
// The screen-rectangle marker (type 183) and its special option (option 5,
// u16 0, then the u32 *lastBlockAt points to) under pduId; key-frame kind 5.
int TSAPI_NewUpdateScreenRect(tagTsAsce* context, uint32_t pduId, uint8_t** lastBlockAt);

// The fixed region slot of the grid's memory blits.
constexpr int32_t kTShGridRegionSlot = 6;

// The bitmap of a RAP memory blit at (x, y) on the screen, in slot 0 of
// bitmap cache 2 (type 31): its block grid first goes through the RAP block
// cache (blocks already sent are blanked in data), then it is DLC-coded
// (raw below 33 pixels). 0 when sent; -1 when there is nothing to send, and
// then the blocks it had just given slots are forgotten again.
int TSAPI_UpdateBitmapRAP(tagTsAsce* context, int16_t x, int16_t y, int16_t width, int16_t height, int bits,
                          uint8_t* data, const TSColorRGB* palette, int32_t* index, uint8_t* cacheId);
// A RAP memory blit (type 187) with its block records, after its colour
// table (8 bits or fewer), bitmap, region and two colours. The caller's
// pixels are not changed.
int TSAPI_MemoryBltRAP(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, int16_t sourceX,
                       int16_t sourceY, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bits,
                       const TSColorRGB* palette, const uint8_t* pixels, int16_t regionCount, const TSRect16* region,
                       uint8_t flags);

// The brush's and pen's indexes in their caches (sent, types 32 and 33, when new).
int TSAPI_UpdateBrush(tagTsAsce* context, const TSBrush* brush);
int TSAPI_UpdatePen(tagTsAsce* context, const TSPen* pen);

// A brush's pattern bitmap: in bitmap cache 4 raw (sent, type 31, when new),
// or, when both sides exceed 150, as an ordinary cached bitmap.
int TSAPI_UpdateBrushBitmap(tagTsAsce* context, int width, int height, int bits, const uint8_t* data,
                            const TSColorRGB* palette, int32_t* index, uint8_t* cacheId);

// The pattern of a bitmap brush (style 4): bottom-up rows padded to 4 bytes
// at bits per pixel, with its palette at 8 bits or fewer.
struct tagTSBrushBitmap {
  int16_t width = 0;
  int16_t height = 0;
  uint8_t bits = 0;
  const uint8_t* pixels = nullptr;
  const TSColorRGB* palette = nullptr;
};

// What an order names of its brush: the brush and, for a bitmap brush, its
// colour table (8 bits or fewer) and pattern, each sent first when new.
struct TShBrushIndexes {
  uint8_t brushIndex = 0;
  uint8_t colorTableIndex = 0;
  uint8_t cacheId = 0;
  uint8_t cacheIndex = 0;
};
// False, with nothing sent, for a bitmap brush without a usable pattern:
// the receiver could not draw the order, so it is not sent. Without
// withTable the order's colour table is another's and the pattern's is not sent.
bool TShSendBrush(tagTsAsce* context, const TSBrush* brush, const tagTSBrushBitmap* pattern, TShBrushIndexes* out,
                  bool withTable = true);
// An order of buffer 1 that names a region, two colours, a pen (where it
// has one) and a brush with its colour table: those are sent first, their
// indexes go into the order, then the order and its parts. Nothing is sent
// when the brush cannot go.
template <class R>
void TShSendBrushedOrder(tagTsAsce* context, R& order, int16_t regionCount, const TSRect16* region, TSColor back,
                         TSColor fore, const TSPen* pen, const TSBrush* brush, const tagTSBrushBitmap* pattern,
                         std::initializer_list<TShSendPart> parts = {}) {
  order.regionIndex = uint8_t(TSAPI_UpdateRegion(context, regionCount, region));
  order.backColorIndex = uint8_t(TSAPI_UpdateColor(context, back));
  order.foreColorIndex = uint8_t(TSAPI_UpdateColor(context, fore));
  if constexpr (requires { order.penIndex; }) order.penIndex = uint8_t(TSAPI_UpdatePen(context, pen));
  TShBrushIndexes b;
  if (!TShSendBrush(context, brush, pattern, &b)) return;
  order.brushIndex = b.brushIndex;
  order.colorTableIndex = b.colorTableIndex;
  order.brushCacheId = b.cacheId;
  order.brushCacheIndex = b.cacheIndex;
  TShSendRecord(kTShSendBuffer1, context, order, parts);
}

// Drawing orders of buffer 1, each after the cache updates of the objects
// it names: the region first, then colours, then the pen.
int TSAPI_DestinationBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                         int16_t width, int16_t height, uint8_t rop3, int16_t regionCount, const TSRect16* region);
int TSAPI_ScreenBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                    int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                    int16_t regionCount, const TSRect16* region);
int TSAPI_OpaqueRectangle(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                          int16_t width, int16_t height, TSColor fill, int16_t regionCount, const TSRect16* region);
int TSAPI_Line(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode, int16_t startX,
               int16_t startY, int16_t endX, int16_t endY, TSColor back, TSColor fore, uint8_t rop2, const TSPen* pen,
               int16_t regionCount, const TSRect16* region);

// A pattern blit (type 51) after its region, two colours and brush (with
// the pattern of a bitmap brush).
int TSAPI_PatternBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                     int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, const TSBrush* brush,
                     const tagTSBrushBitmap* pattern, int16_t regionCount, const TSRect16* region,
                     uint8_t fillOption);
// The same in buffer 4 (type 184), colours and brush inline, its region in
// the fixed slot 8 for hatched brushes (style 2), else 7, followed by its
// special option and key-frame entry (10 for style 2, else 9).
int TSAPI_NewPatternBlt(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                        int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore, const TSBrush* brush,
                        int16_t regionCount, const TSRect16* region, uint8_t fillOption);

// Pointer shapes: the AND mask and the XOR mask (mono) or 24-bit image
// (colour), bottom-up rows padded to 4 bytes. The classic updates return
// the shape's index in its cache (sent, types 36 and 37, when new); the
// newer ones send it to index 0 in buffer 4 every time and return 0.
int TSAPI_UpdateMonoPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                            const uint8_t* andMask, const uint8_t* xorMask);
int TSAPI_UpdateColorPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                             const uint8_t* andMask, const uint8_t* image);
int TSAPI_NewUpdateMonoPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                               const uint8_t* andMask, const uint8_t* xorMask);
int TSAPI_NewUpdateColorPointer(tagTsAsce* context, TSPoint16 hotSpot, uint16_t width, uint16_t height,
                                const uint8_t* andMask, const uint8_t* image);
// Show a pointer shape (types 26 and 27): in buffer 1 after its cache
// update, only when another pointer was shown; in buffer 4 always, with a
// pointer-shape key-frame entry.
int TSAPI_ChangeToMonoPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                              uint16_t height, const uint8_t* andMask, const uint8_t* xorMask);
int TSAPI_ChangeToColorPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                               uint16_t height, const uint8_t* andMask, const uint8_t* image);
int TSAPI_NewChangeToMonoPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                 uint16_t height, const uint8_t* andMask, const uint8_t* xorMask);
int TSAPI_NewChangeToColorPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                  uint16_t height, const uint8_t* andMask, const uint8_t* image);

// A font as the sender describes it: a zero-terminated UTF-16 face name,
// the five 16-bit fields (height first, weight fifth) and five 8-bit ones.
struct tagTSFontAttribute {
  const uint16_t* faceName = nullptr;
  int16_t words[5] = {};
  uint8_t bytes[5] = {};
};

// Strings, face names and delta-X advances: their index in the cache
// (sent, types 39, 40 and 41, when new).
int TSAPI_UpdateString(tagTsAsce* context, uint16_t count, const uint16_t* chars);
int TSAPI_UpdateFontFaceName(tagTsAsce* context, uint16_t count, const uint16_t* chars);
int TSAPI_UpdateDeltaX(tagTsAsce* context, uint16_t count, const int16_t* advances);
// The font's index (sent, type 38, when new), its face name offered first.
int TSAPI_UpdateFont(tagTsAsce* context, const tagTSFontAttribute* font);

// Text orders of buffer 1 after their region, colours, font and string;
// the extended one sends its advances only with textOptions bit 0x40000.
int TSAPI_Text(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode, int16_t startX,
               int16_t startY, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
               const tagTSFontAttribute* font, uint16_t numOfChars, const uint16_t* chars, int16_t regionCount,
               const TSRect16* region, uint16_t extra1, uint16_t extra2);
int TSAPI_ExtText(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode, int16_t x,
                  int16_t y, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
                  const tagTSFontAttribute* font, TSRect16 textRect, uint16_t numOfChars, const uint16_t* chars,
                  const int16_t* advances, int16_t regionCount, const TSRect16* region, uint16_t extra1,
                  uint16_t extra2);

// A rectangle (type 56) after its region, two colours, pen and brush. A
// desktop save (type 59) names no cached object.
int TSAPI_Rectangle(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                    int16_t left, int16_t top, int16_t right, int16_t bottom, TSColor back, TSColor fore,
                    const TSBrush* brush, const tagTSBrushBitmap* pattern, uint8_t rop2, const TSPen* pen,
                    int16_t regionCount, const TSRect16* region);
int TSAPI_DesktopSave(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, uint8_t action, uint32_t saveId,
                      int16_t left, int16_t top, int16_t right, int16_t bottom);
// A frame (type 55): its own rectangles and the clip rectangles as two
// regions, then its colours and brush.
int TSAPI_Frame(tagTsAsce* context, uint16_t applicationId, uint16_t bitmapId, int16_t frameCount,
                const TSRect16* frameRects, int16_t frameWidth, int16_t frameHeight, uint8_t rop3, TSColor back,
                TSColor fore, const TSBrush* brush, const tagTSBrushBitmap* pattern, int16_t regionCount,
                const TSRect16* region);
// A pointer of any depth (type 185): the record, the AND mask and the
// colour image at bits per pixel; in buffer 1, or in buffer 4 with a
// pointer-shape key-frame entry.
int TSAPI_ChangeToColorBitsPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                   uint16_t height, uint16_t bits, const uint8_t* andMask, const uint8_t* image);
int TSAPI_NewChangeToColorBitsPointer(tagTsAsce* context, uint32_t asceId, TSPoint16 hotSpot, uint16_t width,
                                      uint16_t height, uint16_t bits, const uint8_t* andMask, const uint8_t* image);
