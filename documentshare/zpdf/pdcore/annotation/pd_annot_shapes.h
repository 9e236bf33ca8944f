// The five shape annotations dragged out between two points: line (with
// arrowheads by its kind byte), rectangle, ellipse, check mark (kind byte:
// quarter turns) and X mark. One record layout and stored form (14 bytes,
// one-byte size field), one bound rule; each draws and hits its own way.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"


class CPDAnnotShape : public CPDAnnotKind<CPDAnnotShape> {
 public:
  static constexpr unsigned char kSizeWidth = 1;

  unsigned long GetSerializeSize() override { return 28; }
  void GetBound(tagPDRect& rect) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  const tagPDAnnotShape& GetRecord() const { return m_rec; }

 protected:
  CPDAnnotShape(unsigned short type, int boundPens);
  void SetRecord(const tagPDAnnotShape& rec, unsigned short type) {
    m_rec = rec;
    SetObjectType(type);
  }
  // The corners in pixels, ordered.
  void PixelBox(long& left, long& top, long& right, long& bottom) const;
  // Strokes the box of the two points (a side of 0 pixels drawn as 1), or
  // the ellipse inscribed in it.
  void StrokeBox(void* target, bool ellipse) const;

  tagPDAnnotShape m_rec{};

 private:
  int m_nBoundPens;  // pen widths the bound is widened by
};

class CPDAnnotLine : public CPDAnnotShape {
 public:
  static constexpr unsigned short kType = 64;
  CPDAnnotLine() : CPDAnnotShape(kType, 5) {}
  void SetPDAnnotLineStru(const tagPDAnnotLine& rec) { SetRecord(rec, kType); }
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;
  bool HitTest(long x, long y, unsigned long) override;
};

class CPDAnnotRect : public CPDAnnotShape {
 public:
  static constexpr unsigned short kType = 65;
  CPDAnnotRect() : CPDAnnotShape(kType, 1) {}
  void SetPDAnnotRectStru(const tagPDAnnotRect& rec) { SetRecord(rec, kType); }
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;
  bool HitTest(long x, long y, unsigned long) override;
};

class CPDAnnotEllipse : public CPDAnnotShape {
 public:
  static constexpr unsigned short kType = 66;
  CPDAnnotEllipse() : CPDAnnotShape(kType, 1) {}
  void SetPDAnnotEllipseStru(const tagPDAnnotEllipse& rec) { SetRecord(rec, kType); }
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;
  bool HitTest(long x, long y, unsigned long) override;
};

class CPDAnnotCheckMark : public CPDAnnotShape {
 public:
  static constexpr unsigned short kType = 67;
  CPDAnnotCheckMark() : CPDAnnotShape(kType, 1) {}
  void SetPDAnnotCheckMarkStru(const tagPDAnnotCheckMark& rec) { SetRecord(rec, kType); }
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;
  bool HitTest(long x, long y, unsigned long) override;
  // The three points in pixels; orientations above 3 give orientation 0.
  void CheckPoints(tagPOINT out[3]) const;
};

class CPDAnnotXCheckMark : public CPDAnnotShape {
 public:
  static constexpr unsigned short kType = 68;
  CPDAnnotXCheckMark() : CPDAnnotShape(kType, 1) {}
  void SetPDAnnotXCheckMarkStru(const tagPDAnnotXCheckMark& rec) { SetRecord(rec, kType); }
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;
  bool HitTest(long x, long y, unsigned long) override;
};

// The check-mark points in the box for an angle of 0, 90, 180, 270 or 360
// degrees; false, with out untouched, for any other angle.
bool PDCalcCheckMarkPoints(const tagPOINT& topLeft, const tagPOINT& bottomRight, int angle,
                           tagPOINT out[3]);
