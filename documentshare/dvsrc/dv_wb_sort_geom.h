// The thumbnail view's arithmetic and its per-page cache file. The grid:
// cells of cellWidth x cellHeight, columnGap apart in a row, rowGap apart
// between rows (room for the page number), the first column at leftMargin,
// the first row 10 pixels down, scrolled by originY. Indices from 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"

struct DvSortGrid {
  int32_t leftMargin = 0;
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t columnGap = 0;
  int32_t rowGap = 60;
  int32_t pageMaxWidth = 0, pageMaxHeight = 0;
  int32_t originY = 0;
  uint32_t columns = 1;
};

struct DvSortCell {
  int32_t x = 0, y = 0;
};

// The cell's top-left corner; onScreen subtracts the scroll origin. No
// columns are taken as one.
DvSortCell DvSortCellAt(const DvSortGrid& grid, uint32_t index, bool onScreen);
// The on-screen cell grown by 2 on every side, 16-bit.
Rect DvSortPageRect(const DvSortGrid& grid, uint32_t index);
// The zoom that fits the document's largest page into a cell: the larger
// of the two side ratios, a largest side of 0 or less taken as 1.
double DvSortViewZoomFactor(const DvSortGrid& grid);
// True when the cell at y (cellHeight high) meets top..bottom vertically.
bool DvSortCellMeets(int32_t y, int32_t cellHeight, int32_t top, int32_t bottom);

// Where a page's image goes in its cell and how it is turned: a 90 or 270
// degree page keeps the cell's aspect turned (its rectangle is fitted,
// centred, then its sides exchanged); the image is drawn at (0, 0) of a
// context translated to (tx, ty) and turned by `turns` quarter turns.
struct DvSortImagePlacement {
  int32_t x = 0, y = 0, width = 0, height = 0;  // the image rectangle
  int32_t tx = 0, ty = 0;                        // translation when turned
  int turns = 0;                                 // 0 to 3
};
DvSortImagePlacement DvSortPlaceImage(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight, int degree);

// The current page's rounded highlight behind its cell, and the frame a
// coloured selection strokes (x, y: the cell's corner; width, height of
// the rectangle).
struct DvSortBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
DvSortBox DvSortHighlightBox(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight);
DvSortBox DvSortFrameBox(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight);

// The thumbnail cache file: a 40-byte head of ten little-endian 32-bit
// words (width, height, -, -, bytes per row, -, ...), then height rows of
// bytes-per-row pixel bytes, RGBA with premultiplied alpha.
struct DvThumbnailImage {
  uint32_t width = 0, height = 0, bytesPerRow = 0;
  std::vector<uint8_t> pixels;  // height x bytesPerRow
};
constexpr uint32_t kDvThumbnailHeadBytes = 40;
constexpr uint32_t kDvThumbnailMaxSide = 8192;
// False (the page is then rendered) when the file cannot be read or its
// head does not describe what it holds: a side of 0 or above 8,192, bytes
// per row other than 4 x width, or fewer pixel bytes than the head says.
bool DvReadThumbnailFile(const std::string& path, DvThumbnailImage& out);
