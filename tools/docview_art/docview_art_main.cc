// Draws the document viewer's pictures into a folder at build time, so none
// is kept in the repository: the 400 x 180 "not supported media" panel shown
// over a page whose embedded object cannot be played (a light panel with a
// grey rim and a red no-entry sign across a film frame).
//   docview_art OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/gfx/image.h"

namespace {

using Pixel = platform::gfx::Image::Pixel;

platform::gfx::Image NotSupportedMedia() {
  const int w = 400, h = 180;
  platform::gfx::Image img(w, h);
  const Pixel panel{236, 236, 236, 255}, rim{150, 150, 150, 255}, film{90, 90, 90, 255},
      sign{200, 30, 30, 255};
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      Pixel p = edge ? rim : panel;
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
      // The film frame: a dark box with a row of holes top and bottom.
      if (std::abs(dx) < 50 && std::abs(dy) < 36) {
        const bool hole = std::abs(dy) > 26 && std::abs(dy) < 32 && int(dx + 50) % 12 < 6;
        p = hole ? panel : film;
      }
      // The sign: a ring and the bar from its top left to its bottom right.
      if ((d < 66 && d > 54) || (d <= 54 && std::abs(dx - dy) < 8.5)) p = sign;
      img.SetPixel(x, y, p);
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: docview_art OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/PD_NotSuportMedia.png";
  if (!NotSupportedMedia().WritePngFile(path)) {
    std::fprintf(stderr, "docview_art: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
