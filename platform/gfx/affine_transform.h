// A 2-D affine transform, x' = a*x + c*y + tx, y' = b*x + d*y + ty (the
// usual six-number form). Concat(t) applies t first, then this one, which is
// how a context's current transform grows.
#pragma once

#include <cmath>

#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"

namespace platform::gfx {

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform Rotation(double radians) {
    const double s = std::sin(radians), co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
  }

  Point Apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The bounding box of the transformed rectangle.
  Rect Apply(const Rect& r) const {
    const Point p[4] = {Apply(r.origin), Apply(Point{r.max_x(), r.min_y()}),
                        Apply(Point{r.min_x(), r.max_y()}), Apply(Point{r.max_x(), r.max_y()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
      x0 = std::fmin(x0, q.x), x1 = std::fmax(x1, q.x);
      y0 = std::fmin(y0, q.y), y1 = std::fmax(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  // this ∘ t: t applies first.
  AffineTransform Concat(const AffineTransform& t) const {
    return {a * t.a + c * t.b,        b * t.a + d * t.b,        a * t.c + c * t.d,
            b * t.c + d * t.d,        a * t.tx + c * t.ty + tx, b * t.tx + d * t.ty + ty};
  }
  // Identity when the transform is not invertible.
  AffineTransform Inverted() const {
    const double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return {};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform::gfx
