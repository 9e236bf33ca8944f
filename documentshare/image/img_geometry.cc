/*
 * Zooms, rotates, mirrors, skews and crops 4-byte pixels, and zooms and rotates 1-bit masks. Zoom
 * and rotation walk the destination and pick the nearest source pixel with fixed-point positions
 * of 15 fraction bits, so no destination pixel is left out and no colours are mixed. The functions
 * on image records and those on plain bitmaps share the workers in the unnamed namespace; bitmaps
 * of other depths are first converted to 32-bit pixels. Sources are left unchanged, and a result
 * reaches the caller's slot only once it is complete.
 */
#include "documentshare/image/img_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "documentshare/image/img_internal.h"

namespace {

// The leftmost pixel of a mask byte is its highest bit. The second table holds the complements,
// used to clear a bit.
constexpr uint8_t MaskValue[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
constexpr uint8_t RMaskValue[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};
// Radians per degree, for the functions that take degrees; RotateImage takes radians and does not
// use it.
constexpr double kDegree = 0.0174532928;

// A slot that already holds a record is refused, so that its pointer is not overwritten and lost.
bool SlotOk(tagPDImage** out) { return out != nullptr && *out == nullptr; }


// Rotated size: from the larger diagonal span of the corners (+-hw, +-hh).
void RotatedSize(uint32_t width, uint32_t height, float s, float c, uint64_t* w, uint64_t* h) {
  // Half sides are whole numbers. A 100 x 50 picture at 90 degrees has halves 50 and 25 and
  // becomes 50 x 100. A side of 1 halves to 0, so a result can be 0 and callers have to deal with
  // it.
  const float hw = float(width / 2), hh = float(height / 2);
  *w = uint64_t(std::max<int64_t>(0, img::Trunc64(2 * (std::fabs(c) * hw + std::fabs(s) * hh) + 0.5f)));
  *h = uint64_t(std::max<int64_t>(0, img::Trunc64(2 * (std::fabs(s) * hw + std::fabs(c) * hh) + 0.5f)));
}

// Walks the destination in 17.15 steps; visit(dx, dy, sx, sy, inside).
template <class Visit>
void RotateWalk(uint32_t width, uint32_t height, uint64_t W, uint64_t H, float s, float c, Visit visit) {
  // Maps destination pixels back into the source. The start is the destination's first pixel
  // measured from its centre, turned, then moved to the source's centre; the added 0.5 makes the
  // later shift round to the nearest pixel. With no rotation and both widths 4, x0 is (-1.5 + 1.5
  // + 0.5) * 32768 = 16384, which shifts down to column 0.
  int64_t x0 = img::Trunc64((float(W - 1) * -0.5f * c - float(H - 1) * 0.5f * s + float(width - 1) * 0.5f + 0.5f) *
                            32768.0f);
  int64_t y0 = img::Trunc64((float(W - 1) * 0.5f * s - float(H - 1) * 0.5f * c + float(height - 1) * 0.5f + 0.5f) *
                            32768.0f);
  // The steps are cut to 15 fraction bits, an error below 1/32768 pixel each, so the drift along a
  // row stays under one source pixel for rows shorter than 32768.
  const int64_t dc = img::Trunc64(c * 32768.0f), ds = img::Trunc64(s * 32768.0f);
  for (uint64_t j = 0; j < H; ++j) {
    int64_t x = x0, y = y0;
    for (uint64_t i = 0; i < W; ++i) {
      // Outside positions are passed on as 0, 0, which is also a real pixel, so a visitor must
      // test inside before using them.
      const bool inside = x >= 0 && y >= 0 && (x >> 15) < int64_t(width) && (y >> 15) < int64_t(height);
      visit(i, j, inside ? uint64_t(x >> 15) : 0, inside ? uint64_t(y >> 15) : 0, inside);
      x += dc;
      y -= ds;
    }
    // Moving down one row is the column step turned by 90 degrees, hence ds and dc swapped. Row
    // starts are kept apart from x and y, which the inner loop uses up.
    x0 += ds;
    y0 += dc;
  }
}

// srcRow is separate from width because a record's rows may be longer than its pixels, while plain
// buffers are packed. The result is always packed at W * 4 bytes per row.
uint8_t* RotatePixels(uint32_t width, uint32_t height, const uint8_t* pixels, uint64_t srcRow, float s, float c,
                      uint64_t W, uint64_t H, uint32_t background) {
  uint8_t* out = static_cast<uint8_t*>(img::Alloc0(W * 4 * H));
  if (out == nullptr) return nullptr;
  const uint8_t bg[3] = {uint8_t(background), uint8_t(background >> 8), uint8_t(background >> 16)};
  RotateWalk(width, height, W, H, s, c, [&](uint64_t i, uint64_t j, uint64_t sx, uint64_t sy, bool inside) {
    uint8_t* d = out + (j * W + i) * 4;
    // Inside pixels are copied whole. Background pixels set bytes 1 to 3 only, and byte 0 stays 0
    // from the cleared block.
    if (inside) std::memcpy(d, pixels + sy * srcRow + sx * 4, 4);
    else d[1] = bg[0], d[2] = bg[1], d[3] = bg[2];
  });
  return out;
}

// Nearest-neighbour steps of the zoom of plain buffers and masks.
int64_t FullStep(uint32_t from, uint32_t to) {
  // Source distance per destination pixel, times 32768. From 100 to 50 the step is 65536 and the
  // last sample is 49 * 2 = 98; from 2 to 4 it is 16384 and the samples are 0, 0, 1, 1. The target
  // side must not be 0, which callers check.
  int64_t step = img::Trunc64(double(from) * 32768 / to);
  if (((step * (int64_t(to) - 1)) >> 15) >= int64_t(from)) step = img::Trunc64((double(from) - 1) * 32768 / to);
  return step;
}

// Expects packed source rows of width * 4 bytes. With reorder set, pixels stored blue, green, red,
// unused become the record layout; otherwise they are in that layout already and bytes 1 to 3 are
// copied across.
uint8_t* ZoomPixels(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t newWidth, uint32_t newHeight,
                    bool reorder) {
  uint8_t* out = static_cast<uint8_t*>(img::Alloc0(uint64_t(newWidth) * 4 * newHeight));
  if (out == nullptr) return nullptr;
  const int64_t sx = FullStep(width, newWidth), sy = FullStep(height, newHeight);
  uint8_t* d = out;
  for (uint32_t i = 0; i < newHeight; ++i) {
    const uint64_t row = std::min<uint64_t>(uint64_t((i * sy) >> 15), height - 1);
    const uint8_t* s = pixels + row * width * 4;
    for (uint32_t j = 0; j < newWidth; ++j, d += 4) {
      // The clamp to the last column, like the one for rows above, keeps the read inside the
      // source whatever the step.
      const uint8_t* p = s + std::min<uint64_t>(uint64_t((j * sx) >> 15), width - 1) * 4;
      if (reorder) d[3] = p[0], d[2] = p[1], d[1] = p[2];
      else d[1] = p[1], d[2] = p[2], d[3] = p[3];
    }
  }
  return out;
}

bool PixelsOk(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && uint64_t(width) * 4 * height < (uint64_t(1) << 31);
}

bool Bit(const uint8_t* mask, uint64_t rowBytes, uint64_t x, uint64_t y) {
  // Pixel 10 is in byte 1 under mask 0x20.
  return mask[y * rowBytes + x / 8] & MaskValue[x & 7];
}

// Clears as well as sets, because RotateMonoBitmap writes over a block whose bits may already be
// 1.
void SetBit(uint8_t* mask, uint64_t rowBytes, uint64_t x, uint64_t y, bool on) {
  uint8_t& b = mask[y * rowBytes + x / 8];
  b = on ? uint8_t(b | MaskValue[x & 7]) : uint8_t(b & RMaskValue[x & 7]);
}

}  // namespace

// Takes rows as a 32-bit bitmap stores them and returns pixels in the record layout, in the same
// row order. The slot's old content is not looked at here; ZoomBitmap checks it before calling.
int8_t Zoom32BitBitmap(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t newWidth,
                       uint32_t newHeight, uint8_t** out) {
  if (pixels == nullptr || out == nullptr || !PixelsOk(width, height) || !PixelsOk(newWidth, newHeight)) return -3;
  uint8_t* z = ZoomPixels(width, height, pixels, newWidth, newHeight, true);
  if (z == nullptr) return -1;
  *out = z;
  return 1;
}

// The angle is in degrees and pixels move without reordering. The output sizes are written before
// the pixels are allocated, so they can be set even when the result is -1.
int8_t Rotate32BitBitmap(uint32_t width, uint32_t height, const uint8_t* pixels, float degrees,
                         uint32_t* outWidth, uint32_t* outHeight, uint8_t** out, uint32_t background) {
  if (pixels == nullptr || out == nullptr || outWidth == nullptr || outHeight == nullptr ||
      !PixelsOk(width, height))
    return -3;
  const double a = double(degrees) * kDegree;
  const float s = float(std::sin(a)), c = float(std::cos(a));
  uint64_t W, H;
  RotatedSize(width, height, s, c, &W, &H);
  // A side that came out as 0 is raised to 1 here, whereas RotateImage and RotateMonoBitmap refuse
  // it.
  W = std::max<uint64_t>(W, 1), H = std::max<uint64_t>(H, 1);
  *outWidth = uint32_t(std::min<uint64_t>(W, UINT32_MAX));
  *outHeight = uint32_t(std::min<uint64_t>(H, UINT32_MAX));
  uint8_t* r = RotatePixels(width, height, pixels, uint64_t(width) * 4, s, c, W, H, background & 0xFFFFFF);
  if (r == nullptr) return -1;
  *out = r;
  return 1;
}

extern "C" {

int8_t InvertImage(const tagPDImage* image, tagPDImage** out) {
  if (!img::RecordOk(image) || !SlotOk(out) || image->width == 0 || image->height == 0) return -3;
  tagPDImage* r = img::SameLayout(image);
  if (r == nullptr) return -1;
  const size_t rb = image->rowBytes;
  for (uint32_t k = 0; k < image->height; ++k) {
    // Rows are copied whole but no further than the pixels; padding keeps the zeros of the new
    // record.
    std::memcpy(r->data + rb * k, image->data + rb * (image->height - 1 - k), std::min<size_t>(rb, image->width * 4u));
  }
  *out = r;
  return 1;
}

int8_t ReverseImage(const tagPDImage* image, tagPDImage** out) {
  if (!img::RecordOk(image) || !SlotOk(out) || image->width == 0 || image->height == 0) return -3;
  tagPDImage* r = img::SameLayout(image);
  if (r == nullptr) return -1;
  for (uint32_t y = 0; y < image->height; ++y) {
    const uint8_t* s = image->data + size_t(image->rowBytes) * y;
    uint8_t* d = r->data + size_t(image->rowBytes) * y;
    // Copies the three colour bytes and leaves byte 0 at 0, unlike InvertImage, which copies it
    // along.
    for (uint32_t j = 0; j < image->width; ++j) std::memcpy(d + 4 * j + 1, s + 4 * (image->width - 1 - j) + 1, 3);
  }
  *out = r;
  return 1;
}

// The signs carry the orientation: a negative height means top-down rows, a negative width a
// mirrored picture. Both are put right, so the record comes out bottom-up and unmirrored. Every
// failure returns 0, bad arguments included.
int8_t PreProcessImage(int32_t width, int32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                       const uint8_t* rows, tagPDImage** out) {
  if (rows == nullptr || !SlotOk(out)) return 0;
  // The widening to 64 bits comes before the absolute value, as the lowest 32-bit integer has no
  // positive counterpart in 32 bits. A side of 0 counts as 1.
  const uint64_t w = std::max<uint64_t>(uint64_t(std::llabs(int64_t(width))), 1);
  const uint64_t h = std::max<uint64_t>(uint64_t(std::llabs(int64_t(height))), 1);
  if (!PixelsOk(uint32_t(std::min<uint64_t>(w, UINT32_MAX)), uint32_t(std::min<uint64_t>(h, UINT32_MAX))))
    return 0;
  tagPDImage* r = img::NewRecord(w, h);
  if (r == nullptr) return 0;
  uint8_t* pixels = nullptr;
  if (ConvertTo32BitBitmap(uint32_t(w), uint32_t(h), bitCount, palette, rows, &pixels) != 1) {
    img::FreeRecord(r);
    return 0;
  }
  // The record was made for its fields; its blank pixels give way to the converted ones, which
  // have the same packed layout.
  std::free(r->data);
  r->data = pixels;
  // Top-down rows are turned, then a mirrored picture mirrored back; each
  // result's pixels replace the record's.
  for (auto [wanted, op] : {std::pair{height < 0, &InvertImage}, std::pair{width < 0, &ReverseImage}}) {
    if (!wanted) continue;
    // The operation accepts an empty slot only, so next starts as null on each pass.
    tagPDImage* next = nullptr;
    if (op(r, &next) != 1) {
      img::FreeRecord(r);
      return 0;
    }
    // The old pixels go first, then r takes over the new ones. Only the shell of next is freed,
    // since its pixels now belong to r.
    std::free(r->data);
    r->data = next->data;
    std::free(next);
  }
  *out = r;
  return 1;
}

int8_t ZoomImage(const tagPDImage* image, tagPDImage** out, uint32_t newWidth, uint32_t newHeight) {
  if (!img::RecordOk(image) || !SlotOk(out) || image->width == 0 || image->height == 0) return -3;
  if (!PixelsOk(newWidth, newHeight)) return -3;
  tagPDImage* r = img::NewRecord(newWidth, newHeight);
  if (r == nullptr) return -1;
  // Steps come from the side minus one, unlike FullStep, so the two zooms pick different pixels.
  // Width 4 to 8 gives step 12288 and columns 0, 0, 0, 1, 1, 1, 2, 2, where FullStep gives 0, 0,
  // 1, 1, 2, 2, 3, 3.
  const int64_t sx = img::Trunc64(float(uint64_t(image->width - 1) * 32768) / float(newWidth));
  const int64_t sy = img::Trunc64(float(uint64_t(image->height - 1) * 32768) / float(newHeight));
  std::vector<const uint8_t*> rowStart(image->height);
  for (uint32_t i = 0; i < image->height; ++i) rowStart[i] = image->data + size_t(image->rowBytes) * i;
  uint8_t* d = r->data;
  for (uint32_t i = 0; i < newHeight; ++i) {
    const uint8_t* s = rowStart[std::min<uint64_t>(uint64_t((i * sy) >> 15), image->height - 1)];
    for (uint32_t j = 0; j < newWidth; ++j, d += 4)
      std::memcpy(d, s + 4 * std::min<uint64_t>(uint64_t((j * sx) >> 15), image->width - 1), 4);
  }
  *out = r;
  return 1;
}

// Returns -3 for a bad pointer or a filled slot and 0 for everything else that fails, including
// bad sides and lack of memory.
int8_t ZoomBitmap(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                  const uint8_t* rows, uint32_t newWidth, uint32_t newHeight, uint8_t** out) {
  if (rows == nullptr || out == nullptr || *out != nullptr) return -3;
  if (!PixelsOk(width, height) || !PixelsOk(newWidth, newHeight)) return 0;
  if (bitCount == 32) return Zoom32BitBitmap(width, height, rows, newWidth, newHeight, out) == 1 ? 1 : 0;
  uint8_t* converted = nullptr;
  if (ConvertTo32BitBitmap(width, height, bitCount, palette, rows, &converted) != 1) return 0;
  // Converted pixels are in the record layout already: no reordering.
  uint8_t* z = ZoomPixels(width, height, converted, newWidth, newHeight, false);
  // Freed before the result is tested, so both outcomes release it.
  std::free(converted);
  if (z == nullptr) return 0;
  *out = z;
  return 1;
}

// The angle is in radians, while the bitmap and mask versions take degrees.
int8_t RotateImage(const tagPDImage* image, tagPDImage** out, double angle, uint32_t background) {
  if (!img::RecordOk(image) || !SlotOk(out) || image->width == 0 || image->height == 0) return -3;
  const float s = float(std::sin(angle)), c = float(std::cos(angle));
  uint64_t W, H;
  RotatedSize(image->width, image->height, s, c, &W, &H);
  if (W == 0 || H == 0) return -3;
  tagPDImage* r = img::NewRecord(W, H);
  if (r == nullptr) return -1;
  uint8_t* pixels = RotatePixels(image->width, image->height, image->data, image->rowBytes, s, c, W, H, background);
  if (pixels == nullptr) {
    // The record still owns its first pixel block here, so FreeRecord releases both.
    img::FreeRecord(r);
    return -1;
  }
  std::free(r->data);
  r->data = pixels;
  *out = r;
  return 1;
}

int8_t RotateBitmap(uint32_t width, uint32_t height, uint16_t bitCount, const tagPaletteTable* palette,
                    const uint8_t* rows, float degrees, uint32_t* outWidth, uint32_t* outHeight, uint8_t** out,
                    uint32_t background) {
  if (rows == nullptr || out == nullptr || *out != nullptr) return -3;
  if (bitCount == 32) {
    return Rotate32BitBitmap(width, height, rows, degrees, outWidth, outHeight, out, background) == 1 ? 1 : 0;
  }
  uint8_t* converted = nullptr;
  if (ConvertTo32BitBitmap(width, height, bitCount, palette, rows, &converted) != 1) return 0;
  // Sides and output pointers are checked inside this call, and its -3 or -1 reaches the caller as
  // 0.
  const int8_t rc = Rotate32BitBitmap(width, height, converted, degrees, outWidth, outHeight, out, background);
  std::free(converted);
  return rc == 1 ? 1 : 0;
}

int8_t SkewImageX(const tagPDImage* image, tagPDImage** out, float factor, uint32_t background) {
  if (!img::RecordOk(image) || !SlotOk(out) || image->width == 0 || image->height == 0) return -3;
  // d is the largest shift. A picture 200 x 100 with factor 0.5 has d = 50, and the result is 200
  // + 2 * 50 = 300 wide with rows starting at columns 0 to 50.
  const int64_t d = img::Trunc64(std::fabs(factor) * float(image->height));
  if (d < 0 || d > int64_t(UINT32_MAX)) return -3;
  const uint64_t W = image->width + 2 * uint64_t(d);
  tagPDImage* r = img::NewRecord(W, image->height);
  if (r == nullptr) return -1;
  // One background row is built once and copied into each result row; its bytes 0 stay zero.
  std::vector<uint8_t> bgRow(W * 4, 0);
  for (uint64_t i = 0; i < W; ++i) {
    bgRow[4 * i + 1] = uint8_t(background), bgRow[4 * i + 2] = uint8_t(background >> 8);
    bgRow[4 * i + 3] = uint8_t(background >> 16);
  }
  const int64_t step = img::Trunc64(float(d * 32768) / float(image->height));
  const uint32_t h = image->height;
  int64_t acc = 0;
  for (uint32_t k = 0; k < h; ++k) {
    // A positive factor shifts the last stored row furthest, a negative one the first.
    const uint32_t y = factor > 0 ? k : h - 1 - k;
    int64_t at;
    if (k + 1 < h) {
      acc += step;
      at = acc >> 15;
    } else {
      // The truncated step could fall short of d, so the final row is set to it exactly. Earlier
      // rows never exceed d, so the copied picture always fits the wider row.
      at = d;
    }
    uint8_t* dst = r->data + size_t(r->rowBytes) * y;
    // The background fills the whole row before the picture's part is laid over it.
    std::memcpy(dst, bgRow.data(), bgRow.size());
    std::memcpy(dst + 4 * at, image->data + size_t(image->rowBytes) * y, size_t(image->width) * 4);
  }
  *out = r;
  return 1;
}

int8_t ClipImage(const tagPDImage* image, tagPDImage** out, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
  if (!img::RecordOk(image) || !SlotOk(out)) return -3;
  // With nothing to cut this is a success that makes no record: the slot stays null, and a caller
  // must go on with its own image.
  if (left <= 0 && top <= 0 && right <= 0 && bottom <= 0) return 1;
  const int64_t l = std::max(left, 0), t = std::max(top, 0), rr = std::max(right, 0), b = std::max(bottom, 0);
  // Computed in 64 bits, so large margins give a negative size, which is refused, instead of
  // wrapping round.
  const int64_t W = int64_t(image->width) - l - rr, H = int64_t(image->height) - t - b;
  if (W < 1 || H < 1) return -3;
  tagPDImage* r = img::NewRecord(uint64_t(W), uint64_t(H));
  if (r == nullptr) return -1;
  for (int64_t k = 0; k < H; ++k) {
    // The top of the picture is the last stored row, so the top margin comes off the end of the
    // data. With height 10, top 2 and bottom 3, source rows 7 down to 3 go to result rows 4 down
    // to 0.
    const uint8_t* s = image->data + size_t(image->rowBytes) * size_t(int64_t(image->height) - 1 - t - k) + 4 * l;
    std::memcpy(r->data + size_t(r->rowBytes) * size_t(H - 1 - k), s, size_t(W) * 4);
  }
  *out = r;
  return 1;
}

int8_t ZoomMonoBitmap(uint32_t width, uint32_t height, const uint8_t* mask, uint32_t newWidth, uint32_t newHeight,
                      uint8_t** out) {
  if (mask == nullptr || out == nullptr || *out != nullptr) return -3;
  if (width == 0 || height == 0 || newWidth == 0 || newHeight == 0) return -3;
  const uint64_t inRow = MaskRowBytes(width), outRow = MaskRowBytes(newWidth);
  // The cleared block leaves the unused bits at the end of each mask row at 0.
  uint8_t* m = static_cast<uint8_t*>(img::Alloc0(outRow * newHeight));
  if (m == nullptr) return -1;
  const int64_t sx = FullStep(width, newWidth), sy = FullStep(height, newHeight);
  for (uint32_t i = 0; i < newHeight; ++i) {
    const uint64_t y = std::min<uint64_t>(uint64_t((i * sy) >> 15), height - 1);
    for (uint32_t j = 0; j < newWidth; ++j) {
      const uint64_t x = std::min<uint64_t>(uint64_t((j * sx) >> 15), width - 1);
      SetBit(m, outRow, j, i, Bit(mask, inRow, x, y));
    }
  }
  *out = m;
  return 1;
}

int8_t RotateMonoBitmap(uint32_t width, uint32_t height, const uint8_t* mask, float degrees, uint32_t* outWidth,
                        uint32_t* outHeight, uint8_t** out, uint8_t fill) {
  if (mask == nullptr || out == nullptr || *out != nullptr || outWidth == nullptr || outHeight == nullptr) return -3;
  if (width == 0 || height == 0) return -3;
  const double a = double(degrees) * kDegree;
  const float s = float(std::sin(a)), c = float(std::cos(a));
  uint64_t W, H;
  RotatedSize(width, height, s, c, &W, &H);
  *outWidth = uint32_t(std::min<uint64_t>(W, UINT32_MAX));
  *outHeight = uint32_t(std::min<uint64_t>(H, UINT32_MAX));
  // The output sizes have been written by now, so they hold the zero side when this is refused.
  if (W == 0 || H == 0) return -3;  // nothing of the mask is left
  const uint64_t inRow = MaskRowBytes(width), outRow = MaskRowBytes(W);
  if (outRow * H >= (uint64_t(1) << 31)) return -1;
  uint8_t* m = static_cast<uint8_t*>(img::Alloc(outRow * H));
  if (m == nullptr) return -1;
  // fill is a whole byte, not one pixel: 0 clears the background and 0xFF sets it, padding bits
  // included.
  std::memset(m, fill, size_t(outRow * H));
  RotateWalk(width, height, W, H, s, c, [&](uint64_t i, uint64_t j, uint64_t sx, uint64_t sy, bool inside) {
    // Outside pixels are left alone and keep the fill.
    if (inside) SetBit(m, outRow, i, j, Bit(mask, inRow, sx, sy));
  });
  *out = m;
  return 1;
}

}  // extern "C"
