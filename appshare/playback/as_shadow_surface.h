// The renderer's drawing state beyond the shared image: the sender's saved
// screen areas (menus and dialogs saved and put back) and its memory drawing
// surfaces. Only one surface is held as a live world; the others are kept
// gzip-compressed in heap blocks (nothing goes to disk, whatever the names
// say) and come back when an order needs them. Process-wide, one thread.
#pragma once

#include <cstdint>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/playback/as_shadow_draw.h"

constexpr int kMaxSavedAreas = 100;
constexpr int kMaxMemorySurfaces = 100;
// Surfaces and saved areas with a side above this (or none) are refused.
constexpr int kMaxSurfaceSide = 8192;
// The saved areas' pixels together: a new save lets the oldest go first,
// as the count limit does, so a stream of large saves cannot exhaust memory.
constexpr uint64_t kMaxSavedAreaBytes = uint64_t(512) << 20;
// Another limit for tests; SharePlayBackX_Init puts the real one back.
void SetSavedAreaBytesForTesting(uint64_t bytes);

// The current port when made comes back when it dies (none when it was a
// world disposed meanwhile).
class CTSSaveMyGWorld {
 public:
  CTSSaveMyGWorld();
  virtual ~CTSSaveMyGWorld();
  CTSSaveMyGWorld(const CTSSaveMyGWorld&) = delete;
  CTSSaveMyGWorld& operator=(const CTSSaveMyGWorld&) = delete;

 private:
  GrafPtr m_port;
  bool m_wasWorld;
};

// A saved area is width x height pixels, white wherever its port had none
// when it was saved; only the part that lay on the port is held, in
// savedWorld (none when no part did), its top left at (pieceX, pieceY) of
// the area.
struct DesktopSaveEntry {
  uint32_t saveID = 0;
  Rect savedRect;
  GWorldPtr savedWorld = nullptr;
  int32_t width = 0, height = 0;  // 0: no area
  int32_t pieceX = 0, pieceY = 0;
};

struct IE5MemDC {
  uint32_t wAppID = 0;
  uint16_t wBitmapID = 0;
  GWorldPtr world = nullptr;  // while in memory
  uint8_t inMemory = 0;
  int32_t pixelSize = 0;
  Rect bounds;
  uint8_t* compressedBits = nullptr;  // while swapped out
  uint32_t compressedSize = 0;
};

extern DesktopSaveEntry gssp[kMaxSavedAreas];
extern int32_t gsspSize;
extern Rect rcRestoreFrom;
extern IE5MemDC gMemDC[kMaxMemorySurfaces];
extern int32_t gMemDCSize;

// 1: both lists empty.
int SharePlayBackX_Init();
// 0: every saved area and surface disposed.
int SharePlayBackX_Close();

// Actions 0 save, 1 restore, 2 and 5 free, 3 restore part, 4 remember the
// part; the current port is the order's target.
int ShadowDesktopSave(int32_t action, uint32_t saveID, const Rect& rect);
// Nothing unless both ids are nonzero; actions 0 remove, 1 create, 2 remove
// the application's, 3 remove all.
int ShadowIE5MemoryDC(uint16_t applicationId, uint16_t bitmapId, int32_t action, int32_t width, int32_t height,
                      uint8_t bitsPerPixel);
// The surface's world (swapped in when compressed), or null.
GWorldPtr ShadowGetGWordByBID(uint16_t applicationId, uint16_t bitmapId);
// From the memory surface of that pair into the current port.
int ShadowIE5BitBlt(uint16_t applicationId, uint16_t bitmapId, const Rect& destination, const Rect& source,
                    int16_t mode, const RGBColor& back, const RGBColor& fore, const ShRegion* clip);

int ShadowAddGWordByBID(uint16_t applicationId, uint16_t bitmapId, GWorldPtr world);
int ShadowRemoveGWordByBID(uint16_t applicationId, uint16_t bitmapId);
int ShadowRemoveGWordByTaskID(uint16_t applicationId);
int ShadowRemoveAllGWord();
int SwapAllDCToFile();
// A failed compression leaves the surface in memory.
int SwapDCToFile(IE5MemDC* record);
// 0 when no world could be made (the record stays compressed). Pixels that
// do not inflate to the surface's exact size come back erased.
int SwapDCFromFile(IE5MemDC* record);
