// Preset pattern cells (8 x 8 pixels of red, green, blue, 0 for patterns 1
// to 48, rows from the top) and the solid fill a fill record shades to at
// a level from -5 (darker) to 5 (lighter).
#pragma once

#include <cstdint>

#include "documentshare/zpdf/mppt/pdpptrn.h"

constexpr int kPatternCellSide = 8;
constexpr int kPatternCellBytes = kPatternCellSide * kPatternCellSide * 4;
constexpr unsigned long kPatternCount = 48;

// Pixel index's first three bytes; the fourth is left.
void SetPixelColor(unsigned char* pixels, int index, unsigned char red, unsigned char green,
                   unsigned char blue);
// Fore colour where the grid is non-zero, back colour elsewhere; the number
// of rows. Columns are at most 8.
int CreateBitmap(int grid[][8], unsigned char* pixels, int columns, int rows, unsigned long fore,
                 unsigned long back);
// A zeroed kPatternCellBytes block from PDAllocMem0 (the caller frees it with
// PDFreeMem), or null, with nothing allocated, for a number outside 1 to 48
// or when memory is short.
unsigned char* CreatePDPatternPackedDIB(unsigned long pattern, unsigned long fore, unsigned long back);
// The colour (0x00BBGGRR) that stands for a fill.
int BaseFillColor(tagPDPptFillFormat* fill);
// A solid fill of the base colour shaded by level; kind -2 for no fill.
tagPDPptFillFormat AdjustFillFormat(tagPDPptFillFormat* fill, char level);
