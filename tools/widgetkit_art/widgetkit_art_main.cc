// Draws the widget library's pictures into a folder at build time, so none
// is kept in the repository: the strip of 236 country flags (one simple
// three-band flag per table row, the generic flag last), the flag shown in
// place of a hidden one, the phone field's "choose" and "clear" buttons, the
// warning windows' icons and the warning strip's two 16-point icons.
//   widgetkit_art OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/gfx/image.h"

namespace {

using Pixel = platform::gfx::Image::Pixel;

constexpr int kFlags = 236, kW = 16, kH = 11;

Pixel Band(int k, int band) {
  // A fixed mix per row and band: neighbours never share all three colours.
  const unsigned h = unsigned(k) * 2654435761u + unsigned(band) * 40503u;
  return Pixel{uint8_t(40 + (h >> 8) % 200), uint8_t(40 + (h >> 16) % 200), uint8_t(40 + (h >> 24) % 200), 255};
}

void Fill(platform::gfx::Image& img, int x0, int w, int h, Pixel p) {
  for (int y = 0; y < h; ++y)
    for (int x = x0; x < x0 + w; ++x) img.SetPixel(x, y, p);
}

bool Write(const platform::gfx::Image& img, const std::string& path) {
  if (img.WritePngFile(path)) return true;
  std::fprintf(stderr, "widgetkit_art: cannot write %s\n", path.c_str());
  return false;
}

// A triangle with an exclamation mark, side pixels wide, in colour c.
platform::gfx::Image WarningSign(int side, Pixel c) {
  platform::gfx::Image img(side, side);
  const double top = side * 0.08, bottom = side * 0.92, mid = side / 2.0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double t = (y + 0.5 - top) / (bottom - top);
      if (t < 0 || t > 1) continue;
      if (std::abs(x + 0.5 - mid) > t * (side * 0.46)) continue;
      const bool mark = std::abs(x + 0.5 - mid) < side * 0.06 &&
                        ((t > 0.3 && t < 0.72) || (t > 0.8 && t < 0.92));
      img.SetPixel(x, y, mark ? Pixel{40, 40, 40, 255} : c);
    }
  return img;
}

// A shaded ball of side pixels.
platform::gfx::Image Ball(int side, Pixel c) {
  platform::gfx::Image img(side, side);
  const double r = side / 2.0 - 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0, d = std::hypot(dx, dy);
      if (d > r) continue;
      const double light = 0.6 + 0.4 * (1 - std::hypot(dx + r / 3, dy + r / 3) / (2 * r));
      img.SetPixel(x, y, Pixel{uint8_t(c.r * light), uint8_t(c.g * light), uint8_t(c.b * light), 255});
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: widgetkit_art OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  platform::gfx::Image strip(kFlags * kW, kH);
  for (int k = 0; k + 1 < kFlags; ++k)
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) strip.SetPixel(k * kW + x, y, Band(k, y * 3 / kH));
  // The generic flag: light grey in a darker frame.
  Fill(strip, (kFlags - 1) * kW, kW, kH, Pixel{120, 120, 120, 255});
  for (int y = 1; y + 1 < kH; ++y)
    for (int x = 1; x + 1 < kW; ++x) strip.SetPixel((kFlags - 1) * kW + x, y, Pixel{210, 210, 210, 255});
  platform::gfx::Image hidden(kW, kH);
  Fill(hidden, 0, kW, kH, Pixel{190, 190, 190, 255});

  // 13 x 13 buttons: a downward triangle, and a cross on a grey disc.
  platform::gfx::Image choose(13, 13), clear(13, 13);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) {
      if (y >= 4 && y <= 8 && std::abs(x - 6) <= 8 - y) choose.SetPixel(x, y, Pixel{90, 90, 90, 255});
      const double d = std::hypot(x - 6.0, y - 6.0);
      if (d <= 6) clear.SetPixel(x, y, Pixel{170, 170, 170, 255});
      if (d <= 4.5 && (x == y || x == 12 - y)) clear.SetPixel(x, y, Pixel{255, 255, 255, 255});
    }
  const bool ok = Write(strip, out + "/countryflag_16.png") && Write(hidden, out + "/default_country_flag.png") &&
                  Write(choose, out + "/choose.png") && Write(clear, out + "/clear.png") &&
                  Write(WarningSign(64, Pixel{245, 190, 40, 255}), out + "/warninglogo.png") &&
                  Write(Ball(64, Pixel{40, 120, 220, 255}), out + "/dialog_logo_TandorBall.png") &&
                  Write(WarningSign(16, Pixel{240, 180, 30, 255}), out + "/rovanta_warningview_warning.png") &&
                  Write(WarningSign(16, Pixel{220, 60, 50, 255}), out + "/rovanta_warningview_error.png");
  return ok ? 0 : 1;
}
