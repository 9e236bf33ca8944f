// Raster-operation codes: the stored one-byte forms of the two- and
// three-operand operations and their 32-bit codes, and which operands a
// three-operand operation reads.
#pragma once

#include <cstdint>

// Index byte of a 32-bit three-operand code (its bits 16 to 23).
unsigned char GetPDRop3(unsigned long windowsRop3);
// 32-bit code of an index byte.
unsigned long GetWindowsRop3(unsigned char index);
// Two-operand operations are stored as their number, 1 to 16.
unsigned char GetPDRop2(unsigned long windowsRop2);
unsigned long GetWindowsRop2(unsigned char rop2);
// toRop3 != 0: two-operand number to three-operand code (pattern copy when
// unknown); toRop3 == 0: three-operand code to two-operand number (13, copy
// pen, when unknown).
unsigned long WindowsRop2ToRop3(unsigned long value, unsigned char toRop3);

// 1 when the result differs between P = 0 and P = 1 with S = D = 0 or with
// S = D = 1. Stored bitmap transfers carry a brush exactly when this gives 1,
// so the test stays this narrow (0x60 reads the pattern but gives 0).
bool PDIsRop3ReferencePattern(unsigned char index);
// 1 when the result depends on the source for any pattern and destination.
bool PDIsRop3ReferenceSource(unsigned char index);

// Blend modes for the operations: every operation draws in the normal mode.
int GetMacModeFromPDRop2(unsigned char rop2);
int GetMacModeFromPDRop3(unsigned char index, unsigned char);
