// A path value: figures of lines and cubic curves that can be built, copied,
// transformed and joined before it is drawn. Ellipses and arcs are stored as
// cubic curves.
#pragma once

#include <vector>

#include "platform/gfx/affine_transform.h"
#include "platform/gfx/context.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"

namespace platform::gfx {

class Path {
 public:
  enum class Op { kMove, kLine, kCurve, kClose };
  struct Element {
    Op op;
    Point p[3];  // kMove/kLine: p[0]; kCurve: c1, c2, end
  };

  bool IsEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  // False before the first move.
  bool HasCurrentPoint() const { return has_current_; }
  Point CurrentPoint() const { return current_; }

  void MoveTo(Point p);
  // Without a current point these start at their first point.
  void LineTo(Point p);
  void CurveTo(Point c1, Point c2, Point end);
  void AddLines(const Point* points, size_t n);  // one open polyline
  // Closes the figure; the current point goes back to its start.
  void Close();
  // A closed figure of its own.
  void AddEllipseInRect(const Rect& r);
  // The arc of the circle of `radius` about `center`, then scaled by
  // (1, y_scale) about `center`, traced from angle a0 to a1 (radians, the
  // point at a being center + radius * (cos a, y_scale * sin a)). Joined by
  // a line from the current point when there is one. A sweep beyond a whole
  // turn draws one whole turn.
  void AddArc(Point center, double radius, double y_scale, double a0, double a1);
  // A line from the current point towards p1 that turns into an arc of
  // `radius` tangent to both the line to p1 and the line from p1 to p2,
  // ending where the arc meets the second line. Without a current point, a
  // radius of 0 or less, or points in a line, a line to p1.
  void ArcToPoint(Point p1, Point p2, double radius);
  void Append(const Path& other);
  Path Transformed(const AffineTransform& t) const;

  // The box of the curves themselves (not of their control points); all
  // zero for an empty path.
  Rect BoundingBox() const;
  // Open figures count as closed.
  bool Contains(Point p, FillRule rule = FillRule::kWinding) const;

  // Puts the path into the context as its current path.
  void AddTo(Context& ctx) const;

 private:
  // Each figure as a closed polygon, curves flattened.
  std::vector<std::vector<Point>> Flatten() const;
  void AddArcXY(Point center, double rx, double ry, double a0, double a1);

  std::vector<Element> elements_;
  Point current_;
  Point start_;
  bool has_current_ = false;
};

// Fills the path, then strokes the same path with the context's stroke
// settings (the context keeps no path afterwards).
void FillThenStroke(Context& ctx, const Path& path, FillRule rule = FillRule::kWinding);

}  // namespace platform::gfx
