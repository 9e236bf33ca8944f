/*
 * Fills and shifts rectangles whose edges are cut to 16 bits, tests points against them, and reads
 * or sets single bits of a 32-bit word; the last two functions return 0 whatever they are given.
 */
#include "documentshare/include/hmf/kq/pd_rect.h"

namespace {

// Keeps the low 16 bits, so values outside the range wrap: 40000 becomes -25536.
int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace

void SetRect(Rect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r.left = Low16(left);
  r.top = Low16(top);
  r.right = Low16(right);
  r.bottom = Low16(bottom);
}

void SetRectL(Rect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetRect(r, left, top, right, bottom);
}

bool PtInRect(tagPOINT p, Rect& r) {
  return r.left <= p.x && p.x <= r.right && r.top < p.y && p.y <= r.bottom;
}

void OffsetRect(Rect& r, int32_t dx, int32_t dy) {
  r.left = Low16(r.left + dx);
  r.right = Low16(r.right + dx);
  r.top = Low16(r.top + dy);
  r.bottom = Low16(r.bottom + dy);
}

// The bit number wraps at 32, so n = 33 reads bit 1; a shift by 32 or more would be undefined.
int PD_GetBit(uint32_t v, unsigned char n) { return static_cast<int>((v >> (n % 32)) & 1u); }

uint32_t PD_SetBit(uint32_t* p, unsigned char n, unsigned char on) {
  if (p == nullptr) return 0;
  const uint32_t mask = 1u << (n % 32);
  *p = on != 0 ? (*p | mask) : (*p & ~mask);
  return *p;
}

int PDGetCodePageByCharset(unsigned char) { return 0; }

int PDGetStringCount(void*, unsigned char) { return 0; }
