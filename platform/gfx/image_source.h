// An encoded image file held in memory, read frame by frame: PNG and JPEG
// hold one frame; a GIF holds each of its images, composed on its logical
// screen as a viewer shows them (earlier frames stay unless their disposal
// clears them), with the delay each frame asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gfx/image.h"

namespace platform::gfx {

class ImageSource {
 public:
  // Nullopt when the data is no format the layer reads or its sides are
  // refused (see Image::Sniff). A GIF's frames are read here, up to
  // Image::kMaxPixels pixels of frame data in all; a frame that cannot be
  // read ends the list, and so does max_frames.
  static std::optional<ImageSource> FromData(std::span<const uint8_t> data, size_t max_frames = SIZE_MAX);

  Image::Format format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int FrameCount() const;
  // The frame at index (from 0), or nullopt outside 0..FrameCount()-1 or
  // when it does not decode.
  std::optional<Image> Frame(int index) const;
  // The delay in seconds a GIF frame gives before the next, as stored
  // (0 stays 0); 0 for other formats and indexes outside the frames.
  double FrameDelay(int index) const;

  struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int disposal = 0;      // 2: cleared after showing, 3: the screen restored
    int transparent = -1;  // palette index shown as transparent
    int delay = 0;         // hundredths of a second
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> indexes;   // width x height, rows from the top
  };

 private:
  ImageSource() = default;
  Image::Format format_ = Image::Format::kUnknown;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> data_;   // PNG and JPEG: the file
  std::vector<GifFrame> frames_;  // GIF
};

}  // namespace platform::gfx
