// Pixel comparison of two pictures for tests: each channel may differ by a
// small amount, and a small share of pixels may differ by more (edges that
// anti-aliasing lands a pixel apart). The first pixel beyond the tolerance
// is named, and on failure both pictures can be kept as PNG files for a
// person to look at.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"

namespace qvxtesting {

struct ImageTolerance {
  int channel = 16;               // largest difference of R, G, B or A taken as equal
  double differing_share = 0.002;  // pixels beyond it, as a share of all
};

struct ImageDiff {
  bool same_size = false;
  int64_t differing = 0;  // pixels beyond the channel tolerance
  int64_t pixels = 0;
  int first_x = -1, first_y = -1;  // the first of them in row order
  platform::gfx::Image::Pixel actual, expected;
  // Within tolerance (and of the same size).
  bool Matches(const ImageTolerance& tolerance) const;
  // One line: the sizes, or the count and the first differing pixel.
  std::string Describe() const;
};

ImageDiff CompareImages(const platform::gfx::Image& actual, const platform::gfx::Image& expected,
                        int channelTolerance);

// The part of image inside r (whole pixels; r is clipped to the image).
platform::gfx::Image CropImage(const platform::gfx::Image& image, const platform::gfx::Rect& r);

// Compares, and when the pictures differ beyond tolerance writes
// NAME.actual.png and NAME.expected.png into the working folder (the
// test's build folder under ctest). Empty when they match; otherwise the
// description and where the files went.
std::string SameImageOrExplain(const platform::gfx::Image& actual, const platform::gfx::Image& expected,
                               const std::string& name, const ImageTolerance& tolerance = {});

}  // namespace qvxtesting
