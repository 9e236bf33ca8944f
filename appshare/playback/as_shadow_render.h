// The order renderer: the drawing callbacks playback installs in the share
// context. Each turns one decoded order into drawing-layer values, picks its
// target (the shared image, or the memory surface its application and
// bitmap ids name) and calls one primitive. Every callback returns 0 and
// does nothing without an owner controller or without a shared image; the
// image counts as changed as soon as a callback gets past its first checks,
// drawn or not.
#pragma once

#include <cstdint>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/playback/ts_converters.h"
#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_receive.h"

extern CTSBitmap2PixMap* _gTSBitmap2PixMap;
extern CTSBrush2Pattern* _gTSBrush2Pattern;
constexpr uint64_t kBitmapConverterWorkSize = 0x18000;
constexpr uint64_t kBrushConverterWorkSize = 0x20000;

// 1: the two converters made and the surface lists empty.
int SharePlayBack_Init();
// 1: surfaces and saved areas disposed, converters freed.
int SharePlayBack_Close();

// Enter and leave lines at trace level 6 and above, which this bundle never
// runs at.
class CFuncTrace {
 public:
  explicit CFuncTrace(const char* name);
  virtual ~CFuncTrace();

 private:
  const char* m_name;
};

// The angle of a radial point about a centre, degrees from 12 o'clock
// clockwise (0 to 360).
int TSPieAngle(int cx, int cy, int x, int y);

int TSShadow_DestinationBlt(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                            int16_t width, int16_t height, uint8_t rop3, int16_t clipCount, const TSRect16* clip);
int TSShadow_PatternBlt(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                        int16_t width, int16_t height, uint8_t rop3, TSColor back, TSColor fore,
                        const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip, uint8_t fillOption);
int TSShadow_MemoryBlt(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY, TSColor back,
                       TSColor fore, int16_t bitmapWidth, int16_t bitmapHeight, uint8_t bitsPerPixel,
                       const TSColorRGB* colorTable, uint32_t unused, const uint8_t* bits, int16_t clipCount,
                       const TSRect16* clip, TSColor unusedColor);
int TSShadow_Memory3WayBlt(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                           int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                           TSColor back, TSColor fore, const TSBrush* brush, int16_t brushWidth, int16_t brushHeight,
                           uint8_t brushBitsPerPixel, const uint8_t* brushBits, int16_t bitmapWidth,
                           int16_t bitmapHeight, uint8_t bitsPerPixel, const TSColorRGB* colorTable,
                           const uint8_t* bits, int16_t clipCount, const TSRect16* clip);
int TSShadow_ScreenBlt(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, uint8_t rop3, int16_t sourceX, int16_t sourceY,
                       int16_t clipCount, const TSRect16* clip);
int TSShadow_Frame(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t frameCount,
                   const TSRect16* frameRects, int16_t frameWidth, int16_t frameHeight, uint8_t rop3, TSColor back,
                   TSColor fore, const TShBrushValues* brush, int16_t clipCount, const TSRect16* clip);
int TSShadow_Rectangle(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                       int16_t left, int16_t top, int16_t right, int16_t bottom, TSColor back, TSColor fore,
                       uint8_t rop2, const TSPen* pen, const TShBrushValues* brush, int16_t clipCount,
                       const TSRect16* clip);
int TSShadow_OpaqueRectangle(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                             int16_t width, int16_t height, TSColor fill, int16_t clipCount, const TSRect16* clip);
int TSShadow_Line(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                  int16_t startX, int16_t startY, int16_t endX, int16_t endY, TSColor back, TSColor fore,
                  uint8_t rop2, const TSPen* pen, int16_t clipCount, const TSRect16* clip);
int TSShadow_DesktopSave(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                         uint32_t saveId, int16_t left, int16_t top, int16_t right, int16_t bottom);
int TSShadow_Text(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode, int16_t x,
                  int16_t y, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions, const uint8_t* font,
                  uint16_t charCount, const uint16_t* chars, const TSRect16* textRect, const int16_t* advances,
                  int16_t clipCount, const TSRect16* clip, uint16_t, uint16_t);
int TSShadow_ExtText(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                     int16_t x, int16_t y, TSColor back, TSColor fore, int16_t charExtra, uint32_t textOptions,
                     const uint8_t* font, uint16_t charCount, const uint16_t* chars, const TSRect16* textRect,
                     const int16_t* advances, int16_t clipCount, const TSRect16* clip, uint16_t, uint16_t);
int TSShadow_Path(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t backgroundMode,
                  int8_t pathAction, int8_t pathOption, TSColor back, TSColor fore, uint8_t rop2, const TSPen* pen,
                  uint8_t brushOption, const TShBrushValues* brush, uint16_t pointCount, const TSPoint16* points,
                  const uint8_t* types, int16_t clipCount, const TSRect16* clip);
int TSShadow_FloodFill(tagTsAsce*, uint32_t, uint16_t, uint16_t, int16_t, int16_t, TSColor, uint8_t, TSColor, TSColor,
                       const TShBrushValues*, int16_t, const TSRect16*);
int TSShadow_Pie(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t pieKind, TSRect16 bound,
                 TSPoint16 firstRadial, TSPoint16 secondRadial, uint8_t arcDirection, uint8_t backgroundMode,
                 uint8_t rop2, TSColor back, TSColor fore, const TSPen* pen, const TShBrushValues* brush,
                 int16_t clipCount, const TSRect16* clip);
int TSShadow_IE5MemoryDC(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, uint8_t action,
                         int16_t width, int16_t height, uint8_t bitsPerPixel);
int TSShadow_IE5BitBlt(tagTsAsce*, uint32_t, uint16_t applicationId, uint16_t bitmapId, int16_t x, int16_t y,
                       int16_t width, int16_t height, int16_t sourceX, int16_t sourceY, uint8_t rop3, TSColor back,
                       TSColor fore, int16_t clipCount, const TSRect16* clip, uint16_t);

// The drawing slots of the playback registration.
void TShInstallDrawingCallbacks(tagTShareRegistration* registration);
