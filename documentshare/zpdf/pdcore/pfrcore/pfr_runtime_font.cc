/*
 * Keeps one module per distinct face and merges the font objects of a document into them.
 * FFMergeFont either merges a font's characters into the modules of the same face and marks them
 * changed, or creates a module and adds its font to the text-output space at once. FFSetupFont
 * later writes each changed module's container back to bytes and reloads or adds it there. Both
 * need the document set through SetDoc and return 0 without it. A module's parsed container may be
 * dropped between the two calls and is then parsed again from the stored bytes.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_runtime_font.h"

#include <algorithm>
#include <vector>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

constexpr uint8_t kFromMemory = 2;

// The spec only borrows the bytes, so the buffer must outlive its use.
FFDELIVERYSPECS_tag Delivery(const uint8_t* bytes, uint32_t length) {
  FFDELIVERYSPECS_tag spec;
  spec.pointer = const_cast<uint8_t*>(bytes);
  spec.word2 = length;
  return spec;
}

}  // namespace

// ---- CPDFontModule

CPDFontModule::CPDFontModule() : m_oFontData(32, 32) {}

CPDFontModule::~CPDFontModule() = default;

bool CPDFontModule::ParseFontData() {
  auto pfr = std::make_unique<CPfr>();
  uint32_t total = 0;
  // A container that took only part of the data would be written out as
  // the whole font later: it is not kept.
  if (pfr->ReadContent(m_oFontData.GetBuffer(), m_oFontData.GetCount(), total) != kPfrOk ||
      total != m_oFontData.GetCount()) {
    // A failure also drops any container held before, so a null m_pPfr tells callers that nothing
    // usable is parsed. If 990 of 1000 bytes were consumed, the result is a failure.
    m_pPfr.reset();
    return false;
  }
  m_pPfr = std::move(pfr);
  return true;
}

// ---- CPDRuntimeFont

CPDRuntimeFont::CPDRuntimeFont() : m_oModuleList(10), m_oFontDescList(10) {}

CPDRuntimeFont::~CPDRuntimeFont() {
  // Walks the module list, so it has to run before the modules are deleted.
  DeletePfr();
  DeleteFontDescs();
  DeleteModules();
}

void CPDRuntimeFont::DeleteModules() {
  while (!m_oModuleList.IsEmpty()) delete m_oModuleList.RemoveHead();
}

void CPDRuntimeFont::DeleteFontDescs() {
  while (!m_oFontDescList.IsEmpty()) delete m_oFontDescList.RemoveHead();
}

void CPDRuntimeFont::Reset() {
  DeleteFontDescs();
  DeleteModules();
  // The current description may be one of those just deleted, so the pointer must not survive.
  m_pCurrentFontDesc = nullptr;
  m_pDoc = nullptr;
  m_ppPfr = nullptr;
}

void CPDRuntimeFont::DeletePfr() {
  for (unsigned long pos = m_oModuleList.GetHeadPosition(); pos != 0;) {
    // m_byChanged is left alone, so FFSetupFont can tell that a changed module lost its container.
    static_cast<CPDFontModule*>(m_oModuleList.GetNext(pos))->m_pPfr.reset();
  }
}

void CPDRuntimeFont::AddFontDesc(CPDFontDesc* desc) {
  // Ownership passes in even when the list refuses the entry: desc is deleted then, and the caller
  // must not use it afterwards.
  if (desc != nullptr && m_oFontDescList.AddTail(desc) == 0) delete desc;
}

CPDFontDesc* CPDRuntimeFont::PositionFontDesc(const std::wstring& faceName, int32_t attribute, uint8_t first,
                                              uint8_t second) {
  return PDFindFontDesc(m_oFontDescList, faceName, attribute, first, second, true);
}

int CPDRuntimeFont::FFMergeFont(unsigned long id) {
  if (m_pDoc == nullptr) return 0;
  auto* font = dynamic_cast<CPDFont*>(m_pDoc->GetSharingObjectByID(id));
  if (font == nullptr) return 0;
  auto* desc = dynamic_cast<CPDFontDesc*>(m_pDoc->GetSharingObjectByID(font->GetPDFontStru().dwFontDescID));
  if (desc == nullptr) return 0;
  const uint8_t* bytes = font->GetFontData();
  const uint32_t length = font->GetFontDataSize();

  bool found = false;
  for (unsigned long pos = m_oModuleList.GetHeadPosition(); pos != 0;) {
    auto* module = static_cast<CPDFontModule*>(m_oModuleList.GetNext(pos));
    CPDFontDesc& have = module->m_oFontDesc;
    if (!have.IsSameFont(*desc)) continue;
    found = true;
    // The characters are already there, so nothing is merged, but the font still counts as found.
    if (desc->IsSubsetOf(have)) continue;
    if (!module->m_pPfr && !module->ParseFontData()) return 0;
    uint32_t size = 0;
    if (module->m_pPfr->MergeExtractData2(bytes, length, &desc->GetSubset(), size) != kPfrOk) return 0;
    // Widened only after the merge succeeded. Were it done earlier, a failed merge would leave
    // codes claimed, and the next attempt would be skipped as a subset.
    have.AddSubset(desc->GetSubset());
    module->m_byChanged = 1;
  }
  if (found) return 1;

  CFFSpace* space = m_pDoc->GetFFSpace();
  // Nothing has been stored yet, so a later call for the same font can still create the module.
  if (space == nullptr) return 1;
  auto module = std::make_unique<CPDFontModule>();
  module->m_oFontDesc.SetPDFontDescStru(desc->GetPDFontDescStru());
  module->m_oFontDesc.SetFaceName(desc->GetFaceName());
  module->m_oFontDesc.SetSubset(desc->GetSubset());
  if (length > 0 && module->m_oFontData.AppendDataFromBuffer(bytes, length) == 0) return 0;
  CPDFontModule* added = module.get();
  // The unique_ptr keeps ownership until the list has accepted the module, so a refusal frees it.
  if (m_oModuleList.AddTail(module.get()) == 0) return 0;
  module.release();
  added->ParseFontData();  // a later merge parses again (and refuses) when this fails
  space->FFSetCurGlyphindex(desc->GetPDFontDescStru().byGlyphIndexMode);
  // A stream position of 0 makes FFSetupFont add the font instead of reloading it.
  added->m_dwStreamPos = space->FFAddFont(kFromMemory, Delivery(bytes, length));
  return 1;
}

int CPDRuntimeFont::FFSetupFont() {
  if (m_pDoc == nullptr) return 0;
  bool processed = false;
  for (unsigned long pos = m_oModuleList.GetHeadPosition(); pos != 0;) {
    auto* module = static_cast<CPDFontModule*>(m_oModuleList.GetNext(pos));
    if (module->m_byChanged == 0) continue;
    if (!module->m_pPfr) {
      // Its container went before it was written: what was merged into it
      // is lost, so the description keeps only the codes its data holds
      // and a later font object of those codes is merged again.
      if (!module->ParseFontData()) continue;
      std::vector<uint16_t> codes;
      for (const auto& record : module->m_pPfr->m_physFont.m_charList) codes.push_back(record->m_wCode);
      // Sorted because binary_search below requires it. If the description claims 65, 66 and 67
      // but the data holds 65 and 66, only those two are kept.
      std::sort(codes.begin(), codes.end());
      CPDFontSubset kept;
      const CPDFontSubset& claimed = module->m_oFontDesc.GetSubset();
      for (int i = 0; i < claimed.GetCount(); ++i) {
        if (std::binary_search(codes.begin(), codes.end(), claimed[i])) kept.Add(claimed[i], 0);
      }
      module->m_oFontDesc.SetSubset(kept);
    }
    CEnhanceBuf out(16384, 4096);
    uint32_t size = 0;
    if (module->m_pPfr->WriteContent(out, nullptr, size) != kPfrOk) return 0;
    module->m_oFontData.Reset();
    if (module->m_oFontData.AppendDataFromBuffer(out.GetBuffer(), out.GetCount()) == 0) return 0;
    CFFSpace* space = m_pDoc->GetFFSpace();
    // A module that has no position and finds no space stays marked as changed, so a later call
    // tries again.
    if (module->m_dwStreamPos != 0) {
      if (space != nullptr) space->FFReloadFont(kFromMemory, Delivery(out.GetBuffer(), out.GetCount()), module->m_dwStreamPos);
      module->m_byChanged = 0;
    } else if (space != nullptr) {
      module->m_dwStreamPos = space->FFAddFont(kFromMemory, Delivery(out.GetBuffer(), out.GetCount()));
      module->m_byChanged = 0;
    }
    processed = true;
  }
  return processed ? 1 : 0;
}
