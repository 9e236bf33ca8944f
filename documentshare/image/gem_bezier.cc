/*
 * Builds heap arrays of integer points that describe ellipses, rounded rectangles, arcs, chords,
 * pies and polylines as cubic Bezier chains, and flattens such chains back into polylines. A chain
 * is a start point followed by three points per segment, two controls and an end, and each end
 * doubles as the next segment's start. Closed shapes with fixed geometry are written out directly,
 * while arcs and free points go through FitCurve in floating point and are then rounded. Chord and
 * pie extend the arc chain with straight segments. Functions return null on failure and write the
 * out count only on success; the caller owns the returned array.
 */
#include "documentshare/image/gem_bezier.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_fit.h"
#include "documentshare/image/gem_internal.h"

namespace {

constexpr double kArm = 0.2761423749154;      // half the control-arm ratio of a quarter ellipse
// Distance from a box corner to the nearby control point, as a fraction of the full ellipse width
// or height, whereas kArm measures from the middle of the side.
constexpr double kCorner = 0.2238576250846;   // 0.5 - kArm
constexpr double kFitError = 4.0;
constexpr int kDefaultChord = 8;

// Takes 64-bit coordinates so that callers can add and subtract offsets near the int32 limits
// before the result is narrowed.
tagGemIntPoint P(int64_t x, int64_t y) { return tagGemIntPoint{gem::Saturate(x), gem::Saturate(y)}; }

// A chain fitted to the points at the error 4, rounded into a new array;
// the points are freed.
tagGemIntPoint* FitRounded(tagGemPoint* points, int n, int* count) {
  int fittedCount = 0;
  tagGemPoint* fitted = FitCurve(points, n, kFitError, &fittedCount);
  std::free(points);
  if (!fitted) return nullptr;
  auto* out = gem::AllocArray<tagGemIntPoint>(static_cast<size_t>(fittedCount));
  // A failed allocation skips the loop but still reaches the free of the fitted array below.
  for (int i = 0; out && i < fittedCount; ++i)
    out[i] = tagGemIntPoint{gem::Round(fitted[i].x), gem::Round(fitted[i].y)};
  std::free(fitted);
  if (out) *count = fittedCount;
  return out;
}

// The arc chain grown by `extra` points written by `tail`.
template <class Tail>
tagGemIntPoint* GrowArc(int32_t left, int32_t top, int32_t right, int32_t bottom, double s, double e,
                        unsigned char direction, int* count, int extra, Tail tail) {
  if (!count) return nullptr;
  int n = 0;
  tagGemIntPoint* arc = ArcToBezier(left, top, right, bottom, s, e, direction, &n);
  if (!arc) return nullptr;
  // A failed realloc leaves the old block allocated, so arc has to be kept and freed separately.
  auto* grown = static_cast<tagGemIntPoint*>(std::realloc(arc, (size_t(n) + extra) * sizeof(tagGemIntPoint)));
  if (!grown) {
    std::free(arc);
    return nullptr;
  }
  // The tail reads the first and last arc points, so it needs n to be at least 1. Adding a
  // multiple of three keeps the chain in whole segments.
  tail(grown, n);
  *count = n + extra;
  return grown;
}

}  // namespace

tagGemIntPoint* EllipseToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, int* count) {
  if (!count) return nullptr;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int64_t L = left, T = top, R = right, B = bottom;
  // The width is taken in 64 bits because R - L can exceed int32. For a width of 200, kx is 55, so
  // the top controls lie 55 either side of the centre.
  int64_t kx = gem::Round(static_cast<double>(R - L) * kArm), ky = gem::Round(static_cast<double>(B - T) * kArm);
  int64_t cx = (L + R) / 2, cy = (T + B) / 2;
  auto* c = gem::AllocArray<tagGemIntPoint>(13);
  if (!c) return nullptr;
  const tagGemIntPoint chain[13] = {P(L, cy),      P(L, cy - ky), P(cx - kx, T), P(cx, T),      P(cx + kx, T),
                                    P(R, cy - ky), P(R, cy),      P(R, cy + ky), P(cx + kx, B), P(cx, B),
                                    P(cx - kx, B), P(L, cy + ky), P(L, cy)};
  std::copy(chain, chain + 13, c);
  *count = 13;
  return c;
}

tagGemIntPoint* RoundRectToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, int ellipseWidth,
                                  int ellipseHeight, int* count) {
  if (!count) return nullptr;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int64_t L = left, T = top, R = right, B = bottom;
  // Limiting the corner ellipse to the rectangle keeps opposite corners from overlapping; at the
  // limit the straight edges shrink to about nothing.
  double w = std::min<double>(static_cast<double>(R - L), ellipseWidth);
  double h = std::min<double>(static_cast<double>(B - T), ellipseHeight);
  // hx and hy locate where a corner curve meets the edges, ox and oy its controls. A corner
  // ellipse 20 wide gives hx = 10 and ox = 4.
  int64_t hx = gem::Round(w / 2), hy = gem::Round(h / 2), ox = gem::Round(w * kCorner), oy = gem::Round(h * kCorner);
  auto* c = gem::AllocArray<tagGemIntPoint>(25);
  if (!c) return nullptr;
  // One start point plus eight segments of three: four corners alternating with four edges. An
  // edge is a straight cubic whose controls sit on its own end points.
  const tagGemIntPoint chain[25] = {
      P(L, T + hy),
      P(L, T + oy),      P(L + ox, T),      P(L + hx, T),       // top left
      P(L + hx, T),      P(R - hx, T),      P(R - hx, T),       // top
      P(R - ox, T),      P(R, T + oy),      P(R, T + hy),       // top right
      P(R, T + hy),      P(R, B - hy),      P(R, B - hy),       // right
      P(R, B - oy),      P(R - ox, B),      P(R - hx, B),       // bottom right
      P(R - hx, B),      P(L + hx, B),      P(L + hx, B),       // bottom
      P(L + ox, B),      P(L, B - oy),      P(L, B - hy),       // bottom left
      P(L, B - hy),      P(L, T + hy),      P(L, T + hy),       // left
  };
  std::copy(chain, chain + 25, c);
  *count = 25;
  return c;
}

tagGemIntPoint* ArcToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                            double endDeg, unsigned char direction, int* count) {
  if (!count) return nullptr;
  tagGemPoint* samples = nullptr;
  int n = 0;
  if (!ArcToFloatPolyline2(left, top, right, bottom, startDeg, endDeg, direction, &samples, &n, 0.01))
    return nullptr;
  // FitRounded takes over samples and frees them whether or not the fit succeeds.
  return FitRounded(samples, n, count);
}

tagGemIntPoint* ChordToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                              double endDeg, unsigned char direction, int* count) {
  return GrowArc(left, top, right, bottom, startDeg, endDeg, direction, count, 3, [](tagGemIntPoint* c, int n) {
    // One straight segment from the arc's end back to its start, with each control on the nearer
    // end point. A 7-point arc becomes a 10-point closed chain.
    c[n] = c[n - 1];
    c[n + 1] = c[0];
    c[n + 2] = c[0];
  });
}

tagGemIntPoint* PieToBezier(int32_t left, int32_t top, int32_t right, int32_t bottom, double startDeg,
                            double endDeg, unsigned char direction, int* count) {
  tagGemIntPoint centre = P(left + (int64_t{right} - left) / 2, top + (int64_t{bottom} - top) / 2);
  return GrowArc(left, top, right, bottom, startDeg, endDeg, direction, count, 6,
                 [centre](tagGemIntPoint* c, int n) {
                   // Two straight segments, arc end to centre and centre to arc start. The centre
                   // appears three times: as second control, as end point, and as first control of
                   // the next segment.
                   c[n] = c[n - 1];
                   c[n + 1] = c[n + 2] = c[n + 3] = centre;
                   c[n + 4] = c[n + 5] = c[0];
                 });
}

tagGemIntPoint* PolylineToBezier(const tagGemIntPoint* points, int count, int* outCount, unsigned char withStart) {
  if (!points || !outCount || count < 1) return nullptr;
  // Each of the count - 1 lines takes three points, plus one for the optional start. Four points
  // give 10 with the start and 9 without it.
  size_t n = 3 * size_t(count) - (withStart ? 2 : 3);
  // The total has to fit the int behind outCount.
  if (n > INT32_MAX) return nullptr;
  auto* c = gem::AllocArray<tagGemIntPoint>(n);
  if (!c) return nullptr;
  size_t at = 0;
  if (withStart) c[at++] = points[0];
  for (int i = 0; i + 1 < count; ++i) {
    c[at++] = points[i];
    c[at++] = points[i + 1];
    c[at++] = points[i + 1];
  }
  *outCount = static_cast<int>(n);
  return c;
}

tagGemIntPoint* FitPointsToBezier(const tagGemIntPoint* points, int count, int* outCount) {
  if (!points || !outCount || count < 0) return nullptr;
  auto* d = gem::AllocArray<tagGemPoint>(static_cast<size_t>(count));
  if (!d) return nullptr;
  for (int i = 0; i < count; ++i) d[i] = tagGemPoint{double(points[i].x), double(points[i].y)};
  // The double copy belongs to FitRounded from here on, so it must not be freed again.
  return FitRounded(d, count, outCount);
}

tagGemIntPoint* FitPointsToPolyline(const tagGemIntPoint* points, int count, int* outCount, int chordLength) {
  if (chordLength <= 0) chordLength = kDefaultChord;
  int n = 0;
  tagGemIntPoint* chain = FitPointsToBezier(points, count, &n);
  if (!chain) return nullptr;
  // A null outCount is first caught in this call, and the temporary chain is still freed
  // afterwards.
  tagGemIntPoint* out = BezierToPolyline(chain, n, outCount, chordLength);
  std::free(chain);
  return out;
}

tagGemIntPoint* BezierToPolyline(const tagGemIntPoint* chain, int count, int* outCount, int chordLength) {
  if (!chain || !outCount || count < 1) return nullptr;
  if (chordLength <= 0) chordLength = kDefaultChord;
  gem::GrowBuffer<tagGemIntPoint> out;
  if (!out.Push(chain[0])) return nullptr;
  // Declared outside the segment loop so that an unfinished chord carries over into the next
  // segment and spacing does not restart at each joint.
  uint32_t remaining = static_cast<uint32_t>(chordLength);
  // Whole segments only: a trailing one or two points start no segment.
  for (int i = 1; i + 2 < count; i += 3) {
    tagGemPoint seg[4];
    for (int j = 0; j < 4; ++j) seg[j] = tagGemPoint{double(chain[i - 1 + j].x), double(chain[i - 1 + j].y)};
    for (;;) {
      // TAtLength lowers remaining by the length it covers, and the loop relies on TSplit leaving
      // the rest of the curve in seg. With a chord of 8 and a straight segment 20 long, points
      // fall at 8, 16 and the end, and the 4 units left over place the next point 4 into the
      // following segment.
      double t = TAtLength(seg, &remaining);
      tagGemPoint piece[4];
      TSplit(seg, piece, t);
      if (!out.Push(tagGemIntPoint{gem::Round(piece[3].x), gem::Round(piece[3].y)})) return nullptr;
      // A nonzero remainder means the segment ran out before the chord was complete; zero means a
      // full chord was placed, so a new one starts on the same segment.
      if (remaining != 0) break;
      remaining = static_cast<uint32_t>(chordLength);
    }
  }
  if (out.count() > INT32_MAX) return nullptr;
  // The count is read before Take gives the array away.
  int n = static_cast<int>(out.count());
  tagGemIntPoint* result = out.Take();
  if (result) *outCount = n;
  return result;
}
