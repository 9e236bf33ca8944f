/*
 * Translates drawing terms one value at a time, by switch, small table or shift, and keeps no
 * state of its own. Codes that a mapping does not know fall back to a default, mostly plain
 * copying, a solid pen or black, so callers need no error path. The exceptions are calls that set
 * the current port and helpers that convert text into fixed buffers.
 */
#include "appshare/playback/as_qd_helpers.h"

#include <cstdio>
#include <cstring>

#include "outside/playercontract/trace_front.h"

// Eight rows of eight pixels. In the broken patterns the rows are blanked in the same rhythm as
// the bits: 0xE4 is 11100100, and kDashDotPat fills rows 0, 1, 2 and 5. Horizontal and vertical
// lines therefore break alike.
const Pattern kSolidPat = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Pattern kDashPat = {0xEE, 0xEE, 0xEE, 0x00, 0xEE, 0xEE, 0xEE, 0x00};
const Pattern kDotPat = {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00};
const Pattern kDashDotPat = {0xE4, 0xE4, 0xE4, 0x00, 0x00, 0xE4, 0x00, 0x00};
const Pattern kDashDotDotPat = {0xEA, 0xEA, 0xEA, 0x00, 0xEA, 0x00, 0xEA, 0x00};
const TSColor kTSWhiteColor = [] {
  TSColor c;
  c.red = c.green = c.blue = 0xFF;
  return c;
}();

namespace {

TSColor Make(uint8_t r, uint8_t g, uint8_t b) {
  TSColor c;
  c.red = r;
  c.green = g;
  c.blue = b;
  return c;
}

}  // namespace

void UTL_SetPort(GrafPtr port) {
  if (!port) return;
  if (GetPort() != port) SetPort(port);
  // One screen device: nothing to make current.
  SetOrigin(0, 0);
  // The clip comes after the origin, since SetOrigin in QuickDraw shifts the port's bounds.
  ClipRect(GetPortBounds(port));
}

std::string AS_UnrecognizedRop3Text(int16_t rop3) {
  char text[64];
  std::snprintf(text, sizeof text, "Unrecognized rop3 %hd", rop3);
  return text;
}

// A set bit is black in QuickDraw, so the logic looks swapped: 0x88, source AND destination,
// darkens and becomes mode 1, Or. Pattern modes lie 8 above source modes, so 0x5A gives 6, or 14
// with a pattern. An unknown code is traced and treated as a copy.
int16_t AS_Rop32PatMode(int pattern, int16_t rop3) {
  int16_t k = 0;
  switch (rop3) {
    case 0xB8: return transparent;
    case 0x00:
    case 0x55:
    case 0xC0:
    case 0xCC:
    case 0xF0:
    case 0xFF: k = 0; break;
    case 0x88:
    case 0xA0: k = 1; break;
    case 0x66:
    case 0x5A: k = 6; break;
    case 0x99:
    case 0xA5: k = 2; break;
    case 0x11:
    case 0xAF:
    case 0xBB: k = 3; break;
    case 0x0F:
    case 0x33:
    case 0xE2: k = 4; break;
    case 0x0A:
    case 0x22:
    case 0x44: k = 5; break;
    case 0xEE:
    case 0xFA: k = 7; break;
    default:
      TNDTRACERAW(4, "Mac", "", AS_UnrecognizedRop3Text(rop3).c_str());
      k = 0;
      break;
  }
  return int16_t(pattern ? k + 8 : k);
}

int AS_1BitTxMode2Rop3(int pattern, int16_t mode, const TSColor* fore, const TSColor* back, int16_t* rop3,
                       TSColor* fore1, TSColor* back1, int16_t* rop3_2, TSColor* fore2, TSColor* back2) {
  // The colours are copied first, so an output may be the same object as an input.
  const TSColor F = *fore, B = *back, W = Make(0xFF, 0xFF, 0xFF), K = Make(0, 0, 0);
  if (mode == 65) mode = 9;
  if (mode < 0 || mode > 15) mode = 0;
  // A single pass leaves the second set of outputs unwritten; callers must go by the returned
  // count.
  auto one = [&](int16_t r, TSColor f, TSColor b) {
    *rop3 = r;
    *fore1 = f;
    *back1 = b;
    return 1;
  };
  auto two = [&](int16_t r1, TSColor f1, TSColor b1, int16_t r2, TSColor f2, TSColor b2) {
    one(r1, f1, b1);
    *rop3_2 = r2;
    *fore2 = f2;
    *back2 = b2;
    return 2;
  };
  if (pattern) {
    switch (mode) {
      case 0:
      case 8: return one(0xF0, F, B);
      case 1:
      case 5:
      case 13: return one(0xF0, F, F);
      case 9: return one(0xA0, F, B);
      case 2:
      case 10:
      case 14: return one(0x5A, F, B);
      case 3:
      case 11:
      case 7:
      case 15: return one(0xF0, B, B);
      case 4:
      case 12: return one(0x0F, F, B);
      default: return one(0xA5, F, B);  // 6
    }
  }
  switch (mode) {
    case 0:
    case 8: return one(0xCC, F, B);
    // The first pass clears the pixels to be painted and the second fills them. Here AND with
    // black and white blackens the fore pixels and keeps the rest, then OR with F and black puts F
    // on the fore pixels alone.
    case 1:
    case 9: return two(0x88, K, W, 0xEE, F, K);
    case 2:
    // Fore pixels are inverted once and back pixels twice, so only the fore pixels end up changed.
    case 10: return two(0x66, K, W, 0x66, W, W);
    case 3:
    case 11: return two(0x88, K, W, 0xEE, B, K);
    case 4:
    case 12: return one(0x33, F, B);
    case 5:
    case 13: return two(0x88, W, K, 0xEE, K, F);
    case 6:
    case 14: return two(0x66, W, K, 0x66, W, W);
    default: return two(0x88, W, K, 0xEE, K, B);  // 7, 15
  }
}

// The byte becomes the high half, so 0xFF turns into 0xFF00, not 0xFFFF. Shifting back by 8
// restores it exactly.
void AS_TSColor2RGBColor(const TSColor* in, RGBColor* out) {
  *out = RGBColor{uint16_t(in->red << 8), uint16_t(in->green << 8), uint16_t(in->blue << 8)};
}
void AS_TSRGBColor2RGBColor(const TSColorRGB* in, RGBColor* out) {
  *out = RGBColor{uint16_t(in->red << 8), uint16_t(in->green << 8), uint16_t(in->blue << 8)};
}
void AS_RGBColor2TSColor(const RGBColor* in, TSColor* out) {
  *out = Make(uint8_t(in->red >> 8), uint8_t(in->green >> 8), uint8_t(in->blue >> 8));
}
void AS_RGBColor2TSRGBColor(const RGBColor* in, TSColorRGB* out) {
  out->red = uint8_t(in->red >> 8);
  out->green = uint8_t(in->green >> 8);
  out->blue = uint8_t(in->blue >> 8);
}

void AS_8Color2TSColor(long color, TSColor* out) {
  switch (color) {
    case 30: *out = Make(0xFF, 0xFF, 0xFF); break;
    case 69: *out = Make(0xFF, 0xFF, 0x00); break;
    case 137: *out = Make(0xFF, 0x00, 0xFF); break;
    case 205: *out = Make(0xFF, 0x00, 0x00); break;
    case 273: *out = Make(0x00, 0xFF, 0xFF); break;
    case 341: *out = Make(0x00, 0xFF, 0x00); break;
    case 409: *out = Make(0x00, 0x00, 0xFF); break;
    // Black has no case of its own and shares this branch with unknown codes.
    default: *out = Make(0, 0, 0); break;
  }
}

uint8_t AS_PenMode2Rop2(int mode) {
  switch (mode) {
    case 10:
    case 34: return 6;
    case 12: return 1;
    case 13: return 2;
    case 14: return 10;
    case 15: return 3;
    case 35: return 9;
    default: return 13;
  }
}

// Not a full inverse of AS_PenMode2Rop2: mode 34 becomes rop2 6, which comes back as 10. The bound
// test protects the 17-entry table.
int16_t AS_Rop22PenMode(uint8_t rop2) {
  static constexpr int16_t kModes[17] = {8, 12, 13, 15, 8, 15, 10, 10, 15, 35, 14, 8, 13, 8, 13, 9, 8};
  return rop2 <= 16 ? kModes[rop2] : 8;
}

const uint8_t* AS_PenStyle2PenPattern(uint8_t style) {
  switch (style) {
    case 1: return kDashPat;
    case 2: return kDotPat;
    case 3: return kDashDotPat;
    case 4: return kDashDotDotPat;
    // No pen at all, the style AS_NullTSPen sets; callers must expect null.
    case 5: return nullptr;
    default: return kSolidPat;
  }
}

void AS_Pen2TSPen(GrafPtr port, TSPen* pen) {
  pen->style = 0;
  if (!port) return;
  // One width stands for both sides, the average rounded down: 3 by 4 gives 3.
  pen->width = uint8_t((port->penWidth + port->penHeight) / 2);
  AS_RGBColor2TSColor(&port->foreColor, &pen->color);
}

TSPen* AS_NullTSPen(TSPen* pen) {
  pen->style = 5;
  pen->width = 0;
  pen->color = Make(0, 0, 0);
  return pen;
}

void AS_Rect2TSRect(const Rect* in, TSRect16* out) {
  out->left = in->left;
  out->top = in->top;
  out->right = in->right;
  out->bottom = in->bottom;
}

int AS_SectRgn(const platform::gfx::raster::Region* a, const platform::gfx::raster::Region* b,
               platform::gfx::raster::Region* out) {
  if (!a || !b || !out) return 0;
  // The union is built in a local copy, so out may be the same region as a or b.
  platform::gfx::raster::Region u = *a;
  u.Union(*b);
  *out = u;
  return 1;
}

int16_t SetScreenResolution(int16_t, uint32_t, uint32_t) { return 0; }
void MakeScreenBlack() {}
void RestorScreenBlack() {}

CKQUnicodeString2AnsiString::CKQUnicodeString2AnsiString(const uint16_t* text, uint16_t length) : m_source(text) {
  // At most 1023 characters are kept, leaving room for the terminator. Length 0 means the text
  // ends at its first zero.
  uint32_t n = length >= 1024 ? 1023 : length;
  if (!text) n = 0;
  if (text && length == 0) {
    while (n < 1023 && text[n] != 0) ++n;
  }
  for (uint32_t i = 0; i < n; ++i) m_buffer[i] = char(text[i] & 0xFF);
  m_buffer[n] = 0;
  m_length = n;
}

CKQAnsiString2UnicodeString::CKQAnsiString2UnicodeString(const char* text) : m_source(text) {
  if (!text) return;
  const size_t len = std::strlen(text) + 1;
  // This length includes the terminator, so "abc" gives 4, while the class above would give 3.
  // Null text leaves it at 0 with an empty buffer.
  m_length = uint32_t(len > 1024 ? 1024 : len);
  for (uint32_t i = 0; i + 1 < m_length; ++i) m_buffer[i] = uint16_t(int16_t(static_cast<signed char>(text[i])));
  m_buffer[m_length - 1] = 0;
}
