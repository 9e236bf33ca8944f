// Point lists and counts from the input bytes, fed to the flatteners, the
// curve fitter, the parallel outlines and the shadow outline (freeform
// points come from documents). Every list sits in a heap block of exactly
// its size, so a read past it is caught.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_fit.h"
#include "documentshare/image/gem_parallel.h"
#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_shadow.h"
#include "documentshare/image/gem_transform.h"
#include "fuzz/documentshare/image/geometry_input.h"

namespace {

using geometry_fuzz::Reader;

// Bounds the work of one run. Input beyond this many points stays unread by the list readers.
constexpr size_t kMaxPoints = 2048;

template <class T>
struct Block {
  // An empty list still gets room for one element, so p is not null merely because there are no
  // points, while n keeps the true count. The memory starts unset and callers fill it.
  explicit Block(size_t n) : n(n), p(static_cast<T*>(std::malloc((n ? n : 1) * sizeof(T)))) {}
  ~Block() { std::free(p); }
  size_t n;
  T* p;
};

// Touches every returned point, so a short result is caught too.
int64_t Sum(const tagGemIntPoint* p, long n) {
  int64_t s = 0;
  for (long i = 0; p && i < n; ++i) s += p[i].x ^ p[i].y;
  // Sum takes over the list and frees it, so a result can be passed straight in but must not be
  // used afterwards. A null list sums to 0, and free accepts null.
  std::free(const_cast<tagGemIntPoint*>(p));
  return s;
}

// Volatile, so the stores into it, and with them the sums and the reads behind them, can't be
// optimised away.
volatile int64_t g_sink;

// The fixed words that come before the point data. Each op picks its own meaning for a word, and
// some read the same one both as an integer and as a float.
struct Params {
  uint32_t w[geometry_fuzz::kParamWords];
  int32_t i(int k) const { return static_cast<int32_t>(w[k]); }
  float f(int k) const {
    float v;
    // Copies the bits and does not convert the number: 0x3F800000 gives 1.0 here and 1065353216
    // from i(). Any pattern may come, so callers must expect NaN and infinity.
    std::memcpy(&v, &w[k], sizeof v);
    return v;
  }
};

std::vector<tagGemIntPoint> Points16(Reader& r) {
  std::vector<tagGemIntPoint> pts;
  // A point needs four bytes, so ten bytes give two points and the last two are left over.
  while (r.left() >= 4 && pts.size() < kMaxPoints) {
    int16_t x = r.Read<int16_t>(), y = r.Read<int16_t>();
    pts.push_back({x, y});
  }
  return pts;
}

// Takes whole 32-bit coordinates, so the difference of two of them may not fit in an int32_t.
std::vector<tagGemIntPoint> Points32(Reader& r) {
  std::vector<tagGemIntPoint> pts;
  while (r.left() >= 8 && pts.size() < kMaxPoints) {
    int32_t x = r.Read<int32_t>(), y = r.Read<int32_t>();
    pts.push_back({x, y});
  }
  return pts;
}

// Flattening costs a point per chord of curve length, and a curve is no
// longer than its control polygon: inputs whose polygon would give more
// points than this are not flattened, to keep each run short.
constexpr double kMaxChords = 2e4;

double PolygonLength(const tagGemIntPoint* p, long n) {
  double legs = 0;
  // The conversion to double comes before the subtraction, so far-apart points don't overflow.
  // Lists of no or one point have length 0.
  for (long i = 1; p && i < n; ++i) legs += std::hypot(double(p[i].x) - p[i - 1].x, double(p[i].y) - p[i - 1].y);
  return legs;
}

// A vector may hold spare capacity that would hide a read past its end, hence the copy into a
// block of the exact size.
Block<tagGemIntPoint> Exact(const std::vector<tagGemIntPoint>& v) {
  Block<tagGemIntPoint> b(v.size());
  for (size_t i = 0; i < v.size(); ++i) b.p[i] = v[i];
  return b;
}

void BezierChain(const Params& prm, Reader& r) {
  Block<tagGemIntPoint> b = Exact(Points16(r));
  // Only the low byte counts, as a signed number: 0xFF is a chord of -1.
  int chord = static_cast<int8_t>(prm.w[0]);
  // A chord of zero or less is counted as 8 in this estimate. With 8, polygons longer than 160000
  // are skipped.
  if (PolygonLength(b.p, long(b.n)) / (chord > 0 ? chord : 8) > kMaxChords) return;
  int n = 0;
  g_sink = Sum(BezierToPolyline(b.p, int(b.n), &n, chord), n);
  // The remainder keeps its sign, so the centre lies within -9999 to 9999 on both axes.
  tagGemIntPoint centre{prm.i(1) % 10000, prm.i(2) % 10000};
  g_sink = Sum(RotateBezierToPolyline(b.p, int(b.n), (prm.w[3] & 1) ? &centre : nullptr, prm.f(4), &n), n);
}

void OneCubic(const Params& prm, Reader& r) {
  Block<tagPOINT> b(4);
  // Braces fix the order of the two reads, x before y, which plain call arguments would not.
  for (int i = 0; i < 4; ++i) b.p[i] = tagPOINT{r.Read<int32_t>(), r.Read<int32_t>()};
  int n = 0;
  g_sink = Sum(BezierToPolyline2(b.p, 4, &n, prm.i(0)), n);
}

void Flatten(const Params& prm, Reader& r) {
  tagGemPoint c[4];
  for (tagGemPoint& p : c) p = tagGemPoint{r.Read<double>(), r.Read<double>()};
  // Passed by address, so the callee can put another buffer in its place. Whichever pointer comes
  // back is the one summed and freed.
  auto* out = static_cast<tagGemIntPoint*>(std::malloc(100 * sizeof(tagGemIntPoint)));
  int32_t n = 0;
  if (prm.w[0] & 1) BezierCircle(c, &n, prm.f(1), &out);
  else BezierCircle2(c, &n, prm.f(1), &out);
  g_sink = Sum(out, out ? n : 0);
}

void Fit(const Params& prm, Reader& r) {
  std::vector<tagGemIntPoint> v = Points16(r);
  Block<tagGemPoint> d(v.size());
  for (size_t i = 0; i < v.size(); ++i) d.p[i] = tagGemPoint{double(v[i].x), double(v[i].y)};
  float error = prm.f(0);
  // The raw bits may be NaN or infinite, and such a tolerance is replaced by 4.
  if (!std::isfinite(error)) error = 4.0f;
  int n = 0;
  tagGemPoint* fit = FitCurve(d.p, int(d.n), error, &n);
  double s = 0;
  for (int i = 0; fit && i < n; ++i) s += fit[i].x;
  std::free(fit);
  // Comparing s with itself uses the sum without converting it: turning NaN or a huge double into
  // an integer is undefined.
  g_sink = int64_t(s == s);
  Block<tagGemIntPoint> b = Exact(v);
  tagGemIntPoint* chain = FitPointsToBezier(b.p, int(b.n), &n);
  // The fit may swing its control points far out, making a long curve.
  double legs = chain ? PolygonLength(chain, n) : 0;
  // The length of the chain has to be measured before this call, which frees it.
  g_sink = Sum(chain, n);
  // Gives chords of 8 to 71. At 8, a chain longer than 160000 is not flattened.
  const int chord = 8 + int(prm.w[1] % 64);
  if (legs / chord <= kMaxChords) g_sink = Sum(FitPointsToPolyline(b.p, int(b.n), &n, chord), n);
}

void Parallel(const Params& prm, Reader& r) {
  Block<tagGemIntPoint> b = Exact(Points32(r));
  unsigned int n = 0;
  g_sink = Sum(CalculateParallelPolyline(b.p, unsigned(b.n), prm.f(0), &n), n);
  g_sink = Sum(CalculateParallelPolygon(b.p, unsigned(b.n), prm.f(0), &n), n);
  g_sink = Sum(FilterPoints(b.p, unsigned(b.n), &n), n);
  int cx = 0, cy = 0;
  PolygonCentroid(b.p, int(b.n), &cx, &cy);
  // Widened before adding, since two large int coordinates could overflow.
  g_sink = int64_t{cx} + cy;
}

void Shadow(const Params& prm, Reader& r) {
  Block<tagGemIntPoint> b = Exact(Points32(r));
  // Words 6 and 7 serve both points, with x and y swapped between them, and go in again as floats
  // below.
  tagGemIntPoint centre{prm.i(7), prm.i(6)}, anchor{prm.i(6), prm.i(7)};
  uint32_t flags = prm.w[0];
  // Bit 0 picks the character, bits 8 to 15 go in as a byte, and bits 1 and 2 decide whether
  // centre and anchor are given: 0x0207 means '1', 2 and both points. The result is read as one
  // point for each input point.
  g_sink = Sum(GetShadowPoint(b.p, unsigned(b.n), (flags & 1) ? '1' : '0', uint8_t(flags >> 8), prm.f(1), prm.f(2),
                              prm.f(3), prm.f(4), prm.i(5), prm.f(6), prm.f(7), (flags & 2) ? &centre : nullptr,
                              (flags & 4) ? &anchor : nullptr),
               long(b.n));
}

void Arcs(const Params& prm, Reader& r) {
  // Besides ordinary values the table holds zero, a negative number and NaN.
  static const double kFlatness[] = {0, 0.01, 0.1, 1, 10, -1, NAN};
  const double flatness = kFlatness[prm.w[0] % 7];
  // Takes the low half of a word as a signed coordinate, while the shifts by 16 take the high
  // half: 0xFFFE0005 gives 5 and -2.
  auto c16 = [&](int k) { return int32_t(int16_t(prm.w[k])); };
  const int32_t l = c16(1), t = int32_t(int16_t(prm.w[1] >> 16)), rt = c16(2), b = int32_t(int16_t(prm.w[2] >> 16));
  const double s = prm.f(3), e = prm.f(4);
  const unsigned char dir = prm.w[5] & 1;
  const int32_t x1 = c16(6), y1 = int32_t(int16_t(prm.w[6] >> 16)), x2 = c16(7), y2 = int32_t(int16_t(prm.w[7] >> 16));
  // Written as a negated "less than" so that NaN, which fails every comparison, is turned away
  // too.
  if (!(std::fabs(s) < 1e6) || !(std::fabs(e) < 1e6)) return;  // angles, not sweeps of many turns
  int n = 0;
  g_sink = Sum(ArcToPolyline(l, t, rt, b, x1, y1, x2, y2, dir, &n, flatness), n);
  g_sink = Sum(ArcToPolyline3(l, t, rt, b, x1, y1, x2, y2, dir, &n, flatness), n);
  g_sink = Sum(EllipseToPolygon(l, t, rt, b, &n, flatness), n);
  g_sink = Sum(RoundRectToPolygon(l, t, rt, b, x1, y1, &n, flatness), n);
  // Guards the calls that take both angles: they run only if these are at most two full turns
  // apart.
  if (std::fabs(e - s) <= 720) {
    g_sink = Sum(ChordToPolygon(l, t, rt, b, s, e, dir, &n, flatness), n);
    g_sink = Sum(PieToBezier(l, t, rt, b, s, e, dir, &n), n);
    tagGemPoint* pts = nullptr;
    // Here n carries a value into the call, 0 to 4095; an input of 4096 wraps to 0.
    n = int(r.Read<uint16_t>() % 4096);
    if (ArcToFloatPolyline2(l, t, rt, b, s, e, dir, &pts, &n, 0)) std::free(pts);
  }
  g_sink = Sum(RoundRectToBezier(l, t, rt, b, x2, y2, &n), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r(data, size);
  const uint8_t op = r.Read<uint8_t>();
  Params prm;
  // The parameter words are read before any op runs, so the points start at the same offset for
  // every op.
  for (uint32_t& w : prm.w) w = r.Read<uint32_t>();
  // The remainder maps any first byte to an op, so no input is lost on an unknown one.
  switch (op % geometry_fuzz::kOpCount) {
    case geometry_fuzz::kBezierChain: BezierChain(prm, r); break;
    case geometry_fuzz::kOneCubic: OneCubic(prm, r); break;
    case geometry_fuzz::kFlatten: Flatten(prm, r); break;
    case geometry_fuzz::kFit: Fit(prm, r); break;
    case geometry_fuzz::kParallel: Parallel(prm, r); break;
    case geometry_fuzz::kShadow: Shadow(prm, r); break;
    case geometry_fuzz::kArcs: Arcs(prm, r); break;
  }
  return 0;
}
