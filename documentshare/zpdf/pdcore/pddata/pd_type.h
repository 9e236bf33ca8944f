// Compact inline values of the graphics records: variable-length signed and
// unsigned integers, ids, floats, points and sizes (wrappers around a
// caller's variable), and the geometry holders built on them (lines,
// rectangles, arcs, Beziers and point or rectangle lists).
//
// Values have no record header: the owning record writes them in its body
// in its own order. Coordinates are compact signed integers; the second
// coordinate of a point is stored relative to the first, and each point of
// a figure relative to the point before it, so small figures stay small.
//
// Readers return false, leaving the value as it was, when the bytes of the
// value are not all there (the archive's end or its read limit); writers
// always succeed on a growable archive.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagPDPoint {
  int32_t x;
  int32_t y;
};

struct tagPDSize {
  int32_t cx;
  int32_t cy;
};

// A point of a motion path.
struct tagPDPoint16 {
  int16_t x;
  int16_t y;
};

struct tagPDLine {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
};

struct tagPDRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct tagPDArc2 {
  tagPDRect rect;  // bounding rectangle of the ellipse
  float startAngle;  // degrees
  float sweepAngle;  // degrees
};
using tagPDPie = tagPDArc2;

struct tagPDBezier2 {
  tagPDPoint points[4];
};

// Header records of the list holders; the inline element is never used
// and stays zero.
struct tagPDLines {
  uint32_t count;
  tagPDPoint point;
};
using tagPDBeziers = tagPDLines;

struct tagPDPolygon {
  uint8_t fillMode;
  uint32_t count;
  tagPDPoint point;
};

struct tagPDRects {
  uint32_t count;
  tagPDRect rect;
};

struct tagPDCurve {
  uint32_t count;
  uint32_t offset;
  uint32_t segments;
  float tension;
  tagPDPoint point;
};

struct tagPDClosedCurve {
  uint8_t fillMode;
  uint32_t count;
  float tension;
  tagPDPoint point;
};

// ---- wrappers: around a caller's variable; own nothing -------------------

// Compact signed integer, 1 to 4 bytes. Writing clamps the wrapped
// variable itself to [-2^28, 2^28 - 1].
class CPDInt32 : public CPDObject {
 public:
  static constexpr int32_t kMin = -268435456;
  static constexpr int32_t kMax = 268435455;

  explicit CPDInt32(int32_t& value) : m_rValue(value) {}
  unsigned long GetSerializeSize() override { return SizeOf(m_rValue); }

  bool SerializeToArchive(CPDArchive& ar);
  bool SerializeFromArchive(CPDArchive& ar);

  int32_t* GetInt32() { return &m_rValue; }
  void SetInt32(int32_t value) { m_rValue = value; }

  static int32_t Clamp(int32_t v) { return v < kMin ? kMin : v > kMax ? kMax : v; }
  // Upper bound of the stored size: 2, 3 or 4.
  static unsigned long SizeOf(int32_t v);
  // The stored bytes of an already clamped value; returns their count.
  static int Encode(int32_t v, unsigned char out[4]);
  static bool Read(CPDArchive& ar, int32_t& v);
  static void Write(CPDArchive& ar, int32_t v);  // clamps a copy

 private:
  int32_t& m_rValue;
};

// Compact unsigned integer, 1 to 5 bytes; the full 32-bit range.
class CPDUInt32 : public CPDObject {
 public:
  explicit CPDUInt32(uint32_t& value) : m_rValue(value) {}
  unsigned long GetSerializeSize() override { return SizeOf(m_rValue); }

  bool SerializeToArchive(CPDArchive& ar);
  bool SerializeFromArchive(CPDArchive& ar);

  uint32_t* GetUInt32() { return &m_rValue; }
  void SetUInt32(uint32_t value) { m_rValue = value; }

  // Upper bound of the stored size: 2, 3, 4 or 5.
  static unsigned long SizeOf(uint32_t v);
  static int Encode(uint32_t v, unsigned char out[5]);
  static bool Read(CPDArchive& ar, uint32_t& v);
  static void Write(CPDArchive& ar, uint32_t v);

 private:
  uint32_t& m_rValue;
};

// An object id, always 4 bytes little-endian.
class CPDID32 : public CPDObject {
 public:
  explicit CPDID32(uint32_t& value) : m_rValue(value) {}
  unsigned long GetSerializeSize() override { return 4; }

  bool SerializeToArchive(CPDArchive& ar);
  bool SerializeFromArchive(CPDArchive& ar);

  uint32_t* GetUInt32() { return &m_rValue; }
  void SetUInt32(uint32_t value) { m_rValue = value; }

 private:
  uint32_t& m_rValue;
};

class CPDFloat : public CPDObject {
 public:
  explicit CPDFloat(float& value) : m_rValue(value) {}
  unsigned long GetSerializeSize() override { return 4; }

  bool SerializeToArchive(CPDArchive& ar);
  bool SerializeFromArchive(CPDArchive& ar);

  float* GetFloat() { return &m_rValue; }
  void SetFloat(float value) { m_rValue = value; }

 private:
  float& m_rValue;
};

// Compact x, then compact (y - x). Writing clamps x in the caller's point.
class CPDPoint : public CPDObject {
 public:
  explicit CPDPoint(tagPDPoint& point) : m_rPoint(point) {}
  unsigned long GetSerializeSize() override { return SizeOf(m_rPoint); }

  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);

  tagPDPoint* GetPoint() { return &m_rPoint; }
  void SetPoint(const tagPDPoint& point) { m_rPoint = point; }

  static unsigned long SizeOf(const tagPDPoint& p);
  // Writes a point from a copy (nothing of the caller's is clamped).
  static void Write(CPDArchive& ar, tagPDPoint p);
  static bool Read(CPDArchive& ar, tagPDPoint& p);

 private:
  tagPDPoint& m_rPoint;
};

// Compact cx, then compact (cy - cx).
class CPDSize : public CPDObject {
 public:
  explicit CPDSize(tagPDSize& size) : m_rSize(size) {}
  unsigned long GetSerializeSize() override;

  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);

  tagPDSize* GetSize() { return &m_rSize; }
  void SetSize(const tagPDSize& size) { m_rSize = size; }

 private:
  tagPDSize& m_rSize;
};

// ---- fixed holders ---------------------------------------------------------

// Start point, then the end point relative to it.
class CPDLine : public CPDObject {
 public:
  CPDLine() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDLine* other) const;

  tagPDLine* GetLine() { return &m_line; }
  void SetLine(const tagPDLine& line) { m_line = line; }

 private:
  tagPDLine m_line{};
};

// Top-left corner, then width and height.
class CPDRect : public CPDObject {
 public:
  CPDRect() = default;
  unsigned long GetSerializeSize() override { return SizeOf(m_rect); }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDRect* other) const;

  tagPDRect* GetRect() { return &m_rect; }
  void SetRect(const tagPDRect& rect) { m_rect = rect; }

  static unsigned long SizeOf(const tagPDRect& r);
  static void Write(CPDArchive& ar, const tagPDRect& r);
  static bool Read(CPDArchive& ar, tagPDRect& r);

 private:
  tagPDRect m_rect{};
};

class CPDEllipse : public CPDRect {};
class CPDCircle : public CPDEllipse {};

// Bounding rectangle, start angle, sweep angle.
class CPDArc2 : public CPDObject {
 public:
  CPDArc2() = default;
  unsigned long GetSerializeSize() override { return CPDRect::SizeOf(m_arc.rect) + 8; }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDArc2* other) const;

  tagPDArc2* GetArc() { return &m_arc; }
  void SetArc(const tagPDArc2& arc) { m_arc = arc; }

 protected:
  tagPDArc2 m_arc{};
};

class CPDPie : public CPDArc2 {
 public:
  void SetPie(const tagPDPie& pie) { m_arc = pie; }
};

// P0, then P1 - P0, P2 - P1, P3 - P2.
class CPDBezier : public CPDObject {
 public:
  CPDBezier() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDBezier* other) const;

  tagPDBezier2* GetBezier() { return &m_bezier; }
  void SetBezier(const tagPDBezier2& bezier) { m_bezier = bezier; }

 private:
  tagPDBezier2 m_bezier{};
};

// ---- list holders ----------------------------------------------------------

struct PDFreeMemDeleter {
  void operator()(void* p) const { PDFreeMem(p); }
};

// An owned element block (PDAllocMem): non-null exactly when the count is
// non-zero, except after a failed allocation.
template <class T>
class CPDValueArray {
 public:
  CPDValueArray() = default;
  CPDValueArray(const CPDValueArray& o) { Assign(o.m_n, o.m_p.get()); }
  CPDValueArray& operator=(const CPDValueArray& o) {
    if (this != &o) Assign(o.m_n, o.m_p.get());
    return *this;
  }
  CPDValueArray(CPDValueArray&&) noexcept = default;
  CPDValueArray& operator=(CPDValueArray&&) noexcept = default;

  T* Get() const { return m_p.get(); }
  uint32_t Count() const { return m_n; }
  // Copies count elements; empty for 0 or no source. False when the block
  // cannot be allocated (the count then stays without elements).
  bool Assign(uint32_t count, const T* src);
  // Takes a block of count elements.
  void Adopt(uint32_t count, T* block) {
    m_p.reset(block);
    m_n = count;
  }
  void Clear() {
    m_p.reset();
    m_n = 0;
  }

 private:
  std::unique_ptr<T, PDFreeMemDeleter> m_p;
  uint32_t m_n = 0;
};

// The point list of the line, Bezier, polygon and curve lists: P0, then
// each point relative to the one before.
class CPDPointList : public CPDObject {
 public:
  tagPDPoint* GetPoints() const { return m_points.Get(); }
  unsigned long GetPointsNum() const { return m_points.Count(); }
  // Frees the old points; copies count points (empty for 0 or no source).
  bool SetPoints(unsigned long count, const tagPDPoint* points);

 protected:
  // Size / writing / reading of the points after the header fields.
  unsigned long PointsSize() const;
  void WritePoints(CPDArchive& ar);
  // Reads count points into a new block; false (nothing changed) when
  // they are not all there or cannot be allocated.
  static bool ReadPoints(CPDArchive& ar, uint32_t count, CPDValueArray<tagPDPoint>& out);
  bool ComparePoints(const CPDPointList& other) const;
  void SyncCount(uint32_t& headerCount) const { headerCount = m_points.Count(); }

  CPDValueArray<tagPDPoint> m_points;
};

class CPDLines : public CPDPointList {
 public:
  CPDLines() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDLines* other) const;
  tagPDLines* GetLinesStru() {
    SyncCount(m_hdr.count);
    return &m_hdr;
  }

 protected:
  tagPDLines m_hdr{};
};

class CPDBeziers : public CPDLines {
 public:
  bool Compare(const CPDBeziers* other) const { return CPDLines::Compare(other); }
  tagPDBeziers* GetBeziersStru() { return GetLinesStru(); }
};

class CPDPolygon : public CPDPointList {
 public:
  CPDPolygon() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDPolygon* other) const;
  tagPDPolygon* GetPolygonStru() {
    SyncCount(m_hdr.count);
    return &m_hdr;
  }
  unsigned char GetFillMode() const { return m_hdr.fillMode; }
  void SetFillMode(unsigned char mode) { m_hdr.fillMode = mode; }

 private:
  tagPDPolygon m_hdr{};
};

class CPDCurve : public CPDPointList {
 public:
  CPDCurve() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDCurve* other) const;
  tagPDCurve* GetCurveStru() {
    SyncCount(m_hdr.count);
    return &m_hdr;
  }
  unsigned long GetOffset() const { return m_hdr.offset; }
  void SetOffset(unsigned long offset) { m_hdr.offset = static_cast<uint32_t>(offset); }
  unsigned long GetSegmentsNum() const { return m_hdr.segments; }
  void SetSegmentsNum(unsigned long n) { m_hdr.segments = static_cast<uint32_t>(n); }
  float GetTension() const { return m_hdr.tension; }
  void SetTension(float t) { m_hdr.tension = t; }

 private:
  tagPDCurve m_hdr{};
};

class CPDClosedCurve : public CPDPointList {
 public:
  CPDClosedCurve() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDClosedCurve* other) const;
  tagPDClosedCurve* GetClosedCurveStru() {
    SyncCount(m_hdr.count);
    return &m_hdr;
  }
  unsigned char GetFillMode() const { return m_hdr.fillMode; }
  void SetFillMode(unsigned char mode) { m_hdr.fillMode = mode; }
  float GetTension() const { return m_hdr.tension; }
  void SetTension(float t) { m_hdr.tension = t; }

 private:
  tagPDClosedCurve m_hdr{};
};

// Each rectangle stands alone (no delta between rectangles).
class CPDRects : public CPDObject {
 public:
  CPDRects() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool Compare(const CPDRects* other) const;

  tagPDRect* GetRects() const { return m_rects.Get(); }
  unsigned long GetRectsNum() const { return m_rects.Count(); }
  bool SetRects(unsigned long count, const tagPDRect* rects);
  tagPDRects* GetRectsStru() {
    m_hdr.count = m_rects.Count();
    return &m_hdr;
  }

 private:
  tagPDRects m_hdr{};
  CPDValueArray<tagPDRect> m_rects;
};

// A signed 16-bit value kept in one byte.
class CPDTypeConverter {
 public:
  static unsigned char ShortToByte(short v) { return static_cast<unsigned char>(v & 0xFF); }
  static short ByteToShort(unsigned char b) { return static_cast<short>(static_cast<signed char>(b)); }
};

template <class T>
bool CPDValueArray<T>::Assign(uint32_t count, const T* src) {
  m_p.reset();
  m_n = 0;
  if (count == 0 || src == nullptr) return true;
  const uint64_t bytes = uint64_t{count} * sizeof(T);
  m_n = count;
  if (bytes > 0x7FFFFFFFu) return false;
  T* block = static_cast<T*>(PDAllocMem(static_cast<size_t>(bytes)));
  if (block == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) block[i] = src[i];
  m_p.reset(block);
  return true;
}
