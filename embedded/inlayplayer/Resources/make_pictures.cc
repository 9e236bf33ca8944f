// Writes the movie strip's pictures into a folder as PNG files: simple
// shapes of our own (14 × 13 buttons, each with a greyed "_disable" form),
// the two idle backgrounds and the strip's background.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/gfx/image.h"

namespace {

using platform::gfx::Image;
using Shape = std::function<bool(int x, int y)>;

// A failure is reported on stderr and returned, not fatal, so main can go on to the remaining
// pictures.
bool Write(const std::string& folder, const std::string& name, const Image& image) {
  if (!image.WritePngFile(folder + "/" + name + ".png")) {
    std::fprintf(stderr, "make_pictures: cannot write %s\n", name.c_str());
    return false;
  }
  return true;
}

// Asks the shape about each pixel, x from 0 to w - 1 and y from 0 to h - 1; pixels it rejects stay
// as the Image constructor left them.
Image Paint(int w, int h, const Shape& shape, Image::Pixel on) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (shape(x, y)) image.SetPixel(x, y, on);
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  const Image::Pixel white{240, 240, 240, 255};
  const Image::Pixel grey{110, 110, 110, 255};
  struct Button {
    const char* name;
    Shape shape;
  };
  // Each name is also the file name's stem, and each shape is tested on a 14 × 13 grid. In
  // play_control, column 3 lights only row 6, while column 10 lights rows 3 to 9, giving a
  // triangle that points left.
  const Button buttons[] = {
      {"volume", [](int x, int y) { return (x >= 2 && x < 5 && y >= 4 && y < 9) || (x >= 5 && x < 9 && std::abs(y - 6) <= x - 4); }},
      {"play_control", [](int x, int y) { return x >= 3 && x < 11 && std::abs(y - 6) * 2 <= (x - 3); }},
      {"pause_control", [](int x, int y) { return y >= 2 && y < 11 && ((x >= 3 && x < 6) || (x >= 8 && x < 11)); }},
      {"stop_control", [](int x, int y) { return x >= 3 && x < 11 && y >= 2 && y < 10; }},
      {"property", [](int x, int y) { return (x >= 6 && x < 8 && y >= 5 && y < 11) || (x >= 6 && x < 8 && y >= 2 && y < 4); }},
      {"fullscreen", [](int x, int y) { return (x < 4 || x > 9) != (y < 4 || y > 8) ? false : (x < 4 || x > 9) && (y < 4 || y > 8) && (x == 1 || x == 12 || y == 1 || y == 11); }},
      {"userlist", [](int x, int y) { return std::hypot(x - 4, y - 4) < 2.5 || std::hypot(x - 9, y - 4) < 2.5 || (y >= 8 && y < 11 && x >= 1 && x < 13); }},
  };
  bool ok = true;
  for (const Button& b : buttons) {
    // Unlike &&, &= still evaluates its right side once ok is false, so one failed write doesn't
    // stop the later ones.
    ok &= Write(folder, b.name, Paint(14, 13, b.shape, white));
    ok &= Write(folder, std::string(b.name) + "_disable", Paint(14, 13, b.shape, grey));
  }
  // The idle picture: a film frame; the sound picture: a note.
  ok &= Write(folder, "movie_bg", Paint(120, 90, [](int x, int y) {
    const bool border = x < 10 || x >= 110;
    // Both side strips start at a multiple of 10, so one modulo test places holes 4 wide and 5
    // high in each, one per 15 rows: six a side.
    const bool hole = border && (y % 15) >= 5 && (y % 15) < 10 && (x % 10) >= 3 && (x % 10) < 7;
    return (border && !hole) || (x >= 30 && x < 90 && y >= 25 && y < 65 && (x < 32 || x >= 88 || y < 27 || y >= 63));
  }, Image::Pixel{90, 90, 90, 255}));
  ok &= Write(folder, "audiobg", Paint(120, 90, [](int x, int y) {
    // The stem's columns 57 and 58 run into the round head, which joins the two.
    return std::hypot(x - 50, y - 62) < 9 || (x >= 57 && x < 60 && y >= 20 && y < 62) || (x >= 60 && x < 75 && y >= 20 && y < 24);
  }, Image::Pixel{120, 120, 120, 255}));
  Image strip(4, 20);
  for (int y = 0; y < 20; ++y) {
    // Runs from 70 in the top row to 32 in row 19; beyond 36 rows the value would go negative and
    // wrap to a bright grey.
    const uint8_t v = static_cast<uint8_t>(70 - y * 2);
    for (int x = 0; x < 4; ++x) strip.SetPixel(x, y, Image::Pixel{v, v, v, 255});
  }
  ok &= Write(folder, "control_bg", strip);
  // Exit status 1 means at least one picture failed; 2 is kept for a missing folder argument.
  return ok ? 0 : 1;
}
