#include "documentshare/image/gem_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "documentshare/image/gem_internal.h"
#include "documentshare/image/gem_primitives.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct Ellipse {
  double cx, cy, a, b;
};

Ellipse EllipseOf(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  double w = static_cast<double>(right) - left, h = static_cast<double>(bottom) - top;
  Ellipse e{left + w / 2, top + h / 2, std::fabs(w) / 2, std::fabs(h) / 2};
  if (w == 0) e.a = 0.5;
  if (h == 0) e.b = 0.5;
  return e;
}

// Chords over the angle d of a circle of radius r deviate by about r d^2 / 8.
// A count that is no number (a negative flatness) is as good as none.
int ArcPointCount(double sweep, const Ellipse& e, double flatness) {
  double n = std::trunc(sweep * std::sqrt(std::sqrt(e.a * e.b) / (8 * flatness)));
  if (!(n >= 2)) return 2;
  return n >= INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// The point of the ellipse on the ray at theta from the centre.
tagGemPoint OnRay(const Ellipse& e, double theta) {
  double c = std::cos(theta), s = std::sin(theta);
  double r = e.a * e.b / std::sqrt(e.b * e.b * c * c + e.a * e.a * s * s);
  return tagGemPoint{e.cx + r * c, e.cy + r * s};
}

void Reverse(tagGemPoint* p, int n) { std::reverse(p, p + n); }

// The rectangle normalised, each exchange inverting the direction, and the
// two radial points exchanged when the direction is then 0.
struct RadialArc {
  int32_t left, top, right, bottom;
  tagGemPoint start, end;
  bool increasing;
};

RadialArc NormaliseRadial(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                          int32_t x2, int32_t y2, unsigned char direction) {
  bool dir = direction != 0;
  if (left > right) {
    std::swap(left, right);
    dir = !dir;
  }
  if (top > bottom) {
    std::swap(top, bottom);
    dir = !dir;
  }
  RadialArc arc{left, top, right, bottom, {double(x1), double(y1)}, {double(x2), double(y2)}, dir};
  if (!dir) std::swap(arc.start, arc.end);
  return arc;
}

tagGemIntPoint* RoundAll(const tagGemPoint* p, int n) {
  auto* out = gem::AllocArray<tagGemIntPoint>(static_cast<size_t>(n));
  if (!out) return nullptr;
  for (int i = 0; i < n; ++i) out[i] = tagGemIntPoint{gem::Round(p[i].x), gem::Round(p[i].y)};
  return out;
}

// The sampled list rounded into a new array; flatness 0 means 0.01 here.
template <class Sample>
tagGemIntPoint* Rounded(int* count, double flatness, Sample sample) {
  if (!count) return nullptr;
  tagGemPoint* pts = nullptr;
  if (!sample(&pts, flatness == 0 ? 0.01 : flatness)) return nullptr;
  tagGemIntPoint* out = RoundAll(pts, *count);
  std::free(pts);
  return out;
}

using FloatArc = int (*)(int32_t, int32_t, int32_t, int32_t, double, double, unsigned char, tagGemPoint**, int*,
                         double);
using FloatRadialArc = int (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               unsigned char, tagGemPoint**, int*, double);

tagGemIntPoint* RoundedAngleArc(FloatArc f, int32_t left, int32_t top, int32_t right, int32_t bottom, double s,
                                double e, unsigned char direction, int* count, double flatness) {
  return Rounded(count, flatness, [&](tagGemPoint** pts, double fl) {
    return f(left, top, right, bottom, s, e, direction, pts, count, fl);
  });
}

tagGemIntPoint* RoundedRadialArc(FloatRadialArc f, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 int32_t x1, int32_t y1, int32_t x2, int32_t y2, unsigned char direction, int* count,
                                 double flatness) {
  return Rounded(count, flatness, [&](tagGemPoint** pts, double fl) {
    return f(left, top, right, bottom, x1, y1, x2, y2, direction, pts, count, fl);
  });
}

// Angle arcs: `signedSteps` steps toward the end angle (ArcToFloatPolyline2),
// otherwise the count comes from the absolute sweep.
int AngleArc(bool absoluteCount, int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
             double endDeg, unsigned char direction, tagGemPoint** out, int* count, double flatness) {
  if (!count || !out) return 0;
  Ellipse el = EllipseOf(left, top, right, bottom);
  double s = startDeg * kPi / 180, e = endDeg * kPi / 180, sweep = (endDeg - startDeg) * kPi / 180;
  double countSweep = absoluteCount ? std::fabs(sweep) : sweep;
  int n = flatness != 0 ? ArcPointCount(countSweep, el, flatness) : *count;
  if (n < 2) n = 2;
  auto* p = gem::AllocArray<tagGemPoint>(static_cast<size_t>(n));
  if (!p) return 0;
  p[0] = tagGemPoint{el.cx + el.a * std::cos(s), el.cy + el.b * std::sin(s)};
  for (int i = 1; i < n - 1; ++i) {
    double t = s + i * sweep / (n - 1);
    p[i] = tagGemPoint{el.cx + el.a * std::cos(t), el.cy + el.b * std::sin(t)};
  }
  p[n - 1] = tagGemPoint{el.cx + el.a * std::cos(e), el.cy + el.b * std::sin(e)};
  if (!direction) Reverse(p, n);
  *out = p;
  *count = n;
  return 1;
}

}  // namespace

namespace {

// The radial-point samplers: the list runs from the start point, on rays
// from `first` by `step` radians, to the end point; reversed for a
// decreasing direction.
int RadialPolyline(const RadialArc& arc, const Ellipse& el, double sweep, double first, double flatness,
                   tagGemPoint** out, int* count) {
  int n = ArcPointCount(sweep, el, flatness);
  auto* p = gem::AllocArray<tagGemPoint>(static_cast<size_t>(n));
  if (!p) return 0;
  p[0] = arc.start;
  for (int i = 1; i < n - 1; ++i) p[i] = OnRay(el, first + i * sweep / (n - 1));
  p[n - 1] = arc.end;
  if (!arc.increasing) Reverse(p, n);
  *out = p;
  *count = n;
  return 1;
}

}  // namespace

int ArcToFloatPolyline(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, unsigned char direction, tagGemPoint** out, int* count,
                       double flatness) {
  if (!count || !out) return 0;
  if (flatness == 0) flatness = 0.1;
  RadialArc arc = NormaliseRadial(left, top, right, bottom, x1, y1, x2, y2, direction);
  Ellipse el = EllipseOf(arc.left, arc.top, arc.right, arc.bottom);
  double g = gem::RadialAngle(arc.start.x, arc.start.y, el.cx, el.cy, 0.0);
  double h = gem::RadialAngle(arc.end.x, arc.end.y, el.cx, el.cy, 2 * kPi);
  double sweep = h - g;
  if (sweep < 0) sweep += 2 * kPi;
  return RadialPolyline(arc, el, sweep, g, flatness, out, count);
}

int ArcToFloatPolyline2(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                        double endDeg, unsigned char direction, tagGemPoint** out, int* count, double flatness) {
  return AngleArc(false, left, top, right, bottom, startDeg, endDeg, direction, out, count, flatness);
}

int ArcToFloatPolyline3(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                        int32_t x2, int32_t y2, unsigned char direction, tagGemPoint** out, int* count,
                        double flatness) {
  if (!count || !out) return 0;
  if (flatness == 0) flatness = 0.1;
  RadialArc arc = NormaliseRadial(left, top, right, bottom, x1, y1, x2, y2, direction);
  Ellipse el = EllipseOf(arc.left, arc.top, arc.right, arc.bottom);
  // A whole turn whose inner points start from the bottom.
  return RadialPolyline(arc, el, 2 * kPi, kPi / 2, flatness, out, count);
}

int ArcToFloatPolyline4(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                        double endDeg, unsigned char direction, tagGemPoint** out, int* count, double flatness) {
  // The points run from the start angle toward the end angle, so an end
  // below the start still gives one unbroken arc between them.
  return AngleArc(true, left, top, right, bottom, startDeg, endDeg, direction, out, count, flatness);
}

tagGemIntPoint* ArcToPolyline(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2, unsigned char direction, int* count, double flatness) {
  return RoundedRadialArc(ArcToFloatPolyline, left, top, right, bottom, x1, y1, x2, y2, direction, count, flatness);
}

tagGemIntPoint* ArcToPolyline2(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                               double endDeg, unsigned char direction, int* count, double flatness) {
  return RoundedAngleArc(ArcToFloatPolyline2, left, top, right, bottom, startDeg, endDeg, direction, count,
                         flatness);
}

tagGemIntPoint* ArcToPolyline3(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x1, int32_t y1,
                               int32_t x2, int32_t y2, unsigned char direction, int* count, double flatness) {
  return RoundedRadialArc(ArcToFloatPolyline3, left, top, right, bottom, x1, y1, x2, y2, direction, count, flatness);
}

tagGemIntPoint* ArcToPolyline4(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                               double endDeg, unsigned char direction, int* count, double flatness) {
  return RoundedAngleArc(ArcToFloatPolyline4, left, top, right, bottom, startDeg, endDeg, direction, count,
                         flatness);
}

tagGemIntPoint* EllipseToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, int* count,
                                 double flatness) {
  if (!count) return nullptr;
  if (flatness == 0) flatness = 0.01;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  Ellipse el = EllipseOf(left, top, right, bottom);
  int half = ArcPointCount(kPi, el, flatness);
  if (half > INT32_MAX / 2) return nullptr;
  int n = 2 * half;
  auto* p = gem::AllocArray<tagGemPoint>(static_cast<size_t>(n));
  if (!p) return nullptr;
  p[0] = p[n - 1] = tagGemPoint{double(right), top + el.b};
  for (int i = 1; i < n / 2; ++i) {
    tagGemPoint q = OnRay(el, i * kPi / (n / 2 - 1));
    p[i] = q;
    p[n - 1 - i] = tagGemPoint{q.x, 2 * el.cy - q.y};
  }
  tagGemIntPoint* out = RoundAll(p, n);
  std::free(p);
  if (out) *count = n;
  return out;
}

tagGemIntPoint* RoundRectToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, int ellipseWidth,
                                   int ellipseHeight, int* count, double flatness) {
  if (!count) return nullptr;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int64_t L = left, T = top, R = right, B = bottom;
  int64_t ew = std::min<int64_t>(ellipseWidth, R - L), eh = std::min<int64_t>(ellipseHeight, B - T);
  int64_t rx = ew / 2, ry = eh / 2;
  auto s = [](int64_t v) { return gem::Saturate(v); };
  struct Corner {
    int64_t l, t, r, b, x1, y1, x2, y2;
  } corners[4] = {
      {L, T, L + ew, T + eh, L, T + ry, L + rx, T},
      {R - ew, T, R, T + eh, R - rx, T, R, T + ry},
      {R - ew, B - eh, R, B, R, B - ry, R - rx, B},
      {L, B - eh, L + ew, B, L + rx, B, L, B - ry},
  };
  tagGemIntPoint* arcs[4] = {};
  int counts[4] = {};
  int64_t total = 1;
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) {
    const Corner& c = corners[i];
    arcs[i] = ArcToPolyline(s(c.l), s(c.t), s(c.r), s(c.b), s(c.x1), s(c.y1), s(c.x2), s(c.y2), 1, &counts[i],
                            flatness);
    ok = arcs[i] != nullptr;
    total += counts[i];
  }
  tagGemIntPoint* out = ok && total <= INT32_MAX ? gem::AllocArray<tagGemIntPoint>(static_cast<size_t>(total)) : nullptr;
  if (out) {
    size_t at = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < counts[i]; ++j) out[at++] = arcs[i][j];
    out[at] = out[0];
    *count = static_cast<int>(total);
  }
  for (tagGemIntPoint* a : arcs) std::free(a);
  return out;
}

namespace {

// ArcToPolyline4 grown by the extra points.
tagGemIntPoint* ClosedArc(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                          double endDeg, unsigned char direction, int* count, double flatness, bool pie) {
  if (!count) return nullptr;
  int n = 0;
  tagGemIntPoint* arc = ArcToPolyline4(left, top, right, bottom, startDeg, endDeg, direction, &n, flatness);
  if (!arc) return nullptr;
  int extra = pie ? 2 : 1;
  auto* grown = static_cast<tagGemIntPoint*>(std::realloc(arc, (size_t(n) + extra) * sizeof(tagGemIntPoint)));
  if (!grown) {
    std::free(arc);
    return nullptr;
  }
  if (pie) grown[n++] = tagGemIntPoint{gem::Halve(int64_t{left} + right), gem::Halve(int64_t{top} + bottom)};
  grown[n] = grown[0];
  *count = n + 1;
  return grown;
}

}  // namespace

tagGemIntPoint* ChordToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                               double endDeg, unsigned char direction, int* count, double flatness) {
  return ClosedArc(left, top, right, bottom, startDeg, endDeg, direction, count, flatness, false);
}

tagGemIntPoint* PieToPolygon(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                             double endDeg, unsigned char direction, int* count, double flatness) {
  return ClosedArc(left, top, right, bottom, startDeg, endDeg, direction, count, flatness, true);
}

int SinToFloatPolyline(int amplitude, double startDeg, double endDeg, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, unsigned char horizontal, tagGemIntPoint** out, int* count, double) {
  if (!count || !out || !(startDeg <= endDeg)) return 0;
  double span = gem::Round(std::fabs(endDeg - startDeg));
  int64_t n = horizontal ? std::llabs(int64_t{x1} - x0) : std::llabs(int64_t{y1} - y0);
  if (n > INT32_MAX) return 0;
  auto* p = gem::AllocArray<tagGemIntPoint>(static_cast<size_t>(n));
  if (!p) return 0;
  *count = static_cast<int>(n);
  double step = n > 0 ? span / static_cast<double>(n) : 0;  // no points, no step
  for (int64_t j = 0; j < n; ++j) {
    double wave = amplitude * std::sin(startDeg * kPi / 180 + j * step * kPi / 180);
    p[j] = horizontal ? tagGemIntPoint{gem::Saturate(x0 + j), gem::Round(y0 - wave)}
                      : tagGemIntPoint{gem::Round(x0 + wave), gem::Saturate(y0 + j)};
  }
  *out = p;
  return 1;
}
