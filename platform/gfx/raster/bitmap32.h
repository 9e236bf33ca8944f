// A 32-bit off-screen image for raster operations: rows from the top, each
// pixel one native word 0xFFRRGGBB (red in bits 16-23, blue in 0-7; the top
// byte is always 0xFF, so the image is opaque). That is pixman's x8r8g8b8
// and cairo's RGB24, so the image paints without conversion.
//
// Blit3 and Fill2 apply raster operations on every bit of the colour:
// the area is the destination rectangle within the image and the clip;
// source pixels come from the same place offset into the source image
// (the part outside the source is not touched); the pattern cell is tiled
// from its origin in destination pixels. Source and destination may be the
// same image, overlapping.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/retained.h"
#include "platform/gfx/raster/region.h"

namespace platform::gfx::raster {

class Bitmap32 {
 public:
  static constexpr uint32_t kOpaque = 0xFF000000u;

  Bitmap32() = default;
  // Black; sides outside 1..Image::kMaxSide or more than Image::kMaxPixels
  // pixels give an empty bitmap.
  Bitmap32(int width, int height);
  // The same, every pixel rgb.
  Bitmap32(int width, int height, uint32_t rgb);
  Bitmap32(Bitmap32&&) noexcept;
  Bitmap32& operator=(Bitmap32&&) noexcept;
  Bitmap32(const Bitmap32&) = delete;
  Bitmap32& operator=(const Bitmap32&) = delete;
  ~Bitmap32();
  Bitmap32 Copy() const;

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0; }
  IntRect bounds() const { return {0, 0, width_, height_}; }
  uint32_t* Row(int y) { return words_.data() + size_t(y) * size_t(width_); }
  const uint32_t* Row(int y) const { return words_.data() + size_t(y) * size_t(width_); }
  // Outside the image: 0 (and writes do nothing).
  uint32_t At(int x, int y) const;
  void Set(int x, int y, uint32_t rgb);

  // An Image's colour (alpha dropped, as drawn over black) and back.
  static Bitmap32 FromImage(const Image& image);
  Image ToImage() const;
  // The pixels as they are now, ready to paint on any Context.
  RetainedImage Snapshot() const;
  // A context that draws straight into these pixels, origin at the top
  // left, y down. The bitmap must outlive it. Painting over (the default
  // blend mode) keeps the bitmap opaque; raster operations keep it so
  // whatever they do.
  std::unique_ptr<Context> NewContext();
  // The pixels, shared with pixman (pixman_image_t*); for the layer.
  void* pixman_image() const { return image_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> words_;
  void* image_ = nullptr;  // pixman_image_t over words_
};

struct Rop3Operands {
  const Bitmap32* source = nullptr;
  int source_x = 0, source_y = 0;  // source pixel for the rectangle's top left
  const Bitmap32* pattern = nullptr;
  int pattern_x = 0, pattern_y = 0;  // destination pixel where the cell's (0, 0) falls
};

// Applies the three-operand code over rect (within clip when given). A code
// that reads a missing source or pattern reads zeros for it.
void Blit3(Bitmap32& dest, const IntRect& rect, uint8_t rop3, const Rop3Operands& operands,
           const Region* clip = nullptr);
// Applies a two-operand code with a pen colour over an area.
void Fill2(Bitmap32& dest, const Region& area, int rop2, uint32_t pen);

}  // namespace platform::gfx::raster
