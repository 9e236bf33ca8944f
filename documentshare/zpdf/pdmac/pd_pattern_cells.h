// Preset pattern cells: 8 x 8 pixels of red, green, blue, 0 for patterns 1
// to 48, rows from the top. The drawing layer's hatch brushes and the shape
// renderer's pattern fills and pens draw with them.
#pragma once

constexpr int kPatternCellSide = 8;
constexpr int kPatternCellBytes = kPatternCellSide * kPatternCellSide * 4;
constexpr unsigned long kPatternCount = 48;

// Pixel index's first three bytes; the fourth is left.
void SetPixelColor(unsigned char* pixels, int index, unsigned char red, unsigned char green, unsigned char blue);
// Fore colour where the grid is non-zero, back colour elsewhere; the number
// of rows. Columns are at most 8.
int CreateBitmap(int grid[][8], unsigned char* pixels, int columns, int rows, unsigned long fore, unsigned long back);
// A zeroed kPatternCellBytes block from PDAllocMem0 (the caller frees it with
// PDFreeMem), or null, with nothing allocated, for a number outside 1 to 48
// or when memory is short.
unsigned char* CreatePDPatternPackedDIB(unsigned long pattern, unsigned long fore, unsigned long back);
