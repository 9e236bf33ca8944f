// An outline kept apart from any context, so that one outline can be
// filled and then stroked (a context's current path goes with the paint
// that uses it), and bitmap rows of the drawing records as platform images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/context.h"
#include "platform/gfx/retained.h"

class PDOutline {
 public:
  enum class Op { kMove, kLine, kCurve, kClose };
  struct Element {
    Op op;
    platform::gfx::Point p[3];  // line, move: p[0]; curve: controls, end
  };

  void MoveTo(platform::gfx::Point p) { elements_.push_back({Op::kMove, {p, {}, {}}}); }
  void LineTo(platform::gfx::Point p) { elements_.push_back({Op::kLine, {p, {}, {}}}); }
  void CurveTo(platform::gfx::Point c1, platform::gfx::Point c2, platform::gfx::Point end) {
    elements_.push_back({Op::kCurve, {c1, c2, end}});
  }
  void Close() { elements_.push_back({Op::kClose, {}}); }
  void AddRect(double x, double y, double width, double height);
  // The ellipse inscribed in the rectangle, as four cubic curves.
  void AddEllipse(double x, double y, double width, double height);
  // The elliptic arc about (cx, cy) with semi-axes a, b from angle start
  // through sweep (radians, anticlockwise on a y-down surface), continuing
  // the figure with a line to its start.
  void AddArc(double cx, double cy, double a, double b, double start, double sweep);

  bool empty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  // Begins a new path on the context and adds the outline to it.
  void Apply(platform::gfx::Context& context) const;

 private:
  std::vector<Element> elements_;
};

// Colour masking of an image: a pixel whose red, green and blue all lie in
// their ranges (0..255 scale) becomes transparent.
struct PDColorMask {
  double min[3];
  double max[3];
};

// An image of width x height pixels from 24- or 32-bit rows of red, green,
// blue (a fourth byte ignored) with the given stride, the first stored row
// at the bottom of the picture. Empty when the sides, depth or stride do
// not fit the length.
platform::gfx::RetainedImage PDImageFromBottomUpRows(const unsigned char* rows, size_t length,
                                                     int width, int height, int bitsPerPixel,
                                                     size_t stride, const PDColorMask* mask);
