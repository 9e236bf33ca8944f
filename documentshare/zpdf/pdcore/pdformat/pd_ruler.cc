#include "documentshare/zpdf/pdcore/pdformat/pd_ruler.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// The smallest record a level or tab stop can be stored in: a current
// header of five bytes and the core.
constexpr unsigned long kMinHeader = 5;

template <class T>
bool SameAs(const T& self, CPDObject* other) {
  auto* o = dynamic_cast<T*>(other);
  return o != nullptr && o->GetObjectType() == self.GetObjectType() && self == *o;
}

// Reads count entries, each framed (current) or bare (early), into list.
template <class T>
bool ReadEntries(CPDArchive& ar, CPDDocument* doc, unsigned long count, bool framed, CPDWbPage* page,
                 std::vector<std::unique_ptr<T>>& list) {
  const unsigned long each = T::kCoreSize + (framed ? kMinHeader : 0);
  if (!pdobj::Fits(ar, uint64_t{count} * each)) return false;
  std::vector<std::unique_ptr<T>> read;
  read.reserve(count);
  for (unsigned long i = 0; i < count; ++i) {
    auto e = std::make_unique<T>();
    e->SetPDDocument(doc);
    if (!(framed ? e->SerializeFromArchive(ar, PDSER_CURRENT, page) : e->Do_Read_Early(ar))) return false;
    read.push_back(std::move(e));
  }
  list = std::move(read);
  return true;
}

template <class T, class R>
void Fill(std::vector<std::unique_ptr<T>>& list, const R* recs, unsigned long n, CPDDocument* doc,
          void (T::*set)(const R&)) {
  list.clear();
  for (unsigned long i = 0; i < n; ++i) {
    auto e = std::make_unique<T>();
    e->SetPDDocument(doc);
    ((*e).*set)(recs[i]);
    list.push_back(std::move(e));
  }
}

}  // namespace

// ---- level and tab stop -----------------------------------------------------

int CPDRulerLevel::Compare(CPDObject* other) { return SameAs(*this, other) ? 1 : 0; }

bool CPDRulerLevel::ReadCoreData_Early(CPDArchive& ar) {
  tagPDRulerLevel r{};
  ar >> r.levelValue1 >> r.levelValue2;
  if (ar.HasReadError()) return false;
  m_rec = r;
  return true;
}

bool CPDRulerLevel::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.levelValue1 << m_rec.levelValue2;
  return true;
}

int CPDTabStop::Compare(CPDObject* other) { return SameAs(*this, other) ? 1 : 0; }

bool CPDTabStop::ReadCoreData_Early(CPDArchive& ar) {
  tagPDTabStop r{};
  ar >> r.tabByte >> r.tabValue;
  if (ar.HasReadError()) return false;
  m_rec = r;
  return true;
}

bool CPDTabStop::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.tabByte << m_rec.tabValue;
  return true;
}

// ---- ruler ------------------------------------------------------------------

unsigned long CPDRuler::SetExtraData(const tagPDRulerLevel* levels, unsigned long levelCount,
                                     const tagPDTabStop* tabs, unsigned long tabCount) {
  if (levels != nullptr) Fill(m_aLevels, levels, levelCount, m_pDocument, &CPDRulerLevel::SetRulerLevelStru);
  if (tabs == nullptr) return 0;
  Fill(m_aTabStops, tabs, tabCount, m_pDocument, &CPDTabStop::SetTabStopStru);
  return tabCount;
}

bool CPDRuler::IntializeIDObject(CPDDocument& doc) {
  for (auto& l : m_aLevels) l->SetPDDocument(&doc);
  for (auto& t : m_aTabStops) t->SetPDDocument(&doc);
  return true;
}

bool CPDRuler::ReadCore(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  tagPDRuler r{};
  ar >> r.levelCount >> r.tabStopCount >> r.rulerValue;
  if (scope.Failed()) return false;
  m_rec = r;
  return true;
}

void CPDRuler::WriteCore(CPDArchive& ar) { ar << m_rec.levelCount << m_rec.tabStopCount << m_rec.rulerValue; }

bool CPDRuler::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  if (!ReadCore(ar)) return false;
  // A record that ends after its core keeps no levels or tab stops.
  if (pdformat::Left(ar) > 0 && !ReadEntries(ar, m_pDocument, m_rec.levelCount, true, page, m_aLevels)) {
    return false;
  }
  if (pdformat::Left(ar) > 0 && !ReadEntries(ar, m_pDocument, m_rec.tabStopCount, true, page, m_aTabStops)) {
    return false;
  }
  return true;
}

bool CPDRuler::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  WriteCore(ar);
  for (auto& l : m_aLevels) {
    if (!l->WriteNested(ar, m_pDocument)) return false;
  }
  for (auto& t : m_aTabStops) {
    if (!t->WriteNested(ar, m_pDocument)) return false;
  }
  return true;
}

bool CPDRuler::Do_Read_Early(CPDArchive& ar) {
  return ReadHeader_Early(ar) != 0 && ReadCore(ar) &&
         ReadEntries(ar, m_pDocument, m_rec.levelCount, false, nullptr, m_aLevels) &&
         ReadEntries(ar, m_pDocument, m_rec.tabStopCount, false, nullptr, m_aTabStops);
}

bool CPDRuler::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 4, [&] {
    WriteCore(ar);
    for (auto& l : m_aLevels) l->Do_Write_Early(ar);
    for (auto& t : m_aTabStops) t->Do_Write_Early(ar);
    return true;
  });
}
