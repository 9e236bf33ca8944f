/*
 * Compares two pictures pixel by pixel and explains a mismatch in words. CompareImages applies the
 * channel tolerance and counts the pixels beyond it, and ImageDiff::Matches then holds that count
 * against the permitted share. SameImageOrExplain joins the two and writes PNG files only on
 * failure. CropImage cuts out a part to be compared alone.
 */
#include "documentshare/qvxpd/testing/image_compare.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qvxtesting {

bool ImageDiff::Matches(const ImageTolerance& tolerance) const {
  if (!same_size) return false;
  // Two empty pictures of the same size match.
  if (pixels == 0) return true;
  // The limit is included and not rounded: 0.002 of 640 by 480 pixels is 614.4, so 614 differing
  // pixels pass and 615 fail.
  return static_cast<double>(differing) <= tolerance.differing_share * static_cast<double>(pixels);
}

std::string ImageDiff::Describe() const {
  if (!same_size) return "the pictures differ in size";
  // Knows nothing of the permitted share, so it can report differing pixels for a result that
  // Matches accepts.
  if (differing == 0) return "the pictures match";
  auto rgba = [](const platform::gfx::Image::Pixel& p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
  };
  return std::to_string(differing) + " of " + std::to_string(pixels) + " pixels differ; the first at (" +
         std::to_string(first_x) + ", " + std::to_string(first_y) + "): " + rgba(actual) + " instead of " +
         rgba(expected);
}

ImageDiff CompareImages(const platform::gfx::Image& actual, const platform::gfx::Image& expected,
                        int channelTolerance) {
  ImageDiff d;
  d.same_size = actual.width() == expected.width() && actual.height() == expected.height();
  if (!d.same_size) return d;
  // Widened before multiplying, so a large picture's pixel count does not overflow int.
  d.pixels = int64_t(actual.width()) * actual.height();
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const auto a = actual.PixelAt(x, y), e = expected.PixelAt(x, y);
      // The worst channel decides for the pixel: with a tolerance of 16, a difference of 16 is
      // equal and 17 counts, however close the other channels are.
      const int worst = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
      if (worst <= channelTolerance) continue;
      // The old count is tested, so only the first pixel in row order is recorded.
      if (d.differing++ == 0) {
        d.first_x = x, d.first_y = y;
        d.actual = a, d.expected = e;
      }
    }
  }
  return d;
}

platform::gfx::Image CropImage(const platform::gfx::Image& image, const platform::gfx::Rect& r) {
  // The edges are rounded, not the width, so neighbouring rectangles meet without a gap: x 0.4 and
  // width 10.4 end at 10.8, rounded to 11, and cover columns 0 to 10.
  const int x0 = std::clamp(static_cast<int>(std::lround(r.x())), 0, image.width());
  const int y0 = std::clamp(static_cast<int>(std::lround(r.y())), 0, image.height());
  // The lower bound is x0, so a rectangle outside the image or of negative width gives a width of
  // 0, never a negative one.
  const int x1 = std::clamp(static_cast<int>(std::lround(r.x() + r.width())), x0, image.width());
  const int y1 = std::clamp(static_cast<int>(std::lround(r.y() + r.height())), y0, image.height());
  platform::gfx::Image out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) out.SetPixel(x - x0, y - y0, image.PixelAt(x, y));
  }
  return out;
}

std::string SameImageOrExplain(const platform::gfx::Image& actual, const platform::gfx::Image& expected,
                               const std::string& name, const ImageTolerance& tolerance) {
  const ImageDiff d = CompareImages(actual, expected, tolerance.channel);
  if (d.Matches(tolerance)) return "";
  std::string text = name + ": " + d.Describe() + " (" + std::to_string(actual.width()) + "x" +
                     std::to_string(actual.height()) + " against " + std::to_string(expected.width()) + "x" +
                     std::to_string(expected.height()) + ")";
  char cwd[4096];
  const std::string folder = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  const std::string base = folder + "/" + name;
  // The second file is tried only if the first was written, and the text names the files only when
  // both exist.
  if (actual.WritePngFile(base + ".actual.png") && expected.WritePngFile(base + ".expected.png")) {
    text += "; kept as " + base + ".actual.png and .expected.png";
  }
  return text;
}

}  // namespace qvxtesting
