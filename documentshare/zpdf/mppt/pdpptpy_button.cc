/*
 * Paints a family of push buttons, each made of a bevelled frame with a glyph on its face. An
 * entry point packs its arguments into one Button, turns a table of relative coefficients into
 * device points around the centre, draws the frame and then lays the glyph over it. Glyph points
 * are worked out before the frame is painted, and the results of the drawing calls are joined with
 * a bitwise AND, so one failed step makes the result 0 without stopping the later steps. The two
 * glyphs with curved edges are gathered in a heap outline first, and they return 0 before painting
 * anything if that outline cannot be built.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"

// Point arrays are reinterpreted from one type to the other in both directions, so the element
// sizes have to agree or the library would step through the array at the wrong stride.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
// One of the two settings is enough to make a line: only when dash style and pattern are both
// kPptNone is there nothing to stroke.
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}

struct K {
  double x, y;
};

// The arguments every button takes.
struct Button {
  GraphicContext* gc;
  unsigned long bevelWidth;
  float angle;
  tagPOINT centre, origin;
  tagSIZE size;
  int flipH, flipV;
  tagPDPptFillFormat* fill;
  tagPDPptLineFormat* line;
  tagPDPptShadowFormat* shadow;
  tagPDPptThreeDFormat* threeD;
  const tagSIZE* reference;
};

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, so a symmetric glyph stays symmetric.
// NaN has to be caught first because the clamp would let it through, and the clamp has to precede
// the cast because converting an out-of-range double to an integer is undefined.
int32_t Round(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

// The face extents fx and fy.
void Face(const Button& b, double* fx, double* fy) {
  // The bevel is taken off both sides, in 64 bits so that doubling cannot wrap. Without a
  // reference, a 100 by 60 button with a bevel of 10 gets 60 - 20 = 40 for both extents, which
  // keeps the glyph's proportions.
  const int64_t twice = 2 * int64_t(b.bevelWidth);
  if (b.reference == nullptr) {
    *fx = *fy = double(std::min(b.size.cx, b.size.cy) - twice);
    return;
  }
  // With a reference size the glyph stretches with the button. For a 200 by 100 reference, a bevel
  // of 10 and a 400 by 100 button, base is 80, fx is 400 / 200 * 80 = 160 and fy is 80. A zero
  // reference side gives infinity or NaN in floating point, which Round later turns into a limit
  // value or 0.
  const float base = float(std::min(b.reference->cx, b.reference->cy) - twice);
  *fx = double(float(b.size.cx) / float(b.reference->cx) * base);
  *fy = double(float(b.size.cy) / float(b.reference->cy) * base);
}

// The glyph's points: coefficients times the face, mirrored, moved.
template <size_t N>
std::array<tagPOINT, N> Glyph(const Button& b, const K (&k)[N]) {
  double fx = 0, fy = 0;
  Face(b, &fx, &fy);
  std::array<tagPOINT, N> p{};
  // Points are relative to the centre here: with fx = 40 a coefficient of -0.3578 gives -14.312,
  // rounded to -14. Zero coefficients skip the product, so they stay 0 even when the extent is not
  // finite.
  for (size_t i = 0; i < N; ++i)
    p[i] = {k[i].x == 0 ? 0 : Round(k[i].x * fx), k[i].y == 0 ? 0 : Round(k[i].y * fy)};
  auto* g = reinterpret_cast<tagGemIntPoint*>(p.data());
  // Mirroring has to come before the move to the centre, while the glyph still lies around (0, 0).
  // Only the low byte of a flip counts, the same byte that DirectFill passes on.
  MirrorPoints1(g, int(N), (b.flipH & 0xFF) != 0 ? 1 : 0, (b.flipV & 0xFF) != 0 ? 1 : 0);
  AddPoints1(g, int(N), b.centre.x, b.centre.y);
  return p;
}

// The frame; a flat one (width 0) counts as drawn.
int Frame(const Button& b) {
  const int r = WindowsPlayBevel(b.gc, b.bevelWidth, b.angle, b.centre, b.origin, b.size, b.flipH, b.flipV, b.fill,
                                 b.line, b.shadow, b.threeD, b.reference);
  // The bevel call is made even for width 0, but its result is then replaced by 1, so a flat
  // button does not force the combined result to 0.
  return b.bevelWidth == 0 ? 1 : r;
}

tagPDPptFillFormat Shaded(const tagPDPptFillFormat* fill, char level) {
  tagPDPptFillFormat r = AdjustFillFormat(const_cast<tagPDPptFillFormat*>(fill), level);
  // Fills of any kind other than 1 and kPptNone also get a fixed transparency on the returned
  // record. The record is returned by value, so callers keep it in a local and pass that local's
  // address to the painter.
  if (fill != nullptr && fill->kind != 1 && fill->kind != kPptNone) r.color.transparency = 0.6f;
  return r;
}

// The forwarding reference accepts both a named glyph array and the temporary from Pick, which
// lives until the end of the full call expression, so its data pointer is valid while the polygon
// is drawn.
template <class Points>
int Polygon(const Button& b, Points&& pts, tagPDPptFillFormat* record) {
  return WindowsPlayPolygon(b.gc, pts.size(), pts.data(), b.angle, b.centre, b.origin, b.size, b.flipH, b.flipV,
                            record, b.line, b.shadow, b.threeD);
}
// Copies the chosen points into one contiguous array in the order given, which becomes the drawing
// order. The array length follows from the number of arguments.
template <class... P>
std::array<tagPOINT, sizeof...(P)> Pick(P... p) {
  return {p...};
}
// p and q are opposite corners of the bounding box; the rectangle is initialised with y before x,
// so keep that order when editing.
int Ellipse(const Button& b, tagPOINT p, tagPOINT q, tagPDPptFillFormat* record) {
  return WindowsPlayEllipse32(b.gc, PDRect32{p.y, p.x, q.y, q.x}, b.angle, b.centre, b.origin, b.size, b.flipH,
                              b.flipV, record, b.line, b.shadow, b.threeD);
}
int Segment(const Button& b, tagPOINT p, tagPOINT q) {
  tagPOINT two[2] = {p, q};
  return WindowsPlayPolyline(b.gc, 2, two, b.angle, b.centre, b.origin, b.size, b.flipH, b.flipV, b.line, b.shadow,
                             b.threeD);
}
// Paints just the interior, without the line, shadow or three-D records that Polygon hands over.
// It does not test the fill itself; callers check NoFill first.
template <class Points>
int DirectFill(const Button& b, Points&& pts, tagPDPptFillFormat* record) {
  return FillWindowsPolygon(b.gc, pts.data(), pts.size(), b.origin, b.size, record, b.angle, &b.centre,
                            static_cast<unsigned char>(b.flipH), static_cast<unsigned char>(b.flipV));
}
template <class Points>
int DirectStroke(const Button& b, Points&& pts, bool closed) {
  return closed ? StrokeWindowsPolygon(b.gc, pts.data(), pts.size(), b.line, b.angle, &b.centre)
                : StrokeWindowsPolyline(b.gc, pts.data(), pts.size(), b.line, b.angle, &b.centre);
}

// One shaded polygon per glyph table (the arrow buttons).
template <size_t N>
int OneShadedPolygon(const Button& b, const K (&k)[N]) {
  // Both operands of the final AND are evaluated, so the glyph is drawn even when the frame
  // reported 0.
  auto p = Glyph(b, k);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(b.fill, -5);
  return r & Polygon(b, p, &dark);
}

// Coefficients are fractions of the face extents measured from its centre, with negative y
// upwards. On a face of 100 the tip at -0.3578 lands 36 units left of the centre.
constexpr K kBack[3] = {{0.3578, -0.3578}, {-0.3578, 0}, {0.3578, 0.3578}};
constexpr K kForward[3] = {{-0.3578, -0.3578}, {0.3578, 0}, {-0.3578, 0.3578}};
// Points 0 to 3 are the bar and 4 to 6 the triangle; BarAndTriangle relies on this split, and kEnd
// follows it too.
constexpr K kBeginning[7] = {{-0.3578, -0.3578}, {-0.268, -0.3578}, {-0.268, 0.3578}, {-0.3578, 0.3578},
                             {0.3578, -0.3578},  {-0.1781, 0},      {0.3578, 0.3578}};
constexpr K kEnd[7] = {{0.268, -0.3578},   {0.3578, -0.3578}, {0.3578, 0.3578}, {0.268, 0.3578},
                       {-0.3578, -0.3578}, {0.1781, 0},       {-0.3578, 0.3578}};
// The parts share corners: 0, 1 and 10 form the roof, 2, 3, 8 and 9 the wall, 4 to 7 the door, and
// 11 to 14 the chimney. WindowsPlayHome picks points by index, so reordering the table breaks its
// shapes.
constexpr K kHome[15] = {{0, -0.3578},     {-0.3578, 0},       {-0.268, 0},       {-0.268, 0.3578},
                         {-0.0441, 0.3578}, {-0.0441, 0.1781}, {0.0441, 0.1781},  {0.0441, 0.3578},
                         {0.268, 0.3578},   {0.268, 0},        {0.3578, 0},       {0.2239, -0.1356},
                         {0.2239, -0.3121}, {0.134, -0.3121},  {0.134, -0.2255}};
// Points 0 to 4 run round the page with its corner cut off; point 5 is the inner corner of the
// fold.
constexpr K kDocument[6] = {{-0.268, -0.3578}, {-0.268, 0.3578},  {0.268, 0.3578},
                            {0.268, -0.1781},  {0.0898, -0.3578}, {0.0898, -0.1781}};
// The first two pairs are bounding-box corners of ellipses, the disc and the dot; points 4 to 13
// outline the stem with its serifs.
constexpr K kInformation[14] = {{-0.3578, -0.3578}, {0.3578, 0.3578}, {-0.0899, -0.335}, {0.0899, -0.1569},
                                {-0.134, -0.134},   {-0.134, -0.0899}, {-0.067, -0.0899}, {-0.067, 0.2239},
                                {-0.134, 0.2239},   {-0.134, 0.268},   {0.134, 0.268},    {0.134, 0.2239},
                                {0.067, 0.2239},    {0.067, -0.134}};
// Points 0 to 5 are the loudspeaker body; the other six are three pairs, each giving the ends of
// one sound line.
constexpr K kSound[12] = {{-0.3578, -0.134}, {-0.3578, 0.134}, {-0.134, 0.134}, {0.0898, 0.3578},
                          {0.0898, -0.3578}, {-0.134, -0.134}, {0.1781, -0.134}, {0.3578, -0.268},
                          {0.1781, 0},       {0.3578, 0},       {0.1781, 0.134},  {0.3578, 0.268}};
constexpr K kMovie[19] = {{-0.3578, -0.183}, {-0.3578, -0.0408}, {-0.3072, -0.0408}, {-0.2941, -0.0572},
                          {-0.281, -0.0572}, {-0.281, 0.1585},   {0.2075, 0.1585},   {0.2075, 0.0833},
                          {0.2843, 0.0833},  {0.3235, 0.1258},   {0.3578, 0.1258},   {0.3578, -0.1373},
                          {0.3235, -0.1373}, {0.2843, -0.1095},  {0.2075, -0.1095},  {0.2075, -0.1373},
                          {0.1764, -0.1683}, {-0.2941, -0.1683}, {-0.3072, -0.183}};

template <size_t N>
int BarAndTriangle(const Button& b, const K (&k)[N]) {
  const auto g = Glyph(b, k);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(b.fill, -5);
  r &= Polygon(b, Pick(g[0], g[1], g[2], g[3]), &dark);
  r &= Polygon(b, Pick(g[4], g[5], g[6]), &dark);
  return r;
}

// A glyph outline on the heap, grown piece by piece.
class Outline {
 public:
  // The object owns its buffer, so hand it on by reference, as Arc and Curve do.
  ~Outline() { PDFreeMem(points_); }
  bool Append(const tagPOINT* p, size_t n) {
    if (n == 0) return true;
    // The new pointer is held apart until it is known to be valid; on failure points_ still refers
    // to the old block, which the destructor then releases.
    auto* grown = static_cast<tagPOINT*>(PDReallocMem(points_, (count_ + n) * sizeof(tagPOINT)));
    if (grown == nullptr) return false;
    points_ = grown;
    std::memmove(points_ + count_, p, n * sizeof(tagPOINT));
    count_ += n;
    return true;
  }
  bool Append(tagPOINT p) { return Append(&p, 1); }
  // A library array, released once copied; false for none.
  bool Take(tagGemIntPoint* raw, int n) {
    if (raw == nullptr || n <= 0) {
      std::free(raw);
      return false;
    }
    const bool ok = Append(reinterpret_cast<const tagPOINT*>(raw), size_t(n));
    // Arrays from the geometry library go back through std::free, while points_ belongs to the
    // PDReallocMem and PDFreeMem pair; the two must not be mixed.
    std::free(raw);
    return ok;
  }
  // Call this once, after the last Append: points added later would stay in face coordinates, and
  // a second call would mirror and shift the outline again.
  void Place(const Button& b) {
    if (count_ == 0) return;
    auto* g = reinterpret_cast<tagGemIntPoint*>(points_);
    MirrorPoints1(g, int(count_), (b.flipH & 0xFF) != 0 ? 1 : 0, (b.flipV & 0xFF) != 0 ? 1 : 0);
    AddPoints1(g, int(count_), b.centre.x, b.centre.y);
  }
  // The pointer holds only until the next Append, which may move the buffer.
  tagPOINT* data() { return points_; }
  size_t size() const { return count_; }

 private:
  tagPOINT* points_ = nullptr;
  size_t count_ = 0;
};

// A point of the face, before mirroring.
struct FacePoint {
  double fx, fy;
  int32_t X(double k) const { return k == 0 ? 0 : Round(k * fx); }
  int32_t Y(double k) const { return k == 0 ? 0 : Round(k * fy); }
  tagPOINT operator()(double kx, double ky) const { return {X(kx), Y(ky)}; }
};

// The callers pass flag 1 for arcs that run clockwise on screen and 0 for those that run the other
// way. An arc that yields no points counts as a failure.
bool Arc(Outline& out, int32_t l, int32_t t, int32_t r, int32_t bottom, tagPOINT from, tagPOINT to,
         unsigned char flag) {
  int n = 0;
  tagGemIntPoint* raw = ArcToPolyline(l, t, r, bottom, from.x, from.y, to.x, to.y, flag, &n, 0.0);
  return out.Take(raw, n);
}
bool Curve(Outline& out, const tagPOINT (&pts)[5], int spacing) {
  int n = 0;
  tagGemIntPoint* raw = FitPointsToPolyline(reinterpret_cast<const tagGemIntPoint*>(pts), 5, &n, spacing);
  return out.Take(raw, n);
}

}  // namespace

#define QVX_BUTTON_ARGS                                                                                      \
  GraphicContext *gc, unsigned long bevelWidth, float angle, tagPOINT centre, tagPOINT origin, tagSIZE size, \
      int flipH, int flipV, tagPDPptFillFormat *fill, tagPDPptLineFormat *line, tagPDPptShadowFormat *shadow, \
      tagPDPptThreeDFormat *threeD, const tagSIZE *referenceSize
// Fills the aggregate by position, so the order must match the fields of Button; centre and origin
// have the same type, and swapping them would still compile.
#define QVX_BUTTON \
  const Button b{gc, bevelWidth, angle, centre, origin, size, flipH, flipV, fill, line, shadow, threeD, referenceSize}

int WindowsPlayCustom(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return Frame(b);
}

int WindowsPlayBackorPrevious(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return OneShadedPolygon(b, kBack);
}

int WindowsPlayForwardorNext(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return OneShadedPolygon(b, kForward);
}

int WindowsPlayBeginning(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return BarAndTriangle(b, kBeginning);
}

int WindowsPlayEnd(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return BarAndTriangle(b, kEnd);
}

int WindowsPlayHome(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto h = Glyph(b, kHome);
  int r = Frame(b);
  if (!NoFill(fill)) {
    tagPDPptFillFormat dark = Shaded(fill, -5);
    r &= DirectFill(b, Pick(h[11], h[12], h[13], h[14]), &dark);
    // The wall goes down before the roof and the door, because the door lies inside the wall's
    // rectangle and would otherwise be covered.
    r &= DirectFill(b, Pick(h[2], h[3], h[8], h[9]), &dark);
    tagPDPptFillFormat mild = Shaded(fill, -2);
    r &= DirectFill(b, Pick(h[0], h[1], h[10]), &mild);
    r &= DirectFill(b, Pick(h[4], h[5], h[6], h[7]), &mild);
  }
  if (!NoLine(line)) {
    // The silhouette skips door points 4 to 7. The strokes after it add the eaves, the door and
    // the chimney's foot; the door stays open at the bottom because the silhouette already runs
    // along that edge.
    r &= DirectStroke(b, Pick(h[0], h[1], h[2], h[3], h[8], h[9], h[10], h[11], h[12], h[13], h[14]), true);
    r &= DirectStroke(b, Pick(h[2], h[9]), false);
    r &= DirectStroke(b, Pick(h[4], h[5], h[6], h[7]), false);
    r &= DirectStroke(b, Pick(h[14], h[11]), false);
  }
  return r;
}

int WindowsPlayDocument(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto d = Glyph(b, kDocument);
  int r = Frame(b);
  if (!NoFill(fill)) {
    tagPDPptFillFormat page = Shaded(fill, -5);
    r &= DirectFill(b, Pick(d[0], d[1], d[2], d[3], d[4]), &page);
    tagPDPptFillFormat fold = Shaded(fill, -5);
    r &= DirectFill(b, Pick(d[3], d[4], d[5]), &fold);
  }
  if (!NoLine(line)) {
    r &= DirectStroke(b, Pick(d[0], d[1], d[2], d[3], d[4]), true);
    // Left open on purpose of shape: the slanted edge from d[3] to d[4] was already stroked with
    // the page.
    r &= DirectStroke(b, Pick(d[4], d[5], d[3]), false);
  }
  return r;
}

int WindowsPlayInformation(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto i = Glyph(b, kInformation);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(fill, -5);
  // The shaded disc comes first, then the dot and the stem on top of it in the caller's own fill,
  // which is what makes them stand out.
  r &= Ellipse(b, i[0], i[1], &dark);
  r &= Ellipse(b, i[2], i[3], fill);
  r &= Polygon(b, Pick(i[4], i[5], i[6], i[7], i[8], i[9], i[10], i[11], i[12], i[13]), fill);
  return r;
}

int WindowsPlaySound(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  const auto s = Glyph(b, kSound);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(fill, -5);
  r &= Polygon(b, Pick(s[0], s[1], s[2], s[3], s[4], s[5]), &dark);
  r &= Segment(b, s[6], s[7]);
  r &= Segment(b, s[8], s[9]);
  r &= Segment(b, s[10], s[11]);
  return r;
}

int WindowsPlayMovie(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  return OneShadedPolygon(b, kMovie);
}

int WindowsPlayHelp(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  FacePoint k{};
  Face(b, &k.fx, &k.fy);
  const tagPOINT a0 = k(-0.2042, -0.1536), a1 = k(-0.1013, -0.1536);
  const tagPOINT c1[5] = {k(0.1471, -0.0131), k(0.1193, -0.0033), k(0.0948, 0), k(0.0686, 0.0163),
                          k(0.0507, 0.0654)};
  const tagPOINT c2[5] = {k(-0.0507, 0.0654), k(-0.0458, 0.031), k(-0.018, -0.0359), k(0.0294, -0.0735),
                          k(0.0621, -0.0784)};
  Outline out;
  // The outer hook, from the left end over the top.
  const int32_t ot = k.Y(-0.3578), orr = k.X(0.2042), ob = Round(2.0 * a0.y - ot);
  // The box is centred vertically on a0.y, so the arc starts at the ellipse's leftmost point. On a
  // face of 1000, a0.y is -154 and ot is -358, giving ob = -308 + 358 = 50. A box no more than 2
  // units wide or high skips the arc, and the outline then starts with the curve. Differences are
  // taken in 64 bits to avoid overflow.
  if (int64_t(orr) - a0.x > 2 && int64_t(ob) - ot > 2 && !Arc(out, a0.x, ot, orr, ob, a0, c1[0], 1)) return 0;
  // Continues from the hook down one side of the stem, across its foot and up the other side, so
  // the order of these four calls is the order of the contour.
  if (!Curve(out, c1, 4) || !out.Append(k(0.0507, 0.1781)) || !out.Append(k(-0.0507, 0.1781)) || !Curve(out, c2, 16))
    return 0;
  // The inner hook, back over the top to the left.
  const int32_t it = k.Y(-0.2549), ir = -a1.x, ib = Round(2.0 * a1.y - it);
  if (int64_t(ir) - a1.x > 2 && int64_t(ib) - it > 2 && !Arc(out, a1.x, it, ir, ib, c2[4], a1, 0)) return 0;
  // These two points are not part of the contour but the corners of the dot's box. Storing them in
  // the outline gives them the same mirroring and shift; the polygon call then leaves them out
  // with n - 2.
  if (!out.Append(k(-0.0768, 0.2042)) || !out.Append(k(0.0768, 0.3578))) return 0;
  out.Place(b);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(fill, -5);
  const size_t n = out.size();
  r &= WindowsPlayPolygon(gc, n - 2, out.data(), angle, centre, origin, size, flipH, flipV, &dark, line, shadow,
                          threeD);
  r &= Ellipse(b, out.data()[n - 2], out.data()[n - 1], &dark);
  return r;
}

int WindowsPlayReturn(QVX_BUTTON_ARGS) {
  QVX_BUTTON;
  FacePoint k{};
  Face(b, &k.fx, &k.fy);
  const tagPOINT r4 = k(0.0899, 0.0899), r5 = k(0, 0.1781), r6 = k(-0.0899, 0.1781), r7 = k(-0.1781, 0.0899);
  const tagPOINT r10 = k(-0.3578, 0.0899), r11 = k(-0.0899, 0.3578), r12 = k(0, 0.3578), r13 = k(0.268, 0.0899);
  const tagPOINT head[4] = {k(0.3578, -0.1781), k(0.1781, -0.3578), k(0, -0.1781), k(0.0899, -0.1781)};
  const tagPOINT arm[2] = {k(-0.1781, -0.1781), k(-0.3578, -0.1781)};
  // Reflects c about a to find the far edge of an arc's box. On a face of 1000, r4 is (90, 90) and
  // r5 is (0, 178), so the first box spans -90 to 90 and 2 to 178, centred on (0, 90), and the arc
  // is a quarter of that ellipse.
  const auto twice = [](int32_t a, int32_t c) { return Round(2.0 * a - c); };
  Outline out;
  if (!out.Append(head, 4)) return 0;
  if (!Arc(out, twice(r5.x, r4.x), twice(r4.y, r5.y), r4.x, r5.y, r4, r5, 1)) return 0;
  if (!Arc(out, r7.x, twice(r7.y, r6.y), twice(r6.x, r7.x), r6.y, r6, r7, 1)) return 0;
  if (!out.Append(arm, 2)) return 0;
  // The outer edge is traced back towards the head, so its arcs turn the opposite way to the inner
  // ones. The straight pieces between arcs come from joining neighbouring points.
  if (!Arc(out, r10.x, twice(r10.y, r11.y), twice(r11.x, r10.x), r11.y, r10, r11, 0)) return 0;
  if (!Arc(out, twice(r12.x, r13.x), twice(r13.y, r12.y), r13.x, r12.y, r12, r13, 0)) return 0;
  if (!out.Append(k(0.268, -0.1781))) return 0;
  out.Place(b);
  int r = Frame(b);
  tagPDPptFillFormat dark = Shaded(fill, -5);
  r &= WindowsPlayPolygon(gc, out.size(), out.data(), angle, centre, origin, size, flipH, flipV, &dark, line, shadow,
                          threeD);
  return r;
}

#undef QVX_BUTTON
#undef QVX_BUTTON_ARGS

}  // namespace pdpptwin
