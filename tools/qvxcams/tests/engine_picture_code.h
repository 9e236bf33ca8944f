// The frame code of a picture the video engine hands over for drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/gfx/image.h"
#include "tools/qvxcams/camera_scene.h"
#include "video/SvcClientEngine/vlx_video_sample.h"

namespace qvxcams_testing {

// Engine pictures are rows of B, G, R from the bottom up; any other format,
// or too few bytes, has no code.
inline std::optional<uint32_t> EnginePictureCode(const unsigned char* bytes, int length,
                                                 const video_frame_struct_& format) {
  const int w = int(format.width), h = int(format.height);
  if (format.type != VlxBGR24Flip || w <= 0 || h <= 0 || length < w * h * 3) return std::nullopt;
  platform::gfx::Image picture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = bytes + (size_t(h - 1 - y) * w + x) * 3;
      picture.SetPixel(x, y, {p[2], p[1], p[0], 255});
    }
  return qvxcams::ReadFrameCode(picture);
}

}  // namespace qvxcams_testing
