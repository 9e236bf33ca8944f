#include "documentshare/zpdf/pdcore/graphics/pd_pen2.h"

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_io.h"

using namespace pdgraphics;

namespace {

// A sub-record the style or flags name: the one held, or a new empty one
// for the writer (the stored form must carry one).
template <class T>
void WriteNamed(const std::unique_ptr<T>& held, CPDArchive& ar, CPDDoc& doc) {
  if (held) {
    held->SerializeToArchive(ar, doc);
  } else {
    T().SerializeToArchive(ar, doc);
  }
}

template <class T>
unsigned long NamedSize(const std::unique_ptr<T>& held) {
  return held ? held->GetSerializeSize() : T().GetSerializeSize();
}

template <class T>
bool ReadNew(std::unique_ptr<T>& slot, CPDArchive& ar, CPDDoc& doc) {
  slot = std::make_unique<T>();
  return slot->SerializeFromArchive(ar, doc);
}

}  // namespace

// ---- CPDArrowCap -------------------------------------------------------------

unsigned long CPDArrowCap::GetSerializeSize() {
  return 1 + CPDInt32::SizeOf(m_stru.width) + CPDInt32::SizeOf(m_stru.height) +
         CPDInt32::SizeOf(m_stru.middleInset);
}

bool CPDArrowCap::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  return ReadU8(ar, m_stru.fillState) && CPDInt32::Read(ar, m_stru.width) &&
         CPDInt32::Read(ar, m_stru.height) && CPDInt32::Read(ar, m_stru.middleInset);
}

bool CPDArrowCap::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  ar << m_stru.fillState;
  CPDInt32::Write(ar, m_stru.width);
  CPDInt32::Write(ar, m_stru.height);
  CPDInt32::Write(ar, m_stru.middleInset);
  return true;
}

bool CPDArrowCap::Compare(const CPDArrowCap* o) const {
  return o != nullptr && o->m_stru.fillState == m_stru.fillState && o->m_stru.width == m_stru.width &&
         o->m_stru.height == m_stru.height && o->m_stru.middleInset == m_stru.middleInset;
}

// ---- CPDPathCap --------------------------------------------------------------

unsigned long CPDPathCap::GetSerializeSize() {
  return 1 + CPDInt32::SizeOf(m_stru.inset) + NamedSize(m_pPath);
}

bool CPDPathCap::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  m_byFill = 0;
  return ReadU8(ar, m_stru.baseCap) && CPDInt32::Read(ar, m_stru.inset) && ReadNew(m_pPath, ar, doc);
}

bool CPDPathCap::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  ar << m_stru.baseCap;
  CPDInt32::Write(ar, m_stru.inset);
  WriteNamed(m_pPath, ar, doc);
  return true;
}

void CPDPathCap::SetFillOrStrokePath(CPDGraphicsPath* path, unsigned char fill) {
  if (path == nullptr) return;
  m_pPath.reset(path);
  m_byFill = fill;
}

bool CPDPathCap::Compare(const CPDPathCap* o) const {
  return o != nullptr && o->m_stru.baseCap == m_stru.baseCap && o->m_stru.inset == m_stru.inset &&
         SamePart(m_pPath.get(), o->m_pPath.get());
}

// ---- CPDCustomLineCap --------------------------------------------------------

unsigned long CPDCustomLineCap::GetSerializeSize() {
  return 8 + (IsTherePathCap() ? NamedSize(m_pPath) : NamedSize(m_pArrow));
}

void CPDCustomLineCap::Cleanup() {
  m_pArrow.reset();
  m_pPath.reset();
}

bool CPDCustomLineCap::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  if (!ReadU8(ar, m_stru.flags) || !ReadU8(ar, m_stru.joinStyle) || !ReadU8(ar, m_stru.startCapStyle) ||
      !ReadU8(ar, m_stru.endCapStyle) || !ReadFloat(ar, m_stru.widthStyle)) {
    return false;
  }
  return IsTherePathCap() ? ReadNew(m_pPath, ar, doc) : ReadNew(m_pArrow, ar, doc);
}

bool CPDCustomLineCap::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  ar << m_stru.flags << m_stru.joinStyle << m_stru.startCapStyle << m_stru.endCapStyle;
  WriteFloat(ar, m_stru.widthStyle);
  if (IsTherePathCap()) {
    WriteNamed(m_pPath, ar, doc);
  } else {
    WriteNamed(m_pArrow, ar, doc);
  }
  return true;
}

CPDPathCap* CPDCustomLineCap::GetPathCap(unsigned char& fill) const {
  fill = (m_stru.flags & 0x02) == 0 ? 1 : 0;
  return m_pPath.get();
}

void CPDCustomLineCap::SetPathCap(CPDPathCap* cap) {
  m_pPath.reset(cap);
  if (cap == nullptr) return;
  m_stru.flags |= 0x01;
  if (cap->IsFillPath() == 0) m_stru.flags |= 0x02;
}

bool CPDCustomLineCap::Compare(const CPDCustomLineCap* o) const {
  if (o == nullptr || o->m_stru.flags != m_stru.flags || o->m_stru.joinStyle != m_stru.joinStyle ||
      o->m_stru.startCapStyle != m_stru.startCapStyle || o->m_stru.endCapStyle != m_stru.endCapStyle ||
      !SameBits(o->m_stru.widthStyle, m_stru.widthStyle)) {
    return false;
  }
  return IsTherePathCap() ? SamePart(m_pPath.get(), o->m_pPath.get())
                          : SamePart(m_pArrow.get(), o->m_pArrow.get());
}

// ---- CPDLineCap --------------------------------------------------------------

unsigned long CPDLineCap::GetSerializeSize() {
  unsigned long size = 2;
  if (IsThereStartCustomCap()) size += NamedSize(m_pStart);
  if (IsThereEndCustomCap()) size += NamedSize(m_pEnd);
  return size;
}

void CPDLineCap::Cleanup() {
  m_pStart.reset();
  m_pEnd.reset();
}

bool CPDLineCap::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  if (!ReadU8(ar, m_stru.startCapStyle) || !ReadU8(ar, m_stru.endCapStyle)) return false;
  if (IsThereStartCustomCap() && !ReadNew(m_pStart, ar, doc)) return false;
  return !IsThereEndCustomCap() || ReadNew(m_pEnd, ar, doc);
}

bool CPDLineCap::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  ar << m_stru.startCapStyle << m_stru.endCapStyle;
  if (IsThereStartCustomCap()) WriteNamed(m_pStart, ar, doc);
  if (IsThereEndCustomCap()) WriteNamed(m_pEnd, ar, doc);
  return true;
}

void CPDLineCap::SetStartCustomCap(CPDCustomLineCap* cap) {
  m_pStart.reset(cap);
  if (cap != nullptr) SetStartCustomCapExisting();
}

void CPDLineCap::SetEndCustomCap(CPDCustomLineCap* cap) {
  m_pEnd.reset(cap);
  if (cap != nullptr) SetEndCustomCapExisting();
}

bool CPDLineCap::Compare(const CPDLineCap* o) const {
  if (o == nullptr || o->m_stru.startCapStyle != m_stru.startCapStyle ||
      o->m_stru.endCapStyle != m_stru.endCapStyle) {
    return false;
  }
  if (IsThereStartCustomCap() && !SamePart(m_pStart.get(), o->m_pStart.get())) return false;
  return !IsThereEndCustomCap() || SamePart(m_pEnd.get(), o->m_pEnd.get());
}

// ---- CPDFloatList (custom dash, compound) ------------------------------------

unsigned long CPDFloatList::GetSerializeSize() { return CPDUInt32::SizeOf(StoredCount()) + 4ul * StoredCount(); }

bool CPDFloatList::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  Cleanup();
  return CPDUInt32::Read(ar, m_stru.count) && ReadEntries(ar, m_stru.count, m_values);
}

bool CPDFloatList::SerializeToArchive(CPDArchive& ar, CPDDoc&) {
  CPDUInt32::Write(ar, StoredCount());
  WriteEntries(ar, StoredCount(), m_values.Get());
  return true;
}

void CPDFloatList::SetValues(uint32_t count, const float* values) {
  m_stru.count = count;
  m_values.Assign(count, values);
}

bool CPDFloatList::Compare(const CPDFloatList* o) const {
  return o != nullptr && o->m_stru.count == m_stru.count &&
         SameEntries(m_values.Get(), o->m_values.Get(), m_stru.count);
}

// ---- CPDDash -----------------------------------------------------------------

unsigned long CPDDash::GetSerializeSize() {
  return 1 + CPDInt32::SizeOf(m_stru.dashOffset) + (IsThereCustomDash() ? NamedSize(m_pCustom) : 0);
}

bool CPDDash::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  if (!ReadU8(ar, m_stru.style) || !CPDInt32::Read(ar, m_stru.dashOffset)) return false;
  return !IsThereCustomDash() || ReadNew(m_pCustom, ar, doc);
}

bool CPDDash::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  ar << m_stru.style;
  CPDInt32::Write(ar, m_stru.dashOffset);
  if (IsThereCustomDash()) WriteNamed(m_pCustom, ar, doc);
  return true;
}

void CPDDash::SetCustomDash(CPDCustomDash* dash) {
  m_pCustom.reset(dash);
  if (dash != nullptr) SetCustomDashExisting();
}

bool CPDDash::Compare(const CPDDash* o) const {
  return o != nullptr && o->m_stru.style == m_stru.style && o->m_stru.dashOffset == m_stru.dashOffset &&
         SamePart(m_pCustom.get(), o->m_pCustom.get());
}

// ---- CPDPen2 -----------------------------------------------------------------

CPDPen2::CPDPen2() {
  SetObjectType(kType);
  m_stru.colorOrBrush.color = {255, 255, 255, 255};
  m_stru.transformId = kNoID;
}

CPDPen2::~CPDPen2() = default;

void CPDPen2::SetColor(const tagPDColorAlpha& color) {
  m_stru.colorOrBrush.color = color;
  m_stru.style = 0;
}

uint32_t CPDPen2::GetBrushID() const {
  const unsigned char* b = m_stru.colorOrBrush.bytes;
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

void CPDPen2::SetBrushID(uint32_t id) {
  if (id == kNoID) return;
  for (int i = 0; i < 4; ++i) m_stru.colorOrBrush.bytes[i] = static_cast<unsigned char>(id >> (8 * i));
}

void CPDPen2::SetTransformID(uint32_t id) {
  if (id == kNoID) return;
  m_stru.transformId = id;
  SetTransformExisting();
}

void CPDPen2::SetLineCap(CPDLineCap* cap) {
  m_pLineCap.reset(cap);
  if (cap != nullptr) SetLineCapExisting();
}

void CPDPen2::SetLineDash(CPDDash* dash) {
  m_pDash.reset(dash);
  if (dash != nullptr) SetDashExisting();
}

void CPDPen2::SetLineCompound(CPDCompound* compound) {
  m_pCompound.reset(compound);
  if (compound != nullptr) SetCompoundExisting();
}

CPDBrush2* CPDPen2::GetBrush(CPDWbPage* page) const {
  return m_brush.Resolve(m_pDocument, page, GetBrushID(), IsTherePenBrush());
}

CPDMatrix* CPDPen2::GetTransform(CPDWbPage* page) const {
  return m_transform.Resolve(m_pDocument, page, m_stru.transformId, IsThereTransform());
}

void CPDPen2::Cleanup() {
  m_pLineCap.reset();
  m_pDash.reset();
  m_pCompound.reset();
}

unsigned char CPDPen2::StoredFlags() const {
  unsigned char flags = m_stru.flags;
  if (!m_pLineCap) flags &= static_cast<unsigned char>(~kLineCap);
  if (!m_pDash) flags &= static_cast<unsigned char>(~kDash);
  if (!m_pCompound) flags &= static_cast<unsigned char>(~kCompound);
  return flags;
}

unsigned long CPDPen2::GetSerializeSize() {
  const unsigned char flags = StoredFlags();
  unsigned long size = kHeaderRoom + 4 + CPDInt32::SizeOf(m_stru.width) + 4 + 4;
  if (flags & kLineCap) size += m_pLineCap->GetSerializeSize();
  if (flags & kDash) size += m_pDash->GetSerializeSize();
  if (flags & kCompound) size += m_pCompound->GetSerializeSize();
  if (flags & kTransform) size += 4;
  return size;
}

bool CPDPen2::ReadBody(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  m_stru = tagPDPen2{};
  m_stru.transformId = kNoID;
  unsigned char b[4];
  if (!ar.ReadExact(b, 4)) return false;
  m_stru.flags = b[0];
  m_stru.style = b[1];
  m_stru.joinStyle = b[2];
  m_stru.alignment = b[3];
  if (!CPDInt32::Read(ar, m_stru.width) || !ReadFloat(ar, m_stru.miterLimit) ||
      !ar.ReadExact(m_stru.colorOrBrush.bytes, 4)) {
    return false;
  }
  if (IsThereLineCap() && !ReadNew(m_pLineCap, ar, doc)) return false;
  if (IsThereDash() && !ReadNew(m_pDash, ar, doc)) return false;
  if (IsThereCompound() && !ReadNew(m_pCompound, ar, doc)) return false;
  return !IsThereTransform() || ReadID(ar, m_stru.transformId);
}

bool CPDPen2::WriteBody(CPDArchive& ar, CPDDoc& doc) {
  const unsigned char flags = StoredFlags();
  ar << flags << m_stru.style << m_stru.joinStyle << m_stru.alignment;
  CPDInt32::Write(ar, m_stru.width);
  WriteFloat(ar, m_stru.miterLimit);
  ar.Write(m_stru.colorOrBrush.bytes, 4);
  if (flags & kLineCap) m_pLineCap->SerializeToArchive(ar, doc);
  if (flags & kDash) m_pDash->SerializeToArchive(ar, doc);
  if (flags & kCompound) m_pCompound->SerializeToArchive(ar, doc);
  if (flags & kTransform) WriteID(ar, m_stru.transformId);
  return true;
}

int CPDPen2::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDPen2*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDPen2& a = m_stru;
  const tagPDPen2& b = o->m_stru;
  if (a.flags != b.flags || a.style != b.style || a.joinStyle != b.joinStyle || a.alignment != b.alignment ||
      a.width != b.width || !SameBits(a.miterLimit, b.miterLimit) ||
      std::memcmp(a.colorOrBrush.bytes, b.colorOrBrush.bytes, 4) != 0 || a.transformId != b.transformId) {
    return 0;
  }
  if (IsThereLineCap() && !SamePart(m_pLineCap.get(), o->m_pLineCap.get())) return 0;
  if (IsThereDash() && !SamePart(m_pDash.get(), o->m_pDash.get())) return 0;
  if (IsThereCompound() && !SamePart(m_pCompound.get(), o->m_pCompound.get())) return 0;
  return 1;
}
