// The runtime font set of a document: one module per distinct face, into
// whose font resource every further subset of that face is merged, and
// which the document's text-output space receives (added once, reloaded
// after each rewrite). Main thread only.
//
// Defined in pfr_runtime_font.cc (library pfrruntime), which calls back into
// the document for its shared objects and its text-output space.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "documentshare/zpdf/pdcore/model/pd_ob_list.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_enhance_buf.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_font_recorder.h"

class CPDDocument;

class CPDFontModule : public CPDObject {
 public:
  CPDFontModule();
  ~CPDFontModule() override;
  CPDFontModule(const CPDFontModule&) = delete;
  CPDFontModule& operator=(const CPDFontModule&) = delete;

  CPDFontDesc& GetFontDesc() { return m_oFontDesc; }
  CEnhanceBuf& GetFontData() { return m_oFontData; }
  uintptr_t GetStreamPos() const { return m_dwStreamPos; }
  void SetStreamPos(uintptr_t pos) { m_dwStreamPos = pos; }
  CPfr* GetPfr() const { return m_pPfr.get(); }
  bool IsChanged() const { return m_byChanged != 0; }

 private:
  friend class CPDRuntimeFont;

  // Parses the module's font data into a new container; keeps it only when
  // the whole data parsed.
  bool ParseFontData();

  CPDFontDesc m_oFontDesc;
  CEnhanceBuf m_oFontData;
  uintptr_t m_dwStreamPos = 0;
  std::unique_ptr<CPfr> m_pPfr;
  uint8_t m_byChanged = 0;
};

class CPDRuntimeFont : public CPDObject {
 public:
  CPDRuntimeFont();
  ~CPDRuntimeFont() override;
  CPDRuntimeFont(const CPDRuntimeFont&) = delete;
  CPDRuntimeFont& operator=(const CPDRuntimeFont&) = delete;

  void SetDoc(CPDDocument* doc) { m_pDoc = doc; }
  CPDDocument* GetDoc() const { return m_pDoc; }

  // Brings the font object with that id into the set; 1 done, 0 failed.
  int FFMergeFont(unsigned long id);
  // Rewrites every changed module and adds or reloads it in the engine; 1
  // when at least one module was processed.
  int FFSetupFont();
  void DeletePfr();
  void Reset();

  void AddFontDesc(CPDFontDesc* desc);  // the set owns it
  CPDFontDesc* PositionFontDesc(const std::wstring& faceName, int32_t attribute, uint8_t first,
                                uint8_t second);
  void SetCurrentFontDesc(CPDFontDesc* desc) { m_pCurrentFontDesc = desc; }
  CPDFontDesc* GetCurrentFontDesc() const { return m_pCurrentFontDesc; }
  void SetPfr(uint8_t** bytes) { m_ppPfr = bytes; }
  CPDObList& GetModuleList() { return m_oModuleList; }

 private:
  void DeleteModules();
  void DeleteFontDescs();

  CPDObList m_oModuleList;
  CPDFontDesc* m_pCurrentFontDesc = nullptr;
  CPDObList m_oFontDescList;
  CPDDocument* m_pDoc = nullptr;
  [[maybe_unused]] uint8_t** m_ppPfr = nullptr;
};
