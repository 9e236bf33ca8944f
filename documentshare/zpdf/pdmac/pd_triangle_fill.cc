/*
 * Shades a triangle by clipping to it and drawing one linear gradient from its first corner to the
 * end that GradientTriangleEnd picks.
 */
#include "documentshare/zpdf/pdmac/pd_triangle_fill.h"

#include <cmath>
#include <limits>

#include "documentshare/image/gem_primitives.h"

using platform::gfx::Point;

namespace {

// Truncated toward zero and kept inside 32 bits.
int32_t ToInt(double v) {
  // Only NaN differs from itself; it becomes 0, as it would pass both range checks below.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

// The tests are exact and their order matters: when a is level with both b and c, b wins.
Point GradientTriangleEnd(Point a, Point b, Point c) {
  if (a.x == b.x || a.y == b.y) return b;
  if (a.x == c.x || a.y == c.y) return c;
  const Point m{(b.x + c.x) / 2, (b.y + c.y) / 2};
  if (a.x == m.x || a.y == m.y) return m;
  const tagGemIntPoint ib{ToInt(b.x), ToInt(b.y)}, ic{ToInt(c.x), ToInt(c.y)}, ia{ToInt(a.x), ToInt(a.y)};
  tagGemIntPoint e{};
  CalculateMinDisPoint(&ib, &ic, &ia, &e);
  return Point{static_cast<double>(e.x), static_cast<double>(e.y)};
}

int GradientTriangleFill(platform::gfx::Context* context, Point a, Point b, Point c,
                         const platform::gfx::Gradient* gradient) {
  if (context == nullptr || gradient == nullptr) return 0;
  const Point e = GradientTriangleEnd(a, b, c);
  context->Save();
  context->BeginPath();
  context->MoveTo(a);
  context->LineTo(b);
  context->LineTo(c);
  context->ClosePath();
  context->ClipToPath();
  // A copy, so that switching the extension off leaves the caller's gradient unchanged.
  platform::gfx::Gradient g = *gradient;
  g.extend_start = false;
  g.extend_end = false;
  context->DrawLinearGradient(g, a, e);
  context->Restore();
  return 1;
}
