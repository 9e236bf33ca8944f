// The drawing records of the graphics records: draw a vector with a pen
// and a brush (type 8), fill a region (9), change the clip (10), set one
// rendering mode (11), draw part of a bitmap (12). A drawing record holds
// no geometry: it names its resources by id, resolves them on the page it
// is drawn on (the document's current page for a null page) through its
// deferred references (pd_deferred_ref.h), then makes one call of the
// renderer. A resource that is missing or of another type is handed on as
// null; without its vector, region or bitmap a record draws nothing.
// Drawing records never compare equal.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_brush2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_deferred_ref.h"
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/graphics/pd_pen2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_vector.h"
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"

// What the five records share: no equality, no bounds of their own.
template <class T>
class CPDDrawingRecord : public CPDGraphicsRecord<T> {
 public:
  void GetBound(tagPDRect&) override {}
};

struct tagPDVectorDraw {
  unsigned char flags;  // bit 0 pen id, bit 1 brush id, bit 2 transform id
  uint32_t vectorId;
  uint32_t penId;
  uint32_t brushId;
  uint32_t transformId;
};

class CPDVectorDraw : public CPDDrawingRecord<CPDVectorDraw> {
  friend class CPDGraphicsRecord<CPDVectorDraw>;

 public:
  static constexpr unsigned short kType = 8;

  CPDVectorDraw();
  unsigned long GetSerializeSize() override;
  void Draw(CPDRendering& rendering, CPDWbPage* page) override;

  bool IsTherePen() const { return (m_stru.flags & 0x01) != 0; }
  bool IsThereBrush() const { return (m_stru.flags & 0x02) != 0; }
  bool IsThereTransform() const { return (m_stru.flags & 0x04) != 0; }
  void SetPenExisting() { m_stru.flags |= 0x01; }
  void SetBrushExisting() { m_stru.flags |= 0x02; }
  void SetTransformExisting() { m_stru.flags |= 0x04; }
  uint32_t GetVectorID() const { return m_stru.vectorId; }
  uint32_t GetPenID() const { return m_stru.penId; }
  uint32_t GetBrushID() const { return m_stru.brushId; }
  uint32_t GetTransformID() const { return m_stru.transformId; }
  // Each ignores 0xFFFFFFFF; the pen, brush and transform setters also set
  // their flag bit.
  void SetVectorID(uint32_t id);
  void SetPenID(uint32_t id);
  void SetBrushID(uint32_t id);
  void SetTransformID(uint32_t id);

  CPDVector* GetVector(CPDWbPage* page) const;
  CPDPen2* GetPen(CPDWbPage* page) const;
  CPDBrush2* GetBrush(CPDWbPage* page) const;
  CPDMatrix* GetTransform(CPDWbPage* page) const;
  const tagPDVectorDraw* GetVectorDrawStru() const { return &m_stru; }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);

  tagPDVectorDraw m_stru{};
  CPDDeferredRef<CPDVector> m_vector;
  CPDDeferredRef<CPDPen2> m_pen;
  CPDDeferredRef<CPDBrush2> m_brush;
  CPDDeferredRef<CPDMatrix> m_transform;
};

struct tagPDRegionDraw2 {
  unsigned char flags;  // bits 0-1 action, bit 2 transform id
  uint32_t regionId;
  uint32_t brushId;  // stored for action 0
  uint32_t transformId;
};

class CPDRegionDraw2 : public CPDDrawingRecord<CPDRegionDraw2> {
  friend class CPDGraphicsRecord<CPDRegionDraw2>;

 public:
  static constexpr unsigned short kType = 9;

  CPDRegionDraw2();
  unsigned long GetSerializeSize() override;
  void Draw(CPDRendering& rendering, CPDWbPage* page) override;

  unsigned char GetAction() const { return m_stru.flags & 0x03; }
  // ORs the low two bits in: two calls combine.
  void SetAction(unsigned char action) { m_stru.flags |= action & 0x03; }
  bool IsThereBrush() const { return GetAction() == 0; }
  void SetBrushExisting() { SetAction(0); }
  bool IsThereTransform() const { return (m_stru.flags & 0x04) != 0; }
  void SetTransformExisting() { m_stru.flags |= 0x04; }
  uint32_t GetRegionID() const { return m_stru.regionId; }
  uint32_t GetBrushID() const { return m_stru.brushId; }
  uint32_t GetTransformID() const { return m_stru.transformId; }
  void SetRegionID(uint32_t id);
  void SetBrushID(uint32_t id);
  void SetTransformID(uint32_t id);

  CPDRegion2* GetRegion(CPDWbPage* page) const;
  CPDBrush2* GetBrush(CPDWbPage* page) const;
  CPDMatrix* GetTransform(CPDWbPage* page) const;
  const tagPDRegionDraw2* GetRegionDrawStru() const { return &m_stru; }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);

  tagPDRegionDraw2 m_stru{};
  CPDDeferredRef<CPDRegion2> m_region;
  CPDDeferredRef<CPDBrush2> m_brush;
  CPDDeferredRef<CPDMatrix> m_transform;
};

struct tagPDClipDraw {
  unsigned char flags;  // bits 0-3 action, bit 4 transform id
  // The offset (action 7) or, in its first word, the region id (0-5).
  int32_t slot[2];
  uint32_t transformId;
};

// Actions 0-5 set the clip from the region with that combine mode, 6
// resets it, 7 translates it by the offset, 8-15 do nothing.
class CPDClipDraw : public CPDDrawingRecord<CPDClipDraw> {
  friend class CPDGraphicsRecord<CPDClipDraw>;

 public:
  static constexpr unsigned short kType = 10;

  CPDClipDraw();
  unsigned long GetSerializeSize() override;
  void Draw(CPDRendering& rendering, CPDWbPage* page) override;

  unsigned char GetAction() const { return m_stru.flags & 0x0F; }
  void SetAction(unsigned char action) { m_stru.flags |= action & 0x0F; }
  bool IsThereRegion() const { return GetAction() <= 5; }
  bool IsThereOffset() const { return GetAction() == 7; }
  bool IsThereTransform() const { return (m_stru.flags & 0x10) != 0; }
  void SetTransformExisting() { m_stru.flags |= 0x10; }
  void SetOffsetExisting() {}
  void SetRegionExisting() {}
  tagPDPoint GetOffset() const { return {m_stru.slot[0], m_stru.slot[1]}; }
  void SetOffset(const tagPDPoint& p) {
    m_stru.slot[0] = p.x;
    m_stru.slot[1] = p.y;
  }
  uint32_t GetRegionID() const { return static_cast<uint32_t>(m_stru.slot[0]); }
  void SetRegionID(uint32_t id);
  uint32_t GetTransformID() const { return m_stru.transformId; }
  void SetTransformID(uint32_t id);

  CPDRegion2* GetRegion(CPDWbPage* page) const;
  CPDMatrix* GetTransform(CPDWbPage* page) const;
  const tagPDClipDraw* GetClipDrawStru() const { return &m_stru; }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);
  void Reset();

  tagPDClipDraw m_stru{};
  CPDDeferredRef<CPDRegion2> m_region;
  CPDDeferredRef<CPDMatrix> m_transform;
};

struct tagPDGraphicsMode {
  unsigned char kind;  // 0-4 a mode byte, 5 the rendering origin, 6 the clear colour
  union {
    unsigned char mode;
    tagPDPoint origin;
    tagPDColorAlpha color;
  } value;
};

class CPDGraphicsMode : public CPDDrawingRecord<CPDGraphicsMode> {
  friend class CPDGraphicsRecord<CPDGraphicsMode>;

 public:
  static constexpr unsigned short kType = 11;
  enum Kind : unsigned char {
    kPixelOffsetMode = 0,
    kAntiAliasMode = 1,
    kCompositingQuality = 2,
    kCompositingMode = 3,
    kInterpolationMode = 4,
    kRenderingOrigin = 5,
    kClearColor = 6,
  };

  CPDGraphicsMode();
  explicit CPDGraphicsMode(tagPDGraphicsMode& mode);
  unsigned long GetSerializeSize() override;
  void Draw(CPDRendering& rendering, CPDWbPage* page) override;

  unsigned char GetKind() const { return m_stru.kind; }
  void SetPixelOffsetMode(unsigned char v) { SetMode(kPixelOffsetMode, v); }
  void SetAntiAliasMode(unsigned char v) { SetMode(kAntiAliasMode, v); }
  void SetCompositingQuality(unsigned char v) { SetMode(kCompositingQuality, v); }
  void SetCompositingMode(unsigned char v) { SetMode(kCompositingMode, v); }
  void SetInterpolationMode(unsigned char v) { SetMode(kInterpolationMode, v); }
  void SetRenderingOrigin(const tagPDPoint& p);
  void SetClearClolr(const tagPDColorAlpha& c);
  void SetModeExisting() {}
  void SetRenderingOriginExisting() {}
  void SetColorExisting() {}
  // The value slot read as asked, whatever the kind.
  unsigned char GetPixelOffsetMode() const { return m_stru.value.mode; }
  unsigned char GetAntiAliasMode() const { return m_stru.value.mode; }
  unsigned char GetCompositingQuality() const { return m_stru.value.mode; }
  unsigned char GetCompositingMode() const { return m_stru.value.mode; }
  unsigned char GetInterpolationMode() const { return m_stru.value.mode; }
  tagPDPoint GetRenderingOrigin() const { return m_stru.value.origin; }
  tagPDColorAlpha GetClearClolr() const { return m_stru.value.color; }
  const tagPDGraphicsMode* GetGraphicsModeStru() const { return &m_stru; }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);
  void SetMode(unsigned char kind, unsigned char v);

  tagPDGraphicsMode m_stru{};
};

struct tagPDBitmapDraw {
  tagPDPoint dstUpperLeft;
  tagPDPoint dstUpperRight;
  tagPDPoint dstLowerLeft;
  tagPDPoint srcPosition;
  tagPDSize srcSize;
  uint32_t bitmapId;
  tagPDPoint rawSrcPosition;  // a second reference, stored but not drawn
  tagPDSize rawSrcSize;
  uint32_t rawBitmapId;
  uint32_t transformId;
};

class CPDBitmapDraw : public CPDDrawingRecord<CPDBitmapDraw> {
  friend class CPDGraphicsRecord<CPDBitmapDraw>;

 public:
  static constexpr unsigned short kType = 12;

  CPDBitmapDraw();
  unsigned long GetSerializeSize() override;
  void Draw(CPDRendering& rendering, CPDWbPage* page) override;

  const tagPDPoint* GetDstUpperLeftPosition() const { return &m_stru.dstUpperLeft; }
  void SetDstUpperLeftPosition(const tagPDPoint& p) { m_stru.dstUpperLeft = p; }
  const tagPDPoint* GetDstUpperRightPosition() const { return &m_stru.dstUpperRight; }
  void SetDstUpperRightPosition(const tagPDPoint& p) { m_stru.dstUpperRight = p; }
  const tagPDPoint* GetDstLowerLeftPosition() const { return &m_stru.dstLowerLeft; }
  void SetDstLowerLeftPosition(const tagPDPoint& p) { m_stru.dstLowerLeft = p; }
  const tagPDPoint* GetSrcPosition() const { return &m_stru.srcPosition; }
  void SetSrcPosition(const tagPDPoint& p) { m_stru.srcPosition = p; }
  const tagPDSize* GetSrcSize() const { return &m_stru.srcSize; }
  void SetSrcSize(const tagPDSize& s) { m_stru.srcSize = s; }
  const tagPDPoint* GetRawSrcPosition() const { return &m_stru.rawSrcPosition; }
  void SetRawSrcPosition(const tagPDPoint& p) { m_stru.rawSrcPosition = p; }
  const tagPDSize* GetRawSrcSize() const { return &m_stru.rawSrcSize; }
  void SetRawSrcSize(const tagPDSize& s) { m_stru.rawSrcSize = s; }
  uint32_t GetBitmapID() const { return m_stru.bitmapId; }
  uint32_t GetRawBitmapID() const { return m_stru.rawBitmapId; }
  uint32_t GetTransformID() const { return m_stru.transformId; }
  // Ignore 0xFFFFFFFF.
  void SetBitmapID(uint32_t id);
  void SetRawBitmapID(uint32_t id);
  // Stores any value.
  void SetTransformID(uint32_t id) { m_stru.transformId = id; }

  CPDBitmap2* GetBitmap(CPDWbPage* page) const;
  CPDBitmap2* GetRawBitmap(CPDWbPage* page) const;
  CPDMatrix* GetTransform(CPDWbPage* page) const;
  const tagPDBitmapDraw* GetBitmapDrawStru() const { return &m_stru; }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);
  void Reset();

  tagPDBitmapDraw m_stru{};
  CPDDeferredRef<CPDBitmap2> m_bitmap;
  // Nothing fixes the raw bitmap's class; it is resolved as a bitmap.
  CPDDeferredRef<CPDBitmap2> m_rawBitmap;
  CPDDeferredRef<CPDMatrix> m_transform;
};
