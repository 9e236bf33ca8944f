// Exact bitwise raster operations. A three-operand code (0 to 255) holds
// the result for pattern bit P, source bit S and destination bit D in its
// bit 4P + 2S + D; a two-operand code (1 to 16) holds the result for pen
// bit P and destination bit D in bit 2P + D of (code - 1). Both are worked
// out by one evaluator, on every bit of 32-bit words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gfx::raster {

uint32_t Rop3(uint8_t code, uint32_t pattern, uint32_t source, uint32_t dest);
// Codes outside 1..16 leave the destination as it is.
uint32_t Rop2(int code, uint32_t pen, uint32_t dest);
// The three-operand code that does what a two-operand code does, with the
// pen as the pattern (the source is not read); outside 1..16: 0xAA (D).
uint8_t Rop2ToRop3(int code);
// Whether a code reads the pattern or the source at all.
bool Rop3UsesPattern(uint8_t code);
bool Rop3UsesSource(uint8_t code);

// dest[i] = op(pattern[i], source[i], dest[i]) | set_bits for n words;
// pattern and source may be null when the code does not read them.
using RopRow = void (*)(uint32_t* dest, const uint32_t* source, const uint32_t* pattern,
                        size_t n, uint32_t set_bits);
RopRow Rop3RowFunction(uint8_t code);

}  // namespace platform::gfx::raster
