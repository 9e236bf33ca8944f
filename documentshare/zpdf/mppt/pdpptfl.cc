/*
 * Paints gradient fills by stroking many thin lines, quads or rings in stepped colours.
 * GradientWindowsRegionEx sends a fill by its style down one of two paths. The first builds a
 * colour table with the Repair functions, sets the clip and hands the table to a banded painter;
 * the second fills a background and lets the smooth painters compute the colour per band with
 * SmoothBandColor. The second path paints only while g_smooth is on. A separate group of helpers
 * keeps a multi-stop colour table in file-level variables, which stay as they are until the next
 * RepaireXmlColors or reset.
 */
#include "documentshare/zpdf/mppt/pdpptfl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/gem_primitives.h"
#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_pen_brush.h"
#include "documentshare/zpdf/pdmac/pd_region.h"
#include "platform/gfx/context.h"
#include "platform/gfx/image.h"

// G and P reinterpret arrays of one type as the other and Corners copies between them with memcpy,
// so a size change in either type has to stop the build.
static_assert(sizeof(tagPOINT) == sizeof(tagGemIntPoint));

namespace pdpptwin {
namespace {

using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Point;

constexpr double kPi = 3.141592653589793;

// A view of the same memory, not a copy; ownership stays with whoever holds the original pointer.
const tagGemIntPoint* G(const tagPOINT* p) { return reinterpret_cast<const tagGemIntPoint*>(p); }
tagPOINT* P(tagGemIntPoint* p) { return reinterpret_cast<tagPOINT*>(p); }

// Null both for a missing gc and for a gc without a context, so callers need a single test.
Context* ContextOf(GraphicContext* gc) { return gc != nullptr ? gc->GetCurrentGC() : nullptr; }

// Half away from zero.
long Round(double v) { return v > 0 ? static_cast<long>(v + 0.5) : -static_cast<long>(0.5 - v); }

// Red is in the low byte and blue in the third: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
// The top byte is ignored.
tagPDColor ColorOf(uint32_t word) {
  return {static_cast<unsigned char>(word & 0xFF), static_cast<unsigned char>((word >> 8) & 0xFF),
          static_cast<unsigned char>((word >> 16) & 0xFF)};
}

// ---- ramps -----------------------------------------------------------------

constexpr float kShare = 0.0016666667f;  // 1/600

// A start colour and the signed change over the whole segment, so the end colour is the sum. The
// first segment of the first preset goes from (0, 0, 130) by (102, 0, 9) to (102, 0, 139), where
// the next segment begins.
struct PresetSegment {
  unsigned char r, g, b;
  int dr, dg, db;
  int share;  // in 600ths; 0 marks preset 4's 1.05
};

// The first count entries of segments are in use. Eight is the capacity that RepairPresetFillData
// also relies on for its local array.
struct Preset {
  int count;
  PresetSegment segments[8];
};

// Indexed by preset number minus one. Shares may add up to more than 600, as 180 + 359 + 71 = 610
// in the first entry; RepairPresetData then lets the surplus steps overwrite the last table entry.
const Preset kPresets[24] = {
    {3, {{0, 0, 130, 102, 0, 9, 180}, {102, 0, 139, 153, 0, -139, 359}, {255, 0, 0, 0, 128, 0, 71}}},
    {3, {{0, 0, 0, 0, 0, 64, 121}, {0, 0, 64, 143, 0, 0, 327}, {143, 0, 64, 112, 191, -64, 162}}},
    {3, {{0, 0, 0, 8, 20, 139, 200}, {8, 20, 139, 17, 8, 59, 200}, {25, 28, 198, 114, 41, -48, 210}}},
    {1, {{107, 166, 255, 141, 71, -7, 0}}},
    {5,
     {{216, 231, 246, -101, -81, -65, 76},
      {115, 150, 181, 140, 105, 74, 237},
      {255, 255, 255, -132, -203, -205, 35},
      {123, 52, 50, 116, 171, 165, 218},
      {239, 223, 215, -149, -171, -176, 45}}},
    {5,
     {{255, 158, 206, -7, 17, -131, 75},
      {248, 175, 75, 0, 0, 0, 61},
      {248, 175, 75, 7, 56, 173, 243},
      {255, 231, 248, -57, -211, -166, 35},
      {198, 20, 82, 50, 155, -7, 195}}},
    {2, {{0, 215, 173, 33, 0, 49, 300}, {33, 215, 222, -33, -122, -33, 310}}},
    {5,
     {{198, 199, 255, -42, 8, 0, 109},
      {156, 207, 255, 0, -108, 0, 105},
      {156, 109, 255, 42, 41, 0, 153},
      {198, 150, 255, -42, 57, 0, 128},
      {156, 207, 255, 42, -8, 0, 115}}},
    {2, {{255, 239, 0, 0, -236, 0, 420}, {255, 3, 0, -173, 9, 8, 190}}},
    {3, {{132, 135, 198, 83, 88, 52, 350}, {215, 223, 250, 0, 0, 0, 155}, {215, 223, 250, -59, -48, -94, 105}}},
    {2, {{215, 231, 206, -59, -49, -99, 300}, {156, 182, 107, -131, -73, -82, 310}}},
    {6,
     {{50, 158, 255, -50, 49, -49, 95},
      {0, 207, 206, 156, -49, 49, 186},
      {156, 158, 255, -107, -57, -99, 88},
      {49, 101, 156, 0, -49, 50, 56},
      {49, 52, 206, -33, 55, 49, 60},
      {16, 117, 255, -16, -16, -99, 126}}},
    {6,
     {{255, 231, 198, 0, 0, 41, 108},
      {255, 231, 239, 0, -32, -116, 118},
      {255, 199, 123, 0, -24, 0, 139},
      {255, 175, 123, 0, 40, 42, 136},
      {255, 215, 165, 0, 16, 74, 99},
      {16, 117, 255, -16, -16, -99, 125}}},
    {2, {{255, 239, 206, -16, 0, 0, 395}, {239, 239, 206, -33, -49, -50, 215}}},
    {2, {{215, 175, 156, 0, -9, -41, 1182}, {215, 166, 115, -108, -114, -99, 428}}},
    {4,
     {{165, 3, 173, -157, 33, 40, 133},
      {8, 36, 231, 247, 219, -231, 180},
      {255, 255, 0, -16, -195, 25, 122},
      {239, 60, 25, -74, -57, 148, 185}}},
    {2, {{255, 52, 156, 0, 203, -156, 300}, {255, 255, 0, -205, -154, 255, 310}}},
    {4,
     {{231, 223, 173, -33, -48, -94, 183},
      {198, 175, 79, 33, 40, 60, 90},
      {231, 215, 139, -33, -40, -60, 192},
      {198, 175, 79, 33, 48, 94, 145}}},
    {4,
     {{255, 223, 173, -65, -73, -134, 75},
      {190, 150, 39, 65, 81, 134, 302},
      {255, 231, 173, -123, -138, -148, 35},
      {132, 93, 25, 123, 130, 156, 198}}},
    {7,
     {{132, 85, 0, 123, 90, 0, 86},
      {255, 175, 0, -123, -90, 0, 86},
      {132, 85, 0, 123, 90, 0, 86},
      {255, 175, 0, -123, -90, 0, 86},
      {132, 85, 0, 123, 90, 0, 86},
      {255, 175, 0, -123, -90, 0, 86},
      {132, 85, 0, 123, 90, 0, 96}}},
    {8,
     {{249, 249, 249, -216, -213, -216, 95},
      {33, 36, 33, 222, 219, 222, 12},
      {255, 255, 255, -158, -154, -158, 145},
      {99, 101, 99, 107, 100, 107, 95},
      {206, 207, 206, 0, 0, 0, 79},
      {206, 207, 206, -173, -171, -173, 60},
      {33, 36, 33, 222, 219, 222, 18},
      {255, 255, 255, -123, -125, -123, 136}}},
    {4,
     {{198, 199, 198, -99, -98, -99, 75},
      {99, 101, 99, 158, 154, 158, 302},
      {255, 255, 255, -205, -203, -205, 35},
      {50, 52, 50, 181, 180, 181, 198}}},
    {4,
     {{255, 255, 255, -132, -120, -105, 190},
      {123, 135, 150, 108, 96, 81, 93},
      {231, 231, 231, -108, -96, -81, 227},
      {123, 135, 150, 108, 96, 81, 103}}},
    {7,
     {{0, 5, 132, 0, 73, 123, 86},
      {0, 78, 255, 0, -73, -123, 86},
      {0, 5, 132, 0, 73, 123, 86},
      {0, 78, 255, 0, -73, -123, 86},
      {0, 5, 132, 0, 73, 123, 86},
      {0, 78, 255, 0, -73, -123, 86},
      {0, 5, 132, 0, 73, 123, 96}}},
};

// One segment with fraction 1 spans the whole table. The unsigned char operands are promoted to
// int, so a falling channel gives a negative delta.
tagPDPresetFillData OneSegment(uint32_t from, uint32_t to) {
  const tagPDColor a = ColorOf(from), b = ColorOf(to);
  return {a, b.red - a.red, b.green - a.green, b.blue - a.blue, 1.0f};
}

// Darkens below 0.5 and lightens above it, with 0.5 leaving the channel unchanged. A channel of
// 100 becomes 100 * 2 * 0.25 = 50 at 0.25, and 100 + 155 * 0.5 = 177 after truncation at 0.75.
unsigned char Shade(unsigned char c, float s) {
  float v;
  if (static_cast<double>(s) >= 0.5)
    v = static_cast<float>(c) + static_cast<float>(255 - c) * (2.0f * s - 1.0f);
  else
    v = static_cast<float>(2 * c) * s;
  // A degree outside 0..1 (or none) saturates instead of leaving the range.
  if (!(v >= 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<unsigned char>(static_cast<int32_t>(v));
}

// ---- bands -----------------------------------------------------------------

// Band width and colour; the converted width's x component goes to wx.
void BandPen(Context* cg, long twips, const tagPDColor& c, long* wx = nullptr) {
  // The same length is converted on both axes, as they may scale differently. The y result sets
  // the line width and the x result is only reported to the caller.
  tagPOINT w = ConvertTwipToPixel(twips, twips, 0);
  // A width that converts to zero on either axis is raised to one pixel on both, so a thin band
  // still has a real width.
  if (w.x == 0 || w.y == 0) w.x = w.y = 1;
  cg->SetLineWidth(w.y);
  const RGBColor m = PDColorToMacColor(c);
  cg->SetStrokeColor(Color::FromRgb16(m.red, m.green, m.blue));
  if (wx != nullptr) *wx = w.x;
}

// A logical point in device units, lifted by half the pen height unless
// the pattern flags are 6. Kept 32-bit.
Point DevicePoint(const GraphicContext* gc, long x, long y) {
  tagPOINT p = ConvertTwipToPixel(x, y, 0);
  // The lift is subtracted in float and then truncated toward zero: with a pen height of 1, 10
  // becomes 9.5 and then 9. The height is that of the gc's own pen, not the width BandPen set on
  // the context.
  if (gc->GetPatternFlags() != 6)
    p.y = static_cast<int32_t>(static_cast<float>(p.y) - gc->GetPenSize().height / 2);
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// ox and oy hold 8 fraction bits, so 512 moves a point by 2 units. The fraction is dropped here
// but stays in the caller's running sum.
tagPOINT Offset(tagPOINT p, int32_t ox, int32_t oy) { return {p.x + (ox >> 8), p.y + (oy >> 8)}; }

// Distance per stroke in 1/256 units, doubled because the loops use every second colour. A
// component of 100 over 50 colours gives 1024, or 4 units, and 25 strokes cover the 100. The
// divisor must not be zero, which callers ensure before calling.
int32_t Step(long component, float divisor) {
  return static_cast<int32_t>(static_cast<float>(component) * 2.0f * 256.0f / divisor);
}

// The four corners, rotated about centre when |angle| > 0.01. owned is the
// copy to free; false when it cannot be made.
bool Corners(const tagPOINT in[4], float angle, tagPOINT centre, tagPOINT out[4]) {
  if (std::fabs(static_cast<double>(angle)) > 0.01) {
    tagGemIntPoint* r = RotatePointByDegree(G(in), 4, G(&centre), angle);
    if (r == nullptr) return false;
    std::memcpy(out, r, 4 * sizeof(tagPOINT));
    PDFreeMem(r);
  } else {
    std::memcpy(out, in, 4 * sizeof(tagPOINT));
  }
  return true;
}

// Named after the direction of the stroked lines, not of the sweep: kHorizontal lines advance
// along y and kVertical ones along x. With y growing downward, kDiaUp lines rise to the right and
// kDiaDown lines fall to the right; both advance along y.
enum class Sweep { kHorizontal, kVertical, kDiaUp, kDiaDown };

// Builds a quad whose one side is the first line and whose opposite side is the last, rotates it,
// then moves the first line across in steps. Returns 0 when the context, the colours or the
// rotated corners are missing, and 1 for an empty table, where there is nothing to paint. d
// matters for the two diagonal kinds alone.
int LinearBands(GraphicContext* gc, tagPOINT o, tagSIZE s, float angle, tagPOINT centre, long d,
                const tagPDColor* colors, unsigned long count, bool forward, Sweep kind) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || colors == nullptr) return 0;
  if (count == 0) return 1;
  const int32_t x = o.x, y = o.y, cx = s.cx, cy = s.cy;
  tagPOINT p[4];
  switch (kind) {
    case Sweep::kHorizontal:
    case Sweep::kVertical:
      p[0] = {x, y}, p[1] = {x + cx, y}, p[2] = {x + cx, y + cy}, p[3] = {x, y + cy};
      break;
    // The right end of the line lies cy above the left end, and the quad lets the line travel cy +
    // d downward. To cross the whole box it has to travel 2 * cy, which LinearVariant gets by
    // passing cy as d.
    case Sweep::kDiaUp:
      p[0] = {x, y}, p[1] = {x + cx, y - cy}, p[2] = {x + cx, static_cast<int32_t>(y + d)},
      p[3] = {x, static_cast<int32_t>(y + cy + d)};
      break;
    case Sweep::kDiaDown:
      p[0] = {x, y - cy}, p[1] = {x + cx, y}, p[2] = {x + cx, static_cast<int32_t>(y + cy + d)},
      p[3] = {x, static_cast<int32_t>(y + d)};
      break;
  }
  tagPOINT r[4];
  // Comes before Save, so a failed rotation can return without leaving a saved state on the
  // context.
  if (!Corners(p, angle, centre, r)) return 0;
  cg->Save();
  DvSetCurrentGC(gc);
  const bool vertical = kind == Sweep::kVertical;
  // First band a->b, closing line c->e, sweep toward sweepTo.
  const tagPOINT a = r[0], b = vertical ? r[3] : r[1];
  const tagPOINT c = vertical ? r[1] : r[3], e = r[2];
  // Taken from the rotated corners, so the offsets move along the turned side and need no further
  // trigonometry.
  const tagPOINT sweep = vertical ? tagPOINT{r[1].x - r[0].x, r[1].y - r[0].y}
                                  : tagPOINT{r[3].x - r[0].x, r[3].y - r[0].y};
  const long width = kind == Sweep::kDiaDown ? 4 : 3;
  const int32_t sx = Step(sweep.x, static_cast<float>(count));
  const int32_t sy = Step(sweep.y, static_cast<float>(count));
  int32_t ox = 0, oy = 0;
  // Steps over every second colour; with 5 colours, entries 0, 2 and 4 are used. Since i stays
  // below count, both i and count - 1 - i are valid indices.
  for (unsigned long i = 0; i < count; i += 2) {
    long wx = 0;
    BandPen(cg, width, colors[forward ? i : count - 1 - i], &wx);
    // wx is the x part of the converted width, which BandPen reports but does not use for the
    // line.
    if (vertical && forward && wx == 1) cg->SetLineWidth(2.0);
    // The offsets are applied to the fixed first line rather than to the previous one, so
    // whole-unit rounding does not add up; what Step truncates is below 1/256 unit per stroke.
    const tagPOINT from = Offset(a, ox, oy), to = Offset(b, ox, oy);
    cg->BeginPath();
    cg->MoveTo(DevicePoint(gc, from.x, from.y));
    cg->LineTo(DevicePoint(gc, to.x, to.y));
    cg->StrokePath();
    ox += sx;
    oy += sy;
  }
  // For an even count the loop ends one step before the far side, and truncated steps may fall
  // further short. This line closes the far edge in the colour where the table ends for the chosen
  // direction.
  BandPen(cg, 2, colors[forward ? count - 1 : 0]);
  cg->BeginPath();
  cg->MoveTo(DevicePoint(gc, c.x, c.y));
  cg->LineTo(DevicePoint(gc, e.x, e.y));
  cg->StrokePath();
  cg->Restore();
  return 1;
}

// A box with non-negative width and height that remembers which axes were inverted, because the
// painters use the flips to choose colour direction or corner.
struct Box {
  tagPOINT o;
  tagSIZE s;
  bool flipH = false, flipV = false;
};

// Moves the origin to the other edge when a size is negative: x = 100 with cx = -40 becomes x = 60
// with cx = 40 and flipH set. The covered area stays the same.
Box Normalise(tagPOINT o, tagSIZE s) {
  Box b{o, s};
  if (b.s.cx < 0) b.o.x += b.s.cx, b.s.cx = -b.s.cx, b.flipH = true;
  if (b.s.cy < 0) b.o.y += b.s.cy, b.s.cy = -b.s.cy, b.flipV = true;
  return b;
}

// Variants of the straight sweeps.
int LinearVariant(GraphicContext* gc, tagPOINT origin, tagSIZE size, float angle, tagPOINT centre,
                  unsigned long variant, const tagPDColor* colors, unsigned long count, Sweep kind) {
  // Variants 1 and 2 are one sweep in opposite colour directions. Variants 3 and 4 are two half
  // sweeps with opposite directions: 3 has the end of the table in the middle, 4 the start.
  if (colors == nullptr || variant < 1 || variant > 4) return 0;
  const Box b = Normalise(origin, size);
  const bool diagonal = kind == Sweep::kDiaUp || kind == Sweep::kDiaDown;
  // The flip that counts is the one along the sweep: x for kVertical, y for the other kinds.
  const bool flip = kind == Sweep::kVertical ? b.flipH : b.flipV;
  auto paint = [&](tagPOINT o, tagSIZE s, long d, bool forward) {
    return LinearBands(gc, o, s, angle, centre, d, colors, count, forward, kind);
  };
  if (variant <= 2) {
    // Normalise has removed the negative size, so the inversion has to come back as a reversed
    // colour order. The two-half variants skip this, as their colours are symmetric about the
    // middle.
    const bool forward = variant == 1 ? !flip : flip;
    return paint(b.o, b.s, b.s.cy, forward);
  }
  const bool firstForward = variant == 3;
  tagPOINT o1 = b.o, o2 = b.o;
  tagSIZE half = b.s;
  // Both halves keep the full box and pass 0 for d, so each travels cy. The second starts cy
  // lower, and together they cover the 2 * cy of a single diagonal sweep.
  if (diagonal) {
    o2.y += b.s.cy;
    if (paint(o1, half, 0, firstForward) == 0) return 0;
    return paint(o2, half, 0, !firstForward);
  }
  if (kind == Sweep::kHorizontal) {
    // The extra unit makes up for integer halving: a height of 101 gives a half of 51 starting at
    // 0 and at 50, which reaches 101. For even heights the second half runs one unit past the box.
    half.cy = b.s.cy / 2 + 1;
    o2.y += b.s.cy / 2;
  } else {
    half.cx = b.s.cx / 2 + 1;
    o2.x += b.s.cx / 2;
  }
  if (paint(o1, half, 0, firstForward) == 0) return 0;
  return paint(o2, half, 0, !firstForward);
}

void StrokeQuad(Context* cg, const GraphicContext* gc, const tagPOINT q[4]) {
  cg->BeginPath();
  cg->MoveTo(DevicePoint(gc, q[0].x, q[0].y));
  for (int v = 1; v < 4; ++v) cg->LineTo(DevicePoint(gc, q[v].x, q[v].y));
  cg->LineTo(DevicePoint(gc, q[0].x, q[0].y));
  cg->StrokePath();
}

// Fills the corners clockwise from top left, with y growing downward. FillCorneEx depends on this
// order when it turns a corner number into an index. The result is the first corner.
tagPOINT BoxCorners(const Box& b, tagPOINT p[4]) {
  const int32_t x = b.o.x, y = b.o.y;
  p[0] = {x, y}, p[1] = {x + b.s.cx, y}, p[2] = {x + b.s.cx, y + b.s.cy}, p[3] = {x, y + b.s.cy};
  return p[0];
}

// ---- smooth ---------------------------------------------------------------

bool g_smooth = false;

// What one smooth painter needs for its whole run: the contexts, the angle t in radians, the
// border fraction f and the two end colours. BeginSmooth creates it and EndSmooth must follow, to
// balance the saved state.
struct SmoothFrame {
  GraphicContext* gc;
  Context* cg;
  double t, f;
  uint32_t c1, c2;
};

// fill must not be null; the painters test it first. values[2] counts tenths of a degree, so 900
// gives pi / 2, and values[3] is a percentage, so 25 gives 0.25.
SmoothFrame BeginSmooth(GraphicContext* gc, const tagPDPptGradientFillEx* fill) {
  Context* cg = ContextOf(gc);
  if (cg != nullptr) cg->Save();
  DvSetCurrentGC(gc);
  return {gc, cg, static_cast<int32_t>(fill->values[2]) * kPi / 1800,
          static_cast<int32_t>(fill->values[3]) / 100.0, fill->color1, fill->color2};
}

void EndSmooth(SmoothFrame& fr) {
  if (fr.cg != nullptr) fr.cg->Restore();
}

// (dx, dy) from (ex, ey) turned by t.
tagPOINT Turn(double dx, double dy, long ex, long ey, double t) {
  // With y growing downward a positive angle turns counter-clockwise: (10, 0) at pi / 2 lands 10
  // units above (ex, ey). The offset is rounded before the centre is added, so opposite offsets
  // stay symmetric about it.
  return {static_cast<int32_t>(ex + Round(dx * std::cos(t) + dy * std::sin(t))),
          static_cast<int32_t>(ey - Round(dx * std::sin(t) - dy * std::cos(t)))};
}

// The counterpart of BandPen for the smooth path, where the colour comes from band k of m instead
// of a table. It uses fr.cg without a test, which is why the painters return early when there is
// no context.
void SmoothPen(const SmoothFrame& fr, long twips, long k, long m) {
  tagPOINT w = ConvertTwipToPixel(twips, twips, 0);
  if (w.x == 0 || w.y == 0) w.x = w.y = 1;
  fr.cg->SetLineWidth(w.y);
  const uint32_t c = SmoothBandColor(fr.c1, fr.c2, k, m);
  fr.cg->SetStrokeColor({(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, 1.0});
}

// Needs at least one point, since pts[0] is read unconditionally. With close set, a final line
// returns to it.
void StrokePoints(const SmoothFrame& fr, const tagPOINT* pts, int n, bool close) {
  fr.cg->BeginPath();
  fr.cg->MoveTo(DevicePoint(fr.gc, pts[0].x, pts[0].y));
  for (int i = 1; i < n; ++i) fr.cg->LineTo(DevicePoint(fr.gc, pts[i].x, pts[i].y));
  if (close) fr.cg->LineTo(DevicePoint(fr.gc, pts[0].x, pts[0].y));
  fr.cg->StrokePath();
}

// Takes the four edges, not a centre, and draws one cubic curve per quarter. k is the usual
// control-point distance, as a share of the radius, for approximating a quarter circle.
void StrokeEllipse(Context* cg, double l, double t, double r, double b) {
  const double k = 0.5522847498307936;
  const double rx = (r - l) / 2, ry = (b - t) / 2, cx = l + rx, cy = t + ry;
  cg->BeginPath();
  cg->MoveTo({cx + rx, cy});
  cg->CurveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  cg->CurveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  cg->CurveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  cg->CurveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  cg->ClosePath();
  cg->StrokePath();
}

// Width and height of the box's bounds turned by t.
void Extent(double w, double h, double t, double& L, double& W) {
  // L is the horizontal and W the vertical size of the turned box. A 100 by 50 box turned by 90
  // degrees gives L = 50 and W = 100. The absolute values make the result hold in all quadrants.
  L = w * std::fabs(std::cos(t)) + h * std::fabs(std::sin(t));
  W = h * std::fabs(std::cos(t)) + w * std::fabs(std::sin(t));
}

// ---- path gradients -------------------------------------------------------

uint32_t g_colorTable[kXmlColorTableSize];
// Last stop position in table entries, at 1024 per position unit; it is not limited to the table
// size.
int32_t g_colorSum = 0;

}  // namespace

// ---- colour ramps ----------------------------------------------------------

int RepairPresetData(tagPDColor* colors, float* ramp, long count, float start, float end,
                     const tagPDPresetFillData* segments, long segmentCount) {
  if (colors == nullptr || ramp == nullptr || segments == nullptr) return 0;
  // Counts below one are treated as one, so both output arrays need room for at least one entry.
  const int32_t n = count < 1 ? 1 : static_cast<int32_t>(std::min<long>(count, INT32_MAX));
  // The ramp approaches end without storing it: from 0 to 1 in 4 entries gives 0, 0.25, 0.5 and
  // 0.75.
  const float step = (end - start) / static_cast<float>(n);
  int32_t i = 0;
  int32_t last = -1;
  for (long s = 0; s < segmentCount; ++s) {
    const tagPDPresetFillData& seg = segments[s];
    // Truncated, so a small share of a short table may yield no steps. Such a segment is skipped,
    // which also keeps the division below away from zero.
    const int32_t steps = static_cast<int32_t>(seg.fraction * static_cast<float>(n));
    if (steps <= 0) continue;
    const float inv = 1.0f / static_cast<float>(steps);
    // Change per step in 1/256 units, truncated. A delta of 102 over 30 steps gives 870, and the
    // sum 26100 shifts down to 101, so a segment can end one short of its target.
    const int32_t sr = static_cast<int32_t>(static_cast<float>(seg.deltaRed) * inv * 256.0f);
    const int32_t sg = static_cast<int32_t>(static_cast<float>(seg.deltaGreen) * inv * 256.0f);
    const int32_t sb = static_cast<int32_t>(static_cast<float>(seg.deltaBlue) * inv * 256.0f);
    int32_t ar = 0, ag = 0, ab = 0;
    for (int32_t k = 0; k < steps; ++k) {
      // Added before the entry is stored, so the first entry of a segment is already one step away
      // from its start colour.
      ar += sr, ag += sg, ab += sb;
      colors[i] = {static_cast<unsigned char>(seg.color.red + (ar >> 8)),
                   static_cast<unsigned char>(seg.color.green + (ag >> 8)),
                   static_cast<unsigned char>(seg.color.blue + (ab >> 8))};
      last = i;
      // Stops at the last index, so segments whose fractions exceed 1 in total rewrite the last
      // entry instead of running past the array.
      if (i < n - 1) ++i;
    }
  }
  // Entries no step reached keep the colour before them.
  if (last < 0 && segmentCount > 0) {
    // Reached when all segments rounded to zero steps; the first start colour then fills the table
    // through the loop below.
    colors[0] = segments[0].color;
    last = 0;
  }
  // With no segments last stays -1 and the colours are left untouched, though the ramp is still
  // written.
  for (int32_t p = last + 1; last >= 0 && p < n; ++p) colors[p] = colors[last];
  float a = 0.0f;
  for (int32_t p = 0; p < n; ++p) {
    ramp[p] = start + a;
    a += step;
  }
  return 1;
}

int RepairPresetFillData(tagPDColor* colors, float* ramp, unsigned long count, float start,
                         float end, unsigned long preset) {
  if (colors == nullptr || ramp == nullptr) return 0;
  if (preset < 1 || preset > 24) return 0;
  const Preset& p = kPresets[preset - 1];
  tagPDPresetFillData segs[8];
  for (int s = 0; s < p.count; ++s) {
    const PresetSegment& g = p.segments[s];
    // A share of 0 becomes 1.05 of the table. The surplus 5 percent of steps falls on the last
    // entry, so the truncated step count cannot leave a gap there.
    segs[s] = {{g.r, g.g, g.b}, g.dr, g.dg, g.db,
               g.share == 0 ? 1.05f : static_cast<float>(g.share) * kShare};
  }
  return RepairPresetData(colors, ramp, static_cast<int32_t>(count), start, end, segs, p.count);
}

// Fills both tables from the extended description: kind 3 looks up a preset, kinds 1 and 2 blend
// two colours, and the two transparency values become the ends of the ramp. Other kinds and a null
// fill return 0, upon which GradientWindowsRegionExPPT paints nothing.
int RepairGradientData(tagPDColor* colors, float* ramp, unsigned long count,
                       const tagPDPptGradientFillEx* fill) {
  if (fill == nullptr) return 0;
  switch (fill->gradientKind) {
    case 3:
      return RepairPresetFillData(colors, ramp, count, fill->transparency1, fill->transparency2,
                                  static_cast<uint32_t>(fill->preset));
    case 1:
    case 2: {
      const tagPDPresetFillData seg = OneSegment(fill->color1, fill->color2);
      return RepairPresetData(colors, ramp, static_cast<int32_t>(count), fill->transparency1,
                              fill->transparency2, &seg, 1);
    }
    default: return 0;
  }
}

// The older description carries no transparency, so the ramp runs from 0 to 0. Kind 1 stores a
// single colour and derives the second from it with Shade and degree.
int RepairOldVersonGradientData(tagPDColor* colors, float* ramp, unsigned long count,
                                const tagPDPptGradientFill* fill) {
  if (fill == nullptr) return 0;
  switch (fill->gradientKind) {
    case 3:
      return RepairPresetFillData(colors, ramp, count, 0, 0, static_cast<uint32_t>(fill->preset));
    case 2: {
      const tagPDPresetFillData seg = OneSegment(fill->color1, fill->color2);
      return RepairPresetData(colors, ramp, static_cast<int32_t>(count), 0, 0, &seg, 1);
    }
    case 1: {
      const tagPDColor c = ColorOf(fill->color1);
      const tagPDColor to{Shade(c.red, fill->degree), Shade(c.green, fill->degree),
                          Shade(c.blue, fill->degree)};
      // Packed back in the byte order ColorOf reads, because OneSegment takes colour words.
      const uint32_t word = to.red | (to.green << 8) | (to.blue << 16);
      const tagPDPresetFillData seg = OneSegment(fill->color1, word);
      return RepairPresetData(colors, ramp, static_cast<int32_t>(count), 0, 0, &seg, 1);
    }
    default: return 0;
  }
}

// ---- linear banded fills -------------------------------------------------

int FillHorizontalEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle,
                     tagPOINT centre, const tagPDColor* colors, unsigned long count,
                     unsigned char forward) {
  // The path is ignored in the banded fills, so clipping must be in place before they run;
  // GradientWindowsRegionExPPT sets it with SelectClipRgn.
  return LinearBands(gc, origin, size, angle, centre, 0, colors, count, forward != 0, Sweep::kHorizontal);
}

int FillVerticalEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle,
                   tagPOINT centre, const tagPDColor* colors, unsigned long count,
                   unsigned char forward) {
  return LinearBands(gc, origin, size, angle, centre, 0, colors, count, forward != 0, Sweep::kVertical);
}

// offset lengthens the travel of the slanted line beyond the box height. With 0 the sweep covers
// one height, and with the height itself it crosses the whole box.
int FillDiaUpEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle,
                tagPOINT centre, long offset, const tagPDColor* colors, unsigned long count,
                unsigned char forward) {
  return LinearBands(gc, origin, size, angle, centre, offset, colors, count, forward != 0, Sweep::kDiaUp);
}

int FillDiaDownEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle,
                  tagPOINT centre, long offset, const tagPDColor* colors, unsigned long count,
                  unsigned char forward) {
  return LinearBands(gc, origin, size, angle, centre, offset, colors, count, forward != 0,
                     Sweep::kDiaDown);
}

int FillWithHorizontalGradientEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size,
                                 float angle, tagPOINT centre, unsigned long variant,
                                 const tagPDColor* colors, const float*, unsigned long count) {
  return LinearVariant(gc, origin, size, angle, centre, variant, colors, count, Sweep::kHorizontal);
}

int FillWithVerticalGradientEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size,
                               float angle, tagPOINT centre, unsigned long variant,
                               const tagPDColor* colors, const float*, unsigned long count) {
  return LinearVariant(gc, origin, size, angle, centre, variant, colors, count, Sweep::kVertical);
}

int FillWithDiaUpGradientEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size,
                            float angle, tagPOINT centre, unsigned long variant,
                            const tagPDColor* colors, const float*, unsigned long count) {
  return LinearVariant(gc, origin, size, angle, centre, variant, colors, count, Sweep::kDiaUp);
}

int FillWithDiaDownGradientEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size,
                              float angle, tagPOINT centre, unsigned long variant,
                              const tagPDColor* colors, const float*, unsigned long count) {
  return LinearVariant(gc, origin, size, angle, centre, variant, colors, count, Sweep::kDiaDown);
}

// ---- corner and centre banded fills --------------------------------------

int FillCorneEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle,
                tagPOINT centre, const tagPDColor* colors, unsigned long count, unsigned char forward,
                unsigned char corner) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || colors == nullptr) return 0;
  if (count == 0) return 1;
  const Box b = Normalise(origin, size);
  const unsigned flags = (b.flipH ? 1u : 0u) | (b.flipV ? 2u : 0u);
  // In corner - 1, bit 0 means right and bit 1 means bottom, so XOR with the flips mirrors the
  // choice: corner 1 with a horizontal flip gives (0 ^ 1) + 1 = 2. Numbers outside 1 to 4 end at
  // the bottom right corner.
  corner = static_cast<unsigned char>((static_cast<unsigned char>(corner - 1) ^ flags) + 1);
  tagPOINT p[4], r[4];
  BoxCorners(b, p);
  if (!Corners(p, angle, centre, r)) return 0;
  cg->Save();
  DvSetCurrentGC(gc);
  const tagPOINT target = corner == 1 ? r[0] : corner == 2 ? r[1] : corner == 3 ? r[3] : r[2];
  int32_t sx[4], sy[4], ox[4] = {}, oy[4] = {};
  // The corners move at their own rates toward the target, whose own step is zero. The quads
  // therefore shrink into that corner while one vertex stays fixed.
  for (int v = 0; v < 4; ++v) {
    sx[v] = Step(target.x - r[v].x, static_cast<float>(count));
    sy[v] = Step(target.y - r[v].y, static_cast<float>(count));
  }
  tagPOINT q[4] = {r[0], r[1], r[2], r[3]};
  for (unsigned long i = 0; i < count; i += 2) {
    BandPen(cg, 3, colors[forward ? i : count - 1 - i]);
    StrokeQuad(cg, gc, q);
    for (int v = 0; v < 4; ++v) {
      ox[v] += sx[v], oy[v] += sy[v];
      q[v] = Offset(r[v], ox[v], oy[v]);
    }
  }
  cg->Restore();
  return 1;
}

int FillCenterEx(GraphicContext* gc, PDMutablePath*, tagPOINT origin, tagSIZE size, float angle,
                 tagPOINT centre, const tagPDColor* colors, unsigned long count,
                 unsigned char forward) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || colors == nullptr) return 0;
  if (count == 0) return 1;
  const Box b = Normalise(origin, size);
  // half is the divisor for the steps below, so a table of one colour still needs a value of 1; it
  // then gives a single quad.
  unsigned long half = count >> 1;
  if (half == 0) half = 1;
  tagPOINT p[4], r[4];
  BoxCorners(b, p);
  if (!Corners(p, angle, centre, r)) return 0;
  cg->Save();
  DvSetCurrentGC(gc);
  int32_t sx[4], sy[4], ox[4] = {}, oy[4] = {};
  for (int v = 0; v < 4; ++v) {
    // The caller's centre is both the pivot of the rotation and the point the quads shrink to, so
    // it need not be the middle of the box.
    sx[v] = Step(centre.x - r[v].x, static_cast<float>(half));
    sy[v] = Step(centre.y - r[v].y, static_cast<float>(half));
  }
  tagPOINT q[4] = {r[0], r[1], r[2], r[3]};
  unsigned long idx = 0;
  for (unsigned long k = 0; k <= half; k += 2) {
    BandPen(cg, 3, colors[forward ? idx : count - 1 - idx]);
    StrokeQuad(cg, gc, q);
    for (int v = 0; v < 4; ++v) {
      ox[v] += sx[v], oy[v] += sy[v];
      q[v] = Offset(r[v], ox[v], oy[v]);
    }
    // Derived from the k just drawn, so it lags a ring behind: with 8 colours the three rings use
    // entries 0, 0 and 4. The largest index used is 2 * half - 4, which keeps count - 1 - idx in
    // range.
    idx = std::min(2 * k, count);
  }
  cg->Restore();
  return 1;
}

int FillCustomCenterEx(GraphicContext* gc, PDMutablePath*, const tagPOINT* outline,
                       unsigned long outlineCount, tagPOINT origin, tagSIZE size, float angle,
                       tagPOINT centre, const tagPDColor* colors, unsigned long count,
                       unsigned char forward) {
  Context* cg = ContextOf(gc);
  if (cg == nullptr || colors == nullptr || outline == nullptr) return 0;
  const Box b = Normalise(origin, size);
  // One ring per unit along half of the longer side, so the spacing between stored rings is about
  // one unit on that axis.
  const uint64_t rings = static_cast<uint64_t>(std::max(b.s.cx, b.s.cy) / 2);
  const unsigned long half = count >> 1;
  // Fewer than two rings would divide by zero in recip, and a half of zero would do so when
  // picking a ring. These cases count as done with nothing painted.
  if (half == 0 || rings < 2 || outlineCount == 0) return 1;
  const uint64_t row = static_cast<uint64_t>(outlineCount) + 1;
  // Caps the table at the pixel limit of an image; above it the call succeeds without painting or
  // allocating.
  if (rings * row > platform::gfx::Image::kMaxPixels) return 1;
  const tagPOINT* pts = outline;
  tagGemIntPoint* turned = nullptr;
  // The rotated outline is an allocation owned by this function. It is released if the table
  // cannot be allocated, or else once the rings are built, after which pts must not be read.
  if (std::fabs(static_cast<double>(angle)) > 0.01) {
    turned = RotatePointByDegree(G(outline), static_cast<int>(outlineCount), G(&centre), angle);
    if (turned == nullptr) return 0;
    pts = P(turned);
  }
  const size_t bytes = static_cast<size_t>(rings * row * sizeof(tagPOINT));
  auto* table = static_cast<tagPOINT*>(PDAllocMem(bytes));
  if (table == nullptr) {
    PDFreeMem(turned);
    return 0;
  }
  std::memset(table, 0, bytes);
  // Ring i lies at i / (rings - 1) of the way from the outline to the centre: ring 0 is the
  // outline and the last one collapses onto the centre. With 5 rings, a point at x = 0 and a
  // centre at 100, ring 1 is at 25.
  const float recip = 1.0f / static_cast<float>(rings - 1);
  for (uint64_t i = 0; i < rings; ++i) {
    tagPOINT* ring = table + i * row;
    for (unsigned long j = 0; j < outlineCount; ++j) {
      // Widened to 64 bits before subtracting and multiplying, as a 32-bit distance times the ring
      // number could overflow.
      const int64_t dx = (static_cast<int64_t>(centre.x) - pts[j].x) * static_cast<int64_t>(i);
      const int64_t dy = (static_cast<int64_t>(centre.y) - pts[j].y) * static_cast<int64_t>(i);
      ring[j] = {static_cast<int32_t>(static_cast<float>(pts[j].x) + static_cast<float>(dx) * recip),
                 static_cast<int32_t>(static_cast<float>(pts[j].y) + static_cast<float>(dy) * recip)};
    }
    // The repeated first point is the extra column in row; stroking through it closes the polygon.
    ring[outlineCount] = ring[0];
  }
  PDFreeMem(turned);
  cg->Save();
  DvSetCurrentGC(gc);
  unsigned long m = 0;
  for (unsigned long j = 0; j <= half; j += 2) {
    BandPen(cg, 3, colors[forward ? m : count - 1 - m]);
    // Spreads the strokes over the stored rings: with 50 rings and half = 100, j = 50 picks ring
    // 25. At j = half the quotient equals rings, one past the end, hence the limit below.
    uint64_t r = rings * j / half;
    if (r >= rings - 1) r = rings - 1;
    const tagPOINT* ring = table + r * row;
    cg->BeginPath();
    cg->MoveTo(DevicePoint(gc, ring[0].x, ring[0].y));
    for (unsigned long k = 1; k <= outlineCount; ++k) cg->LineTo(DevicePoint(gc, ring[k].x, ring[k].y));
    cg->StrokePath();
    m = std::min(2 * j, count);
  }
  cg->Restore();
  PDFreeMem(table);
  return 1;
}

// Passes forward as 0, so the outer quad gets the last colour and the first colour lies toward the
// corner. The low byte of variant is the corner number.
int FillWithCorneGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin, tagSIZE size,
                            float angle, tagPOINT centre, unsigned long variant,
                            const tagPDColor* colors, const float*, unsigned long count) {
  if (colors == nullptr) return 0;
  return FillCorneEx(gc, region, origin, size, angle, centre, colors, count, 0,
                     static_cast<unsigned char>(variant & 0xFF));
}

// Variant 2 puts the first colour on the outer edge and variant 1 the last; other variants paint
// nothing and return 0.
int FillWithCenterGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin,
                             tagSIZE size, float angle, tagPOINT centre, unsigned long variant,
                             const tagPDColor* colors, const float*, unsigned long count) {
  if (colors == nullptr || (variant != 1 && variant != 2)) return 0;
  return FillCenterEx(gc, region, origin, size, angle, centre, colors, count, variant == 2 ? 1 : 0);
}

int FillWithCustomCenterGradientEx(GraphicContext* gc, PDMutablePath* region, tagPOINT origin,
                                   tagSIZE size, float angle, tagPOINT centre,
                                   unsigned long variant, const tagPDColor* colors, const float*,
                                   unsigned long count, const tagPOINT* outline,
                                   unsigned long outlineCount) {
  if (outline == nullptr || colors == nullptr || (variant != 1 && variant != 2)) return 0;
  return FillCustomCenterEx(gc, region, outline, outlineCount, origin, size, angle, centre, colors,
                            count, variant == 2 ? 1 : 0);
}

// ---- extended gradient fills ---------------------------------------------

int GradientWindowsRegionEx(GraphicContext* gc, PDMutablePath* region, tagPOINT point, tagSIZE size,
                            float rotation, tagPOINT center, const tagPDPptGradientFillEx* fill,
                            const tagPOINT* points, unsigned long pointCount) {
  if (fill == nullptr) return 0;
  // Styles outside both ranges, such as 8, return 0 with no change to the clip. The point list is
  // passed to the first path alone, where style 9 uses it.
  const int32_t style = fill->style;
  if ((style >= 1 && style <= 7) || style == 9)
    return GradientWindowsRegionExPPT(gc, region, point, size, rotation, center, fill, points, pointCount);
  if (style >= 17 && style <= 22)
    return GradientWindowsRegionExSO(gc, region, point, size, rotation, center, fill);
  return 0;
}

// Owns the two tables for the duration of the call. All paths after both allocations leave through
// the common end, so a new style should set result rather than return.
int GradientWindowsRegionExPPT(GraphicContext* gc, PDMutablePath* region, tagPOINT point,
                               tagSIZE size, float rotation, tagPOINT center,
                               const tagPDPptGradientFillEx* fill, const tagPOINT* points,
                               unsigned long pointCount) {
  if (fill == nullptr) return 0;
  // Widened before the sign is dropped, because the absolute value of the smallest 32-bit integer
  // does not fit in 32 bits. The longer side then sets the table length, one colour per unit.
  const uint64_t w = static_cast<uint64_t>(std::llabs(size.cx));
  const uint64_t h = static_cast<uint64_t>(std::llabs(size.cy));
  const unsigned long count = static_cast<unsigned long>(h < w ? w : h);
  if (count == 0) return 1;
  // Sizes are written as 3 bytes per colour and 4 per ramp value, so these numbers must change
  // together with the element types.
  auto* colors = static_cast<tagPDColor*>(PDAllocMem(3 * static_cast<size_t>(count)));
  if (colors == nullptr) return 0;
  auto* ramp = static_cast<float*>(PDAllocMem(4 * static_cast<size_t>(count)));
  if (ramp == nullptr) {
    PDFreeMem(colors);
    return 0;
  }
  int result = 0;
  // The tables are built before the clip is touched, so an unsupported gradient kind leaves the
  // clip alone.
  if (RepairGradientData(colors, ramp, count, fill) != 0 && SelectClipRgn(gc, region) != 0) {
    const unsigned long v = static_cast<uint32_t>(fill->variant);
    switch (fill->style) {
      case 1:
        result = FillWithHorizontalGradientEx(gc, region, point, size, rotation, center, v, colors, ramp, count);
        break;
      case 2:
        result = FillWithVerticalGradientEx(gc, region, point, size, rotation, center, v, colors, ramp, count);
        break;
      case 3:
        result = FillWithDiaUpGradientEx(gc, region, point, size, rotation, center, v, colors, ramp, count);
        break;
      case 4:
        result = FillWithDiaDownGradientEx(gc, region, point, size, rotation, center, v, colors, ramp, count);
        break;
      case 5:
        result = FillWithCorneGradientEx(gc, region, point, size, rotation, center, v, colors, ramp, count);
        break;
      case 6:
      case 7:
        result = FillWithCenterGradientEx(gc, region, point, size, rotation, center, v, colors, ramp, count);
        break;
      case 9:
        if (points != nullptr)
          result = FillWithCustomCenterGradientEx(gc, region, point, size, rotation, center, v, colors,
                                                  ramp, count, points, pointCount);
        break;
      default: break;
    }
  }
  PDFreeMem(colors);
  PDFreeMem(ramp);
  return result;
}

// The switch is off at start and shared by all contexts. While it is off, styles 17 to 22 return
// 0.
void SetSmoothGradientsEnabled(bool on) { g_smooth = on; }
bool SmoothGradientsEnabled() { return g_smooth; }

// Clips, fills the background and then calls the painter for the style. The painters cover just
// the band area, so a border left by values[3] shows the background.
int GradientWindowsRegionExSO(GraphicContext* gc, PDMutablePath* region, tagPOINT point,
                              tagSIZE size, float rotation, tagPOINT center,
                              const tagPDPptGradientFillEx* fill) {
  if (fill == nullptr) return 0;
  Box b = Normalise(point, size);
  // For a rotated shape the painters receive its bounding box, and the gradient's own angle comes
  // from values[2] instead.
  if (std::fabs(static_cast<double>(rotation)) > 0.02) {
    tagGemIntPoint o{b.o.x, b.o.y}, s{b.s.cx, b.s.cy};
    BoundBox(&o, &s, rotation, G(&center));
    b.o = {o.x, o.y};
    b.s = {s.x, s.y};
  }
  if (SelectClipRgn(gc, region) == 0) return 0;
  // Matches the colour of the outermost band, so border and gradient meet without an edge. Style
  // 18 runs from color2 at both sides to color1 in the middle; the others start with color1 on the
  // outside.
  const uint32_t background = fill->style == 18 ? fill->color2 : fill->color1;
  gc->SetCurrentGC();
  Context* cg = ContextOf(gc);
  // At this point the clip is already selected and the gc made current, so both remain in effect
  // when 0 is returned here.
  if (!g_smooth || cg == nullptr) return 0;
  cg->SetFillColor({(background & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                    ((background >> 16) & 0xFF) / 255.0, 1.0});
  cg->FillRect({static_cast<double>(point.x), static_cast<double>(point.y), static_cast<double>(size.cx),
                static_cast<double>(size.cy)});
  switch (fill->style) {
    case 17: GradientExLinearAxial(gc, region, b.o, b.s, fill, 1); return 1;
    case 18: GradientExLinearAxial(gc, region, b.o, b.s, fill, 0); return 1;
    case 19: GradientExRadial(gc, region, b.o, b.s, fill); return 1;
    case 20: GradientExEllipsoid(gc, region, b.o, b.s, fill); return 1;
    case 21: GradientExSquare(gc, region, b.o, b.s, fill); return 1;
    case 22: GradientExRectangular(gc, region, b.o, b.s, fill); return 1;
    default: return 0;
  }
}

// Band 0 gives color1 and band m - 1 gives color2, with rounding per channel: from 0 to 255, band
// 1 of 3 is 127.5 and becomes 128. The early return avoids dividing by m - 1 = 0, and the top byte
// of the result is zero.
uint32_t SmoothBandColor(uint32_t color1, uint32_t color2, long k, long m) {
  if (m <= 1) return color1 & 0xFFFFFF;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float c1 = static_cast<float>((color1 >> shift) & 0xFF);
    const float c2 = static_cast<float>((color2 >> shift) & 0xFF);
    const float v = c1 + (c2 - c1) * static_cast<float>(k) / static_cast<float>(m - 1);
    out |= (static_cast<uint32_t>(Round(static_cast<double>(v))) & 0xFF) << shift;
  }
  return out;
}

// Picks the vertex count from an estimate of the ellipse's perimeter. Radii of 100 give about 628,
// which is limited to 256, halved to 128 and already a multiple of 4. GradientExEllipsoid needs
// that multiple to fill four equal quarters.
unsigned EllipsoidRingPoints(long ra, long rb) {
  const double v = kPi * (1.5 * static_cast<double>(ra + rb) -
                          std::sqrt(std::fabs(static_cast<double>(ra) * static_cast<double>(rb))));
  const double clamped = std::clamp(v, -2147483648.0, 2147483647.0);
  unsigned p = static_cast<uint16_t>(static_cast<int64_t>(clamped));
  if (p < 32) p = 32;
  if (p > 256) p = 256;
  if (ra > 32 && rb > 32 && ra + rb < 8192) p /= 2;
  return (p + 3) / 4 * 4;
}

// Draws parallel lines one unit apart, long enough to span the turned box. With linear set there
// is one ramp from side to side; otherwise it is mirrored about the middle.
int GradientExLinearAxial(GraphicContext* gc, PDMutablePath*, tagPOINT point, tagSIZE size,
                          const tagPDPptGradientFillEx* fill, int linear) {
  if (fill == nullptr || ContextOf(gc) == nullptr) return 1;
  SmoothFrame fr = BeginSmooth(gc, fill);
  const long w = size.cx, h = size.cy;
  const long cx = point.x + w / 2, cy = point.y + h / 2;
  double L, W;
  Extent(w, h, fr.t, L, W);
  const long xs = static_cast<long>(cx - L / 2);
  // The border is taken off one side for linear and split over both for axial. For W = 200 and f =
  // 0.25 the lines start 50 or 25 units in.
  const long ys = static_cast<long>(linear ? cy - W / 2 + W * fr.f : cy - W / 2 + W * fr.f / 2);
  // One line per unit plus the closing one: 200 * 0.75 gives 151 lines.
  const long n = Round(W * (1 - fr.f)) + 1;
  const long half = n / 2;
  // Already relative to the centre, unlike xs, which is why only the start point subtracts cx when
  // the line is turned.
  const long xe = static_cast<long>(xs + L - cx);
  for (long i = 0; i < n; ++i) {
    long k = i, m = n;
    if (!linear) {
      // Distance from the middle line, so the colour reaches color1 there and color2 at the sides.
      // With 151 lines half is 75, and k runs from 75 down to 0 and back to 75.
      k = i <= half ? half - i : i - half;
      k = std::clamp(k, 0L, half);
      m = half + 1;
    }
    SmoothPen(fr, 2, k, m);
    const tagPOINT line[2] = {Turn(xs - cx, ys + i - cy, cx, cy, fr.t), Turn(xe, ys + i - cy, cx, cy, fr.t)};
    StrokePoints(fr, line, 2, false);
  }
  EndSmooth(fr);
  return 1;
}

// Strokes circles one unit inside each other, from the outer diameter inward. The turn angle is
// not used, since it would not change a circle.
int GradientExRadial(GraphicContext* gc, PDMutablePath*, tagPOINT point, tagSIZE size,
                     const tagPDPptGradientFillEx* fill) {
  if (fill == nullptr || ContextOf(gc) == nullptr) return 1;
  SmoothFrame fr = BeginSmooth(gc, fill);
  const long w = size.cx, h = size.cy;
  // Centre position in percent of the box, where 50 means the middle. For a width of 200, 75
  // shifts the circles 50 units to the right.
  const double ox = (static_cast<int32_t>(fill->values[0]) - 50) / 100.0 * w;
  const double oy = (static_cast<int32_t>(fill->values[1]) - 50) / 100.0 * h;
  const int64_t sq = static_cast<int64_t>(w) * w + static_cast<int64_t>(h) * h;
  // The box diagonal as diameter makes a centred circle reach the corners: 300 by 400 gives 500
  // before the border is taken off. The squares were summed in 64 bits, as they soon exceed 32.
  const long d = static_cast<long>(std::sqrt(static_cast<double>(sq)) * (1 - fr.f));
  const long x0 = static_cast<long>(point.x - (d - w) / 2 + ox);
  const long y0 = static_cast<long>(point.y - (d - h) / 2 + oy);
  const long bands = d / 2;
  for (long i = 0; i < bands; ++i) {
    SmoothPen(fr, 2, i, bands);
    const tagPOINT tl = ConvertTwipToPixel(x0 + i, y0 + i, 0);
    const tagPOINT br = ConvertTwipToPixel(x0 + d - i, y0 + d - i, 0);
    double r = br.x, bt = br.y;
    // Keeps the innermost ellipses at least two pixels wide and high, where conversion to pixels
    // would otherwise bring the edges together.
    if (r < tl.x + 2) r = tl.x + 2;
    if (bt < tl.y + 2) bt = tl.y + 2;
    StrokeEllipse(fr.cg, tl.x, tl.y, r, bt);
  }
  EndSmooth(fr);
  return 1;
}

// Strokes nested ellipses as polygons, because they can be turned by t. Both radii shrink by one
// per ring, so the rings keep their distance but not their proportions.
int GradientExEllipsoid(GraphicContext* gc, PDMutablePath*, tagPOINT point, tagSIZE size,
                        const tagPDPptGradientFillEx* fill) {
  if (fill == nullptr || ContextOf(gc) == nullptr) return 1;
  SmoothFrame fr = BeginSmooth(gc, fill);
  const long w = size.cx, h = size.cy;
  const long cx = point.x + w / 2, cy = point.y + h / 2;
  // Scaling by the square root of 2 takes the ellipse through the corners of the box. A width of
  // 100 gives 141 and a half axis of 70 when there is no border.
  const long a = static_cast<long>(static_cast<long>(w * 1.4142) * (1 - fr.f)) / 2;
  const long b = static_cast<long>(static_cast<long>(h * 1.4142) * (1 - fr.f)) / 2;
  // Stops when the shorter half axis reaches zero, so neither radius turns negative.
  const long n = std::min(a, b) + 1;
  for (long i = 0; i < n; ++i) {
    const long ra = a - i, rb = b - i;
    const unsigned count = EllipsoidRingPoints(ra, rb);
    auto* pts = static_cast<tagPOINT*>(PDAllocMem(count * sizeof(tagPOINT)));
    // Leaves the loop rather than the function, so EndSmooth still restores the context; the rings
    // drawn so far stay.
    if (pts == nullptr) break;
    const unsigned q = count / 4, half = count / 2;
    const double step = kPi / (q - 1) / 2;
    // Computes one quarter and mirrors it into the other three. The index formulas keep the points
    // in order around the ellipse: with 32 points, j = 0 fills 0, 15, 16 and 31. q is at least 8,
    // so q - 1 in step is not zero.
    for (unsigned j = 0; j < q; ++j) {
      const double phi = j * step;
      const long X = Round(ra * std::cos(phi)), Y = Round(-rb * std::sin(phi));
      pts[j] = Turn(X, Y, cx, cy, fr.t);
      pts[half - 1 - j] = Turn(-X, Y, cx, cy, fr.t);
      pts[half + j] = Turn(-X, -Y, cx, cy, fr.t);
      pts[count - 1 - j] = Turn(X, -Y, cx, cy, fr.t);
    }
    SmoothPen(fr, 3, i, n);
    // No closing line is needed, since the first and last points coincide: both are (ra, 0) before
    // the turn.
    StrokePoints(fr, pts, static_cast<int>(count), false);
    PDFreeMem(pts);
  }
  EndSmooth(fr);
  return 1;
}

namespace {

// Turns the four corners of an upright rectangle about (ex, ey). The corners go around in order,
// and the closing line is requested because the first is not repeated.
void StrokeRing(const SmoothFrame& fr, long x0, long y0, long x1, long y1, long ex, long ey) {
  const tagPOINT q[4] = {Turn(x0 - ex, y0 - ey, ex, ey, fr.t), Turn(x0 - ex, y1 - ey, ex, ey, fr.t),
                         Turn(x1 - ex, y1 - ey, ex, ey, fr.t), Turn(x1 - ex, y0 - ey, ex, ey, fr.t)};
  StrokePoints(fr, q, 4, true);
}

}  // namespace

// Strokes nested squares about a centre given in percent of the box, so 50 and 50 mean its middle.
// The same point is the pivot for the turn.
int GradientExSquare(GraphicContext* gc, PDMutablePath*, tagPOINT point, tagSIZE size,
                     const tagPDPptGradientFillEx* fill) {
  if (fill == nullptr || ContextOf(gc) == nullptr) return 1;
  SmoothFrame fr = BeginSmooth(gc, fill);
  const long w = size.cx, h = size.cy;
  const long ex = static_cast<long>(point.x + w * static_cast<int32_t>(fill->values[0]) / 100.0);
  const long ey = static_cast<long>(point.y + h * static_cast<int32_t>(fill->values[1]) / 100.0);
  double L, W;
  Extent(w, h, fr.t, L, W);
  // The larger of the two turned extents becomes the side, so a centred square covers the box in
  // both directions before the border is removed.
  L = W = std::max(L, W) * (1 - fr.f);
  const long xs = static_cast<long>(ex - L / 2), ys = static_cast<long>(ey - W / 2);
  const long s = static_cast<long>(L);
  const long bands = s / 2;
  for (long i = 0; i < bands; ++i) {
    SmoothPen(fr, 2, i, bands);
    StrokeRing(fr, xs + i, ys + i, xs + s - i, ys + s - i, ex, ey);
  }
  EndSmooth(fr);
  return 1;
}

// Like GradientExSquare, but keeps the width and height of the turned bounds separate, so the
// innermost shape is a line rather than a point when they differ.
int GradientExRectangular(GraphicContext* gc, PDMutablePath*, tagPOINT point, tagSIZE size,
                          const tagPDPptGradientFillEx* fill) {
  if (fill == nullptr || ContextOf(gc) == nullptr) return 1;
  SmoothFrame fr = BeginSmooth(gc, fill);
  const long w = size.cx, h = size.cy;
  const long ex = static_cast<long>(point.x + w * static_cast<int32_t>(fill->values[0]) / 100.0);
  const long ey = static_cast<long>(point.y + h * static_cast<int32_t>(fill->values[1]) / 100.0);
  double L, W;
  Extent(w, h, fr.t, L, W);
  const double l2 = L * (1 - fr.f), w2 = W * (1 - fr.f);
  const long xs = static_cast<long>(ex - l2 / 2), ys = static_cast<long>(ey - w2 / 2);
  // The shorter side limits the ring count, as each ring loses a unit on all sides. For 200 by 100
  // that is 101 / 2 = 50 rings, with insets from 0 to 49, so opposite sides do not cross.
  const long n = static_cast<long>(std::min(l2, w2) + 1);
  const long bands = n / 2;
  for (long i = 0; i < bands; ++i) {
    SmoothPen(fr, 2, i, bands);
    const long x1 = static_cast<long>(xs + l2 - i - ex) + ex;
    const long y1 = static_cast<long>(ys + w2 - i - ey) + ey;
    StrokeRing(fr, xs + i, ys + i, x1, y1, ex, ey);
  }
  EndSmooth(fr);
  return 1;
}

// ---- path-gradient raster helpers ----------------------------------------

unsigned long INTERPOLATE_PIXEL_256(unsigned long x, unsigned long a, unsigned long y,
                                    unsigned long b) {
  const uint32_t X = static_cast<uint32_t>(x), Y = static_cast<uint32_t>(y);
  const uint32_t A = static_cast<uint32_t>(a), B = static_cast<uint32_t>(b);
  // Blends two channels in one multiplication. The weights a and b must add up to 256: a channel
  // then reaches at most 255 * 256 = 65280, which fits its 16-bit lane. Equal weights of 128 on
  // 255 and 0 give 127.
  const uint32_t lo = (((X & 0x00FF00FFu) * A + (Y & 0x00FF00FFu) * B) >> 8) & 0x00FF00FFu;
  // The other two channels are shifted down first, so their products end up in the upper byte of
  // each lane, which is their original place, and no shift back is needed.
  const uint32_t hi = (((X >> 8) & 0x00FF00FFu) * A + ((Y >> 8) & 0x00FF00FFu) * B) & 0xFF00FF00u;
  return lo | hi;
}

// Finds the foot of the perpendicular on the infinite line through a and b, so it may lie outside
// the segment. Equal points give that point as the foot. Both foot and distance are truncated: for
// (10, 0) and the line through (0, 0) and (10, 10) the foot is (5, 5) and the result 7. foot may
// be null.
int DistancePointLine(tagPOINT p, const tagPOINT* a, const tagPOINT* b, tagPOINT* foot) {
  tagPOINT f;
  double dist;
  if (a->x == b->x && a->y == b->y) {
    f = *a;
  } else if (a->x == b->x) {
    f = {a->x, p.y};
  } else if (a->y == b->y) {
    f = {p.x, a->y};
  } else {
    // Widened before the products, which would overflow 32 bits for large coordinates. The squared
    // length l is above zero because equal points were handled first.
    const int64_t ex = static_cast<int64_t>(a->x) - b->x, ey = static_cast<int64_t>(a->y) - b->y;
    const int64_t c = static_cast<int64_t>(a->x) * b->y - static_cast<int64_t>(b->x) * a->y;
    const int64_t k = ex * p.x + ey * p.y;
    const double l = static_cast<double>(ex * ex + ey * ey);
    f = {static_cast<int32_t>(static_cast<double>(ex * k - ey * c) / l),
         static_cast<int32_t>(static_cast<double>(ey * k + ex * c) / l)};
  }
  const double dx = static_cast<double>(f.x) - p.x, dy = static_cast<double>(f.y) - p.y;
  dist = std::sqrt(dx * dx + dy * dy);
  if (foot != nullptr) *foot = f;
  return static_cast<int>(dist);
}

// Spreads the stops over the shared table at 1024 entries per position unit. positions must be in
// ascending order, with n entries in both arrays. Without input the table and the sum are cleared,
// so no older gradient remains.
void RepaireXmlColors(const unsigned long* colors, const int* positions, unsigned short n) {
  if (n == 0 || colors == nullptr || positions == nullptr) {
    std::memset(g_colorTable, 0, sizeof(g_colorTable));
    g_colorSum = 0;
    return;
  }
  const int64_t first = static_cast<int64_t>(positions[0]) * 1024;
  const int64_t last = static_cast<int64_t>(positions[n - 1]) * 1024;
  g_colorSum = static_cast<int32_t>(last);
  int64_t i = 0;
  // Entries up to and including the first stop take its colour, so a gradient that starts late has
  // a plain lead-in.
  for (; i <= first && i < kXmlColorTableSize; ++i) g_colorTable[i] = static_cast<uint32_t>(colors[0]);
  i = first + 1;
  float t = static_cast<float>(i) * 0.0009765625f;
  unsigned j = 0;
  // Past the table's end nothing more is written.
  for (; i < last && i < kXmlColorTableSize; ++i) {
    if (j + 1 >= n) break;
    const float span = static_cast<float>(positions[j + 1] - positions[j]);
    // Weight of the right-hand stop in 1/256 units; halfway between two stops it is 128. Two stops
    // at the same position give a zero span, and the weight 0 keeps the left colour instead of
    // dividing by zero.
    const int w = span != 0 ? static_cast<int>(256.0f * (t - static_cast<float>(positions[j])) / span) : 0;
    if (i >= 0 && i < kXmlColorTableSize)
      g_colorTable[i] = static_cast<uint32_t>(INTERPOLATE_PIXEL_256(colors[j], 256 - w, colors[j + 1], w));
    t += 0.0009765625f;
    // Moves on after t has passed the right stop, not when it reaches it, so the entry exactly on
    // a stop still blends to that stop's full colour.
    if (t > static_cast<float>(positions[j + 1])) ++j;
  }
  // The remaining entries repeat the last colour, so the whole table is defined even when the
  // stops end early.
  for (int64_t k = std::max<int64_t>(i, 0); k < kXmlColorTableSize; ++k)
    g_colorTable[k] = static_cast<uint32_t>(colors[n - 1]);
}

unsigned DrawXMLPathGradient(GraphicContext*, tagPOINT origin, tagSIZE size, tagPOINT centre,
                             const tagPOINT* points, unsigned long count, float angle) {
  if (points == nullptr) return static_cast<unsigned>(count);
  float ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  float w = static_cast<float>(size.cx), h = static_cast<float>(size.cy);
  if (ox < 0) w += ox, ox = 0;
  if (oy < 0) h += oy, oy = 0;
  (void)w, (void)h;
  const float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y);
  const float ca = std::cos(angle), sa = std::sin(angle);
  auto frame = [&](float x, float y, float& fx, float& fy) {
    fx = (x - cx) * ca - (y - cy) * sa + (cx - ox);
    fy = (x - cx) * sa + (y - cy) * ca + (cy - oy);
  };
  float m = 0, mP = 0, mQ = 0;
  for (unsigned long i = 0; i < count; ++i) {
    const tagPOINT a = points[i], b = points[(i + 1) % count];
    // Repeated points form an edge without direction and are skipped. The modulo above joins the
    // last point to the first.
    if (a.x == b.x && a.y == b.y) continue;
    tagPOINT foot{};
    const int d = DistancePointLine(centre, &a, &b, &foot);
    if (a.x != b.x) m = static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    if (a.x != centre.x) mP = static_cast<float>(a.y - centre.y) / static_cast<float>(a.x - centre.x);
    if (b.x != centre.x) mQ = static_cast<float>(b.y - centre.y) / static_cast<float>(b.x - centre.x);
    const bool vertical = a.x == b.x, horizontal = a.y == b.y;
    for (int j = 1; j <= d; ++j) {
      const float sx = static_cast<float>(foot.x) < cx ? -1.0f : 1.0f;
      const float sy = static_cast<float>(foot.y) < cy ? -1.0f : 1.0f;
      const float X = vertical ? cx + sx * j : cx + sx * j * std::fabs(m) * std::sqrt(1 / (m * m + 1));
      const float Y = horizontal ? cy + sy * j : cy + (cx - X) / m;
      float x1, y1, x2, y2;
      auto end = [&](const tagPOINT& e, float me, float& ex, float& ey) {
        if (vertical) {
          ex = X, ey = me * (X - cx) + cy;
        } else if (horizontal) {
          ey = Y, ex = e.x == centre.x ? cx : cx + (Y - cy) / me;
        } else if (e.x == centre.x) {
          ex = cx, ey = m * (cx - X) + Y;
        } else if (e.y == centre.y) {
          ey = cy, ex = X + (cy - Y) / m;
        } else {
          ex = (m * X + cy - me * cx - Y) / (m - me), ey = me * (ex - cx) + cy;
        }
      };
      end(a, mP, x1, y1);
      end(b, mQ, x2, y2);
      float fx1, fy1, fx2, fy2;
      frame(x1, y1, fx1, fy1);
      frame(x2, y2, fx2, fy2);
      (void)fx1, (void)fy1, (void)fx2, (void)fy2;
    }
  }
  return static_cast<unsigned>(count);
}

// Points into the shared table: the caller must not free it, and its contents change with the next
// RepaireXmlColors.
const uint32_t* XmlColorTable() { return g_colorTable; }
int32_t XmlColorSum() { return g_colorSum; }

// Returns the file-level variables to their start values and clears the current graphic context,
// so one test's settings do not reach the next.
void ResetFillStateForTesting() {
  std::memset(g_colorTable, 0, sizeof(g_colorTable));
  g_colorSum = 0;
  g_smooth = false;
  DvSetCurrentGC(nullptr);
}

}  // namespace pdpptwin
