// The per-page font recorder: the font descriptions a page's text refers
// to and the page's font description information, which the page reads.
// Header only, so that pages need not link the runtime font set.
#pragma once

#include <cstdint>
#include <cwchar>
#include <string>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/model/pd_ob_list.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"

// The first description of the list (of CPDFontDesc) with that face name
// (without regard to case when asked) and those attributes; null for none.
inline CPDFontDesc* PDFindFontDesc(CPDObList& list, const std::wstring& faceName, int32_t attribute,
                                   uint8_t first, uint8_t second, bool ignoreCase) {
  for (unsigned long pos = list.GetHeadPosition(); pos != 0;) {
    auto* desc = static_cast<CPDFontDesc*>(list.GetNext(pos));
    const tagPDFontDesc& rec = desc->GetPDFontDescStru();
    const bool sameName = ignoreCase ? wcscasecmp(desc->GetFaceName().c_str(), faceName.c_str()) == 0
                                     : desc->GetFaceName() == faceName;
    if (sameName && rec.lAttribute == attribute && rec.byAttribute == first && rec.byGlyphIndexMode == second) {
      return desc;
    }
  }
  return nullptr;
}

// One entry of a page's font description information: the object id of a
// font description the page's text uses.
class CPDFontDescInfo : public CPDObject {
 public:
  explicit CPDFontDescInfo(uint32_t id = 0) : m_dwFontDescID(id) {}
  uint32_t GetFontDescID() const { return m_dwFontDescID; }

 private:
  uint32_t m_dwFontDescID;
};

class CPDWbPage;

// The per-page font recorder.
class CPDFontRecorder : public CPDObject {
 public:
  CPDFontRecorder() : m_oFontDescList(10), m_oFontDescInfoList(10) {}
  ~CPDFontRecorder() override {
    while (!m_oFontDescInfoList.IsEmpty()) delete m_oFontDescInfoList.RemoveHead();
  }
  CPDFontRecorder(const CPDFontRecorder&) = delete;
  CPDFontRecorder& operator=(const CPDFontRecorder&) = delete;

  void SetPage(CPDWbPage* page) { m_pPage = page; }
  CPDWbPage* GetPage() const { return m_pPage; }
  void SetCurrentFontDescriptorID(uint32_t id) { m_dwCurrentFontDescriptorID = id; }
  uint32_t GetCurrentFontDescriptorID() const { return m_dwCurrentFontDescriptorID; }
  void SetCurrentFontDesc(CPDFontDesc* desc) { m_pCurrentFontDesc = desc; }
  CPDFontDesc* GetCurrentFontDesc() const { return m_pCurrentFontDesc; }
  void AddFontDesc(CPDFontDesc* desc) { m_oFontDescList.AddTail(desc); }  // borrowed
  // Face names compared with case.
  CPDFontDesc* PositionFontDesc(const std::wstring& faceName, int32_t attribute, uint8_t first,
                                uint8_t second) {
    return PDFindFontDesc(m_oFontDescList, faceName, attribute, first, second, false);
  }
  // Takes the entry (owned).
  void AddFontDescInfo(CPDFontDescInfo* info) { m_oFontDescInfoList.AddTail(info); }
  CPDObList& GetFontDescInfoList() { return m_oFontDescInfoList; }
  int BuildFont(CPDArrayBase<uint32_t, 16>* /*ids*/) { return 1; }

 private:
  CPDFontDesc* m_pCurrentFontDesc = nullptr;
  [[maybe_unused]] CPDArrayBase<uint32_t, 16> m_values;
  CPDObList m_oFontDescList;
  CPDObList m_oFontDescInfoList;
  uint32_t m_dwCurrentFontDescriptorID = 0;
  CPDWbPage* m_pPage = nullptr;
};
