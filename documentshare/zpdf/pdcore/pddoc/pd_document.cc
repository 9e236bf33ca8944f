// The document's lifecycle: construction, release, its temporary and
// thumbnail files, page offset items, zoom, roster and undo state.
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document_undo.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/model/pd_temp_file.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// "<document id>-<process id>-": the separators keep the numbers apart, the
// helper's random part keeps two files of one document apart.
std::wstring MakeDocumentFile(unsigned long docID) {
  char stem[64];
  // Two numbers of up to 20 characters each and two hyphens stay well within the 64 bytes.
  std::snprintf(stem, sizeof stem, "%lu-%ld-", docID, static_cast<long>(::getpid()));
  const std::string path = PDMakeTempFile(stem, ".tmp");
  // An empty name stands for a file that could not be made; the helpers below treat it as absent
  // and empty.
  return path.empty() ? std::wstring() : PDUTF16String(path, 1);
}

bool CanOpenForReading(const std::wstring& path) {
  if (path.empty()) return false;
  CPDFileArchive file;
  return file.OpenFile(path.c_str(), 3, 1);
}

bool IsFileEmpty(const std::wstring& path) {
  if (path.empty()) return true;
  CPDFileArchive file;
  // A file that cannot be opened counts as empty, so a true answer does not prove that the file
  // exists.
  if (!file.OpenFile(path.c_str(), 3, 1)) return true;
  return file.GetArchiveSize() <= 0;
}

void DeleteStackEntries(CPDStack<tagPDObjStackItem*, 10>& stack) {
  while (stack.GetCount() > 0) delete stack.Pop();
}

}  // namespace

CPDDocument::CPDDocument(PDDocHost* app) : CPDNodeBase(PDGetRootNode()), CPDDoc(app) {
  SetRosterState(3);
  SetDocZoomFactor(1.0);
  // The allocation may give null instead of throwing, which is why the version and page count
  // getters test the header.
  m_pHeader = new (std::nothrow) CPDDocumentHeader();
  // Both files are made now, empty, under names no other document or
  // process can take; nothing left over can be in their place.
  m_strSharingFile = MakeDocumentFile(GetDocID());
  m_strPageFile = MakeDocumentFile(GetDocID());
  m_oRuntimeFont.SetDoc(this);
  // Needs the header to be in place, because the number of slide entries is taken from
  // GetPageCount.
  IntializeSlieStatus();
}

CPDDocument::~CPDDocument() { Destroy(); }

CFFSpace* CPDDocument::GetFFSpace() {
  if (!m_pFFSpace) {
    std::unique_ptr<CFFSpace> space(new (std::nothrow) CFFSpace(nullptr));
    if (!space) return nullptr;
    space->SetDoc(this);
    // The member is set only after the setup, so other methods see either no space or a finished
    // one. A call back into GetFFSpace during the setup would start a second space.
    space->IntialCacheData();
    m_pFFSpace = std::move(space);
  }
  return m_pFFSpace.get();
}

// Does not create the space: without one there is nothing to fill, and the answer is 0.
int CPDDocument::IntialCacheData() { return m_pFFSpace ? m_pFFSpace->IntialCacheData() : 0; }

int CPDDocument::ClearUpCacheData() { return m_pFFSpace ? m_pFFSpace->ClearUpCacheData() : 0; }

void CPDDocument::Destroy() {
  // Runs from the destructor and may have been called before it. Pointers are nulled and names
  // cleared as they go, so a second pass deletes nothing twice.
  OnDestroy();
  if (!m_strSharingFile.empty()) {
    // The delete methods read the name from the member, so it is cleared only afterwards.
    if (IsTempFileExist()) DeleteTempFile();
    m_strSharingFile.clear();
  }
  if (!m_strPageFile.empty()) {
    if (IsTempZdfFileExist()) DeleteTempZdfFile();
    m_strPageFile.clear();
  }
  m_lLastPageRecord = -1;
  // Every thumbnail this document handed out, and only those.
  DeleteThumbnailImageFile(-1);
  m_nThumbnailState = 0;
  // From here on GetPageCount answers 0 and the version getters fall back to the document's own
  // copies, which matters to whatever the later steps call.
  delete m_pHeader;
  m_pHeader = nullptr;
  delete m_pInfoPage;
  m_pInfoPage = nullptr;
  ClearAllInfoTextItems();
  delete m_pImportingPage;
  m_pImportingPage = nullptr;
  // Deletes the current page through the normal path, which unhooks it first.
  SetCurrentPage(nullptr);
  delete m_pRetiredPage;
  m_pRetiredPage = nullptr;
  // Cleared but not deleted, since the working page is only a second reference to a page owned
  // elsewhere.
  m_pWorkingPage = nullptr;
  ClearAllAnnotationPages();
  // The pages' tables own their embedded objects, which leave the node
  // tree as they go; the page nodes left go after them.
  DeleteChildList();
  ClearAllPageTitles();
  delete m_pOpenSharingTable;
  m_pOpenSharingTable = nullptr;
  delete m_pOpenLargeTable;
  m_pOpenLargeTable = nullptr;
  ClearAllLargeObjectTables();
  ClearAllSharingObjectTables();
  ClearAllSharingObjectTableDataBlockItems();
  ClearAllPageOffsetItems();
  ClearAllTempFontFiles();
  // Frees the entries themselves; RemoveAll then meets an empty stack.
  ClearRedoStack();
  m_oRedo.RemoveAll();
  ClearUndoStack();
  m_oUndo.RemoveAll();
  ClearAllSlideStatus();
  ClearAllAnimatingItem();
  ClearAnimatingStatus();
  ClearAllAnimContexts();
  m_pendingAnimPages.clear();
}

// ---- node, versions, small state --------------------------------------------

unsigned long CPDDocument::GetNodeID() const { return const_cast<CPDDocument*>(this)->GetDocID(); }

bool CPDDocument::QueryNodeInterface(QueryNode kind, void** out) {
  // The address is stored as that of a CPDDocument. With more than one base class, the caller must
  // cast the void pointer back to exactly that type, not to a base.
  if (kind == QN_DOCUMENT && out != nullptr) {
    *out = this;
    return true;
  }
  return CPDNodeBase::QueryNodeInterface(kind, out);
}

const CPDCommDisp* CPDDocument::DispatchCommData(const CPDCommDisp* data) {
  if (data != nullptr && data->GetType() >= 300 && data->GetType() <= 398) {
    // Starts as handled, so OnParamData has to set it to 0 for the data to go on to the base
    // class.
    int handled = 1;
    OnParamData(data, handled);
    if (handled != 0) return data;
  }
  return CPDNodeBase::DispatchCommData(data);
}


unsigned char CPDDocument::GetVersion() {
  return m_pHeader != nullptr ? m_pHeader->GetVersion() : m_byVersion;
}

unsigned char CPDDocument::GetOriginalDocVersion() {
  return m_pHeader != nullptr ? m_pHeader->GetOriginalDocVersion() : m_byOriginalVersion;
}

// Both copies are written so that GetVersion gives the same answer if the header is later missing.
void CPDDocument::SetVersion(unsigned char version) {
  m_byVersion = version;
  if (m_pHeader != nullptr) m_pHeader->SetVersion(version);
}

void CPDDocument::SetOriginalDocVersion(unsigned char version) {
  m_byOriginalVersion = version;
  if (m_pHeader != nullptr) m_pHeader->SetOriginalDocVersion(version);
}

void CPDDocument::SetPDDocumentHeader(CPDDocumentHeader* header) {
  // Passing the header already held must do nothing, or it would be deleted and then kept.
  // Otherwise the document takes over the new one and pointers to the old become invalid.
  if (header == m_pHeader) return;
  delete m_pHeader;
  m_pHeader = header;
}

void CPDDocument::NewDocumentHeader() { SetPDDocumentHeader(new CPDDocumentHeader); }

unsigned long CPDDocument::GetPageCount() const {
  return m_pHeader != nullptr ? m_pHeader->GetPageCount() : 0;
}

void CPDDocument::SetRosterState(long state) {
  // An unchanged state is not sent again to the remote view.
  if (state == m_nRosterState) return;
  m_nRosterState = state;
  if (PDRemoteEndpoint* view = GetRemoteView()) view->SetRosterState(state);
}

CPDWbPage* CPDDocument::GetCurrentPage() { return m_pCurrentPage; }

void CPDDocument::SetCurrentPage(CPDWbPage* page) {
  // Setting the same page again has to stop here, since the end of the method would delete the
  // page that stays current.
  if (page == m_pCurrentPage) return;
  // Detached before it goes: a page being deleted asks whether it is current.
  CPDWbPage* old = m_pCurrentPage;
  m_pCurrentPage = page;
  if (m_pWorkingPage == old) m_pWorkingPage = nullptr;
  if (page != nullptr) m_pWorkingPage = page;
  // Applies only to a change from one page to another. The new page carries the mark just while
  // the old one is being made inactive.
  if (old != nullptr && page != nullptr) {
    page->SetInPageInactive(1);
    OnPageInactive(old);
    page->SetInPageInactive(0);
  }
  // Comes last because OnPageInactive still works with the old page. The document owned it, so
  // callers must not keep a pointer to it.
  delete old;
}

void CPDDocument::DetachPage(const CPDWbPage* page) {
  if (page == nullptr) return;
  // The page is forgotten, not freed: after this call the document no longer deletes it, so that
  // falls to the caller.
  if (m_pCurrentPage == page) m_pCurrentPage = nullptr;
  if (m_pWorkingPage == page) m_pWorkingPage = nullptr;
}

long CPDDocument::GetCurrentPageNo() {
  // A missing page and a page without a number both answer -2.
  if (m_pCurrentPage == nullptr || m_pCurrentPage->GetPageNo() == CPDWbPage::kNoPageNo) return -2;
  return m_pCurrentPage->GetPageNo();
}

CPDView* CPDDocument::GetRemoteViewAsView() {
  for (int i = 0; i < GetViewCount(); ++i) {
    CPDView* view = GetView(i);
    // Type and cast must both fit, and the first such view wins.
    if (view != nullptr && view->GetViewType() == 4 && dynamic_cast<PDRemoteEndpoint*>(view) != nullptr) return view;
  }
  return nullptr;
}

PDRemoteEndpoint* CPDDocument::GetRemoteView() { return dynamic_cast<PDRemoteEndpoint*>(GetRemoteViewAsView()); }

// ---- zoom and page offset items -----------------------------------------------

void CPDDocument::SetDocZoomFactor(double zoom) {
  // A zoom that is not a number would pass the clamp.
  if (!std::isfinite(zoom) || zoom < 0) return;
  // A zoom of 0.1 becomes 0.25 and 9 becomes 4. Zero is accepted and raised to 0.25, while a
  // negative value has already left the old zoom in place.
  m_oZoom.SetZoomFactor(std::clamp(zoom, 0.25, 4.0));
}

unsigned short CPDDocument::GetPageOffsetItemCount() const {
  return static_cast<unsigned short>(m_pageItems.size());
}

tagPDPageOffsetItem* CPDDocument::GetPageOffsetItemAt(unsigned short index) const {
  return index < m_pageItems.size() ? m_pageItems[index] : nullptr;
}

tagPDPageOffsetItem* CPDDocument::GetPageOffsetItem(long page) const {
  for (tagPDPageOffsetItem* item : m_pageItems) {
    if (item->wPageNo == page) return item;
  }
  return nullptr;
}

tagPDPageOffsetItem* CPDDocument::AddPageOffsetItem(unsigned short page) {
  auto* item = new (std::nothrow) tagPDPageOffsetItem();
  if (item == nullptr) return nullptr;
  item->wPageNo = page;
  // The same -1 that GetPageOffset answers for a page without an item, so callers see one sign for
  // an unknown offset.
  item->lPageOffset = -1;
  m_pageItems.push_back(item);
  return item;
}

bool CPDDocument::SetFitToWindowByFirstPage(unsigned char notify) {
  PDDocHost* app = GetApp();
  if (GetDocID() == kQuickStartDocID || (app != nullptr && app->IsInfoDoc(this))) return false;
  if (PDRemoteEndpoint* remote = GetRemoteView(); remote != nullptr && remote->QvxGetPlayingMode()) return false;
  const tagPDPageOffsetItem* first = GetPageOffsetItem(0);
  // Without an item for page 0 there is no size to judge by; the setting stays as it is and the
  // answer is still true.
  if (first == nullptr) return true;
  int fit = 0;
  if (app != nullptr && app->IsRovanta()) {
    fit = IsWhiteBoard() ? 2 : 1;
  } else {
    // The frame's last two values are the page's width and height.
    fit = first->rcFrame.bottom < first->rcFrame.right ? 1 : 2;
  }
  // Compared before the new value is stored, since afterwards the two would always be equal.
  const bool changed = m_oZoom.GetFitToWindow() != fit;
  m_oZoom.SetFitToWindow(fit);
  if (app != nullptr && app->GetActiveDocument() == static_cast<CPDDoc*>(this)) {
    app->SetAppFitToWindow(fit);
    if (changed && notify != 0) app->OnCommand(10139, GetDocID());
  }
  return true;
}

CPDZoomContext* CPDDocument::GetCurrentPageZoomContext(long page) {
  tagPDPageOffsetItem* item = GetPageOffsetItem(page);
  // Never null: a page without an item shares the document's own context. A pointer into an item
  // lasts only until the items are cleared.
  return item != nullptr ? &item->oCurrentZoom : &m_oCurrentPageZoom;
}

CPDZoomContext* CPDDocument::GetFocusPageZoomContext(long page) {
  tagPDPageOffsetItem* item = GetPageOffsetItem(page);
  return item != nullptr ? &item->oFocusZoom : &m_oFocusPageZoom;
}

bool CPDDocument::SetPageOffset(long page, long offset) {
  tagPDPageOffsetItem* item = GetPageOffsetItem(page);
  if (item == nullptr) return false;
  item->lPageOffset = static_cast<int32_t>(offset);
  return true;
}

long CPDDocument::GetPageOffset(long page) const {
  tagPDPageOffsetItem* item = GetPageOffsetItem(page);
  return item != nullptr ? item->lPageOffset : -1;
}

bool CPDDocument::ClearAllPageTitles() {
  m_titles.clear();
  return true;
}

bool CPDDocument::ClearAllInfoTextItems() {
  m_infoItems.clear();
  return true;
}

bool CPDDocument::ClearAnimatingStatus() {
  m_animStatus.clear();
  return true;
}

bool CPDDocument::ClearAllPageOffsetItems() {
  std::vector<tagPDPageOffsetItem*> items;
  // The list is emptied before anything is freed, so a lookup made during the deletes finds no
  // half-freed item.
  items.swap(m_pageItems);
  for (tagPDPageOffsetItem* item : items) {
    delete item->pPageHeader;
    delete item;
  }
  return true;
}

// ---- undo and redo ------------------------------------------------------------

void CPDDocument::ClearUndoStack() { DeleteStackEntries(m_oUndo); }

void CPDDocument::ClearRedoStack() { DeleteStackEntries(m_oRedo); }

bool CPDDocument::IntializeSlieStatus() {
  // One entry per page, each set to 1; earlier entries are replaced.
  m_slideStatus.assign(GetPageCount(), 1);
  return true;
}

// ---- temporary and thumbnail files --------------------------------------------

bool CPDDocument::IsTempFileExist() { return CanOpenForReading(m_strSharingFile); }

bool CPDDocument::IsTempFileEmpty() { return IsFileEmpty(m_strSharingFile); }

bool CPDDocument::DeleteTempFile() {
  return IsTempFileExist() && PDRemoveTempFile(m_strSharingFile);
}

bool CPDDocument::IsTempZdfFileExist() { return CanOpenForReading(m_strPageFile); }

bool CPDDocument::IsTempZdfFileEmpty() { return IsFileEmpty(m_strPageFile); }

bool CPDDocument::DeleteTempZdfFile() {
  // Reset even if the removal fails or there is no file, so no later step relies on the old record
  // position.
  m_lLastPageRecord = -1;
  return IsTempZdfFileExist() && PDRemoveTempFile(m_strPageFile);
}

const wchar_t* CPDDocument::GetThumbnailImageFileName(int page) {
  if (page < 0) return nullptr;
  for (const ThumbnailEntry& e : m_thumbnails) {
    // A page keeps the name it was first given. The text belongs to m_thumbnails, so copy it
    // before asking for another page's name or clearing the list.
    if (e.page == page) return e.name.c_str();
  }
  char stem[64];
  std::snprintf(stem, sizeof stem, "~tndpdtbn%lu-%d-", GetDocID(), page);
  const std::string path = PDMakeTempFile(stem, ".tmp");
  if (path.empty()) return nullptr;
  m_thumbnails.push_back({PDUTF16String(path, 1), page});
  return m_thumbnails.back().name.c_str();
}

const wchar_t* CPDDocument::DeleteThumbnailImageFile(int page) {
  if (page < 0) {
    for (const ThumbnailEntry& e : m_thumbnails) {
      if (CanOpenForReading(e.name)) PDRemoveTempFile(e.name);
    }
    // With a negative page the names go along with the files, and pointers handed out earlier
    // become invalid.
    m_thumbnails.clear();
    return nullptr;
  }
  for (const ThumbnailEntry& e : m_thumbnails) {
    if (e.page != page) continue;
    if (CanOpenForReading(e.name)) PDRemoveTempFile(e.name);
    // For a single page only the file goes. Its entry stays, so the returned name remains usable
    // and the next request for the page gets it again.
    return e.name.c_str();
  }
  return nullptr;
}

void CPDDocument::ClearAllThumbnailImageFile() {
  if (m_thumbnails.empty()) return;
  PDLog::DebugInfo(L"ClearAllThumbnailImageFile(), DocID = %d", static_cast<int>(GetDocID()));
  // Removes the files but keeps the entries, unlike DeleteThumbnailImageFile with a negative page,
  // so the pages keep their names.
  for (const ThumbnailEntry& e : m_thumbnails) {
    if (CanOpenForReading(e.name)) PDRemoveTempFile(e.name);
  }
}
