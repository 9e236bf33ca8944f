#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"

#include <cstring>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

using pdformat::ReadColor;
using pdformat::WriteColor;

void ReadCore(CPDArchive& ar, tagPDShadowFormat& r) {
  ar >> r.shadowType >> r.transparency >> r.style;
  ReadColor(ar, r.color);
  ar >> r.offsetX >> r.offsetY;
}

void WriteCore(CPDArchive& ar, const tagPDShadowFormat& r) {
  ar << r.shadowType << r.transparency << r.style;
  WriteColor(ar, r.color);
  ar << r.offsetX << r.offsetY;
}

void ReadExtension(CPDArchive& ar, tagPDShadowFormat& r) {
  ar >> r.extendedKind >> r.extendedFlag;
  ar.ReadExact(r.extendedBytes, 3);
  ar >> r.length >> r.angle >> r.percent1 >> r.percent2 >> r.angle2 >> r.angle3 >> r.extendedStyle;
  ReadColor(ar, r.extendedColor);
  ar >> r.extendedTransparency;
  for (uint32_t& v : r.extendedValues) {
    unsigned int x = 0;
    ar >> x;
    v = x;
  }
}

void WriteExtension(CPDArchive& ar, const tagPDShadowFormat& r) {
  ar << r.extendedKind << r.extendedFlag;
  ar.Write(r.extendedBytes, 3);
  ar << r.length << r.angle << r.percent1 << r.percent2 << r.angle2 << r.angle3 << r.extendedStyle;
  WriteColor(ar, r.extendedColor);
  ar << r.extendedTransparency;
  for (uint32_t v : r.extendedValues) ar << static_cast<unsigned int>(v);
}

// Field by field: the records have padding.
bool Same(const tagPDShadowFormat& a, const tagPDShadowFormat& b) {
  auto c = [](const tagPDColor& x, const tagPDColor& y) {
    return x.red == y.red && x.green == y.green && x.blue == y.blue;
  };
  return a.shadowType == b.shadowType && a.transparency == b.transparency && a.style == b.style &&
         c(a.color, b.color) && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
         a.extendedKind == b.extendedKind && a.extendedFlag == b.extendedFlag &&
         std::memcmp(a.extendedBytes, b.extendedBytes, 3) == 0 && a.length == b.length &&
         a.angle == b.angle && a.percent1 == b.percent1 && a.percent2 == b.percent2 &&
         a.angle2 == b.angle2 && a.angle3 == b.angle3 && a.extendedStyle == b.extendedStyle &&
         c(a.extendedColor, b.extendedColor) && a.extendedTransparency == b.extendedTransparency &&
         std::memcmp(a.extendedValues, b.extendedValues, sizeof a.extendedValues) == 0;
}

bool Same(const tagPDThreeDFormat& a, const tagPDThreeDFormat& b) {
  return a.style == b.style && a.depth == b.depth && a.rotation1 == b.rotation1 &&
         a.rotation2 == b.rotation2 && std::memcmp(a.styleBytes, b.styleBytes, 5) == 0 &&
         a.color.red == b.color.red && a.color.green == b.color.green && a.color.blue == b.color.blue &&
         a.lastStyle == b.lastStyle;
}

}  // namespace

// ---- shadow -----------------------------------------------------------------

std::unique_ptr<CPDShadowFormat> CPDShadowFormat::Clone() const {
  auto copy = std::make_unique<CPDShadowFormat>();
  copy->SetPDDocument(m_pDocument);
  copy->m_rec = m_rec;
  copy->m_bReadExtension = m_bReadExtension;
  return copy;
}

int CPDShadowFormat::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDShadowFormat*>(other);
  return o != nullptr && o->GetObjectType() == GetObjectType() && Same(m_rec, o->m_rec) ? 1 : 0;
}

bool CPDShadowFormat::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  CPDReadErrorScope scope(ar);
  tagPDShadowFormat r = m_rec;
  ReadCore(ar, r);
  const bool extension = !scope.Failed() && pdformat::Left(ar) > 0;
  if (extension) ReadExtension(ar, r);
  if (scope.Failed()) return false;
  m_rec = r;
  m_bReadExtension = extension;
  return true;
}

bool CPDShadowFormat::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 2);
  WriteCore(ar, m_rec);
  if (HasExtension()) WriteExtension(ar, m_rec);
  return true;
}

bool CPDShadowFormat::Do_Read_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  tagPDShadowFormat r = m_rec;
  if (ReadHeader_Early(ar) == 0) return false;
  ReadCore(ar, r);
  if (scope.Failed()) return false;
  m_rec = r;
  return true;
}

bool CPDShadowFormat::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 1, [&] {
    WriteCore(ar, m_rec);
    return true;
  });
}

// ---- 3-D --------------------------------------------------------------------

std::unique_ptr<CPDThreeDFormat> CPDThreeDFormat::Clone() const {
  auto copy = std::make_unique<CPDThreeDFormat>();
  copy->SetPDDocument(m_pDocument);
  copy->m_rec = m_rec;
  return copy;
}

int CPDThreeDFormat::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDThreeDFormat*>(other);
  return o != nullptr && o->GetObjectType() == GetObjectType() && Same(m_rec, o->m_rec) ? 1 : 0;
}

bool CPDThreeDFormat::ReadCoreData_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  tagPDThreeDFormat r{};
  unsigned int depth = 0;
  ar >> r.style >> depth >> r.rotation1 >> r.rotation2;
  ar.ReadExact(r.styleBytes, 5);
  ReadColor(ar, r.color);
  ar >> r.lastStyle;
  if (scope.Failed()) return false;
  r.depth = depth;
  m_rec = r;
  return true;
}

bool CPDThreeDFormat::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.style << static_cast<unsigned int>(m_rec.depth) << m_rec.rotation1 << m_rec.rotation2;
  ar.Write(m_rec.styleBytes, 5);
  WriteColor(ar, m_rec.color);
  ar << m_rec.lastStyle;
  return true;
}
