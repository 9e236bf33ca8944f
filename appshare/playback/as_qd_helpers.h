// Translations between the share protocol's drawing terms (three-byte
// colours, rop3 and rop2 codes, pen styles, left-top-right-bottom
// rectangles, UTF-16 text) and the drawing layer's.
#pragma once

#include <cstdint>
#include <string>

#include "appshare/playback/as_quickdraw.h"
#include "appshare/tshapi/ts_value_records.h"

// Makes the port current with origin (0, 0) and its bounds as the clip. A
// null port only reads the current one.
void UTL_SetPort(GrafPtr port);

int16_t AS_Rop32PatMode(int pattern, int16_t rop3);
// One or two passes (rop3, fore, back) that draw a one-bit image in a mode.
int AS_1BitTxMode2Rop3(int pattern, int16_t mode, const TSColor* fore, const TSColor* back, int16_t* rop3,
                       TSColor* fore1, TSColor* back1, int16_t* rop3_2, TSColor* fore2, TSColor* back2);

void AS_TSColor2RGBColor(const TSColor* in, RGBColor* out);
void AS_TSRGBColor2RGBColor(const TSColorRGB* in, RGBColor* out);
void AS_RGBColor2TSColor(const RGBColor* in, TSColor* out);
void AS_RGBColor2TSRGBColor(const RGBColor* in, TSColorRGB* out);
void AS_8Color2TSColor(long color, TSColor* out);

uint8_t AS_PenMode2Rop2(int mode);
int16_t AS_Rop22PenMode(uint8_t rop2);
const uint8_t* AS_PenStyle2PenPattern(uint8_t style);
void AS_Pen2TSPen(GrafPtr port, TSPen* pen);
TSPen* AS_NullTSPen(TSPen* pen);
void AS_Rect2TSRect(const Rect* in, TSRect16* out);
// out = a united with b; 0 when any is null.
int AS_SectRgn(const platform::gfx::raster::Region* a, const platform::gfx::raster::Region* b,
               platform::gfx::raster::Region* out);

int16_t SetScreenResolution(int16_t, uint32_t, uint32_t);
void MakeScreenBlack();
void RestorScreenBlack();

extern const Pattern kSolidPat, kDashPat, kDotPat, kDashDotPat, kDashDotDotPat;
extern const TSColor kTSWhiteColor;

// The trace text of a rop3 the table does not know.
std::string AS_UnrecognizedRop3Text(int16_t rop3);

class CKQUnicodeString2AnsiString {
 public:
  CKQUnicodeString2AnsiString(const uint16_t* text, uint16_t length);
  virtual ~CKQUnicodeString2AnsiString() = default;
  const char* GetCString() const { return m_buffer; }
  uint32_t GetLength() const { return m_length; }

 private:
  char m_buffer[1024] = {};
  const uint16_t* m_source;
  uint32_t m_length = 0;
};

class CKQAnsiString2UnicodeString {
 public:
  explicit CKQAnsiString2UnicodeString(const char* text);
  virtual ~CKQAnsiString2UnicodeString() = default;
  const uint16_t* GetWString() const { return m_buffer; }
  uint32_t GetLength() const { return m_length; }

 private:
  const char* m_source;
  uint16_t m_buffer[1024] = {};
  uint32_t m_length = 0;
};
