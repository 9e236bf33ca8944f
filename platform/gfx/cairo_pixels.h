// Conversions between Image (R,G,B,A bytes) and cairo image surfaces
// (native-endian ARGB32 words, i.e. B,G,R,A bytes on little-endian). For
// the layer's own backends; nothing outside platform/ includes cairo.
#pragma once

#include <cairo.h>

#include "platform/gfx/image.h"

namespace platform::gfx::cairo_pixels {

// A new ARGB32 surface holding the image (null for an empty image or when
// cairo fails). The caller destroys it.
cairo_surface_t* SurfaceFromImage(const Image& image);
// The surface's pixels as an Image; empty for a surface that is not ARGB32
// or RGB24 or is in an error state.
Image ImageFromSurface(cairo_surface_t* surface);

// A cairo_t for the length of a constructor call: CairoContext takes its
// own reference, this one goes with the temporary.
class OwnedCairo {
 public:
  explicit OwnedCairo(cairo_surface_t* s) : cr(cairo_create(s)) {}
  ~OwnedCairo() { cairo_destroy(cr); }
  OwnedCairo(const OwnedCairo&) = delete;
  OwnedCairo& operator=(const OwnedCairo&) = delete;
  cairo_t* cr;
};

}  // namespace platform::gfx::cairo_pixels
