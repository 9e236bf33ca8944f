// New documents made for an open, the rebuild of the document set after a
// move between sessions, and what the viewer does once a document's current
// page changed.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"

namespace {

constexpr int kCmdDocumentOpened = 10101;
constexpr size_t kMaxTabTitleChars = 1023;

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (i >= text.size() || std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i])) {
      return false;
    }
  }
  return true;
}

// The tab title of a new document: the text after "://" for an address;
// otherwise the name, less ".ext" when the name still ends in the opening
// extension (the open stores the name without it, and a second cut would
// eat a dot of the name itself, as in "report.final").
std::wstring TabTitleOf(const std::wstring& name, const std::wstring& ext) {
  std::wstring title = name.substr(0, std::min(name.size(), kMaxTabTitleChars));
  if (const size_t at = title.find(L"://"); at != std::wstring::npos) return title.substr(at + 3);
  const size_t dot = title.find_last_of(L'.');
  if (dot != std::wstring::npos && !ext.empty() && title.compare(dot + 1, std::wstring::npos, ext) == 0) {
    title.erase(dot);
  }
  return title;
}

std::wstring Counted(int n, const wchar_t* format) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, format, n);
  return buffer;
}

}  // namespace

CPDDoc* CDvApp::NewDocument(unsigned char switchTo, unsigned long* docIdOut, int keepSessionView,
                            unsigned long courseFlags, unsigned char activate) {
  m_oContext.SetAppType(0);
  CPDDocument* doc = CreateDocument(0, activate != 0);
  if (doc == nullptr) return nullptr;
  doc->GetZoomContext().SetFitToWindow(m_oContext.GetFitToWindow());
  doc->SetCourseMaterialData(doc->GetCourseMaterialData() | courseFlags);

  if (CDvRemoteView* remote = GetRemoteView()) {
    if (keepSessionView == 0) doc->SetExcludeView(remote);
    doc->SetDocID(doc->FormDocID(remote->GetNodeID()));
  }

  doc->SetTabTitle(TabTitleOf(m_strOpeningFileName, m_strOpeningFileExt).c_str());
  if (!StartsWithNoCase(m_strOpeningFileExt, L"hmf")) {
    if (CPDDocumentHeader* header = doc->GetPDDocumentHeader()) header->SetOriginalDocType(m_strOpeningFileExt.c_str());
  }

  if (!m_slideNames.empty()) {
    const int n = static_cast<int>(m_slideNames.size());
    for (int i = 0; i < n; ++i) {
      std::wstring title = Counted(i + 1, L"%-d of ") + Counted(n, L"%-d");
      if (const std::wstring& name = m_slideNames[static_cast<size_t>(i)]; !name.empty()) title += L": " + name;
      doc->AddPageTitle(i, title.c_str());
    }
    ClearAllSlidesName();
    doc->SetIsSlideName(1);
  }

  if (docIdOut != nullptr) *docIdOut = doc->GetDocID();
  if (switchTo != 0) doc->OnCommand(kCmdDocumentOpened, doc->GetDocID());
  return doc;
}

int CDvApp::ReEnroll(int breakOut) {
  PDLog::TraceInfo(L"CDvApp::ReEnroll:Begin to ReEnroll!bBreakOut = %d", breakOut);
  CloseAdvancePageDlg();
  for (size_t i = m_documents.size(); i-- > 0;) {
    if (CPDDocument* doc = m_documents[i]) doc->OnReEnroll();
  }
  m_pRemoteView->DisEnroll();
  m_pRemoteView->SetCmdTarget(this);

  // Ids first: every close changes the list.
  std::vector<unsigned long> ids;
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr) ids.push_back(doc->GetDocID());
  }
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) ClearCurrentDocument(*it, 0);
  ClearCurrentDocument(kQsDocID, 0);
  m_bSessionAttached = false;

  // The views leave the built-in documents before these go.
  for (CPDDocument* doc : {m_pInfoDoc.get(), m_pASDoc.get()}) UnbindFrom(doc);
  if (IsOwnDoc(Active().document) || Active().document == nullptr) Active() = ActiveDoc{};
  m_pAdvanceDoc = nullptr;
  BindViews(nullptr);
  m_pInfoDoc.reset();
  m_pASDoc.reset();

  MakeBuiltInDocuments();

  SetMeetingSession(1, static_cast<unsigned char>(breakOut != 0 ? 1 : 0));
  SetPresenter(0);
  if (CPDDocument* active = dynamic_cast<CPDDocument*>(GetActiveDocument())) {
    SetPanelist(0);
    CDvSessionCtrlContext::m_dwPresenterFlags = 0xFFFFFFFFu;
    CDvSessionCtrlContext::m_dwClientFlags = 0;
    active->UpdateSessionCtrlInfo();
  }
  PDLog::TraceInfo(L"End ReEnroll!");
  return 1;
}

void CDvApp::OnCurrentPageChanged(CPDDocument& doc) {
  const unsigned long id = doc.GetDocID();
  PDSlideInfo info{};
  if (GetSlideInfo(static_cast<long>(id), &info) != 0) SendUiMessage(1003, static_cast<long>(id), 0, &info);
  WbViewScrollPointTo(0, 0);
  NotifyUIZoomState();
  SetFocusToTativeFrame();
}
