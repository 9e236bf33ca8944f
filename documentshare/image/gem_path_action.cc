/*
 * Turns twip coordinates into pixel path operations on the platform context. Each action resolves
 * that context through Target, does nothing when there is none, and converts its points with
 * ToPixel. The current point and the open path live in the platform context and carry over between
 * calls, so LineToAction continues from wherever MoveToAction or an earlier call left the pen.
 * PolyBezierToAction places the pen itself and then hands segments to PolyBezierTo, which adds
 * curves but leaves the stroke to its caller.
 */
#include "documentshare/image/gem_path_action.h"

#include <algorithm>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/context.h"

namespace {

constexpr unsigned long kNoLowering = 6;

// Checks both pointer levels, so an action may dereference **gc once this has returned non-null.
platform::gfx::Context* Target(GraphicContext** gc) {
  return gc != nullptr && *gc != nullptr ? (*gc)->GetCurrentGC() : nullptr;
}

struct PixelPoint {
  long x;
  long y;
};

// Twips to pixels on the current context, lowered by half the pen height
// unless the flags say not to.
PixelPoint ToPixel(const GraphicContext& gc, long x, long y, bool lower) {
  PixelPoint p{ConvertTwipToPixel(x), ConvertTwipToPixel(y)};
  if (lower && gc.GetPatternFlags() != kNoLowering) {
    // The cast back to long drops any fraction toward zero. A pixel y of 10 with a pen height of 4
    // becomes 8.
    p.y = static_cast<long>(static_cast<float>(p.y) - gc.GetPenSize().height / 2);
  }
  return p;
}

// Keeps the low 16 bits as a signed value, so a pixel x of 40000 becomes -25536. The single moves
// and lines cast to 32 bits instead.
platform::gfx::Point Wrapped16(PixelPoint p) {
  return {static_cast<double>(static_cast<int16_t>(p.x)), static_cast<double>(static_cast<int16_t>(p.y))};
}

}  // namespace

void PolyBezierTo(GraphicContext* gc, int16_t /*startV*/, int16_t /*startH*/, const tagPOINT* points, int16_t count,
                  unsigned long /*flags*/) {
  platform::gfx::Context* ctx = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (ctx == nullptr || points == nullptr) return;
  // Takes whole triples and ignores one or two points left over: a count of 7 runs for i = 0 and i
  // = 3.
  for (int i = 0; i + 2 < count; i += 3) {
    platform::gfx::Point c[3];
    for (int k = 0; k < 3; ++k) c[k] = Wrapped16(ToPixel(*gc, points[i + k].x, points[i + k].y, true));
    // From the current point, which the callers leave at the start; the
    // layer flattens curves itself.
    ctx->CurveTo(c[0], c[1], c[2]);
  }
}

void MoveToAction(int x, int y, GraphicContext** gc) {
  platform::gfx::Context* ctx = Target(gc);
  if (ctx == nullptr) return;
  const PixelPoint p = ToPixel(**gc, x, y, true);
  ctx->MoveTo({static_cast<double>(static_cast<int32_t>(p.x)), static_cast<double>(static_cast<int32_t>(p.y))});
}

void LineToAction(int x, int y, GraphicContext** gc) {
  platform::gfx::Context* ctx = Target(gc);
  if (ctx == nullptr) return;
  const PixelPoint p = ToPixel(**gc, x, y, true);
  ctx->LineTo({static_cast<double>(static_cast<int32_t>(p.x)), static_cast<double>(static_cast<int32_t>(p.y))});
  ctx->StrokePath();
}

void PolylineAction(const tagPOINT* points, int count, GraphicContext** gc) {
  platform::gfx::Context* ctx = Target(gc);
  if (ctx == nullptr || points == nullptr || count <= 0) return;
  ctx->MoveTo(Wrapped16(ToPixel(**gc, points[0].x, points[0].y, true)));
  // Starting at 0 adds a zero-length line at the first point, so a list of one point still puts a
  // segment in the path.
  for (int i = 0; i < count; ++i) ctx->LineTo(Wrapped16(ToPixel(**gc, points[i].x, points[i].y, true)));
  ctx->StrokePath();
}

void CircleAction(int x, int y, int diameter, GraphicContext** gc) {
  platform::gfx::Context* ctx = Target(gc);
  if (ctx == nullptr) return;
  int r = diameter / 2;
  // A diameter of 1 halves to 0 and is raised to 1. A negative radius passes this test, because it
  // compares as a large unsigned value.
  if (static_cast<unsigned>(r) < 1) r = 1;
  if ((*gc)->GetPixPat() != nullptr) {
    const PixelPoint a = ToPixel(**gc, static_cast<long>(x) - r, static_cast<long>(y) - r, false);
    const PixelPoint b = ToPixel(**gc, static_cast<long>(x) + r, static_cast<long>(y) + r, false);
    // Small radii in twips can convert to the same pixel on both sides; the minimum of 2 keeps the
    // ellipse from collapsing.
    const double w = std::max<double>(static_cast<double>(b.x - a.x), 2);
    const double h = std::max<double>(static_cast<double>(b.y - a.y), 2);
    // The ellipse in the rectangle as four cubic quarters.
    constexpr double k = 0.5522847498;
    const double cx = a.x + w / 2, cy = a.y + h / 2, rx = w / 2, ry = h / 2;
    // Starts at the rightmost point. Each quarter begins where the previous one ended, with its
    // control points k radii from the end points along the tangents.
    ctx->MoveTo({cx + rx, cy});
    ctx->CurveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    ctx->CurveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    ctx->CurveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    ctx->CurveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    ctx->ClosePath();
  }
  ctx->StrokePath();
}

void PolyBezierToAction(const tagPOINT* points, int count, GraphicContext** gc) {
  platform::gfx::Context* ctx = Target(gc);
  if (ctx == nullptr || points == nullptr) return;
  const unsigned long flags = (*gc)->GetPatternFlags();
  // Must wrap and lower exactly as PolyBezierTo does, or the moved-to start would not meet the
  // chain.
  auto start = [&](const tagPOINT& p) { return Wrapped16(ToPixel(**gc, p.x, p.y, true)); };
  // With four or more points, points[0] is the start and the controls begin at index 1. With
  // three, points[0] is both start and first control. Fewer add nothing before the stroke.
  if (count > 3) {
    const platform::gfx::Point p0 = start(points[0]);
    ctx->MoveTo(p0);
    // Whole segments only: a partial one at the end would read past the list.
    for (int i = 1; i + 2 < count; i += 3) {
      const platform::gfx::Point from = start(points[i - 1]);
      // PolyBezierTo ignores both start arguments; the curve really begins at the context's
      // current point, which is the end of the previous segment.
      PolyBezierTo(*gc, static_cast<int16_t>(from.y), static_cast<int16_t>(from.x), &points[i], 3, flags);
    }
  } else if (count == 3) {
    const platform::gfx::Point from = start(points[0]);
    ctx->MoveTo(from);
    PolyBezierTo(*gc, static_cast<int16_t>(from.y), static_cast<int16_t>(from.x), points, 3, flags);
  }
  ctx->StrokePath();
}
