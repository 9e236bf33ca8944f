/*
 * Reads, writes, measures and compares the body of a brush: a kind byte followed by a colour or by
 * the one part that the kind selects. CPDBrush2 switches on its kind and hands the work to that
 * part; the two gradients share their blend and interpolation code through CPDGradientBrushBase.
 * Before writing, the brush and the gradients work out a stored kind or stored flags from the
 * parts really held, and what follows goes by that value, so the bytes match what the reader will
 * expect. Readers take the fields in the writers' order and stop at the first failure, leaving the
 * object partly filled. A layout change has to be made in the size, read and write methods
 * together.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_brush2.h"

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_io.h"

using namespace pdgraphics;

// ---- CPDHatchBrush -------------------------------------------------------------

bool CPDHatchBrush::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  // The && chain fixes the file order and stops at the first failed read. The style byte and two
  // 4-byte colours make up the 9 bytes the header reports as the size.
  return ReadU8(ar, m_stru.style) && ReadColor(ar, m_stru.foreColor) && ReadColor(ar, m_stru.backColor);
}

bool CPDHatchBrush::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_stru.style;
  WriteColor(ar, m_stru.foreColor);
  WriteColor(ar, m_stru.backColor);
  return true;
}

bool CPDHatchBrush::Compare(const CPDHatchBrush* o) const {
  return o != nullptr && o->m_stru.style == m_stru.style &&
         SameColor(o->m_stru.foreColor, m_stru.foreColor) && SameColor(o->m_stru.backColor, m_stru.backColor);
}

// ---- CPDTextureBrush -----------------------------------------------------------

CPDTextureBrush::CPDTextureBrush(CPDBrush2* owner) : m_pOwner(owner) {
  // The zeroed struct would leave both ids at 0, so they are set to the "no record" value until a
  // real id is stored or read.
  m_stru.bitmapId = kNoID;
  m_stru.transformId = kNoID;
}

void CPDTextureBrush::SetTransformID(uint32_t id) {
  if (id == kNoID) return;
  m_stru.transformId = id;
  SetTransformExisting();
}

bool CPDTextureBrush::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  // The bitmap id is stored unconditionally, without a presence bit; only the transform id depends
  // on the flags, which is why they are read first.
  if (!ReadU8(ar, m_stru.flags) || !ReadU8(ar, m_stru.wrapMode) || !ReadID(ar, m_stru.bitmapId)) {
    return false;
  }
  // With the bit clear nothing more is read, and transformId keeps the value it had before.
  return !IsThereTransform() || ReadID(ar, m_stru.transformId);
}

bool CPDTextureBrush::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_stru.flags << m_stru.wrapMode;
  WriteID(ar, m_stru.bitmapId);
  // The bit alone decides, not the id's value, just as in GetSerializeSize: 1 + 1 + 4 = 6 bytes,
  // or 10 with the transform id.
  if (IsThereTransform()) WriteID(ar, m_stru.transformId);
  return true;
}

// The document comes from the owner, so a texture built with a null owner can carry and store its
// ids but not resolve them.
CPDBitmap2* CPDTextureBrush::GetBitmap(CPDWbPage* page) const {
  if (m_pOwner == nullptr) return nullptr;
  return m_bitmap.Resolve(m_pOwner->GetPDDocument(), page, m_stru.bitmapId);
}

CPDMatrix* CPDTextureBrush::GetTransform(CPDWbPage* page) const {
  if (m_pOwner == nullptr) return nullptr;
  return m_transform.Resolve(m_pOwner->GetPDDocument(), page, m_stru.transformId, IsThereTransform());
}

// Compares ids, not the records they name, so two textures naming equal bitmaps under different
// ids are different.
bool CPDTextureBrush::Compare(const CPDTextureBrush* o) const {
  return o != nullptr && o->m_stru.flags == m_stru.flags && o->m_stru.wrapMode == m_stru.wrapMode &&
         o->m_stru.bitmapId == m_stru.bitmapId && o->m_stru.transformId == m_stru.transformId;
}

// ---- CPDInterpColors, CPDFactorsBlend, CPDScaleColors --------------------------

template <class A>
unsigned long CPDEntryPair<A>::GetSerializeSize() {
  // An entry takes 4 bytes in each array, a colour or a float first and then a float position.
  // Three entries give 8 x 3 = 24 bytes plus the room of the count itself, which varies with its
  // value.
  return CPDUInt32::SizeOf(StoredCount()) + 8ul * StoredCount();
}

template <class A>
bool CPDEntryPair<A>::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  // Drops the old arrays first, so that a read that fails early does not leave them beside a newly
  // read count.
  Cleanup();
  if (!CPDUInt32::Read(ar, m_stru.count)) return false;
  // The product is taken in 64 bits: a count of 0x20000000 times 8 is 0x100000000, which would
  // wrap to 0 in 32 bits and pass the check. It runs before the entries are read for that count.
  if (!pdobj::Fits(ar, uint64_t{m_stru.count} * 8)) return false;
  return ReadEntries(ar, m_stru.count, m_first) && ReadEntries(ar, m_stru.count, m_positions);
}

template <class A>
bool CPDEntryPair<A>::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  // One value drives the count and both arrays. Using m_stru.count for any of the three would
  // announce or write entries that are not held.
  const uint32_t stored = StoredCount();
  CPDUInt32::Write(ar, stored);
  WriteEntries(ar, stored, m_first.Get());
  WriteEntries(ar, stored, m_positions.Get());
  return true;
}

template <class A>
bool CPDEntryPair<A>::SameAs(const CPDEntryPair& o) const {
  // The counts are compared first because the one count then bounds the walk over the arrays of
  // both objects.
  return o.m_stru.count == m_stru.count && SameEntries(m_first.Get(), o.m_first.Get(), m_stru.count) &&
         SameEntries(m_positions.Get(), o.m_positions.Get(), m_stru.count);
}

// The member bodies are in this .cc, so other sources can link only to the instantiations made
// here. A new entry type needs its own line, placed after the definitions above.
template class CPDEntryPair<tagPDColorAlpha>;
template class CPDEntryPair<float>;

bool CPDScaleColors::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  return ReadFloat(ar, m_x) && ReadFloat(ar, m_y);
}

bool CPDScaleColors::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  WriteFloat(ar, m_x);
  WriteFloat(ar, m_y);
  return true;
}

bool CPDScaleColors::Compare(const CPDScaleColors* o) const {
  // Comparing bits means 0.0 and -0.0 differ, while a NaN equals another with the same bits.
  return o != nullptr && SameBits(o->m_x, m_x) && SameBits(o->m_y, m_y);
}

// ---- the gradients' shared parts -----------------------------------------------

namespace {

// The slot takes ownership and destroys what it held. The part must therefore be allocated with
// new and must not be the one the slot already holds, which would be deleted and then kept.
template <class T, class U>
void Adopt(std::unique_ptr<T>& slot, U* part) {
  slot.reset(part);
}

}  // namespace

void CPDGradientBrushBase::SetInterpColors(CPDInterpColors* colors) {
  Adopt(m_pInterpColors, colors);
  // A null argument frees the record but leaves the bit set in memory; StoredFlagsBase takes it
  // out when the brush is written.
  if (colors != nullptr) SetInterpColorsExisting();
}

void CPDGradientBrushBase::SetBellShapeBlend(CPDScaleColors* blend) {
  Adopt(m_pBellShape, blend);
  // Selecting this kind replaces the previous blend kind in the flags. A triangular or factors
  // record stays held, but is no longer written or compared.
  if (blend != nullptr) SetBellShapeBlendExisting();
}

void CPDGradientBrushBase::SetTriangularShapeBlend(CPDScaleColors* blend) {
  Adopt(m_pTriangularShape, blend);
  if (blend != nullptr) SetTriangularShapeBlendExisting();
}

void CPDGradientBrushBase::SetFactorsBlend(CPDFactorsBlend* blend) {
  Adopt(m_pFactors, blend);
  if (blend != nullptr) SetFactorsBlendExisting();
}

void CPDGradientBrushBase::SetTransformID(uint32_t id) {
  if (id == kNoID) return;
  m_rTransformId = id;
  SetTransformExisting();
}

CPDMatrix* CPDGradientBrushBase::GetTransform(CPDWbPage* page) const {
  if (m_pOwner == nullptr) return nullptr;
  return m_transform.Resolve(m_pOwner->GetPDDocument(), page, m_rTransformId, IsThereTransform());
}

// Goes by the kind in the flags, so a blend record held for another kind is passed over.
const CPDObject* CPDGradientBrushBase::HeldBlend() const {
  switch (GetBlendType()) {
    case kBellShape: return m_pBellShape.get();
    case kTriangularShape: return m_pTriangularShape.get();
    case kFactors: return m_pFactors.get();
    default: return nullptr;
  }
}

// The blend mask follows the gradient's shift: 3 << 1 = 0x06 for the linear one, 3 << 2 = 0x0C for
// the path one. A linear brush with flags 0x27 and neither record held goes to 0x26, then to 0x20,
// keeping only the transform bit. HeldBlend looks at the live flags, so the argument has to be
// those same flags.
unsigned char CPDGradientBrushBase::StoredFlagsBase(unsigned char flags) const {
  if (!m_pInterpColors) flags &= static_cast<unsigned char>(~kInterpColors);
  if (HeldBlend() == nullptr) flags &= static_cast<unsigned char>(~(3 << m_blendShift));
  return flags;
}

// Takes flags that have been through StoredFlagsBase: a set bit then guarantees a record, and the
// pointers are used without a null test. Raw flags could lead to a null record here.
unsigned long CPDGradientBrushBase::PartsSize(unsigned char stored) const {
  unsigned long size = 0;
  if (stored & kInterpColors) size += m_pInterpColors->GetSerializeSize();
  // GetSerializeSize is not const, hence the cast on the pointer that HeldBlend returns as const.
  if ((stored >> m_blendShift) & 3) size += const_cast<CPDObject*>(HeldBlend())->GetSerializeSize();
  if (stored & kTransform) size += 4;
  return size;
}

// Reads the interpolation colours only. The blend is left to ReadBlend, because the path gradient
// stores its scale colours between the two.
bool CPDGradientBrushBase::ReadParts(CPDArchive& ar, CPDDoc& doc) {
  if (IsThereInterpColors()) {
    m_pInterpColors = std::make_unique<CPDInterpColors>();
    if (!m_pInterpColors->SerializeFromArchive(ar, doc)) return false;
  }
  return true;
}

namespace {

// Creates the record for the kind and fills it; kind 0 has no bytes and succeeds. A record whose
// read fails stays in its slot until the next cleanup.
bool ReadBlend(CPDArchive& ar, CPDDoc& doc, unsigned char kind, std::unique_ptr<CPDScaleColors>& bell,
               std::unique_ptr<CPDScaleColors>& triangular, std::unique_ptr<CPDFactorsBlend>& factors) {
  switch (kind) {
    case CPDGradientBrushBase::kBellShape:
      bell = std::make_unique<CPDScaleColors>();
      return bell->SerializeFromArchive(ar, doc);
    case CPDGradientBrushBase::kTriangularShape:
      triangular = std::make_unique<CPDScaleColors>();
      return triangular->SerializeFromArchive(ar, doc);
    case CPDGradientBrushBase::kFactors:
      factors = std::make_unique<CPDFactorsBlend>();
      return factors->SerializeFromArchive(ar, doc);
    default: return true;
  }
}

}  // namespace

void CPDGradientBrushBase::WriteParts(CPDArchive& ar, CPDDoc& doc, unsigned char stored) const {
  if (stored & kInterpColors) m_pInterpColors->SerializeToArchive(ar, doc);
}

// Looks only at this object's flags, so callers must have found both flags equal first; otherwise
// the other brush could be using a different blend kind.
bool CPDGradientBrushBase::SamePartsAs(const CPDGradientBrushBase& o) const {
  if (IsThereInterpColors() && !SamePart(m_pInterpColors.get(), o.m_pInterpColors.get())) return false;
  switch (GetBlendType()) {
    case kBellShape: return SamePart(m_pBellShape.get(), o.m_pBellShape.get());
    case kTriangularShape: return SamePart(m_pTriangularShape.get(), o.m_pTriangularShape.get());
    case kFactors: return SamePart(m_pFactors.get(), o.m_pFactors.get());
    default: return true;
  }
}

// The flags are not touched, so the IsThere methods go on reporting parts that are gone until the
// flags are read or set again.
void CPDGradientBrushBase::CleanupParts() {
  m_pInterpColors.reset();
  m_pBellShape.reset();
  m_pTriangularShape.reset();
  m_pFactors.reset();
}

// The blend record, written after what comes between it and the
// interpolation colours (the path gradient's scale colours).
static void WriteBlend(CPDArchive& ar, CPDDoc& doc, unsigned char kind, CPDScaleColors* bell,
                       CPDScaleColors* triangular, CPDFactorsBlend* factors) {
  // The record for the kind is used without a null test, so the kind must come from the stored
  // flags, not from GetBlendType.
  switch (kind) {
    case CPDGradientBrushBase::kBellShape: bell->SerializeToArchive(ar, doc); break;
    case CPDGradientBrushBase::kTriangularShape: triangular->SerializeToArchive(ar, doc); break;
    case CPDGradientBrushBase::kFactors: factors->SerializeToArchive(ar, doc); break;
    default: break;
  }
}

// ---- CPDPathGradientBrush --------------------------------------------------------

CPDPathGradientBrush::CPDPathGradientBrush(CPDBrush2* owner)
    : CPDGradientBrushBase(owner, 2, m_stru.flags, m_stru.transformId) {
  // The base is constructed before m_stru and may only bind its references to the fields, not read
  // or set them. The struct is zeroed after that, so the id can be set no earlier than here.
  m_stru.transformId = kNoID;
}

void CPDPathGradientBrush::SetSurroundColors(uint32_t count, const tagPDColorAlpha* colors) {
  // The old colours go before the new ones are copied, so the argument must not point into the
  // array that GetSurroundColors returns.
  m_surround.Clear();
  // Here the old count stays with no colours behind it; StoredSurroundCount then makes the writer
  // put out 0.
  if (count == 0 || colors == nullptr) return;
  m_stru.surroundColorCount = count;
  m_surround.Assign(count, colors);
}

void CPDPathGradientBrush::SetScaleColors(CPDScaleColors* scale) {
  m_pScaleColors.reset(scale);
  if (scale != nullptr) SetScaleColorsExisting();
}

void CPDPathGradientBrush::Cleanup() {
  m_surround.Clear();
  m_pPath.reset();
  m_pScaleColors.reset();
  CleanupParts();
}

unsigned char CPDPathGradientBrush::StoredFlags() const {
  unsigned char flags = StoredFlagsBase(m_stru.flags);
  // Bit 1 means scale colours in the path gradient only. In the linear one it belongs to the blend
  // kind, so the shared code cannot clear it.
  if (!m_pScaleColors) flags &= static_cast<unsigned char>(~kScaleColors);
  return flags;
}

unsigned long CPDPathGradientBrush::GetSerializeSize() {
  const unsigned char stored = StoredFlags();
  // The 2 is the flags and the wrap mode, the first 4 the centre colour. Three surround colours
  // add 12 bytes and the size of their count.
  unsigned long size = 2 + CPDPoint::SizeOf(m_stru.centerPoint) + 4 +
                       CPDUInt32::SizeOf(StoredSurroundCount()) + 4ul * StoredSurroundCount();
  // A missing path is measured as an empty one, because that is what the writer puts out.
  size += m_pPath ? m_pPath->GetSerializeSize() : CPDGraphicsPath().GetSerializeSize();
  if (stored & kScaleColors) size += 8;
  return size + PartsSize(stored);
}

bool CPDPathGradientBrush::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  if (!ReadU8(ar, m_stru.flags) || !ReadU8(ar, m_stru.wrapMode) ||
      !CPDPoint::Read(ar, m_stru.centerPoint) || !ReadColor(ar, m_stru.centerColor) ||
      !CPDUInt32::Read(ar, m_stru.surroundColorCount) ||
      !ReadEntries(ar, m_stru.surroundColorCount, m_surround)) {
    return false;
  }
  m_pPath = std::make_unique<CPDGraphicsPath>();
  if (!m_pPath->SerializeFromArchive(ar, doc) || !ReadParts(ar, doc)) return false;
  // The order after the path is interpolation colours, scale colours, blend, transform id. None of
  // them carries a tag, so a swapped step would read one part's bytes as another's.
  if (IsThereScaleColors()) {
    m_pScaleColors = std::make_unique<CPDScaleColors>();
    if (!m_pScaleColors->SerializeFromArchive(ar, doc)) return false;
  }
  if (!ReadBlend(ar, doc, GetBlendType(), m_pBellShape, m_pTriangularShape, m_pFactors)) return false;
  return !IsThereTransform() || ReadID(ar, m_stru.transformId);
}

bool CPDPathGradientBrush::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  // From here on each optional part is tested against this value and not m_stru.flags, since the
  // reader sees only the byte written.
  const unsigned char stored = StoredFlags();
  ar << stored << m_stru.wrapMode;
  CPDPoint::Write(ar, m_stru.centerPoint);
  WriteColor(ar, m_stru.centerColor);
  CPDUInt32::Write(ar, StoredSurroundCount());
  WriteEntries(ar, StoredSurroundCount(), m_surround.Get());
  // The path has no presence bit and the reader always expects one, so an empty path stands in
  // when none is held.
  if (m_pPath) {
    m_pPath->SerializeToArchive(ar, doc);
  } else {
    CPDGraphicsPath().SerializeToArchive(ar, doc);
  }
  WriteParts(ar, doc, stored);
  if (stored & kScaleColors) m_pScaleColors->SerializeToArchive(ar, doc);
  // The shift must match the 2 given to the base constructor. Stored flags of 0x2D give 0x2D >> 2
  // = 0x0B, and & 3 leaves 3, the factors blend.
  WriteBlend(ar, doc, (stored >> 2) & 3, m_pBellShape.get(), m_pTriangularShape.get(), m_pFactors.get());
  if (stored & kTransform) WriteID(ar, m_stru.transformId);
  return true;
}

bool CPDPathGradientBrush::Compare(const CPDPathGradientBrush* o) const {
  if (o == nullptr) return false;
  const tagPDPathGradientBrush& a = m_stru;
  const tagPDPathGradientBrush& b = o->m_stru;
  // Equal flags and counts are settled here first; the comparisons below rely on them when they
  // test only this brush's bits and walk both colour arrays with one count.
  if (a.flags != b.flags || a.wrapMode != b.wrapMode || !SamePoint(a.centerPoint, b.centerPoint) ||
      !SameColor(a.centerColor, b.centerColor) || a.surroundColorCount != b.surroundColorCount ||
      a.transformId != b.transformId) {
    return false;
  }
  if (!SameEntries(m_surround.Get(), o->m_surround.Get(), a.surroundColorCount)) return false;
  if (!SamePart(m_pPath.get(), o->m_pPath.get())) return false;
  if (IsThereScaleColors() && !SamePart(m_pScaleColors.get(), o->m_pScaleColors.get())) return false;
  return SamePartsAs(*o);
}

// ---- CPDLinearGradientBrush ------------------------------------------------------

CPDLinearGradientBrush::CPDLinearGradientBrush(CPDBrush2* owner)
    : CPDGradientBrushBase(owner, 1, m_stru.flags, m_stru.transformId) {
  // Set in the body for the same reason as in the path gradient: the base only binds to m_stru,
  // which is zeroed afterwards.
  m_stru.transformId = kNoID;
}

unsigned long CPDLinearGradientBrush::GetSerializeSize() {
  // The 2 is the flags and the wrap mode, the 8 the two colours; the points vary in size with
  // their values.
  return 2 + CPDPoint::SizeOf(m_stru.startPoint) + CPDPoint::SizeOf(m_stru.endPoint) + 8 +
         PartsSize(StoredFlagsBase(m_stru.flags));
}

bool CPDLinearGradientBrush::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  // The left-to-right order of && matters beyond the file order: GetBlendType is evaluated only
  // after the flags byte has been read, so it gives the new kind.
  if (!ReadU8(ar, m_stru.flags) || !ReadU8(ar, m_stru.wrapMode) ||
      !CPDPoint::Read(ar, m_stru.startPoint) || !CPDPoint::Read(ar, m_stru.endPoint) ||
      !ReadColor(ar, m_stru.startColor) || !ReadColor(ar, m_stru.endColor) || !ReadParts(ar, doc) ||
      !ReadBlend(ar, doc, GetBlendType(), m_pBellShape, m_pTriangularShape, m_pFactors)) {
    return false;
  }
  return !IsThereTransform() || ReadID(ar, m_stru.transformId);
}

bool CPDLinearGradientBrush::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  const unsigned char stored = StoredFlagsBase(m_stru.flags);
  ar << stored << m_stru.wrapMode;
  CPDPoint::Write(ar, m_stru.startPoint);
  CPDPoint::Write(ar, m_stru.endPoint);
  WriteColor(ar, m_stru.startColor);
  WriteColor(ar, m_stru.endColor);
  WriteParts(ar, doc, stored);
  // Bits 1-2 hold the kind here, so the shift is 1, as given to the base constructor: stored flags
  // of 0x06 give 3, the factors blend.
  WriteBlend(ar, doc, (stored >> 1) & 3, m_pBellShape.get(), m_pTriangularShape.get(), m_pFactors.get());
  if (stored & kTransform) WriteID(ar, m_stru.transformId);
  return true;
}

bool CPDLinearGradientBrush::Compare(const CPDLinearGradientBrush* o) const {
  if (o == nullptr) return false;
  const tagPDLinearGradientBrush& a = m_stru;
  const tagPDLinearGradientBrush& b = o->m_stru;
  if (a.flags != b.flags || a.wrapMode != b.wrapMode || !SamePoint(a.startPoint, b.startPoint) ||
      !SamePoint(a.endPoint, b.endPoint) || !SameColor(a.startColor, b.startColor) ||
      !SameColor(a.endColor, b.endColor) || a.transformId != b.transformId) {
    return false;
  }
  return SamePartsAs(*o);
}

// ---- CPDBrush2 -------------------------------------------------------------------

CPDBrush2::CPDBrush2() { SetObjectType(kType); }
CPDBrush2::~CPDBrush2() = default;

void CPDBrush2::SetColor(const tagPDColorAlpha& color) {
  m_stru.color = color;
  m_stru.kind = kSolid;
}

// A null part destroys the hatch but leaves the kind at 1, and StoredKind then reports 5 on
// writing. The other three setters work the same way.
void CPDBrush2::SetHatchBrush(CPDHatchBrush* part) {
  m_pHatch.reset(part);
  if (part != nullptr) m_stru.kind = kHatch;
}

void CPDBrush2::SetTextureBrush(CPDTextureBrush* part) {
  m_pTexture.reset(part);
  if (part != nullptr) m_stru.kind = kTexture;
}

void CPDBrush2::SetPathGradientBrush(CPDPathGradientBrush* part) {
  m_pPathGradient.reset(part);
  if (part != nullptr) m_stru.kind = kPathGradient;
}

void CPDBrush2::SetLinearGradientBrush(CPDLinearGradientBrush* part) {
  m_pLinearGradient.reset(part);
  if (part != nullptr) m_stru.kind = kLinearGradient;
}

// Kind and colour stay, so a solid brush is unaffected.
void CPDBrush2::Cleanup() {
  m_pHatch.reset();
  m_pTexture.reset();
  m_pPathGradient.reset();
  m_pLinearGradient.reset();
}

CPDObject* CPDBrush2::Part() const {
  switch (m_stru.kind) {
    case kHatch: return m_pHatch.get();
    case kTexture: return m_pTexture.get();
    case kPathGradient: return m_pPathGradient.get();
    case kLinearGradient: return m_pLinearGradient.get();
    default: return nullptr;
  }
}

// Kind 2 without a texture becomes 5, while 0 and unknown kinds such as 9 pass through unchanged.
unsigned char CPDBrush2::StoredKind() const {
  if (m_stru.kind >= kHatch && m_stru.kind <= kLinearGradient && Part() == nullptr) return kNothing;
  return m_stru.kind;
}

// The 1 is the kind byte. A kind whose part is missing adds nothing, which agrees with WriteBody
// putting out kind 5 with no body.
unsigned long CPDBrush2::GetSerializeSize() {
  unsigned long size = kHeaderRoom + 1;
  if (m_stru.kind == kSolid) return size + 4;
  if (CPDObject* part = Part()) size += part->GetSerializeSize();
  return size;
}

bool CPDBrush2::ReadBody(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  // Clears the colour too. Compare looks at it for every kind, so an old colour left behind would
  // make a brush read as a hatch differ from an equal one.
  m_stru = tagPDBrush2{};
  if (!ReadU8(ar, m_stru.kind)) return false;
  switch (m_stru.kind) {
    case kSolid: return ReadColor(ar, m_stru.color);
    case kHatch:
      m_pHatch = std::make_unique<CPDHatchBrush>();
      return m_pHatch->SerializeFromArchive(ar, doc);
    case kTexture:
      // The part keeps this brush as its owner to reach the document when resolving ids, so it
      // must not outlive the brush.
      m_pTexture = std::make_unique<CPDTextureBrush>(this);
      return m_pTexture->SerializeFromArchive(ar, doc);
    case kPathGradient:
      m_pPathGradient = std::make_unique<CPDPathGradientBrush>(this);
      return m_pPathGradient->SerializeFromArchive(ar, doc);
    case kLinearGradient:
      m_pLinearGradient = std::make_unique<CPDLinearGradientBrush>(this);
      return m_pLinearGradient->SerializeFromArchive(ar, doc);
    // Kinds 5 to 255 have no body: the read succeeds and the kind is kept as read.
    default: return true;
  }
}

bool CPDBrush2::WriteBody(CPDArchive& ar, CPDDoc& doc) {
  // The switch must use this value and not m_stru.kind: for kinds 1 to 4 it guarantees that the
  // part dereferenced below is held.
  const unsigned char kind = StoredKind();
  ar << kind;
  switch (kind) {
    case kSolid: WriteColor(ar, m_stru.color); break;
    case kHatch: m_pHatch->SerializeToArchive(ar, doc); break;
    case kTexture: m_pTexture->SerializeToArchive(ar, doc); break;
    case kPathGradient: m_pPathGradient->SerializeToArchive(ar, doc); break;
    case kLinearGradient: m_pLinearGradient->SerializeToArchive(ar, doc); break;
    default: break;
  }
  return true;
}

// Returns 1 for equal and 0 for different, not an ordering. A null or foreign object fails the
// cast and gives 0.
int CPDBrush2::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDBrush2*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  if (o->m_stru.kind != m_stru.kind || !SameColor(o->m_stru.color, m_stru.color)) return 0;
  bool same = true;
  // Only the part of the kind in use counts; parts left over from an earlier kind are ignored.
  switch (m_stru.kind) {
    case kHatch: same = SamePart(m_pHatch.get(), o->m_pHatch.get()); break;
    case kTexture: same = SamePart(m_pTexture.get(), o->m_pTexture.get()); break;
    case kPathGradient: same = SamePart(m_pPathGradient.get(), o->m_pPathGradient.get()); break;
    case kLinearGradient: same = SamePart(m_pLinearGradient.get(), o->m_pLinearGradient.get()); break;
    default: break;
  }
  return same ? 1 : 0;
}
