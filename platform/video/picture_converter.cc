#include "platform/video/picture_converter.h"

#include <libyuv/convert_argb.h>

namespace platform::video {
namespace {

bool SideFits(int side) { return side >= 1 && side <= PictureConverter::kMaxSide; }

size_t RowBytes(PictureFormat format, int width) {
  if (format == PictureFormat::kRgb24) return (size_t(width) * 3 + 3) & ~size_t(3);
  return (size_t(width) + 1) / 2 * 4;  // two pixels share one U and one V
}

}  // namespace

size_t PictureConverter::NeededLength(PictureFormat format, int width, int height) {
  if (!SideFits(width) || !SideFits(height)) return 0;
  return RowBytes(format, width) * size_t(height);
}

bool PictureConverter::Convert(PictureFormat format, std::span<const uint8_t> data, int width,
                               int height) {
  const size_t needed = NeededLength(format, width, height);
  if (needed == 0 || data.size() < needed) return false;
  // Both conversions fill every pixel opaque: drawn as a copy.
  if (!image_.Reset(width, height, true)) return false;
  const int src_stride = int(RowBytes(format, width));
  const int dst_stride = int(image_.stride());
  // The converter's "RAW" is R,G,B in memory, which is what arrives here.
  const int rv = format == PictureFormat::kRgb24
                     ? libyuv::RAWToARGB(data.data(), src_stride, image_.data(), dst_stride, width,
                                         height)
                     : libyuv::YUY2ToARGB(data.data(), src_stride, image_.data(), dst_stride,
                                          width, height);
  image_.MarkDirty();
  return rv == 0;
}

}  // namespace platform::video
