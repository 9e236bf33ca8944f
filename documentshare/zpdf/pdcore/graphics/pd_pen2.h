// The pen resource of the graphics records (type code 40) and the
// sub-records that end and break its lines: line caps with their custom
// caps (an arrow head or a cap drawn from a path), the dash with its
// custom pattern, and the compound line's values.
//
// A pen writes what it draws: a flag bit whose sub-record is not held goes
// out cleared, a count without its array as 0, and a cap style or dash
// style that names a custom part it does not hold goes out with an empty
// part of that kind (the stored form must carry one after such a style).
#pragma once

#include <algorithm>

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/graphics/pd_brush2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_deferred_ref.h"
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"

struct tagPDArrowCap {
  unsigned char fillState;
  int32_t width;
  int32_t height;
  int32_t middleInset;
};

class CPDArrowCap : public CPDObject {
 public:
  CPDArrowCap() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetFillState() const { return m_stru.fillState; }
  void SetFillState(unsigned char v) { m_stru.fillState = v; }
  int32_t GetWidth() const { return m_stru.width; }
  void SetWidth(long v) { m_stru.width = static_cast<int32_t>(v); }
  int32_t GetHeight() const { return m_stru.height; }
  void SetHeight(long v) { m_stru.height = static_cast<int32_t>(v); }
  int32_t GetMiddleInset() const { return m_stru.middleInset; }
  void SetMiddleInset(long v) { m_stru.middleInset = static_cast<int32_t>(v); }
  const tagPDArrowCap* GetArrowCapStru() const { return &m_stru; }
  bool Compare(const CPDArrowCap* other) const;

 private:
  tagPDArrowCap m_stru{};
};

struct tagPDPathCap {
  unsigned char baseCap;
  int32_t inset;
};

class CPDPathCap : public CPDObject {
 public:
  CPDPathCap() = default;
  unsigned long GetSerializeSize() override;
  // Always reads a path.
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // Without a path an empty one goes out.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetBaseCap() const { return m_stru.baseCap; }
  void SetBaseCap(unsigned char v) { m_stru.baseCap = v; }
  int32_t GetInset() const { return m_stru.inset; }
  void SetInset(long v) { m_stru.inset = static_cast<int32_t>(v); }
  CPDGraphicsPath* GetFillOrStrokePath() const { return m_pPath.get(); }
  // Ignored for a null path; else adopts it with the fill flag (1 filled,
  // 0 stroked), which the enclosing custom cap stores.
  void SetFillOrStrokePath(CPDGraphicsPath* path, unsigned char fill);
  unsigned char IsFillPath() const { return m_byFill; }
  void Cleanup() { m_pPath.reset(); }
  const tagPDPathCap* GetPathCapStru() const { return &m_stru; }
  // The struct and the path; the fill flag is not compared.
  bool Compare(const CPDPathCap* other) const;

 private:
  tagPDPathCap m_stru{};
  std::unique_ptr<CPDGraphicsPath> m_pPath;
  unsigned char m_byFill = 0;
};

struct tagPDCustomLineCap {
  unsigned char flags;  // bit 0 path cap (else arrow cap), bit 1 the path is stroked
  unsigned char joinStyle;
  unsigned char startCapStyle;
  unsigned char endCapStyle;
  float widthStyle;
};

class CPDCustomLineCap : public CPDObject {
 public:
  CPDCustomLineCap() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // The cap flag bit 0 names goes out, an empty one when not held.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetJoinStyle() const { return m_stru.joinStyle; }
  void SetJoinStyle(unsigned char v) { m_stru.joinStyle = v; }
  unsigned char GetStartCapStyle() const { return m_stru.startCapStyle; }
  void SetStartCapStyle(unsigned char v) { m_stru.startCapStyle = v; }
  unsigned char GetEndCapStyle() const { return m_stru.endCapStyle; }
  void SetEndCapStyle(unsigned char v) { m_stru.endCapStyle = v; }
  float GetWidthStyle() const { return m_stru.widthStyle; }
  void SetWidthStyle(float v) { m_stru.widthStyle = v; }
  bool IsThereArrowCap() const { return (m_stru.flags & 0x01) == 0; }
  bool IsTherePathCap() const { return (m_stru.flags & 0x01) != 0; }
  CPDArrowCap* GetArrowCap() const { return m_pArrow.get(); }
  // fill gets 1 when the path is filled (bit 1 clear), else 0.
  CPDPathCap* GetPathCap(unsigned char& fill) const;
  // Adopts the arrow cap; the flags stay.
  void SetArrowCap(CPDArrowCap* cap) { m_pArrow.reset(cap); }
  // Adopts the path cap; a non-null one sets bit 0, and bit 1 when its
  // path is stroked.
  void SetPathCap(CPDPathCap* cap);
  void SetArrowCapExisting() {}
  void SetPathCapExisting() { m_stru.flags |= 0x01; }
  void Cleanup();
  const tagPDCustomLineCap* GetCustomLineCapStru() const { return &m_stru; }
  bool Compare(const CPDCustomLineCap* other) const;

 private:
  tagPDCustomLineCap m_stru{};
  std::unique_ptr<CPDArrowCap> m_pArrow;
  std::unique_ptr<CPDPathCap> m_pPath;
};

struct tagPDLineCap {
  unsigned char startCapStyle;  // 255: a custom cap follows
  unsigned char endCapStyle;
};

class CPDLineCap : public CPDObject {
 public:
  static constexpr unsigned char kCustom = 255;

  CPDLineCap() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetStartCapStyle() const { return m_stru.startCapStyle; }
  void SetStartCapStyle(unsigned char v) { m_stru.startCapStyle = v; }
  unsigned char GetEndCapStyle() const { return m_stru.endCapStyle; }
  void SetEndCapStyle(unsigned char v) { m_stru.endCapStyle = v; }
  bool IsThereStartCustomCap() const { return m_stru.startCapStyle == kCustom; }
  bool IsThereEndCustomCap() const { return m_stru.endCapStyle == kCustom; }
  CPDCustomLineCap* GetStartCustomCap() const { return m_pStart.get(); }
  CPDCustomLineCap* GetEndCustomCap() const { return m_pEnd.get(); }
  // Adopt the end's custom cap; a non-null one sets its style to 255.
  void SetStartCustomCap(CPDCustomLineCap* cap);
  void SetEndCustomCap(CPDCustomLineCap* cap);
  void SetStartCustomCapExisting() { m_stru.startCapStyle = kCustom; }
  void SetEndCustomCapExisting() { m_stru.endCapStyle = kCustom; }
  void Cleanup();
  const tagPDLineCap* GetLineCapStru() const { return &m_stru; }
  bool Compare(const CPDLineCap* other) const;

 private:
  tagPDLineCap m_stru{};
  std::unique_ptr<CPDCustomLineCap> m_pStart;
  std::unique_ptr<CPDCustomLineCap> m_pEnd;
};

struct tagPDFloatList {
  uint32_t count;
};

// A count and as many floats: the custom dash's pattern (dash and gap
// lengths in pen widths, alternating) and the compound line's values.
class CPDFloatList : public CPDObject {
 public:
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // A count without its array goes out as 0.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  void Cleanup() { m_values.Clear(); }
  bool Compare(const CPDFloatList* other) const;
  // The values the array holds: what a reader of them may touch.
  uint32_t HeldCount() const {
    return m_values.Get() ? std::min(m_stru.count, m_values.Count()) : 0;
  }

 protected:
  CPDFloatList() = default;
  float* Values() const { return m_values.Get(); }
  uint32_t Count() const { return m_stru.count; }
  // Frees the array and stores the count; copies count values when given.
  void SetValues(uint32_t count, const float* values);
  const tagPDFloatList* Stru() const { return &m_stru; }

 private:
  uint32_t StoredCount() const { return m_values.Get() ? m_stru.count : 0; }

  tagPDFloatList m_stru{};
  CPDValueArray<float> m_values;
};

class CPDCustomDash : public CPDFloatList {
 public:
  float* GetPatterns() const { return Values(); }
  uint32_t GetPatternsCount() const { return Count(); }
  void SetPatterns(uint32_t count, const float* values) { SetValues(count, values); }
  const tagPDFloatList* GetCustomDashStru() const { return Stru(); }
  bool Compare(const CPDCustomDash* other) const { return CPDFloatList::Compare(other); }
};

class CPDCompound : public CPDFloatList {
 public:
  float* GetCompounds() const { return Values(); }
  uint32_t GetCompoundsCount() const { return Count(); }
  void SetCompounds(uint32_t count, const float* values) { SetValues(count, values); }
  const tagPDFloatList* GetCompoundStru() const { return Stru(); }
  bool Compare(const CPDCompound* other) const { return CPDFloatList::Compare(other); }
};

struct tagPDDash {
  unsigned char style;  // low four bits the dash style (15 custom), high four the dash cap
  int32_t dashOffset;
};

class CPDDash : public CPDObject {
 public:
  static constexpr unsigned char kCustom = 15;

  CPDDash() = default;
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetDashStyle() const { return m_stru.style & 0x0F; }
  unsigned char GetCapStyle() const { return static_cast<unsigned char>(m_stru.style >> 4); }
  // Both OR their four bits in; neither clears bits first.
  void SetDashStyle(unsigned char v) { m_stru.style |= v & 0x0F; }
  void SetCapStyle(unsigned char v) { m_stru.style |= static_cast<unsigned char>((v & 0x0F) << 4); }
  int32_t GetDashOffset() const { return m_stru.dashOffset; }
  void SetDashOffset(long v) { m_stru.dashOffset = static_cast<int32_t>(v); }
  bool IsThereCustomDash() const { return GetDashStyle() == kCustom; }
  CPDCustomDash* GetCustomDash() const { return m_pCustom.get(); }
  // Adopts the custom dash; a non-null one ORs in dash style 15.
  void SetCustomDash(CPDCustomDash* dash);
  void SetCustomDashExisting() { m_stru.style |= kCustom; }
  void Cleanup() { m_pCustom.reset(); }
  const tagPDDash* GetDashStru() const { return &m_stru; }
  // The struct and the custom dashes, whatever the style.
  bool Compare(const CPDDash* other) const;

 private:
  tagPDDash m_stru{};
  std::unique_ptr<CPDCustomDash> m_pCustom;
};

struct tagPDPen2 {
  unsigned char flags;  // bit 0 line cap, 1 dash, 2 compound, 3 transform id
  unsigned char style;  // 0 colour, 1-4 brush
  unsigned char joinStyle;
  unsigned char alignment;
  int32_t width;
  float miterLimit;
  union {
    tagPDColorAlpha color;
    unsigned char bytes[4];
  } colorOrBrush;  // the colour for style 0, else a brush id (little-endian)
  uint32_t transformId;
};

class CPDPen2 : public CPDGraphicsRecord<CPDPen2> {
  friend class CPDGraphicsRecord<CPDPen2>;

 public:
  static constexpr unsigned short kType = 40;
  enum : unsigned char { kLineCap = 0x01, kDash = 0x02, kCompound = 0x04, kTransform = 0x08 };

  CPDPen2();
  CPDPen2(const CPDPen2&) = delete;
  CPDPen2& operator=(const CPDPen2&) = delete;
  ~CPDPen2() override;

  unsigned long GetSerializeSize() override;
  // The struct, then the sub-records the flags name.
  int Compare(CPDObject* other) override;

  bool IsTherePenColor() const { return m_stru.style == 0; }
  bool IsTherePenBrush() const { return m_stru.style >= 1 && m_stru.style <= 4; }
  bool IsThereLineCap() const { return (m_stru.flags & kLineCap) != 0; }
  bool IsThereDash() const { return (m_stru.flags & kDash) != 0; }
  bool IsThereCompound() const { return (m_stru.flags & kCompound) != 0; }
  bool IsThereTransform() const { return (m_stru.flags & kTransform) != 0; }

  unsigned char GetStyle() const { return m_stru.style; }
  void SetStyle(unsigned char v) { m_stru.style = v; }
  unsigned char GetJoinStyle() const { return m_stru.joinStyle; }
  void SetJoinStyle(unsigned char v) { m_stru.joinStyle = v; }
  unsigned char GetAlignment() const { return m_stru.alignment; }
  void SetAlignment(unsigned char v) { m_stru.alignment = v; }
  int32_t GetWidth() const { return m_stru.width; }
  void SetWidth(long v) { m_stru.width = static_cast<int32_t>(v); }
  float GetMeterLimit() const { return m_stru.miterLimit; }
  void SetMeterLimit(float v) { m_stru.miterLimit = v; }
  const tagPDColorAlpha* GetColor() const { return &m_stru.colorOrBrush.color; }
  // Stores the colour and sets style 0.
  void SetColor(const tagPDColorAlpha& color);
  uint32_t GetBrushID() const;
  // Ignores 0xFFFFFFFF; the style is left to the caller.
  void SetBrushID(uint32_t id);
  uint32_t GetTransformID() const { return m_stru.transformId; }
  // Ignores 0xFFFFFFFF; otherwise stores the id and sets flag bit 3.
  void SetTransformID(uint32_t id);

  CPDLineCap* GetLineCap() const { return m_pLineCap.get(); }
  CPDDash* GetLineDash() const { return m_pDash.get(); }
  CPDCompound* GetLineCompound() const { return m_pCompound.get(); }
  // Adopt the sub-record; a non-null one sets its flag bit.
  void SetLineCap(CPDLineCap* cap);
  void SetLineDash(CPDDash* dash);
  void SetLineCompound(CPDCompound* compound);
  void SetPenColorExisting() { m_stru.style = 0; }
  void SetPenBrushExisting() {}
  void SetLineCapExisting() { m_stru.flags |= kLineCap; }
  void SetDashExisting() { m_stru.flags |= kDash; }
  void SetCompoundExisting() { m_stru.flags |= kCompound; }
  void SetTransformExisting() { m_stru.flags |= kTransform; }

  // Resolved on the page (the document's current page for null) through
  // deferred references: the brush for styles 1-4, the matrix with flag
  // bit 3.
  CPDBrush2* GetBrush(CPDWbPage* page) const;
  CPDMatrix* GetTransform(CPDWbPage* page) const;

  // Frees the sub-records; flags and ids stay.
  void Cleanup();
  const tagPDPen2* GetPenStru() const { return &m_stru; }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);
  unsigned char StoredFlags() const;

  tagPDPen2 m_stru{};
  std::unique_ptr<CPDLineCap> m_pLineCap;
  std::unique_ptr<CPDDash> m_pDash;
  std::unique_ptr<CPDCompound> m_pCompound;
  CPDDeferredRef<CPDBrush2> m_brush;
  CPDDeferredRef<CPDMatrix> m_transform;
};
