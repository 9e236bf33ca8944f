// Small helpers of the share engine: UTF-16 strings (16-bit units ending in
// 0), single bits of a 32-bit word, and whether a raster operation reads an
// operand at all.
#pragma once

#include <cstdint>

uint32_t TShStrLen(const uint16_t* s);
// Copies src and its terminator; returns the units copied without it.
uint32_t TShStrCopy(uint16_t* dst, const uint16_t* src);
// Copies at most n units, stopping at src's terminator; the terminator is
// written only when fewer than n units were copied.
uint32_t TShStrNCopy(uint16_t* dst, const uint16_t* src, uint32_t n);

// Bit (bit mod 32) of value.
uint32_t TSSub_GetBit(uint32_t value, uint32_t bit);
void TSSub_SetBit(uint32_t* value, uint32_t bit, int on);

// 1 when a three-operand code's result depends on that operand.
int TSSub_IsRop3ReferencePattern(uint8_t rop);
int TSSub_IsRop3ReferenceSource(uint8_t rop);
int TSSub_IsRop3ReferenceDestination(uint8_t rop);
// Two-operand codes 1 to 16: 0 for black, not, no operation and white.
int TSSub_IsRop2ReferencePattern(uint8_t rop);
