// A picture kept in cairo's own word order (native-endian 0xAARRGGBB,
// premultiplied), written in place once per picture and drawn through
// image() without converting or copying. The pixels are shared with every
// RetainedImage taken from it, so whoever writes the next picture must keep
// drawers out (the render views hold their drawing lock for both).
#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/retained.h"

namespace platform::gfx {

class NativeImage {
 public:
  // New pixels (transparent) only when the size changes; false, keeping
  // the old picture, for sides outside 1..Image::kMaxSide or when no
  // memory could be had. Opaque pixels (black) ignore the alpha written
  // and are drawn as a copy, without blending; a change of it is a change
  // of pixels too.
  bool Reset(int width, int height, bool opaque = false);

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  bool empty() const { return image_.empty(); }
  // Rows from the top, stride() bytes apart; null when empty.
  uint8_t* data();
  const uint8_t* data() const;
  size_t stride() const;
  // After writing: the next drawing sees the new pixels.
  void MarkDirty();
  const RetainedImage& image() const { return image_; }
  // A context drawing straight into the pixels, top-left origin, y down;
  // null when empty. Valid while the size stays; delete it (or flush it)
  // before the pixels are drawn elsewhere.
  std::unique_ptr<CairoContext> NewContext();

 private:
  RetainedImage image_;
  bool opaque_ = false;
};

}  // namespace platform::gfx
