// Draws the three pieces of the video plug-in's name tag into a folder at
// build time: the strip behind a camera user's name is a left cap (4 x 20),
// a middle stretched to the name's width (drawn 1 x 20) and a right cap
// (4 x 20), dark grey with the caps' outer corners rounded off (radius 4).
//   videotag_art OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/gfx/image.h"

namespace {

using Pixel = platform::gfx::Image::Pixel;

constexpr int kCap = 4, kHeight = 20;
constexpr Pixel kStrip{48, 48, 48, 255};

// Whether pixel (x, y) of a left cap lies inside the strip's rounded end.
bool InLeftCap(int x, int y) {
  const double cx = x + 0.5, cy = y + 0.5;
  if (cy < kCap) return std::hypot(cx - kCap, cy - kCap) <= kCap;
  if (cy > kHeight - kCap) return std::hypot(cx - kCap, cy - (kHeight - kCap)) <= kCap;
  return true;
}

bool Write(const platform::gfx::Image& img, const std::string& path) {
  if (img.WritePngFile(path)) return true;
  std::fprintf(stderr, "videotag_art: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: videotag_art OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  platform::gfx::Image left(kCap, kHeight), middle(1, kHeight), right(kCap, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    middle.SetPixel(0, y, kStrip);
    for (int x = 0; x < kCap; ++x) {
      if (!InLeftCap(x, y)) continue;
      left.SetPixel(x, y, kStrip);
      right.SetPixel(kCap - 1 - x, y, kStrip);
    }
  }
  const bool ok = Write(left, out + "name_tag_strip_normal_left.png") &&
                  Write(middle, out + "name_tag_strip_normal_middle.png") &&
                  Write(right, out + "name_tag_strip_normal_right.png");
  return ok ? 0 : 1;
}
