/*
 * Keeps a freehand or highlighter stroke as a record plus a list of points in twips, and loads,
 * saves, bounds, hit-tests and draws it. The box around the points is computed when points come in
 * and kept in m_bound; GetBound then only widens it by the pen. Hit-testing and drawing convert
 * the points to pixels as they walk the list, and both skip strokes of fewer than two points. The
 * record's pointCount steers these loops, so the list must hold at least that many points.
 */
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"

#include <algorithm>

#include "documentshare/pdcommon/pd_graphics.h"
#include "platform/gfx/context.h"

namespace {
using platform::gfx::Context;
using platform::gfx::Point;

Point P(const tagPOINT& p) { return Point{static_cast<double>(p.x), static_cast<double>(p.y)}; }
}  // namespace

CPDAnnotStroke::CPDAnnotStroke(unsigned short type, bool highlighter)
    : m_bHighlighter(highlighter) {
  SetObjectType(type);
}

bool CPDAnnotStroke::ReadCoreData_Early(CPDArchive& ar) {
  // The record is read into a local and stored only once the points are in, so a read that fails
  // leaves m_rec as it was.
  tagPDAnnotStroke r{};
  ar >> r.flag >> r.penWidth >> r.red >> r.green >> r.blue >> r.pointCount;
  if (ar.HasReadError()) return false;
  // Eight bytes a point must be there before the list is grown, once.
  if (!pdobj::Fits(ar, 8ull * r.pointCount) || r.pointCount > 0x7FFFFFFFu) return false;
  // The cast cannot go negative, as the count was just checked against the int range. The size
  // check multiplies in 64 bits, so a huge count cannot wrap to a small size.
  const int n = static_cast<int>(r.pointCount);
  if (n == 0) {
    m_rec = r;
    m_points.RemoveAll();
    return true;
  }
  // Little-endian pairs of i32 are the points' own layout: copied at once
  // from a memory archive, read field by field otherwise.
  const unsigned char* direct = CPDArchive::IsLittleEndian() ? ar.PeekDirect(8ul * n) : nullptr;
  if (direct != nullptr) {
    if (!m_points.AssignBytes(direct, n)) return false;
    // Peeking does not move the archive on, so the copied bytes are skipped here; otherwise the
    // next field would be read from the points.
    ar.SkipDirect(8ul * n);
  } else {
    // Points read one by one gather in a local list, so a read error half-way leaves m_points
    // alone.
    PDPointArray points;
    if (!points.Reserve(n)) return false;
    for (int i = 0; i < n; ++i) {
      int x = 0, y = 0;
      ar >> x >> y;
      points.Add(tagPDPoint{x, y}, 0);
    }
    if (ar.HasReadError()) return false;
    m_points = points;
  }
  // Must come before CalcBoundRect, which looks at m_rec.pointCount.
  m_rec = r;
  CalcBoundRect(m_bound);
  return true;
}

bool CPDAnnotStroke::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.flag << m_rec.penWidth << m_rec.red << m_rec.green << m_rec.blue
     << static_cast<unsigned int>(m_rec.pointCount);
  for (uint32_t i = 0; i < m_rec.pointCount; ++i) {
    const tagPDPoint p = m_points[static_cast<int>(i)];
    ar << static_cast<int>(p.x) << static_cast<int>(p.y);
  }
  return true;
}

void CPDAnnotStroke::SetPoints(const PDPointArray& points) {
  m_points = points;
  // The box is computed only if the record already counts two points or more, so the record has to
  // be set before the points.
  CalcBoundRect(m_bound);
}

namespace {
// The box of n >= 1 points. Eight lanes take four points' x,y pairs as
// they lie, so the loop vectorises without separating x from y (min and
// max of 32-bit lanes are single instructions with AVX2, picked at run
// time: no ifunc, whose resolver runs before a sanitizer's runtime).
__attribute__((always_inline)) inline tagPDRect PointsBoxLanes(const tagPDPoint* p, int n) {
  int32_t lo[8], hi[8];
  // All four lane pairs start from the first point, so unused lanes cannot spoil the result, and
  // the loop can begin at point 1.
  for (int j = 0; j < 8; j += 2) {
    lo[j] = hi[j] = p[0].x;
    lo[j + 1] = hi[j + 1] = p[0].y;
  }
  int i = 1;
  for (; i + 4 <= n; i += 4) {
    for (int j = 0; j < 4; ++j) {
      lo[2 * j] = std::min(lo[2 * j], p[i + j].x);
      hi[2 * j] = std::max(hi[2 * j], p[i + j].x);
      lo[2 * j + 1] = std::min(lo[2 * j + 1], p[i + j].y);
      hi[2 * j + 1] = std::max(hi[2 * j + 1], p[i + j].y);
    }
  }
  // Points left over go into the first pair. With n = 10 the loop above takes points 1 to 8 and
  // this one takes point 9.
  for (; i < n; ++i) {
    lo[0] = std::min(lo[0], p[i].x);
    hi[0] = std::max(hi[0], p[i].x);
    lo[1] = std::min(lo[1], p[i].y);
    hi[1] = std::max(hi[1], p[i].y);
  }
  // Folds the other three pairs into the first, which then holds the box of all points.
  for (int j = 2; j < 8; j += 2) {
    lo[0] = std::min(lo[0], lo[j]);
    hi[0] = std::max(hi[0], hi[j]);
    lo[1] = std::min(lo[1], lo[j + 1]);
    hi[1] = std::max(hi[1], hi[j + 1]);
  }
  return {lo[0], lo[1], hi[0], hi[1]};
}

// The forced inlining compiles the lane loop a second time here, with AVX2 allowed. It may run
// only on a processor that has AVX2, which PointsBox checks once and remembers.
__attribute__((target("avx2"))) tagPDRect PointsBoxAvx2(const tagPDPoint* p, int n) { return PointsBoxLanes(p, n); }

tagPDRect PointsBox(const tagPDPoint* p, int n) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? PointsBoxAvx2(p, n) : PointsBoxLanes(p, n);
}
}  // namespace

void CPDAnnotStroke::CalcBoundRect(tagPDRect& rect) {
  const int n = m_points.GetCount();
  if (m_rec.pointCount < 2 || n < 2) return;
  rect = PointsBox(m_points.GetHead(), n);
}

void CPDAnnotStroke::GetBound(tagPDRect& rect) {
  // m_bound is kept without the pen, so the width is applied afresh at each call.
  rect = pdannot::Widen(m_bound, m_rec.penWidth);
}

tagPOINT CPDAnnotStroke::PixelPoint(int i) const {
  const tagPDPoint p = m_points[i];
  return pdannot::ConvertTwipToPixel(p.x, p.y);
}

bool CPDAnnotStroke::HitTest(long x, long y, unsigned long) {
  if (m_rec.pointCount <= 1 || m_points.GetCount() <= 1) return false;
  const int t = m_bHighlighter ? pdannot::ToleranceT3(m_rec.penWidth)
                               : pdannot::ToleranceT2(m_rec.penWidth);
  const tagPOINT at{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  // Each point is converted once and carried over as the start of the next segment; the first
  // segment within the tolerance ends the search.
  tagPOINT prev = PixelPoint(0);
  for (uint32_t i = 1; i < m_rec.pointCount; ++i) {
    const tagPOINT next = PixelPoint(static_cast<int>(i));
    if (PDGraphics::HitTestLine(prev, next, at, t)) return true;
    prev = next;
  }
  return false;
}

void CPDAnnotFreeHand::Draw(void* target, CPDWbPage*) {
  Context* c = pdannot::PageContext(target);
  if (c == nullptr || m_rec.pointCount < 2) return;
  c->Save();
  c->SetLineWidth(static_cast<double>(pdannot::PenPixels(m_rec.penWidth, true)));
  pdannot::TranslateForPage(*c);
  c->SetStrokeColor(platform::gfx::Color::FromRgba8(m_rec.red, m_rec.green, m_rec.blue));
  c->BeginPath();
  // Each segment its own sub-path: no joins.
  tagPOINT prev = PixelPoint(0);
  // Starts at point 0, so the first segment runs from that point to itself: three points give 0-0,
  // 0-1 and 1-2.
  for (uint32_t i = 0; i < m_rec.pointCount; ++i) {
    const tagPOINT next = PixelPoint(static_cast<int>(i));
    c->MoveTo(P(prev));
    c->LineTo(P(next));
    prev = next;
  }
  c->StrokePath();
  c->Restore();
}

void CPDAnnotHilight::Draw(void* target, CPDWbPage*) {
  Context* c = pdannot::PageContext(target);
  if (c == nullptr || m_rec.pointCount < 2) return;
  c->Save();
  pdannot::TranslateForPage(*c);
  c->SetStrokeColor(platform::gfx::Color::FromRgba8(m_rec.red, m_rec.green, m_rec.blue));
  // Multiply can only darken: white paper takes the pen's colour and black text stays black. With
  // any other flag the stroke is painted in the context's current mode.
  if (m_rec.flag == 0) c->SetBlendMode(platform::gfx::BlendMode::kMultiply);
  c->SetLineWidth(static_cast<double>(pdannot::PenPixels(m_rec.penWidth, true)));
  c->SetLineCap(platform::gfx::LineCap::kRound);
  c->SetLineJoin(platform::gfx::LineJoin::kRound);
  // One continuous path, unlike the freehand stroke: the round joins need connected segments, and
  // a single StrokePath keeps overlapping segments from being multiplied twice.
  c->BeginPath();
  c->MoveTo(P(PixelPoint(0)));
  for (uint32_t i = 0; i < m_rec.pointCount; ++i) c->LineTo(P(PixelPoint(static_cast<int>(i))));
  c->StrokePath();
  c->Restore();
}
