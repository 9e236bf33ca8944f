#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

#include <bit>
#include <cstring>

namespace {

// 32-bit wrap-around difference and sum.
int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool ReadByte(CPDArchive& ar, unsigned char& b) { return ar.ReadExact(&b, 1); }

bool SameFloat(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SamePoint(const tagPDPoint& a, const tagPDPoint& b) { return a.x == b.x && a.y == b.y; }
bool SameRect(const tagPDRect& a, const tagPDRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Delta point: (dx, dy) written as a point.
tagPDPoint Delta(const tagPDPoint& to, const tagPDPoint& from) {
  return {Sub(to.x, from.x), Sub(to.y, from.y)};
}

// A first point as the writer stores it (x clamped), so that sizes use
// the same deltas the writer writes.
tagPDPoint AsWritten(const tagPDPoint& p) { return {CPDInt32::Clamp(p.x), p.y}; }

}  // namespace

// ---- CPDInt32 ----------------------------------------------------------------

unsigned long CPDInt32::SizeOf(int32_t v) {
  if (v >= -8192 && v <= 8191) return 2;
  if (v >= -1048576 && v <= 1048575) return 3;
  return 4;
}

int CPDInt32::Encode(int32_t v, unsigned char out[4]) {
  // Arithmetic shifts of the two's complement value.
  if (v >= -64 && v <= 63) {
    out[0] = static_cast<unsigned char>(v & 0x7F);
    return 1;
  }
  if (v >= -8192 && v <= 8191) {
    out[0] = static_cast<unsigned char>(0x80 | ((v >> 7) & 0x7F));
    out[1] = static_cast<unsigned char>(v & 0x7F);
    return 2;
  }
  if (v >= -1048576 && v <= 1048575) {
    out[0] = static_cast<unsigned char>(0x80 | ((v >> 14) & 0x7F));
    out[1] = static_cast<unsigned char>(0x80 | ((v >> 7) & 0x7F));
    out[2] = static_cast<unsigned char>(v & 0x7F);
    return 3;
  }
  out[0] = static_cast<unsigned char>(0x80 | ((v >> 22) & 0x7F));
  out[1] = static_cast<unsigned char>(0x80 | ((v >> 15) & 0x7F));
  out[2] = static_cast<unsigned char>(0x80 | ((v >> 8) & 0x7F));
  out[3] = static_cast<unsigned char>(v & 0xFF);
  return 4;
}

void CPDInt32::Write(CPDArchive& ar, int32_t v) {
  unsigned char b[4];
  const int n = Encode(Clamp(v), b);
  ar.Write(b, static_cast<unsigned long>(n));
}

bool CPDInt32::Read(CPDArchive& ar, int32_t& out) {
  unsigned char b1 = 0, b2 = 0, b3 = 0, b4 = 0;
  if (!ReadByte(ar, b1)) return false;
  uint32_t v;
  if ((b1 & 0x80) == 0) {
    v = b1 & 0x7F;
    if (b1 & 0x40) v |= 0xFFFFFF80u;
  } else {
    if (!ReadByte(ar, b2)) return false;
    if ((b2 & 0x80) == 0) {
      v = uint32_t{b1 & 0x3Fu} << 7 | b2;
      if (b1 & 0x40) v |= 0xFFFFE000u;
    } else {
      if (!ReadByte(ar, b3)) return false;
      if ((b3 & 0x80) == 0) {
        v = uint32_t{b1 & 0x3Fu} << 14 | uint32_t{b2 & 0x7Fu} << 7 | b3;
        if (b1 & 0x40) v |= 0xFFF00000u;
      } else {
        // The fourth byte carries 8 value bits; no fifth byte follows.
        if (!ReadByte(ar, b4)) return false;
        v = uint32_t{b1 & 0x3Fu} << 22 | uint32_t{b2 & 0x7Fu} << 15 | uint32_t{b3 & 0x7Fu} << 8 | b4;
        if (b1 & 0x40) v |= 0xF0000000u;
      }
    }
  }
  out = static_cast<int32_t>(v);
  return true;
}

bool CPDInt32::SerializeToArchive(CPDArchive& ar) {
  m_rValue = Clamp(m_rValue);
  Write(ar, m_rValue);
  return true;
}

bool CPDInt32::SerializeFromArchive(CPDArchive& ar) { return Read(ar, m_rValue); }

// ---- CPDUInt32 ---------------------------------------------------------------

unsigned long CPDUInt32::SizeOf(uint32_t v) {
  if (v <= 0x3FFF) return 2;
  if (v <= 0x1FFFFF) return 3;
  if (v <= 0x0FFFFFFF) return 4;
  return 5;
}

int CPDUInt32::Encode(uint32_t v, unsigned char out[5]) {
  if (v <= 0x7F) {
    out[0] = static_cast<unsigned char>(v);
    return 1;
  }
  if (v <= 0x3FFF) {
    out[0] = static_cast<unsigned char>(0x80 | v >> 7);
    out[1] = static_cast<unsigned char>(v & 0x7F);
    return 2;
  }
  if (v <= 0x1FFFFF) {
    out[0] = static_cast<unsigned char>(0x80 | v >> 14);
    out[1] = static_cast<unsigned char>(0x80 | ((v >> 7) & 0x7F));
    out[2] = static_cast<unsigned char>(v & 0x7F);
    return 3;
  }
  if (v <= 0x0FFFFFFF) {
    out[0] = static_cast<unsigned char>(0x80 | v >> 21);
    out[1] = static_cast<unsigned char>(0x80 | ((v >> 14) & 0x7F));
    out[2] = static_cast<unsigned char>(0x80 | ((v >> 7) & 0x7F));
    out[3] = static_cast<unsigned char>(v & 0x7F);
    return 4;
  }
  // The fifth byte holds the lowest 4 bits in its high nibble.
  out[0] = static_cast<unsigned char>(0x80 | v >> 25);
  out[1] = static_cast<unsigned char>(0x80 | ((v >> 18) & 0x7F));
  out[2] = static_cast<unsigned char>(0x80 | ((v >> 11) & 0x7F));
  out[3] = static_cast<unsigned char>(0x80 | ((v >> 4) & 0x7F));
  out[4] = static_cast<unsigned char>((v & 0x0F) << 4);
  return 5;
}

void CPDUInt32::Write(CPDArchive& ar, uint32_t v) {
  unsigned char b[5];
  const int n = Encode(v, b);
  ar.Write(b, static_cast<unsigned long>(n));
}

bool CPDUInt32::Read(CPDArchive& ar, uint32_t& out) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned char b = 0;
    if (!ReadByte(ar, b)) return false;
    v = v << 7 | (b & 0x7Fu);
    if ((b & 0x80) == 0) {
      out = v;
      return true;
    }
  }
  unsigned char b5 = 0;
  if (!ReadByte(ar, b5)) return false;
  out = v << 4 | (b5 >> 4);
  return true;
}

bool CPDUInt32::SerializeToArchive(CPDArchive& ar) {
  Write(ar, m_rValue);
  return true;
}

bool CPDUInt32::SerializeFromArchive(CPDArchive& ar) { return Read(ar, m_rValue); }

// ---- CPDID32, CPDFloat -------------------------------------------------------

bool CPDID32::SerializeToArchive(CPDArchive& ar) {
  ar << static_cast<unsigned int>(m_rValue);
  return true;
}

bool CPDID32::SerializeFromArchive(CPDArchive& ar) {
  unsigned int v = 0;
  if (!ar.ReadExact(&v, 4)) return false;
  if constexpr (std::endian::native == std::endian::big) ar.Swap(&v, 4);
  m_rValue = v;
  return true;
}

bool CPDFloat::SerializeToArchive(CPDArchive& ar) {
  ar << m_rValue;
  return true;
}

bool CPDFloat::SerializeFromArchive(CPDArchive& ar) {
  float v = 0;
  if (!ar.ReadExact(&v, 4)) return false;
  if constexpr (std::endian::native == std::endian::big) ar.Swap(&v, 4);
  m_rValue = v;
  return true;
}

// ---- CPDPoint, CPDSize -------------------------------------------------------

unsigned long CPDPoint::SizeOf(const tagPDPoint& p) {
  const int32_t x = CPDInt32::Clamp(p.x);
  return CPDInt32::SizeOf(x) + CPDInt32::SizeOf(CPDInt32::Clamp(Sub(p.y, x)));
}

void CPDPoint::Write(CPDArchive& ar, tagPDPoint p) {
  p.x = CPDInt32::Clamp(p.x);
  CPDInt32::Write(ar, p.x);
  CPDInt32::Write(ar, Sub(p.y, p.x));
}

bool CPDPoint::Read(CPDArchive& ar, tagPDPoint& p) {
  int32_t x = 0, d = 0;
  if (!CPDInt32::Read(ar, x) || !CPDInt32::Read(ar, d)) return false;
  p.x = x;
  p.y = Add(x, d);
  return true;
}

bool CPDPoint::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  m_rPoint.x = CPDInt32::Clamp(m_rPoint.x);
  Write(ar, m_rPoint);
  return true;
}

bool CPDPoint::SerializeFromArchive(CPDArchive& ar, CPDDoc&) { return Read(ar, m_rPoint); }

unsigned long CPDSize::GetSerializeSize() { return CPDPoint::SizeOf({m_rSize.cx, m_rSize.cy}); }

bool CPDSize::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  m_rSize.cx = CPDInt32::Clamp(m_rSize.cx);
  CPDPoint::Write(ar, {m_rSize.cx, m_rSize.cy});
  return true;
}

bool CPDSize::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  tagPDPoint p{};
  if (!CPDPoint::Read(ar, p)) return false;
  m_rSize = {p.x, p.y};
  return true;
}

// ---- CPDLine -----------------------------------------------------------------

unsigned long CPDLine::GetSerializeSize() {
  const tagPDPoint p1 = AsWritten({m_line.x1, m_line.y1});
  return CPDPoint::SizeOf(p1) + CPDPoint::SizeOf(Delta({m_line.x2, m_line.y2}, p1));
}

bool CPDLine::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  // The start point's x is clamped in the holder itself.
  m_line.x1 = CPDInt32::Clamp(m_line.x1);
  const tagPDPoint p1{m_line.x1, m_line.y1};
  CPDPoint::Write(ar, p1);
  CPDPoint::Write(ar, Delta({m_line.x2, m_line.y2}, p1));
  return true;
}

bool CPDLine::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  tagPDPoint p1{}, d{};
  if (!CPDPoint::Read(ar, p1) || !CPDPoint::Read(ar, d)) return false;
  m_line = {p1.x, p1.y, Add(p1.x, d.x), Add(p1.y, d.y)};
  return true;
}

bool CPDLine::Compare(const CPDLine* o) const {
  return o != nullptr && m_line.x1 == o->m_line.x1 && m_line.y1 == o->m_line.y1 &&
         m_line.x2 == o->m_line.x2 && m_line.y2 == o->m_line.y2;
}

// ---- CPDRect -----------------------------------------------------------------

unsigned long CPDRect::SizeOf(const tagPDRect& r) {
  return CPDPoint::SizeOf({r.left, r.top}) +
         CPDPoint::SizeOf({Sub(r.right, r.left), Sub(r.bottom, r.top)});
}

void CPDRect::Write(CPDArchive& ar, const tagPDRect& r) {
  CPDPoint::Write(ar, {r.left, r.top});
  CPDPoint::Write(ar, {Sub(r.right, r.left), Sub(r.bottom, r.top)});
}

bool CPDRect::Read(CPDArchive& ar, tagPDRect& r) {
  tagPDPoint tl{}, wh{};
  if (!CPDPoint::Read(ar, tl) || !CPDPoint::Read(ar, wh)) return false;
  r = {tl.x, tl.y, Add(tl.x, wh.x), Add(tl.y, wh.y)};
  return true;
}

bool CPDRect::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  Write(ar, m_rect);
  return true;
}

bool CPDRect::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  tagPDRect r{};
  if (!Read(ar, r)) return false;
  m_rect = r;
  return true;
}

bool CPDRect::Compare(const CPDRect* o) const { return o != nullptr && SameRect(m_rect, o->m_rect); }

// ---- CPDArc2 -----------------------------------------------------------------

bool CPDArc2::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  CPDRect::Write(ar, m_arc.rect);
  ar << m_arc.startAngle << m_arc.sweepAngle;
  return true;
}

bool CPDArc2::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  tagPDArc2 a{};
  if (!CPDRect::Read(ar, a.rect)) return false;
  if (!CPDFloat(a.startAngle).SerializeFromArchive(ar)) return false;
  if (!CPDFloat(a.sweepAngle).SerializeFromArchive(ar)) return false;
  m_arc = a;
  return true;
}

bool CPDArc2::Compare(const CPDArc2* o) const {
  return o != nullptr && SameRect(m_arc.rect, o->m_arc.rect) &&
         SameFloat(m_arc.startAngle, o->m_arc.startAngle) &&
         SameFloat(m_arc.sweepAngle, o->m_arc.sweepAngle);
}

// ---- CPDBezier ---------------------------------------------------------------

unsigned long CPDBezier::GetSerializeSize() {
  const tagPDPoint* p = m_bezier.points;
  const tagPDPoint p0 = AsWritten(p[0]);
  unsigned long n = CPDPoint::SizeOf(p0) + CPDPoint::SizeOf(Delta(p[1], p0));
  for (int i = 2; i < 4; ++i) n += CPDPoint::SizeOf(Delta(p[i], p[i - 1]));
  return n;
}

bool CPDBezier::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  tagPDPoint* p = m_bezier.points;
  p[0].x = CPDInt32::Clamp(p[0].x);
  CPDPoint::Write(ar, p[0]);
  for (int i = 1; i < 4; ++i) CPDPoint::Write(ar, Delta(p[i], p[i - 1]));
  return true;
}

bool CPDBezier::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  tagPDBezier2 b{};
  if (!CPDPoint::Read(ar, b.points[0])) return false;
  for (int i = 1; i < 4; ++i) {
    tagPDPoint d{};
    if (!CPDPoint::Read(ar, d)) return false;
    b.points[i] = {Add(b.points[i - 1].x, d.x), Add(b.points[i - 1].y, d.y)};
  }
  m_bezier = b;
  return true;
}

bool CPDBezier::Compare(const CPDBezier* o) const {
  if (o == nullptr) return false;
  for (int i = 0; i < 4; ++i) {
    if (!SamePoint(m_bezier.points[i], o->m_bezier.points[i])) return false;
  }
  return true;
}

// ---- point lists -------------------------------------------------------------

bool CPDPointList::SetPoints(unsigned long count, const tagPDPoint* points) {
  if (count > 0xFFFFFFFFul) {
    m_points.Clear();
    return false;
  }
  return m_points.Assign(static_cast<uint32_t>(count), points);
}

unsigned long CPDPointList::PointsSize() const {
  const tagPDPoint* p = m_points.Get();
  const uint32_t n = m_points.Count();
  if (n == 0 || p == nullptr) return 0;
  const tagPDPoint p0 = AsWritten(p[0]);
  unsigned long size = CPDPoint::SizeOf(p0);
  for (uint32_t i = 1; i < n; ++i) size += CPDPoint::SizeOf(Delta(p[i], i == 1 ? p0 : p[i - 1]));
  return size;
}

void CPDPointList::WritePoints(CPDArchive& ar) {
  tagPDPoint* p = m_points.Get();
  const uint32_t n = m_points.Count();
  if (n == 0 || p == nullptr) return;
  p[0].x = CPDInt32::Clamp(p[0].x);
  CPDPoint::Write(ar, p[0]);
  for (uint32_t i = 1; i < n; ++i) CPDPoint::Write(ar, Delta(p[i], p[i - 1]));
}

bool CPDPointList::ReadPoints(CPDArchive& ar, uint32_t count, CPDValueArray<tagPDPoint>& out) {
  if (count == 0) {
    out.Clear();
    return true;
  }
  // Every stored point takes at least two bytes: refuse counts the record
  // cannot hold before allocating for them.
  if (uint64_t{count} * 2 > static_cast<uint64_t>(ar.GetReadableSize())) {
    ar.SetReadError(true);
    return false;
  }
  auto* block = static_cast<tagPDPoint*>(PDAllocMem(size_t{count} * sizeof(tagPDPoint)));
  if (block == nullptr) return false;
  CPDValueArray<tagPDPoint> points;
  points.Adopt(count, block);
  if (!CPDPoint::Read(ar, block[0])) return false;
  for (uint32_t i = 1; i < count; ++i) {
    tagPDPoint d{};
    if (!CPDPoint::Read(ar, d)) return false;
    block[i] = {Add(block[i - 1].x, d.x), Add(block[i - 1].y, d.y)};
  }
  out = std::move(points);
  return true;
}

bool CPDPointList::ComparePoints(const CPDPointList& o) const {
  const tagPDPoint* a = m_points.Get();
  const tagPDPoint* b = o.m_points.Get();
  if ((a == nullptr) != (b == nullptr)) return false;
  if (a == nullptr) return true;
  const uint32_t n = m_points.Count();
  if (o.m_points.Count() < n) return false;
  return pd_equal_mem(a, uint64_t{n} * sizeof(tagPDPoint), b, uint64_t{n} * sizeof(tagPDPoint));
}

// ---- CPDLines ----------------------------------------------------------------

unsigned long CPDLines::GetSerializeSize() {
  return CPDUInt32::SizeOf(m_points.Count()) + PointsSize();
}

bool CPDLines::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  CPDUInt32::Write(ar, m_points.Count());
  WritePoints(ar);
  return true;
}

bool CPDLines::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  uint32_t count = 0;
  CPDValueArray<tagPDPoint> points;
  if (!CPDUInt32::Read(ar, count) || !ReadPoints(ar, count, points)) return false;
  m_points = std::move(points);
  return true;
}

bool CPDLines::Compare(const CPDLines* o) const {
  return o != nullptr && m_points.Count() == o->m_points.Count() &&
         SamePoint(m_hdr.point, o->m_hdr.point) && ComparePoints(*o);
}

// ---- CPDPolygon --------------------------------------------------------------

unsigned long CPDPolygon::GetSerializeSize() {
  return 1 + CPDUInt32::SizeOf(m_points.Count()) + PointsSize();
}

bool CPDPolygon::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_hdr.fillMode;
  CPDUInt32::Write(ar, m_points.Count());
  WritePoints(ar);
  return true;
}

bool CPDPolygon::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  unsigned char fill = 0;
  uint32_t count = 0;
  CPDValueArray<tagPDPoint> points;
  if (!ar.ReadExact(&fill, 1) || !CPDUInt32::Read(ar, count) || !ReadPoints(ar, count, points)) {
    return false;
  }
  m_hdr.fillMode = fill;
  m_points = std::move(points);
  return true;
}

bool CPDPolygon::Compare(const CPDPolygon* o) const {
  return o != nullptr && m_hdr.fillMode == o->m_hdr.fillMode &&
         m_points.Count() == o->m_points.Count() && SamePoint(m_hdr.point, o->m_hdr.point) &&
         ComparePoints(*o);
}

// ---- CPDCurve ----------------------------------------------------------------

unsigned long CPDCurve::GetSerializeSize() {
  return CPDUInt32::SizeOf(m_points.Count()) + CPDUInt32::SizeOf(m_hdr.offset) +
         CPDUInt32::SizeOf(m_hdr.segments) + 4 + PointsSize();
}

bool CPDCurve::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  CPDUInt32::Write(ar, m_points.Count());
  CPDUInt32::Write(ar, m_hdr.offset);
  CPDUInt32::Write(ar, m_hdr.segments);
  ar << m_hdr.tension;
  WritePoints(ar);
  return true;
}

bool CPDCurve::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  uint32_t count = 0, offset = 0, segments = 0;
  float tension = 0;
  CPDValueArray<tagPDPoint> points;
  if (!CPDUInt32::Read(ar, count) || !CPDUInt32::Read(ar, offset) ||
      !CPDUInt32::Read(ar, segments) || !CPDFloat(tension).SerializeFromArchive(ar) ||
      !ReadPoints(ar, count, points)) {
    return false;
  }
  m_hdr.offset = offset;
  m_hdr.segments = segments;
  m_hdr.tension = tension;
  m_points = std::move(points);
  return true;
}

bool CPDCurve::Compare(const CPDCurve* o) const {
  return o != nullptr && m_points.Count() == o->m_points.Count() &&
         m_hdr.offset == o->m_hdr.offset && m_hdr.segments == o->m_hdr.segments &&
         SameFloat(m_hdr.tension, o->m_hdr.tension) && SamePoint(m_hdr.point, o->m_hdr.point) &&
         ComparePoints(*o);
}

// ---- CPDClosedCurve ----------------------------------------------------------

unsigned long CPDClosedCurve::GetSerializeSize() {
  return 1 + CPDUInt32::SizeOf(m_points.Count()) + 4 + PointsSize();
}

bool CPDClosedCurve::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_hdr.fillMode;
  CPDUInt32::Write(ar, m_points.Count());
  ar << m_hdr.tension;
  WritePoints(ar);
  return true;
}

bool CPDClosedCurve::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  unsigned char fill = 0;
  uint32_t count = 0;
  float tension = 0;
  CPDValueArray<tagPDPoint> points;
  if (!ar.ReadExact(&fill, 1) || !CPDUInt32::Read(ar, count) ||
      !CPDFloat(tension).SerializeFromArchive(ar) || !ReadPoints(ar, count, points)) {
    return false;
  }
  m_hdr.fillMode = fill;
  m_hdr.tension = tension;
  m_points = std::move(points);
  return true;
}

bool CPDClosedCurve::Compare(const CPDClosedCurve* o) const {
  return o != nullptr && m_hdr.fillMode == o->m_hdr.fillMode &&
         m_points.Count() == o->m_points.Count() && SameFloat(m_hdr.tension, o->m_hdr.tension) &&
         SamePoint(m_hdr.point, o->m_hdr.point) && ComparePoints(*o);
}

// ---- CPDRects ----------------------------------------------------------------

bool CPDRects::SetRects(unsigned long count, const tagPDRect* rects) {
  if (count > 0xFFFFFFFFul) {
    m_rects.Clear();
    return false;
  }
  return m_rects.Assign(static_cast<uint32_t>(count), rects);
}

unsigned long CPDRects::GetSerializeSize() {
  unsigned long n = CPDUInt32::SizeOf(m_rects.Count());
  const tagPDRect* r = m_rects.Get();
  if (r != nullptr) {
    for (uint32_t i = 0; i < m_rects.Count(); ++i) n += CPDRect::SizeOf(r[i]);
  }
  return n;
}

bool CPDRects::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  CPDUInt32::Write(ar, m_rects.Count());
  const tagPDRect* r = m_rects.Get();
  if (r != nullptr) {
    for (uint32_t i = 0; i < m_rects.Count(); ++i) CPDRect::Write(ar, r[i]);
  }
  return true;
}

bool CPDRects::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  uint32_t count = 0;
  if (!CPDUInt32::Read(ar, count)) return false;
  if (count == 0) {
    m_rects.Clear();
    return true;
  }
  // A stored rectangle takes at least four bytes.
  if (uint64_t{count} * 4 > static_cast<uint64_t>(ar.GetReadableSize())) {
    ar.SetReadError(true);
    return false;
  }
  auto* block = static_cast<tagPDRect*>(PDAllocMem(size_t{count} * sizeof(tagPDRect)));
  if (block == nullptr) return false;
  CPDValueArray<tagPDRect> rects;
  rects.Adopt(count, block);
  for (uint32_t i = 0; i < count; ++i) {
    if (!CPDRect::Read(ar, block[i])) return false;
  }
  m_rects = std::move(rects);
  return true;
}

bool CPDRects::Compare(const CPDRects* o) const {
  if (o == nullptr || m_rects.Count() != o->m_rects.Count() || !SameRect(m_hdr.rect, o->m_hdr.rect)) {
    return false;
  }
  const tagPDRect* a = m_rects.Get();
  const tagPDRect* b = o->m_rects.Get();
  if ((a == nullptr) != (b == nullptr)) return false;
  if (a == nullptr) return true;
  const uint64_t bytes = uint64_t{m_rects.Count()} * sizeof(tagPDRect);
  return pd_equal_mem(a, bytes, b, bytes);
}
