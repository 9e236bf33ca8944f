// Windows-style rectangle calls on the platform Rect, single bits of a
// 32-bit word, and the (empty) code-page lookup.
#pragma once

#include <cstdint>

// Platform rectangle: 16-bit fields, top, left, bottom, right.
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct tagPOINT {
  int32_t x;
  int32_t y;
};

// A Windows-style size (frame sizes, reference sizes of outlines).
struct tagSIZE {
  int32_t cx;
  int32_t cy;
};

// Values keep their low 16 bits.
void SetRect(Rect& r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void SetRectL(Rect& r, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Left, right and bottom edges are inside, the top edge outside.
bool PtInRect(tagPOINT p, Rect& r);
// Moves the whole rectangle.
void OffsetRect(Rect& r, int32_t dx, int32_t dy);

int PD_GetBit(uint32_t v, unsigned char n);
uint32_t PD_SetBit(uint32_t* p, unsigned char n, unsigned char on);

int PDGetCodePageByCharset(unsigned char charset);
int PDGetStringCount(void* data, unsigned char kind);

// The same edges in 32 bits.
struct tagMacPDRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};
using LongRect = tagMacPDRect;

// A point in 32 bits, vertical first.
struct tagMacPDPoint {
  int32_t v;
  int32_t h;
};
