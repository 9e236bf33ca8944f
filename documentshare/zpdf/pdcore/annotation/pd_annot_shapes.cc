/*
 * Stores, measures, draws and hit-tests the shapes spanned by two points. The record keeps its
 * points in twips; bounds are given in twips, while drawing and hit-testing convert the points to
 * pixels anew on each call. Each Draw first asks for the page's context and gives up if there is
 * none, then opens a saved state with BeginStroke, builds and strokes its path, and restores. Hits
 * are measured against the drawn segments with a tolerance taken from the pen width, except for
 * the ellipse, which is tested as a filled area.
 */
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"

#include <algorithm>
#include <cmath>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/pdcommon/pd_graphics.h"
#include "platform/gfx/context.h"

namespace {

using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Point;

Color Opaque(unsigned char r, unsigned char g, unsigned char b) {
  return Color::FromRgba8(r, g, b);
}

Point P(const tagPOINT& p) { return Point{static_cast<double>(p.x), static_cast<double>(p.y)}; }

// Saves the state and sets what every shape strokes with.
void BeginStroke(Context& c, const tagPDAnnotShape& rec) {
  // The matching Restore belongs to the caller, after its last path. Without it the pen, the
  // colour and the page's offset would carry over to whatever is drawn next.
  c.Save();
  c.SetLineWidth(static_cast<double>(pdannot::PenPixels(rec.penWidth, true)));
  pdannot::TranslateForPage(c);
  c.SetStrokeColor(Opaque(rec.red, rec.green, rec.blue));
}

// Narrows the caller's long coordinates to the 32-bit point that the line test takes.
bool Hit(const tagPOINT& a, const tagPOINT& b, long x, long y, int tolerance) {
  return PDGraphics::HitTestLine(a, b, {static_cast<int32_t>(x), static_cast<int32_t>(y)},
                                 tolerance);
}

}  // namespace

CPDAnnotShape::CPDAnnotShape(unsigned short type, int boundPens) : m_nBoundPens(boundPens) {
  SetObjectType(type);
}

bool CPDAnnotShape::ReadCoreData_Early(CPDArchive& ar) {
  // Reading goes into a copy, and the error is checked once after the whole chain, so a read that
  // breaks off leaves the old record whole. The field order must stay the same as in
  // WriteCoreData_Early.
  tagPDAnnotShape r = m_rec;
  ar >> r.kind >> r.x1 >> r.y1 >> r.x2 >> r.y2 >> r.penWidth >> r.red >> r.green >> r.blue;
  if (ar.HasReadError()) return false;
  m_rec = r;
  return true;
}

bool CPDAnnotShape::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.kind << m_rec.x1 << m_rec.y1 << m_rec.x2 << m_rec.y2 << m_rec.penWidth << m_rec.red
     << m_rec.green << m_rec.blue;
  return true;
}

void CPDAnnotShape::GetBound(tagPDRect& rect) {
  // Computed in 32 bits, so corners near the 16-bit limits do not wrap. For a line with x1 = 100,
  // x2 = 40 and a pen of 20, grow is 5 x 20 = 100, giving left = -60 and right = 200.
  const int32_t grow = m_nBoundPens * m_rec.penWidth;
  rect.left = std::min(m_rec.x1, m_rec.x2) - grow;
  rect.top = std::min(m_rec.y1, m_rec.y2) - grow;
  rect.right = std::max(m_rec.x1, m_rec.x2) + grow;
  rect.bottom = std::max(m_rec.y1, m_rec.y2) + grow;
}

void CPDAnnotShape::PixelBox(long& left, long& top, long& right, long& bottom) const {
  // The points may have been dragged in any direction; sorting after the conversion gives left <=
  // right and top <= bottom, on which DrawBox and the ellipse's hit test rely.
  const tagPOINT a = pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y1);
  const tagPOINT b = pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y2);
  left = std::min(a.x, b.x);
  top = std::min(a.y, b.y);
  right = std::max(a.x, b.x);
  bottom = std::max(a.y, b.y);
}

// ---- line ---------------------------------------------------------------------

void CPDAnnotLine::Draw(void* target, CPDWbPage*) {
  Context* c = pdannot::PageContext(target);
  if (c == nullptr) return;
  // The ends are not const because head below takes them by plain reference; the shaft is stroked
  // before that happens.
  tagPOINT a = pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y1);
  tagPOINT b = pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y2);
  BeginStroke(*c, m_rec);
  c->BeginPath();
  c->MoveTo(P(a));
  c->LineTo(P(b));
  c->StrokePath();
  // The heads are filled, not stroked, and BeginStroke sets only the stroke colour, so the fill
  // colour has to be set as well.
  c->SetFillColor(Opaque(m_rec.red, m_rec.green, m_rec.blue));
  // Kind 0 is a bare line, kind 1 gets one head, and 2 or more gets a second one from the same
  // lambda with the ends swapped.
  if (m_rec.kind >= 1) {
    // The arrowhead follows the zoom, never the pen.
    const tagPOINT size = pdannot::ConvertTwipToPixel(226, 56);
    auto head = [&](tagPOINT& from, tagPOINT& to) {
      // Zeroed so that the log line below has defined values even when ArrowPoints answers false
      // and no head is filled.
      tagPOINT pts[3] = {};
      if (PDGraphics::ArrowPoints(from, to, pts, size.x, size.y)) {
        c->BeginPath();
        c->MoveTo(P(pts[0]));
        c->LineTo(P(pts[1]));
        c->LineTo(P(pts[2]));
        c->LineTo(P(pts[0]));
        c->ClosePath();
        c->FillPath();
      }
      PDDebugInfo(L"arrow line -- %d,%d,%d,%d,%d,%d", pts[0].x, pts[0].y, pts[1].x, pts[1].y,
                  pts[2].x, pts[2].y);
    };
    head(a, b);
    if (m_rec.kind >= 2) head(b, a);
  }
  c->Restore();
}

bool CPDAnnotLine::HitTest(long x, long y, unsigned long) {
  const tagPOINT a = pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y1);
  const tagPOINT b = pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y2);
  // Only the shaft is tested, with its own tolerance rule T1; the other shapes in this file use
  // T2.
  return Hit(a, b, x, y, pdannot::ToleranceT1(m_rec.penWidth));
}

// ---- rectangle and ellipse ------------------------------------------------------

namespace {
platform::gfx::Rect DrawBox(long left, long top, long right, long bottom) {
  // Expects ordered sides, as PixelBox gives them. Sides at 10 and 30 give a width of 20; two
  // sides both at 10 give 1, so a flat box still has some area.
  const long w = right - left, h = bottom - top;
  return platform::gfx::Rect(left, top, w == 0 ? 1 : w, h == 0 ? 1 : h);
}

// The ellipse inscribed in r as four Bezier quarters.
void AddEllipse(Context& c, const platform::gfx::Rect& r) {
  // The usual control-point ratio for a quarter circle, 4/3 x (sqrt(2) - 1), scaled separately by
  // each radius. In a 20 by 10 box at the origin the path starts at (20, 5) with its first control
  // point at about (20, 7.76). Each quarter starts where the one before it ended.
  constexpr double k = 0.5522847498307936;
  const double rx = r.size.width / 2, ry = r.size.height / 2;
  const double cx = r.origin.x + rx, cy = r.origin.y + ry;
  c.MoveTo(Point{cx + rx, cy});
  c.CurveTo(Point{cx + rx, cy + k * ry}, Point{cx + k * rx, cy + ry}, Point{cx, cy + ry});
  c.CurveTo(Point{cx - k * rx, cy + ry}, Point{cx - rx, cy + k * ry}, Point{cx - rx, cy});
  c.CurveTo(Point{cx - rx, cy - k * ry}, Point{cx - k * rx, cy - ry}, Point{cx, cy - ry});
  c.CurveTo(Point{cx + k * rx, cy - ry}, Point{cx + rx, cy - k * ry}, Point{cx + rx, cy});
  c.ClosePath();
}
}  // namespace

void CPDAnnotShape::StrokeBox(void* target, bool ellipse) const {
  Context* c = pdannot::PageContext(target);
  // Leaves before BeginStroke, so that Save and Restore stay paired.
  if (c == nullptr) return;
  long l, t, r, b;
  PixelBox(l, t, r, b);
  BeginStroke(*c, m_rec);
  c->BeginPath();
  if (ellipse) {
    AddEllipse(*c, DrawBox(l, t, r, b));
  } else {
    c->AddRect(DrawBox(l, t, r, b));
  }
  c->StrokePath();
  c->Restore();
}

void CPDAnnotRect::Draw(void* target, CPDWbPage*) { StrokeBox(target, false); }

bool CPDAnnotRect::HitTest(long x, long y, unsigned long) {
  // The corners are used as stored, without sorting, since a segment is the same from either end.
  // Only the four sides count: a point well inside the rectangle is no hit.
  const tagPOINT p11 = pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y1);
  const tagPOINT p21 = pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y1);
  const tagPOINT p22 = pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y2);
  const tagPOINT p12 = pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y2);
  const int t = pdannot::ToleranceT2(m_rec.penWidth);
  return Hit(p11, p21, x, y, t) || Hit(p22, p21, x, y, t) || Hit(p22, p12, x, y, t) ||
         Hit(p11, p12, x, y, t);
}

void CPDAnnotEllipse::Draw(void* target, CPDWbPage*) { StrokeBox(target, true); }

bool CPDAnnotEllipse::HitTest(long x, long y, unsigned long) {
  long l, t, r, b;
  PixelBox(l, t, r, b);
  const int tol = pdannot::ToleranceT2(m_rec.penWidth);
  // The tolerance widens the box before the radii are taken, so the ellipse itself grows. A box of
  // 20 by 10 at the origin with tolerance 2 has radii 12 and 7 around (10, 5): (21, 5) gives about
  // 0.84 and hits, while (21, 11) gives about 1.57 and misses although it lies in the widened box.
  l -= tol, t -= tol, r += tol, b += tol;
  if (x < l || x >= r || y < t || y >= b) return false;
  const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (x - (l + rx)) / rx, dy = (y - (t + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// ---- check mark and X mark --------------------------------------------------------

bool PDCalcCheckMarkPoints(const tagPOINT& tl, const tagPOINT& br, int angle, tagPOINT out[3]) {
  const int32_t l = tl.x, t = tl.y, r = br.x, b = br.y;
  // Doubles keep the thirds exact until the final cut towards zero. For a box from (0, 0) to (30,
  // 20), angle 0 gives (0, 13), (15, 20), (30, 0), and angle 90 gives (10, 0), (0, 10), (30, 20).
  const double w = r - l, h = b - t;
  auto tr = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
  switch (angle) {
    case 0:
    // 360 comes from kind 4 in CheckPoints and is the same as no turn.
    case 360:
      out[0] = {l, tr(t + h * 2 / 3)};
      out[1] = {(l + r) / 2, b};
      out[2] = {r, t};
      return true;
    case 90:
      out[0] = {tr(l + w / 3), t};
      out[1] = {l, t + (b - t) / 2};
      out[2] = {r, b};
      return true;
    case 180:
      out[0] = {r, tr(t + h / 3)};
      out[1] = {l + (r - l) / 2, t};
      out[2] = {l, b};
      return true;
    case 270:
      out[0] = {tr(l + w * 2 / 3), b};
      out[1] = {r, t + (b - t) / 2};
      out[2] = {l, t};
      return true;
    default:
      return false;
  }
}

void CPDAnnotCheckMark::CheckPoints(tagPOINT out[3]) const {
  long l, t, r, b;
  PixelBox(l, t, r, b);
  const tagPOINT tl{static_cast<int32_t>(l), static_cast<int32_t>(t)};
  const tagPOINT br{static_cast<int32_t>(r), static_cast<int32_t>(b)};
  // Orientations beyond the four quarter turns draw as orientation 0.
  const int angle = m_rec.kind <= 4 ? 90 * m_rec.kind : 0;
  // The answer can be dropped: the angle is 0, 90, 180, 270 or 360 here, so the points are filled
  // in each case.
  PDCalcCheckMarkPoints(tl, br, angle, out);
}

void CPDAnnotCheckMark::Draw(void* target, CPDWbPage*) {
  Context* c = pdannot::PageContext(target);
  if (c == nullptr) return;
  tagPOINT pts[3];
  CheckPoints(pts);
  BeginStroke(*c, m_rec);
  c->BeginPath();
  c->MoveTo(P(pts[0]));
  c->LineTo(P(pts[1]));
  c->LineTo(P(pts[2]));
  c->StrokePath();
  c->Restore();
}

bool CPDAnnotCheckMark::HitTest(long x, long y, unsigned long) {
  tagPOINT pts[3];
  CheckPoints(pts);
  const int t = pdannot::ToleranceT2(m_rec.penWidth);
  // The two arms are tested as drawn; the open side between the first and last points is not part
  // of the mark.
  return Hit(pts[0], pts[1], x, y, t) || Hit(pts[1], pts[2], x, y, t);
}

void CPDAnnotXCheckMark::Draw(void* target, CPDWbPage*) {
  Context* c = pdannot::PageContext(target);
  if (c == nullptr) return;
  BeginStroke(*c, m_rec);
  c->BeginPath();
  c->MoveTo(P(pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y1)));
  c->LineTo(P(pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y2)));
  // The second MoveTo starts a new sub-path, so the diagonals are not connected, and one
  // StrokePath draws both.
  c->MoveTo(P(pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y2)));
  c->LineTo(P(pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y1)));
  c->StrokePath();
  c->Restore();
}

bool CPDAnnotXCheckMark::HitTest(long x, long y, unsigned long) {
  const int t = pdannot::ToleranceT2(m_rec.penWidth);
  // The same two diagonals as in Draw; a change to one must be made in the other.
  return Hit(pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y1),
             pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y2), x, y, t) ||
         Hit(pdannot::ConvertTwipToPixel(m_rec.x1, m_rec.y2),
             pdannot::ConvertTwipToPixel(m_rec.x2, m_rec.y1), x, y, t);
}
