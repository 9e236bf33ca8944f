// Turns decoded pictures (packed RGB24, R first with rows padded to four
// bytes, or packed YUY2 in BT.601 studio range) into one reused picture of
// native-endian ARGB32 words, the order cairo paints without converting.
// A picture whose sides or length do not fit is refused and the previous
// picture stays. Not locked: one thread converts and reads at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

  int width() const { return width_; }
  int height() const { return height_; }
  size_t stride() const { return size_t(width_) * 4; }
  bool empty() const { return width_ == 0; }
  // Rows from the top; opaque.
  std::span<const uint8_t> pixels() const { return pixels_; }
  std::span<uint8_t> mutable_pixels() { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace platform::video
