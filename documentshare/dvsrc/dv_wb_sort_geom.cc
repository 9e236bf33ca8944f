/*
 * Works out where each thumbnail cell and its picture go, and loads a cached picture from disk.
 * DvSortCellAt gives a cell's corner from the grid and an index, and DvSortPageRect builds on it,
 * while the placement and box functions take a corner already worked out. Cell positions are
 * computed in 64 bits and clamped only when stored, so a very long strip saturates instead of
 * wrapping. DvReadThumbnailFile checks the head and the file size before it reserves memory for
 * the pixels.
 */
#include "documentshare/dvsrc/dv_wb_sort_geom.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Goes on after short reads and interrupted calls; the end of the file before n bytes counts as
// failure.
bool ReadAll(int fd, uint8_t* to, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, to, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

// With one column, cellHeight 162 and rowGap 60, index 3 gives y = 3 * 222 + 10 = 676, or 376 on
// screen when originY is 300.
DvSortCell DvSortCellAt(const DvSortGrid& grid, uint32_t index, bool onScreen) {
  const uint32_t columns = std::max<uint32_t>(grid.columns, 1);
  const int64_t column = index % columns, row = index / columns;
  DvSortCell cell;
  cell.x = Clamp32(grid.leftMargin + column * (int64_t{grid.cellWidth} + grid.columnGap));
  int64_t y = row * (int64_t{grid.cellHeight} + grid.rowGap) + 10;
  if (onScreen) y -= grid.originY;
  cell.y = Clamp32(y);
  return cell;
}

Rect DvSortPageRect(const DvSortGrid& grid, uint32_t index) {
  const DvSortCell c = DvSortCellAt(grid, index, true);
  Rect r;
  r.left = Clamp16(int64_t{c.x} - 2);
  r.top = Clamp16(int64_t{c.y} - 2);
  r.right = Clamp16(int64_t{c.x} + grid.cellWidth + 2);
  r.bottom = Clamp16(int64_t{c.y} + grid.cellHeight + 2);
  return r;
}

double DvSortViewZoomFactor(const DvSortGrid& grid) {
  const double maxW = grid.pageMaxWidth > 0 ? grid.pageMaxWidth : 1;
  const double maxH = grid.pageMaxHeight > 0 ? grid.pageMaxHeight : 1;
  return std::max(grid.cellWidth / maxW, grid.cellHeight / maxH);
}

bool DvSortCellMeets(int32_t y, int32_t cellHeight, int32_t top, int32_t bottom) {
  return y <= bottom && int64_t{top} <= int64_t{y} + cellHeight;
}

DvSortImagePlacement DvSortPlaceImage(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight, int degree) {
  DvSortImagePlacement p;
  p.x = x;
  p.y = y;
  p.width = cellWidth;
  p.height = cellHeight;
  if ((degree == 90 || degree == 270) && cellWidth > 0 && cellHeight > 0) {
    // A quarter turn in a 108 x 162 cell: r is 1.5, so the turned page covers a band 108 / 1.5 =
    // 72 high that starts 45 lower. The swap below then makes the sides 72 x 108, the page's own
    // upright shape.
    const double r = static_cast<double>(cellHeight) / cellWidth;
    if (cellWidth < cellHeight) {
      const int32_t h = static_cast<int32_t>(cellWidth / r);
      p.y += (p.height - h) / 2;
      p.height = h;
    } else {
      const int32_t w = static_cast<int32_t>(cellHeight * r);
      p.x += (p.width - w) / 2;
      p.width = w;
    }
    std::swap(p.width, p.height);
  }
  // The image is drawn at (0, 0) with the rectangle's sides in a context
  // turned about the corner the page's top-left lands on.
  switch (degree) {
    case 90:
      p.turns = 1;
      // After the swap p.height is the width covered on screen, so this is the right edge, where a
      // clockwise turn puts the page's top-left.
      p.tx = p.x + p.height;
      p.ty = p.y;
      break;
    case 180:
      p.turns = 2;
      p.tx = p.x + p.width;
      p.ty = p.y + p.height;
      break;
    case 270:
      p.turns = 3;
      p.tx = p.x;
      p.ty = p.y + p.width;
      break;
    default:
      p.tx = p.x;
      p.ty = p.y;
      break;
  }
  return p;
}

DvSortBox DvSortHighlightBox(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight) {
  return {x - 12, y - 24, cellWidth + 24, cellHeight + 48};
}

DvSortBox DvSortFrameBox(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight) {
  return {x - 4, y - 4, cellWidth + 8, cellHeight + 8};
}

bool DvReadThumbnailFile(const std::string& path, DvThumbnailImage& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  uint8_t head[kDvThumbnailHeadBytes];
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAll(fd, head, sizeof head);
  DvThumbnailImage image;
  if (ok) {
    image.width = Le32(head);
    image.height = Le32(head + 4);
    image.bytesPerRow = Le32(head + 16);
    // The side limits are tested first, so width * 4 cannot overflow 32 bits.
    ok = image.width > 0 && image.height > 0 && image.width <= kDvThumbnailMaxSide &&
         image.height <= kDvThumbnailMaxSide && image.bytesPerRow == image.width * 4;
  }
  const uint64_t bytes = uint64_t{image.height} * image.bytesPerRow;
  if (ok) ok = static_cast<uint64_t>(st.st_size) >= kDvThumbnailHeadBytes + bytes;
  if (ok) {
    image.pixels.resize(static_cast<size_t>(bytes));
    ok = ReadAll(fd, image.pixels.data(), image.pixels.size());
  }
  ::close(fd);
  // out keeps its old contents on failure.
  if (ok) out = std::move(image);
  return ok;
}
