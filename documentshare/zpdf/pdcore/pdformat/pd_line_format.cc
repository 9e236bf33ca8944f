#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

// ---- parts ------------------------------------------------------------------

bool CPDLineArrowhead::ReadCoreData_Early(CPDArchive& ar) {
  tagPDLineArrowhead r{};
  ar >> r.startSize1 >> r.startStyle >> r.startSize2 >> r.endSize1 >> r.endStyle >> r.endSize2;
  if (ar.HasReadError()) return false;
  rec = r;
  return true;
}

bool CPDLineArrowhead::WriteCoreData_Early(CPDArchive& ar) {
  ar << rec.startSize1 << rec.startStyle << rec.startSize2 << rec.endSize1 << rec.endStyle
     << rec.endSize2;
  return true;
}

bool CPDLineArrowheadEx::ReadCoreData_Early(CPDArchive& ar) {
  tagPDLineArrowheadEx r{};
  unsigned int start = 0, end = 0;
  ar >> r.startStyle >> start >> r.startSize >> r.endStyle >> end >> r.endSize;
  if (ar.HasReadError()) return false;
  r.startLength = start;
  r.endLength = end;
  rec = r;
  return true;
}

bool CPDLineArrowheadEx::WriteCoreData_Early(CPDArchive& ar) {
  ar << rec.startStyle << static_cast<unsigned int>(rec.startLength) << rec.startSize << rec.endStyle
     << static_cast<unsigned int>(rec.endLength) << rec.endSize;
  return true;
}

bool CPDLineDash::ReadCoreData_Early(CPDArchive& ar) {
  tagPDLineDash r{};
  ar >> r.kind;
  for (int32_t& v : r.values) {
    int x = 0;
    ar >> x;
    v = x;
  }
  if (ar.HasReadError()) return false;
  rec = r;
  return true;
}

bool CPDLineDash::WriteCoreData_Early(CPDArchive& ar) {
  ar << rec.kind;
  for (int32_t v : rec.values) ar << static_cast<int>(v);
  return true;
}

// ---- CPDStrokeLineFormat ----------------------------------------------------

namespace {

template <class Part, class Rec>
void Replace(std::unique_ptr<Part>& part, const Rec& rec, CPDDocument* doc) {
  part = std::make_unique<Part>();
  part->SetPDDocument(doc);
  part->rec = rec;
}

template <class Part>
std::unique_ptr<Part> CopyPart(const std::unique_ptr<Part>& part, CPDDocument* doc) {
  if (!part) return nullptr;
  auto copy = std::make_unique<Part>();
  copy->SetPDDocument(doc);
  copy->rec = part->rec;
  return copy;
}

template <class Part>
bool SamePart(const std::unique_ptr<Part>& a, const std::unique_ptr<Part>& b) {
  return a ? b && *a == *b : !b;
}

}  // namespace

void CPDStrokeLineFormat::SetLineArrowhead(const tagPDLineArrowhead& rec) {
  Replace(m_pArrow, rec, m_pDocument);
}
void CPDStrokeLineFormat::SetLineArrowhead(const tagPDLineArrowheadEx& rec) {
  Replace(m_pArrowEx, rec, m_pDocument);
}
void CPDStrokeLineFormat::SetLineDash(const tagPDLineDash& rec) { Replace(m_pDash, rec, m_pDocument); }

std::unique_ptr<CPDStrokeLineFormat> CPDStrokeLineFormat::Clone() const {
  auto copy = std::make_unique<CPDStrokeLineFormat>();
  copy->SetPDDocument(m_pDocument);
  copy->m_rec = m_rec;
  copy->m_pArrow = CopyPart(m_pArrow, m_pDocument);
  copy->m_pArrowEx = CopyPart(m_pArrowEx, m_pDocument);
  copy->m_pDash = CopyPart(m_pDash, m_pDocument);
  return copy;
}

bool CPDStrokeLineFormat::IntializeIDObject(CPDDocument& doc) {
  for (CPDIDObject* part : {static_cast<CPDIDObject*>(m_pArrow.get()),
                            static_cast<CPDIDObject*>(m_pArrowEx.get()),
                            static_cast<CPDIDObject*>(m_pDash.get())}) {
    if (part != nullptr) part->SetPDDocument(&doc);
  }
  return true;
}

int CPDStrokeLineFormat::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDStrokeLineFormat*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType() || !(m_rec == o->m_rec)) return 0;
  if ((m_pArrow || o->m_pArrow) && !SamePart(m_pArrow, o->m_pArrow)) return 0;
  if (m_rec.arrowheadFlag != 0 && UsesExtendedArrows() && !SamePart(m_pArrowEx, o->m_pArrowEx)) return 0;
  if (m_rec.dashStyle == kCustomDash && !SamePart(m_pDash, o->m_pDash)) return 0;
  return 1;
}

unsigned long CPDStrokeLineFormat::GetSerializeSize() {
  unsigned long size = 30;
  if (m_rec.arrowheadFlag != 0) {
    if (UsesExtendedArrows() && m_pArrowEx) size += m_pArrowEx->GetSerializeSize();
    if (!UsesExtendedArrows() && m_pArrow) size += m_pArrow->GetSerializeSize();
  }
  if (m_rec.dashStyle == kCustomDash && m_pDash) size += m_pDash->GetSerializeSize();
  return size;
}

bool CPDStrokeLineFormat::ReadCoreData_Early(CPDArchive& ar) {
  tagPDStrokeLineFormat r = m_rec;
  ar >> r.fillKind >> r.dashStyle >> r.lineStyle >> r.width;
  if (r.fillKind == 2) ar.ReadExact(r.colorData, 7);
  if (r.fillKind == 1) ar.ReadExact(r.colorData, 4);
  if (ar.HasReadError()) return false;
  m_rec = r;
  return true;
}

bool CPDStrokeLineFormat::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.fillKind << m_rec.dashStyle << m_rec.lineStyle << m_rec.width;
  if (m_rec.fillKind == 2) ar.Write(m_rec.colorData, 7);
  if (m_rec.fillKind == 1) ar.Write(m_rec.colorData, 4);
  return true;
}

CPDIDObject* CPDStrokeLineFormat::SelectedArrowhead(bool renew) {
  if (UsesExtendedArrows()) {
    if (renew) Replace(m_pArrowEx, tagPDLineArrowheadEx{}, m_pDocument);
    return m_pArrowEx.get();
  }
  if (renew) Replace(m_pArrow, tagPDLineArrowhead{}, m_pDocument);
  return m_pArrow.get();
}

bool CPDStrokeLineFormat::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  CPDReadErrorScope scope(ar);
  if (!ReadCoreData_Early(ar)) return false;
  ar >> m_rec.arrowheadFlag;
  if (scope.Failed()) return false;
  // An older writer's record may end after any of the next three steps.
  if (pdformat::Left(ar) == 0) return true;
  if (m_rec.arrowheadFlag != 0 && !SelectedArrowhead(true)->SerializeFromArchive(ar, PDSER_CURRENT, page)) {
    return false;
  }
  if (pdformat::Left(ar) == 0) return true;
  if (m_rec.dashStyle == kCustomDash) {
    Replace(m_pDash, tagPDLineDash{}, m_pDocument);
    if (!m_pDash->SerializeFromArchive(ar, PDSER_CURRENT, page)) return false;
  }
  if (pdformat::Left(ar) == 0) return true;
  unsigned short a = 0, b = 0;
  ar >> a >> b;
  if (scope.Failed()) return false;
  m_rec.extraValue1 = a;
  m_rec.extraValue2 = b;
  return true;
}

bool CPDStrokeLineFormat::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteCoreData_Early(ar);
  ar << m_rec.arrowheadFlag;
  // A part the record selects but the format lacks ends the record there,
  // as an older writer's would: what follows could not be read.
  if (m_rec.arrowheadFlag != 0) {
    CPDIDObject* arrow = SelectedArrowhead(false);
    if (arrow == nullptr) return true;
    bool ok = UsesExtendedArrows() ? m_pArrowEx->WriteNested(ar, m_pDocument)
                                   : m_pArrow->WriteNested(ar, m_pDocument);
    if (!ok) return false;
  }
  if (m_rec.dashStyle == kCustomDash) {
    if (!m_pDash) return true;
    if (!m_pDash->WriteNested(ar, m_pDocument)) return false;
  }
  ar << m_rec.extraValue1 << m_rec.extraValue2;
  return true;
}

bool CPDStrokeLineFormat::Do_Read_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  if (ReadHeader_Early(ar) == 0 || !ReadCoreData_Early(ar)) return false;
  ar >> m_rec.arrowheadFlag;
  if (scope.Failed()) return false;
  // Parts are read while the record has bytes for them.
  if (pdformat::Left(ar) == 0) return true;
  if (m_rec.arrowheadFlag != 0 && !SelectedArrowhead(true)->Do_Read_Early(ar)) return false;
  if (pdformat::Left(ar) == 0) return true;
  if (m_rec.dashStyle == kCustomDash) {
    Replace(m_pDash, tagPDLineDash{}, m_pDocument);
    if (!m_pDash->Do_Read_Early(ar)) return false;
  }
  return !scope.Failed();
}

bool CPDStrokeLineFormat::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 1, [&] {
    WriteCoreData_Early(ar);
    ar << m_rec.arrowheadFlag;
    if (m_rec.arrowheadFlag != 0) {
      if (SelectedArrowhead(false) == nullptr) return true;
      if (UsesExtendedArrows()) m_pArrowEx->Do_Write_Early(ar);
      else m_pArrow->Do_Write_Early(ar);
    }
    if (m_rec.dashStyle == kCustomDash && m_pDash) m_pDash->Do_Write_Early(ar);
    return true;
  });
}
