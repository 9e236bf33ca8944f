// Pages of an open document: the page file, loading the page in view, new
// pages, page headers and content blocks read from the file, and the
// per-page lists (titles, annotation pages, slide status).
//
// A page record's position in the page file is kept in its page offset
// item, so finding a page never walks the chain.
#include <algorithm>
#include <memory>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_page_record.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// Reads page records on demand and keeps one page in view, m_pCurrentPage, with the one it
// replaced held as m_pRetiredPage until the next switch. GetPage and GetFocusPage answer from the
// page in view when its number fits and otherwise go through LoadPage, which seeks to the stored
// offset. Import runs the other way: NewPage makes a page without an offset, SetImportingPage
// holds it and SaveImportingPage appends its record. m_pWorkingPage points at the page being
// filled but does not own it, so it must be moved or cleared before that page is deleted.
constexpr unsigned short kLoadingPageNo = 0xFFFE;

}  // namespace

bool CPDDocument::OpenPageFile(CPDFileArchive& file) {
  return !m_strPageFile.empty() && IsTempZdfFileExist() && !IsTempZdfFileEmpty() &&
         file.OpenFile(m_strPageFile.c_str(), 3, 3);
}

void CPDDocument::SetPageCount(unsigned long count) {
  if (m_pHeader != nullptr) m_pHeader->SetPageCount(static_cast<uint32_t>(count));
}

// Gives nullptr only for a number past the last page. Otherwise the result may still be an empty
// page numbered 0xFFFE, when its record is absent or unreadable, so a caller that needs content
// must check GetPageNo(). A thumbnail load skips activation, deactivation, the remote request and
// the download notice.
CPDWbPage* CPDDocument::LoadPage(long n, unsigned char thumbnail) {
  if (n > static_cast<long>(GetPageCount()) - 1) return nullptr;
  m_oRuntimeFont.FFSetupFont();
  ClearRedoStack();
  ClearUndoStack();

  CPDWbPage* page = m_pCurrentPage;
  // A page that is still loading is filled in place, so repeated attempts do not retire it.
  if (page != nullptr && page->GetPageNo() == kLoadingPageNo) {
    m_pWorkingPage = page;
  } else {
    page = new CPDWbPage(this);
    page->SetPageNo(kLoadingPageNo);
    // The page taken out of view stays valid until the next one is.
    delete m_pRetiredPage;
    m_pRetiredPage = m_pCurrentPage;
    m_pCurrentPage = page;
    m_pWorkingPage = page;
    if (m_pRetiredPage != nullptr) {
      if (thumbnail == 0) {
        // OnPageInactive can lead back into LoadPage. The new page is in view by then, so the
        // inner call takes the loading branch above, finds this flag set and returns before it
        // touches the file.
        page->SetInPageInactive(1);
        OnPageInactive(m_pRetiredPage);
        page->SetInPageInactive(0);
      }
      // Its content goes now; the object itself with the next page out.
      m_pRetiredPage->Destroy();
      m_pRetiredPage->AttachWbDoc(this);
    }
  }

  // A load from within that step leaves the page to the load that started it.
  if (page->GetInPageInactive() != 0) return page;

  PDRemoteEndpoint* remote = GetRemoteView();
  auto fetch = [&] {
    if (thumbnail == 0 && remote != nullptr) remote->RequestDocDataFirst(GetDocID(), static_cast<unsigned long>(n));
  };
  // One read-only open tells a missing or empty page file and reads the
  // page: a page is loaded on every page switch.
  CPDFileArchive file;
  if (m_strPageFile.empty() || !file.OpenFile(m_strPageFile.c_str(), 3, 1) ||
      file.GetArchiveSize() <= 0) {
    fetch();
    return page;
  }
  page->SetThumbnailPage(thumbnail);
  // A negative offset marks a page with no record in the file; the page is returned empty and the
  // remote side, if there is one, is asked for the data.
  const long offset = n >= 0 ? GetPageOffset(n) : -1;
  if (offset < 0) {
    PDDebugInfo(L"LoadPage - No related page found!");
    fetch();
    return page;
  }
  if (file.Seek(CPDArchive::PDSeekBegin, offset) != offset || !page->SerializeFromArchive(file, 1)) {
    // A record that cannot be read leaves an empty page, still loading.
    auto* empty = new CPDWbPage(this);
    empty->SetPageNo(kLoadingPageNo);
    // Both pointers must leave the failed page before it is deleted. A pointer to it kept from an
    // earlier call is invalid afterwards.
    if (m_pWorkingPage == page) m_pWorkingPage = empty;
    m_pCurrentPage = empty;
    delete page;
    return empty;
  }
  page->SetModifiedFlag(0);
  if (thumbnail == 0) OnPageActive();
  if (thumbnail == 0 && page->GetPageNo() == n) NotifyPageDownload(*page);
  return page;
}

// The viewer shows how much of the page shown is there: all of it once read,
// unless embedded objects of someone else's document still arrive.
void CPDDocument::NotifyPageDownload(CPDWbPage& page) {
  PDDocHost* app = GetApp();
  if (app == nullptr || app->IsInfoDoc(this)) return;
  const long n = page.GetPageNo();
  uint32_t percent = 0;
  if (tagPDPageOffsetItem* item = GetPageOffsetItem(n)) {
    if (!page.HasHMFEmbeddedObject() || IsOpenedByMe()) item->wDownloadLevel = 4;
    // Each level is worth 25 percent: level 3 gives 75, and levels above 4 are cut to 4, which
    // gives 100. A page without an offset item reports 0.
    percent = 25u * std::min<uint32_t>(item->wDownloadLevel, 4);
  }
  TellViewerPageDownload(n, percent);
}

void CPDDocument::TellViewerPageDownload(long page, uint32_t percent) {
  PDDocHost* app = GetApp();
  if (app == nullptr) return;
  tagDvDocPageRecord record;
  record.dwDocID = static_cast<uint32_t>(GetDocID());
  record.wPage = static_cast<uint16_t>(page);
  record.dwPercent = percent;
  PDRemoteEndpoint* remote = GetRemoteView();
  app->NotifyChangeDocPage(remote != nullptr ? static_cast<int>(remote->GetNodeID()) : 0, &record);
}

// The document keeps ownership, and a later call for another number can retire the result, so do
// not hold it across such a call.
CPDWbPage* CPDDocument::GetPage(unsigned short page, unsigned char thumbnail) {
  if (m_pCurrentPage != nullptr && m_pCurrentPage->GetPageNo() == page) return m_pCurrentPage;
  return LoadPage(page, thumbnail);
}

// Fills a page supplied by the caller and leaves the page in view alone. m_pWorkingPage keeps
// pointing at it, so it must outlive that use. True also covers a page with no record yet, which
// then keeps the number 0xFFFE.
bool CPDDocument::GetNewPage(unsigned short page, CPDWbPage* into) {
  if (into == nullptr || m_strPageFile.empty()) return false;
  into->SetPageNo(kLoadingPageNo);
  m_pWorkingPage = into;
  if (!IsTempZdfFileExist() || IsTempZdfFileEmpty()) return true;
  CPDFileArchive file;
  if (!file.OpenFile(m_strPageFile.c_str(), 3, 3)) return false;
  const long offset = GetPageOffset(page);
  if (offset >= 0) {
    if (file.Seek(CPDArchive::PDSeekBegin, offset) != offset || !into->SerializeFromArchive(file, 1)) {
      return false;
    }
    into->SetModifiedFlag(0);
  }
  return true;
}

CPDWbPageHeader* CPDDocument::LoadPageHeader(long page) {
  if (page > static_cast<long>(GetPageCount()) - 1 || page < 0) return nullptr;
  CPDFileArchive file;
  if (!OpenPageFile(file)) return nullptr;
  const long offset = GetPageOffset(page);
  if (offset < 0 || file.Seek(CPDArchive::PDSeekBegin, offset) != offset) return nullptr;
  auto header = std::make_unique<CPDWbPageHeader>();
  if (!header->SerializeFromArchive(file, *this, 1)) return nullptr;
  return header.release();
}

// Copies one page record into a block the caller owns: the header, written anew, then the content
// bytes that follow it in the file. A failure at any step gives nullptr.
CPDDataBlock* CPDDocument::GetPageContentDataBlock(long page) {
  if (page > static_cast<long>(GetPageCount()) - 1 || page < 0) return nullptr;
  if (m_strPageFile.empty() || !IsTempZdfFileExist() || IsTempZdfFileEmpty()) return nullptr;
  CPDFileArchive file;
  if (!file.OpenFile(m_strPageFile.c_str(), 3, 3)) {
    PDDebugInfo(L"LoadPage - Open File Error!");
    return nullptr;
  }
  const long offset = GetPageOffset(page);
  if (offset < 0 || file.Seek(CPDArchive::PDSeekBegin, offset) != offset) return nullptr;
  CPDWbPageHeader header;
  if (!header.SerializeFromArchive(file, *this, 1)) return nullptr;
  // Reading the header leaves Tell() at the start of the content. With 5000 bytes in the file,
  // position 1200 and a content size of 4000, 3800 bytes remain, so the page is refused before a
  // buffer is allocated.
  const unsigned long content = header.GetPageSize();
  // The content must be in the file whole.
  if (static_cast<unsigned long>(file.GetArchiveSize() - file.Tell()) < content) return nullptr;
  // The block holds a single record, so this copy of the header must not point to a next page.
  header.SetNextPageOffset(-1);
  CPDMemArchive ar;
  if (!header.SerializeToArchive(ar, *this, PDSER_PAGE_HEADER_IN_PLACE)) return nullptr;
  if (content > 0) {
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[content]);
    if (bytes == nullptr || file.Read(bytes.get(), content) != static_cast<long>(content)) return nullptr;
    if (ar.Write(bytes.get(), content) != static_cast<long>(content)) return nullptr;
  }
  const unsigned long size = static_cast<unsigned long>(ar.GetArchiveSize());
  auto block = std::make_unique<CPDDataBlock>(size);
  if (!*block || block->Write(0, ar.GetBuffer(), size) != size) return nullptr;
  return block.release();
}

// The page count doubles as the new page's number: with 4 pages it gets 4 and the count becomes 5.
// The document owns the result through m_pImportingPage, so the next NewPage call saves and
// deletes it.
CPDWbPage* CPDDocument::NewPage() {
  auto* page = new CPDWbPage(this);
  const unsigned long number = GetPageCount();
  page->SetPageNo(static_cast<unsigned short>(number));
  if (const wchar_t* title = GetPageTitle(static_cast<int>(number))) {
    // "Intro: Agenda" names the page "Agenda": after the last ':' and the
    // character that follows it.
    const std::wstring t = title;
    const size_t colon = t.rfind(L':');
    if (colon != std::wstring::npos) {
      // In "Intro: Agenda" the colon is at 5 and the name starts at 7. "Intro:" has length 6,
      // where substr(7) would throw, so the name is empty instead.
      const std::wstring name = colon + 2 <= t.size() ? t.substr(colon + 2) : std::wstring();
      const PDUTF16String units(name);
      std::vector<uint16_t> utf16;
      for (wchar_t c : units) utf16.push_back(static_cast<uint16_t>(c));
      utf16.push_back(0);
      page->SetPageName(utf16.data());
    }
  }
  SetPageCount(number + 1);
  if (tagPDPageOffsetItem* item = AddPageOffsetItem(static_cast<unsigned short>(number))) {
    item->rcFrame = page->GetPageFrame();
    item->lPageOffset = -1;
    if (number == 0) SetFitToWindowByFirstPage(0);
  }
  AddAnnotationPage(new CPDAnnotationPage(this, static_cast<unsigned short>(number)));
  SetImportingPage(page);
  SetModifiedFlag(0);
  // SaveImportingPage skips an unmodified page, so without this flag a page left untouched would
  // be dropped unwritten.
  page->SetModifiedFlag(1);
  return page;
}

void CPDDocument::SetImportingPage(CPDWbPage* page) {
  if (page == m_pImportingPage) return;
  if (m_pImportingPage != nullptr && m_pImportingPage->IsModified()) {
    // On success this has already deleted the page and cleared m_pImportingPage, so the delete
    // below meets null. An unmodified page is freed there instead.
    SaveImportingPage();
  }
  if (m_pWorkingPage == m_pImportingPage) m_pWorkingPage = nullptr;
  delete m_pImportingPage;
  m_pImportingPage = page;
  if (page != nullptr) m_pWorkingPage = page;
}

bool CPDDocument::SaveImportingPage() {
  DumpObjectTableAvailable();
  CPDWbPage* page = m_pImportingPage;
  if (page == nullptr || !page->IsModified()) return true;
  if (page->GetPDDocument() == nullptr) page->AttachWbDoc(this);
  const bool saved = AppendPageRecord(page->GetPageNo(), L"SaveImportingPage", [&](CPDArchive& file, long) {
    if (CPDWbPageHeader* h = page->GetPDPageHeader()) h->SetNextPageOffset(-1);
    return page->SerializeToArchive(file, 1);
  });
  if (!saved) return false;
  if (m_pWorkingPage == page) m_pWorkingPage = nullptr;
  m_pImportingPage = nullptr;
  delete page;
  return true;
}

CPDWbPage* CPDDocument::GetFocusPage() {
  const int pos = m_nSynchronize != 0 ? m_nCurrentPagePos : m_nFocusPagePos;
  if (pos < 0) return m_pInfoPage;
  if (pos != GetCurrentPageNo()) LoadPage(pos, 0);
  if (m_pCurrentPage != nullptr && m_pCurrentPage->GetPageNo() != pos) {
    if (tagPDPageOffsetItem* item = GetPageOffsetItem(pos)) {
      // The page asked for is not loaded yet, so the page in view takes its frame from the offset
      // item and can be laid out at that size.
      if (CPDWbPageHeader* h = m_pCurrentPage->GetPDPageHeader()) h->SetPageFrame(item->rcFrame);
    }
  }
  return m_pCurrentPage;
}

tagPDRect CPDDocument::GetFocusPageRect() {
  // Asking for the rectangle can load a page and so clear undo and redo.
  CPDWbPage* page = GetFocusPage();
  if (page == nullptr) return tagPDRect{0, 0, 12240, 15840};
  return page->GetPageRect();
}

// Sets the rotation both in the page in view and in the file, so the two agree without a reload.
// With no page file only the first happens, and the result is still true.
bool CPDDocument::SetPageRotationDegreeByPageID(unsigned short page, unsigned short degree) {
  if (static_cast<long>(page) > static_cast<long>(GetPageCount()) - 1) return false;
  if (m_pCurrentPage != nullptr && m_pCurrentPage->GetPageNo() == page) {
    if (CPDWbPageHeader* h = m_pCurrentPage->GetPDPageHeader()) h->SetDocumentRotationDegree(degree);
  }
  if (!m_strPageFile.empty() && IsTempZdfFileExist() && !IsTempZdfFileEmpty()) {
    CPDFileArchive file;
    if (!file.OpenFile(m_strPageFile.c_str(), 3, 3)) return false;
    const long offset = GetPageOffset(page);
    if (offset >= 0) {
      CPDWbPageHeader header;
      if (file.Seek(CPDArchive::PDSeekBegin, offset) != offset ||
          !header.SerializeFromArchive(file, *this, 1)) {
        return false;
      }
      header.SetDocumentRotationDegree(degree);
      // Reading moved the position past the header; without this seek the new header would be
      // written over the content.
      file.Seek(CPDArchive::PDSeekBegin, offset);
      if (!header.SerializeToArchive(file, *this, PDSER_PAGE_HEADER_IN_PLACE)) return false;
    }
    SetModifiedFlag(1);
  }
  return true;
}

// Needs one call per page, in ascending order: each accepted call adds to the shown or hidden
// count, which IsPPTType compares with the page count, and m_shownPages is searched as a sorted
// list.
bool CPDDocument::SetDestSlideStatus(long page, unsigned long status) {
  if (page < 0) return false;
  // Page numbers are 16-bit; a larger one would only grow the list.
  if (page > 0xFFFF) return false;
  // Skipped entries start as 1: page 3 with status 0 on an empty list gives 1,1,1,0, but pages 0
  // to 2 are not added to m_shownPages.
  if (m_slideStatus.size() <= static_cast<size_t>(page)) m_slideStatus.resize(static_cast<size_t>(page) + 1, 1);
  m_slideStatus[static_cast<size_t>(page)] = page == 0 ? 1 : static_cast<uint32_t>(status);
  if (page == 0 || status != 0) {
    m_shownPages.push_back(static_cast<uint32_t>(page));
    ++m_dwShownCount;
  } else {
    ++m_dwHiddenCount;
  }
  return true;
}

bool CPDDocument::AddPageTitle(long page, const wchar_t* title) {
  if (title == nullptr) return false;
  std::wstring copy = title;
  const size_t tab = copy.find(L'\v');
  if (tab != std::wstring::npos) copy[tab] = L'-';
  // Appended without a look for an earlier title; GetPageTitle returns the first match, so a
  // second title for the same page is not seen.
  m_titles.push_back({std::move(copy), static_cast<uint16_t>(page)});
  return true;
}

// The pointer leads into m_titles and can become invalid when AddPageTitle grows the list, so copy
// the text to keep it, as NewPage does.
const wchar_t* CPDDocument::GetPageTitle(int page) const {
  if (page < 0) return nullptr;
  for (const PageTitle& t : m_titles) {
    if (t.page == page) return t.title.c_str();
  }
  return nullptr;
}

// Takes ownership, since ClearAllAnnotationPages deletes what the list holds. The duplicate test
// keeps a page from being deleted twice; adding it again still returns true.
bool CPDDocument::AddAnnotationPage(CPDAnnotationPage* page) {
  if (page == nullptr) return false;
  if (std::find(m_annotationPages.begin(), m_annotationPages.end(), page) != m_annotationPages.end()) {
    return true;
  }
  if (page->GetPDDocument() == nullptr) page->SetPDDocument(this);
  m_annotationPages.push_back(page);
  return true;
}

// The index is a place in the list, not a page number; GetAnnotationPage looks up by number.
CPDAnnotationPage* CPDDocument::GetAnnotationPageAt(unsigned short index) const {
  return index < m_annotationPages.size() ? m_annotationPages[index] : nullptr;
}

CPDAnnotationPage* CPDDocument::GetAnnotationPage(long page) const {
  for (CPDAnnotationPage* a : m_annotationPages) {
    if (static_cast<long>(a->GetPageNo()) == page) return a;
  }
  return nullptr;
}

CPDAnnotationPage* CPDDocument::GetCurrentAnnotationPage() { return GetAnnotationPage(GetCurrentPageNo()); }

void CPDDocument::ClearAllAnnotationPages() {
  for (CPDAnnotationPage* a : m_annotationPages) delete a;
  m_annotationPages.clear();
}
