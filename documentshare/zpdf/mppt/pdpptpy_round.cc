// Round shapes painted piece by piece or with holes (smiley face, donut,
// no-symbol, block arc) and the heart, sun and moon.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/zpdf/mppt/pdpptrns.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/context.h"

// The code below casts point arrays between these two types, which needs at least equal element
// sizes.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

constexpr double kPi = 3.141592653589793;

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
// A line counts as absent only if both the dash style and the pattern are kPptNone; either one
// alone still strokes.
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}
bool Preset(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
bool ThreeD(const tagPDPptThreeDFormat* t) { return t != nullptr && t->kind != 0; }
unsigned char Flag(int v) { return static_cast<unsigned char>(v); }
// Step handed to the arc flattening: a fixed 0.06 under an active 3D format, otherwise 0.
double Step(const tagPDPptThreeDFormat* t) { return ThreeD(t) ? 0.06 : 0.0; }

// Point lists from the curve helpers are released with std::free, while region paths below need
// delete, so each has its own deleter.
struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
using GemList = std::unique_ptr<tagGemIntPoint, FreeGem>;
struct DeletePath {
  void operator()(PDMutablePath* p) const { delete p; }
};
using PathPtr = std::unique_ptr<PDMutablePath, DeletePath>;

// Half away from zero, kept inside 32 bits.
int32_t Round(double v) {
  // NaN compares false with both limits, so the clamp would let it through to a cast that is
  // undefined for it.
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Tells whether a coordinate can go into a Rect, whose sides are cast to 16 bits, without being
// cut.
bool Fits16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Adjust values 0 .. need-1, or false when the count does not hold them
// or one is not finite.
bool Adjust(unsigned char count, const float* adjust, unsigned need, float* out) {
  // The count is tested before any value is read. On false, out may already hold the values before
  // the bad one and must not be used.
  if (adjust == nullptr || count < need) return false;
  for (unsigned i = 0; i < need; ++i) {
    if (!std::isfinite(adjust[i])) return false;
    out[i] = adjust[i];
  }
  return true;
}

// Turns points built about (0, 0) into page points. The flip has to come before the shift:
// MirrorPoints1 is given no centre, so it works about the origin, which is the shape's middle only
// until the centre is added.
void Place(std::vector<tagPOINT>& pts, int flipH, int flipV, tagPOINT centre) {
  if (pts.empty()) return;
  auto* g = reinterpret_cast<tagGemIntPoint*>(pts.data());
  const int n = static_cast<int>(pts.size());
  if (flipH != 0 || flipV != 0) MirrorPoints1(g, n, flipH != 0 ? 1 : 0, flipV != 0 ? 1 : 0);
  AddPoints1(g, n, centre.x, centre.y);
}

// Appends an arc's points; false when it cannot be flattened.
bool AppendArc(std::vector<tagPOINT>& out, int32_t l, int32_t t, int32_t r, int32_t b, tagPOINT from, tagPOINT to,
               unsigned char direction, double step, bool wholeTurn = false) {
  int n = 0;
  // When start and end coincide, the points alone cannot tell an empty arc from a full turn. The
  // caller decides with wholeTurn, which selects the other flattening routine.
  GemList list(wholeTurn ? ArcToPolyline3(l, t, r, b, from.x, from.y, to.x, to.y, direction, &n, step)
                         : ArcToPolyline(l, t, r, b, from.x, from.y, to.x, to.y, direction, &n, step));
  if (!list || n <= 0) return false;
  const auto* p = reinterpret_cast<const tagPOINT*>(list.get());
  // Appending lets callers chain several arcs and single points into one outline. On failure out
  // is left as it was.
  out.insert(out.end(), p, p + n);
  return true;
}

// Fills the context's current path as left by add, inside a saved state.
template <class Add>
void FillCurrentPath(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size, float rotation,
                     tagPOINT centre, tagPDPptFillFormat* fill, int flipH, int flipV, Add add) {
  // Without a drawing context the function returns silently; callers get no sign that nothing was
  // filled.
  platform::gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (cg == nullptr) return;
  // centre is this function's own copy, so converting it to device units does not disturb the
  // caller, who goes on to stroke with the logical one.
  if (gc->GetMapMode() != GraphicContext::kMapPixels) PDPointsLPtoDP(gc, &centre, 1);
  cg->Save();
  // Drops any path left in the context, so the fill sees only what add puts there.
  cg->BeginPath();
  add(*cg);
  FillWindowsRegion(gc, region, origin, size, rotation, centre, fill, nullptr, 0, Flag(flipH), Flag(flipV));
  cg->Restore();
}

// Degrees of a point on the ellipse of the box, from +x towards +y.
float AngleOn(Rect box, tagPOINT p) {
  // Each offset is divided by its own radius, which gives the ellipse's parameter and not the
  // plain angle. In a box 200 wide and 100 high, a point 71 right of and 35 below the middle gives
  // about 45 degrees, though its direction is about 26. A flat box yields 0 instead of dividing by
  // zero.
  const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
  const double rx = std::fabs(double(box.right) - box.left) / 2, ry = std::fabs(double(box.bottom) - box.top) / 2;
  if (rx == 0 || ry == 0) return 0;
  return static_cast<float>(std::atan2((p.y - cy) / ry, (p.x - cx) / rx) * 180 / kPi);
}

}  // namespace

// Paints the face first, then the eyes over it, then the outlines and the mouth. Only the face is
// given the shadow.
int WindowsPlaySmileyFace(GraphicContext* gc, Rect face, Rect leftEye, Rect rightEye, Rect mouth,
                          tagPOINT mouthStart, tagPOINT mouthEnd, float rotation, tagPOINT centre, tagPOINT origin,
                          tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                          tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  WindowsPlayEllipse(gc, face, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, nullptr);
  if (!NoFill(fill)) {
    // The eyes get an adjusted copy of the fill, made only after the fill is known to exist.
    tagPDPptFillFormat darker = AdjustFillFormat(fill, -1);
    FillWindowsEllipse(gc, leftEye, origin, size, &darker, rotation, &centre, Flag(flipH), Flag(flipV));
    FillWindowsEllipse(gc, rightEye, origin, size, &darker, rotation, &centre, Flag(flipH), Flag(flipV));
  }
  // The mouth is only ever a stroke, so without a line there is nothing left to draw, and that
  // still counts as success.
  if (NoLine(line)) return 1;
  StrokeWindowsEllipse(gc, face, line, rotation, &centre);
  StrokeWindowsEllipse(gc, leftEye, line, rotation, &centre);
  StrokeWindowsEllipse(gc, rightEye, line, rotation, &centre);
  // A mouth box with all four sides 0 means a straight mouth, drawn as a line between its two end
  // points.
  if (mouth.top == 0 && mouth.left == 0 && mouth.bottom == 0 && mouth.right == 0) {
    const tagPOINT pts[2] = {mouthStart, mouthEnd};
    StrokeWindowsPolyline(gc, pts, 2, line, rotation, &centre);
  } else {
    // The mouth on its ellipse, anticlockwise as seen from the start point
    // to the end point: the clockwise arc from the end, its points reversed.
    StrokeWindowsArc(gc, mouth, AngleOn(mouth, mouthEnd), AngleOn(mouth, mouthStart), line, rotation, &centre, 0);
  }
  return 1;
}

// Fills the ring between two ellipses and strokes both edges. The shadow and 3D formats are
// accepted but not used.
int WindowsPlayDonut(GraphicContext* gc, Rect outer, Rect inner, float rotation, tagPOINT centre, tagPOINT origin,
                     tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat*, tagPDPptThreeDFormat*) {
  if (!NoFill(fill)) {
    PathPtr out(CreatePDEllipticRgn(gc, outer, rotation, &centre, 1));
    PathPtr hole(CreatePDEllipticRgn(gc, inner, rotation, &centre, 0));
    // Both paths are checked before anything is painted, so a failure leaves the page untouched.
    if (!out || !hole) return 0;
    // Both ellipses go on one path and are filled together; filled one after the other, the inner
    // one would be painted over instead of left open.
    FillCurrentPath(gc, nullptr, origin, size, rotation, centre, fill, flipH, flipV, [&](platform::gfx::Context& cg) {
      PDAddPath(cg, *out);
      PDAddPath(cg, *hole);
    });
  }
  if (!NoLine(line)) {
    StrokeWindowsEllipse(gc, inner, line, rotation, &centre);
    StrokeWindowsEllipse(gc, outer, line, rotation, &centre);
  }
  return 1;
}

// Fills the outer ellipse with two chord-shaped holes in it, so that the ring and the diagonal bar
// remain as a single shape. A thick ring leaves no room for holes and is drawn as a plain disc
// with an ellipse in its middle third.
int WindowsPlayNoSymbol(GraphicContext* gc, Rect outer, Rect inner, float barAngle, float rotation, tagPOINT centre,
                        tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                        tagPDPptLineFormat* line, tagPDPptShadowFormat*, tagPDPptThreeDFormat*, float ringFraction) {
  const int32_t L = outer.left, T = outer.top, R = outer.right, B = outer.bottom;
  tagGemIntPoint p{L, T}, q{R, B};
  // One flip alone turns the bar to the other diagonal; two flips together bring it back to the
  // first, so only a difference between them matters.
  if ((flipH != 0) != (flipV != 0)) p = {R, T}, q = {L, B};
  // Measured along the shorter side of the box, and covering the ring twice, once at each end.
  // With an outer height of 200 and an inner one of 120, d is 80 and w is 40, so the bar is as
  // thick as the ring there.
  const int32_t d = (R - L > B - T) ? (B - T) - (inner.bottom - inner.top) : (R - L) - (inner.right - inner.left);
  const int32_t w = Round(float(d) / 2.0f);
  // The bar's edges run half of w to either side of the diagonal: 20 each way for a w of 40. Each
  // result holds the two end points of one edge.
  GemList edge1(CalculateParallelLine(&p, &q, -float(w) / 2.0f));
  GemList edge2(CalculateParallelLine(&p, &q, float(w) / 2.0f));
  if (!edge1 || !edge2) return 0;
  // Each edge's crossings with the inner ellipse, smaller x first; a side
  // whose edge does not cross twice gets no hole.
  tagGemIntPoint c1[2]{}, c2[2]{};
  const bool hole1 = LineIntersectEllipse(inner.left, inner.top, inner.right, inner.bottom, &edge1.get()[0],
                                          &edge1.get()[1], c1) == 2;
  const bool hole2 = LineIntersectEllipse(inner.left, inner.top, inner.right, inner.bottom, &edge2.get()[0],
                                          &edge2.get()[1], c2) == 2;
  edge1.reset();
  edge2.reset();
  // From about a third upwards the inner ellipse is no longer cut out. The whole disc is filled
  // and the inner ellipse only outlined.
  if (double(ringFraction) > 0.3333) {
    PathPtr disc(CreatePDEllipticRgn(gc, outer, rotation, &centre, 1));
    if (!disc) return 0;
    FillCurrentPath(gc, disc.get(), origin, size, rotation, centre, fill, flipH, flipV,
                    [&](platform::gfx::Context& cg) { PDAddPath(cg, *disc); });
    disc.reset();
    StrokeWindowsEllipse(gc, outer, line, rotation, &centre);
    // The factor is a little over a third so that truncation does not lose a unit: for width 300
    // it gives 100.002 and so 100, where 0.3333 would give 99. The middle box then runs from 100
    // to 200.
    const int32_t mw = static_cast<int32_t>(float(R - L) * 0.33334f), mh = static_cast<int32_t>(float(B - T) * 0.33334f);
    const PDRect32 middle{T + mh, L + mw, T + 2 * mh, L + 2 * mw};
    // The null fill leaves only the outline. The flips are passed as 0 because an ellipse about
    // the same centre looks the same either way.
    WindowsPlayEllipse32(gc, middle, rotation, centre, origin, size, 0, 0, nullptr, line, nullptr, nullptr);
    return 1;
  }
  if (!NoFill(fill)) {
    // A one-unit rectangle that stands in as the region argument; the shape to be filled is the
    // current path built in the lambda.
    PathPtr placeholder(CreateRectRgn(1, 1, 2, 2));
    PathPtr ring(CreatePDEllipticRgn(gc, outer, rotation, &centre, 0));
    if (!placeholder || !ring) return 0;
    const auto P = [](tagGemIntPoint g) { return tagPOINT{g.x, g.y}; };
    // With the bar at 135 degrees the ends of each chord swap roles, since the crossings are
    // sorted by x and the hole now lies on the other side of the edge. The two chords take their
    // ends in opposite order because they lie on opposite sides of the bar.
    const bool bar135 = barAngle == 135.0f;
    PathPtr chord1, chord2;
    if (hole1) {
      chord1.reset(bar135 ? CreatePDChordRgn(gc, inner, P(c1[1]), P(c1[0]), rotation, &centre)
                          : CreatePDChordRgn(gc, inner, P(c1[0]), P(c1[1]), rotation, &centre));
      // Every failure return comes before the fill, so the symbol is never left half painted.
      if (!chord1) return 0;
    }
    if (hole2) {
      chord2.reset(bar135 ? CreatePDChordRgn(gc, inner, P(c2[0]), P(c2[1]), rotation, &centre)
                          : CreatePDChordRgn(gc, inner, P(c2[1]), P(c2[0]), rotation, &centre));
      if (!chord2) return 0;
    }
    FillCurrentPath(gc, placeholder.get(), origin, size, rotation, centre, fill, flipH, flipV,
                    [&](platform::gfx::Context& cg) {
                      // The chords and the outer ellipse share one path, so the chords come out as
                      // holes in a single fill. An edge that missed the inner ellipse has no chord
                      // to add.
                      if (chord1) PDAddPath(cg, *chord1);
                      if (chord2) PDAddPath(cg, *chord2);
                      PDAddPath(cg, *ring);
                    });
  }
  if (!NoLine(line)) StrokeWindowsEllipse(gc, outer, line, rotation, &centre);
  return 1;
}

int WindowsPlayBlockArc(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                        tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                        tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  // The first value is an angle in degrees, the second the inner radius as a fraction of the full
  // size.
  float v[2];
  if (!Adjust(adjustCount, adjust, 2, v)) return 0;
  const float A = v[0], f = v[1];
  // A fraction of the size and not of the radius, so 0.5 would meet the outer edge. For width 400
  // and f 0.25 the inner radius is 100 and the outer 200.
  const int32_t rix = Round(f * float(size.cx)), riy = Round(f * float(size.cy));
  const int32_t Rx = size.cx >> 1, Ry = size.cy >> 1;
  // Traced for A 180 with those radii: t is pi, so the inner arc starts at (-100, 0) and ends at
  // (100, 0), and the outer one starts at (200, 0) and ends at (-200, 0).
  const double t = double((360.0f - A) / 180.0f) * kPi;
  const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
  const tagPOINT i{Round(float(rix) * c), Round(float(riy) * s)}, o{Round(float(Rx) * c), Round(float(Ry) * s)};
  const double step = Step(threeD);
  // Below -90 degrees both ends of an arc can fall on the vertical axis and become the same point,
  // as at -270. That case must be drawn as a full turn, not as an empty arc.
  const bool turn = A < 0 && std::fabs(A) > 90;
  std::vector<tagPOINT> pts;
  // Negates in 64 bits, because the smallest 32-bit value has no positive counterpart.
  const auto neg = [](int32_t v) { return Clamp32(-int64_t(v)); };
  const tagPOINT is{i.x, i.y}, ie{neg(i.x), i.y}, os{neg(o.x), o.y}, oe{o.x, o.y};
  // The inner arc runs from one side to the other and the outer arc comes back in the opposite
  // direction, so the two lists join into one outline with straight ends.
  if (!AppendArc(pts, neg(rix), neg(riy), rix, riy, is, ie, 1, step, turn && is.x == 0 && ie.x == 0)) return 0;
  if (!AppendArc(pts, neg(Rx), neg(Ry), Rx, Ry, os, oe, 0, step, turn && os.x == 0 && oe.x == 0)) return 0;
  Place(pts, flipH, flipV, centre);
  return WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                            shadow, threeD);
}

// ---- heart, sun and moon ----------------------------------------------------

int WindowsPlayHeartPolygon(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                            int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                            tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  const double cx = size.cx, cy = size.cy;
  // Positions are fractions of the size about (0, 0). For a 1000 by 1000 heart, p0, the dip, is at
  // (0, -397), p2 at (-493, -251), p3 at (-450, -117) and p4, the tip, at (0, 500).
  const tagPOINT p0{0, Round(-0.3971 * cy)}, p1{Round(-0.22 * cx), Round(-0.5 * cy)},
      p2{Round(-0.4929 * cx), Round(-0.2514 * cy)}, p3{Round(-0.45 * cx), Round(-0.1171 * cy)},
      p4{0, Round(0.5 * cy)}, p5{Round(0.45 * cx), Round(-0.1171 * cy)}, p6{Round(0.4929 * cx), Round(-0.2514 * cy)},
      p7{Round(0.22 * cx), Round(-0.5 * cy)};
  const double step = Step(threeD);
  std::vector<tagPOINT> pts;
  // The left lobe lies on an ellipse centred at p1's x and p2's y. Reflecting the known left and
  // top sides about that centre gives the right and bottom: in the same heart the box runs from
  // (-493, -500) to (53, -2).
  if (!AppendArc(pts, p2.x, p1.y, Clamp32(2 * int64_t(p1.x) - p2.x), Clamp32(2 * int64_t(p2.y) - p1.y), p0, p3, 0,
                 step))
    return 0;
  // The tip is a single point between the arcs, which makes the lower sides straight. The second
  // arc ends at p0, where the first began, and so closes the outline.
  pts.push_back(p4);
  if (!AppendArc(pts, Clamp32(2 * int64_t(p7.x) - p6.x), p7.y, p6.x, Clamp32(2 * int64_t(p6.y) - p7.y), p5, p0, 0,
                 step))
    return 0;
  Place(pts, flipH, flipV, centre);
  return WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                            shadow, threeD);
}

namespace {

// The sun's 28 points about (0, 0): the disc's top, left, bottom and right
// points, then the eight rays (tip, two base points) from the top round
// anticlockwise as seen.
std::vector<tagPOINT> SunPoints(double a, double cx, double cy) {
  // d is negative and e positive while a is below 0.5. With a 0.25 and size 1000 the disc's top is
  // at y -250, and the first ray has its tip at (0, -500) and its base at (-71, -299) and (71,
  // -299). Callers rely on the order: disc points at 0 to 3, ray r at 4 + 3 * r.
  const double d = a - 0.5, e = 0.5 - a;
  const auto P = [](double x, double y) { return tagPOINT{Round(x), Round(y)}; };
  return {P(0, d * cy),
          P(d * cx, 0),
          P(0, e * cy),
          P(e * cx, 0),
          P(0, -0.5 * cy), P(d * 0.2857 * cx, d * 1.1943 * cy), P(e * 0.2857 * cx, d * 1.1943 * cy),
          P(-0.3528 * cx, -0.3528 * cy), P(d * 1.0457 * cx, d * 0.64 * cy), P(d * 0.64 * cx, d * 1.0457 * cy),
          P(-0.5 * cx, 0), P(d * 1.1943 * cx, e * 0.2857 * cy), P(d * 1.1943 * cx, d * 0.2857 * cy),
          P(-0.3528 * cx, 0.3528 * cy), P(d * 0.64 * cx, e * 1.0457 * cy), P(d * 1.0457 * cx, e * 0.64 * cy),
          P(0, 0.5 * cy), P(e * 0.2857 * cx, e * 1.1943 * cy), P(d * 0.2857 * cx, e * 1.1943 * cy),
          P(0.3528 * cx, 0.3528 * cy), P(e * 1.0457 * cx, e * 0.64 * cy), P(e * 0.64 * cx, e * 1.0457 * cy),
          P(0.5 * cx, 0), P(e * 1.1943 * cx, d * 0.2857 * cy), P(e * 1.1943 * cx, e * 0.2857 * cy),
          P(0.3528 * cx, -0.3528 * cy), P(e * 0.64 * cx, d * 1.0457 * cy), P(e * 1.0457 * cx, d * 0.64 * cy)};
}

}  // namespace

int WindowsPlaySun(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                   tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  float a = 0;
  if (!Adjust(adjustCount, adjust, 1, &a)) return 0;
  std::vector<tagPOINT> pts = SunPoints(a, size.cx, size.cy);
  Place(pts, flipH, flipV, centre);
  // An active 3D format ends the call here, before any painting.
  if (ThreeD(threeD)) return 1;
  // Read from the points after placing, so the disc moves with the flips and the centre. A
  // vertical flip swaps top and bottom.
  const PDRect32 disc{pts[0].y, pts[1].x, pts[2].y, pts[3].x};
  if (Preset(shadow)) {
    // Sorted sides for the shadow, since a flip can leave top below bottom or left beyond right.
    const PDRect32 n{std::min(disc.top, disc.bottom), std::min(disc.left, disc.right),
                     std::max(disc.top, disc.bottom), std::max(disc.left, disc.right)};
    // The ellipse shadow takes a Rect with 16-bit sides. A larger disc is turned into a polygon,
    // which keeps its 32-bit coordinates.
    if (Fits16(n.top) && Fits16(n.left) && Fits16(n.bottom) && Fits16(n.right)) {
      const Rect r{int16_t(n.top), int16_t(n.left), int16_t(n.bottom), int16_t(n.right)};
      ShadowWindowsEllipse(gc, r, origin, size, fill, line, shadow, rotation, &centre);
    } else {
      int count = 0;
      GemList ring(EllipseToPolygon(n.left, n.top, n.right, n.bottom, &count, 0.0));
      if (ring && count > 0)
        ShadowWindowsPolygon(gc, reinterpret_cast<const tagPOINT*>(ring.get()), count, origin, size, fill, line,
                             shadow, rotation, &centre);
    }
    // All the shadows are laid down before the first piece is painted, so no ray casts its shadow
    // over the finished disc or another ray.
    for (int r = 0; r < 8; ++r)
      ShadowWindowsPolygon(gc, &pts[4 + 3 * r], 3, origin, size, fill, line, shadow, rotation, &centre);
  }
  // The shadow is passed as null here and for the rays, because it has been drawn already.
  WindowsPlayEllipse32(gc, disc, rotation, centre, origin, size, flipH, flipV, fill, line, nullptr, nullptr);
  for (int r = 0; r < 8; ++r)
    WindowsPlayPolygon(gc, 3, &pts[4 + 3 * r], rotation, centre, origin, size, flipH, flipV, fill, line, nullptr,
                       nullptr);
  return 1;
}

// Builds the crescent from two half ellipses that share the points at the top right and bottom
// right. thickness is the crescent's width at mid height, measured from the left edge.
int WindowsPlayMoon(GraphicContext* gc, unsigned long thickness, float rotation, tagPOINT centre, tagPOINT origin,
                    tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                    tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  const double cx = size.cx, cy = size.cy;
  // For width 400 and thickness 100, p1 is at x -200 and p3 at x -100. The sum is done in 64 bits
  // because thickness may use the full unsigned 32-bit range.
  const tagPOINT p0{Round(0.5 * cx), Round(-0.5 * cy)}, p1{Round(-0.5 * cx), 0}, p2{Round(0.5 * cx), Round(0.5 * cy)},
      p3{Clamp32(int64_t(Round(-0.5 * cx)) + int64_t(uint32_t(thickness))), 0};
  const double step = Step(threeD);
  std::vector<tagPOINT> pts;
  // The box is twice as wide as the moon, so its centre lies on the right edge and the arc from p0
  // to p2 is its left half. With the same numbers it runs from -200 to 600.
  if (!AppendArc(pts, p1.x, p0.y, Clamp32(2 * int64_t(p0.x) - p1.x), Clamp32(-int64_t(p0.y)), p0, p2, 0, step))
    return 0;
  // Goes back from bottom to top in the other direction, on a narrower ellipse with the same
  // centre: -100 to 500 here. The opposite direction makes the two lists one closed outline.
  if (!AppendArc(pts, p3.x, p0.y, Clamp32(2 * int64_t(p0.x) - p3.x), Clamp32(-int64_t(p0.y)), p2, p0, 1, step))
    return 0;
  Place(pts, flipH, flipV, centre);
  return WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                            shadow, threeD);
}

}  // namespace pdpptwin
