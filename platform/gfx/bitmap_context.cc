#include "platform/gfx/bitmap_context.h"

#include <cairo.h>

#include <algorithm>

#include "platform/gfx/cairo_pixels.h"
#include "platform/gfx/retained_impl.h"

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

std::vector<uint8_t> BitmapContext::PremultipliedRgba() const {
  cairo_surface_flush(surface_);
  const auto* data = cairo_image_surface_get_data(surface_);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface_));
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  size_t o = 0;
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t w = row[x];
      out[o++] = static_cast<uint8_t>(w >> 16);
      out[o++] = static_cast<uint8_t>(w >> 8);
      out[o++] = static_cast<uint8_t>(w);
      out[o++] = static_cast<uint8_t>(w >> 24);
    }
  }
  return out;
}

const uint32_t* BitmapContext::Words() const {
  cairo_surface_flush(surface_);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
}

size_t BitmapContext::words_per_row() const {
  return static_cast<size_t>(cairo_image_surface_get_stride(surface_)) / 4;
}

RetainedImage BitmapContext::Snapshot() const {
  cairo_surface_flush(surface_);
  const auto* words = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
  return RetainedImage::FromWords(words, width_, height_,
                                  static_cast<size_t>(cairo_image_surface_get_stride(surface_)) / 4);
}

RetainedImage RetainedImage::ViewOf(const BitmapContext& bitmap) {
  RetainedImage r;
  cairo_surface_t* s = bitmap.surface();
  if (s == nullptr || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return r;
  cairo_surface_flush(s);
  auto impl = std::make_shared<Impl>();
  impl->surface = cairo_surface_reference(s);
  r.impl_ = std::move(impl);
  r.width_ = bitmap.width();
  r.height_ = bitmap.height();
  return r;
}

}  // namespace platform::gfx
