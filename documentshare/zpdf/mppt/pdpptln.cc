/*
 * Strokes lines, Beziers and shape outlines, with dashes, fill patterns and arrowheads, into the
 * platform drawing context held by a GraphicContext. The shape entry points first build or turn a
 * point array; the plain format then goes through StrokeWindowsLine or StrokeWindows9xBezier to a
 * dash or pattern stroker, while the Ex line format goes to StrokeWindowsLineEx, which edits its
 * own copy of the points. Arrowheads are drawn before the line, and line ends may then be pulled
 * back under them. Strokers share a current context and the pen and brush records behind the Dv
 * and Stock calls. Point arrays returned by the geometry helpers are owned here and released with
 * PDFreeMem. The int results are 1 for success, including nothing to draw, and 0 for failure.
 */
#include "documentshare/zpdf/mppt/pdpptln.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_curve.h"
#include "documentshare/image/gem_dash.h"
#include "documentshare/image/gem_parallel.h"
#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/pdpptpys.h"
#include "documentshare/zpdf/pdmac/pd_bezier.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"
#include "platform/gfx/context.h"

// The pointer forms of G and P below reinterpret whole arrays from one point type to the other
// without copying, so both types must have the same element size or every index after the first
// would be off.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Point;

const tagGemIntPoint* G(const tagPOINT* p) { return reinterpret_cast<const tagGemIntPoint*>(p); }
tagGemIntPoint* G(tagPOINT* p) { return reinterpret_cast<tagGemIntPoint*>(p); }
tagPOINT* P(tagGemIntPoint* p) { return reinterpret_cast<tagPOINT*>(p); }
tagGemIntPoint G(tagPOINT p) { return {p.x, p.y}; }
tagPOINT P(tagGemIntPoint p) { return {p.x, p.y}; }

// Maps a missing wrapper and a missing context to the same null, so callers need a single test.
Context* ContextOf(GraphicContext* gc) { return gc != nullptr ? gc->GetCurrentGC() : nullptr; }

// Half away from zero.
long Round(double v) { return v > 0 ? static_cast<long>(v + 0.5) : -static_cast<long>(0.5 - v); }

Point Pt(long x, long y) { return {static_cast<double>(x), static_cast<double>(y)}; }
Point Pt(tagPOINT p) { return Pt(p.x, p.y); }

// Red sits in the low byte, then green, then blue. For example 0xFF8000 gives red 0, green 128/255
// and blue 1. Alpha is the complement of transparency, so transparency 0 is opaque.
Color LineColor(uint32_t color, float transparency) {
  return {static_cast<float>((color & 0xFF) / 255.0), static_cast<float>(((color >> 8) & 0xFF) / 255.0),
          static_cast<float>(((color >> 16) & 0xFF) / 255.0), 1.0 - static_cast<double>(transparency)};
}

// The fill colour is set along with the stroke colour because arrowheads are both filled and
// stroked, and pattern bands are filled only.
void SetColours(Context* cg, uint32_t color, float transparency) {
  const Color c = LineColor(color, transparency);
  cg->SetStrokeColor(c);
  cg->SetFillColor(c);
}

// Widens an 8-bit channel to the full 16-bit range: 65535 / 255 is exactly 257, so 0xFF becomes
// 65535 and 0x80 becomes 32896. The product is formed before the division and still fits in 32
// bits.
uint16_t Channel16(uint32_t color, int shift) {
  return static_cast<uint16_t>(((color >> shift) & 0xFF) * 65535u / 255u);
}

void SetBrushColour(_tagLogBrush& brush, uint32_t color) {
  brush.color = {Channel16(color, 0), Channel16(color, 8), Channel16(color, 16)};
}

// A solid brush of the line colour (pattern words 0), from PDAllocMem.
_tagLogBrush* NewArrowBrush(uint32_t color) {
  // The caller owns the result and releases it with PDFreeMem. The clear below is needed because
  // SetBrushColour writes the colour field and nothing else.
  auto* brush = static_cast<_tagLogBrush*>(PDAllocMem(sizeof(_tagLogBrush)));
  if (brush == nullptr) return nullptr;
  std::memset(brush, 0, sizeof(*brush));
  SetBrushColour(*brush, color);
  return brush;
}

// An empty length list removes a dash left on the context by an earlier stroke, so arrowhead
// outlines come out unbroken.
void SolidDash(Context* cg) { cg->SetLineDash({}, 0); }

// Width integer part is 0 -> 1.0; then 0..1584 only.
bool FixWidth(float& width) {
  // The argument is a reference, so the caller's format keeps the corrected width. 0.4 and -0.4
  // both become 1.0, 1.5 stays as it is, and -3 is rejected. NaN fails both comparisons below and
  // is rejected too.
  if (std::trunc(width) == 0) width = 1.0f;
  return width >= 0 && width <= 1584;
}

// Both styles must be absent. Callers treat this as a successful stroke of nothing and return 1,
// not 0.
bool NoLine(const tagPDPptLineFormat* f) { return f->dashStyle == kPptNone && f->pattern == kPptNone; }

bool Same(tagPOINT a, tagPOINT b) { return a.x == b.x && a.y == b.y; }

// The shortening factor of the 9x strokers; classes without one give 0.
double ShortenFactor(long lengthClass) {
  // Multiplied by the line width to get the distance a line end is pulled back: class 3 on a line
  // of width 4 gives 12. The factors stay below the head lengths for the same classes in
  // StrokeWindowsArrowhead, so the shortened end remains under the head.
  static const double kFactor[4] = {0.0, 1.0, 1.6667, 3.0};
  return lengthClass >= 0 && lengthClass <= 3 ? kFactor[lengthClass] : 0.0;
}

// Extended arrowhead lengths along the line, as multiples of the size.
double ExtLength(unsigned long kind) {
  // Indexed by arrow kind. Kinds 0 to 6 give 0 because their length comes from a class instead.
  // The argument is unsigned, so a negative kind turns into a huge value and gives 0 as well. Kind
  // 9 with size 10 gives 26.5.
  static const double kTable[19] = {0, 0, 0, 0, 0, 0, 0, 1.5, 1.0, 2.65, 0.13, 1.7, 1.12, 0.8, 2.0, 2.0,
                                    1.0, 1.0, 1.4};
  return kind <= 18 ? kTable[kind] : 0.0;
}

// The line's direction point for an end: the nearest point differing from
// it. False when every point coincides with the end.
bool DirectionPoint(const tagPOINT* points, unsigned long count, bool start, tagPOINT& out) {
  // Needs count of at least 1, because the end is read from the array without a test.
  tagGemIntPoint found{};
  const int index = FindDiffPoint(G(points), static_cast<unsigned>(count), &found, start ? 1 : 0);
  const tagPOINT end = start ? points[0] : points[count - 1];
  // Index 0 alone does not mean failure: searching from the last point, the first point can be the
  // real answer. Failure needs the returned point to equal the end as well.
  if (index == 0 && Same(P(found), end)) return false;
  out = P(found);
  return !Same(out, end);
}

// Fills and then strokes the figure that build adds.
template <class Build>
void FillStroke(Context* cg, Build build) {
  // The figure is built once for each paint into a path begun afresh, so build must add the same
  // figure both times and have no other effect.
  cg->BeginPath();
  build();
  cg->FillPath(platform::gfx::FillRule::kWinding);
  cg->BeginPath();
  build();
  cg->StrokePath();
}

// Reads the first point unconditionally, so count must be at least 1. The outline returns to its
// start with a plain line.
void AddPolygon(Context* cg, const tagPOINT* pts, int count) {
  cg->MoveTo(Pt(pts[0]));
  for (int i = 1; i < count; ++i) cg->LineTo(Pt(pts[i]));
  cg->LineTo(Pt(pts[0]));
}

void AddEllipse(Context* cg, double x, double y, double w, double h) {
  // The usual ratio for drawing a quarter ellipse with one cubic curve. With rx = 10 the control
  // points sit about 5.52 from the axis points, and four such curves complete the figure.
  const double k = 0.5522847498307936;
  const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  cg->MoveTo({cx + rx, cy});
  cg->CurveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  cg->CurveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  cg->CurveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  cg->CurveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  cg->ClosePath();
}

// The box's corners converted to pixels, at least 2 x 2, filled and
// stroked as an ellipse. The box stays 32-bit.
void DrawEllipseBox(Context* cg, long left, long top, long right, long bottom) {
  const tagPOINT a = ConvertTwipToPixel(left, top, 0);
  const tagPOINT b = ConvertTwipToPixel(right, bottom, 0);
  int64_t l = a.x, t = a.y, r = b.x, btm = b.y;
  // The difference is signed, so a reversed box lands here too and becomes 2 pixels wide from its
  // left edge. With l = 10 and r = 11, r becomes 12. The 64-bit type keeps l + 2 from overflowing
  // near the limit of int32.
  if (r - l < 2) r = l + 2;
  if (btm - t < 2) btm = t + 2;
  const double w = static_cast<double>(std::llabs(r - l)), h = static_cast<double>(std::llabs(btm - t));
  FillStroke(cg, [&] { AddEllipse(cg, static_cast<double>(l), static_cast<double>(t), w, h); });
}

// Rotated onto the line from->tip about the tip, then filled and stroked.
bool DrawTurned(Context* cg, const tagPOINT* outline, int count, tagPOINT from, tagPOINT tip) {
  // Callers lay the outline out as if the line ran towards larger x and stopped at the tip; the
  // turn then brings it onto the real direction. The outline passed in is not changed, which lets
  // the caller shift it and draw it again.
  tagGemIntPoint t = G(tip), f = G(from);
  tagGemIntPoint* turned = RotatePointByLine(G(outline), count, &t, &f, &t);
  if (turned == nullptr) return false;
  FillStroke(cg, [&] { AddPolygon(cg, P(turned), count); });
  PDFreeMem(turned);
  return true;
}

// Point on a quadratic Bezier at parameter t, cut towards zero. For (0,0), (10,0), (10,10) at t =
// 0.5 the exact point is (7.5, 2.5) and the result is (7, 2).
tagPOINT Quad(tagPOINT p0, tagPOINT p1, tagPOINT p2, double t) {
  const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
  return {static_cast<int32_t>(std::trunc(a * p0.x + b * p1.x + c * p2.x)),
          static_cast<int32_t>(std::trunc(a * p0.y + b * p1.y + c * p2.y))};
}

// Both ends are included, so steps = 5 appends 6 points. steps must be above zero, since it is the
// divisor.
void QuadRun(std::vector<tagPOINT>& out, tagPOINT p0, tagPOINT p1, tagPOINT p2, int steps) {
  for (int i = 0; i <= steps; ++i) out.push_back(Quad(p0, p1, p2, static_cast<double>(i) / steps));
}

// Open arrow barb from the tip to the back corner: a band of width W with
// its point cut where its outer edge meets the line.
bool DrawBarb(Context* cg, tagPOINT tip, tagPOINT corner, tagPOINT from, unsigned long w) {
  tagGemIntPoint t = G(tip), c = G(corner);
  const float half = static_cast<float>(w) / 2.0f;
  // The two edges of the band, half a width to each side of the tip-to-corner line. In each array
  // index 0 belongs to the tip and index 1 to the corner.
  tagGemIntPoint* edgeP = CalculateParallelLine(&t, &c, half);
  tagGemIntPoint* edgeM = CalculateParallelLine(&t, &c, -half);
  if (edgeP == nullptr || edgeM == nullptr) {
    PDFreeMem(edgeP);
    PDFreeMem(edgeM);
    return false;
  }
  // Goes round the band in order: out along one edge to the tip, then back along the other. Index
  // 2 holds the tip itself, which may be replaced after the turn.
  const tagPOINT outline[5] = {P(edgeP[1]), P(edgeP[0]), tip, P(edgeM[0]), P(edgeM[1])};
  PDFreeMem(edgeP);
  PDFreeMem(edgeM);
  tagGemIntPoint f = G(from);
  tagGemIntPoint* turned = RotatePointByLine(G(outline), 5, &t, &f, &t);
  if (turned == nullptr) return false;
  tagGemIntPoint cross{};
  // Intersects the second edge with the line itself and puts the crossing in place of the tip, so
  // that two mirrored barbs meet on the line. If there is no crossing, the plain tip stays.
  if (CalculateCrossPoint(&turned[4], &turned[3], &t, &f, &cross) != 0) turned[2] = cross;
  FillStroke(cg, [&] { AddPolygon(cg, P(turned), 5); });
  PDFreeMem(turned);
  return true;
}

}  // namespace

// ---- line format and dash styles -------------------------------------------

int SetLineFormat(GraphicContext* gc, tagPDPptLineFormat* format) {
  Context* cg = ContextOf(gc);
  if (format == nullptr || cg == nullptr) return 0;
  // A width that is not finite or is very large is replaced by 1 before it could reach the integer
  // conversion. Other widths are cut to whole units, so 2.9 becomes 2; results below 2, negative
  // ones included, become 1.
  long w = std::isfinite(format->width) && std::fabs(format->width) < 1e9f
               ? static_cast<long>(format->width)
               : 1;
  if (w < 2) w = 1;
  cg->SetLineWidth(static_cast<double>(w));
  SetColours(cg, format->color, format->transparency);
  // The integer width is also the dash unit, so dashes grow with the line. A style without a
  // preset leaves the dash setting untouched, hence the reset to solid on failure.
  if (SetDashLineStyle(gc, static_cast<unsigned long>(static_cast<long>(format->dashStyle)),
                       static_cast<unsigned long>(w)) == 0) {
    SolidDash(cg);
  }
  return 1;
}

namespace {
// Preset patterns in units, dash first.
bool PresetPattern(unsigned long style, std::vector<unsigned long>& units) {
  // Style 1 is solid: it returns true with an empty list, which keeps it apart from an unknown
  // style. Styles 2 and 3 share their units, and GetDashLineStyleData tells them apart through
  // variant.
  switch (style) {
    case 1: units = {}; return true;
    case 2: case 3: units = {1, 1}; return true;
    case 4: units = {4, 3}; return true;
    case 5: units = {4, 3, 1, 3}; return true;
    case 6: units = {8, 3, 1, 3, 1, 3}; return true;
    case 7: units = {8, 3}; return true;
    case 8: units = {8, 3, 1, 3}; return true;
    default: return false;
  }
}
}  // namespace

// Scales the preset by unit: style 5 with unit 2 gives 8, 6, 2, 6. Returns 0 without touching the
// context when the style has no preset.
int SetDashLineStyle(GraphicContext* gc, unsigned long style, unsigned long unit) {
  Context* cg = ContextOf(gc);
  std::vector<unsigned long> units;
  if (cg == nullptr || !PresetPattern(style, units)) return 0;
  std::vector<double> lengths;
  for (unsigned long u : units) lengths.push_back(static_cast<float>(u * unit));
  cg->SetLineDash(lengths, 0);
  return 1;
}

int GetDashLineStyleData(unsigned long style, unsigned long unit, unsigned long** lengths,
                         unsigned long* count, int* variant) {
  // Cleared before any check, so the caller reads 0 here even after a failure.
  if (variant != nullptr) *variant = 0;
  std::vector<unsigned long> units;
  if (!PresetPattern(style, units) || lengths == nullptr || count == nullptr) return 0;
  // Solid is reported as success with a count of 1 and no array. A caller must therefore look at
  // the count or the pointer and not at the result alone.
  if (style == 1) {
    *count = 1;
    *lengths = nullptr;
    return 1;
  }
  *count = units.size();
  *lengths = static_cast<unsigned long*>(PDAllocMem(units.size() * sizeof(unsigned long)));
  if (*lengths == nullptr) return 0;
  // The array passes to the caller, who releases it with PDFreeMem. Each product is cut to 32
  // bits.
  for (size_t i = 0; i < units.size(); ++i) (*lengths)[i] = static_cast<uint32_t>(units[i] * unit);
  if (style == 3 && variant != nullptr) *variant = 1;
  return 1;
}

// Flips the low bit of side when the line runs towards larger x, or, if vertical, towards smaller
// y. From (0,0) to (5,0) side 1 becomes 0, while from (5,0) to (0,0) it stays 1. The same physical
// side is thus chosen whichever way the points are listed. Coincident points leave side alone.
int CalculateOffsetDirection(tagPOINT from, tagPOINT to, unsigned char side) {
  const bool invert = to.x == from.x ? to.y < from.y : to.x > from.x;
  return invert ? static_cast<unsigned char>(side ^ 1) : side;
}

// ---- arrowheads ------------------------------------------------------------

int StrokeWindowsArrowhead(GraphicContext* gc, tagPOINT from, tagPOINT tip, unsigned long lineWidth,
                           _tagLogBrush* /*brush*/, unsigned long kind, unsigned long lengthClass,
                           unsigned long widthClass) {
  // Kinds 2 to 5 need both classes in 1 to 3, and kind 6 also accepts 0. Kinds from 7 up do not
  // use lengthClass and take widthClass as the size itself. Negative classes arrive as huge
  // unsigned values, so the upper bounds catch them for the classic kinds.
  if (kind < 2 || kind > 18) return 0;
  if (kind <= 5 && (lengthClass < 1 || lengthClass > 3 || widthClass < 1 || widthClass > 3)) return 0;
  if (kind == 6 && (lengthClass > 3 || widthClass > 3)) return 0;
  Context* cg = ContextOf(gc);
  if (cg == nullptr) return 0;

  // Paired with the Restore at the end of the function. Cases below must record a failure in
  // result and break, because returning early would leave the context state saved.
  cg->Save();
  SolidDash(cg);
  DvSetCurrentGC(gc);

  // Head size as a multiple of the line width, by class. Width 3 with class 2 gives 8.0001,
  // rounded to 8.
  static const double kClass[4] = {0.0, 2.0, 2.6667, 5.0};
  const double w = static_cast<double>(lineWidth);
  // The cap keeps the later arithmetic within int32: the largest length factor, 2.65, still gives
  // only about 44 million.
  const long a = static_cast<long>(std::min<unsigned long>(widthClass, 1u << 24));
  long d, e;
  // d is the length along the line and e the extent across it. Classic kinds scale the line width
  // by class; the others scale the size, so kind 14 with size 10 gets d = 20 and e = 10.
  if (kind <= 6) {
    d = Round(w * kClass[lengthClass]);
    e = Round(w * kClass[widthClass]);
  } else if (kind == 11) {
    d = a;
    e = a;
  } else if (kind == 12) {
    d = static_cast<long>(a * 1.12);
    e = static_cast<long>(a * 1.06);
  } else {
    d = static_cast<long>(a * ExtLength(kind));
    e = a;
  }
  // Whole-number halves, so an odd extent loses one unit: d = 5 gives k = 2, and a figure built
  // from x - k to x + k is 4 long.
  const long k = d / 2, h = e / 2;
  const long x = tip.x, y = tip.y;
  auto pt = [](long px, long py) { return tagPOINT{static_cast<int32_t>(px), static_cast<int32_t>(py)}; };
  // Corners of the head's box for a line running towards larger x: f and hh lie at the back, fr
  // and hr level with the tip.
  const tagPOINT f = pt(x - d, y - h), hh = pt(x - d, y + h), fr = pt(x, y - h), hr = pt(x, y + h);

  int result = 1;
  // Without a direction only kind 6 can be drawn, as it is centred on the tip and needs no turn.
  // The other kinds draw nothing and still report 1.
  const bool direction = !Same(from, tip);
  switch (kind) {
    case 6:
      DrawEllipseBox(cg, x - k, y - h, x + k, y + h);
      break;
    case 16:
      if (direction) {
        // Moves the centre back by half the head along the line, so the ellipse ends at the tip.
        // From (0,0) to (100,0) with size 10 the centre is (95,0) and the box spans x from 90 to
        // 100. The subtraction is done in double so that distant points cannot overflow.
        const double dx = double(tip.x) - from.x, dy = double(tip.y) - from.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        const long cx = Round(x - d * (dx / len) / 2), cy = Round(y - e * (dy / len) / 2);
        DrawEllipseBox(cg, cx - k, cy - h, cx + k, cy + h);
      }
      break;
    case 3:
      if (direction) {
        // The open arrow is two separate bands, one from the tip to each back corner. Each is
        // turned inside DrawBarb, so the corners are passed unturned.
        if (!DrawBarb(cg, tip, f, from, lineWidth) || !DrawBarb(cg, tip, hh, from, lineWidth)) {
          result = 0;
          break;
        }
        const tagPOINT tri[3] = {f, hh, tip};
        tagGemIntPoint t = G(tip), b = G(from);
        tagGemIntPoint* turned = RotatePointByLine(G(tri), 3, &t, &b, &t);
        if (turned == nullptr) {
          result = 0;
          break;
        }
        const double r = w / 2.0;
        // Puts a disc as wide as the line on the tip and on both back corners, which rounds the
        // join and the free ends of the bands. The corners are turned here by the same call
        // DrawBarb uses, so the discs land on the band ends.
        for (int i : {2, 1, 0}) {
          const double px = turned[i].x, py = turned[i].y;
          DrawEllipseBox(cg, Round(px - r), Round(py - r), Round(px + r), Round(py + r));
        }
        PDFreeMem(turned);
      }
      break;
    default: {
      if (!direction) break;
      std::vector<tagPOINT> outline;
      switch (kind) {
        case 2: case 7: case 9: case 11: case 13: outline = {f, hh, tip}; break;
        // The extra point makes a notch in the back edge, two thirds of the length behind the tip:
        // with d = 9 it lies 6 behind.
        case 4: outline = {f, pt(x - (2 * d) / 3, y), hh, tip}; break;
        // A diamond centred on the tip, so half of it reaches past the end of the line. Kind 17
        // below has the same shape moved back to finish at the tip.
        case 5: outline = {pt(x - k, y), pt(x, y + h), pt(x + k, y), pt(x, y - h)}; break;
        // A rectangle from the back edge to the tip. For kind 10 the length is 0.13 of the size,
        // which makes it a thin bar across the line.
        case 8: case 10: outline = {f, hh, hr, fr}; break;
        case 17: outline = {pt(x - 2 * k, y), pt(x - k, y + h), tip, pt(x - k, y - h)}; break;
        case 12: case 15:
          // A triangle whose three corners are replaced by short curves, 6 + 6 + 11 = 23 points.
          // With d = 100 the first curve starts 9 right of and 3 below the back corner f and ends
          // 8 below it. The tip curve passes near the tip and not through a sharp point.
          QuadRun(outline, pt(f.x + Round(0.09 * d), f.y + Round(0.03 * d)), pt(f.x, f.y + Round(0.01 * d)),
                  pt(f.x, f.y + Round(0.08 * d)), 5);
          QuadRun(outline, pt(hh.x, hh.y - Round(0.08 * d)), pt(hh.x, hh.y - Round(0.01 * d)),
                  pt(hh.x + Round(0.09 * d), hh.y - Round(0.03 * d)), 5);
          QuadRun(outline, pt(x - Round(0.0512 * d), y + Round(0.05 * d)), pt(x + Round(0.0512 * d), y),
                  pt(x - Round(0.0512 * d), y - Round(0.05 * d)), 10);
          break;
        case 14:
          // Rounded corners as in kinds 12 and 15, but with one more point between the back
          // corners that notches the back edge. With d = 40 the notch lies 11 behind the tip.
          QuadRun(outline, pt(f.x + Round(0.06 * d), f.y), pt(f.x - Round(0.04 * d), f.y + Round(0.04 * d)),
                  pt(f.x + Round(0.04 * d), f.y + Round(0.1 * d)), 5);
          outline.push_back(pt(x - Round(0.275 * d), y));
          QuadRun(outline, pt(hh.x + Round(0.04 * d), hh.y - Round(0.1 * d)),
                  pt(hh.x - Round(0.04 * d), hh.y - Round(0.04 * d)), pt(hh.x + Round(0.06 * d), hh.y), 5);
          QuadRun(outline, pt(x - Round(0.04 * d), y + Round(0.05 * d)), pt(x + Round(0.04 * d), y),
                  pt(x - Round(0.04 * d), y - Round(0.05 * d)), 10);
          break;
        case 18:
          // The back edge is a curve bowed towards the tip, sampled at 21 points. With size 10 the
          // control point is 4 ahead of the corners, so the middle of the edge is 2 ahead of them.
          for (int i = 0; i <= 20; ++i)
            outline.push_back(Quad(f, pt(f.x + static_cast<long>(0.4 * a), y), hh, 0.05 * i));
          outline.push_back(tip);
          break;
        default: break;
      }
      // Each kind that reaches the inner switch has its own case there, so the outline has points
      // by now.
      if (!DrawTurned(cg, outline.data(), static_cast<int>(outline.size()), from, tip)) {
        result = 0;
        break;
      }
      if (kind == 11) {
        // The double head repeats the triangle further back. With size 10 the triangles are 10
        // long and the second is shifted by 7, so together they span 17, matching the 1.7 that
        // ExtLength gives for kind 11. The shift is applied to the unturned outline and both turn
        // about the same tip, which keeps them in line.
        const long step = static_cast<long>(0.7 * a);
        for (tagPOINT& p : outline) p.x = static_cast<int32_t>(p.x - step);
        if (!DrawTurned(cg, outline.data(), 3, from, tip)) result = 0;
      }
      break;
    }
  }
  cg->Restore();
  return result;
}

// ---- line stroking entry points ------------------------------------------

int StrokeWindowsLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                      tagPDPptLineFormat* format, int closed) {
  if (points == nullptr) return 0;
  // A missing format means no outline was asked for and counts as success, unlike missing points.
  if (format == nullptr) return 1;
  if (!FixWidth(format->width)) return 0;
  return StrokeWindows9xLine(gc, points, count, format, closed);
}

int StrokeWindows9xLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                        tagPDPptLineFormat* format, int closed) {
  if (format == nullptr) return 0;
  // A dash style takes precedence: the pattern stroker is used only when none is set.
  if (format->dashStyle == kPptNone) return StrokeWindows9xPatternedLine(gc, points, count, format, closed);
  return StrokeWindows9xDashLine(gc, points, count, format, closed);
}

// Draws nothing and reports success whatever the arguments are.
int StrokeWindowsNTLine(GraphicContext*, tagPOINT*, unsigned long, tagPDPptLineFormat*, int) {
  return 1;
}

namespace {

// Classic arrowhead at one end of a 9x line, with the shortening of kinds
// 2 and 4. False when the brush cannot be made.
bool ClassicEnd(GraphicContext* gc, tagPOINT* points, unsigned long count, bool start, unsigned long w,
                unsigned long arrowWidth, uint32_t color, const _tagLogBrush* pattern, int32_t kind,
                int32_t lengthClass, int32_t widthClass) {
  _tagLogBrush* brush = NewArrowBrush(color);
  if (brush == nullptr) return false;
  // A pattern brush replaces the solid one completely, so the colour argument has no effect when a
  // pattern is given.
  if (pattern != nullptr) *brush = *pattern;
  // A reference into the caller's array: the shortening below moves the point that the following
  // line stroke starts from or ends at.
  tagPOINT& end = start ? points[0] : points[count - 1];
  tagPOINT back{};
  if (DirectionPoint(points, count, start, back)) {
    StrokeWindowsArrowhead(gc, back, end, arrowWidth, brush, static_cast<unsigned long>(kind),
                           static_cast<unsigned long>(static_cast<long>(lengthClass)),
                           static_cast<unsigned long>(static_cast<long>(widthClass)));
    // Done after the head is drawn, since the head needs the original tip. Pulling the end back
    // keeps the blunt end of a wide line from showing beside the point of the head. The distance
    // uses the real line width w and not the widened arrowWidth.
    if (kind == 2 || kind == 4) {
      tagGemIntPoint e = G(end), b = G(back);
      end = P(CalculateHitPoint(&e, &b, static_cast<float>(ShortenFactor(lengthClass)) * static_cast<float>(w)));
    }
  }
  PDFreeMem(brush);
  return true;
}

// Cuts to whole units and gives 0 for a width that is not finite or is too large. A width of -1 or
// less would wrap to a huge unsigned number; FixWidth rejects those on the way through
// StrokeWindowsLine and StrokeWindowsBezier.
unsigned long IntegerWidth(float width) {
  if (!std::isfinite(width) || std::fabs(width) >= 1e9f) return 0;
  return static_cast<unsigned long>(static_cast<long>(width));
}

}  // namespace

int StrokeWindows9xDashLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                            tagPDPptLineFormat* format, int closed) {
  Context* cg = ContextOf(gc);
  if (format == nullptr || points == nullptr || count == 0 || cg == nullptr) return 0;
  const unsigned long w = IntegerWidth(format->width);
  SetColours(cg, format->color, format->transparency);
  // Heads are sized as if the line were at least 3 wide, so they stay visible on thin lines: width
  // 1 with class 1 gives a head 6 long where the bare width would give 2.
  const unsigned long arrowWidth = std::max(w, 3ul);
  // A closed outline has no ends and gets no heads. The start end goes first, and as it may move
  // points[0], the direction for the other end is found from the shortened line.
  if (closed == 0 && format->startArrowStyle >= 2 &&
      !ClassicEnd(gc, points, count, true, w, arrowWidth, format->color, nullptr, format->startArrowStyle,
                  format->startLengthClass, format->startWidthClass)) {
    return 0;
  }
  if (closed == 0 && format->endArrowStyle >= 2 &&
      !ClassicEnd(gc, points, count, false, w, arrowWidth, format->color, nullptr, format->endArrowStyle,
                  format->endLengthClass, format->endWidthClass)) {
    return 0;
  }
  // Comes after the heads, which save and restore the context around their own settings, so the
  // width and dash set here apply to the line below.
  SetLineFormat(gc, format);
  if (closed != 0) cg->BeginPath();
  cg->MoveTo(Pt(points[0]));
  for (unsigned long i = 1; i < count; ++i) cg->LineTo(Pt(points[i]));
  if (closed != 0) cg->ClosePath();
  cg->StrokePath();
  return 1;
}

namespace {

double SegLength(tagPOINT a, tagPOINT b) {
  // Widened before subtracting, so points at opposite ends of the int32 range do not overflow the
  // difference.
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

// Point at the given distance on the way from one point to the other, cut towards zero. A zero
// length has no direction and returns the first point, which also avoids dividing by zero.
tagPOINT Along(tagPOINT from, tagPOINT to, double distance, double length) {
  if (length <= 0) return from;
  return {static_cast<int32_t>(std::trunc(from.x + distance * (double(to.x) - from.x) / length)),
          static_cast<int32_t>(std::trunc(from.y + distance * (double(to.y) - from.y) / length))};
}

// The point at distance d from the first point (forward) or from the last
// (backward), and the index of the vertex it replaces when the line is
// shortened. False: the line is shorter than d.
bool Walk(const tagPOINT* p, long n, double d, bool forward, tagPOINT& out, long& index) {
  // Adds up segments until d is covered. For x = 0, 10, 30 on one row and d = 14, the forward walk
  // passes 10, reaches 30, steps back to vertex 1 and returns x = 14 with index 1. The backward
  // walk returns x = 16 with index 2. With d = 0 it returns the end itself.
  if (n < 2) return false;
  double acc = 0, seg = 0;
  if (forward) {
    long i = 0;
    while (d > acc && i < n - 1) {
      seg = SegLength(p[i], p[i + 1]);
      acc += seg;
      ++i;
    }
    // The loop stops one vertex past the segment that holds the point. Stepping back and taking
    // that segment's length off again makes acc the distance at p[i]. If the loop never ran, seg
    // is still 0 and nothing changes.
    i = std::max(i - 1, 0l);
    acc -= seg;
    if (i >= n - 2 && d > acc + seg) return false;
    out = Along(p[i], p[i + 1], d - acc, SegLength(p[i], p[i + 1]));
    index = i;
  } else {
    long j = n - 1;
    while (d > acc && j > 0) {
      seg = SegLength(p[j], p[j - 1]);
      acc += seg;
      --j;
    }
    j = std::min(j + 1, n - 1);
    acc -= seg;
    if (j <= 1 && d > acc + seg) return false;
    out = Along(p[j], p[j - 1], d - acc, SegLength(p[j], p[j - 1]));
    index = j;
  }
  return true;
}

// Extended arrowhead at one end of the copy: placed by the walk, moved out
// when centred. False when the brush cannot be made.
bool ExtendedEnd(GraphicContext* gc, tagPOINT* pts, long n, bool start, unsigned long w, uint32_t color,
                 int32_t kind, int32_t lengthField, int32_t widthField) {
  _tagLogBrush* brush = NewArrowBrush(color);
  if (brush == nullptr) return false;
  // A reference into the array, so a centred head that moves outwards also lengthens the line
  // stroked later.
  tagPOINT& end = start ? pts[0] : pts[n - 1];
  const unsigned long ukind = static_cast<unsigned long>(kind);
  if (kind >= 7 && kind <= 18) {
    const double a = widthField;
    const bool centred = lengthField != 0;
    // How far back along the line, in units of the size, to look for the point that gives the head
    // its direction. On a bent line the head thus follows the chord under it and not just the last
    // short segment. Kind 9 with size 10, not centred, looks back 21.2. Kind 10 is so short that
    // the size itself is used in place of its length.
    const double f = kind == 10 ? (centred ? 0.4 : 0.8) : (centred ? 0.4 : 0.8) * ExtLength(ukind);
    tagPOINT q{};
    long index = 0;
    // On a line too short for that distance, the opposite end gives the direction.
    if (!Walk(pts, n, a * f, start, q, index)) q = start ? pts[n - 1] : pts[0];
    const double len = SegLength(end, q);
    // Coincident points give no direction: no head is drawn, but the function still succeeds so
    // that the line itself is stroked.
    if (len > 0) {
      if (centred) {
        // Moves the end away from the line by half the head's length, which centres the head on
        // the original end. Kind 8 with size 10 moves by 5.
        const double move = a * ExtLength(ukind) / 2;
        end = {static_cast<int32_t>(std::trunc(end.x - move * (double(q.x) - end.x) / len)),
               static_cast<int32_t>(std::trunc(end.y - move * (double(q.y) - end.y) / len))};
      }
      StrokeWindowsArrowhead(gc, q, end, w, brush, ukind, static_cast<unsigned long>(long(lengthField)),
                             static_cast<unsigned long>(long(widthField)));
    }
  } else {
    // Classic kinds: back point the nearest distinct point, classes as given.
    tagPOINT back{};
    if (DirectionPoint(pts, static_cast<unsigned long>(n), start, back)) {
      StrokeWindowsArrowhead(gc, back, end, w, brush, ukind, static_cast<unsigned long>(long(lengthField)),
                             static_cast<unsigned long>(long(widthField)));
    }
  }
  PDFreeMem(brush);
  return true;
}

void ShortenEnd(tagPOINT* pts, long n, bool start, double d) {
  tagPOINT at{};
  long index = 0;
  // When the line is shorter than the head, this end collapses onto the other and no stroke sticks
  // out.
  if (!Walk(pts, n, d, start, at, index)) {
    if (start) pts[0] = pts[n - 1];
    else pts[n - 1] = pts[0];
    return;
  }
  if (start) {
    // Every vertex before the cut is moved onto it, not removed, so the point count stays valid
    // for the caller. With x = 0, 10, 30 and d = 14 the array becomes 14, 14, 30.
    for (long i = 0; i <= index; ++i) pts[i] = at;
  } else {
    for (long j = index; j < n; ++j) pts[j] = at;
  }
}

// A run of points on the device: pixels, lowered by half the pen height
// unless the pen is inside-frame.
Point Placed(GraphicContext* gc, tagPOINT p) {
  const tagPOINT d = ConvertTwipToPixel(p.x, p.y, 0);
  // The half height is cut to whole pixels, so a pen 5 high shifts by 2. Flags of 6 mean no shift.
  const long lower = gc->GetPatternFlags() == 6 ? 0 : static_cast<long>(gc->GetPenSize().height / 2.0f);
  return Pt(d.x, d.y - lower);
}

// Needs at least one point in run. Each call strokes one whole dash, corners included, as a single
// path.
void StrokeRun(GraphicContext* gc, const std::vector<tagPOINT>& run) {
  Context* cg = gc->GetCurrentGC();
  cg->MoveTo(Placed(gc, run[0]));
  for (size_t i = 1; i < run.size(); ++i) cg->LineTo(Placed(gc, run[i]));
  cg->StrokePath();
}

}  // namespace

int StrokeWindowsLineEx(GraphicContext* gc, tagPOINT* points, unsigned long count,
                        tagPDPptLineFormatEx* format, int closed) {
  // Set first because the pen record fetched further down belongs to shared state and not to gc as
  // passed.
  DvSetCurrentGC(gc);
  if (format == nullptr || points == nullptr) return 0;
  tagPDPptLineFormat& line = format->line;
  if (!FixWidth(line.width)) return 0;
  if (line.lineStyle == kPptNone) return 0;
  Context* cg = ContextOf(gc);
  if (cg == nullptr || count == 0) return 0;
  // Centred heads and shortening move the end points, so the work is done on a copy and the
  // caller's array keeps its values.
  auto* copy = static_cast<tagPOINT*>(PDAllocMem(count * sizeof(tagPOINT)));
  if (copy == nullptr) return 0;
  std::memcpy(copy, points, count * sizeof(tagPOINT));
  const long n = static_cast<long>(count);
  // Rounded here, where the plain strokers cut: a width of 2.5 counts as 3.
  const unsigned long w = static_cast<unsigned long>(Round(line.width));

  cg->Save();
  SetColours(cg, line.color, line.transparency);
  // Common exit after the Save: restores the context and frees the copy. Later failure paths must
  // use it, or the saved state and the copy would be left behind.
  auto fail = [&] {
    cg->Restore();
    PDFreeMem(copy);
    return 0;
  };
  // Both heads are drawn before either end is shortened, so each takes its direction from the full
  // line.
  if (closed == 0 && line.startArrowStyle >= 2 &&
      !ExtendedEnd(gc, copy, n, true, w, line.color, line.startArrowStyle, line.startLengthClass,
                   line.startWidthClass)) {
    return fail();
  }
  if (closed == 0 && line.endArrowStyle >= 2 &&
      !ExtendedEnd(gc, copy, n, false, w, line.color, line.endArrowStyle, line.endLengthClass,
                   line.endWidthClass)) {
    return fail();
  }
  // Leaves the line end under the head, at 0.8 of its length: kind 9 with size 10 pulls back 21.2
  // of 26.5. The remaining fifth overlaps, so no gap shows between line and head. Classic kinds
  // are not shortened on this path.
  if (closed == 0 && line.startArrowStyle >= 7 && line.startArrowStyle <= 18)
    ShortenEnd(copy, n, true, double(line.startWidthClass) * ExtLength(line.startArrowStyle) * 0.8);
  if (closed == 0 && line.endArrowStyle >= 7 && line.endArrowStyle <= 18)
    ShortenEnd(copy, n, false, double(line.endWidthClass) * ExtLength(line.endArrowStyle) * 0.8);

  _tagLogBrush* hollow = StockBrushToLogBrush(5);
  _tagExtLogPen* pen = DvGetExtPen();
  if (hollow == nullptr || pen == nullptr) return fail();
  // The pen record is shared, so its fields are set anew for each line instead of relying on what
  // the previous one left.
  pen->reserved = static_cast<uint32_t>(line.dashStyle);
  std::memset(pen->pattern.pat, 0xFF, sizeof(pen->pattern.pat));
  pen->width = pen->height = static_cast<float>(w);
  pen->color = {Channel16(line.color, 0), Channel16(line.color, 8), Channel16(line.color, 16)};
  pen->style = 0;
  pen->join = 8192;
  pen->cap = 512;

  // Style 9 carries its own dash counts and lengths in the Ex format. Other styles are sent as one
  // continuous path, with the style recorded in the pen.
  if (line.dashStyle == 9) {
    DashLineEx(gc, copy, count, closed, format->dashKind, format->dashValue1, format->dashLength1,
               format->dashValue2, format->dashLength2, format->dashLength3);
  } else {
    // The style was set to 0 above, so y is reduced by half the pen height, cut to whole units:
    // height 5 gives 2.
    const long lower = pen->style == 6 ? 0 : static_cast<long>(pen->height / 2.0f);
    cg->MoveTo(Pt(copy[0].x, copy[0].y - lower));
    for (long i = 1; i < n; ++i) cg->LineTo(Pt(copy[i].x, copy[i].y - lower));
    if (closed != 0) cg->LineTo(Pt(copy[0].x, copy[0].y - lower));
    cg->StrokePath();
  }
  cg->Restore();
  PDFreeMem(copy);
  return 1;
}

int DashLineEx(GraphicContext* gc, tagPOINT* points, unsigned long count, int closed,
               long /*dashRecordStyle*/, long firstDashCount, long firstDashLength,
               long secondDashCount, long secondDashLength, long dashGap) {
  Context* cg = ContextOf(gc);
  if (points == nullptr || cg == nullptr) return 0;
  if (count == 0) return 1;
  // A closed line gets its first point again at the end, so the dashes carry on across the closing
  // side.
  std::vector<tagPOINT> line(points, points + count);
  if (closed != 0) line.push_back(points[0]);

  // A dash is at least 1 long even if the format says 0 or less. A gap may be 0, but each repeat
  // still holds a dash that moves forward, so the loop over a segment must end.
  const int64_t first = std::max(firstDashLength, 1l), second = std::max(secondDashLength, 1l);
  const int64_t gap = std::max(dashGap, 0l);
  // Negative counts become 0, and the upper bound keeps 2 * (c1 + c2) well within 64 bits.
  const uint64_t c1 = static_cast<uint64_t>(std::clamp(firstDashCount, 0l, long(INT32_MAX)));
  const uint64_t c2 = static_cast<uint64_t>(std::clamp(secondDashCount, 0l, long(INT32_MAX)));
  // With both counts at 0 the second length is used alone, so some dash exists in every case.
  enum { kAlternating, kFirstOnly, kSecondOnly } mode =
      c1 >= 1 && c2 >= 1 ? kAlternating : (c1 >= 1 ? kFirstOnly : kSecondOnly);
  // Position in the repeating pattern: even values are dashes and odd ones gaps. With c1 = 2 and
  // c2 = 1 the values 0 to 5 mean first, gap, first, gap, second, gap, and then k wraps to 0.
  uint64_t k = 0;
  auto pieceLength = [&] {
    if (k % 2 == 1) return gap;
    if (mode == kAlternating) return k < 2 * c1 ? first : second;
    return mode == kFirstOnly ? first : second;
  };
  auto advance = [&] {
    ++k;
    k %= mode == kAlternating ? 2 * (c1 + c2) : 2;
  };

  // Collects the points since the last boundary. A dash that bends round a vertex is therefore
  // stroked as one path and keeps its corner.
  std::vector<tagPOINT> run{line[0]};
  cg->MoveTo(Placed(gc, line[0]));
  // How much of the current dash or gap was used up before this segment. With dash 10 and gap 5 on
  // two collinear segments of 12, the first ends a dash at 10 and leaves m = 2. The gap then ends
  // 3 into the second segment, and m becomes 9 of the next dash.
  int64_t m = 0;
  for (size_t s = 0; s + 1 < line.size(); ++s) {
    const tagPOINT p = line[s], q = line[s + 1];
    const double length = SegLength(p, q);
    const int64_t o = static_cast<int64_t>(length);
    // Segments shorter than one unit are skipped. They add no length, so the pattern position does
    // not move.
    if (o == 0) continue;
    // Divides by the whole-number length, not the exact one, so that a boundary at distance o
    // falls on q itself even though the length was cut.
    const double ux = (double(q.x) - p.x) / double(o), uy = (double(q.y) - p.y) / double(o);
    // v is the distance from the start of the current piece to the end of this segment, and a is
    // the last boundary measured from the same origin. A boundary therefore lies a - m into the
    // segment.
    const int64_t v = m + o;
    int64_t a = 0;
    bool ended = false;
    tagPOINT boundary{};
    for (;;) {
      const int64_t g = pieceLength();
      // Strictly greater, so a piece that fits exactly ends at q. That leaves m = 0 and nothing
      // over to stroke.
      if (g > v - a) break;
      a += g;
      const double at = double(a - m);
      const tagPOINT c{static_cast<int32_t>(std::trunc(p.x + at * ux)),
                       static_cast<int32_t>(std::trunc(p.y + at * uy))};
      if (k % 2 == 0) {
        run.push_back(c);
        StrokeRun(gc, run);
      } else {
        cg->MoveTo(Placed(gc, c));
      }
      // Starts again at the boundary after a gap as well as after a dash, so points gathered while
      // crossing a gap are not stroked.
      run.assign(1, c);
      advance();
      ended = true;
      boundary = c;
    }
    if (ended) {
      run.assign({boundary, q});
      m = v - a;
    } else {
      run.push_back(q);
      m += o;
    }
  }
  // The line stopped inside a piece: a dash is drawn at its partial length, while for a gap only
  // the current point moves.
  if (m > 0) {
    if (k % 2 == 0) StrokeRun(gc, run);
    else cg->MoveTo(Placed(gc, run.back()));
  }
  return 1;
}

// ---- patterned lines -------------------------------------------------------

namespace {
// Each row holds the two edge offsets of one filled band, measured from the line.
struct BandOffsets {
  int count;
  float offsets[3][2];
};

// Splits the line width into bands by line style. Open style 2 with w = 6 gives bands from 1 to 3
// and from -3 to -1, so two thirds-wide lines with an equal gap. Open style 3 with w = 10 gives a
// thin band from 3 to 5 and a thick one from -5 to 1, and style 4 mirrors it. Closed shapes use
// other offsets for styles 2 to 4. An unknown style gives no bands, which the caller reports as
// failure.
BandOffsets PatternBands(int32_t style, float w, bool closed) {
  switch (style) {
    case 1: return {1, {{w / 2, -w / 2}}};
    case 2:
      return closed ? BandOffsets{2, {{w * 5 / 6, w / 2}, {w / 6, 0 - w / 6}}}
                    : BandOffsets{2, {{w / 6, w / 2}, {0 - w / 2, 0 - w / 6}}};
    case 3:
      return closed ? BandOffsets{2, {{w * 9 / 10, w * 3 / 10}, {w / 10, 0 - w / 10}}}
                    : BandOffsets{2, {{w / 2, w * 3 / 10}, {w / 10, 0 - w / 2}}};
    case 4:
      return closed ? BandOffsets{2, {{w * 7 / 10, w / 2}, {w * 3 / 10, 0 - w * 3 / 10}}}
                    : BandOffsets{2, {{w / 2, 0 - w / 10}, {0 - w * 3 / 10, 0 - w / 2}}};
    case 5: return {3, {{w / 2, w / 3}, {w / 6, 0 - w / 6}, {0 - w / 3, 0 - w / 2}}};
    default: return {0, {}};
  }
}

// The caller releases the result with PDFreeMem. The polygon form is needed for closed outlines,
// where the last and first sides meet in a corner too.
tagGemIntPoint* Edge(const tagPOINT* points, unsigned long count, float offset, bool closed) {
  unsigned int n = 0;
  return closed ? CalculateParallelPolygon(G(points), static_cast<unsigned>(count), offset, &n)
                : CalculateParallelPolyline(G(points), static_cast<unsigned>(count), offset, &n);
}
}  // namespace

int StrokeWindows9xPatternedLine(GraphicContext* gc, tagPOINT* points, unsigned long count,
                                 tagPDPptLineFormat* format, int closed) {
  if (points == nullptr || format == nullptr || count == 0) return 0;
  Context* cg = ContextOf(gc);
  if (cg == nullptr) return 0;
  const long wl = std::isfinite(format->width) && std::fabs(format->width) < 1e9f ? Round(format->width) : 0;
  const unsigned long w = static_cast<unsigned long>(wl);
  unsigned char* cell = CreatePDPatternPackedDIB(static_cast<unsigned long>(long(format->pattern)),
                                                 format->color, format->backColor);
  if (cell == nullptr) return 0;
  // From here on each exit goes through finish, which frees the pattern cell and restores the
  // context. The guards above return directly because neither has to be undone yet.
  cg->Save();
  SetColours(cg, format->color, format->transparency);
  auto finish = [&](int result) {
    PDFreeMem(cell);
    cg->Restore();
    return result;
  };
  // Passed to ClassicEnd in place of a solid brush, which is why the colour given there is 0. The
  // eight pattern bytes are copied in, so the brush does not depend on how long cell lives.
  _tagLogBrush arrowBrush{};
  arrowBrush.kind = 6;
  std::memcpy(arrowBrush.pattern.pat, cell, 8);
  const unsigned long arrowWidth = std::max(w, 3ul);
  if (format->startArrowStyle >= 2 &&
      !ClassicEnd(gc, points, count, true, w, arrowWidth, 0, &arrowBrush, format->startArrowStyle,
                  format->startLengthClass, format->startWidthClass)) {
    return finish(0);
  }
  if (format->endArrowStyle >= 2 &&
      !ClassicEnd(gc, points, count, false, w, arrowWidth, 0, &arrowBrush, format->endArrowStyle,
                  format->endLengthClass, format->endWidthClass)) {
    return finish(0);
  }
  DvSetCurrentGC(gc);
  SetLineFormat(gc, format);
  _tagLogPen* pen = StockPenToLogPen(8);
  _tagLogBrush* brush = DvGetBrush();
  if (pen == nullptr || brush == nullptr) return finish(0);
  // The brush record is shared, so it is cleared before the kind and pattern are set; otherwise
  // fields from earlier use would remain.
  std::memset(brush, 0, sizeof(*brush));
  brush->kind = 2;
  std::memcpy(brush->pattern.pat, cell, 8);
  gc->SetPenAndPixPat({0, 0}, nullptr, 5);

  const BandOffsets bands = PatternBands(format->lineStyle, static_cast<float>(w), closed != 0);
  if (bands.count == 0) return finish(0);
  for (int b = 0; b < bands.count; ++b) {
    tagGemIntPoint* e1 = Edge(points, count, bands.offsets[b][0], closed != 0);
    tagGemIntPoint* e2 = Edge(points, count, bands.offsets[b][1], closed != 0);
    if (e1 == nullptr || e2 == nullptr) {
      PDFreeMem(e1);
      PDFreeMem(e2);
      return finish(0);
    }
    // Runs forward along one edge and back along the other to enclose the band. Closed with 3
    // points this gives e1 0 1 2 0, then e2 0 2 1 0. The two loops run in opposite directions, so
    // the winding fill leaves the inside of a ring empty, and the link between them is crossed
    // once each way.
    std::vector<tagPOINT> outline;
    for (unsigned long i = 0; i < count; ++i) outline.push_back(P(e1[i]));
    if (closed != 0) outline.push_back(P(e1[0]));
    if (closed != 0) outline.push_back(P(e2[0]));
    for (unsigned long i = count; i-- > 0;) outline.push_back(P(e2[i]));
    PDFreeMem(e1);
    PDFreeMem(e2);
    // Converted only after the offsets are applied, since those are in the units of the points and
    // the width.
    for (tagPOINT& p : outline) p = ConvertTwipToPixel(p.x, p.y, 0);
    cg->BeginPath();
    AddPolygon(cg, outline.data(), static_cast<int>(outline.size()));
    cg->FillPath(platform::gfx::FillRule::kWinding);
  }
  return finish(1);
}

// Flattens the curve and strokes it as a polyline. The temporary array takes the shortening at the
// arrowheads, so the caller's control points are not moved.
int StrokeWindows9xPatternedBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                                   tagPDPptLineFormat* format, int closed) {
  if (points == nullptr || format == nullptr) return 0;
  int n = 0;
  tagGemIntPoint* line = BezierToPolyline(G(points), static_cast<int>(count), &n, 0);
  if (line == nullptr || n <= 0) {
    PDFreeMem(line);
    return 0;
  }
  const int result = StrokeWindows9xPatternedLine(gc, P(line), static_cast<unsigned long>(n), format, closed);
  PDFreeMem(line);
  return result;
}

// ---- dashed Beziers and single segments ----------------------------------

int StrokeWindows9xDashBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                              tagPDPptLineFormat* format, int closed) {
  if (points == nullptr || format == nullptr || count == 0) return 0;
  const unsigned long w = IntegerWidth(format->width);
  Context* cg = ContextOf(gc);
  if (cg == nullptr) return 0;
  // Heads go on both ends before the curve. The control points stay where they are, so unlike a
  // straight line the curve still runs up to the tip.
  for (bool start : {true, false}) {
    const int32_t kind = start ? format->startArrowStyle : format->endArrowStyle;
    if (kind < 2) continue;
    _tagLogBrush* brush = NewArrowBrush(format->color);
    if (brush == nullptr) return 0;
    tagPOINT back{};
    if (DirectionPoint(points, count, start, back)) {
      StrokeWindowsArrowhead(gc, back, start ? points[0] : points[count - 1], w, brush,
                             static_cast<unsigned long>(kind),
                             static_cast<unsigned long>(long(start ? format->startLengthClass : format->endLengthClass)),
                             static_cast<unsigned long>(long(start ? format->startWidthClass : format->endWidthClass)));
    }
    PDFreeMem(brush);
  }
  SetLineFormat(gc, format);
  // A centre offset and a width, where PatternBands stores two edges. Style 3 with w = 10 gives
  // offset 4 width 2 and offset -2 width 6, covering 3 to 5 and -5 to 1, the same as the open
  // pattern bands. itself marks a band that uses the original points, without an offset copy.
  struct Band {
    float offset;
    bool itself;
    unsigned long width;
  };
  const float fw = static_cast<float>(w);
  std::vector<Band> bands;
  switch (format->lineStyle) {
    case 1: bands = {{0, true, w}}; break;
    case 2: bands = {{fw * 1 / 3, false, w / 3}, {-fw * 1 / 3, false, w / 3}}; break;
    case 3: bands = {{fw * 2 / 5, false, w / 5}, {-fw * 1 / 5, false, w * 3 / 5}}; break;
    case 4: bands = {{fw * 1 / 5, false, w * 3 / 5}, {-fw * 2 / 5, false, w / 5}}; break;
    case 5: bands = {{fw * 5 / 12, false, w / 6}, {0, true, w / 3}, {-fw * 5 / 12, false, w / 6}}; break;
    default: return 0;
  }
  for (const Band& band : bands) {
    // edge is null for a band on the original points, so the release at the end of the loop never
    // touches the caller's array.
    tagGemIntPoint* edge = band.itself ? nullptr : Edge(points, count, band.offset, closed != 0);
    const tagPOINT* pts = band.itself ? points : P(edge);
    unsigned long* lengths = nullptr;
    unsigned long lengthCount = 0;
    int variant = 0;
    // The band's own width is the dash unit, so a thin band has shorter dashes than a thick one
    // beside it. Solid style 1 succeeds with no array and so takes the fallback as well.
    if (GetDashLineStyleData(static_cast<unsigned long>(long(format->dashStyle)), band.width, &lengths,
                             &lengthCount, &variant) == 0 ||
        lengths == nullptr) {
      // No preset (or no memory for it): the band is stroked solid.
      PDFreeMem(lengths);
      lengths = nullptr;
      lengthCount = 1;
      variant = 0;
    }
    // A band whose offset copy could not be made is left out, and the remaining bands are still
    // drawn.
    if (pts != nullptr) {
      Dash9xSingleBezier(gc, const_cast<tagPOINT*>(pts), count, band.width, format->color, lengths,
                         lengthCount, variant);
    }
    PDFreeMem(edge);
    PDFreeMem(lengths);
  }
  return 1;
}

int Dash9xSingleBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                       unsigned long bandWidth, unsigned long color, unsigned long* lengths,
                       unsigned long lengthCount, int variant) {
  Context* cg = ContextOf(gc);
  if (points == nullptr || cg == nullptr || count == 0) return 0;
  cg->Save();
  DvSetCurrentGC(gc);
  GraphicContext* current = gc;
  const uint32_t c = static_cast<uint32_t>(color);
  // DashBezier takes 32-bit lengths, so the array is copied to that type. An empty pattern is
  // passed on as null.
  std::vector<uint32_t> pattern;
  if (lengths != nullptr)
    for (unsigned long i = 0; i < lengthCount; ++i) pattern.push_back(static_cast<uint32_t>(lengths[i]));
  // A non-zero variant, set for dash style 3, goes to DashBezier with the solid brush and a pen
  // size of zero. Otherwise the pen size carries the band width.
  if (variant != 0) {
    _tagLogBrush* brush = DvGetBrush();
    if (StockPenToLogPen(8) == nullptr || brush == nullptr) {
      cg->Restore();
      return 0;
    }
    std::memset(brush, 0, sizeof(*brush));
    SetBrushColour(*brush, c);
    gc->SetPenAndPixPat({0, 0}, nullptr, 0);
    DashBezier(points, static_cast<int>(count), pattern.empty() ? nullptr : pattern.data(),
               static_cast<uint32_t>(pattern.size()), variant, &current);
  } else {
    auto* pen = static_cast<_tagExtLogPen*>(PDAllocMem(sizeof(_tagExtLogPen)));
    if (StockBrushToLogBrush(5) == nullptr || pen == nullptr) {
      PDFreeMem(pen);
      cg->Restore();
      return 0;
    }
    std::memset(pen, 0, sizeof(*pen));
    std::memset(pen->pattern.pat, 0xFF, sizeof(pen->pattern.pat));
    pen->width = pen->height = static_cast<float>(bandWidth);
    pen->color = {Channel16(c, 0), Channel16(c, 8), Channel16(c, 16)};
    pen->join = 8192;
    pen->cap = 512;
    // A count of 1 stands for solid, as set by GetDashLineStyleData and by the fallback in
    // StrokeWindows9xDashBezier. The curve is then one path with no dashing.
    if (lengthCount == 1) {
      const long lower = static_cast<long>(gc->GetPenSize().height / 2.0f);
      tagPOINT cur = ConvertTwipToPixel(points[0].x, points[0].y, 0);
      cur.y = static_cast<int32_t>(cur.y - lower);
      cg->MoveTo(Pt(cur));
      // Whole segments only: a partial one at the end has no end point.
      for (unsigned long i = 1; i + 2 < count; i += 3) {
        PolyBezierTo(static_cast<short>(cur.x), static_cast<short>(cur.y), points + i, 3, 0);
        // The end of this segment is the start of the next, converted and shifted in the same way
        // as the first point.
        cur = ConvertTwipToPixel(points[i + 2].x, points[i + 2].y, 0);
        cur.y = static_cast<int32_t>(cur.y - lower);
      }
      cg->StrokePath();
    } else {
      gc->SetPenAndPixPat({static_cast<float>(bandWidth), static_cast<float>(bandWidth)}, nullptr, 0);
      DashBezier(points, static_cast<int>(count), pattern.empty() ? nullptr : pattern.data(),
                 static_cast<uint32_t>(pattern.size()), 0, &current);
    }
    PDFreeMem(pen);
  }
  cg->Restore();
  return 1;
}

int Dash9xSingleLine(GraphicContext* gc, tagPOINT* points, unsigned long count, unsigned long width,
                     unsigned long color, unsigned long* /*lengths*/, unsigned long lengthCount,
                     int /*variant*/, int closed) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr) return 0;
  cg->Save();
  DvSetCurrentGC(gc);
  // Tested after the Save, so this exit has to restore the context first.
  if (points == nullptr || count == 0) {
    cg->Restore();
    return 0;
  }
  std::vector<tagPOINT> copy(points, points + count);
  if (closed != 0) copy.push_back(points[0]);
  _tagLogBrush* brush = StockBrushToLogBrush(5);
  _tagExtLogPen* pen = DvGetExtPen();
  if (brush == nullptr || pen == nullptr) {
    cg->Restore();
    return 0;
  }
  const uint32_t c = static_cast<uint32_t>(color);
  pen->style = 0;
  pen->width = pen->height = static_cast<float>(width);
  pen->color = {Channel16(c, 0), Channel16(c, 8), Channel16(c, 16)};
  std::memset(pen->pattern.pat, 0xFF, sizeof(pen->pattern.pat));
  pen->join = 8192;
  pen->cap = 512;
  if (lengthCount == 1) {
    cg->MoveTo(Pt(copy[0]));
    for (size_t i = 1; i < copy.size(); ++i) cg->LineTo(Pt(copy[i]));
    if (closed != 0) {
      cg->LineTo(Pt(copy[0]));
      // Brush kind 1 means outline only; with any other kind the closed figure is filled as well.
      if (brush->kind == 1) {
        cg->StrokePath();
      } else {
        // FillStroke begins new paths, so the figure added above is dropped and has to be built
        // again in the callback.
        FillStroke(cg, [&] {
          cg->MoveTo(Pt(copy[0]));
          for (size_t i = 1; i < copy.size(); ++i) cg->LineTo(Pt(copy[i]));
          cg->LineTo(Pt(copy[0]));
        });
      }
    } else {
      cg->StrokePath();
    }
  }
  cg->Restore();
  return 1;
}

// Draws into the shared current context, so DvSetCurrentGC must have been called before. It only
// adds to the path; painting is left to the caller.
int MacSingleLineFromTo(tagPOINT from, tagPOINT to, int width, int widen) {
  Context* cg = ContextOf(DvGetCurrentGC());
  if (cg == nullptr) return 0;
  // Captures the end points by reference, so the adjustments made below are in effect when it
  // runs. The points are parameters by value, and the caller's copies do not change.
  auto segment = [&] {
    cg->MoveTo(Pt(from));
    cg->LineTo(Pt(to));
    return 1;
  };
  if (widen == 0) return segment();
  if (width <= 0 || Same(from, to)) return 0;
  const int64_t dx = int64_t(from.x) - to.x, dy = int64_t(from.y) - to.y;
  const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
  if (length == 0) return 0;
  if (width == 1) return segment();
  // A vertical line is shortened by width at its larger y and moved left by half the width. From
  // (10,0) to (10,20) with width 4 it runs from (8,0) to (8,16).
  if (dx == 0) {
    (from.y > to.y ? from : to).y -= width;
    from.x -= width / 2;
    to.x -= width / 2;
    return segment();
  }
  // The same for a horizontal line, with the axes exchanged: (0,10) to (20,10) with width 4
  // becomes (0,8) to (16,8).
  if (dy == 0) {
    (from.x > to.x ? from : to).x -= width;
    from.y -= width / 2;
    to.y -= width / 2;
    return segment();
  }
  // A slanted line becomes a four-sided outline. From (0,0) to (30,40) with width 4, h is 3, d is
  // 2 and e is 1, giving the corners (-2,1), (2,-1), (32,39) and (28,41). The minimum of 1 keeps d
  // and e from vanishing on nearly level or upright lines.
  const int h = (width + 2) / 2;
  const long d = std::max(1l, static_cast<long>(std::llabs(dy) / length * h));
  const long e = std::max(1l, static_cast<long>(std::llabs(dx) / length * h));
  const float s = static_cast<float>(dx) / static_cast<float>(dy);
  // The sign follows the slope, so the offset stays across the line for both diagonals. dy cannot
  // be 0 in the division above, as level lines have returned already.
  const long sd = s > 0 ? d : -d;
  const Point c[4] = {Pt(from.x - sd, from.y + e), Pt(from.x + sd, from.y - e), Pt(to.x + sd, to.y - e),
                      Pt(to.x - sd, to.y + e)};
  cg->MoveTo(c[0]);
  for (int i = 1; i < 4; ++i) cg->LineTo(c[i]);
  cg->LineTo(c[0]);
  return 1;
}

// ---- shape outline strokers ----------------------------------------------

namespace {

// NoLineOf and the LineOf overloads hide the difference between the two formats, so each shape
// below is written once as a template.
template <class Format>
bool NoLineOf(const Format* f);
template <>
bool NoLineOf(const tagPDPptLineFormat* f) { return NoLine(f); }
template <>
bool NoLineOf(const tagPDPptLineFormatEx* f) { return NoLine(&f->line); }

// This overload takes the path that may shorten the array in place, so pts must be the caller's to
// change. The one below copies its points first.
int LineOf(GraphicContext* gc, tagPOINT* pts, unsigned long n, tagPDPptLineFormat* f, int closed) {
  return StrokeWindowsLine(gc, pts, n, f, closed);
}
int LineOf(GraphicContext* gc, tagPOINT* pts, unsigned long n, tagPDPptLineFormatEx* f, int closed) {
  return StrokeWindowsLineEx(gc, pts, n, f, closed);
}

// Common end of all the shape strokers except the Bezier ones. The turn makes a new array even at
// angle 0, which gives the line strokers points they may move while the input stays const.
template <class Format>
int PointsMember(GraphicContext* gc, const tagPOINT* points, unsigned long count, Format* format,
                 float angle, const tagPOINT* center, int closed) {
  if (format == nullptr || points == nullptr) return 0;
  if (NoLineOf(format)) return 1;
  tagGemIntPoint c{};
  if (center != nullptr) c = G(*center);
  // The closed and open forms turn with different helpers. Without a centre a null pointer is
  // passed on instead of the zeroed local.
  tagGemIntPoint* copy = closed != 0
                             ? RotatePolygonToPolygon(G(points), static_cast<int>(count),
                                                      center != nullptr ? &c : nullptr, angle)
                             : RotatePolylineToPolyline(G(points), static_cast<int>(count),
                                                        center != nullptr ? &c : nullptr, angle);
  if (copy == nullptr) return 0;
  const int result = LineOf(gc, P(copy), count, format, closed);
  PDFreeMem(copy);
  return result;
}

template <class Format>
int RectMember(GraphicContext* gc, Rect rect, Format* format, float angle, tagPOINT* center) {
  if (format == nullptr) return 0;
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // Four corners in order round the edge. The first is not repeated, because the closed flag
  // passed below adds the last side.
  const tagPOINT corners[4] = {{l, t}, {l, b}, {r, b}, {r, t}};
  return PointsMember(gc, corners, 4, format, angle, center, 1);
}

// Builds the outline (plain or turned) and strokes it unturned.
template <class Format, class Build>
int BuiltMember(GraphicContext* gc, Format* format, int closed, Build build) {
  // Both checks come before build, so no outline is computed for a shape that will not be stroked.
  if (format == nullptr) return 0;
  if (NoLineOf(format)) return 1;
  int n = 0;
  tagGemIntPoint* pts = build(&n);
  if (pts == nullptr) return 0;
  // build has already applied the turn, so angle 0 and no centre are passed here; giving the real
  // angle would turn the shape twice. A negative point count is treated as 0.
  const int result = PointsMember(gc, P(pts), static_cast<unsigned long>(std::max(n, 0)), format, 0.0f,
                                  nullptr, closed);
  PDFreeMem(pts);
  return result;
}

// The result may point into storage, so the caller has to keep that variable alive until the
// outline has been built.
const tagGemIntPoint* CentreOrNull(const tagPOINT* center, tagGemIntPoint& storage) {
  if (center == nullptr) return nullptr;
  storage = G(*center);
  return &storage;
}

template <class Format>
int EllipseMember(GraphicContext* gc, Rect rect, Format* format, float angle, tagPOINT* center) {
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  tagGemIntPoint cs{};
  const tagGemIntPoint* c = CentreOrNull(center, cs);
  return BuiltMember(gc, format, 1, [&](int* n) {
    // Only an exact zero uses the plain builder. NaN counts as a turn and goes to the turning one.
    return angle != 0 || std::isnan(angle) ? RotateEllipseToPolygon(l, t, r, b, c, angle, n)
                                           : EllipseToPolygon(l, t, r, b, n, 0);
  });
}

enum class ArcKind { kArc, kChord, kPie };

template <class Format>
int ArcMember(GraphicContext* gc, Rect rect, float startAngle, float endAngle, Format* format,
              float angle, tagPOINT* center, ArcKind kind, unsigned char order) {
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  tagGemIntPoint cs{};
  const tagGemIntPoint* c = CentreOrNull(center, cs);
  const double s = startAngle, e = endAngle;
  const bool turn = angle != 0 || std::isnan(angle);
  // An arc is stroked as an open line and can carry arrowheads. Chords and pies are closed
  // outlines, so the dash and Ex strokers give them none.
  return BuiltMember(gc, format, kind == ArcKind::kArc ? 0 : 1, [&](int* n) -> tagGemIntPoint* {
    switch (kind) {
      case ArcKind::kArc:
        return turn ? RotateArcToPolyline(l, t, r, b, s, e, order, c, angle, n)
                    : ArcToPolyline2(l, t, r, b, s, e, order, n, 0);
      case ArcKind::kChord:
        return turn ? RotateChordToPolygon(l, t, r, b, s, e, order, c, angle, n)
                    : ChordToPolygon(l, t, r, b, s, e, order, n, 0);
      case ArcKind::kPie:
        return turn ? RotatePieToPolygon(l, t, r, b, s, e, order, c, angle, n)
                    : PieToPolygon(l, t, r, b, s, e, order, n, 0);
    }
    // Reached only for a value outside the enumeration; BuiltMember turns the null into a result
    // of 0.
    return nullptr;
  });
}

template <class Format>
int RoundRectMember(GraphicContext* gc, Rect rect, unsigned long ew, unsigned long eh, Format* format,
                    float angle, tagPOINT* center) {
  const int32_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  tagGemIntPoint cs{};
  const tagGemIntPoint* c = CentreOrNull(center, cs);
  // The builders take int, so larger corner sizes are limited first and do not turn negative in
  // the cast.
  const int w = static_cast<int>(std::min<unsigned long>(ew, INT32_MAX));
  const int h = static_cast<int>(std::min<unsigned long>(eh, INT32_MAX));
  return BuiltMember(gc, format, 1, [&](int* n) {
    return angle != 0 || std::isnan(angle) ? RotateRoundRectToPolygon(l, t, r, b, w, h, c, angle, n)
                                           : RoundRectToPolygon(l, t, r, b, w, h, n, 0);
  });
}

}  // namespace

// The final 0 marks the outline as open; the polygon versions pass 1 and so gain the closing side.
int StrokeWindowsPolyline(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                          tagPDPptLineFormat* format, float angle, const tagPOINT* center) {
  return PointsMember(gc, points, count, format, angle, center, 0);
}
int StrokeWindowsPolylineEx(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                            tagPDPptLineFormatEx* format, float angle, const tagPOINT* center) {
  return PointsMember(gc, points, count, format, angle, center, 0);
}
int StrokeWindowsPolygon(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                         tagPDPptLineFormat* format, float angle, const tagPOINT* center) {
  return PointsMember(gc, points, count, format, angle, center, 1);
}
int StrokeWindowsPolygonEx(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                           tagPDPptLineFormatEx* format, float angle, const tagPOINT* center) {
  return PointsMember(gc, points, count, format, angle, center, 1);
}
int StrokeWindowsRectangle(GraphicContext* gc, Rect rect, tagPDPptLineFormat* format, float angle,
                           tagPOINT* center) {
  return RectMember(gc, rect, format, angle, center);
}
int StrokeWindowsRectangleEx(GraphicContext* gc, Rect rect, tagPDPptLineFormatEx* format,
                             float angle, tagPOINT* center) {
  return RectMember(gc, rect, format, angle, center);
}
int StrokeWindowsEllipse(GraphicContext* gc, Rect rect, tagPDPptLineFormat* format, float angle,
                         tagPOINT* center) {
  return EllipseMember(gc, rect, format, angle, center);
}
int StrokeWindowsEllipseEx(GraphicContext* gc, Rect rect, tagPDPptLineFormatEx* format,
                           float angle, tagPOINT* center) {
  return EllipseMember(gc, rect, format, angle, center);
}
// Of the arc, chord and pie entry points, this is the one that lets the caller choose the order
// flag, reduced here to 0 or 1. The others pass 1.
int StrokeWindowsArc(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                     tagPDPptLineFormat* format, float angle, tagPOINT* center, int keepOrder) {
  return ArcMember(gc, rect, startAngle, endAngle, format, angle, center, ArcKind::kArc,
                   keepOrder != 0 ? 1 : 0);
}
int StrokeWindowsArcEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                       tagPDPptLineFormatEx* format, float angle, tagPOINT* center) {
  return ArcMember(gc, rect, startAngle, endAngle, format, angle, center, ArcKind::kArc, 1);
}
int StrokeWindowsChords(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                        tagPDPptLineFormat* format, float angle, tagPOINT* center) {
  return ArcMember(gc, rect, startAngle, endAngle, format, angle, center, ArcKind::kChord, 1);
}
int StrokeWindowsChordsEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                          tagPDPptLineFormatEx* format, float angle, tagPOINT* center) {
  return ArcMember(gc, rect, startAngle, endAngle, format, angle, center, ArcKind::kChord, 1);
}
int StrokeWindowsPies(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                      tagPDPptLineFormat* format, float angle, tagPOINT* center) {
  return ArcMember(gc, rect, startAngle, endAngle, format, angle, center, ArcKind::kPie, 1);
}
int StrokeWindowsPiesEx(GraphicContext* gc, Rect rect, float startAngle, float endAngle,
                        tagPDPptLineFormatEx* format, float angle, tagPOINT* center) {
  return ArcMember(gc, rect, startAngle, endAngle, format, angle, center, ArcKind::kPie, 1);
}
int StrokeWindowsRoundRect(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                           unsigned long ellipseHeight, tagPDPptLineFormat* format, float angle,
                           tagPOINT* center) {
  return RoundRectMember(gc, rect, ellipseWidth, ellipseHeight, format, angle, center);
}
int StrokeWindowsRoundRectEx(GraphicContext* gc, Rect rect, unsigned long ellipseWidth,
                             unsigned long ellipseHeight, tagPDPptLineFormatEx* format,
                             float angle, tagPOINT* center) {
  return RoundRectMember(gc, rect, ellipseWidth, ellipseHeight, format, angle, center);
}

int StrokeWindowsBezier(GraphicContext* gc, const tagPOINT* points, unsigned long count,
                        tagPDPptLineFormat* format, int closed, float angle,
                        const tagPOINT* center) {
  if (format == nullptr || points == nullptr) return 0;
  if (NoLine(format)) return 1;
  // Beziers do not pass through StrokeWindowsLine, so the width is corrected and checked here. As
  // there, the caller's format is changed.
  if (!FixWidth(format->width)) return 0;
  tagGemIntPoint cs{};
  // The turned copy is handed on, so later steps work on it and the const input stays as it was.
  tagGemIntPoint* copy = RotateBezierToBezier(G(points), static_cast<int>(count), CentreOrNull(center, cs), angle);
  if (copy == nullptr) return 0;
  const int result = StrokeWindows9xBezier(gc, P(copy), count, format, closed);
  PDFreeMem(copy);
  return result;
}

// Draws nothing and returns 1 for any arguments.
int StrokeWindowsBezierEx(GraphicContext*, const tagPOINT*, unsigned long, tagPDPptLineFormatEx*, int, float,
                          const tagPOINT*) {
  return 1;
}

// Same choice as for lines: without a dash style the curve is stroked with the pattern.
int StrokeWindows9xBezier(GraphicContext* gc, tagPOINT* points, unsigned long count,
                          tagPDPptLineFormat* format, int closed) {
  if (format == nullptr || points == nullptr) return 0;
  if (format->dashStyle == kPptNone) return StrokeWindows9xPatternedBezier(gc, points, count, format, closed);
  return StrokeWindows9xDashBezier(gc, points, count, format, closed);
}

// Draws nothing; the result only tells whether both pointers were given.
int StrokeWindowsNTBezier(GraphicContext*, tagPOINT* points, unsigned long, tagPDPptLineFormat* format, int) {
  return format != nullptr && points != nullptr ? 1 : 0;
}

// Clears the shared current context and the pen and brush records, so that one test does not see
// what another left behind.
void ResetLineStateForTesting() {
  DvSetCurrentGC(nullptr);
  DvResetPenBrushForTesting();
}

}  // namespace pdpptwin
