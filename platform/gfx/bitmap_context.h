// A context that draws into its own bitmap. By default its origin is at the
// bottom left with y up (what drawing code written for the system expects);
// window backends ask for a top-left origin. Pixels come out as an Image in
// R,G,B,A order.
#pragma once

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/image.h"
#include "platform/gfx/retained.h"

#include <cstdint>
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
  cairo_surface_t* surface() const { return surface_; }

 private:
  BitmapContext(cairo_surface_t* surface, int width, int height, Origin origin);
  cairo_surface_t* surface_;
  int width_;
  int height_;
};

}  // namespace platform::gfx
