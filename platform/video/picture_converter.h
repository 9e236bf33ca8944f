// Turns decoded pictures (packed RGB24, R first with rows padded to four
// bytes, or packed YUY2 in BT.601 studio range) into one reused picture in
// cairo's own word order, drawn from there without a second conversion.
// A picture whose sides or length do not fit is refused and the previous
// picture stays. Not locked: one thread converts and reads at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gfx/native_image.h"

namespace platform::video {

enum class PictureFormat { kRgb24, kYuy2 };

class PictureConverter {
 public:
  // Larger sides are refused whatever the data.
  static constexpr int kMaxSide = 8192;

  // Bytes a picture needs; 0 for a side outside 1..kMaxSide.
  static size_t NeededLength(PictureFormat format, int width, int height);

  // False, leaving the previous picture, for bad sides or too few bytes.
  bool Convert(PictureFormat format, std::span<const uint8_t> data, int width, int height);

  int width() const { return image_.width(); }
  int height() const { return image_.height(); }
  size_t stride() const { return image_.stride(); }
  bool empty() const { return image_.empty(); }
  // Rows from the top, stride() bytes apart; opaque.
  std::span<const uint8_t> pixels() const {
    return {image_.data(), image_.stride() * size_t(image_.height())};
  }
  const platform::gfx::NativeImage& image() const { return image_; }

 private:
  platform::gfx::NativeImage image_;
};

}  // namespace platform::video
