// Block arrows (bent, U-turn, striped right, circular) and the four curved
// arrows.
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
#include "documentshare/zpdf/mppt/pdpptrns.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/context.h"

// Builds the outlines of several arrow shapes as integer point lists and hands them to the shared
// fill, stroke and polygon painters. The block arrows are laid out about (0, 0) from fractions of
// the size and moved to the page by Place, while the circular arrow and the curved arrows are laid
// out on the page itself and flipped by MirrorAbout. Adjust values, where they are read, are
// checked before anything is drawn, and unusable ones or a curve that cannot be flattened make the
// answer 0. Point lists change between tagPOINT and tagGemIntPoint by cast, so the two must match
// in size.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

constexpr double kPi = 3.141592653589793;
// Degrees, like the two angles whose difference it limits; a sweep of exactly 3600 still passes.
constexpr double kMaxSweep = 3600;

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
// A line counts as absent only when dash style and pattern are both kPptNone; either one set is
// enough to have it stroked.
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}
bool ThreeD(const tagPDPptThreeDFormat* t) { return t != nullptr && t->kind != 0; }
unsigned char Flag(int v) { return static_cast<unsigned char>(v); }

// Arc lists go back through std::free, while the Bezier buffer further down goes back through
// PDFreeMem; the two deleters must not be swapped.
struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
using GemList = std::unique_ptr<tagGemIntPoint, FreeGem>;
struct DeletePath {
  void operator()(PDMutablePath* p) const { delete p; }
};
using PathPtr = std::unique_ptr<PDMutablePath, DeletePath>;

// NaN is caught first because std::clamp would let it through, and converting NaN or an
// out-of-range double to an integer is undefined behaviour.
int32_t Clamp(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}
// Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3, so coordinates of equal size
// and opposite sign stay symmetric about (0, 0).
int32_t Round(double v) {
  if (std::isnan(v)) return 0;
  return Clamp(v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v));
}
int32_t Trunc(double v) { return Clamp(std::trunc(v)); }
// Narrows a sum made in 64 bits, stopping at the 32-bit limits instead of wrapping to the other
// end of the page.
int32_t C(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Copies the first need values and ignores extra ones. A null array, too few values, or a NaN or
// infinity among those needed gives false; out may then be partly filled and must not be used.
bool Adjust(unsigned char count, const float* adjust, unsigned need, float* out) {
  if (adjust == nullptr || count < need) return false;
  for (unsigned i = 0; i < need; ++i) {
    if (!std::isfinite(adjust[i])) return false;
    out[i] = adjust[i];
  }
  return true;
}

// Takes points laid out about (0, 0). The flip has to come before the move: mirrored after it, the
// figure would land on the other side of the page's origin instead of staying around centre.
void Place(std::vector<tagPOINT>& pts, int flipH, int flipV, tagPOINT centre) {
  auto* g = reinterpret_cast<tagGemIntPoint*>(pts.data());
  const int n = static_cast<int>(pts.size());
  if (flipH != 0 || flipV != 0) MirrorPoints1(g, n, flipH != 0 ? 1 : 0, flipV != 0 ? 1 : 0);
  AddPoints1(g, n, centre.x, centre.y);
}

// Mirrors the points about a point of the page by the flips.
void MirrorAbout(std::vector<tagPOINT>& pts, int32_t cx, int32_t cy, int flipH, int flipV) {
  if (flipH == 0 && flipV == 0) return;
  auto* g = reinterpret_cast<tagGemIntPoint*>(pts.data());
  const int n = static_cast<int>(pts.size());
  // The chosen point is moved to the origin, the mirroring is done there, and the move is undone.
  // The negation runs in 64 bits because -INT32_MIN does not fit in 32.
  AddPoints1(g, n, C(-int64_t(cx)), C(-int64_t(cy)));
  MirrorPoints1(g, n, flipH != 0 ? 1 : 0, flipV != 0 ? 1 : 0);
  AddPoints1(g, n, cx, cy);
}

// The arc on the box of (l, t) and (r, b) from one point to another.
bool AppendArc(std::vector<tagPOINT>& out, int64_t l, int64_t t, int64_t r, int64_t b, tagPOINT from, tagPOINT to,
               unsigned char direction) {
  int n = 0;
  // The box is clamped only here, so callers can work out a far edge as 2 * centre - near edge in
  // 64 bits. In the calls of this file direction 0 takes an arc from top to left and 1 from left
  // to top.
  GemList list(ArcToPolyline(C(l), C(t), C(r), C(b), from.x, from.y, to.x, to.y, direction, &n, 0.0));
  if (!list || n <= 0) return false;
  const auto* p = reinterpret_cast<const tagPOINT*>(list.get());
  // The callers push neither end of an arc themselves and count on the list to bring both. On
  // failure out keeps what it held before.
  out.insert(out.end(), p, p + n);
  return true;
}

}  // namespace

// The outline runs from the tip over the head's upper corner, along the shaft's top, round the
// outer bend, down and up the leg, round the inner bend and back to the head's lower corner. The
// first adjust value places the head's base across the width, the second the shaft's top down the
// height.
int WindowsPlayBentArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                         tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                         tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  float v[2];
  if (!Adjust(adjustCount, adjust, 2, v)) return 0;
  const double w = size.cx, h = size.cy, a0 = v[0], a1 = v[1];
  // Makes the leg take the same share of the width as the shaft takes of the height. With w = h =
  // 1000 and a1 = 0.1 the leg runs from -500 to -137, 363 wide, and the shaft from -400 to -37,
  // 363 high.
  const double legX = double((0.2814352f - v[1]) * 2.0f) - 0.5;
  // The shaft's lower edge p8.y mirrors its upper edge p2.y about the head's axis: the two add up
  // to -0.4371 * h, twice the tip's height but for rounding. Changing one of these fractions alone
  // puts the shaft off the tip.
  const tagPOINT p0{Round(0.5 * w), Round(-0.218 * h)}, p1{Round((a0 - 0.5) * w), Round(-0.5 * h)},
      p2{p1.x, Round((a1 - 0.5) * h)}, p3{Round(0.0757 * w), p2.y}, p4{Round(-0.5 * w), Round(0.0757 * h)},
      p5{p4.x, Round(0.5 * h)}, p6{Round(legX * w), p5.y}, p7{p6.x, p4.y},
      p8{Round(0.0757 * w), C(int64_t(Round(-0.4371 * h)) - Round((a1 - 0.5) * h))}, p9{p1.x, p8.y},
      p10{p1.x, Round(0.0629 * h)};
  std::vector<tagPOINT> pts = {p0, p1, p2};
  // The far edges are the near ones reflected about (p3.x, p4.y), which makes that point the
  // ellipse's centre and the piece from p3 to p4 exactly a quarter. The inner bend is built
  // likewise about (p8.x, p7.y), in the opposite direction, since the outline is then on its way
  // back.
  if (!AppendArc(pts, p4.x, p3.y, 2 * int64_t(p3.x) - p4.x, 2 * int64_t(p4.y) - p3.y, p3, p4, 0)) return 0;
  pts.push_back(p5);
  pts.push_back(p6);
  if (!AppendArc(pts, p7.x, p8.y, 2 * int64_t(p8.x) - p7.x, 2 * int64_t(p7.y) - p8.y, p7, p8, 1)) return 0;
  pts.push_back(p9);
  pts.push_back(p10);
  Place(pts, flipH, flipV, centre);
  return WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                            shadow, threeD);
}

// The adjust values are not read: each corner is a fixed fraction of the size. The outline goes
// from the tip over the outer half ellipse to the left leg, then back over the inner half ellipse
// to the head.
int WindowsPlayUTurnArrow(GraphicContext* gc, unsigned char, const float*, float rotation, tagPOINT centre,
                          tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                          tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  const double w = size.cx, h = size.cy;
  const auto P = [](double x, double y) { return tagPOINT{Round(x), Round(y)}; };
  // Only the heights of p3 and p8 are used, as the tops of the two arc boxes. The tip p0 lies
  // midway between the head's corners p1 and p10, to within a thousandth of the width.
  const tagPOINT p0 = P(0.2257 * w, 0.1614 * h), p1 = P(0.5 * w, -0.1157 * h), p2 = P(0.3629 * w, -0.1157 * h),
                 p3 = P(-0.07 * w, -0.5 * h), p4 = P(-0.5 * w, -0.1157 * h), p5 = P(-0.5 * w, 0.5 * h),
                 p6 = P(-0.2171 * w, 0.5 * h), p7 = P(-0.2171 * w, -0.1157 * h), p8 = P(-0.07 * w, -0.23 * h),
                 p9 = P(0.08 * w, -0.1157 * h), p10 = P(-0.05 * w, -0.1157 * h);
  std::vector<tagPOINT> pts = {p0, p1};
  // A half ellipse, since p2 and p4 lie on the box's middle height. For h = 1000 the top is -500
  // and the middle -116, so the bottom edge becomes 2 * -116 + 500 = 268.
  if (!AppendArc(pts, p4.x, p3.y, p2.x, 2 * int64_t(p4.y) - p3.y, p2, p4, 0)) return 0;
  pts.push_back(p5);
  pts.push_back(p6);
  if (!AppendArc(pts, p7.x, p8.y, p9.x, 2 * int64_t(p7.y) - p8.y, p7, p9, 1)) return 0;
  pts.push_back(p10);
  Place(pts, flipH, flipV, centre);
  return WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                            shadow, threeD);
}

// Paints two separate stripes and the arrow body as three closed figures. It does its own filling
// and stroking instead of calling WindowsPlayPolygon, and uses neither the shadow nor the 3-D
// format.
int WindowsPlayStripedRightArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                                 tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                 tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat*,
                                 tagPDPptThreeDFormat*, unsigned char) {
  float v[2];
  if (!Adjust(adjustCount, adjust, 2, v)) return 0;
  const double w = size.cx, h = size.cy, a0 = v[0], a1 = v[1];
  const auto P = [](double x, double y) { return tagPOINT{Round(x), Round(y)}; };
  const double top = (a1 - 0.5) * h, bottom = (0.5 - a1) * h, head = (a0 - 0.5) * w;
  std::vector<tagPOINT> pts = {
      P(-0.5 * w, top),     P(-0.5 * w, bottom),    P(-0.4686 * w, bottom), P(-0.4686 * w, top),
      P(-0.4371 * w, top),  P(-0.4371 * w, bottom), P(-0.3743 * w, bottom), P(-0.3743 * w, top),
      P(head, -0.5 * h),    P(head, top),           P(-0.3443 * w, top),    P(-0.3443 * w, bottom),
      P(head, bottom),      P(head, 0.5 * h),       P(0.5 * w, 0)};
  Place(pts, flipH, flipV, centre);
  // Must follow the order of the list above: points 0 to 3 and 4 to 7 are the stripes, 8 to 14 the
  // body with its head, 15 in all.
  constexpr unsigned long kStart[3] = {0, 4, 8}, kCount[3] = {4, 4, 7};
  bool ok = true;
  if (!NoFill(fill)) {
    // One fill over the three figures; a figure whose region cannot be made
    // is left out of it and the answer shows the failure.
    PathPtr regions[3];
    for (int i = 0; i < 3; ++i) {
      const std::vector<tagPOINT> copy(pts.begin() + kStart[i], pts.begin() + kStart[i] + kCount[i]);
      const tagPOINT c = centre;
      regions[i].reset(CreatePDPolygonRgn(gc, copy.data(), kCount[i], 1, rotation, &c));
      ok = ok && regions[i] != nullptr;
    }
    platform::gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
    // Only borrowed; the regions array owns the paths and keeps them alive until the fill has
    // returned.
    PDMutablePath* first = nullptr;
    for (auto& r : regions)
      if (r && first == nullptr) first = r.get();
    if (cg != nullptr && first != nullptr) {
      // A copy is converted to device units, because centre is needed unchanged for the strokes
      // below.
      tagPOINT c = centre;
      if (gc->GetMapMode() != GraphicContext::kMapPixels) PDPointsLPtoDP(gc, &c, 1);
      cg->Save();
      // Starts from an empty path, so that only the three figures are in it; Save and Restore
      // bracket the whole fill.
      cg->BeginPath();
      for (auto& r : regions)
        if (r) PDAddPath(*cg, *r);
      // The call stands before && ok, so an earlier failure does not skip the fill but still shows
      // in the answer. The strokes below are chained the same way.
      ok = FillWindowsRegion(gc, first, origin, size, rotation, c, fill, nullptr, 0, Flag(flipH), Flag(flipV)) != 0 &&
           ok;
      cg->Restore();
    } else {
      ok = false;
    }
  }
  if (!NoLine(line))
    for (int i = 0; i < 3; ++i)
      ok = StrokeWindowsPolygon(gc, pts.data() + kStart[i], kCount[i], line, rotation, &centre) != 0 && ok;
  return ok ? 1 : 0;
}

// Sweeps a band between two angles in degrees, v[0] to v[1], and puts an arrowhead at the v[1]
// end. The third value sets the inner edge: it lies at 2 * |v[2]| of the outer one's distance from
// the centre.
int WindowsPlayCircularArrowCallout(GraphicContext* gc, unsigned char adjustCount, const float* adjust,
                                    float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                                    int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                                    tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  float v[3];
  if (!Adjust(adjustCount, adjust, 3, v)) return 0;
  // The flattening's length grows with the sweep; a band of more than ten
  // turns is refused rather than flattened into millions of points.
  if (std::fabs(double(v[1]) - double(v[0])) > kMaxSweep) return 0;
  const float g = std::fabs(v[2]), s = 2 * g, k = 1 - 2 * g;
  const int32_t L = origin.x, T = origin.y, w = size.cx, h = size.cy;
  // Taken from the frame, not from the centre argument, because the arc's box and so all the
  // points are in page coordinates. The flips use the same middle.
  const int32_t cx0 = C(int64_t(L) + w / 2), cy0 = C(int64_t(T) + h / 2);
  const float theta = static_cast<float>(v[1] * kPi / 180);
  int n = 0;
  // The count from the sweep's size, so a band run backwards (a1 below a0)
  // is flattened as finely as the same band forwards.
  GemList arc(ArcToPolyline4(L, T, C(int64_t(L) + w), C(int64_t(T) + h), double(v[0]), double(v[1]), 1, &n,
                             ThreeD(threeD) ? 0.06 : 0.0));
  if (!arc || n <= 0) return 0;
  const auto* o = reinterpret_cast<const tagPOINT*>(arc.get());
  const size_t un = static_cast<size_t>(n);
  // The layout is un outer points, three head corners, un inner points, then a repeat of the last
  // inner point and of the first outer one, which makes 2 * un + 5.
  std::vector<tagPOINT> pts(2 * un + 5);
  for (size_t i = 0; i < un; ++i) {
    pts[i] = o[i];
    const tagPOINT q = o[un - 1 - i];
    // Shrinks the outer point towards the centre and reads the arc backwards, so the outline
    // returns along the inner edge. With v[2] = 0.25 both factors are 0.5: an outer x of 200 about
    // a centre of 100 becomes 150.
    pts[un + 3 + i] = {Round(float(q.x) * s + float(cx0) * k), Round(float(q.y) * s + float(cy0) * k)};
  }
  arc.reset();
  const tagPOINT e = pts[un - 1], in = pts[un + 3];
  const int64_t mx = (int64_t(e.x) + in.x) / 2, my = (int64_t(e.y) + in.y) / 2;
  const double ct = std::cos(double(theta)), st = std::sin(double(theta)), tip = 0.375 - 0.5 * double(v[2]);
  // The head's outer corner, an eighth of the size beyond the band's end along the radius; the
  // sine is subtracted because y grows downwards. For w = h = 800 about (0, 0), v[1] = 0 and v[2]
  // = 0.25, the end (400, 0) gives the corner (500, 0).
  const tagPOINT a{Trunc(e.x + (w * 0.25 * 0.5) * ct), Trunc(e.y - (h * 0.25 * 0.5) * st)};
  pts[un] = a;
  // The tip leaves the middle of the band's end at a right angle to the radius. In the same
  // example that middle is (300, 0), the reach is 0.25 * 800, and the tip falls on (300, 200).
  pts[un + 1] = {Trunc(double(mx) + tip * w * st), Trunc(double(my) + tip * h * ct)};
  // The outer corner reflected about the band's middle, (100, 0) in the example, so the head
  // sticks out equally on both sides.
  pts[un + 2] = {C(2 * mx - a.x), C(2 * my - a.y)};
  pts[2 * un + 3] = pts[2 * un + 2];
  pts[2 * un + 4] = pts[0];
  MirrorAbout(pts, cx0, cy0, flipH, flipV);
  WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                     threeD);
  // The painter's own answer is not passed on: 1 says that the outline was built and handed over.
  return 1;
}

// ---- curved arrows ----------------------------------------------------------

namespace {

struct FreeMem {
  void operator()(void* p) const { PDFreeMem(p); }
};

// One piece: a quadratic curve Q, then the arrowhead's corners (none for a
// band), then Q backwards moved by (dx, dy).
struct Piece {
  tagGemPoint control[3];
  std::vector<tagPOINT> head;
  // CurvedArrow sets one of the two to zero in each piece, so the second edge is the first slid
  // straight down or straight across.
  int32_t dx, dy;
};

// The frame's values: L, T, W, H, the base of the head, its corner, its tip
// and the thickness, for the horizontal (right, left) or vertical arrows.
struct Curved {
  int64_t L, T, W, H, base, corner, tip, d;
  // The order matters: tip is the middle between corner and the frame's far edge, and d is twice
  // the distance from tip to the position given by a[1]. For a 1000 by 1000 frame at (0, 0) with a
  // = {0.5, 0.875, 0.75}: base 750, corner 500, tip 750, d = (875 - 750) * 2 = 250.
  Curved(tagPOINT origin, tagSIZE size, const float* a, bool vertical)
      : L(origin.x), T(origin.y), W(size.cx), H(size.cy) {
    const float l = float(L), t = float(T), w = float(W), h = float(H);
    if (!vertical) {
      base = Trunc(l + w * a[2]);
      corner = Trunc(t + h * a[0]);
      tip = (corner + T + H) / 2;
      d = Trunc((t + h * a[1] - float(tip)) * 2.0f);
    } else {
      base = Trunc(t + h * a[2]);
      corner = Trunc(l + w * a[0]);
      tip = (corner + L + W) / 2;
      d = Trunc((l + w * a[1] - float(tip)) * 2.0f);
    }
  }
};

// Flattens and paints one piece mirrored about the frame's centre; false when
// memory runs out.
bool PaintPiece(GraphicContext* gc, const Piece& piece, const Curved& f, float rotation, tagPOINT centre,
                tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  auto* buffer = static_cast<tagGemIntPoint*>(PDAllocMem(800));
  if (buffer == nullptr) return false;
  int32_t count = 0;
  // The call gets the buffer's address and can put another pointer there, so ownership is taken
  // only afterwards; wrapped earlier, the owner could hold a stale address.
  BezierToPolygon(piece.control, &count, 0.1f, &buffer);
  std::unique_ptr<tagGemIntPoint, FreeMem> flat(buffer);  // the buffer handed back
  if (!flat || count <= 0) return false;
  const auto* q = reinterpret_cast<const tagPOINT*>(flat.get());
  const size_t n = static_cast<size_t>(count);
  std::vector<tagPOINT> pts;
  pts.reserve(2 * n + piece.head.size());
  pts.insert(pts.end(), q, q + n);
  pts.insert(pts.end(), piece.head.begin(), piece.head.end());
  for (size_t i = 0; i < n; ++i)
    pts.push_back({C(int64_t(q[n - 1 - i].x) + piece.dx), C(int64_t(q[n - 1 - i].y) + piece.dy)});
  flat.reset();
  MirrorAbout(pts, C(f.L + f.W / 2), C(f.T + f.H / 2), flipH, flipV);
  WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line, shadow,
                     threeD);
  return true;
}

tagPOINT P(int64_t x, int64_t y) { return {C(x), C(y)}; }

enum class Way { kRight, kLeft, kUp, kDown };

// Builds a plain band and an arrow with a head from the same frame values, then paints both. A
// shape whose second piece fails answers 0 with the first piece already painted.
int CurvedArrow(Way way, GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  float a[3];
  if (!Adjust(adjustCount, adjust, 3, a)) return 0;
  const bool vertical = way == Way::kUp || way == Way::kDown;
  const Curved f(origin, size, a, vertical);
  const int64_t L = f.L, T = f.T, W = f.W, H = f.H, d = f.d;
  const int32_t di = C(d);
  const auto D = [](double x, double y) { return tagGemPoint{x, y}; };
  Piece band, arrow;
  switch (way) {
    case Way::kRight: {
      const int64_t xH = f.base, yA = f.corner, yM = f.tip;
      // With the 1000 by 1000 example above, the band meets the left edge from 375 to 625 and the
      // arrow from 333 to 583, so the two overlap there. The arrow's neck at x = 750 runs from 875
      // up to 625, centred on the tip's height 750.
      band = {{D(L, T + H / 2 - d / 2), D(L, T + H / 20), D(L + W, T)}, {}, 0, di};
      arrow = {{D(L, T + H / 2 + d / 3), D(L, yM + d / 2 - H / 20), D(xH, yM + d / 2)},
               {P(xH, T + H), P(L + W, yM), P(xH, yA)}, 0, C(-d)};
      break;
    }
    case Way::kLeft: {
      const int64_t xH = f.base, yA = f.corner, yM = f.tip;
      arrow = {{D(L + W, T + H / 2 + d / 2), D(L + W, yM + d / 2 - H / 20), D(xH, yM + d / 2)},
               {P(xH, T + H), P(L, yM), P(xH, yA)}, 0, C(-d)};
      band = {{D(L, T), D(L + W, T + H / 20), D(L + W, T + H / 2 - d / 3)}, {}, 0, di};
      break;
    }
    case Way::kUp: {
      const int64_t yH = f.base, xA = f.corner, xM = f.tip;
      arrow = {{D(L + W / 2 + d / 2, T + H), D(xM + d / 2 - W / 20, T + H), D(xM + d / 2, yH)},
               {P(L + W, yH), P(xM, T), P(xA, yH)}, C(-d), 0};
      band = {{D(L + d, T), D(L + d + W / 20, T + H), D(L + W / 2 + d / 2, T + H)}, {}, C(-d), 0};
      break;
    }
    case Way::kDown: {
      const int64_t yH = f.base, xA = f.corner, xM = f.tip;
      band = {{D(L, T + H), D(L + W / 20, T), D(L + W / 2 - d / 3, T)}, {}, di, 0};
      // The first edge here is the one nearer xA and the second lies at +d, so the head's corners
      // start at xA. The other three arrows move by -d and start at the frame's far corner; a
      // mismatch would make the outline cross itself.
      arrow = {{D(L + W / 2 - (2 * d) / 3, T), D(xM - d / 2 - W / 20, T), D(xM - d / 2, yH)},
               {P(xA, yH), P(xM, T + H), P(L + W, yH)}, di, 0};
      break;
    }
  }
  // The darker copy goes to the band in all four directions; it is a local and lives until both
  // pieces are painted.
  tagPDPptFillFormat darker = AdjustFillFormat(fill, -3);
  // What is painted second covers the first where they overlap: the arrow lies on top for right
  // and down, the band for left and up.
  const bool bandFirst = way == Way::kRight || way == Way::kDown;
  const Piece& first = bandFirst ? band : arrow;
  const Piece& second = bandFirst ? arrow : band;
  if (!PaintPiece(gc, first, f, rotation, centre, origin, size, flipH, flipV, bandFirst ? &darker : fill, line,
                  shadow, threeD))
    return 0;
  if (!PaintPiece(gc, second, f, rotation, centre, origin, size, flipH, flipV, bandFirst ? fill : &darker, line,
                  shadow, threeD))
    return 0;
  return 1;
}

}  // namespace

// The four entry points differ only in the Way they pass. For right and left the first two adjust
// values are measured down the height and the third across the width.
int WindowsPlayCurvedRightArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                                tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                                tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                                tagPDPptThreeDFormat* threeD) {
  return CurvedArrow(Way::kRight, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line,
                     shadow, threeD);
}
int WindowsPlayCurvedLeftArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                               tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD) {
  return CurvedArrow(Way::kLeft, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line,
                     shadow, threeD);
}
// For up and down the axes change places: the first two adjust values are measured across the
// width and the third, the head's base, down the height from the frame's top.
int WindowsPlayCurvedUpArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                             tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat* threeD) {
  return CurvedArrow(Way::kUp, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line,
                     shadow, threeD);
}
int WindowsPlayCurvedDownArrow(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                               tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat* threeD) {
  return CurvedArrow(Way::kDown, gc, adjustCount, adjust, rotation, centre, origin, size, flipH, flipV, fill, line,
                     shadow, threeD);
}

}  // namespace pdpptwin
