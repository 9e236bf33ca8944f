// The camera picture in the video panel of a picture of the player's window.
#pragma once

#include <cstdlib>

#include "outside/qvxpfw/player_window.h"
#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"

namespace sampletest {

// Where the speaker's camera picture stands in the video panel r (title and
// body) of a shot, found on the pixels: the white quiet zone of the bar
// code the sample's pictures carry marks the picture's lower left corner;
// from there up its left column, and right along its bottom row, the
// picture runs to where the view's tile or background colour begins.
// Empty when no picture shows.
inline platform::gfx::Rect CameraPicture(const platform::gfx::Image& img, const platform::gfx::Rect& r) {
  auto white = [&](int x, int y) {
    const auto p = img.PixelAt(x, y);
    return p.r >= 220 && p.g >= 220 && p.b >= 220;
  };
  // The view's two flat colours: the tiles' and the strip's background.
  auto flat = [&](int x, int y) {
    const auto p = img.PixelAt(x, y);
    auto near = [&](int r0, int g0, int b0) {
      return std::abs(p.r - r0) <= 8 && std::abs(p.g - g0) <= 8 && std::abs(p.b - b0) <= 8;
    };
    return near(60, 62, 70) || near(30, 30, 34);
  };
  // Under the panel's (light) title.
  const int left = std::max(0, int(r.origin.x)), top = std::max(0, int(r.origin.y + qvxpfw::PlayerWindow::kTitleHeight));
  const int right = std::min(img.width(), int(r.max_x())), bottom = std::min(img.height(), int(r.max_y()));
  for (int x = left; x < right; ++x) {
    // The lowest white pixel of the column with white above it.
    for (int y = bottom - 1; y >= top + 3; --y) {
      if (!white(x, y) || !white(x, y - 1) || !white(x, y - 2) || !white(x, y - 3)) continue;
      int y0 = y;
      while (y0 - 1 >= top && !flat(x + 1, y0 - 1)) --y0;
      int x1 = x;
      while (x1 + 1 < right && !flat(x1 + 1, y)) ++x1;
      return platform::gfx::Rect(x, y0, x1 - x + 1, y - y0 + 1);
    }
  }
  return {};
}

// The picture drawn in shown, back at the size it was sent.
inline platform::gfx::Image SentPicture(const platform::gfx::Image& img, const platform::gfx::Rect& shown) {
  platform::gfx::Image sent(640, 360);
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      sent.SetPixel(x, y,
                    img.PixelAt(int(shown.origin.x + (x + 0.5) * shown.size.width / 640),
                                int(shown.origin.y + (y + 0.5) * shown.size.height / 360)));
  return sent;
}

}  // namespace sampletest
