// Pixel helpers for the widget tests: a y-up bitmap that is the current
// context while it lives, read back at user-space points.
#pragma once

#include <ostream>

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/image.h"
#include "platform/ui/current_context.h"
#include "platform/ui/view_image.h"

namespace widgetkit_testing {

using Pixel = platform::gfx::Image::Pixel;

inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
inline constexpr Pixel kBlack{0, 0, 0, 255};
inline constexpr Pixel kNone{0, 0, 0, 0};

class Canvas {
 public:
  Canvas(int w, int h) : bitmap_(w, h), current_(&bitmap_) {}
  platform::gfx::BitmapContext& context() { return bitmap_; }
  // The pixel whose bottom-left corner is (x, y), y up.
  Pixel At(int x, int y) const { return bitmap_.ToImage().PixelAt(x, bitmap_.height() - 1 - y); }

 private:
  platform::gfx::BitmapContext bitmap_;
  platform::ui::ScopedCurrentContext current_;
};

// An image of w x h pixels coloured by f(x, y), y up from the bottom row.
template <typename F>
platform::ui::ViewImage::Ptr MakeImage(int w, int h, F f) {
  platform::gfx::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, h - 1 - y, f(x, y));
  return platform::ui::ViewImage::FromImage(img);
}

// The pixel of an image whose bottom-left corner is (x, y), y up.
inline Pixel ImageAt(const platform::ui::ViewImage& image, int x, int y) {
  const platform::gfx::Image& px = image.pixels();
  return px.PixelAt(x, px.height() - 1 - y);
}

}  // namespace widgetkit_testing

namespace platform::gfx {
inline void PrintTo(const Image::Pixel& p, std::ostream* os) {
  *os << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
}  // namespace platform::gfx
