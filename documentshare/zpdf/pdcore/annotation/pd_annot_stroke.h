// The point-by-point stroke annotations: the pen (free hand, type 69) and
// the highlighter (type 70, multiply blending unless its flag byte is set).
// Core record: flag, pen width, colour, point count n, then n (x, y) i32
// pairs; a four-byte size field. The record's count and the point list
// agree; the points' box is cached whenever points are read or set.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"


using PDPointArray = CPDArrayBase<tagPDPoint, 8>;

class CPDAnnotStroke : public CPDAnnotKind<CPDAnnotStroke> {
 public:
  static constexpr unsigned char kSizeWidth = 4;

  unsigned long GetSerializeSize() override { return 24 + m_rec.pointCount; }
  void GetBound(tagPDRect& rect) override;
  bool HitTest(long x, long y, unsigned long) override;

  // Refuses (false, nothing changed) a count whose points are not all in
  // the record.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  // The points' box; rect is left alone for fewer than 2 points.
  virtual void CalcBoundRect(tagPDRect& rect);
  const tagPDRect& GetCachedBound() const { return m_bound; }

 protected:
  CPDAnnotStroke(unsigned short type, bool highlighter);
  void SetRecord(const tagPDAnnotStroke& rec, unsigned short type) {
    m_rec = rec;
    SetObjectType(type);
  }
  void SetPoints(const PDPointArray& points);
  tagPOINT PixelPoint(int i) const;

  tagPDAnnotStroke m_rec{};
  PDPointArray m_points;
  tagPDRect m_bound{};

 private:
  bool m_bHighlighter;
};

class CPDAnnotFreeHand : public CPDAnnotStroke {
 public:
  static constexpr unsigned short kType = 69;
  CPDAnnotFreeHand() : CPDAnnotStroke(kType, false) {}
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;

  virtual void SetPDAnnotFreeHandStru(const tagPDAnnotFreeHand& rec) { SetRecord(rec, kType); }
  virtual void SetPDAnnotFreeHandData(PDPointArray points) { SetPoints(points); }
  virtual tagPDAnnotFreeHand* GetPDAnnotFreeHandStru() { return &m_rec; }
  virtual PDPointArray GetPDAnnotFreeHandData() { return m_points; }
};

class CPDAnnotHilight : public CPDAnnotStroke {
 public:
  static constexpr unsigned short kType = 70;
  CPDAnnotHilight() : CPDAnnotStroke(kType, true) {}
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;

  virtual void SetPDAnnotHilightStru(const tagPDAnnotHilight& rec) { SetRecord(rec, kType); }
  virtual void SetPDAnnotHilightData(PDPointArray points) { SetPoints(points); }
  virtual tagPDAnnotHilight* GetPDAnnotHilightStru() { return &m_rec; }
  virtual PDPointArray GetPDAnnotHilightData() { return m_points; }
};
