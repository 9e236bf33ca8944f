// Flowchart symbols of fixed proportions: process, storage, document,
// tape, junction, sort, and the storage and display symbols made of
// straight edges and half-ellipses. Built about (0, 0) from the frame
// size, mirrored and moved to the centre together.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"

namespace pdpptwin {
namespace {

// Half away from zero, kept inside 32 bits.
int32_t R(double v) {
  // NaN has to go first: it fails every comparison, so std::clamp would hand it on to the cast,
  // which is undefined for NaN.
  if (std::isnan(v)) return 0;
  // Adding the half on the side away from zero makes mirrored values match: 2.5 gives 3 and -2.5
  // gives -3.
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  // The clamp comes before the cast, because casting a double outside the 32-bit range is
  // undefined.
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
// Mirrors b across a. The arc callers pass an ellipse's centre line as a and one edge as b to get
// the opposite edge: centre 0 and right edge 100 give left edge -100. The sum is done in 64 bits
// so that 2a cannot overflow before the clamp.
int32_t Twice(int32_t a, int32_t b) {  // 2a - b
  return static_cast<int32_t>(std::clamp<int64_t>(2 * int64_t(a) - b, INT32_MIN, INT32_MAX));
}

// The arguments every entry shares, bundled so that a symbol is written only as fractions of its
// frame. The pointers are borrowed from the caller, and nothing here frees them.
struct Frame {
  GraphicContext* gc;
  float rotation;
  tagPOINT centre, origin;
  tagSIZE size;
  int flipH, flipV;
  tagPDPptFillFormat* fill;
  tagPDPptLineFormat* line;
  tagPDPptShadowFormat* shadow;
  tagPDPptThreeDFormat* threeD;

  // Fractions run from -0.5 to 0.5 across the frame, with y growing downwards. With cx 200, an fx
  // of -0.3786 is -75.72 and becomes -76.
  tagPOINT P(double fx, double fy) const { return {R(fx * size.cx), R(fy * size.cy)}; }
  // Call this once for each point set, after all its points are built: a second call would add the
  // centre again. Mirroring comes first, while the shape still lies about (0, 0). The cast relies
  // on tagPOINT and tagGemIntPoint having the same layout.
  void Place(std::vector<tagPOINT>& pts) const {
    if (pts.empty()) return;
    auto* g = reinterpret_cast<tagGemIntPoint*>(pts.data());
    const int n = static_cast<int>(pts.size());
    MirrorPoints1(g, n, flipH != 0 ? 1 : 0, flipV != 0 ? 1 : 0);
    AddPoints1(g, n, centre.x, centre.y);
  }
  int Polygon(tagPOINT* pts, size_t n) const {
    return WindowsPlayPolygon(gc, n, pts, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
  }
  int Polyline(tagPOINT* pts, size_t n, tagPDPptShadowFormat* s) const {
    return WindowsPlayPolyline(gc, n, pts, rotation, centre, origin, size, flipH, flipV, line, s, threeD);
  }
  // The frame's ellipse, unflipped, in a box of 32-bit edges.
  int Ellipse() const {
    // The edges are given as top, left, bottom, right. Origin plus size is summed in 64 bits, so a
    // frame near the 32-bit limit is clamped and does not wrap.
    const PDRect32 box{origin.y, origin.x,
                       static_cast<int32_t>(std::clamp<int64_t>(int64_t(origin.y) + size.cy, INT32_MIN, INT32_MAX)),
                       static_cast<int32_t>(std::clamp<int64_t>(int64_t(origin.x) + size.cx, INT32_MIN, INT32_MAX))};
    return WindowsPlayEllipse32(gc, box, rotation, centre, origin, size, 0, 0, fill, line, shadow, threeD);
  }
};

#define QVX_FLOW_ARGS                                                                                       \
  GraphicContext *gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, \
      tagPDPptFillFormat *fill, tagPDPptLineFormat *line, tagPDPptShadowFormat *shadow, tagPDPptThreeDFormat *threeD
// The initialiser is positional and must follow the field order of Frame. Centre and origin share
// a type, as do flipH and flipV, so swapping a pair would still compile.
#define QVX_FLOW \
  const Frame f { gc, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD }

// Appends an arc's points; false when it cannot be flattened.
bool AppendArc(std::vector<tagPOINT>& out, int32_t l, int32_t t, int32_t r, int32_t b, tagPOINT from, tagPOINT to,
               unsigned char direction) {
  // The box l, t, r, b holds the whole ellipse, and from and to pick the part that is used. As the
  // symbols below use it, direction 0 runs counter-clockwise and 1 clockwise, before any
  // mirroring.
  int n = 0;
  tagGemIntPoint* raw = ArcToPolyline(l, t, r, b, from.x, from.y, to.x, to.y, direction, &n, 0);
  if (raw == nullptr || n <= 0) {
    // The buffer is freed on this path too, as it may exist with a count of 0. Nothing has been
    // appended yet, so out is unchanged on failure.
    std::free(raw);
    return false;
  }
  const auto* p = reinterpret_cast<const tagPOINT*>(raw);
  out.insert(out.end(), p, p + n);
  std::free(raw);
  return true;
}

// A curve through five points, one point every 16 units along it.
bool Wave(std::vector<tagPOINT>& out, const tagPOINT (&pts)[5]) {
  int n = 0;
  tagGemIntPoint* raw = FitPointsToPolyline(reinterpret_cast<const tagGemIntPoint*>(pts), 5, &n, 16);
  if (raw == nullptr || n <= 0) {
    std::free(raw);
    return false;
  }
  const auto* p = reinterpret_cast<const tagPOINT*>(raw);
  out.insert(out.end(), p, p + n);
  std::free(raw);
  return true;
}

// The frame's rectangle, then two lines (x0, y0)-(x1, y1), (x2, y2)-(x3, y3).
int RectangleWithLines(const Frame& f, const double (&l)[8], tagPDPptShadowFormat* lineShadow) {
  // The corners and both lines share one vector, so a single Place mirrors and moves them
  // together. Points 0 to 3 are the rectangle, 4 and 5 the first line, 6 and 7 the second.
  std::vector<tagPOINT> pts = {f.P(-0.5, -0.5), f.P(-0.5, 0.5),  f.P(0.5, 0.5),   f.P(0.5, -0.5),
                               f.P(l[0], l[1]), f.P(l[2], l[3]), f.P(l[4], l[5]), f.P(l[6], l[7])};
  f.Place(pts);
  // Results are joined with &=, not &&, so the lines are still attempted when the polygon fails,
  // and a single 0 makes the whole result 0.
  int r = f.Polygon(pts.data(), 4);
  r &= f.Polyline(pts.data() + 4, 2, lineShadow);
  r &= f.Polyline(pts.data() + 6, 2, lineShadow);
  return r;
}

int EllipseWithLines(const Frame& f, const double (&l)[8]) {
  // Only the line ends need placing; the ellipse takes its box straight from the frame's origin
  // and size.
  std::vector<tagPOINT> pts = {f.P(l[0], l[1]), f.P(l[2], l[3]), f.P(l[4], l[5]), f.P(l[6], l[7])};
  f.Place(pts);
  int r = f.Ellipse();
  r &= f.Polyline(pts.data(), 2, f.shadow);
  r &= f.Polyline(pts.data() + 2, 2, f.shadow);
  return r;
}

}  // namespace

int WindowsPlayPredefinedProcess(QVX_FLOW_ARGS) {
  QVX_FLOW;
  // The inner lines get no shadow of their own, unlike those of the storage symbols below.
  return RectangleWithLines(f, {-0.3786, -0.5, -0.3786, 0.5, 0.3786, -0.5, 0.3786, 0.5}, nullptr);
}

int WindowsPlayInternalStorage(QVX_FLOW_ARGS) {
  QVX_FLOW;
  return RectangleWithLines(f, {-0.3043, -0.5, -0.3043, 0.5, -0.5, -0.3043, 0.5, -0.3043}, shadow);
}

int WindowsPlayInternalStorageXML(QVX_FLOW_ARGS) {
  QVX_FLOW;
  return RectangleWithLines(f, {-0.3741, -0.5, -0.3741, 0.5, -0.5, -0.3716, 0.5, -0.3716}, shadow);
}

int WindowsPlayDocument(QVX_FLOW_ARGS) {
  QVX_FLOW;
  // The wave runs left to right along the bottom edge. The two top corners then follow from right
  // to left, so the outline closes without crossing itself.
  const tagPOINT wave[5] = {f.P(-0.5, 0.4343), f.P(-0.25, 0.5), f.P(0.018, 0.4343), f.P(0.3578, 0.311),
                            f.P(0.5, 0.305)};
  std::vector<tagPOINT> pts;
  if (!Wave(pts, wave)) return 0;
  pts.push_back(f.P(0.5, -0.5));
  pts.push_back(f.P(-0.5, -0.5));
  f.Place(pts);
  return f.Polygon(pts.data(), pts.size());
}

int WindowsPlayMultidocument(QVX_FLOW_ARGS) {
  QVX_FLOW;
  const tagPOINT wave[5] = {f.P(-0.5, 0.4471), f.P(-0.2786, 0.5), f.P(0, 0.42), f.P(0.1757, 0.3586),
                            f.P(0.3614, 0.3343)};
  std::vector<tagPOINT> pts;
  if (!Wave(pts, wave)) return 0;
  // The wave's point count depends on the flattening, so it is kept here as the base for the fixed
  // points that follow.
  const size_t n = pts.size();
  const tagPOINT rest[16] = {f.P(0.3614, 0.2571), f.P(0.4257, 0.2529), f.P(0.4257, 0.17),     f.P(0.5, 0.1657),
                             f.P(0.5, -0.5),      f.P(-0.3629, -0.5),  f.P(-0.3629, -0.4157), f.P(-0.4286, -0.4157),
                             f.P(-0.4286, -0.33), f.P(-0.5, -0.33),    f.P(-0.3629, -0.4157), f.P(0.4257, -0.4157),
                             f.P(0.4257, 0.17),   f.P(-0.4286, -0.33), f.P(0.3614, -0.33),    f.P(0.3614, 0.2571)};
  pts.insert(pts.end(), rest, rest + 16);
  f.Place(pts);
  // The polygon is the wave plus the first ten fixed points, the stepped silhouette of all three
  // sheets. The last six are two open lines of three points, the visible edges of the middle and
  // front sheets.
  int r = f.Polygon(pts.data(), n + 10);
  r &= f.Polyline(pts.data() + n + 10, 3, shadow);
  r &= f.Polyline(pts.data() + n + 13, 3, shadow);
  return r;
}

int WindowsPlayPunchedTape(QVX_FLOW_ARGS) {
  QVX_FLOW;
  // Even steps along each edge are joints, and p[1], p[3], p[6] and p[8] are the tips of the
  // bulges.
  tagPOINT p[10] = {f.P(-0.5, -0.3986), f.P(-0.25, -0.2986), f.P(0, -0.3986), f.P(0.25, -0.5), f.P(0.5, -0.3986),
                    f.P(0.5, 0.3986),   f.P(0.25, 0.2986),   f.P(0, 0.3986),  f.P(-0.25, 0.5), f.P(-0.5, 0.3986)};
  // A flat bulge would give an arc of no height: push each one unit out.
  if (p[1].y == p[0].y || p[3].y == p[2].y || p[6].y == p[5].y || p[8].y == p[9].y) {
    p[1].y += 1, p[3].y -= 1, p[6].y -= 1, p[8].y += 1;
  }
  if (p[0].x == p[2].x || p[2].x == p[4].x || p[5].x == p[7].x || p[7].x == p[9].x) {
    p[2].x += 1, p[4].x += 1, p[5].x += 1, p[7].x += 1;
  }
  std::vector<tagPOINT> pts;
  // The top edge runs left to right and the bottom edge right to left, forming one ring. Twice
  // supplies the far side of each ellipse: at height 1000, p[0].y is -399 and p[1].y is -299, so
  // the first box spans -499 to -299.
  if (!AppendArc(pts, p[0].x, Twice(p[0].y, p[1].y), p[2].x, p[1].y, p[0], p[2], 0) ||
      !AppendArc(pts, p[2].x, p[3].y, p[4].x, Twice(p[4].y, p[3].y), p[2], p[4], 1) ||
      !AppendArc(pts, p[7].x, p[6].y, p[5].x, Twice(p[5].y, p[6].y), p[5], p[7], 0) ||
      !AppendArc(pts, p[9].x, Twice(p[9].y, p[8].y), p[7].x, p[8].y, p[7], p[9], 1))
    return 0;
  f.Place(pts);
  return f.Polygon(pts.data(), pts.size());
}

int WindowsPlaySummingJunction(QVX_FLOW_ARGS) {
  QVX_FLOW;
  // 0.3529 is close to 0.5 divided by the square root of 2, so the diagonals end almost on the
  // ellipse.
  return EllipseWithLines(f, {-0.3529, -0.3529, 0.3529, 0.3529, -0.3529, 0.3529, 0.3529, -0.3529});
}

int WindowsPlayOr(QVX_FLOW_ARGS) {
  QVX_FLOW;
  return EllipseWithLines(f, {0, -0.5, 0, 0.5, -0.5, 0, 0.5, 0});
}

int WindowsPlaySort(QVX_FLOW_ARGS) {
  QVX_FLOW;
  // The first four points are the diamond; the last two repeat its left and right corners for the
  // dividing line.
  std::vector<tagPOINT> pts = {f.P(0, -0.5), f.P(-0.5, 0), f.P(0, 0.5), f.P(0.5, 0), f.P(-0.5, 0), f.P(0.5, 0)};
  f.Place(pts);
  int r = f.Polygon(pts.data(), 4);
  r &= f.Polyline(pts.data() + 4, 2, shadow);
  return r;
}

int WindowsPlayStoredData(QVX_FLOW_ARGS) {
  QVX_FLOW;
  const tagPOINT p0 = f.P(-0.3343, 0.5), p1 = f.P(-0.5, 0), p2 = f.P(-0.3343, -0.5), p3 = f.P(0.5, -0.5),
                 p4 = f.P(0.3329, 0), p5 = f.P(0.5, 0.5);
  std::vector<tagPOINT> pts;
  // Both arcs bulge left, and the straight edges are simply the joins between them. At width 1000
  // the second box spans 333 to 667, beyond the frame, but only its left half is drawn.
  if (!AppendArc(pts, p1.x, p2.y, Twice(p0.x, p1.x), p0.y, p0, p2, 1) ||
      !AppendArc(pts, p4.x, p3.y, Twice(p3.x, p4.x), p5.y, p3, p5, 0))
    return 0;
  f.Place(pts);
  return f.Polygon(pts.data(), pts.size());
}

int WindowsPlayDelay(QVX_FLOW_ARGS) {
  QVX_FLOW;
  const tagPOINT p0 = f.P(0, -0.5), p1 = f.P(0.5, 0), p2 = f.P(0, 0.5);
  std::vector<tagPOINT> pts;
  // The ellipse is centred on x = 0 and only its right half is used; the two left corners complete
  // the outline.
  if (!AppendArc(pts, Twice(p0.x, p1.x), p0.y, p1.x, p2.y, p0, p2, 1)) return 0;
  pts.push_back(f.P(-0.5, 0.5));
  pts.push_back(f.P(-0.5, -0.5));
  f.Place(pts);
  return f.Polygon(pts.data(), pts.size());
}

int WindowsPlaySequentialAccessStorage(QVX_FLOW_ARGS) {
  QVX_FLOW;
  const tagPOINT p0 = f.P(0.3657, 0.3414), p1 = f.P(0.5, 0), p2 = f.P(0, -0.5), p3 = f.P(-0.5, 0), p4 = f.P(0, 0.5);
  std::vector<tagPOINT> pts;
  // Direction 0 takes the long way round, from the lower right over the top and left to the
  // bottom. The two points after it form the foot, and closing the polygon leads back to p0.
  if (!AppendArc(pts, p3.x, p2.y, p1.x, p4.y, p0, p4, 0)) return 0;
  pts.push_back(f.P(0.4714, 0.5));
  pts.push_back(f.P(0.4714, 0.3414));
  f.Place(pts);
  return f.Polygon(pts.data(), pts.size());
}

int WindowsPlayMagneticDisk(QVX_FLOW_ARGS) {
  QVX_FLOW;
  const tagPOINT p0 = f.P(0.5, -0.3429), p1 = f.P(0, -0.5), p2 = f.P(-0.5, -0.3429), p3 = f.P(-0.5, 0.3429),
                 p4 = f.P(0, 0.5), p5 = f.P(0.5, 0.3429);
  std::vector<tagPOINT> pts;
  // The lower edge of the lid's ellipse: at height 1000, p0.y is -343 and p1.y is -500, which
  // gives -186.
  const int32_t bottomA = Twice(p0.y, p1.y);
  if (!AppendArc(pts, p2.x, p1.y, p0.x, bottomA, p0, p2, 0) ||
      !AppendArc(pts, p3.x, Twice(p3.y, p4.y), p5.x, p4.y, p3, p5, 0))
    return 0;
  // Points up to here form the closed body. The front rim of the lid is added after them, so it is
  // stroked as an open line but still placed with the rest.
  const size_t closed = pts.size();
  if (!AppendArc(pts, p2.x, p1.y, p0.x, bottomA, p2, p0, 0)) return 0;
  f.Place(pts);
  int r = f.Polygon(pts.data(), closed);
  r &= f.Polyline(pts.data() + closed, pts.size() - closed, shadow);
  return r;
}

int WindowsPlayDirectAccessStorage(QVX_FLOW_ARGS) {
  QVX_FLOW;
  const tagPOINT p0 = f.P(0.3343, 0.5), p1 = f.P(0.5, 0), p2 = f.P(0.3343, -0.5), p3 = f.P(-0.3343, -0.5),
                 p4 = f.P(-0.5, 0), p5 = f.P(-0.3343, 0.5);
  std::vector<tagPOINT> pts;
  // The left edge of the end cap's ellipse: at width 1000, 334 and 500 give 168. The body uses the
  // cap's right half and the inner rim its left half.
  const int32_t leftA = Twice(p0.x, p1.x);
  if (!AppendArc(pts, leftA, p2.y, p1.x, p0.y, p0, p2, 0) ||
      !AppendArc(pts, p4.x, p3.y, Twice(p3.x, p4.x), p5.y, p3, p5, 0))
    return 0;
  const size_t closed = pts.size();
  if (!AppendArc(pts, leftA, p2.y, p1.x, p0.y, p2, p0, 0)) return 0;
  f.Place(pts);
  int r = f.Polygon(pts.data(), closed);
  r &= f.Polyline(pts.data() + closed, pts.size() - closed, shadow);
  return r;
}

int WindowsPlayDisplay(QVX_FLOW_ARGS) {
  QVX_FLOW;
  const tagPOINT p0 = f.P(0.3343, -0.5), p1 = f.P(0.5, 0), p2 = f.P(0.3343, 0.5);
  std::vector<tagPOINT> pts;
  // The right side is half an ellipse; the three points after it form the pointed left side.
  if (!AppendArc(pts, Twice(p0.x, p1.x), p0.y, p1.x, p2.y, p0, p2, 1)) return 0;
  pts.push_back(f.P(-0.3343, 0.5));
  pts.push_back(f.P(-0.5, 0));
  pts.push_back(f.P(-0.3343, -0.5));
  f.Place(pts);
  return f.Polygon(pts.data(), pts.size());
}

}  // namespace pdpptwin
