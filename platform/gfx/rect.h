// An axis-aligned rectangle: origin plus size, in whatever orientation the
// space it lives in has (the origin is the corner with the smallest x and y).
#pragma once

#include <algorithm>

#include "platform/gfx/point.h"
#include "platform/gfx/size.h"

namespace platform::gfx {

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double min_x() const { return origin.x; }
  double min_y() const { return origin.y; }
  double max_x() const { return origin.x + size.width; }
  double max_y() const { return origin.y + size.height; }
  bool IsEmpty() const { return !(size.width > 0) || !(size.height > 0); }

  // Half-open: the left and top edges are inside, the right and bottom not.
  bool Contains(Point p) const {
    return p.x >= min_x() && p.x < max_x() && p.y >= min_y() && p.y < max_y();
  }
  bool Intersects(const Rect& o) const {
    return !IsEmpty() && !o.IsEmpty() && o.min_x() < max_x() && min_x() < o.max_x() &&
           o.min_y() < max_y() && min_y() < o.max_y();
  }
  // Empty (all zero) when they do not overlap.
  Rect Intersection(const Rect& o) const {
    if (!Intersects(o)) return Rect();
    const double x0 = std::max(min_x(), o.min_x()), y0 = std::max(min_y(), o.min_y());
    const double x1 = std::min(max_x(), o.max_x()), y1 = std::min(max_y(), o.max_y());
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  // An empty rectangle adds nothing.
  Rect Union(const Rect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    const double x0 = std::min(min_x(), o.min_x()), y0 = std::min(min_y(), o.min_y());
    const double x1 = std::max(max_x(), o.max_x()), y1 = std::max(max_y(), o.max_y());
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  Rect Offset(double dx, double dy) const { return Rect(x() + dx, y() + dy, width(), height()); }
  Rect Inset(double dx, double dy) const {
    return Rect(x() + dx, y() + dy, width() - 2 * dx, height() - 2 * dy);
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform::gfx
