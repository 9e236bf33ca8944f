#include "platform/media/picture_scaler.h"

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
  const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(picture.words.data()), nullptr, nullptr, nullptr};
  const int src_stride[4] = {picture.width * 4, 0, 0, 0};
  uint8_t* out[4] = {dst, nullptr, nullptr, nullptr};
  const int out_stride[4] = {int(row_bytes), 0, 0, 0};
  return sws_scale(context_, src, src_stride, 0, picture.height, out, out_stride) == out_height;
}

}  // namespace platform::media
