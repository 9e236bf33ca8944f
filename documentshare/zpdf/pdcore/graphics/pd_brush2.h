// The brush resource of the graphics records (type code 39) and its parts:
// a brush is a solid colour or holds one of a hatch, a texture, a path
// gradient or a linear gradient part; the gradients shape their colour run
// with interpolation colours, scale values and a factors blend. Parts are
// sub-records: no header, stored inline in the brush's body.
//
// A brush only writes what it draws: a kind of 1 to 4 without its part
// goes out as kind 5 (which names nothing), a gradient's presence bit or
// blend kind without its sub-record goes out cleared, and a count without
// its arrays as 0. Compare looks at every part that is written.
#pragma once

#include <algorithm>

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_deferred_ref.h"
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDBrush2;

struct tagPDHatchBrush {
  unsigned char style;
  tagPDColorAlpha foreColor;
  tagPDColorAlpha backColor;
};

class CPDHatchBrush : public CPDObject {
 public:
  CPDHatchBrush() = default;
  unsigned long GetSerializeSize() override { return 9; }
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetStyle() const { return m_stru.style; }
  void SetStyle(unsigned char style) { m_stru.style = style; }
  const tagPDColorAlpha* GetForeColor() const { return &m_stru.foreColor; }
  void SetForeColor(const tagPDColorAlpha& c) { m_stru.foreColor = c; }
  const tagPDColorAlpha* GetBackColor() const { return &m_stru.backColor; }
  void SetBackColor(const tagPDColorAlpha& c) { m_stru.backColor = c; }
  const tagPDHatchBrush* GetHatchBrushStru() const { return &m_stru; }
  bool Compare(const CPDHatchBrush* other) const;

 private:
  tagPDHatchBrush m_stru{};
};

struct tagPDTextureBrush {
  unsigned char flags;  // bit 0: a transform id is stored
  unsigned char wrapMode;
  uint32_t bitmapId;
  uint32_t transformId;
};

class CPDTextureBrush : public CPDObject {
 public:
  explicit CPDTextureBrush(CPDBrush2* owner);
  // 6, or 10 with the transform id.
  unsigned long GetSerializeSize() override { return IsThereTransform() ? 10 : 6; }
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetWrapMode() const { return m_stru.wrapMode; }
  void SetWrapMode(unsigned char mode) { m_stru.wrapMode = mode; }
  uint32_t GetBitmapID() const { return m_stru.bitmapId; }
  // Stores any value, 0xFFFFFFFF included.
  void SetBitmapID(uint32_t id) { m_stru.bitmapId = id; }
  uint32_t GetTransformID() const { return m_stru.transformId; }
  // Ignores 0xFFFFFFFF; otherwise stores the id and sets the transform bit.
  void SetTransformID(uint32_t id);
  bool IsThereTransform() const { return (m_stru.flags & 0x01) != 0; }
  void SetTransformExisting() { m_stru.flags |= 0x01; }

  // Resolved on the page (the owner's document's current page for null)
  // through deferred references; null without an owner.
  CPDBitmap2* GetBitmap(CPDWbPage* page) const;
  CPDMatrix* GetTransform(CPDWbPage* page) const;
  // Records are named only by id: these store nothing.
  CPDBitmap2* SetBitmap(CPDBitmap2* bitmap) { return bitmap; }
  CPDMatrix* SetTransform(CPDMatrix* transform) { return transform; }

  const tagPDTextureBrush* GetTextureBrushStru() const { return &m_stru; }
  bool Compare(const CPDTextureBrush* other) const;

 private:
  CPDBrush2* m_pOwner;
  tagPDTextureBrush m_stru{};
  CPDDeferredRef<CPDBitmap2> m_bitmap;
  CPDDeferredRef<CPDMatrix> m_transform;
};

struct tagPDEntryPair {
  uint32_t count;
};
using tagPDInterpColors = tagPDEntryPair;
using tagPDFactorsBlend = tagPDEntryPair;

// A count and two arrays of as many entries (A entries, then positions
// from 0.0 to 1.0 of a gradient's run), stored in that order.
template <class A>
class CPDEntryPair : public CPDObject {
 public:
  unsigned long GetSerializeSize() override;
  // A count whose entries cannot be in the bytes left is refused.
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // A count without both arrays goes out as 0.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  float* GetBlendPositions() const { return m_positions.Get(); }
  void SetBlendPositions(const float* positions) { m_positions.Assign(m_stru.count, positions); }
  // Frees both arrays; the count stays.
  void Cleanup() {
    m_first.Clear();
    m_positions.Clear();
  }
  // The entries written: none unless both arrays are held.
  uint32_t StoredCount() const { return m_first.Get() && m_positions.Get() ? m_stru.count : 0; }
  // The entries both arrays hold: what a reader of them may touch.
  uint32_t HeldCount() const {
    if (!m_first.Get() || !m_positions.Get()) return 0;
    return std::min({m_stru.count, m_first.Count(), m_positions.Count()});
  }

 protected:
  CPDEntryPair() = default;
  // Equal counts; each array absent in both or equal over count entries.
  bool SameAs(const CPDEntryPair& other) const;

  tagPDEntryPair m_stru{};
  CPDValueArray<A> m_first;
  CPDValueArray<float> m_positions;
};

// Colours at positions of a gradient's run.
class CPDInterpColors : public CPDEntryPair<tagPDColorAlpha> {
 public:
  CPDInterpColors() = default;
  uint32_t GetCount() const { return m_stru.count; }
  // Leaves the arrays alone: set the count before them.
  void SetCount(uint32_t count) { m_stru.count = count; }
  tagPDColorAlpha* GetColors() const { return m_first.Get(); }
  void SetColors(const tagPDColorAlpha* colors) { m_first.Assign(m_stru.count, colors); }
  const tagPDInterpColors* GetInterpColorsStru() const { return &m_stru; }
  bool Compare(const CPDInterpColors* other) const { return other != nullptr && SameAs(*other); }
};

// Factors at positions: (1 - factor) x the first colour + factor x the
// second.
class CPDFactorsBlend : public CPDEntryPair<float> {
 public:
  CPDFactorsBlend() = default;
  uint32_t GetBlendCount() const { return m_stru.count; }
  void SetBlendCount(uint32_t count) { m_stru.count = count; }
  float* GetBlendFactors() const { return m_first.Get(); }
  void SetBlendFactors(const float* factors) { m_first.Assign(m_stru.count, factors); }
  const tagPDFactorsBlend* GetFactorsBlendStru() const { return &m_stru; }
  bool Compare(const CPDFactorsBlend* other) const { return other != nullptr && SameAs(*other); }
};

// Two values: a path gradient's focus scales (x / 1000, y / 1000), or the
// parameters of a bell-shape or triangular-shape blend.
class CPDScaleColors : public CPDObject {
 public:
  CPDScaleColors() = default;
  unsigned long GetSerializeSize() override { return 8; }
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  float GetXScaleFactors() const { return m_x; }
  void SetXScaleFactors(float x) { m_x = x; }
  float GetYScaleFactors() const { return m_y; }
  void SetYScaleFactors(float y) { m_y = y; }
  // Both values by their bits.
  bool Compare(const CPDScaleColors* other) const;

 private:
  float m_x = 0.0f;
  float m_y = 0.0f;
};

// What the two gradients share: the blend records (one kind in use at a
// time), the interpolation colours, gamma and transform bits, the owner.
// Bits and their places differ (Layout).
class CPDGradientBrushBase : public CPDObject {
 public:
  enum : unsigned char { kInterpColors = 0x01, kGamma = 0x10, kTransform = 0x20 };
  enum BlendKind : unsigned char { kNoBlend = 0, kBellShape = 1, kTriangularShape = 2, kFactors = 3 };

  CPDInterpColors* GetInterpColors() const { return m_pInterpColors.get(); }
  void SetInterpColors(CPDInterpColors* colors);
  bool IsThereInterpColors() const { return (m_rFlags & kInterpColors) != 0; }
  void SetInterpColorsExisting() { m_rFlags |= kInterpColors; }

  unsigned char GetBlendType() const { return (m_rFlags >> m_blendShift) & 3; }
  CPDScaleColors* GetBellShapeBlend() const { return m_pBellShape.get(); }
  void SetBellShapeBlend(CPDScaleColors* blend);
  bool IsThereBellShapeBlend() const { return GetBlendType() == kBellShape; }
  void SetBellShapeBlendExisting() { SetBlendType(kBellShape); }
  CPDScaleColors* GetTriangularShapeBlend() const { return m_pTriangularShape.get(); }
  void SetTriangularShapeBlend(CPDScaleColors* blend);
  bool IsThereTriangularShapeBlend() const { return GetBlendType() == kTriangularShape; }
  void SetTriangularShapeBlendExisting() { SetBlendType(kTriangularShape); }
  CPDFactorsBlend* GetFactorsBlend() const { return m_pFactors.get(); }
  void SetFactorsBlend(CPDFactorsBlend* blend);
  bool IsThereFactorsBlend() const { return GetBlendType() == kFactors; }
  void SetFactorsBlendExisting() { SetBlendType(kFactors); }

  unsigned char GetGammaCorrection() const { return (m_rFlags & kGamma) != 0 ? 1 : 0; }
  // Sets the bit for a non-zero argument; 0 changes nothing.
  void SetGammaCorrection(unsigned char on) {
    if (on != 0) m_rFlags |= kGamma;
  }

  uint32_t GetTransformID() const { return m_rTransformId; }
  void SetTransformID(uint32_t id);
  bool IsThereTransform() const { return (m_rFlags & kTransform) != 0; }
  void SetTransformExisting() { m_rFlags |= kTransform; }
  // Resolved as the texture's; null without an owner or transform bit.
  CPDMatrix* GetTransform(CPDWbPage* page) const;
  CPDMatrix* SetTransform(CPDMatrix* transform) { return transform; }

 protected:
  // flags and transformId are the derived record's struct fields.
  CPDGradientBrushBase(CPDBrush2* owner, unsigned char blendShift, unsigned char& flags,
                       uint32_t& transformId)
      : m_pOwner(owner), m_blendShift(blendShift), m_rFlags(flags), m_rTransformId(transformId) {}
  void SetBlendType(unsigned char kind) {
    const unsigned char mask = static_cast<unsigned char>(3 << m_blendShift);
    m_rFlags = static_cast<unsigned char>((m_rFlags & ~mask) | ((kind & 3) << m_blendShift));
  }
  // The blend record of the kind in use, null when not held.
  const CPDObject* HeldBlend() const;
  // Flags as written: parts not held go out as absent.
  unsigned char StoredFlagsBase(unsigned char flags) const;
  unsigned long PartsSize(unsigned char storedFlags) const;
  // Interpolation colours, then the blend the stored flags name.
  bool ReadParts(CPDArchive& ar, CPDDoc& doc);
  void WriteParts(CPDArchive& ar, CPDDoc& doc, unsigned char storedFlags) const;
  // The parts written (interpolation colours, the blend in use).
  bool SamePartsAs(const CPDGradientBrushBase& other) const;
  void CleanupParts();

  CPDBrush2* m_pOwner;
  unsigned char m_blendShift;
  unsigned char& m_rFlags;
  uint32_t& m_rTransformId;
  CPDDeferredRef<CPDMatrix> m_transform;
  std::unique_ptr<CPDInterpColors> m_pInterpColors;
  std::unique_ptr<CPDScaleColors> m_pBellShape;
  std::unique_ptr<CPDScaleColors> m_pTriangularShape;
  std::unique_ptr<CPDFactorsBlend> m_pFactors;
};

struct tagPDPathGradientBrush {
  unsigned char flags;  // see the masks below
  unsigned char wrapMode;
  tagPDPoint centerPoint;
  tagPDColorAlpha centerColor;
  uint32_t surroundColorCount;
  uint32_t transformId;
};

// Flags: bit 0 interpolation colours, bit 1 scale colours, bits 2-3 blend
// kind, bit 4 gamma correction, bit 5 transform id.
class CPDPathGradientBrush : public CPDGradientBrushBase {
 public:
  enum : unsigned char { kScaleColors = 0x02 };

  explicit CPDPathGradientBrush(CPDBrush2* owner);
  CPDPathGradientBrush(const CPDPathGradientBrush&) = delete;
  CPDPathGradientBrush& operator=(const CPDPathGradientBrush&) = delete;
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetWrapMode() const { return m_stru.wrapMode; }
  void SetWrapMode(unsigned char mode) { m_stru.wrapMode = mode; }
  const tagPDPoint* GetCenterPoint() const { return &m_stru.centerPoint; }
  void SetCenterPoint(const tagPDPoint& p) { m_stru.centerPoint = p; }
  const tagPDColorAlpha* GetCenterColor() const { return &m_stru.centerColor; }
  void SetCenterColor(const tagPDColorAlpha& c) { m_stru.centerColor = c; }
  uint32_t GetSurroundColorsCount() const { return m_stru.surroundColorCount; }
  tagPDColorAlpha* GetSurroundColors() const { return m_surround.Get(); }
  // Frees the colours held; with a count and colours, stores and copies
  // them (otherwise the count stays).
  void SetSurroundColors(uint32_t count, const tagPDColorAlpha* colors);

  CPDGraphicsPath* GetPath() const { return m_pPath.get(); }
  // Adopts the boundary path (null leaves none).
  void SetPath(CPDGraphicsPath* path) { m_pPath.reset(path); }

  CPDScaleColors* GetScaleColors() const { return m_pScaleColors.get(); }
  void SetScaleColors(CPDScaleColors* scale);
  bool IsThereScaleColors() const { return (m_stru.flags & kScaleColors) != 0; }
  void SetScaleColorsExisting() { m_stru.flags |= kScaleColors; }

  // Frees the colours, the path and every part; the struct stays.
  void Cleanup();
  const tagPDPathGradientBrush* GetPathGradientBrushStru() const { return &m_stru; }
  // Every part written counts: the struct, surround colours, path,
  // interpolation colours, scale colours and the blend in use.
  bool Compare(const CPDPathGradientBrush* other) const;

 private:
  unsigned char StoredFlags() const;
  uint32_t StoredSurroundCount() const { return m_surround.Get() ? m_stru.surroundColorCount : 0; }

  tagPDPathGradientBrush m_stru{};
  CPDValueArray<tagPDColorAlpha> m_surround;
  std::unique_ptr<CPDGraphicsPath> m_pPath;
  std::unique_ptr<CPDScaleColors> m_pScaleColors;
};

struct tagPDLinearGradientBrush {
  unsigned char flags;  // see the masks below
  unsigned char wrapMode;
  tagPDPoint startPoint;
  tagPDPoint endPoint;
  tagPDColorAlpha startColor;
  tagPDColorAlpha endColor;
  uint32_t transformId;
};

// Flags: bit 0 interpolation colours, bits 1-2 blend kind, bit 4 gamma
// correction, bit 5 transform id.
class CPDLinearGradientBrush : public CPDGradientBrushBase {
 public:
  explicit CPDLinearGradientBrush(CPDBrush2* owner);
  CPDLinearGradientBrush(const CPDLinearGradientBrush&) = delete;
  CPDLinearGradientBrush& operator=(const CPDLinearGradientBrush&) = delete;
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetWrapMode() const { return m_stru.wrapMode; }
  void SetWrapMode(unsigned char mode) { m_stru.wrapMode = mode; }
  const tagPDPoint* GetStartPoint() const { return &m_stru.startPoint; }
  void SetStartPoint(const tagPDPoint& p) { m_stru.startPoint = p; }
  const tagPDPoint* GetEndPoint() const { return &m_stru.endPoint; }
  void SetEndPoint(const tagPDPoint& p) { m_stru.endPoint = p; }
  const tagPDColorAlpha* GetStartColor() const { return &m_stru.startColor; }
  void SetStartColor(const tagPDColorAlpha& c) { m_stru.startColor = c; }
  const tagPDColorAlpha* GetEndColor() const { return &m_stru.endColor; }
  void SetEndColor(const tagPDColorAlpha& c) { m_stru.endColor = c; }

  void Cleanup() { CleanupParts(); }
  const tagPDLinearGradientBrush* GetLinearGradientBrush() const { return &m_stru; }
  // The struct, the interpolation colours and the blend in use.
  bool Compare(const CPDLinearGradientBrush* other) const;

 private:
  tagPDLinearGradientBrush m_stru{};
};

struct tagPDBrush2 {
  unsigned char kind;  // 0 solid, 1 hatch, 2 texture, 3 path gradient, 4 linear gradient
  tagPDColorAlpha color;
};

class CPDBrush2 : public CPDGraphicsRecord<CPDBrush2> {
  friend class CPDGraphicsRecord<CPDBrush2>;

 public:
  static constexpr unsigned short kType = 39;
  enum Kind : unsigned char {
    kSolid = 0,
    kHatch = 1,
    kTexture = 2,
    kPathGradient = 3,
    kLinearGradient = 4,
    kNothing = 5,  // 5 to 255 name nothing
  };

  CPDBrush2();
  CPDBrush2(const CPDBrush2&) = delete;
  CPDBrush2& operator=(const CPDBrush2&) = delete;
  ~CPDBrush2() override;

  unsigned long GetSerializeSize() override;
  int Compare(CPDObject* other) override;

  unsigned char GetType() const { return m_stru.kind; }
  // Stores the kind unchanged; parts stay.
  void SetType(unsigned char kind) { m_stru.kind = kind; }
  const tagPDColorAlpha* GetColor() const { return &m_stru.color; }
  // Stores the colour and makes the brush solid; parts stay held.
  void SetColor(const tagPDColorAlpha& color);

  // Whatever part is held, whatever the kind.
  CPDHatchBrush* GetHatchBrush() const { return m_pHatch.get(); }
  CPDTextureBrush* GetTextureBrush() const { return m_pTexture.get(); }
  CPDPathGradientBrush* GetPathGradientBrush() const { return m_pPathGradient.get(); }
  CPDLinearGradientBrush* GetLinearGradientBrush() const { return m_pLinearGradient.get(); }
  // Destroy the part of that class; a non-null one is adopted and sets the
  // kind.
  void SetHatchBrush(CPDHatchBrush* part);
  void SetTextureBrush(CPDTextureBrush* part);
  void SetPathGradientBrush(CPDPathGradientBrush* part);
  void SetLinearGradientBrush(CPDLinearGradientBrush* part);

  bool IsThereColorBrush() const { return m_stru.kind == kSolid; }
  bool IsThereHatchBrush() const { return m_stru.kind == kHatch; }
  bool IsThereTextureBrush() const { return m_stru.kind == kTexture; }
  bool IsTherePathGradientBrush() const { return m_stru.kind == kPathGradient; }
  bool IsThereLinearGradientBrush() const { return m_stru.kind == kLinearGradient; }
  void SetColorBrushExisting() { m_stru.kind = kSolid; }
  void SetHatchBrushExisting() { m_stru.kind = kHatch; }
  void SetTextureBrushExisting() { m_stru.kind = kTexture; }
  void SetPathGradientBrushExisting() { m_stru.kind = kPathGradient; }
  void SetLinearGradientBrushExisting() { m_stru.kind = kLinearGradient; }

  void Cleanup();
  const tagPDBrush2* GetBrushStru() const { return &m_stru; }

 private:
  // Kind, then the colour (kind 0) or the part's body (kinds 1-4).
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);
  // The kind written: 5 for a kind of 1 to 4 whose part is not held.
  unsigned char StoredKind() const;
  // The part of the kind in use, null when not held or for other kinds.
  CPDObject* Part() const;

  tagPDBrush2 m_stru{};
  std::unique_ptr<CPDHatchBrush> m_pHatch;
  std::unique_ptr<CPDTextureBrush> m_pTexture;
  std::unique_ptr<CPDPathGradientBrush> m_pPathGradient;
  std::unique_ptr<CPDLinearGradientBrush> m_pLinearGradient;
};
