// A context that draws into its own bitmap. By default its origin is at the
// bottom left with y up (what drawing code written for the system expects);
// window backends ask for a top-left origin. Pixels come out as an Image in
// R,G,B,A order.
#pragma once

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/retained.h"

#include <cstdint>
#include <span>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::gfx {

class BitmapContext : public CairoContext {
 public:
  enum class Origin { kBottomLeft, kTopLeft };

  // Transparent to start. Sides outside 1..Image::kMaxSide are clamped to
  // that range.
  BitmapContext(int width, int height, Origin origin = Origin::kBottomLeft);
  ~BitmapContext() override;
  // The memory of large bitmaps gone is kept for the next of the same size
  // (eight at most, of 64 MiB together); this gives it back to the system.
  static void ReleaseSpareMemory();

  int width() const { return width_; }
  int height() const { return height_; }
  // A copy of the pixels drawn so far.
  Image ToImage() const;
  // The pixels as they are held: colour premultiplied by alpha, R, G, B, A
  // bytes, rows of width x 4 bytes from the top.
  std::vector<uint8_t> PremultipliedRgba() const;
  // An image of the pixels drawn so far (one copy, no conversion).
  RetainedImage Snapshot() const;
  // The pixels as held, without a copy: one native word 0xAARRGGBB a
  // pixel, colour premultiplied, rows words_per_row() apart from the top.
  // Drawing so far is flushed first; valid while the context lives and
  // until it draws again.
  const uint32_t* Words() const;
  size_t words_per_row() const;
  // Its surface, for code that works on the pixels itself; such code
  // notes what it changes with NoteDrawn.
  cairo_surface_t* surface() const { return surface_; }

  // A record of the device pixels drawn since the last mark: each drawing
  // call adds its bounds within the clip (what a call leaves unchanged may
  // be in it, nothing it changed is left out). The record is bookkeeping,
  // not content, so a reader marks it through a const view. Each mark has
  // a number of its own across all contexts, so a reader that kept the
  // number can tell whether anyone else marked since (or whether this is
  // another context at the same address).
  std::span<const PixelBox> DrawnSinceMark() const { return drawn_.boxes(); }
  uint64_t MarkDrawn() const;
  uint64_t mark() const { return mark_; }
  void NoteDrawn(const PixelBox& box) const;
  // The words of box, device pixels, for code that sets every one of them
  // to an opaque pixel itself where drawing an opaque image exactly over box
  // would copy it there: box inside the bitmap and wholly inside the clip,
  // the context drawing plainly (no alpha, shadow or other operator). Null
  // when it would not be a copy. Rows are stride words apart; when written,
  // WroteOpaque(box).
  uint32_t* OpaqueTarget(const PixelBox& box, size_t& stride);
  void WroteOpaque(const PixelBox& box);
  // Copies the pixels of the boxes (clipped to both) from a context of the
  // same size; false, copying nothing, for another size.
  bool CopyPixels(const BitmapContext& from, std::span<const PixelBox> boxes);

 private:
  BitmapContext(cairo_surface_t* surface, int width, int height, Origin origin);
  cairo_surface_t* surface_;
  mutable DrawnBoxes drawn_;
  mutable uint64_t mark_ = 0;
  int width_;
  int height_;
};

}  // namespace platform::gfx
