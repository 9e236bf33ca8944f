// Measures on pictures of the player's window in the sample tests: the
// page's coloured marks, text lines, and how the page follows a resize.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"
#include "platform/ui/view.h"
#include "tools/mkclip/clip_writer.h"

namespace sampletest {

inline platform::gfx::Rect InWindow(platform::ui::View* v) { return v->ConvertRectToWindow(v->bounds()); }

// Where the pixels are coloured (not white, grey or black) within r: the
// page's pictures and marks.
inline platform::gfx::Rect ColourBox(const platform::gfx::Image& img, const platform::gfx::Rect& r) {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  const int bottom = std::min(img.height(), static_cast<int>(r.max_y()));
  const int right = std::min(img.width(), static_cast<int>(r.max_x()));
  for (int y = static_cast<int>(r.origin.y); y < bottom; ++y) {
    for (int x = static_cast<int>(r.origin.x); x < right; ++x) {
      const auto p = img.PixelAt(x, y);
      if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 80) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  return platform::gfx::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Where two pictures differ within r: the box of a picture that moves
// between them (empty where nothing does).
inline platform::gfx::Rect ChangedBox(const platform::gfx::Image& a, const platform::gfx::Image& b,
                                      const platform::gfx::Rect& r) {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.max_y()); ++y)
    for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.max_x()); ++x) {
      const auto p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (x1 < 0) return {};
  return platform::gfx::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// The test movie's frame a box shows, the same at its middle and towards
// its corners; -1 where it does not show one picture whole.
inline int MovieFrameShown(const platform::gfx::Image& shot, const platform::gfx::Rect& box) {
  int frame = -2;
  for (const double fx : {0.25, 0.5, 0.75})
    for (const double fy : {0.25, 0.5, 0.75}) {
      const auto p = shot.PixelAt(int(box.origin.x + fx * box.size.width), int(box.origin.y + fy * box.size.height));
      const int n = mkclip::FrameFromColour(p.r, p.g, p.b);
      if (frame != -2 && n != frame) return -1;
      frame = n;
    }
  return frame;
}

// The frame of the media page's Flash movie a picture shows within r, -1
// where it shows no stage: the stage is told by its dark blue, each frame
// by its marker at the stage's foot, 6 of its 320 px a frame.
inline int FlashFrameShown(const platform::gfx::Image& img, const platform::gfx::Rect& r) {
  const int rx0 = std::max(0, int(r.origin.x)), ry0 = std::max(0, int(r.origin.y));
  const int rx1 = std::min(img.width(), int(r.max_x())), ry1 = std::min(img.height(), int(r.max_y()));
  int x0 = rx1, x1 = -1, y0 = ry1, y1 = -1;
  for (int y = ry0; y < ry1; ++y)
    for (int x = rx0; x < rx1; ++x) {
      const auto p = img.PixelAt(x, y);
      if (p.r < 10 && p.g < 10 && p.b > 110 && p.b < 145) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  if (x1 - x0 < 100 || y1 - y0 < 60) return -1;
  const int row = y0 + (y1 - y0 + 1) * 230 / 240;
  int sum = 0, n = 0;
  for (int x = x0; x <= x1; ++x) {
    const auto p = img.PixelAt(x, row);
    if (p.r > 200 && p.g > 200 && p.b > 200) sum += x, ++n;
  }
  if (n == 0) return -1;
  const double stage_x = (double(sum) / n - x0 + 0.5) * 320.0 / (x1 - x0 + 1);
  return int(std::lround((stage_x - 3) / 6));
}

// Rows of dark ink separated by blank rows within r: the text lines shown.
inline int TextLines(const platform::gfx::Image& img, const platform::gfx::Rect& r) {
  int lines = 0;
  bool in_line = false;
  for (int y = static_cast<int>(r.origin.y); y < std::min(img.height(), static_cast<int>(r.max_y())); ++y) {
    bool ink = false;
    for (int x = static_cast<int>(r.origin.x); x < std::min(img.width(), static_cast<int>(r.max_x())) && !ink; ++x) {
      const auto p = img.PixelAt(x, y);
      ink = p.r < 160 && p.g < 160;
    }
    lines += ink && !in_line ? 1 : 0;
    in_line = ink;
  }
  return lines;
}

// The sample's page is 4:3 (14400 x 10800 twips), as large as the document's
// area lets it: over a series of pictures, what is on it keeps its size
// against the fit of such a page in the area.
class PageFitFollower {
 public:
  void Check(const platform::gfx::Image& shot, const platform::gfx::Rect& area) {
    const platform::gfx::Rect ink = ColourBox(shot, area);
    ASSERT_FALSE(ink.IsEmpty());
    const double fit = std::min(area.size.width / 4, area.size.height / 3);
    if (first_.IsEmpty()) {
      first_ = ink, first_fit_ = fit;
      return;
    }
    EXPECT_NEAR(ink.size.width, first_.size.width * fit / first_fit_, 2 + ink.size.width / 100);
    EXPECT_NEAR(ink.size.height, first_.size.height * fit / first_fit_, 2 + ink.size.height / 100);
  }

 private:
  platform::gfx::Rect first_;
  double first_fit_ = 0;
};

}  // namespace sampletest
