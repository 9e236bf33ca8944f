#include "platform/gfx/bitmap_context.h"

#include <cairo.h>

#include <algorithm>

#include "platform/gfx/cairo_pixels.h"

namespace platform::gfx {

namespace {

int ClampSide(int v) { return std::clamp(v, 1, Image::kMaxSide); }

cairo_surface_t* NewSurface(int w, int h) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}


}  // namespace

BitmapContext::BitmapContext(int width, int height, Origin origin)
    : BitmapContext(NewSurface(ClampSide(width), ClampSide(height)), ClampSide(width),
                    ClampSide(height), origin) {}

BitmapContext::BitmapContext(cairo_surface_t* surface, int width, int height, Origin origin)
    : CairoContext(cairo_pixels::OwnedCairo(surface).cr), surface_(surface), width_(width), height_(height) {
  if (origin == Origin::kBottomLeft) {
    cairo_translate(cairo(), 0, height);
    cairo_scale(cairo(), 1, -1);
  }
}

BitmapContext::~BitmapContext() { cairo_surface_destroy(surface_); }

Image BitmapContext::ToImage() const {
  cairo_surface_flush(surface_);
  return cairo_pixels::ImageFromSurface(surface_);
}

}  // namespace platform::gfx
