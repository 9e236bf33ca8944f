// Ribbons: a front band, two tails behind it ending in a notch and
// two darker folds, in the frame's own coordinates; the right half of each
// piece is the left half mirrored about the centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/image/gem_bezier_math.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

namespace pdpptwin {
namespace {

using Pts = std::vector<tagPOINT>;

// Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The
// clamp happens while the value is still a double, because casting an out-of-range double to an
// integer is undefined; NaN would slip through the clamp and is turned into 0 first.
int32_t R(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
// Saturates instead of wrapping, so coordinate sums are done in 64 bits and only narrowed here.
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
tagPOINT P(int64_t x, int64_t y) { return {Sat(x), Sat(y)}; }
tagPOINT Move(tagPOINT p, int64_t dy) { return {p.x, Sat(p.y + dy)}; }

bool PresetShadow(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
bool Fills(const tagPDPptFillFormat* f) { return f != nullptr && f->kind != kPptNone && f->kind != 5; }
// A dash style or a pattern is enough on its own; a line is absent only when both are kPptNone or
// the pointer is null.
bool Strokes(const tagPDPptLineFormat* l) {
  return l != nullptr && (l->dashStyle != kPptNone || l->pattern != kPptNone);
}

// From the start angle to the end angle whichever way the sweep goes.
bool Arc(Pts& out, int64_t l, int64_t t, int64_t r, int64_t b, double from, double to, double step) {
  int n = 0;
  tagGemIntPoint* raw = ArcToPolyline4(Sat(l), Sat(t), Sat(r), Sat(b), from, to, 1, &n, step);
  // Fewer than two points count as failure. Ribbon halves the point count and relies on each half
  // holding at least one point.
  if (raw == nullptr || n < 2) {
    std::free(raw);
    return false;
  }
  // The points are copied out and replace whatever out held, so the C buffer can be freed straight
  // away.
  out.assign(reinterpret_cast<const tagPOINT*>(raw), reinterpret_cast<const tagPOINT*>(raw) + n);
  std::free(raw);
  return true;
}

// Carries what every piece of one ribbon shares. Piece, Shadow and Edge take points in unflipped
// frame coordinates and flip their own copy; Draw expects points that are already flipped. The
// pointers are borrowed from the caller.
struct Painter {
  GraphicContext* gc;
  float rotation;
  tagPOINT centre, origin;
  tagSIZE size;
  int flipH, flipV;
  tagPDPptFillFormat* fill;
  tagPDPptLineFormat* line;
  tagPDPptShadowFormat* shadow;

  void Flip(Pts& p) const {
    const tagGemIntPoint c{centre.x, centre.y};
    MirrorPoints2(reinterpret_cast<tagGemIntPoint*>(p.data()), int(p.size()), &c, flipH != 0 ? 1 : 0,
                  flipV != 0 ? 1 : 0);
  }
  // Reflects x about the centre: with the centre at 100, x 30 becomes 170. Doubling is done in 64
  // bits so that a large centre cannot overflow.
  tagPOINT Mirror(tagPOINT p) const { return {Sat(2 * int64_t(centre.x) - p.x), p.y}; }
  // The fill is a parameter so that folds can use a different one from the tails and band. The
  // line goes on after the fill so that it stays on top.
  void Draw(const Pts& p, tagPDPptFillFormat* with) const {
    if (Fills(with))
      FillWindowsPolygon(gc, p.data(), p.size(), origin, size, with, rotation, &centre,
                         static_cast<unsigned char>(flipH), static_cast<unsigned char>(flipV));
    if (Strokes(line)) StrokeWindowsPolyline(gc, p.data(), p.size(), line, rotation, &centre);
  }
  // The piece, and when asked its mirror about the centre.
  void Piece(Pts p, tagPDPptFillFormat* with, bool mirrored = false) const {
    // Flipping before mirroring is fine because both work about the same centre: a horizontally
    // flipped left piece lands on the right, and its mirror supplies the left.
    Flip(p);
    Draw(p, with);
    if (!mirrored) return;
    for (tagPOINT& q : p) q = Mirror(q);
    Draw(p, with);
  }
  // The half outline, then the same backwards mirrored, closed.
  void Shadow(Pts half) const {
    if (!PresetShadow(shadow)) return;
    // The start index is read once, before the list grows, so only the original points are
    // mirrored. Points a, b, c become a, b, c, c', b', a'. The list must not be empty, since its
    // first point is read next to close the outline.
    for (size_t i = half.size(); i-- > 0;) half.push_back(Mirror(half[i]));
    half.push_back(half.front());
    Flip(half);
    ShadowWindowsPolygon(gc, half.data(), half.size(), origin, size, fill, line, shadow, rotation, &centre);
  }
  void Edge(Pts p) const {
    Flip(p);
    if (Strokes(line)) StrokeWindowsPolyline(gc, p.data(), p.size(), line, rotation, &centre);
  }
};

// The band: half, the half backwards mirrored, then all of it backwards
// moved by dy.
Pts Band(const Pts& half, const Painter& pr, int64_t dy) {
  // Three points a, b, c give a, b, c, c', b', a' and then the same six backwards, shifted by dy:
  // twelve points in all. The first point is not repeated at the end, so the side between the last
  // and first points is left open.
  Pts band = half;
  for (size_t i = half.size(); i-- > 0;) band.push_back(pr.Mirror(half[i]));
  for (size_t i = band.size(); i-- > 0;) band.push_back(Move(band[i], dy));
  return band;
}

// Draws the straight ribbon and returns 1, or 0 when the adjust values are unusable or an arc
// cannot be built. Both arcs are built before the first paint call, so a 0 leaves nothing half
// drawn. The order is shadow, tails, folds, band, each covering the overlap of the one before.
int Ribbon(bool up, GraphicContext* gc, unsigned char count, const float* adjust, float rotation, tagPOINT centre,
           tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
           tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  if (adjust == nullptr || count < 2 || !std::isfinite(adjust[0]) || !std::isfinite(adjust[1])) return 0;
  const float a0 = adjust[0], a1 = adjust[1];
  const int64_t L = origin.x, T = origin.y, w = size.cx, h = size.cy;
  // t is the vertical offset between band and tails, and d below is the height of each. With h
  // 800, a1 0.875 upwards or 0.125 downwards both give t 100 and d 700.
  const int32_t t = R(up ? (1 - a1) * static_cast<float>(h) : a1 * static_cast<float>(h));
  const int64_t d = h - t;
  const int32_t t2 = t >> 1, t4 = t2 >> 1;
  const int32_t f = R(static_cast<float>(L) + static_cast<float>(w) * a0);
  const int64_t w8 = size.cx >> 3, w16 = size.cx >> 4;
  // 0.375 of the width plus an eighth is exactly the middle, where the two folds meet. The centre
  // is then used directly because rounding can miss it: with L 0 and width 806, f is 302 and w8 is
  // 100, giving 402 instead of 403. 0.375 is exact in binary, so the equality test is reliable.
  const int64_t g = a0 == 0.375f ? int64_t(centre.x) : f + w8;
  const double step = threeD != nullptr && threeD->kind != 0 ? 0.06 : 0;
  const Painter pr{gc, rotation, centre, origin, size, flipH, flipV, fill, line, shadow};
  tagPDPptFillFormat shaded = AdjustFillFormat(fill, -3);

  Pts A, B;
  if (up) {
    // Uses twice t2 rather than t so that the two arc boxes, each t2 high, stack without a gap
    // even when t is odd: for t 101 they take 50 each, and yA lies 100 above the bottom.
    const int64_t yA = T + h - 2 * int64_t(t2);
    if (!Arc(A, f, yA, f + w16, yA + t2, -90, -270, step) || !Arc(B, g - w16, T + h - t2, g, T + h, -270, -90, step))
      return 0;
    // Half counts, rounding down. With 9 points hA is 4, and the slices up to 2 * hA leave the
    // ninth out.
    const size_t hA = A.size() >> 1, hB = B.size() >> 1;
    // The notch lies an eighth of the width in from the outer edge, half way up the tail, which
    // spans T + t to T + h.
    const tagPOINT N = P(L + w8, T + t + (d >> 1));
    Pts half{P(g, yA)};
    // Takes hB points starting one before the middle: for hB 4 these are indices 3 to 6. Arc's
    // minimum of two points keeps hB - 1 from wrapping below zero.
    for (size_t i = hB - 1; i + 1 <= 2 * hB - 1; ++i) half.push_back(B[i]);
    half.insert(half.end(), {P(L, T + h), N, P(L, T + t), P(f, T + t)});
    // The second half of A, raised by d, is the band's upper edge. Its mirror then carries the
    // outline across the centre.
    for (size_t i = hA; i < 2 * hA; ++i) half.push_back(Move(A[i], -d));
    pr.Shadow(half);

    Pts tail(B.begin() + hB, B.begin() + 2 * hB);
    tail.insert(tail.end(), {P(L, T + h), N, P(L, T + t), P(g, T + t)});
    pr.Piece(tail, fill, true);
    Pts fold(A.rbegin(), A.rend());
    fold.insert(fold.end(), B.begin(), B.end());
    // Shortens the joined list so that it stops near the middle of B; the point at (g, yA) then
    // finishes the fold. The joined list is at least this long, so nothing is padded.
    fold.resize(2 * hA + hB);
    fold.push_back(P(g, yA));
    pr.Piece(fold, &shaded, true);
    // Not mirrored, because Band already spans both sides. A's box top raised by d comes to T + t
    // - 2 * t2, which is T for an even t and T + 1 for an odd one.
    pr.Piece(Band(Pts(A.begin() + hA, A.begin() + 2 * hA), pr, -d), fill);
    // Strokes the side that Band leaves open, at x f and half way down A's box.
    pr.Edge({P(f, yA + t4), P(f, yA + t4 - d)});
  } else {
    // Here B lies in the upper t2 of the frame and A directly below it, the reverse of the upward
    // ribbon.
    if (!Arc(A, f, T + t2, f + w16, T + 2 * int64_t(t2), -90, -270, step) ||
        !Arc(B, g - w16, T, g, T + t2, -270, -90, step))
      return 0;
    const size_t hA = A.size() >> 1, hB = B.size() >> 1;
    const tagPOINT N = P(L + w8, T + (d >> 1));
    Pts half;
    for (size_t i = 0; i < hA; ++i) half.push_back(Move(A[i], d));
    half.insert(half.end(), {P(half.back().x, T + d), P(L, T + d), N, P(L, T)});
    half.insert(half.end(), B.begin(), B.begin() + hB);
    half.push_back(P(g, T + 2 * int64_t(t2)));
    pr.Shadow(half);

    // The point at g - t4 takes the place of B's first point, which the next insert skips.
    Pts tail{P(L, T), P(g - t4, T), P(g - t4, T)};
    tail.insert(tail.end(), B.begin() + 1, B.begin() + hB);
    tail.insert(tail.end(), {P(g, T + d), P(L, T + d), N, P(L, T)});
    pr.Piece(tail, fill, true);
    Pts fold = A;
    fold.insert(fold.end(), B.rbegin(), B.rend());
    fold.resize(2 * hA + hB);
    fold.push_back(P(g, T + 2 * int64_t(t2)));
    pr.Piece(fold, &shaded, true);
    // Reverse iterators pick the first half of A backwards: for hA 4, indices 3, 2, 1, 0. The band
    // thus starts at its side and runs towards the centre, as Band expects.
    const Pts bandHalf(A.rend() - hA, A.rend());
    pr.Piece(Band(bandHalf, pr, d), fill);
    pr.Edge({bandHalf.front(), Move(bandHalf.front(), d)});
  }
  return 1;
}

// The y of the half-arch point nearest in x (the first of equals).
int32_t NearestY(const tagPOINT* c, size_t n, int64_t x) {
  // The list must hold at least one point, because the result is read even if the loop never runs.
  size_t best = 0;
  int64_t gap = INT64_MAX;
  for (size_t i = 0; i < n; ++i) {
    const int64_t d = std::llabs(int64_t(c[i].x) - x);
    if (d < gap) gap = d, best = i;
  }
  return c[best].y;
}

// Draws the curved ribbon from one arch: the tails are its outer samples, the band its middle
// samples shifted by lift. Returns 0 before painting anything when the input or the sampling does
// not work out.
int CurvedRibbon(bool up, GraphicContext* gc, unsigned char count, const float* adjust, float rotation, tagPOINT centre,
                 tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                 tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow) {
  if (adjust == nullptr || count < 3) return 0;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(adjust[i])) return 0;
  const float a0 = adjust[0], a1 = adjust[1], a2 = adjust[2];
  const int64_t L = origin.x, T = origin.y, w = size.cx, h = size.cy, Cx = centre.x;
  const float fh = static_cast<float>(h);
  // rise is the height of the arch and lift the step between tails and band. With h 800, an upward
  // ribbon with a1 0.75 and a2 0.125 gets rise 100, lift 100, and tailH and bandH of 600 each;
  // downwards, 0.25 and 0.875 give the same.
  const int32_t rise = R(up ? a2 * fh : (1 - a2) * fh);
  const int32_t lift = R(up ? (1 - a1 - a2) * fh : a1 * fh - static_cast<float>(rise));
  // w2 is the full width of the band and w1 the gap between the tails' inner ends. For a0 0.25 and
  // width 800 they are 400 and 200.
  const int32_t w1 = R((0.374815 - double(a0)) * double(w) * 2), w2 = R((0.5 - double(a0)) * double(w) * 2);
  if (up && w2 == 0) return 0;
  if (w == 0) return 0;  // no width to share the samples out over
  const int32_t tailH = R(up ? fh * (1 - a2) - static_cast<float>(lift) : fh * a2 - static_cast<float>(lift));
  const int64_t bandH = h - rise - lift;
  const int64_t sign = up ? -1 : 1;  // the way the band and the tails' tops move
  // The notch is shifted from the middle of the tail's outer side to follow the arch. With the
  // numbers above and T 0, upwards the middle is 500 and the shift 37.5, so y is 463; downwards it
  // is 300 plus 37.5, so 338.
  const tagPOINT N =
      up ? P(L + (w >> 3), R(double(((T + h - tailH) + (T + h)) >> 1) - a2 / 2 * static_cast<float>(tailH)))
         : P(L + (w >> 3), R(double((2 * T + tailH) >> 1) + (1 - a2) / 2 * static_cast<float>(tailH)));

  const double base = up ? double(T + h) : double(T), top = up ? double(T + h - rise) : double(T + rise);
  // The middle and last control points share a y, so the curve arrives level at the centre and its
  // mirror joins without a kink.
  const tagGemPoint control[3] = {{double(L), base}, {double((L + Cx) >> 1), top}, {double(Cx), top}};
  auto* buffer = static_cast<tagGemIntPoint*>(PDAllocMem(800));
  if (buffer == nullptr) return 0;
  int32_t half = 0;
  BezierToPolygon(control, &half, 0.1f, &buffer);
  struct FreeMem {
    void operator()(tagGemIntPoint* p) const { PDFreeMem(p); }
  };
  // Ownership is taken only after the call, because it receives the address of the pointer and may
  // leave another one there. Memory from PDAllocMem has to go back through PDFreeMem.
  std::unique_ptr<tagGemIntPoint, FreeMem> flat(buffer);  // the buffer handed back
  if (!flat || half <= 0) return 0;
  const auto* c = reinterpret_cast<const tagPOINT*>(flat.get());
  const size_t n = static_cast<size_t>(half);
  const Painter pr{gc, rotation, centre, origin, size, flipH, flipV, fill, line, shadow};
  Pts arch(c, c + n);
  // The arch has 2 * n points, left to right.
  for (size_t i = n; i-- > 0;) arch.push_back(pr.Mirror(c[i]));
  const int64_t total = int64_t(arch.size());

  // Samples per unit of width, used to turn widths into sample counts. With 100 samples over width
  // 800, w1 200 and w2 400 become 25 and 50, so m is 37 and j is 25: the tail takes samples 0 to
  // 36 and the band 25 to 74.
  const float share = static_cast<float>(total) / static_cast<float>(w);
  const int64_t k1 = R(static_cast<float>(w1) * share), k2computed = R(static_cast<float>(w2) * share);
  int64_t m = (total - k1) >> 1;
  // j may not exceed m, since the shadow outline reads the first j points of the tail, which has
  // m.
  const int64_t j = (total - k2computed) >> 1;
  // Every sample must lie on the arch.
  if (k2computed <= 0 || m <= 0 || m > total || j < 0 || j > m || j + k2computed > total) return 0;
  // A tail needs two points, or setting its inner end below would overwrite its outer end.
  if (m == 1) m = 2;
  const int64_t k2 = std::max<int64_t>(k2computed, 2);

  Pts tail(arch.begin(), arch.begin() + m);
  const int64_t tx = Cx - (w1 >> 1);
  // Sample counts only approximate the wanted x, so the inner end is set to the exact x and
  // borrows the y of the nearest sample.
  tail.back() = P(tx, NearestY(c, n, tx));
  Pts band(arch.begin() + j, arch.begin() + j + k2computed);
  // Keeps the size of band equal to k2, so that its first and last points are separate entries.
  if (band.size() < 2) band.push_back(band.front());
  const int32_t bx = R(static_cast<float>(L) + static_cast<float>(w) * a0);
  band.front() = P(bx, NearestY(c, n, bx));
  for (tagPOINT& q : band) q = Move(q, sign * lift);
  // Taken from the finished first point rather than from the arch, so both sides of the band are
  // exactly symmetric.
  band.back() = pr.Mirror(band.front());

  if (PresetShadow(shadow)) {
    // Traces the left half of the whole ribbon: from the band's near edge along the tail to the
    // outer corner, through the notch, back along the tail's far edge, then up the band's side and
    // along its far edge to the centre.
    Pts outline{Move(tail.back(), sign * lift)};
    outline.insert(outline.end(), tail.rbegin(), tail.rend());
    outline.insert(outline.end(), {P(L, up ? T + h : T), N, P(L, up ? T + h - tailH : T + tailH)});
    for (int64_t i = 0; i < j; ++i) outline.push_back(Move(tail[i], sign * tailH));
    outline.push_back({band.front().x, outline.back().y});
    for (int64_t i = 0; i < (k2 >> 1); ++i) outline.push_back(Move(band[i], sign * tailH));
    for (size_t i = outline.size(); i-- > 0;) outline.push_back(pr.Mirror(outline[i]));
    if (k2 & 1) outline.push_back(pr.Mirror(outline.front()));
    outline.push_back(outline.front());
    pr.Flip(outline);
    ShadowWindowsPolygon(gc, outline.data(), outline.size(), origin, size, fill, line, shadow, rotation, &centre);
  }
  Pts left = tail;
  for (size_t i = tail.size(); i-- > 0;) left.push_back(Move(tail[i], sign * tailH));
  left.push_back(N);
  left.push_back(tail.front());
  pr.Piece(left, fill, true);
  // Without a lift the band lies on the same arch as the tails, so there is no step for a fold to
  // bridge.
  if (lift != 0) {
    tagPDPptFillFormat shaded = AdjustFillFormat(fill, -3);
    pr.Piece(
        {band.front(), tail.back(), Move(tail.back(), sign * bandH), Move(band.front(), sign * bandH), band.front()},
        &shaded, true);
  }
  // Painted last so that it covers the inner ends of the tails and the folds. It spans both sides
  // already and needs no mirror.
  Pts front = band;
  for (size_t i = band.size(); i-- > 0;) front.push_back(Move(band[i], sign * bandH));
  front.push_back(band.front());
  pr.Piece(front, fill);
  return 1;
}

}  // namespace

int WindowsPlayUpRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                        tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                        tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  return Ribbon(true, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                threeD);
}
int WindowsPlayDownRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                          tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                          tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                          tagPDPptThreeDFormat* threeD) {
  return Ribbon(false, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                threeD);
}

// Needs three finite adjust values where the straight ribbons need two. The 3D format is accepted
// to match their signature but has no effect.
int WindowsPlayCurvedUpRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                              tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                              tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                              tagPDPptThreeDFormat*) {
  return CurvedRibbon(true, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}
int WindowsPlayCurvedDownRibbon(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                                tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                tagPDPptThreeDFormat*) {
  return CurvedRibbon(false, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}

}  // namespace pdpptwin
