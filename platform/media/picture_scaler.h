// Scales decoded movie pictures into packed RGB24 rows (red, green, blue;
// rows padded to 4 bytes, top row first) of a fixed output size, into a
// buffer the caller owns. The scaling context is kept between pictures
// and made again only when a size changes, so scaling allocates nothing
// once the widest picture has been seen.
// One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/movie.h"

struct SwsContext;

namespace platform::media {

// Bytes in one padded RGB24 row of width pixels.
constexpr size_t Rgb24RowBytes(int width) { return (size_t(width) * 24 + 31) / 32 * 4; }

class PictureScaler {
 public:
  PictureScaler() = default;
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // False (dst untouched) for an empty picture, a size of 0 or an output
  // that does not fit in dst_size bytes.
  bool Scale(const MoviePicture& picture, int out_width, int out_height, uint8_t* dst, size_t dst_size);

 private:
  static constexpr size_t kRowPadWords = 16;
  SwsContext* context_ = nullptr;
  std::vector<uint32_t> last_row_;  // the picture's last row, padded
};

}  // namespace platform::media
