// The preset two-colour pattern cells (numbers 1 to 48) of the shape
// painter, as far as the drawing layer's hatch brushes need them: the cell
// of a pattern in a fore and a back colour. The shape painter's own fill
// code takes this over when it is built.
#pragma once

#include <cstdint>

// A new 256-byte block (PDFreeMem) of 8 rows of 8 pixels, each red, green,
// blue and a zero byte: fore (0x00BBGGRR) where the pattern's bit is set,
// back elsewhere. Null for a number outside 1 to 48 or when memory is short.
unsigned char* CreatePDPatternPackedDIB(unsigned long pattern, unsigned long fore,
                                        unsigned long back);

// The 8 row bytes of a pattern (bit 7 is column 0); null outside 1 to 48.
const uint8_t* PDPatternRows(unsigned long pattern);
