/*
 * Builds a path as a flat list of move, line, curve and close elements, then replays it into a
 * Context or measures it. The building calls share the current point and the figure's start, and
 * an element added with no current point first adds a move, so a figure exists before anything
 * extends it. Ellipses and arcs all pass through AddArcXY, which emits cubic curves. BoundingBox
 * and Contains work on the polygons Flatten makes, so their answers are as fine as its curve
 * steps, while AddTo hands over the exact curves.
 */
#include "platform/gfx/path.h"

#include <algorithm>
#include <cmath>

namespace platform::gfx {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kCurveSteps = 24;

Point Bezier(Point p0, Point c1, Point c2, Point p3, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

}  // namespace

void Path::MoveTo(Point p) {
  elements_.push_back({Op::kMove, {p, {}, {}}});
  current_ = start_ = p;
  has_current_ = true;
}

void Path::LineTo(Point p) {
  // A line with no current point becomes a move plus a zero-length line at p, which keeps
  // Flatten's figures.back() valid.
  if (!has_current_) MoveTo(p);
  elements_.push_back({Op::kLine, {p, {}, {}}});
  current_ = p;
}

void Path::CurveTo(Point c1, Point c2, Point end) {
  if (!has_current_) MoveTo(c1);
  elements_.push_back({Op::kCurve, {c1, c2, end}});
  current_ = end;
}

void Path::AddLines(const Point* points, size_t n) {
  if (points == nullptr || n == 0) return;
  MoveTo(points[0]);
  for (size_t i = 1; i < n; ++i) LineTo(points[i]);
}

void Path::Close() {
  if (!has_current_) return;
  elements_.push_back({Op::kClose, {}});
  // The current point stays set, so a LineTo straight after Close adds no move; Flatten opens the
  // new figure itself.
  current_ = start_;
}

void Path::AddEllipseInRect(const Rect& r) {
  const Point c{r.min_x() + r.width() / 2, r.min_y() + r.height() / 2};
  // Forgetting the current point makes AddArcXY begin with a move, so no line joins the ellipse to
  // the figure before it.
  has_current_ = false;
  AddArcXY(c, r.width() / 2, r.height() / 2, 0, 2 * kPi);
  Close();
}

void Path::AddArc(Point center, double radius, double y_scale, double a0, double a1) {
  AddArcXY(center, radius, radius * y_scale, a0, a1);
}

void Path::AddArcXY(Point center, double rx, double ry, double a0, double a1) {
  double sweep = a1 - a0;
  if (!std::isfinite(sweep) || !std::isfinite(a0)) return;
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
  auto at = [&](double a) {
    return Point{center.x + rx * std::cos(a), center.y + ry * std::sin(a)};
  };
  const Point first = at(a0);
  if (has_current_) LineTo(first);
  else MoveTo(first);
  // One curve covers at most a quarter turn. The 1e-9 keeps rounding from adding a piece: a whole
  // turn gives 4, not 5. A zero sweep still gives one curve.
  const int parts = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  const double step = sweep / parts;
  // Handle length for a unit circle, about 0.5523 for a quarter turn. It takes the sign of the
  // step, so backward arcs need no case of their own.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = a0;
  for (int i = 0; i < parts; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const Point c1{center.x + rx * (ca - k * sa), center.y + ry * (sa + k * ca)};
    const Point c2{center.x + rx * (cb + k * sb), center.y + ry * (sb - k * cb)};
    // The last end is computed from the full sweep, so errors summed in a do not shift it.
    CurveTo(c1, c2, i + 1 == parts ? at(a0 + sweep) : at(b));
    a = b;
  }
}

void Path::ArcToPoint(Point p1, Point p2, double radius) {
  if (!has_current_ || !(radius > 0) || !std::isfinite(radius)) return LineTo(p1);
  const double ax = current_.x - p1.x, ay = current_.y - p1.y;
  const double bx = p2.x - p1.x, by = p2.y - p1.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (!(la > 0) || !(lb > 0)) return LineTo(p1);
  const double ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
  const double cross = ux * vy - uy * vx;
  if (std::fabs(cross) < 1e-12) return LineTo(p1);  // no corner to round
  const double angle = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));
  // Distance from the corner p1 to both tangent points. From (0, 0) with p1 (10, 0), p2 (10, 10)
  // and radius 2, the angle is 90 degrees and this is 2: t1 is (8, 0), t2 is (10, 2) and the
  // centre is (8, 2).
  const double along = radius / std::tan(angle / 2);
  const double bis = std::hypot(ux + vx, uy + vy);
  const double to_centre = radius / std::sin(angle / 2);
  const Point t1{p1.x + ux * along, p1.y + uy * along};
  const Point t2{p1.x + vx * along, p1.y + vy * along};
  const Point c{p1.x + (ux + vx) / bis * to_centre, p1.y + (uy + vy) / bis * to_centre};
  const double a0 = std::atan2(t1.y - c.y, t1.x - c.x);
  double sweep = std::atan2(t2.y - c.y, t2.x - c.x) - a0;
  // The rounding arc is under half a turn, but atan2 jumps at pi: from 3pi/4 to -3pi/4 the
  // difference is -3pi/2, which becomes pi/2.
  if (sweep > kPi) sweep -= 2 * kPi;
  if (sweep < -kPi) sweep += 2 * kPi;
  AddArcXY(c, radius, radius, a0, a0 + sweep);  // joined by a line to t1
}

void Path::Append(const Path& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
  if (other.has_current_) {
    current_ = other.current_;
    start_ = other.start_;
    has_current_ = true;
  }
}

Path Path::Transformed(const AffineTransform& t) const {
  Path out = *this;
  for (Element& e : out.elements_)
    for (Point& p : e.p) p = t.Apply(p);
  out.current_ = t.Apply(current_);
  out.start_ = t.Apply(start_);
  return out;
}

std::vector<std::vector<Point>> Path::Flatten() const {
  std::vector<std::vector<Point>> figures;
  Point cur;
  for (const Element& e : elements_) {
    switch (e.op) {
      case Op::kMove:
        figures.push_back({e.p[0]});
        cur = e.p[0];
        break;
      case Op::kLine:
        figures.back().push_back(e.p[0]);
        cur = e.p[0];
        break;
      case Op::kCurve:
        for (int s = 1; s <= kCurveSteps; ++s)
          figures.back().push_back(Bezier(cur, e.p[0], e.p[1], e.p[2], double(s) / kCurveSteps));
        cur = e.p[2];
        break;
      case Op::kClose:
        cur = figures.back().front();
        // If nothing follows, this one-point figure changes neither the box nor the winding.
        figures.push_back({cur});  // later segments start a figure from here
        break;
    }
  }
  return figures;
}

Rect Path::BoundingBox() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& fig : Flatten())
    for (const Point& p : fig) {
      if (!any) x0 = x1 = p.x, y0 = y1 = p.y, any = true;
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

bool Path::Contains(Point p, FillRule rule) const {
  long winding = 0;
  for (const auto& fig : Flatten()) {
    const size_t n = fig.size();
    for (size_t i = 0; i < n; ++i) {
      const Point a = fig[i], b = fig[(i + 1) % n];
      // Each edge includes its lower end and excludes its upper one, so a vertex level with p is
      // not counted twice. The cross product keeps crossings on one side of p: in the square (0,
      // 0), (10, 0), (10, 10), (0, 10), point (5, 5) counts the edge at x = 10 only, giving
      // winding 1.
      if (a.y <= p.y) {
        if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++winding;
      } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
        --winding;
      }
    }
  }
  // Every crossing changes winding by one, so its parity is also that of the crossing count.
  return rule == FillRule::kEvenOdd ? (winding % 2) != 0 : winding != 0;
}

void Path::AddTo(Context& ctx) const {
  ctx.BeginPath();
  for (const Element& e : elements_) {
    switch (e.op) {
      case Op::kMove: ctx.MoveTo(e.p[0]); break;
      case Op::kLine: ctx.LineTo(e.p[0]); break;
      case Op::kCurve: ctx.CurveTo(e.p[0], e.p[1], e.p[2]); break;
      case Op::kClose: ctx.ClosePath(); break;
    }
  }
}

void FillThenStroke(Context& ctx, const Path& path, FillRule rule) {
  path.AddTo(ctx);
  ctx.FillPath(rule);
  // Put in again so that the stroke does not depend on the fill leaving a path behind.
  path.AddTo(ctx);
  ctx.StrokePath();
}

}  // namespace platform::gfx
