/*
 * Draws one path record: MacDrawPath makes the given context current, applies the pen and brush
 * settings, turns the points into a PDOutline and hands that to FillAndStrokePath, or clips to it.
 * The order matters, because MacCreatePen finds its target through the current context, and
 * FillAndStrokePath paints a solid brush with the fill colour that MacCreateBrush has already set.
 * Bitmap brushes go through FillPath instead, which installs a pattern for the length of its own
 * fill. Units holds the coordinate conversion of a single call, so the same points can land
 * differently under another pen.
 */
#include "documentshare/zpdf/pdmac/pd_path_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdmac/pd_region.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Point;

// Keeps the low 16 bits as a signed number, so larger coordinates wrap rather than saturate: 40000
// becomes -25536.
int32_t Low16(int64_t v) { return static_cast<int16_t>(v); }

// One cast serves both kinds because the extended record has the plain one as its base. Any other
// kind gives null, which callers must tell apart from a null pen.
const _tagLogPen* PenRecord(unsigned long kind, const void* pen) {
  return (kind == kPDPenRecordLog || kind == kPDPenRecordExt) ? static_cast<const _tagLogPen*>(pen)
                                                              : nullptr;
}

Color ColorOf(const RGBColor& c) {
  // The low byte is enough because the conversions store each channel as the 8-bit value times
  // 257: 0x80 is held as 0x8080 and comes back as 0x80. A channel not built that way would lose
  // its high byte here.
  return Color::FromRgba8(c.red & 0xFF, c.green & 0xFF, c.blue & 0xFF);
}

// The conversions of one call: logical to device units and the half-pen
// shift, which only a given pen other than the inside-frame style asks for.
struct Units {
  bool shift = false;
  float penHeight = 1.0f;

  long X(long x) const { return ConvertTwipToPixel(x); }
  long Y(long y) const {
    const long v = ConvertTwipToPixel(y);
    // Only y moves, by half the pen height after conversion, and the result is truncated: 100 with
    // a pen height of 5 gives 97.5, then 97.
    return shift ? static_cast<long>(static_cast<float>(v) - penHeight / 2) : v;
  }
  // Converted, shifted, kept to 16 bits.
  Point At(const tagPDPoint& p) const { return {double(Low16(X(p.x))), double(Low16(Y(p.y)))}; }
};

Point Raw(const tagPDPoint& p) { return {double(p.x), double(p.y)}; }

// The point where the ray from the centre towards (px, py) meets the
// ellipse, as a parametric angle (anticlockwise, y down).
double RayAngle(double cx, double cy, double a, double b, Point p) {
  // dy is turned round so that angles grow anticlockwise although y runs down.
  const double dx = p.x - cx, dy = cy - p.y;
  double x, y;
  // A vertical ray is handled apart because y is found below by dividing by dx. A radial point on
  // the centre itself also lands here and counts as pointing straight up.
  if (dx == 0) {
    x = 0;
    y = dy < 0 ? -b : b;
  } else {
    x = a * b * dx / std::sqrt(b * b * dx * dx + a * a * dy * dy);
    y = x * dy / dx;
  }
  // Dividing by the half axes turns the point into the ellipse's own parameter, which differs from
  // the plain angle unless a equals b. With a = 20, b = 10 and a ray at 45 degrees, the point is
  // about (8.94, 8.94) and the result about 63.4 degrees.
  return std::atan2(y / b, x / a);
}

// Wedge (2), chord (3) and arc (4) from the box corners and two radial
// points; false for an ellipse of no width or height.
bool BuildArc(unsigned char kind, const tagPDPoint* points, const Units& u, PDOutline& out) {
  const Point c0 = u.At(points[0]), c1 = u.At(points[1]);
  const double cx = (c0.x + c1.x) / 2, cy = (c0.y + c1.y) / 2;
  const double a = std::fabs(c1.x - c0.x) / 2, b = std::fabs(c1.y - c0.y) / 2;
  if (!(a > 0) || !(b > 0)) return false;
  const double start = RayAngle(cx, cy, a, b, u.At(points[2]));
  double sweep = RayAngle(cx, cy, a, b, u.At(points[3])) - start;
  // Both angles lie within one turn, so a single addition brings the sweep above 0 and up to a
  // full turn. A start of 90 degrees and an end of 0 give -90, then 270; two equal radial
  // directions give the whole ellipse.
  if (sweep <= 0) sweep += 2 * std::numbers::pi;
  // The wedge begins at the centre and closes back to it, the chord closes from the end of the arc
  // to its start, and the arc stays open.
  if (kind == 2) out.MoveTo({cx, cy});
  out.AddArc(cx, cy, a, b, start, sweep);
  if (kind != 4) out.Close();
  return true;
}

bool IsAxisRectangle(const tagPDPoint* p) {
  return (p[0].x == p[1].x || p[0].y == p[1].y) && (p[1].x == p[2].x || p[1].y == p[2].y) &&
         (p[2].x == p[3].x || p[2].y == p[3].y);
}

// Uses whatever fill the context holds at that moment: the solid colour from MacCreateBrush, or
// the pattern that FillPath has just set.
void FillWithColor(Context* context, const PDOutline& outline) {
  outline.Apply(*context);
  context->FillPath(platform::gfx::FillRule::kWinding);
}

}  // namespace

void MacCreatePen(unsigned long penKind, const void* pen) {
  GraphicContext* gc = DvGetCurrentGC();
  const _tagLogPen* p = PenRecord(penKind, pen);
  if (gc == nullptr || gc->GetCurrentGC() == nullptr || p == nullptr) return;
  Context& cg = *gc->GetCurrentGC();
  // The null style returns before the colour is set, so the context keeps its earlier stroke
  // colour. FillAndStrokePath tests the style again and leaves out the stroke.
  if (p->style == 5) {
    cg.SetLineWidth(0);
    return;
  }
  if (p->style >= 7) return;
  long width = static_cast<long>(p->width), height = static_cast<long>(p->height);
  if (gc->GetMapMode() == GraphicContext::kMapTwips) {
    width = ConvertTwipToPixel(width);
    height = ConvertTwipToPixel(height);
  }
  // The minimum is applied after conversion, and either side being short resets both: 50 by 10
  // becomes 20 by 20. Height has no other effect, since only the width reaches the context.
  if (width < 20 || height < 20) width = height = 20;
  cg.SetLineWidth(static_cast<double>(width));
  cg.SetStrokeColor(ColorOf(p->color));
}

void MacCreateBrush(Context* context, const _tagLogBrush* brush) {
  if (context != nullptr && brush != nullptr && brush->kind == 0) {
    context->SetFillColor(ColorOf(brush->color));
  }
}

int FillPath(Context* context, const PDOutline& outline, const _tagLogBrush* brush) {
  // The result tells "no brush" (0) from "handled or nothing to fill" (1); FillAndStrokePath does
  // not look at it.
  if (brush == nullptr || brush->kind == 1) return 0;
  if (context == nullptr || brush->kind != 6 || brush->header == nullptr || brush->bits == nullptr) {
    return 1;
  }
  const tagBITMAPINFOHEADER& h = brush->header->bmiHeader;
  // The height is negated in 64 bits because the lowest 32-bit value has no positive 32-bit
  // counterpart. The side limits that follow also keep the later casts to int in range.
  const int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (width < 1 || height < 1 || width > platform::gfx::Image::kMaxSide ||
      height > platform::gfx::Image::kMaxSide) {
    return 1;
  }
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which round up to 8
  // words or 32 bytes. The bits buffer must hold this many bytes for each row of the height.
  const size_t stride = static_cast<size_t>((width * h.biBitCount + 31) / 32 * 4);
  const platform::gfx::RetainedImage cell =
      PDImageFromBottomUpRows(brush->bits, stride * static_cast<size_t>(height), int(width),
                              int(height), h.biBitCount, stride, nullptr);
  if (cell.empty()) return 1;
  // Saving and restoring confines the pattern to this fill, so the stroke that follows and later
  // drawing find the earlier fill setting.
  context->Save();
  context->SetFillPattern(cell);
  FillWithColor(context, outline);
  context->Restore();
  return 1;
}

int FillAndStrokePath(Context* context, const PDOutline& outline, unsigned long penKind,
                      const void* pen, const _tagLogBrush* brush) {
  if (context == nullptr) return 1;
  // A solid brush relies on MacCreateBrush having run first, as the colour is not set here. The
  // fill comes before the stroke so that the line lies on top of it.
  if (brush != nullptr && brush->kind == 0) {
    FillWithColor(context, outline);
  } else if (brush != nullptr && brush->kind != 1) {
    FillPath(context, outline, brush);
  }
  const _tagLogPen* p = PenRecord(penKind, pen);
  // The null style has no line (width 0 would still give a hairline).
  if (pen != nullptr && (p == nullptr || p->style != 5)) {
    outline.Apply(*context);
    context->StrokePath();
  }
  return 1;
}

int MacClipPath(void*, unsigned char, unsigned short, const unsigned char*, const tagPDPoint*,
                int) {
  return 0;
}

int MacDrawPath(void* context, unsigned char pathKind, unsigned short count,
                const unsigned char* types, const tagPDPoint* points, unsigned char drawMode,
                unsigned char, unsigned char, RGBColor, RGBColor, int rop, unsigned long penKind,
                const void* pen, const _tagLogBrush* brush) {
  GraphicContext* gc = PDContextOf(context);
  // This must come before MacCreatePen, which takes its target from the current context. It also
  // runs before the early returns, so even a record that paints nothing changes the current
  // context.
  DvSetCurrentGC(gc);
  if (rop == kPDRop2Nop) return 1;
  if (gc == nullptr || gc->GetCurrentGC() == nullptr || points == nullptr || count < 1) return 1;
  Context* cg = gc->GetCurrentGC();
  cg->BeginPath();

  Units u;
  u.penHeight = gc->GetPenSize().height;
  if (pen != nullptr) {
    MacCreatePen(penKind, pen);
    // The shift stays off without a pen or with an unreadable pen kind. A null-style pen does turn
    // it on, although it draws no line.
    if (const _tagLogPen* p = PenRecord(penKind, pen)) u.shift = p->style != 6;
  }
  if (brush != nullptr) MacCreateBrush(cg, brush);

  PDOutline out;
  try {
    switch (pathKind) {
      case 1: {  // ellipse
        if (count < 2) return 1;
        // No half-pen shift for ellipses.
        long l = ConvertTwipToPixel(Low16(std::min(points[0].x, points[1].x)));
        long r = ConvertTwipToPixel(Low16(std::max(points[0].x, points[1].x)));
        long t = ConvertTwipToPixel(Low16(std::min(points[0].y, points[1].y)));
        long b = ConvertTwipToPixel(Low16(std::max(points[0].y, points[1].y)));
        // A width or height below 2 is widened to the right or downwards: 10 to 11 becomes 10 to
        // 12. This also catches a negative width left by 16-bit wrapping.
        if (r - l < 2) r = l + 2;
        if (b - t < 2) b = t + 2;
        out.AddEllipse(double(l), double(t), double(r - l), double(b - t));
        return FillAndStrokePath(cg, out, penKind, pen, brush);
      }
      case 2:
      case 3:
      case 4: {  // wedge, chord, arc
        if (count < 4 || (pathKind == 4 && pen == nullptr)) return 1;
        if (!BuildArc(pathKind, points, u, out)) return 1;
        // An arc passes no brush on, so it is stroked but never filled.
        return FillAndStrokePath(cg, out, penKind, pen, pathKind == 4 ? nullptr : brush);
      }
      case 5: {  // rectangle, 18 logical units larger
        if (count < 2) return 1;
        const int64_t l = Low16(std::min(points[0].x, points[1].x));
        const int64_t t = std::min(points[0].y, points[1].y);
        // The 18 is added in 64 bits, so a coordinate near the 32-bit limit cannot overflow, and
        // before conversion: corners 100 and 300 give a right edge of 318 logical units.
        const int64_t r = Low16(int64_t{std::max(points[0].x, points[1].x)} + 18);
        const int64_t b = int64_t{std::max(points[0].y, points[1].y)} + 18;
        const double x0 = double(u.X(long(l))), x1 = double(u.X(long(r)));
        const double y0 = double(u.Y(Low16(t))), y1 = double(u.Y(Low16(b)));
        out.AddRect(x0, y0, x1 - x0, y1 - y0);
        return FillAndStrokePath(cg, out, penKind, pen, brush);
      }
      case 6: {  // rounded rectangle, drawn square
        // The third point must be present but is not read. The two corners are used in the order
        // given, so the width and height may be negative.
        if (count < 3) return 1;
        const Point p0 = u.At(points[0]), p1 = u.At(points[1]);
        out.AddRect(p0.x, p0.y, p1.x - p0.x, p1.y - p0.y);
        return FillAndStrokePath(cg, out, penKind, pen, brush);
      }
      case 8: {  // line
        if (count < 2 || pen == nullptr) return 1;
        out.MoveTo(u.At(points[0]));
        out.LineTo(u.At(points[1]));
        return FillAndStrokePath(cg, out, penKind, pen, nullptr);
      }
      case 9: {  // polyline
        if (count < 2 || pen == nullptr) return 1;
        out.MoveTo(u.At(points[0]));
        for (unsigned i = 1; i < count; ++i) out.LineTo(u.At(points[i]));
        // The brush is passed on although the polyline is never closed, so a polyline with a brush
        // is filled as well as stroked.
        return FillAndStrokePath(cg, out, penKind, pen, brush);
      }
      case 11: {  // polygon
        // Four points with axis-parallel edges become a converted rectangle spanned by points 0
        // and 2, at least 1 unit each way. Any other polygon keeps its coordinates as given, with
        // no conversion and no half-pen shift.
        if (count == 4 && IsAxisRectangle(points)) {
          double l = double(u.X(Low16(std::min(points[0].x, points[2].x))));
          double t = double(u.Y(Low16(std::min(points[0].y, points[2].y))));
          double r = double(u.X(Low16(std::max(points[0].x, points[2].x))));
          double b = double(u.Y(Low16(std::max(points[0].y, points[2].y))));
          if (r - l < 1) r = l + 1;
          if (b - t < 1) b = t + 1;
          out.AddRect(l, t, r - l, b - t);
          if (const _tagLogPen* p = PenRecord(penKind, pen); p != nullptr && p->style < 7 && p->style != 5) {
            cg->SetStrokeColor(ColorOf(p->color));
          }
          return FillAndStrokePath(cg, out, penKind, pen, brush);
        }
        // A figure that cannot be held is a failure (bad_alloc below).
        std::vector<Point> figure;
        figure.reserve(count);
        for (unsigned i = 0; i < count; ++i) figure.push_back(Raw(points[i]));
        out.MoveTo(figure[0]);
        for (size_t i = 1; i < figure.size(); ++i) out.LineTo(figure[i]);
        out.Close();
        return FillAndStrokePath(cg, out, penKind, pen, brush);
      }
      case 13: {  // Bezier chain
        if (pen == nullptr) return 1;
        out.MoveTo(u.At(points[0]));
        // Points are taken in threes, and one or two left over are ignored: with seven points, 0
        // to 2 and 3 to 5 each give a curve and point 6 gives none.
        for (unsigned i = 0; i + 2 < count; i += 3) {
          out.CurveTo(Raw(points[i]), Raw(points[i + 1]), Raw(points[i + 2]));
        }
        return FillAndStrokePath(cg, out, penKind, pen, brush);
      }
      case 10:
      case 12:
      case 14:
      case 15: {  // typed path
        if (drawMode > 4) return 0;
        if (types == nullptr || (pathKind == 14 && pen == nullptr)) return 1;
        // True while a figure has been started and not closed. The first line or curve point after
        // a close therefore starts a new figure instead of running on from the old one.
        bool open = false;
        for (unsigned i = 0; i < count; ++i) {
          const Point p = u.At(points[i]);
          // The lowest bit is the close flag and the rest is the point type, so 3 is a line point
          // that also closes its figure.
          switch (types[i] & 0xFE) {
            case 2:
              if (open) {
                out.LineTo(p);
              } else {
                out.MoveTo(p);
              }
              open = true;
              break;
            case 4:
              if (!open) out.MoveTo(p);
              open = true;
              if (i > 0 && i + 2 < count) {
                out.CurveTo(Raw(points[i]), Raw(points[i + 1]), Raw(points[i + 2]));
                // Moving to the curve's last point makes the close test below read that point's
                // flag: a curve starting at index 4 closes when types[6] has the low bit set.
                i += 2;
              }
              break;
            case 6:
              out.MoveTo(p);
              open = true;
              break;
            default: break;
          }
          if ((types[i] & 1) != 0 && open) {
            out.Close();
            open = false;
          }
        }
        // Closes a last figure that carries no close flag, so a stroke includes its closing edge.
        // An earlier figure cut off by a move stays open.
        if (open) out.Close();
        switch (drawMode) {
          case 0:
          case 1: return FillAndStrokePath(cg, out, penKind, pen, nullptr);
          case 2: return FillAndStrokePath(cg, out, penKind, nullptr, brush);
          case 3: return FillAndStrokePath(cg, out, penKind, pen, brush);
          // Only mode 4 gets here, as higher ones returned 0 above. The clip is set without a
          // save, so it is still in force on the context after the return.
          default:
            out.Apply(*cg);
            cg->ClipToPath(platform::gfx::FillRule::kWinding);
            return 1;
        }
      }
      default: return 1;  // 0, 7, 16 and above draw nothing
    }
  } catch (const std::bad_alloc&) {
    return 0;  // the outline could not be built: nothing drawn
  }
}
