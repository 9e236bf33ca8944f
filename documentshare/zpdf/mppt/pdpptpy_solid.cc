/*
 * Draws a can, a cube, a bevelled frame and a sheet with a folded corner as flat polygons, using
 * lighter and darker versions of one fill to suggest depth. Each entry point works out its points
 * around (0, 0) from the frame's size, and Place then flips them and moves them to the centre
 * before painting. Curved parts pass through Flattened, whose empty result makes the caller return
 * 0 with nothing painted. Later paint calls cover earlier ones, so their order matters. Rotation
 * is not applied to the points but handed on with the calls.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/zpdf/mppt/pdpptsd.h"

// The casts below read one point type's array as the other's, so unequal sizes would step through
// it at the wrong stride. Only the size is checked; the field order has to match as well.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

bool NoFill(const tagPDPptFillFormat* fill) { return fill == nullptr || fill->kind == kPptNone || fill->kind == 5; }
bool NoLine(const tagPDPptLineFormat* line) {
  return line == nullptr || (line->dashStyle == kPptNone && line->pattern == kPptNone);
}
bool Preset(const tagPDPptShadowFormat* s) { return s != nullptr && s->type != kPptNone && s->type != 255; }
unsigned char Flag(int v) { return static_cast<unsigned char>(v); }

// Lists from the gem routines are released with std::free, so the owning pointer needs this
// deleter in place of delete.
struct FreeGem {
  void operator()(tagGemIntPoint* p) const { std::free(p); }
};
using GemList = std::unique_ptr<tagGemIntPoint, FreeGem>;

// Half away from zero, kept inside 32 bits.
int32_t Round(double v) {
  if (std::isnan(v)) return 0;
  const double r = v > 0 ? std::trunc(v + 0.5) : -std::trunc(0.5 - v);
  return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}
// Halves survive up to this one rounding. A width of 25 gives edges at -13 and 13, equally far
// from 0, so a flip maps them onto each other.
tagPOINT Pt(double x, double y) { return {Round(x), Round(y)}; }

// Mirrors the points about (0, 0) by the flips and moves them to the centre.
void Place(std::vector<tagPOINT>& pts, int flipH, int flipV, tagPOINT centre) {
  if (pts.empty()) return;
  auto* g = reinterpret_cast<tagGemIntPoint*>(pts.data());
  const int n = static_cast<int>(pts.size());
  // Mirroring must come before the move: it works about (0, 0), which is the shape's middle only
  // until the centre is added.
  if (flipH != 0 || flipV != 0) MirrorPoints1(g, n, flipH != 0 ? 1 : 0, flipV != 0 ? 1 : 0);
  AddPoints1(g, n, centre.x, centre.y);
}

// Takes a flattening's result; build fills in the count.
template <class Build>
std::vector<tagPOINT> Flattened(Build build) {
  int n = 0;
  // Ownership is taken before the checks, so a list that comes with a zero count is freed too. The
  // points are copied out, and an empty result means failure.
  GemList list(build(&n));
  if (!list || n <= 0) return {};
  const auto* p = reinterpret_cast<const tagPOINT*>(list.get());
  return std::vector<tagPOINT>(p, p + n);
}

// The first adjust value, or false when there is none that can be used.
bool FirstAdjust(unsigned char count, const float* adjust, double* a) {
  // On failure *a is left alone. NaN and infinities are refused here so that the shapes'
  // arithmetic need not deal with them.
  if (count == 0 || adjust == nullptr || !std::isfinite(adjust[0])) return false;
  *a = adjust[0];
  return true;
}

int Polygon(GraphicContext* gc, std::vector<tagPOINT>& pts, float rotation, tagPOINT centre, tagPOINT origin,
            tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
            tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  return WindowsPlayPolygon(gc, pts.size(), pts.data(), rotation, centre, origin, size, flipH, flipV, fill, line,
                            shadow, threeD);
}

// Only fills; callers draw the outlines separately, so that an edge shared by two faces is stroked
// once.
void Face(GraphicContext* gc, std::initializer_list<tagPOINT> pts, tagPOINT origin, tagSIZE size,
          tagPDPptFillFormat* fill, float rotation, const tagPOINT* centre, int flipH, int flipV) {
  const std::vector<tagPOINT> v(pts);
  FillWindowsPolygon(gc, v.data(), v.size(), origin, size, fill, rotation, centre, Flag(flipH), Flag(flipV));
}
void Open(GraphicContext* gc, std::initializer_list<tagPOINT> pts, tagPDPptLineFormat* line, float rotation,
          const tagPOINT* centre) {
  const std::vector<tagPOINT> v(pts);
  StrokeWindowsPolyline(gc, v.data(), v.size(), line, rotation, centre);
}

}  // namespace

int WindowsPlayCan(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                   tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                   tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD) {
  double a = 0;
  if (!FirstAdjust(adjustCount, adjust, &a)) return 0;
  const double cx = size.cx, cy = size.cy;
  // a is the ellipse's height as a share of the whole height. With cy 200 and a 0.25, the sides
  // run from y -75 to 75, the ellipse spans -100 to -50 and the lower arc's box 50 to 100.
  const tagPOINT rt = Pt(cx / 2, (a / 2 - 0.5) * cy), top = Pt(0, -cy / 2), lt = Pt(-cx / 2, (a / 2 - 0.5) * cy);
  const tagPOINT lb = Pt(-cx / 2, (0.5 - a / 2) * cy), bottom = Pt(0, cy / 2), rb = Pt(cx / 2, (0.5 - a / 2) * cy);
  std::vector<tagPOINT> ellipse = Flattened(
      [&](int* n) { return EllipseToPolygon(lt.x, top.y, rt.x, Round(2.0 * rt.y - top.y), n, 0.0); });
  if (ellipse.empty()) return 0;
  std::vector<tagPOINT> arc = Flattened([&](int* n) {
    return ArcToPolyline(lb.x, Round(2.0 * lb.y - bottom.y), rb.x, bottom.y, lb.x, lb.y, rb.x, rb.y, 0, n, 0.0);
  });
  if (arc.empty()) return 0;
  std::vector<tagPOINT> body;
  body.push_back(lt);
  body.insert(body.end(), arc.begin(), arc.end());
  body.push_back(rt);
  Place(ellipse, flipH, flipV, centre);
  Place(body, flipH, flipV, centre);
  // An unfilled body goes out as an open polyline, so no straight line is asked for between the
  // tops of the two sides. When it is filled, the ellipse is painted over that edge afterwards.
  if (!NoFill(fill))
    Polygon(gc, body, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
  else
    WindowsPlayPolyline(gc, body.size(), body.data(), rotation, centre, origin, size, flipH, flipV, line, shadow,
                        threeD);
  tagPDPptFillFormat lighter = AdjustFillFormat(fill, 3);
  Polygon(gc, ellipse, rotation, centre, origin, size, flipH, flipV, &lighter, line, shadow, threeD);
  return 1;
}

namespace {

// P0 to P6 of the cube.
std::vector<tagPOINT> CubePoints(tagSIZE size, unsigned long depthX, unsigned long depthY, int flipH, int flipV,
                                 tagPOINT centre) {
  // P0 to P5 go round the outline and P6 is the inner corner where the three faces meet. With size
  // 100 by 80 and depths 20 and 10 they are (-30, -40), (-50, -30), (-50, 40), (30, 40), (50, 30),
  // (50, -40) and (30, -30) before Place.
  const double cx = size.cx, cy = size.cy, dx = double(depthX), dy = double(depthY);
  std::vector<tagPOINT> p = {Pt(dx - cx / 2, -cy / 2), Pt(-cx / 2, dy - cy / 2), Pt(-cx / 2, cy / 2),
                             Pt(cx / 2 - dx, cy / 2),  Pt(cx / 2, cy / 2 - dy),  Pt(cx / 2, -cy / 2),
                             Pt(cx / 2 - dx, dy - cy / 2)};
  Place(p, flipH, flipV, centre);
  return p;
}

void CubeFaces(GraphicContext* gc, const std::vector<tagPOINT>& p, tagPOINT origin, tagSIZE size,
               tagPDPptFillFormat* fill, float rotation, const tagPOINT* centre, int flipH, int flipV) {
  tagPDPptFillFormat lighter = AdjustFillFormat(fill, 3), darker = AdjustFillFormat(fill, -3);
  // Front in the fill itself, top lighter, side darker. The points are already flipped, so each
  // shade moves with its face.
  Face(gc, {p[1], p[2], p[3], p[6]}, origin, size, fill, rotation, centre, flipH, flipV);
  Face(gc, {p[0], p[1], p[6], p[5]}, origin, size, &lighter, rotation, centre, flipH, flipV);
  Face(gc, {p[3], p[4], p[5], p[6]}, origin, size, &darker, rotation, centre, flipH, flipV);
}

void CubeLines(GraphicContext* gc, const std::vector<tagPOINT>& p, tagPDPptLineFormat* line, float rotation,
               const tagPOINT* centre) {
  // The first six points give the outline; the two open runs add the three edges that meet at P6.
  // Each of the nine edges is stroked once.
  StrokeWindowsPolygon(gc, p.data(), 6, line, rotation, centre);
  Open(gc, {p[1], p[6], p[5]}, line, rotation, centre);
  Open(gc, {p[6], p[3]}, line, rotation, centre);
}

}  // namespace

int WindowsPlayCube(GraphicContext* gc, Rect, unsigned long depthX, unsigned long depthY, float rotation,
                    tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                    tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  const std::vector<tagPOINT> p = CubePoints(size, depthX, depthY, flipH, flipV, centre);
  if (Preset(shadow)) ShadowWindowsPolygon(gc, p.data(), 6, origin, size, fill, line, shadow, rotation, &centre);
  if (!NoFill(fill)) CubeFaces(gc, p, origin, size, fill, rotation, &centre, flipH, flipV);
  if (!NoLine(line)) CubeLines(gc, p, line, rotation, &centre);
  return 1;
}

int WindowsPlayCubeXML(GraphicContext* gc, Rect, unsigned long depthX, unsigned long depthY, float rotation,
                       tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                       tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat*) {
  const std::vector<tagPOINT> p = CubePoints(size, depthX, depthY, flipH, flipV, centre);
  if (Preset(shadow)) {
    // One run along all nine edges, inner ones included, where WindowsPlayCube passes only the
    // outline. The edges P3 to P6 and P0 to P1 are walked twice to keep the run unbroken.
    const tagPOINT round[12] = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[3], p[6], p[1], p[0], p[5]};
    WindowsRenderPolygonShadow(gc, round, 12, origin, size, fill, line, shadow, rotation, &centre);
  }
  if (!NoFill(fill)) {
    // Only kind 1 gets three shaded faces. Other kinds fill the outline once, and the inner edges
    // then show only through the lines.
    if (fill->kind == 1) CubeFaces(gc, p, origin, size, fill, rotation, &centre, flipH, flipV);
    else FillWindowsPolygon(gc, p.data(), 6, origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV));
  }
  if (!NoLine(line)) CubeLines(gc, p, line, rotation, &centre);
  return 1;
}

int WindowsPlayBevel(GraphicContext* gc, unsigned long bevelWidth, float rotation, tagPOINT centre, tagPOINT origin,
                     tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill, tagPDPptLineFormat* line,
                     tagPDPptShadowFormat* shadow, tagPDPptThreeDFormat* threeD, const tagSIZE* reference) {
  const double cx = size.cx, cy = size.cy;
  double dx = double(bevelWidth), dy = double(bevelWidth);
  if (reference != nullptr) {
    // Scales the width per axis: width 10 for a reference of 100 by 50, drawn at 200 by 200, gives
    // dx 20 and dy 40.
    dx = cx / double(reference->cx) * double(bevelWidth);
    dy = cy / double(reference->cy) * double(bevelWidth);
  }
  std::vector<tagPOINT> p = {Pt(-cx / 2, -cy / 2),          Pt(-cx / 2, cy / 2),          Pt(cx / 2, cy / 2),
                             Pt(cx / 2, -cy / 2),           Pt(dx - cx / 2, dy - cy / 2), Pt(dx - cx / 2, cy / 2 - dy),
                             Pt(cx / 2 - dx, cy / 2 - dy), Pt(cx / 2 - dx, dy - cy / 2)};
  // Each inner corner stays in its own quarter.
  p[4] = {std::min(p[4].x, 0), std::min(p[4].y, 0)};
  // Comparing with 0 works only before Place, while 0 is still the middle. With cx 100 and dx 60
  // the left corners would land at 10 and the right ones at -10; both become 0, so the inner
  // rectangle shrinks to a line instead of turning inside out.
  p[5] = {std::min(p[5].x, 0), std::max(p[5].y, 0)};
  p[6] = {std::max(p[6].x, 0), std::max(p[6].y, 0)};
  p[7] = {std::max(p[7].x, 0), std::min(p[7].y, 0)};
  Place(p, flipH, flipV, centre);
  // Both lists go round in the same order, so outer k and inner k are the two ends of one corner
  // line.
  std::vector<tagPOINT> outer(p.begin(), p.begin() + 4), inner(p.begin() + 4, p.end());
  if (bevelWidth == 0) {
    Polygon(gc, outer, rotation, centre, origin, size, flipH, flipV, fill, line, shadow, threeD);
    return 0;
  }
  if (Preset(shadow)) {
    const int32_t r = Round(double(origin.x) + cx), b = Round(double(origin.y) + cy);
    // Uses the frame's own corners instead of the placed points; a rectangle flipped about its
    // centre covers the same area.
    const tagPOINT frame[4] = {origin, {r, origin.y}, {r, b}, {origin.x, b}};
    ShadowWindowsPolygon(gc, frame, 4, origin, size, fill, line, shadow, rotation, &centre);
  }
  const tagPOINT *o = outer.data(), *i = inner.data();
  if (!NoFill(fill)) {
    tagPDPptFillFormat l5 = AdjustFillFormat(fill, 5), d3 = AdjustFillFormat(fill, -3), d5 = AdjustFillFormat(fill, -5),
                       l3 = AdjustFillFormat(fill, 3);
    // The whole rectangle is filled first and the four rims go over it, so the middle keeps the
    // unadjusted fill. Left, bottom, right and top, as they lie before flips, are adjusted by 5,
    // -3, -5 and 3.
    FillWindowsPolygon(gc, o, 4, origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV));
    Face(gc, {o[0], o[1], i[1], i[0]}, origin, size, &l5, rotation, &centre, flipH, flipV);
    Face(gc, {o[1], o[2], i[2], i[1]}, origin, size, &d3, rotation, &centre, flipH, flipV);
    Face(gc, {o[2], o[3], i[3], i[2]}, origin, size, &d5, rotation, &centre, flipH, flipV);
    Face(gc, {o[3], o[0], i[0], i[3]}, origin, size, &l3, rotation, &centre, flipH, flipV);
  }
  if (!NoLine(line)) {
    StrokeWindowsPolygon(gc, o, 4, line, rotation, &centre);
    StrokeWindowsPolygon(gc, i, 4, line, rotation, &centre);
    for (int k = 0; k < 4; ++k) Open(gc, {o[k], i[k]}, line, rotation, &centre);
  }
  return 1;
}

namespace {

// The page (P0 to P4) and the fold (P5 and the flattened curve), placed.
int FoldedCorner(GraphicContext* gc, const tagPOINT page[5], const tagPOINT curve[5], float rotation, tagPOINT centre,
                 tagPOINT origin, tagSIZE size, int flipH, int flipV, tagPDPptFillFormat* fill,
                 tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow) {
  std::vector<tagPOINT> flat = Flattened(
      [&](int* n) { return FitPointsToPolyline(reinterpret_cast<const tagGemIntPoint*>(curve), 5, n, 16); });
  if (flat.empty()) return 0;
  std::vector<tagPOINT> pg(page, page + 5), fold;
  fold.push_back(page[2]);
  fold.insert(fold.end(), flat.begin(), flat.end());
  Place(pg, flipH, flipV, centre);
  Place(fold, flipH, flipV, centre);
  if (Preset(shadow)) {
    ShadowWindowsPolygon(gc, pg.data(), pg.size(), origin, size, fill, line, shadow, rotation, &centre);
    ShadowWindowsPolygon(gc, fold.data(), fold.size(), origin, size, fill, line, shadow, rotation, &centre);
  }
  if (!NoFill(fill)) {
    tagPDPptFillFormat darker = AdjustFillFormat(fill, -3);
    FillWindowsPolygon(gc, pg.data(), pg.size(), origin, size, fill, rotation, &centre, Flag(flipH), Flag(flipV));
    FillWindowsPolygon(gc, fold.data(), fold.size(), origin, size, &darker, rotation, &centre, Flag(flipH),
                       Flag(flipV));
  }
  if (!NoLine(line)) {
    StrokeWindowsPolygon(gc, pg.data(), pg.size(), line, rotation, &centre);
    // Stroked open: both callers end the curve on page[3], and the edge from there back to page[2]
    // is already part of the page's outline.
    StrokeWindowsPolyline(gc, fold.data(), fold.size(), line, rotation, &centre);
  }
  return 1;
}

}  // namespace

int WindowsPlayFoldedCorner(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                            tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                            tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                            tagPDPptThreeDFormat*) {
  double a = 0;
  if (!FirstAdjust(adjustCount, adjust, &a)) return 0;
  // a marks where the cut starts and b is the share cut off, so a larger a means a smaller fold.
  // With size 100 by 200 and a 0.875, the cut runs from (38, 100) to (50, 75).
  const double cx = size.cx, cy = size.cy, b = 1 - a;
  const tagPOINT page[5] = {Pt(-cx / 2, -cy / 2), Pt(-cx / 2, cy / 2), Pt((a - 0.5) * cx, cy / 2),
                            Pt(cx / 2, (a - 0.5) * cy), Pt(cx / 2, -cy / 2)};
  const tagPOINT curve[5] = {Pt((0.5 - 0.74 * b) * cx, (a - 0.4714) * cy), Pt((0.5 - 0.6171 * b) * cx, (a - 0.4357) * cy),
                             Pt((0.5 - 0.4829 * b) * cx, (a - 0.4271) * cy), Pt((0.5 - 0.2486 * b) * cx, (a - 0.45) * cy),
                             Pt(cx / 2, (a - 0.5) * cy)};
  return FoldedCorner(gc, page, curve, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}

int WindowsPlayFoldedCornerXML(GraphicContext* gc, unsigned char adjustCount, const float* adjust, float rotation,
                               tagPOINT centre, tagPOINT origin, tagSIZE size, int flipH, int flipV,
                               tagPDPptFillFormat* fill, tagPDPptLineFormat* line, tagPDPptShadowFormat* shadow,
                               tagPDPptThreeDFormat*) {
  double a = 0;
  if (!FirstAdjust(adjustCount, adjust, &a)) return 0;
  // Here a is the size of the cut itself, so a larger a means a larger fold, and the shorter side
  // sets it for both axes. With 100 by 200 and a 0.16, f is 16: p2 is (34, 100), p3 (50, 84) and
  // tip (37, 87).
  const double cx = size.cx, cy = size.cy, f = std::min(cx, cy) * a;
  const tagPOINT p2 = Pt(cx / 2 - f, cy / 2), p3 = Pt(cx / 2, cy / 2 - f), tip = Pt(cx / 2 - 0.8 * f, cy / 2 - 0.8 * f);
  const tagPOINT page[5] = {Pt(-cx / 2, -cy / 2), Pt(-cx / 2, cy / 2), p2, p3, Pt(cx / 2, -cy / 2)};
  // Four copies of the tip make up the five points FoldedCorner takes, while leaving only two
  // distinct places, tip and p3.
  const tagPOINT curve[5] = {tip, tip, tip, tip, p3};
  return FoldedCorner(gc, page, curve, rotation, centre, origin, size, flipH, flipV, fill, line, shadow);
}

}  // namespace pdpptwin
