/*
 * Records path operations as a flat list, reducing ellipses and arcs to cubic curves as they are
 * added, and replays the list into a context on request. Replaying leaves the list unchanged, so
 * it can be repeated for each paint. Separately, bottom-up byte rows are repacked into top-down
 * 32-bit words for an image.
 */
#include "documentshare/zpdf/pdmac/pd_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/image.h"

using platform::gfx::Point;

void PDOutline::AddRect(double x, double y, double width, double height) {
  MoveTo({x, y});
  LineTo({x + width, y});
  LineTo({x + width, y + height});
  LineTo({x, y + height});
  Close();
}

void PDOutline::AddEllipse(double x, double y, double width, double height) {
  const double a = width / 2, b = height / 2;
  // If the previous figure is still open, AddArc joins it to the ellipse's rightmost point with a
  // line.
  AddArc(x + a, y + b, a, b, 0, 2 * std::numbers::pi);
  Close();
}

void PDOutline::AddArc(double cx, double cy, double a, double b, double start, double sweep) {
  // Pieces of at most a quarter turn; y grows downwards, so an
  // anticlockwise turn lowers the y offset.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // Handle length relative to the tangent, about 0.5523 for a quarter turn. A negative sweep makes
  // it negative, which turns the handles round.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double t) { return Point{cx + a * std::cos(t), cy - b * std::sin(t)}; };
  auto tangent = [&](double t) { return Point{-a * std::sin(t), -b * std::cos(t)}; };
  const Point first = at(start);
  if (elements_.empty() || elements_.back().op == Op::kClose) {
    MoveTo(first);
  } else {
    LineTo(first);
  }
  for (int i = 0; i < pieces; ++i) {
    const double t0 = start + i * step, t1 = t0 + step;
    const Point p0 = at(t0), p1 = at(t1), d0 = tangent(t0), d1 = tangent(t1);
    CurveTo({p0.x + k * d0.x, p0.y + k * d0.y}, {p1.x - k * d1.x, p1.y - k * d1.y}, p1);
  }
}

void PDOutline::Apply(platform::gfx::Context& context) const {
  context.BeginPath();
  for (const Element& e : elements_) {
    switch (e.op) {
      case Op::kMove: context.MoveTo(e.p[0]); break;
      case Op::kLine: context.LineTo(e.p[0]); break;
      case Op::kCurve: context.CurveTo(e.p[0], e.p[1], e.p[2]); break;
      case Op::kClose: context.ClosePath(); break;
    }
  }
}

platform::gfx::RetainedImage PDImageFromBottomUpRows(const unsigned char* rows, size_t length,
                                                     int width, int height, int bitsPerPixel,
                                                     size_t stride, const PDColorMask* mask) {
  if (rows == nullptr || width < 1 || height < 1 || width > platform::gfx::Image::kMaxSide ||
      height > platform::gfx::Image::kMaxSide || (bitsPerPixel != 24 && bitsPerPixel != 32)) {
    return {};
  }
  const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  if (uint64_t{w} * h > platform::gfx::Image::kMaxPixels) return {};
  // Dividing the length avoids overflow in stride × h. Ten 24-bit pixels need a stride of at least
  // 30; with stride 32 and four rows, length must be at least 128.
  if (stride < w * bytes || stride > length / h) return {};
  std::vector<uint32_t> words(w * h);
  for (size_t y = 0; y < h; ++y) {
    const unsigned char* in = rows + (h - 1 - y) * stride;
    uint32_t* out = words.data() + y * w;
    for (size_t x = 0; x < w; ++x, in += bytes) {
      const unsigned char r = in[0], g = in[1], b = in[2];
      bool clear = false;
      if (mask != nullptr) {
        clear = r >= mask->min[0] && r <= mask->max[0] && g >= mask->min[1] &&
                g <= mask->max[1] && b >= mask->min[2] && b <= mask->max[2];
      }
      // Masked pixels become the all-zero word; the others get full alpha in the top byte.
      out[x] = clear ? 0u : 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
  }
  return platform::gfx::RetainedImage::FromWords(words.data(), width, height, w);
}
