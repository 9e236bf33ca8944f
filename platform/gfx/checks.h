// What both backends refuse before it reaches the drawing library, so the
// recording log and the pixels agree on what was drawn. Each returns the
// reason for refusing, or null when the values are fine.
#pragma once

#include <cmath>
#include <initializer_list>
#include <span>

#include "platform/gfx/affine_transform.h"
#include "platform/gfx/color.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/rect.h"

namespace platform::gfx::checks {

inline bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}
inline bool Finite(Point p) { return Finite({p.x, p.y}); }
inline bool Finite(const Rect& r) { return Finite({r.x(), r.y(), r.width(), r.height()}); }
inline bool Finite(const Color& c) { return Finite({c.r, c.g, c.b, c.a}); }

// The transform current would become after t applies first.
inline const char* Transform(const AffineTransform& current, const AffineTransform& t) {
  if (!Finite({t.a, t.b, t.c, t.d, t.tx, t.ty})) return "non-finite transform";
  const AffineTransform n = current.Concat(t);
  const double det = n.a * n.d - n.b * n.c;
  if (!Finite({n.a, n.b, n.c, n.d, n.tx, n.ty, det}) || det == 0)
    return "degenerate transform";
  return nullptr;
}

// Drawing a source of w x h units into rect scales by w / rect width and
// h / rect height; both must leave an invertible, finite matrix.
inline const char* Placement(const Rect& rect, double w, double h) {
  if (!Finite(rect)) return "non-finite rectangle";
  const double sx = w / rect.width(), sy = h / rect.height();
  if (!Finite({sx, sy, sx * sy, rect.x() * sx, rect.max_y() * sy, rect.y() * sy}) ||
      sx * sy == 0 || !std::isfinite(1 / (sx * sy)))
    return "degenerate placement";
  return nullptr;
}

inline const char* Dash(std::span<const double> lengths, double phase) {
  if (!std::isfinite(phase)) return "non-finite dash phase";
  double total = 0;
  for (double v : lengths) {
    if (!std::isfinite(v) || v < 0) return "bad dash length";
    total += v;
  }
  if (!lengths.empty() && !(total > 0)) return "dash of no length";
  return nullptr;
}

inline const char* Stops(const Gradient& g) {
  for (const GradientStop& s : g.stops)
    if (!std::isfinite(s.offset) || !Finite(s.color)) return "non-finite gradient stop";
  return nullptr;
}

inline const char* Mesh(std::span<const MeshPatch> patches) {
  for (const MeshPatch& p : patches) {
    if ((p.corners.size() != 3 && p.corners.size() != 4) || p.colors.size() != p.corners.size())
      return "mesh patch needs 3 or 4 corners with a colour each";
    for (Point c : p.corners)
      if (!Finite(c)) return "non-finite mesh corner";
    for (const Color& c : p.colors)
      if (!Finite(c)) return "non-finite mesh colour";
  }
  return nullptr;
}

inline const char* ShadowValues(const Shadow& s) {
  if (!Finite({s.offset.width, s.offset.height, s.blur}) || !Finite(s.color) || s.blur < 0)
    return "bad shadow";
  return nullptr;
}

}  // namespace platform::gfx::checks
