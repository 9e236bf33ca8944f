#include "platform/media/picture_scaler.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

PictureScaler::~PictureScaler() { sws_freeContext(context_); }

bool PictureScaler::Scale(const MoviePicture& picture, int out_width, int out_height, uint8_t* dst,
                          size_t dst_size) {
  if (picture.width <= 0 || picture.height <= 0 || out_width <= 0 || out_height <= 0 || dst == nullptr) return false;
  if (picture.words.size() < size_t(picture.width) * size_t(picture.height)) return false;
  const size_t row_bytes = Rgb24RowBytes(out_width);
  if (row_bytes * size_t(out_height) > dst_size) return false;
  // Native 0xAARRGGBB words are FFmpeg's RGB32 on either byte order.
  context_ = sws_getCachedContext(context_, picture.width, picture.height, AV_PIX_FMT_RGB32, out_width, out_height,
                                  AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (context_ == nullptr) return false;
  // The scaler's row readers load a few pixels past a row's end; within
  // the picture that is the next row, but past the last row it may be an
  // unmapped page. The last row is scaled from a padded copy.
  const size_t width = size_t(picture.width);
  // The padding repeats the row's last pixel: for an odd width the colour
  // of the right edge is read from the pixel after it.
  const auto row = picture.words.begin() + std::ptrdiff_t(width * size_t(picture.height - 1));
  last_row_.assign(row, row + std::ptrdiff_t(width));
  last_row_.resize(width + kRowPadWords, row[std::ptrdiff_t(width) - 1]);
  const int src_stride[4] = {picture.width * 4, 0, 0, 0};
  uint8_t* out[4] = {dst, nullptr, nullptr, nullptr};
  const int out_stride[4] = {int(row_bytes), 0, 0, 0};
  int lines = 0;
  if (picture.height > 1) {
    const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(picture.words.data()), nullptr, nullptr, nullptr};
    lines += sws_scale(context_, src, src_stride, 0, picture.height - 1, out, out_stride);
  }
  const uint8_t* last[4] = {reinterpret_cast<const uint8_t*>(last_row_.data()), nullptr, nullptr, nullptr};
  lines += sws_scale(context_, last, src_stride, picture.height - 1, 1, out, out_stride);
  return lines == out_height;
}

}  // namespace platform::media
