/*
 * Keeps a bitmap as one vector of 32-bit words, with a pixman image and cairo contexts working on
 * that same buffer, and combines bitmaps by raster operations. The buffer must therefore stay
 * where it is while either wrapper is in use. Blit3 first cuts the area to what can be written and
 * read, then prepares source and pattern rows, and lastly runs the row function over each
 * rectangle left. Fill2 is the same path with a one-pixel pattern.
 */
#include "platform/gfx/raster/bitmap32.h"

#include <pixman.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/raster/rop.h"

namespace platform::gfx::raster {

namespace {

// The image refers to the words without copying or owning them. The stride is in bytes, hence w *
// 4.
pixman_image_t* Wrap(std::vector<uint32_t>& words, int w, int h) {
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, words.data(), w * 4);
}

// Floor modulo for tiling.
int Mod(int64_t a, int n) {
  // The % operator keeps the sign of a: -1 with n = 8 gives -1, which becomes 7.
  const int64_t m = a % n;
  return int(m < 0 ? m + n : m);
}

}  // namespace

Bitmap32::Bitmap32(int width, int height) : Bitmap32(width, height, 0) {}

Bitmap32::Bitmap32(int width, int height, uint32_t rgb) {
  // A refused size returns before any storage or pixman image is made. The product is taken in 64
  // bits so that it cannot wrap past the limit.
  if (width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide ||
      uint64_t(width) * uint64_t(height) > Image::kMaxPixels)
    return;
  width_ = width;
  height_ = height;
  words_.assign(size_t(width) * size_t(height), rgb | kOpaque);
  image_ = Wrap(words_, width, height);
}

// Moving the vector hands over its heap buffer unchanged, so the pixman image still points at the
// right words.
Bitmap32::Bitmap32(Bitmap32&& o) noexcept
    : width_(o.width_), height_(o.height_), words_(std::move(o.words_)), image_(o.image_) {
  o.width_ = o.height_ = 0;
  o.image_ = nullptr;
  o.words_.clear();
}

Bitmap32& Bitmap32::operator=(Bitmap32&& o) noexcept {
  if (this != &o) {
    // The old image is released before the words it refers to are replaced.
    if (image_) pixman_image_unref(static_cast<pixman_image_t*>(image_));
    width_ = o.width_, height_ = o.height_;
    words_ = std::move(o.words_);
    image_ = o.image_;
    o.width_ = o.height_ = 0;
    o.image_ = nullptr;
    o.words_.clear();
  }
  return *this;
}

Bitmap32::~Bitmap32() {
  if (image_) pixman_image_unref(static_cast<pixman_image_t*>(image_));
}

Bitmap32 Bitmap32::Copy() const {
  Bitmap32 b(width_, height_);
  std::copy(words_.begin(), words_.end(), b.words_.begin());  // pixman keeps b's buffer
  return b;
}

uint32_t Bitmap32::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Row(y)[x];
}

void Bitmap32::Set(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Row(y)[x] = rgb | kOpaque;
}

Bitmap32 Bitmap32::FromImage(const Image& image) {
  Bitmap32 b(image.width(), image.height());
  if (b.empty()) return b;
  const uint8_t* in = image.pixels().data();
  // The fourth byte of each pixel is ignored: alpha is dropped, not blended.
  for (size_t i = 0; i < b.words_.size(); ++i, in += 4)
    b.words_[i] = kOpaque | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
  return b;
}

Image Bitmap32::ToImage() const {
  Image img(width_, height_);
  if (img.empty()) return img;
  static_assert(std::endian::native == std::endian::little, "pixels are swapped as little-endian words");
  uint8_t* out = img.pixels().data();
  // The word 0xFF112233 becomes 0xFF332211, which lies in memory as 11 22 33 FF.
  for (uint32_t w : words_) {
    // Bytes R, G, B, 255 in memory; a whole word a pixel.
    const uint32_t rgba = 0xFF000000u | (w & 0x0000FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
    std::memcpy(out, &rgba, 4);
    out += 4;
  }
  return img;
}

namespace {

// A cairo context over the bitmap's words, which are ARGB32 as they stand.
class WordsContext : public CairoContext {
 public:
  explicit WordsContext(cairo_surface_t* s)
      : CairoContext(cairo_pixels::OwnedCairo(s).cr), surface_(s) {}
  ~WordsContext() override {
    // Makes pending drawing reach the bitmap's words before the surface reference is dropped.
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }

 private:
  cairo_surface_t* surface_;
};

}  // namespace

// The context draws straight into the words, so the bitmap and its buffer must outlive it.
std::unique_ptr<Context> Bitmap32::NewContext() {
  if (empty()) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(words_.data()), CAIRO_FORMAT_ARGB32, width_, height_,
      width_ * 4);
  return std::make_unique<WordsContext>(s);
}

RetainedImage Bitmap32::Snapshot() const {
  return RetainedImage::FromWords(words_.data(), width_, height_, size_t(width_));
}

// An operand the code needs but that is null or empty reads as zeros. A source that is present
// also limits the area to its own pixels, while a pattern repeats without end.
void Blit3(Bitmap32& dest, const IntRect& rect, uint8_t rop3, const Rop3Operands& ops,
           const Region* clip) {
  if (dest.empty()) return;
  const bool use_s = Rop3UsesSource(rop3), use_p = Rop3UsesPattern(rop3);
  // A source the code does not read is dropped here, so it neither cuts the area nor causes a
  // copy.
  const Bitmap32* src = use_s && ops.source && !ops.source->empty() ? ops.source : nullptr;
  const Bitmap32* pat = use_p && ops.pattern && !ops.pattern->empty() ? ops.pattern : nullptr;

  Region area(rect);
  area.Intersect(Region(dest.bounds()));
  if (clip) area.Intersect(*clip);
  // Added to a destination position, these give the source position: with rect.x 10 and source_x
  // 3, dx is -7 and column 12 reads source column 5.
  const int64_t dx = int64_t(ops.source_x) - rect.x, dy = int64_t(ops.source_y) - rect.y;
  if (src) {
    // Only where the source has pixels.
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) return;
    Region from(src->bounds());
    from.Translate(int32_t(-dx), int32_t(-dy));
    area.Intersect(from);
  }
  if (area.empty()) return;
  const IntRect box = area.Bounds();

  // The same image as source: read a copy of the part read.
  Bitmap32 copy;
  int64_t copy_x = 0, copy_y = 0;
  // Without the copy, a shift down by one row would read rows this call had already written. The
  // area is already cut to the source, so the rows copied lie inside it.
  if (src == &dest) {
    copy = Bitmap32(box.width, box.height);
    for (int y = 0; y < box.height; ++y)
      std::memcpy(copy.Row(y), dest.Row(int(box.y + dy) + y) + (box.x + dx),
                  size_t(box.width) * 4);
    src = &copy;
    copy_x = box.x, copy_y = box.y;  // copy (0, 0) is the source of box's top left
  }

  // Each pattern row tiled across the area's width: all of them once when
  // the cell is small, else the one needed for each row.
  std::vector<uint32_t> zeros;
  std::vector<uint32_t> tiled;
  const int cw = pat ? pat->width() : 0, ch = pat ? pat->height() : 0;
  // The limit is 4,194,304 words. An 8-row pattern over a width of 1920 needs 15,360 and is tiled
  // once; 4000 rows would need 7,680,000 and are tiled row by row.
  const bool all_rows = uint64_t(ch) * uint64_t(box.width) <= (uint64_t(1) << 22);
  auto tile = [&](int cell_row, uint32_t* row) {
    const uint32_t* cell = pat->Row(cell_row);
    // Cell column under the area's left edge: box.x 3, pattern_x 5 and a cell 8 wide give -2, so
    // column 6.
    int c = Mod(int64_t(box.x) - ops.pattern_x, cw);
    for (int i = 0; i < box.width; ++i) {
      row[i] = cell[c];
      if (++c == cw) c = 0;
    }
  };
  if (pat) {
    tiled.resize((all_rows ? size_t(ch) : 1) * size_t(box.width));
    if (all_rows)
      for (int r = 0; r < ch; ++r) tile(r, tiled.data() + size_t(r) * size_t(box.width));
  } else if (use_p) {
    zeros.assign(size_t(box.width), 0);
  }
  if (use_s && !src && zeros.empty()) zeros.assign(size_t(box.width), 0);

  const RopRow op = Rop3RowFunction(rop3);
  // A code that reads neither the source nor the destination makes the same
  // row from the same pattern row: each is made once and copied in, which
  // the C library's copy does at nearly the speed of a fill.
  const bool use_d = ((rop3 >> 1) & 0x55) != (rop3 & 0x55);
  // A pattern too large to tile whole goes the general way, since tiled then holds a single row.
  if (!use_s && !use_d && (!pat || all_rows)) {
    const int rows = pat ? ch : 1;
    std::vector<uint32_t> made(size_t(rows) * size_t(box.width));
    for (int row = 0; row < rows; ++row)
      op(made.data() + size_t(row) * size_t(box.width), nullptr,
         pat ? tiled.data() + size_t(row) * size_t(box.width) : zeros.data(), size_t(box.width),
         Bitmap32::kOpaque);
    for (const IntRect& r : area.Rects()) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        const int row = pat ? Mod(int64_t(y) - ops.pattern_y, ch) : 0;
        // Made rows begin at box.x, so a rectangle further right starts r.x - box.x words in.
        std::memcpy(dest.Row(y) + r.x, made.data() + size_t(row) * size_t(box.width) + (r.x - box.x),
                    size_t(r.width) * 4);
      }
    }
    return;
  }
  for (const IntRect& r : area.Rects()) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      uint32_t* d = dest.Row(y) + r.x;
      const uint32_t* s = nullptr;
      if (src == &copy)
        s = copy.Row(int(y - copy_y)) + (r.x - copy_x);
      else if (src)
        s = src->Row(int(y + dy)) + (r.x + dx);
      else if (use_s)
        s = zeros.data();
      const uint32_t* p = nullptr;
      if (pat) {
        const int cell_row = Mod(int64_t(y) - ops.pattern_y, ch);
        if (all_rows) {
          p = tiled.data() + size_t(cell_row) * size_t(box.width) + (r.x - box.x);
        } else {
          // The single row buffer is refilled for each destination row, just before it is used.
          tile(cell_row, tiled.data());
          p = tiled.data() + (r.x - box.x);
        }
      } else if (use_p)
        p = zeros.data();
      op(d, s, p, size_t(r.width), Bitmap32::kOpaque);
    }
  }
}

void Fill2(Bitmap32& dest, const Region& area, int rop2, uint32_t pen) {
  Bitmap32 cell(1, 1);
  cell.Set(0, 0, pen);
  const IntRect all = area.Bounds();
  // The bounds serve as the rectangle and the region itself as the clip, so gaps inside the region
  // stay untouched. With a 1 by 1 cell the pattern origin makes no difference.
  Blit3(dest, all, Rop2ToRop3(rop2), {nullptr, 0, 0, &cell, 0, 0}, &area);
}

}  // namespace platform::gfx::raster
