// Brackets, braces and the plaque: quarter-ellipse corners built about
// (0, 0), completed by mirroring, filled as a closed figure and (but for
// the plaque and the single brace) stroked as open lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

// Turns a frame and corner sizes into bracket, brace and plaque outlines and paints them,
// answering 1 when the steps counted in the result succeed. Except for the plaque, each entry
// point first tests the corner size: tiny corners give straight lines laid out directly on the
// page. Larger ones go through AppendArc, mirroring where the shape is symmetric, and Place, which
// moves the points to the page. PaintOpen then paints most of the shapes, while the plaque and one
// single brace go through WindowsPlayPolygon. An arc that cannot be made ends the call with 0
// before anything is painted.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}
// A null format, the type kPptNone and the type 255 all mean that PaintOpen draws no shadow.
bool Preset(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
unsigned char Flag(int v) { return static_cast<unsigned char>(v); }

struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
using GemList = std::unique_ptr<tagGemIntPoint, FreeGem>;

// Rounds halves away from zero, which Frame relies on for edges that are exact opposites. NaN
// becomes 0, because converting it to an integer is undefined behaviour.
int32_t Round(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
int32_t C(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The frame's edges about (0, 0).
struct Frame {
  // L is exactly -R and T exactly -B, so negating a point on one edge puts it on the opposite
  // edge. A width of 5 gives -3 and 3, one unit wider than asked but symmetric.
  int32_t L, T, R, B;
  explicit Frame(tagSIZE s)
      : L(Round(-0.5 * s.cx)), T(Round(-0.5 * s.cy)), R(Round(0.5 * s.cx)), B(Round(0.5 * s.cy)) {}
};

bool AppendArc(std::vector<tagPOINT>& out, int64_t l, int64_t t, int64_t r, int64_t b, int64_t x1, int64_t y1,
               int64_t x2, int64_t y2, unsigned char direction) {
  int n = 0;
  GemList list(ArcToPolyline(C(l), C(t), C(r), C(b), C(x1), C(y1), C(x2), C(y2), direction, &n, 0.0));
  // A failed or empty list leaves out as it was. Callers do not push an arc's end points and count
  // on the list to hold them.
  if (!list || n <= 0) return false;
  const auto* p = reinterpret_cast<const tagPOINT*>(list.get());
  out.insert(out.end(), p, p + n);
  return true;
}

// The next quarter: the previous one negated in x or y, its order reversed.
std::vector<tagPOINT> Mirrored(const std::vector<tagPOINT>& q, bool negX, bool negY) {
  // The reversal lets the outline run on without a jump: a quarter from (-50, -100) to (-100,
  // -50), negated in y, starts at (-100, 50) and ends at (-50, 100).
  std::vector<tagPOINT> out(q.rbegin(), q.rend());
  for (tagPOINT& p : out) {
    if (negX) p.x = C(-int64_t(p.x));
    if (negY) p.y = C(-int64_t(p.y));
  }
  return out;
}

// Top left, bottom left (down), bottom right (up), top right (up).
std::vector<tagPOINT> FourQuarters(const std::vector<tagPOINT>& q) {
  // Each quarter is made from the one before, so all four have the same number of points. The
  // first half of the result is therefore the left side and the second half the right side, which
  // the callers use to split the stroke.
  const std::vector<tagPOINT> q2 = Mirrored(q, false, true), q3 = Mirrored(q2, true, false),
                              q4 = Mirrored(q3, false, true);
  std::vector<tagPOINT> all(q);
  for (const auto* part : {&q2, &q3, &q4}) all.insert(all.end(), part->begin(), part->end());
  return all;
}

void Place(std::vector<tagPOINT>& pts, int flipH, int flipV, tagPOINT centre) {
  auto* g = reinterpret_cast<tagGemIntPoint*>(pts.data());
  const int n = static_cast<int>(pts.size());
  // Flips while the points are still about (0, 0); after the move the same mirroring would carry
  // the figure away from centre.
  if (flipH != 0 || flipV != 0) MirrorPoints1(g, n, flipH != 0 ? 1 : 0, flipV != 0 ? 1 : 0);
  AddPoints1(g, n, centre.x, centre.y);
}

// The corner sizes are halved to get radii, so at 2 or less a radius is at most 1 and an arc has
// no room.
bool Small(unsigned long w, unsigned long h) { return w <= 2 || h <= 2; }

// Shadow and fill of the closed figure, then the open lines (every split
// point starts one); 1 when each step taken answered 1.
int PaintOpen(GraphicContext* gc, std::vector<tagPOINT>& pts, const std::vector<size_t>& splits, bool shadowed,
              float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
              tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow) {
  // The shadow comes first so that fill and line cover it; its answer does not count in the
  // result.
  if (shadowed && Preset(shadow))
    ShadowWindowsPolygon(gc, pts.data(), pts.size(), origin, size, fill, line, shadow, rotation, &centre);
  bool ok = true;
  if (!NoFill(fill))
    ok = FillWindowsPolygon(gc, pts.data(), pts.size(), origin, size, fill, rotation, &centre, Flag(flipH),
                            Flag(flipV)) != 0;
  if (!NoLine(line)) {
    for (size_t i = 0; i < splits.size(); ++i) {
      // Each run ends where the next begins and the last at the end of the list, so splits must be
      // in ascending order. No segment is drawn between runs or back to the start, which leaves
      // the gaps of a bracket open.
      const size_t from = splits[i], to = i + 1 < splits.size() ? splits[i + 1] : pts.size();
      // The stroke is called before && ok, so a failed fill or run does not stop the remaining
      // ones.
      ok = StrokeWindowsPolyline(gc, pts.data() + from, to - from, line, rotation, &centre) != 0 && ok;
    }
  }
  return ok ? 1 : 0;
}

// The two straight sides of a bracket or brace too small for arcs.
int SmallDouble(GraphicContext* gc, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH,
                int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line) {
  const int32_t l = origin.x, t = origin.y, r = C(int64_t(origin.x) + size.cx), b = C(int64_t(origin.y) + size.cy);
  // The points are not mirrored, because a rectangle flipped about its own middle is the same
  // rectangle; the flips are only passed on to the fill.
  const tagPOINT box[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
  bool ok = true;
  if (!NoFill(fill))
    ok = FillWindowsPolygon(gc, box, 4, origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV)) != 0;
  if (!NoLine(line)) {
    const tagPOINT left[2] = {{l, t}, {l, b}}, right[2] = {{r, t}, {r, b}};
    ok = StrokeWindowsPolyline(gc, left, 2, line, rotation, &centre) != 0 && ok;
    ok = StrokeWindowsPolyline(gc, right, 2, line, rotation, &centre) != 0 && ok;
  }
  return ok ? 1 : 0;
}

// An open line laid out on the frame, mirrored about the centre.
int SmallSingle(GraphicContext* gc, std::vector<tagPOINT> pts, float rotation, tagPOINT centre, int flipH, int flipV,
                tagPDPptLineFormat* line) {
  if (flipH != 0 || flipV != 0) {
    // These points are already on the page, so they are mirrored about centre itself and not moved
    // as in Place. The list is a by-value copy, so the caller's points stay untouched.
    const tagGemIntPoint c{centre.x, centre.y};
    MirrorPoints2(reinterpret_cast<tagGemIntPoint*>(pts.data()), static_cast<int>(pts.size()), &c,
                  flipH != 0 ? 1 : 0, flipV != 0 ? 1 : 0);
  }
  // Nothing is filled on this path, so without a line there is nothing to paint and that counts as
  // success.
  if (NoLine(line)) return 1;
  return StrokeWindowsPolyline(gc, pts.data(), pts.size(), line, rotation, &centre) != 0 ? 1 : 0;
}

// The whole single brace about (0, 0); tip is the tip's height below the top.
bool SingleBrace(tagSIZE size, unsigned long cornerHeight, unsigned long tip, int flipV, std::vector<tagPOINT>& out) {
  const Frame f(size);
  const int64_t hy = cornerHeight / 2;
  // Place mirrors the finished brace, so for a vertical flip the tip is counted from the other end
  // first and comes back to the height asked for. With a height of 1000 and tip 300, t is 700, and
  // the flip brings it back to 300 below the top.
  const int64_t t = flipV != 0 ? int64_t(size.cy) - int64_t(tip) : int64_t(tip);
  const int64_t L = f.L, T = f.T, R = f.R, B = f.B;
  // Four quarter arcs joined by a spine at x = 0: top end to spine, spine to tip, tip to spine,
  // spine to bottom end. The straight parts are simply the gaps between consecutive arcs. Each arc
  // is half the frame wide, so the corner width plays no part. If one fails, out keeps the arcs
  // already added and must be dropped.
  return AppendArc(out, 0, T, 2 * R, T + 2 * hy, R, T, 0, T + hy, 0) &&
         AppendArc(out, 2 * L, T + t - 2 * hy, 0, T + t, 0, T + t - hy, L, T + t, 1) &&
         AppendArc(out, 2 * L, T + t, 0, T + t + 2 * hy, L, T + t, 0, T + t + hy, 1) &&
         AppendArc(out, 0, B - 2 * hy, 2 * R, B, 0, B - hy, R, B, 0);
}

std::vector<tagPOINT> SmallBrace(tagPOINT origin, tagSIZE size, tagPOINT centre, unsigned long tip) {
  const int32_t l = origin.x, t = origin.y, r = C(int64_t(l) + size.cx), b = C(int64_t(t) + size.cy);
  const int32_t px = centre.x, ty = C(int64_t(t) + int64_t(tip));
  // One open line: along the top to the spine, down to the tip's height, out to the left edge and
  // back over the same stretch, then down and along the bottom.
  return {{r, t}, {px, t}, {px, ty}, {l, ty}, {px, ty}, {px, b}, {r, b}};
}

}  // namespace

int WindowsPlayDoubleBracket(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat*) {
  if (Small(cornerWidth, cornerHeight))
    return SmallDouble(gc, rotation, centre, origin, size, flipH, flipV, fill, line);
  const Frame f(size);
  // The corner sizes are full ellipse widths and heights, so the radii are halves: 40 gives 20,
  // and 41 also gives 20.
  const int64_t hx = cornerWidth / 2, hy = cornerHeight / 2;
  std::vector<tagPOINT> q;
  if (!AppendArc(q, f.L, f.T, f.L + 2 * hx, f.T + 2 * hy, f.L + hx, f.T, f.L, f.T + hy, 0)) return 0;
  std::vector<tagPOINT> pts = FourQuarters(q);
  Place(pts, flipH, flipV, centre);
  // The second half of the list starts the right bracket, so the sides are stroked as two open
  // lines while the fill covers the space between them.
  return PaintOpen(gc, pts, {0, pts.size() / 2}, true, rotation, centre, origin, size, flipH, flipV, fill, line,
                   shadow);
}

int WindowsPlayDoubleBrace(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight, float rotation,
                           tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                           tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                           tagPDPptThreeDFormat*) {
  if (Small(cornerWidth, cornerHeight))
    return SmallDouble(gc, rotation, centre, origin, size, flipH, flipV, fill, line);
  const Frame f(size);
  const int64_t w = cornerWidth, hx = cornerWidth / 2, hy = cornerHeight / 2;
  std::vector<tagPOINT> q;
  // The box is centred on L + w, with the spine at L + hx as its left edge. For an odd width of
  // 41, hx is 20 and the box runs from L + 20 to L + 62, still centred on L + 41.
  if (!AppendArc(q, f.L + hx, f.T, f.L + 2 * w - hx, f.T + 2 * hy, f.L + w, f.T, f.L + hx, f.T + hy, 0)) return 0;
  // Bends from the spine out to the tip at (L, 0). Ending at height 0 makes the mirrored lower
  // quarter start at the same point, so the tip always sits at mid-height.
  if (!AppendArc(q, f.L - hx, -2 * hy, f.L + hx, 0, f.L + hx, -hy, f.L, 0, 1)) return 0;
  std::vector<tagPOINT> pts = FourQuarters(q);
  Place(pts, flipH, flipV, centre);
  return PaintOpen(gc, pts, {0, pts.size() / 2}, true, rotation, centre, origin, size, flipH, flipV, fill, line,
                   shadow);
}

int WindowsPlayPlaque(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight, float rotation,
                      tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                      tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  const Frame f(size);
  const int64_t hx = cornerWidth / 2, hy = cornerHeight / 2;
  std::vector<tagPOINT> q;
  // The ellipse is centred on the frame's own corner and only its part inside the frame is used,
  // so the corner is scooped out instead of rounded; hence the direction opposite to the
  // bracket's.
  if (!AppendArc(q, f.L - hx, f.T - hy, f.L + hx, f.T + hy, f.L + hx, f.T, f.L, f.T + hy, 1)) return 0;
  std::vector<tagPOINT> pts = FourQuarters(q);
  Place(pts, flipH, flipV, centre);
  // The outline is drawn as one closed polygon, so no splits are needed, and shadow and 3-D format
  // go along with it.
  return WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                            shadow, threeD);
}

int WindowsPlaySingleBracket(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                             float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                             tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                             tagPDPptThreeDFormat*) {
  if (Small(cornerWidth, cornerHeight)) {
    const int32_t l = origin.x, t = origin.y, r = C(int64_t(l) + size.cx), b = C(int64_t(t) + size.cy);
    return SmallSingle(gc, {{r, t}, {l, t}, {l, b}, {r, b}}, rotation, centre, flipH, flipV, line);
  }
  const Frame f(size);
  const int64_t hy = cornerHeight / 2;
  std::vector<tagPOINT> q;
  // The box reaches as far beyond R as the frame is wide, which puts the ellipse's centre on the
  // right edge and lets the arc span the full width. With L = -10 and R = 10 it runs from -10 to
  // 30. The corner width matters only for the test above.
  if (!AppendArc(q, f.L, f.T, 2 * int64_t(f.R) - f.L, f.T + 2 * hy, f.R, f.T, f.L, f.T + hy, 0)) return 0;
  std::vector<tagPOINT> pts(q);
  const std::vector<tagPOINT> q2 = Mirrored(q, false, true);
  pts.insert(pts.end(), q2.begin(), q2.end());
  Place(pts, flipH, flipV, centre);
  // A single run from the top right end to the bottom right end; the open right side gets no line.
  return PaintOpen(gc, pts, {0}, true, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}

int WindowsPlaySingleBraceXML(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                              unsigned long tipHeight, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                              int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                              tagPDPptShadowFormat*, tagPDPptThreeDFormat*) {
  if (Small(cornerWidth, cornerHeight))
    return SmallSingle(gc, SmallBrace(origin, size, centre, tipHeight), rotation, centre, flipH, flipV, line);
  std::vector<tagPOINT> pts;
  if (!SingleBrace(size, cornerHeight, tipHeight, flipV, pts)) return 0;
  Place(pts, flipH, flipV, centre);
  // Shadow is switched off here and the 3-D format is not used; the brace is filled as a closed
  // figure and stroked as one open line.
  return PaintOpen(gc, pts, {0}, false, rotation, centre, origin, size, flipH, flipV, fill, line, nullptr);
}

int WindowsPlaySingleBrace(GraphicContext* gc, unsigned long cornerWidth, unsigned long cornerHeight,
                           unsigned long tipHeight, float rotation, tagPOINT centre, tagPOINT origin, tagSIZE size,
                           int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                           tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  if (Small(cornerWidth, cornerHeight))
    return SmallSingle(gc, SmallBrace(origin, size, centre, tipHeight), rotation, centre, flipH, flipV, line);
  std::vector<tagPOINT> pts;
  if (!SingleBrace(size, cornerHeight, tipHeight, flipV, pts)) return 0;
  Place(pts, flipH, flipV, centre);
  // Unlike the XML form, this one hands shadow and 3-D format to the polygon painter. The open
  // outline is then stroked as a further step if there is a line, and both answers count in the
  // result.
  bool ok = WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                               shadow, threeD) != 0;
  if (!NoLine(line)) ok = StrokeWindowsPolyline(gc, pts.data(), pts.size(), line, rotation, &centre) != 0 && ok;
  return ok ? 1 : 0;
}

}  // namespace pdpptwin
