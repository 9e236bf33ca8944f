// Files queued while another open runs, and the posted close requests that
// wait until no open or conversion fills their document.
#include <string>
#include <utility>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_print_job.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// Text that CloseDocument posts and HandlePostMessage looks for; both must use this constant, as
// entries with another text are skipped.
constexpr char kCloseDocument[] = "CloseDocument";

// The file name without folder and extension.
std::wstring BareFileName(const std::wstring& path) {
  // "/a/b.tar.gz" gives "b.tar": only the last extension goes. A dot in first place is kept, so
  // ".foo" stays ".foo" rather than becoming an empty title.
  const size_t slash = path.find_last_of(L'/');
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

// Returns 0 when no document is being filled.
unsigned long CDvApp::GetCurrentImportingDocID() const {
  return m_pCurrentImportingDoc != nullptr ? m_pCurrentImportingDoc->GetDocID() : 0;
}

// Queues a file for OpenPendingDocument. The document is created at once, and its id is the key of
// the record. Returns 1 when queued, 0 for a null path or when no document could be created.
int CDvApp::SavePDOpenDocumentParams(const char* path, unsigned long dwOpenStyle, int severalDocuments, int agenda) {
  if (path == nullptr) return 0;
  const PDUTF16String wide(path, 1);
  m_nSeveralDocuments = severalDocuments;
  // A local document, not yet shared with the session, titled after the
  // file.
  CPDDocument* doc = CreateDocument(0, false);
  if (doc == nullptr) return 0;
  doc->SetTabTitle(BareFileName(wide).c_str());
  if (agenda != 0) doc->GetDocManager().SetAgendaDoc(1);
  const uint32_t id = static_cast<uint32_t>(doc->GetDocID());
  auto record = std::make_unique<PendingDocStruct>();
  record->path = wide;
  record->dwOpenStyle = dwOpenStyle;
  record->pDoc = doc;
  m_pendingDocs[id] = std::move(record);
  PDLog::DebugInfo(L"In \"SavePDOpenDocumentParams\":");
  PDLog::DebugInfo(L"    file name: \"%ls\"", wide.c_str());
  PDLog::DebugInfo(L"    dwOpenStyle: %d", static_cast<int>(dwOpenStyle));
  PDLog::DebugInfo(L"    DocID: %d", static_cast<int>(id));
  // One timer serves the whole queue, so a file added while it is active just joins the map. The
  // callback holds a bare pointer to the application; the timer must be cancelled before the
  // application goes, as EndWithViewer does.
  if (!m_pendingDocTimer.IsActive() && !m_pendingDocs.empty()) {
    m_pendingDocTimer = platform::ScopedTimer(platform::RunLoop::Current(), platform::Duration(0),
                                              std::chrono::seconds(1),
                                              [this] { OpenPendingDocTimerCallback(nullptr, this); });
    gOpenPendingDocTimerValid = true;
  }
  return 1;
}

// The finished flag is false exactly while OpenPendingDocument runs. HandlePostMessage reads it to
// hold back a close of the document being filled, so it must be set again after the call.
void CDvApp::OpenPendingDocTimerCallback(void*, void* info) {
  if (!gOpenPendingDocTimerValid) {
    PDLog::DebugInfo(L"OpenPendingDocTimerCallback,gOpenPendingDocTimerValid is false,timer is released");
    return;
  }
  m_bOpenPendingDocTimerFinished = false;
  static_cast<CDvApp*>(info)->OpenPendingDocument();
  m_bOpenPendingDocTimerFinished = true;
}

// Handles at most one record per call and none while another open runs; the rest wait for later
// ticks.
void CDvApp::OpenPendingDocument() {
  if (m_pendingDocs.empty() || GetOpeningDocStatus() != 0) return;
  const auto first = m_pendingDocs.begin();
  const uint32_t id = first->first;
  const PendingDocStruct* record = first->second.get();
  // The prepared document is looked up again by its id: the user may have
  // closed its tab while it waited, and a freed document is never opened.
  CPDDocument* doc = record != nullptr ? GetDocByDocID(id) : nullptr;
  // Comparing the pointer as well as the id also rejects a record whose id now belongs to another
  // document. Such a record is dropped without a message.
  if (record == nullptr || doc == nullptr || doc != record->pDoc || record->path.empty()) {
    m_pendingDocs.erase(first);
    return;
  }
  // A local copy gives the UI call a writable buffer that does not depend on the record, which may
  // be gone when the call returns.
  std::string path = PDUTF16String(record->path).toUTF8();
  m_pCurrentImportingDoc = doc;
  PDLog::DebugInfo(L"CDvApp::OpenPendingDocument,m_pCurrentImportingDoc=%d,nDocId = %u,fileName = %ls", 1,
                   static_cast<unsigned>(id), record->path.c_str());
  SetCFWDocStatus(1, 0);
  doc->SetExcludeView(nullptr);
  if (GetActiveDoc().document == doc) ShowLoadingIndicator(true);
  // Only an explicit 0 from the UI counts as failure and removes the prepared document; without an
  // answer the value stays -1 and the document is kept. The importing pointer is tested again
  // because the import itself may have cleared it.
  int32_t imported = -1;
  AskUi(6080, 0, 0, path.data(), nullptr, &imported, nullptr);
  if (imported == 0 && m_pCurrentImportingDoc != nullptr) {
    ClearCurrentDocument(m_pCurrentImportingDoc->GetDocID(), 1);
    m_pCurrentImportingDoc = nullptr;
  }
  SendUiMessage(6091, 0, 0, nullptr);  // restore the user's tool
  // By key: the open may have queued further files meanwhile.
  m_pendingDocs.erase(id);
}

// Stops the timer but leaves the queue as it is. With the flag false, a callback that still
// arrives returns before it touches the application.
void CDvApp::KillPendingDocOpenTimer() {
  PDLog::DebugInfo(L"CDvApp::KillPendingDocOpenTimer");
  if (!m_pendingDocTimer.IsActive()) return;
  m_pendingDocTimer.Cancel();
  gOpenPendingDocTimerValid = false;
}

// Text and id go into two lists that are matched by index, so every insertion or removal must
// touch both. A null text is stored as an empty one.
void CDvApp::PostMessage(const char* text, long docId) {
  PDLog::DebugInfo(L"CDvApp::PostMessage,docId = %ld", docId);
  m_postedMessages.emplace_back(text != nullptr ? text : "");
  m_postedDocIds.push_back(static_cast<uint32_t>(docId));
  WakeMessageTimer();
}

void CDvApp::HandlePostMessageTimerCallback(void*, void* info) { static_cast<CDvApp*>(info)->HandlePostMessage(); }

// Carries out the posted close requests that may run now. Other texts and requests that must wait
// stay in the lists, in order, for a later call.
void CDvApp::HandlePostMessage() {
  size_t i = 0;
  while (i < m_postedMessages.size()) {
    if (m_postedMessages[i] != kCloseDocument) {
      ++i;
      continue;
    }
    const uint32_t posted = m_postedDocIds[i];
    const uint32_t current =
        m_pCurrentImportingDoc != nullptr ? static_cast<uint32_t>(m_pCurrentImportingDoc->GetDocID()) : 0;
    if (current != posted) {
      PDLog::DebugInfo(L"CDvApp::HandlePostMessage,uCurrentDocId = %u, lDocId = %u", current, posted);
    }
    // The document an open or a conversion is filling waits for its end.
    const bool closable =
        current == 0 || current != posted || (m_bOpenPendingDocTimerFinished && m_nPDFHandlerStatus == 1);
    // With document 5 being filled, a request for 7 runs at once, while one for 5 stays until the
    // timer step has finished and the PDF handler status is back to 1.
    if (!closable) {
      ++i;
      continue;
    }
    // The entry leaves both lists before the close runs; otherwise a nested pass or the restart
    // from 0 would close the same id again.
    m_postedMessages.erase(m_postedMessages.begin() + static_cast<std::ptrdiff_t>(i));
    m_postedDocIds.erase(m_postedDocIds.begin() + static_cast<std::ptrdiff_t>(i));
    RealCloseDocument(static_cast<int>(posted));
    i = 0;  // the close may have posted or removed entries
  }
}

// Decides whether a document may close and posts the request; the closing itself is left to
// RealCloseDocument. Id 0 means the active document, and an unknown id does nothing.
void CDvApp::CloseDocument(int docId) {
  PDLog::DebugInfo(L"CDvApp::CloseDocument,nDocID = %ld", static_cast<long>(docId));
  CPDDocument* doc = docId == 0 ? dynamic_cast<CPDDocument*>(GetActiveDocument()) : GetDocByDocID(static_cast<uint32_t>(docId));
  if (doc == nullptr) return;
  const int id = static_cast<int>(doc->GetDocID());
  // An open in progress still writes into this document, so only the delete flag is set; the
  // import in OpenDocument reads it between archives and clears the document itself.
  if (GetOpeningDocStatus() != 0 && doc == m_pCurrentImportingDoc) {
    SetDeleteDocStatus(1);
    return;
  }
  const uint32_t rights =
      doc->IsPresenter() ? CDvSessionCtrlContext::m_dwPresenterFlags : CDvSessionCtrlContext::m_dwClientFlags;
  const bool mayAsk = (rights & 0x2u) != 0 && GetSiteLevelEnableSaveInSharing() != 0;
  CPDFileArchive file;
  // The path is tested for null and empty before OpenFile gets it. A path that can no longer be
  // opened counts as not stored.
  const bool stored = doc->GetPathName() != nullptr && *doc->GetPathName() != 0 && file.OpenFile(doc->GetPathName(), 3, 3);
  // An unmodified document is asked about too when no stored file exists for it, since closing
  // would lose its content.
  if (mayAsk && (!stored || doc->IsModified())) {
    // While a conversion is still to deliver into this document there is no question: the flag
    // stops the import, and the posted request waits its turn in HandlePostMessage.
    if (doc == m_pCurrentImportingDoc && DvPrintHandlers().archive) {
      SetDeleteDocStatus(1);
      PostMessage(kCloseDocument, id);
      return;
    }
    const PDUTF16String question("Do you want to save the current document?", 1);
    // Answer 1 closes only if saving succeeded, so a failed save keeps the document open. Answer 2
    // closes without saving, and any other answer leaves it open.
    switch (ShowWarningWindowforSave(question.c_str())) {
      case 1:
        if (FileSave(id) != 0) PostMessage(kCloseDocument, id);
        break;
      case 2:
        PostMessage(kCloseDocument, id);
        break;
      default:
        break;
    }
    return;
  }
  PostMessage(kCloseDocument, id);
}

// The UI message goes out first, while the document still exists.
void CDvApp::RealCloseDocument(int docId) {
  SendUiMessage(1021, docId, 0, nullptr);
  PDLog::DebugInfo(L"CDvApp::RealCloseDocument,nDocID = %ld,Begin", static_cast<long>(docId));
  // The step through uint32_t keeps a negative int from being sign-extended where unsigned long
  // has 64 bits: -1 becomes 0xFFFFFFFF.
  ClearCurrentDocument(static_cast<unsigned long>(static_cast<uint32_t>(docId)), 1);
  // If the closed document was the one being filled, the pointer is dropped, because other methods
  // call GetDocID through it whenever it is not null.
  if (m_pCurrentImportingDoc != nullptr && !IsDoc(m_pCurrentImportingDoc)) m_pCurrentImportingDoc = nullptr;
  PDLog::DebugInfo(L"CDvApp::RealCloseDocument,nDocID = %ld,End", static_cast<long>(docId));
}
