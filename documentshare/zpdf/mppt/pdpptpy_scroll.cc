// Scrolls and waves: a sheet rolled up at two ends, and a band whose
// upper and lower edges are sine waves; built in the frame's own
// coordinates and flipped about the centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

namespace pdpptwin {
namespace {

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. NaN is caught first because
// std::clamp lets it through, and the clamp precedes the cast because converting an out-of-range
// double to int32_t is undefined.
int32_t R(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
// Narrows sums done in 64 bits, so that an overflow sticks at the limit instead of wrapping.
int32_t Sat(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool PresetShadow(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
bool Fills(const tagPDPptFillFormat* f) { return f != nullptr && f->kind != kPptNone && f->kind != 5; }
bool Strokes(const tagPDPptLineFormat* l) {
  return l != nullptr && (l->dashStyle != kPptNone || l->pattern != kPptNone);
}

// Builds one closed ring: the upper edge sampled from xs to xe, then the same samples backwards
// and shifted by (e, drop) as the lower edge. Returns 0 when the shape is refused, otherwise 1,
// even if nothing is painted. The callers drop the count, so adjust must hold two values.
int Wave(GraphicContext* gc, const float* adjust, double turn, float rotation, tagPOINT centre, tagPOINT origin,
         tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
         tagPDPptShadowFormat* shadow) {
  if (adjust == nullptr) return 0;
  const float a0 = adjust[0], a1 = adjust[1];
  const int32_t L = origin.x, T = origin.y, w = size.cx, h = size.cy;
  // The sideways shift of the lower edge against the upper; a1 of 0.5 gives none. For a frame 200
  // wide at x 0 and a1 of 0.4, e is -40: the upper edge spans 40 to 200 and the lower 0 to 160,
  // together the full width.
  const int32_t e = R((double(a1) - 0.5) * 2 * w);
  const int32_t g = R(a0 * static_cast<float>(h));
  // The mid-lines lie g below the top and g above the bottom: a height of 100 and a0 of 0.1 give g
  // 10 and a drop of 80.
  const int64_t drop = int64_t(h) - 2 * int64_t(g);
  const int32_t xs = a1 <= 0.5f ? Sat(int64_t(L) - e) : L;
  const int32_t xe = a1 <= 0.5f ? Sat(int64_t(L) + w) : Sat(int64_t(L) + w - e);
  const int32_t yb = Sat(int64_t(T) + g);
  // Happens, for instance, when a1 is 0 or 1, as e is then the whole width.
  if (xs == xe) return 1;  // an edge of no width: nothing to see
  // One sample per unit: an edge more than twice the frame's width (a1
  // far outside 0 to 1) is refused rather than sampled.
  if (std::llabs(int64_t(xe) - xs) > 2 * std::llabs(int64_t(w))) return 0;
  tagGemIntPoint* raw = nullptr;
  int n = 0;
  if (SinToFloatPolyline(g, 0, turn, xs, yb, xe, yb, 1, &raw, &n, 0) == 0 || raw == nullptr || n <= 0) {
    std::free(raw);
    return 0;
  }
  std::vector<tagPOINT> pts(reinterpret_cast<const tagPOINT*>(raw), reinterpret_cast<const tagPOINT*>(raw) + n);
  std::free(raw);
  // n counts only the upper edge, so the points being added are not read again. Running backwards
  // keeps the ring from crossing itself.
  for (int i = n - 1; i >= 0; --i) pts.push_back({Sat(int64_t(pts[i].x) + e), Sat(pts[i].y + drop)});
  pts.push_back(pts.front());
  const tagGemIntPoint c{centre.x, centre.y};
  MirrorPoints2(reinterpret_cast<tagGemIntPoint*>(pts.data()), int(pts.size()), &c, flipH != 0 ? 1 : 0,
                flipV != 0 ? 1 : 0);
  // Shadow, fill and stroke go in this order because each paints over the one before.
  if (PresetShadow(shadow))
    ShadowWindowsPolygon(gc, pts.data(), pts.size(), origin, size, fill, line, shadow, rotation, &centre);
  if (Fills(fill))
    FillWindowsPolygon(gc, pts.data(), pts.size(), origin, size, fill, rotation, &centre,
                       static_cast<unsigned char>(flipH), static_cast<unsigned char>(flipV));
  if (Strokes(line)) StrokeWindowsPolyline(gc, pts.data(), pts.size(), line, rotation, &centre);
  return 1;
}

using Pts = std::vector<tagPOINT>;

// Arcs run from the start angle to the end angle whichever way the sweep
// goes (the count comes from its size).
bool Arc(Pts& out, int32_t l, int32_t t, int32_t r, int32_t b, double from, double to, double step) {
  int n = 0;
  tagGemIntPoint* raw = ArcToPolyline4(l, t, r, b, from, to, 1, &n, step);
  if (raw == nullptr || n < 2) {
    std::free(raw);
    return false;
  }
  out.assign(reinterpret_cast<const tagPOINT*>(raw), reinterpret_cast<const tagPOINT*>(raw) + n);
  std::free(raw);
  return true;
}
tagPOINT Move(tagPOINT p, int64_t dx, int64_t dy) { return {Sat(p.x + dx), Sat(p.y + dy)}; }
Pts Reversed(const Pts& p) { return Pts(p.rbegin(), p.rend()); }
void Append(Pts& to, const Pts& from) { to.insert(to.end(), from.begin(), from.end()); }
// The list, then the list backwards moved by (dx, dy), ending on the
// list's own first point.
Pts AndBack(const Pts& p, int64_t dx, int64_t dy) {
  // The loop stops before index 0, so a, b, c gives a, b, c, c', b', a. The list must not be
  // empty, because front() is read; the lists passed in hold Arc results of two points or more.
  Pts out = p;
  for (size_t i = p.size(); i-- > 1;) out.push_back(Move(p[i], dx, dy));
  out.push_back(p.front());
  return out;
}

// Holds what the paint steps of one scroll share, so Shadow and Piece need little more than a
// point list. PlayScroll fills it by position, so the field order matters: swapping flipH and
// flipV would still compile.
struct Scroll {
  GraphicContext* gc;
  float rotation;
  tagPOINT centre, origin;
  tagSIZE size;
  int flipH, flipV;
  tagPDPptFillFormat* fill;
  tagPDPptFillFormat shaded;
  tagPDPptLineFormat* line;
  tagPDPptShadowFormat* shadow;

  void Flip(Pts& p) const {
    const tagGemIntPoint c{centre.x, centre.y};
    MirrorPoints2(reinterpret_cast<tagGemIntPoint*>(p.data()), int(p.size()), &c, flipH != 0 ? 1 : 0,
                  flipV != 0 ? 1 : 0);
  }
  void Shadow(Pts p) const {
    if (!PresetShadow(shadow)) return;
    Flip(p);
    ShadowWindowsPolygon(gc, p.data(), p.size(), origin, size, fill, line, shadow, rotation, &centre);
  }
  // A roll piece is built and flipped but left unpainted when shown is false.
  void Piece(Pts p, tagPDPptFillFormat* with, bool shown = true) const {
    Flip(p);
    if (!shown) return;
    if (Fills(with))
      FillWindowsPolygon(gc, p.data(), p.size(), origin, size, with, rotation, &centre,
                         static_cast<unsigned char>(flipH), static_cast<unsigned char>(flipV));
    if (Strokes(line)) StrokeWindowsPolyline(gc, p.data(), p.size(), line, rotation, &centre);
  }
};

// The roll's radii; false for a reference size with a zero side.
bool RollSize(const tagSIZE* reference, float a0, tagSIZE size, int32_t* rx, int32_t* ry) {
  if (reference != nullptr) {
    if (reference->cx == 0 || reference->cy == 0) return false;
    const float s = static_cast<float>(std::min(reference->cx, reference->cy));
    // The roll size is rounded in reference units first, then stretched per axis. A reference of
    // 100 by 200 with a0 0.125 gives e 13; drawn at 200 by 200 that makes rx 26 and ry 13.
    const int32_t e = R(s * a0);
    *rx = R(static_cast<float>(size.cx) / static_cast<float>(reference->cx) * static_cast<float>(e));
    *ry = R(static_cast<float>(size.cy) / static_cast<float>(reference->cy) * static_cast<float>(e));
  } else {
    *rx = *ry = R(static_cast<float>(std::min(size.cx, size.cy)) * a0);
  }
  return true;
}

enum class Along { kTop, kLeft };

// Builds three arcs for one roll, turns them half round for the other, joins them with straight
// runs and paints the pieces. A missing or non-finite first adjust value, a refused reference size
// or a failed arc returns 0 before anything is painted.
int PlayScroll(Along along, GraphicContext* gc, const float* adjust, float rotation, tagPOINT centre, tagPOINT origin,
               tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
               tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* reference) {
  if (adjust == nullptr || !std::isfinite(adjust[0])) return 0;
  const float a0 = adjust[0];
  int32_t rx = 0, ry = 0;
  if (!RollSize(reference, a0, size, &rx, &ry)) return 0;
  const int32_t hrx = rx >> 1, hry = ry >> 1;
  const int64_t L = origin.x, T = origin.y, w = size.cx, h = size.cy;
  const double step = threeD != nullptr && threeD->kind != 0 ? 0.06 : 0;
  const Scroll sc{gc, rotation, centre, origin, size, flipH, flipV, fill, AdjustFillFormat(fill, -3), line, shadow};
  // sc is const and Piece takes a non-const fill pointer, so the shaded fill is copied into a
  // plain local.
  tagPDPptFillFormat shaded = sc.shaded;
  // With a0 of 0 only the flat sheet is painted, as it is the one piece passed without this flag.
  const bool roll = a0 != 0;
  Pts A1, A2, A3;
  if (along == Along::kTop) {
    // Centres the inner arc's box in the roll. With L and T 0 and rx and ry 20, hrx is 10 and x1
    // is 25, so A1's box spans x 25 to 35 inside A2's 20 to 40.
    const int64_t x1 = L + rx + hrx - (hrx >> 1);
    if (!Arc(A1, Sat(x1), Sat(T + hry), Sat(x1 + hrx), Sat(T + 2 * int64_t(hry)), -90, -270, step) ||
        !Arc(A2, Sat(L + rx), Sat(T), Sat(L + 2 * int64_t(rx)), Sat(T + ry), -270, -90, step) ||
        !Arc(A3, Sat(L + rx), Sat(T), Sat(L + 2 * int64_t(rx)), Sat(T + ry), -180, -270, step))
      return 0;
  } else {
    const int64_t y1 = T + ry + hry - (hry >> 1);
    if (!Arc(A1, Sat(L + hrx), Sat(y1), Sat(L + 2 * int64_t(hrx)), Sat(y1 + hry), -180, -360, step) ||
        !Arc(A2, Sat(L), Sat(T + ry), Sat(L + rx), Sat(T + 2 * int64_t(ry)), 0, -180, step) ||
        !Arc(A3, Sat(L), Sat(T + ry), Sat(L + rx), Sat(T + 2 * int64_t(ry)), -180, -270, step))
      return 0;
  }
  // A half turn about (L + rx, T + h / 2), or about (L + w / 2, T + ry) for kLeft. In the kTop
  // case with L and T 0, rx 20 and h 200, a box at x 20 to 40, y 0 to 20 lands at x 0 to 20, y 180
  // to 200. Point i of B matches point i of A.
  const auto turn = [&](const Pts& p) {
    Pts out;
    for (const tagPOINT& q : p)
      out.push_back(along == Along::kTop ? tagPOINT{Sat(2 * (L + rx) - q.x), Sat(2 * T + h - q.y)}
                                         : tagPOINT{Sat(2 * L + w - q.x), Sat(2 * (T + ry) - q.y)});
    return out;
  };
  const Pts B1 = turn(A1), B2 = turn(A2), B3 = turn(A3);
  const size_t N2 = A2.size(), N3 = A3.size();
  if (along == Along::kTop) {
    // Carries a roll's left end to its right end: w 100 and rx 20 give 60, taking A2's box from 20
    // to 40 on to 80 to 100.
    const int64_t dx = w - 2 * int64_t(rx);
    // The silhouette of the whole scroll is shadowed once, before any piece. Piece casts no
    // shadow, so none falls on a neighbouring piece.
    Pts outline = B2;
    outline.push_back(Move(B2.back(), hrx, 0));
    Append(outline, A3);
    for (const tagPOINT& q : A2) outline.push_back(Move(q, dx, 0));
    outline.push_back({Sat(B3.front().x + dx), outline.back().y});
    for (size_t i = 0; i + 1 < N3; ++i) outline.push_back(Move(B3[i], dx, 0));
    outline.push_back(outline.front());
    sc.Shadow(outline);

    Pts curl = B1;
    curl.push_back(Move(B1.back(), rx, 0));
    curl.push_back(Move(B1.front(), rx, 0));
    curl.push_back(B1.front());
    sc.Piece(curl, fill, roll);
    Pts face = B1;
    face.push_back(Move(B1.back(), hrx, 0));
    Append(face, B3);
    Append(face, B2);
    face.push_back(B1.front());
    sc.Piece(face, &shaded, roll);
    // The sheet is painted after the curl and face of the B roll and covers them where they
    // overlap; the A roll's pieces go on last. Reordering changes what is in front.
    Pts sheet = Reversed(A3);
    Append(sheet, B3);
    sc.Piece(AndBack(sheet, dx, 0), fill);
    sc.Piece(AndBack(A2, dx, 0), fill, roll);
    Pts outer = A1;
    // Takes the second half of A2. With N2 of 9 it uses indices 4 to 7, and the last point is left
    // out.
    for (size_t i = N2 >> 1; i < 2 * (N2 >> 1); ++i) outer.push_back(A2[i]);
    outer.push_back(A1.front());
    sc.Piece(outer, &shaded, roll);
  } else {
    // The same construction with x and y in swapped roles: the rolls stand left and right, and dy
    // carries points downwards.
    const int64_t dy = h - 2 * int64_t(ry);
    Pts outline = A3;
    outline.push_back(Move(B2.front(), 0, hry));
    Append(outline, B2);
    for (const tagPOINT& q : B3) outline.push_back(Move(q, 0, dy));
    outline.push_back({A2.front().x, outline.back().y});
    for (size_t i = 0; i + 1 < N2; ++i) outline.push_back(Move(A2[i], 0, dy));
    outline.push_back(outline.front());
    sc.Shadow(outline);

    Pts curl = B1;
    curl.push_back(Move(B1.back(), 0, ry));
    curl.push_back(Move(B1.front(), 0, ry));
    curl.push_back(B1.front());
    sc.Piece(curl, fill, roll);
    Pts face = B1;
    Append(face, B2);
    Append(face, B3);
    face.push_back(Move(B1.front(), 0, hry));
    face.push_back(B1.front());
    sc.Piece(face, &shaded, roll);
    Pts sheet = A3;
    Append(sheet, Reversed(B3));
    sc.Piece(AndBack(sheet, 0, dy), fill);
    sc.Piece(AndBack(A2, 0, dy), fill, roll);
    Pts outer = A1;
    // The first half this time: indices 0 to 3 for N2 of 9.
    for (size_t i = 0; i < (N2 >> 1); ++i) outer.push_back(A2[i]);
    outer.push_back(A1.front());
    sc.Piece(outer, &shaded, roll);
  }
  return 1;
}

}  // namespace

int WindowsPlayVerticalScroll(GraphicContext* gc, unsigned char, const float* adjust, float rotation, tagPOINT centre,
                              tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                              tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD,
                              const tagSIZE* referenceSize) {
  return PlayScroll(Along::kTop, gc, adjust, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD,
                    referenceSize);
}
int WindowsPlayHorizontalScroll(GraphicContext* gc, unsigned char, const float* adjust, float rotation, tagPOINT centre,
                                tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                                tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD,
                                const tagSIZE* referenceSize) {
  return PlayScroll(Along::kLeft, gc, adjust, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD,
                    referenceSize);
}

int WindowsPlayWave(GraphicContext* gc, unsigned char, const float* adjust, float rotation, tagPOINT centre,
                    tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                    tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  return Wave(gc, adjust, 360, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}
int WindowsPlayDoubleWave(GraphicContext* gc, unsigned char, const float* adjust, float rotation, tagPOINT centre,
                          tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                          tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  return Wave(gc, adjust, 720, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}

}  // namespace pdpptwin
