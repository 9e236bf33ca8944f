// The preset and point-list shape kinds (shape type 1): boxed and
// adjustable auto shapes, polylines and freeforms. Each draws itself
// through the renderer's facade (IPDPPT); the body after the base record
// is the same in both forms, the freeform's current list excepted.
//
// Bodies: boxed: type (u8). Adjustable: type, count N (u8), N adjust
// values (i32, x 10,000,000). Polyline: type, N (u16), N points (two i16).
// Freeform: type, N (u16), N points, N segment-type bytes; the current
// form appends M (u32) and M interleaved (two i16, point-type byte).
//
// Counts are checked against the record's bytes before anything is
// allocated; buffers handed in must match the record's count.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdshape/pd_ppt_records.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"

struct tagPDShapeAutoBoxedShape {
  unsigned char autoShapeType;
};

struct tagPDShapeAutoShape {
  unsigned char autoShapeType;
  unsigned char adjustCount;
};

struct tagPDShapeAutoPolyline {
  unsigned char autoShapeType;
  uint16_t pointCount;
};

using tagPDShapeAutoFreeform = tagPDShapeAutoPolyline;

// What the preset kinds share: the draw decision by the group's build
// state and the text box drawn on its own.
class CPDShapeAutoBase : public CPDShape {
 public:
  CPDShapeAutoBase() { SetShapeType(1); }
  bool Draw(void* context, tagPDPoint placement, CPDWbPage* page) override;
  bool DrawTextBox(void* context, CPDWbPage* page) override;
  virtual bool DrawShape(void* context, tagPDPoint placement, CPDWbPage* page) = 0;

 protected:
  // The preset through the facade, with the shape's frame and formats.
  bool RenderPreset(void* context, tagPDPoint placement, CPDWbPage* page, unsigned char type, unsigned char count,
                    const int32_t* values, tagPDSize* original);
};

class CPDShapeAutoBoxedShape : public CPDShapeAutoBase {
 public:
  unsigned char GetAutoShapeType() override { return m_kind.autoShapeType; }
  void SetPDShapeAutoBoxedShapeStru(const tagPDShapeAutoBoxedShape& r) { m_kind = r; }
  tagPDShapeAutoBoxedShape& GetPDShapeAutoBoxedShapeStru() { return m_kind; }
  unsigned long GetSerializeSize() override { return CPDShape::GetSerializeSize() + 1; }
  bool DrawShape(void* context, tagPDPoint placement, CPDWbPage* page) override;
  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override;
  void ResetPictureAtrr(uint32_t, uint8_t) override {}
  virtual uint32_t GetCurPictureAtrr(uint8_t) { return 0; }

 protected:
  bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) override;
  void WriteKindData(CPDArchive& ar, bool current) override;

 private:
  tagPDShapeAutoBoxedShape m_kind{};
};

class CPDShapeAutoShape : public CPDShapeAutoBase {
 public:
  ~CPDShapeAutoShape() override;
  unsigned char GetAutoShapeType() override { return m_kind.autoShapeType; }
  void SetPDShapeAutoShapeStru(const tagPDShapeAutoShape& r) { m_kind = r; }
  tagPDShapeAutoShape& GetPDShapeAutoShapeStru() { return m_kind; }
  // Takes a PDAllocMem buffer of 4 x the record's count bytes; a size that
  // disagrees is refused (0, the buffer stays the caller's).
  unsigned long SetExtraData(unsigned char* buffer, unsigned long size);
  const int32_t* GetAdjustmentsData() const { return m_pAdjust; }
  unsigned long GetAdjustmentsDataSize() const { return m_nAdjustSize; }
  unsigned long GetSerializeSize() override { return CPDShape::GetSerializeSize() + 2 + 4ul * m_kind.adjustCount; }
  bool DrawShape(void* context, tagPDPoint placement, CPDWbPage* page) override;
  // Type 60 reaches half its size beyond its frame.
  tagPDRect GetDisplayBoundRect() override;
  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override;
  void ResetPictureAtrr(uint32_t, uint8_t) override {}
  virtual uint32_t GetCurPictureAtrr(uint8_t) { return 0; }
  // The current drawing rectangle grows around callout leader lines.
  tagPDRect GetCurDrawingRectXP(unsigned char withSkew) override;
  // The current frame as drawn: type 60 half its size beyond it, callouts
  // with their leader points (by the document's rule).
  void CalculateRealDrawingRect(tagPDRect& rect);
  void CalculateForCallout(tagPDRect& rect);
  void CalculateForCalloutXML(tagPDRect& rect);

 protected:
  bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) override;
  void WriteKindData(CPDArchive& ar, bool current) override;

 private:
  tagPDShapeAutoShape m_kind{};
  int32_t* m_pAdjust = nullptr;  // PDAllocMem
  uint32_t m_nAdjustSize = 0;
};

class CPDShapeAutoPolyline : public CPDShape {
 public:
  CPDShapeAutoPolyline() { SetShapeType(1); }
  ~CPDShapeAutoPolyline() override;
  unsigned char GetAutoShapeType() override { return m_kind.autoShapeType; }
  void SetPDShapeAutoPolylineStru(const tagPDShapeAutoPolyline& r) { m_kind = r; }
  tagPDShapeAutoPolyline& GetPDShapeAutoPolylineStru() { return m_kind; }
  // Takes a PDAllocMem buffer of 4 x the record's count bytes; a size that
  // disagrees is refused (0, the buffer stays the caller's).
  unsigned long SetExtraData(unsigned char* points, unsigned long size);
  const tagPDPoint16* GetPointData() const { return m_pPoints; }
  unsigned long GetPointDataSize() const { return m_nPointsSize; }
  tagPDPoint16* GetInternalDataForCentQs(unsigned long& count) override {
    count = m_nPointsSize / sizeof(tagPDPoint16);
    return m_pPoints;
  }
  unsigned long GetSerializeSize() override { return CPDShape::GetSerializeSize() + 4 + 4ul * m_kind.pointCount; }
  bool Draw(void* context, tagPDPoint placement, CPDWbPage* page) override;
  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override;

 protected:
  bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) override;
  void WriteKindData(CPDArchive& ar, bool current) override;

 private:
  tagPDShapeAutoPolyline m_kind{};
  tagPDPoint16* m_pPoints = nullptr;  // PDAllocMem
  uint32_t m_nPointsSize = 0;
};

class CPDShapeAutoFreeform : public CPDShape {
 public:
  // The renderer carries point counts in 16 bits: longer lists are refused.
  static constexpr uint32_t kMaxCurrentPoints = 0xFFFF;

  CPDShapeAutoFreeform() { SetShapeType(1); }
  ~CPDShapeAutoFreeform() override;
  unsigned char GetAutoShapeType() override { return m_kind.autoShapeType; }
  void SetPDShapeAutoFreeformStru(const tagPDShapeAutoFreeform& r) { m_kind = r; }
  tagPDShapeAutoFreeform& GetPDShapeAutoFreeformStru() { return m_kind; }
  // Early points (4 x count bytes) and segment types (count bytes), both
  // PDAllocMem; sizes that disagree with the count are refused (0, the
  // buffers stay the caller's). The segment types' size otherwise.
  unsigned long SetExtraData(unsigned char* points, unsigned long pointsSize, unsigned char* types,
                             unsigned long typesSize);
  // The current list for documents of original version 100 or more, else
  // the early list.
  const tagPDPoint16* GetPointData() const;
  unsigned long GetPointDataSize() const;
  const unsigned char* GetSegmentTypeData() const { return m_pSegTypes; }
  unsigned long GetSegmentTypeDataSize() const { return m_nSegTypesSize; }
  uint32_t GetCurrentPointCount() const { return m_nCurCount; }
  const unsigned char* GetPointTypeData() const { return m_pCurTypes; }
  unsigned long GetSerializeSize() override { return CPDShape::GetSerializeSize() + 4 + 5ul * m_kind.pointCount; }
  bool Draw(void* context, tagPDPoint placement, CPDWbPage* page) override;
  // An outer shadow follows the current outline, not the frame's corners.
  void InflateByShadowFormat(tagPDRect* rect) override;
  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override;
  // From original version 100 on, the turned bound also holds the current
  // outline moved with the shape and turned about its frame's centre.
  void InflateByRotationXP(tagPDRect* rect, int16_t angle, tagPDPoint& centre) override;

 protected:
  bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) override;
  void WriteKindData(CPDArchive& ar, bool current) override;

 private:
  bool UsesCurrentList() const;
  tagPDShapeAutoFreeform m_kind{};
  tagPDPoint16* m_pPoints = nullptr;  // PDAllocMem, early list
  uint32_t m_nPointsSize = 0;
  unsigned char* m_pSegTypes = nullptr;
  uint32_t m_nSegTypesSize = 0;
  uint32_t m_nCurCount = 0;
  tagPDPoint16* m_pCurPoints = nullptr;
  uint32_t m_nCurPointsSize = 0;
  unsigned char* m_pCurTypes = nullptr;
  uint32_t m_nCurTypesSize = 0;
};

// The transform that maps a shape's original outline onto its current
// frame at the placement (after an entry effect rescaled it).
tagDMatrix PDShapeOutlineMatrix(CPDShape& shape, tagPDPoint placement);

// Registers the shape kinds with the object factory in place of the base
// shape. Only what draws through the renderer (and links it) calls this.
void RegisterShapeKinds();

// The average colour of a texture fill (kind 4) rendered as a stored
// picture; false for any other fill or a picture that is not a bitmap.
bool PDTextureFillAverageColor(CPDFillFormat* fill, CPDDocument* doc, CPDWbPage* page, tagPDColor* colour);
