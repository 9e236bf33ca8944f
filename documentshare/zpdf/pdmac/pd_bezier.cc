/*
 * Turns a cubic curve into short line segments on the current drawing context. PolyBezierTo
 * converts its points to pixels, the outer function halves the curve once, and the inner one
 * halves each part further, to a depth fixed beforehand from an estimate of how far the curve
 * bends. The inner function looks the context up again on each call, so it must stay current for
 * the whole curve.
 */
#include "documentshare/zpdf/pdmac/pd_bezier.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "documentshare/pdcommon/pd_graphic_context.h"

namespace {

struct Cubic {
  int32_t x[4];
  int32_t y[4];
};

// Distance on one axis between the curve at t = 1/2 and the middle of its chord: 0, 40, 40, 0
// gives 244 >> 3 = 30.
int32_t Estimate(const int32_t* v) { return std::abs((3 * (v[1] + v[2] - v[0] - v[3]) + 4) >> 3); }

// The two halves at t = 1/2, rounded.
void Split(const Cubic& c, Cubic& first, Cubic& second) {
  auto half = [](const int32_t* v, int32_t* a, int32_t* b) {
    // Both halves take this same rounded point, so they meet without a gap.
    const int32_t m = (v[0] + 3 * (v[1] + v[2]) + v[3] + 4) >> 3;
    const int32_t u = (v[0] + v[1] + 1) >> 1, mid = (v[1] + v[2] + 1) >> 1, w = (v[2] + v[3] + 1) >> 1;
    a[0] = v[0], a[1] = u, a[2] = (u + mid + 1) >> 1, a[3] = m;
    b[0] = m, b[1] = (mid + w + 1) >> 1, b[2] = w, b[3] = v[3];
  };
  half(c.x, first.x, second.x);
  half(c.y, first.y, second.y);
}

platform::gfx::Context* CurrentContext() {
  GraphicContext* gc = DvGetCurrentGC();
  return gc != nullptr ? gc->GetCurrentGC() : nullptr;
}

// Wraps into the signed 16-bit range (40000 becomes -25536), which keeps the sums in Estimate and
// Split within 32 bits.
int32_t Low16(long v) { return static_cast<int16_t>(v); }

}  // namespace

void draw3rdDegreeBezierInner(long x0, long y0, long x1, long y1, long x2, long y2, long x3,
                              long y3, long level) {
  platform::gfx::Context* cg = CurrentContext();
  if (cg == nullptr) return;
  Cubic c{{Low16(x0), Low16(x1), Low16(x2), Low16(x3)}, {Low16(y0), Low16(y1), Low16(y2), Low16(y3)}};
  long estimate = std::max<long>({level, Estimate(c.x), Estimate(c.y)});
  int levels = 0;
  // Halving a cubic cuts this error to about a quarter, hence the shift by two: 30 goes to 7, 1,
  // 0, giving three levels and eight segments.
  while (estimate > 0) {
    estimate >>= 2;
    ++levels;
  }
  struct Pending {
    Cubic c;
    int levels;
  };
  Pending stack[16];
  int depth = 0;
  for (;;) {
    // The second half waits on the stack while the first is worked on, so segments come out from
    // start to end. The depth test keeps pushes inside the array whatever level the caller passed.
    if (levels > 0 && depth < 16) {
      Cubic first, second;
      Split(c, first, second);
      --levels;
      stack[depth++] = {second, levels};
      c = first;
      continue;
    }
    cg->MoveTo({double(c.x[0]), double(c.y[0])});
    cg->LineTo({double(c.x[3]), double(c.y[3])});
    if (depth == 0) return;
    --depth;
    c = stack[depth].c;
    levels = stack[depth].levels;
  }
}

void draw3rdDegreeBezierOuter(long x0, long y0, long x1, long y1, long x2, long y2, long x3,
                              long y3) {
  const Cubic c{{Low16(x0), Low16(x1), Low16(x2), Low16(x3)}, {Low16(y0), Low16(y1), Low16(y2), Low16(y3)}};
  // A quarter of the whole curve's estimate, rounded, is the least either half starts from.
  const int32_t e = (std::max(Estimate(c.x), Estimate(c.y)) + 2) >> 2;
  Cubic first, second;
  Split(c, first, second);
  draw3rdDegreeBezierInner(first.x[0], first.y[0], first.x[1], first.y[1], first.x[2], first.y[2],
                           first.x[3], first.y[3], e);
  draw3rdDegreeBezierInner(second.x[0], second.y[0], second.x[1], second.y[1], second.x[2],
                           second.y[2], second.x[3], second.y[3], e);
}

void PolyBezierTo(short startX, short startY, const tagPOINT* points, short count,
                  unsigned long penStyle) {
  GraphicContext* gc = DvGetCurrentGC();
  if (gc == nullptr || gc->GetCurrentGC() == nullptr || points == nullptr || count < 3) return;
  const float h = gc->GetPenSize().height;
  long p[6];
  for (int i = 0; i < 3; ++i) {
    p[2 * i] = Low16(ConvertTwipToPixel(points[i].x));
    long y = ConvertTwipToPixel(points[i].y);
    if (penStyle != 6) y = static_cast<long>(static_cast<float>(y) - h / 2);
    p[2 * i + 1] = Low16(y);
  }
  draw3rdDegreeBezierOuter(startX, startY, p[0], p[1], p[2], p[3], p[4], p[5]);
}
