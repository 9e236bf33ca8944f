#include "appshare/tshapi/ts_util.h"

#include "platform/gfx/raster/rop.h"

namespace raster = platform::gfx::raster;

uint32_t TShStrLen(const uint16_t* s) {
  uint32_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

uint32_t TShStrCopy(uint16_t* dst, const uint16_t* src) {
  uint32_t n = 0;
  for (; src[n] != 0; ++n) dst[n] = src[n];
  dst[n] = 0;
  return n;
}

uint32_t TShStrNCopy(uint16_t* dst, const uint16_t* src, uint32_t n) {
  uint32_t copied = 0;
  while (copied < n && src[copied] != 0) {
    dst[copied] = src[copied];
    ++copied;
  }
  if (copied < n) dst[copied] = 0;
  return copied;
}

uint32_t TSSub_GetBit(uint32_t value, uint32_t bit) { return (value >> (bit % 32)) & 1; }

void TSSub_SetBit(uint32_t* value, uint32_t bit, int on) {
  const uint32_t mask = uint32_t(1) << (bit % 32);
  *value = on ? (*value | mask) : (*value & ~mask);
}

namespace {

// The operands as truth-table columns: bit 4P + 2S + D of each word is that
// operand's value in row P, S, D. An operation depends on an operand when
// flipping that operand alone changes its result in some row.
constexpr uint32_t kPattern = 0xF0, kSource = 0xCC, kDest = 0xAA;

int Depends(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  return (raster::Rop3(rop, p, s, d) & 0xFF) != (raster::Rop3(rop, kPattern, kSource, kDest) & 0xFF);
}

}  // namespace

int TSSub_IsRop3ReferencePattern(uint8_t rop) { return Depends(rop, ~kPattern, kSource, kDest); }
int TSSub_IsRop3ReferenceSource(uint8_t rop) { return Depends(rop, kPattern, ~kSource, kDest); }
int TSSub_IsRop3ReferenceDestination(uint8_t rop) { return Depends(rop, kPattern, kSource, ~kDest); }

int TSSub_IsRop2ReferencePattern(uint8_t rop) {
  if (rop < 1 || rop > 16) return 1;
  return TSSub_IsRop3ReferencePattern(raster::Rop2ToRop3(rop));
}
