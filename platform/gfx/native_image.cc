/*
 * Holds one image surface that callers fill by hand or draw on through a context. Reset() comes
 * first: until it has once succeeded, data() and NewContext() return null and stride() is 0.
 * Writing by hand then runs from data() to MarkDirty().
 */
#include "platform/gfx/native_image.h"

#include "platform/gfx/retained_impl.h"

namespace platform::gfx {

bool NativeImage::Reset(int width, int height, bool opaque) {
  if (width < 1 || height < 1 || width > Image::kMaxSide || height > Image::kMaxSide) return false;
  // The old pixels stay as they are here, not cleared, so a writer must cover the whole picture.
  if (!image_.empty() && width == image_.width() && height == image_.height() && opaque == opaque_) return true;
  // New pixels only on a change of size: a stream of pictures reuses them.
  RetainedImage fresh = opaque ? RetainedImage::Opaque(width, height) : RetainedImage::Blank(width, height);
  if (fresh.empty()) return false;
  image_ = std::move(fresh);
  opaque_ = opaque;
  return true;
}

uint8_t* NativeImage::data() {
  if (image_.empty()) return nullptr;
  cairo_surface_t* s = image_.impl()->surface;
  // Finishes pending cairo drawing, which could otherwise land on top of bytes written by hand.
  cairo_surface_flush(s);
  return cairo_image_surface_get_data(s);
}

const uint8_t* NativeImage::data() const {
  return image_.empty() ? nullptr : cairo_image_surface_get_data(image_.impl()->surface);
}

size_t NativeImage::stride() const {
  return image_.empty() ? 0 : size_t(cairo_image_surface_get_stride(image_.impl()->surface));
}

std::unique_ptr<CairoContext> NativeImage::NewContext() {
  if (image_.empty()) return nullptr;
  cairo_t* cr = cairo_create(image_.impl()->surface);
  auto context = std::make_unique<CairoContext>(cr);
  // Drops the reference cairo_create gave; the context must hold its own.
  cairo_destroy(cr);
  return context;
}

void NativeImage::MarkDirty() {
  if (!image_.empty()) cairo_surface_mark_dirty(image_.impl()->surface);
}

}  // namespace platform::gfx
