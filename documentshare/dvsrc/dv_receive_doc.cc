// Received document PDUs and the handlers they share with other families:
// a new document (or a course-material file opened under its id), a switch,
// a close and a rename; an animation-context event, document settings and
// the end of a viewport synchronisation. Every trailing length is checked
// against the bytes that are there before anything is read.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_page_record.h"
#include "documentshare/dvsrc/dv_pdu_text.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

// The viewer messages that a document became the active one.
constexpr int kMsgDocumentShown = 3;
constexpr int kMsgDocumentChanged = 18;
// The document's own command that makes it a new document.
constexpr int kCmdNewDocument = 10101;
// The page view's command that sets the synchronise buttons.
constexpr int kCmdSyncButtons = 10502;
constexpr unsigned long kSyncButtonsOn = 0x278B0001;
// Application type a presenter does not take from others.
constexpr int kRefusedAppType = 4;

// The creation time a course-material document's header carries.
bool IsCourseMaterial(const tagPDTime& time) {
  static const unsigned char kMarker[5] = {0x0C, 0x22, 0x38, 0x4E, 0x0C};
  return std::memcmp(time.bytes, kMarker, 5) == 0 && static_cast<uint16_t>(time.value) == 0x0D80;
}

// The default tab title of a document without one: its id in hexadecimal
// between blanks.
std::wstring DefaultTitle(unsigned long docId) {
  wchar_t text[256];
  std::swprintf(text, 256, L" %-lx ", docId);
  return text;
}

}  // namespace

// ---- new documents ----------------------------------------------------------------------------

void CDvRemoteView::OnNewDocumentReceive(CPDDocumentPDU* pdu, CPDMemArchive& ar,
                                         unsigned long senderId) {
  CDvApp* app = GetApp();
  if (pdu == nullptr || app == nullptr) return;
  CDvAppContext& context = app->GetAppContext();
  const unsigned long docId = pdu->GetDocumentID();
  const int given = static_cast<int>((pdu->GetParam() >> 30) & 3);
  if (given != 0) context.SetAppType(given);
  const long start = ar.Tell();
  int type = 0;
  {
    CPDDocumentHeader peek;
    // A header that cannot be read is refused with the PDU: no document
    // is made from a part of one.
    if (!peek.ReadDocHeaderFromArchive(ar)) return;
    type = peek.GetDocAppType();
    context.SetAppType(type);
    PDLog::DebugInfo(L"OnNewDocumentReceive AppType(%d) in doc header", type);
    if (IsCourseMaterial(peek.GetTimeCreate()) && app->OpenCourseMaterialFile(docId, peek)) {
      uint32_t length = 0;
      if (ar.GetReadableSize() >= 4) {
        ar >> length;
        PDUTF16String title;
        if (length == 0) {
          app->RenameTabItem(docId, DefaultTitle(docId).c_str(), 0);
        } else if (DvReadPduText(ar, length, title)) {
          app->RenameTabItem(docId, title.c_str(), 0);
        }
      }
      CPDDocument* doc = DvGetDocByDocID(docId);
      if (doc == nullptr) return;
      QVX2SynchoFlag(doc, *pdu);
      if (IsFromServer(senderId)) doc->QvxSetDocHeaderCapturedFlag(0);
      return;
    }
  }
  ar.Seek(CPDArchive::PDSeekBegin, start);
  const bool makeActive = docId == app->GetOpenActiveDocID();
  CPDDocument* doc =
      app->CreateDocument(static_cast<unsigned char>(pdu->GetParam() & 0xFF), makeActive);
  if (doc == nullptr) return;
  doc->SetOpenedByMe(0);
  QVX2SynchoFlag(doc, *pdu);
  if (IsFromServer(senderId)) doc->QvxSetDocHeaderCapturedFlag(0);
  CPDDocumentHeader* header = doc->GetPDDocumentHeader();
  if (header != nullptr) {
    if (CPDCrypto::IsEnabled()) {
      header->DecryptFromArchive(ar, *doc, static_cast<unsigned char>(pdu->GetEncryptionFlag()));
    } else {
      header->SerializeFromArchive(ar, *doc);
    }
  }
  doc->SetDocID(docId);
  // A title cut short or not deciphered leaves the tab title as it was.
  if (ar.GetReadableSize() >= 4) {
    uint32_t length = 0;
    ar >> length;
    PDUTF16String title;
    if (length == 0) {
      doc->SetTabTitle(DefaultTitle(doc->GetDocID()).c_str());
    } else if (DvReadPduText(ar, length, title)) {
      doc->SetTabTitle(title.c_str());
    }
  }
  app->RenameTabtitlefromStack(*doc);
  if (app->GetPresenter() && type == kRefusedAppType) {
    app->ClearCurrentDocument(docId, 1);
    OnClearDocument(docId);
    return;
  }
  const int fit = app->ReceivedDocumentFit(type);
  context.SetFitToWindow(fit);
  doc->GetZoomContext().SetFitToWindow(fit);
  const tagDvDocPageRecord record{static_cast<uint32_t>(docId), 0, 0};
  app->NotifyChangeDocPage(0, &record);
  doc->OnCommand(kCmdNewDocument, docId);
  if (CDvApp::GetActiveDoc().document == doc) {
    app->SendUiMessage(kMsgDocumentShown, static_cast<long>(docId), 0, nullptr);
    app->SendUiMessage(kMsgDocumentChanged, static_cast<long>(docId), 0, nullptr);
  }
}

// ---- animation events, settings, sync end ------------------------------------------------------

void CDvRemoteView::OnAnimEventReceive(CPDMemArchive& ar, unsigned char fromServer) {
  CPDAnimEventPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return;
  const tagPDAnimEventPDU* r = pdu.GetPDAnimEventPDUStru();
  if (r == nullptr) return;
  CPDDocument* doc = DvGetDocByDocID(r->documentID);
  if (doc == nullptr || r->page >= doc->GetPageCount()) return;
  doc->OnAnimEventReceive(r->page, r->eventType, pdu.GetAnimContext(), r->length, fromServer);
}

void CDvRemoteView::OnDocumentSettingsReceive(CPDMemArchive& ar) {
  CPDDocumentSettingsPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return;
  const tagPDDocumentSettingsPDU& r = pdu.GetPDDocumentSettingsPDUStru();
  if (CPDDocument* doc = DvGetDocByDocID(r.documentID)) doc->SetPresentationSettings(r.settings);
}

void CDvRemoteView::OnReceiveSyncEnd(unsigned long userId) {
  PDLog::DebugInfo(L"SyncTask OnReceiveSyncEnd %d", static_cast<int>(userId));
  auto* doc = dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
  if (doc == nullptr) return;
  if (doc->IsPresenter()) {
    PDLog::DebugInfo(L"SyncTask OnReceiveSyncEnd pDoc->IsPresenter()");
    for (auto it = m_pendingSyncUsers.begin(); it != m_pendingSyncUsers.end(); ++it) {
      if (*it == static_cast<uint32_t>(userId)) {
        m_pendingSyncUsers.erase(it);
        break;
      }
    }
    if (!m_pendingSyncUsers.empty()) return;
    PDLog::DebugInfo(L"SyncTask Enable prestenter sync button ");
  } else {
    PDLog::DebugInfo(L"SyncTask Enable attendee sync button ");
  }
  CDvApp* app = GetApp();
  if (app != nullptr && app->GetWbView() != nullptr) app->GetWbView()->OnCommand(kCmdSyncButtons, kSyncButtonsOn);
  SetSync(false);
  if (app != nullptr) app->NotifyUIZoomState();
}

// ---- the document family -----------------------------------------------------------------------

int CDvRemoteView::OnDocumentPdu(CPDMemArchive& ar, unsigned long senderId) {
  CPDDocumentPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  // A user's own document PDUs are never applied; a replayed one is not its own.
  if (senderId != kReplaySender && senderId == GetUserId()) return 0;
  PDLog::DebugInfo(L"RecPDU:PD_PDU_TYPE_DOCUMENT Action= %d,senderId = %d",
                   static_cast<int>(pdu.GetAction()), static_cast<int>(senderId));
  switch (pdu.GetAction()) {
    case 1:
      OnNewDocumentReceive(&pdu, ar, senderId);
      break;
    case 2:
      OnDeleteDocumentReceive(pdu, senderId);
      break;
    case 3:
      OnSwitchDocumentReceive(pdu, senderId);
      break;
    case 4:
      OnRenameDocumentReceive(pdu, ar);
      break;
    default:
      break;
  }
  return 0;
}

void CDvRemoteView::OnSwitchDocumentReceive(CPDDocumentPDU& pdu, unsigned long senderId) {
  CDvApp* app = GetApp();
  if (app == nullptr) return;
  const unsigned long id = pdu.GetDocumentID();
  CPDDocument* doc = DvGetDocByDocID(id);
  if (app->GetAgendaState()) {
    if (doc != nullptr) QVX2SynchoFlag(doc, pdu);
    return;
  }
  if (doc == nullptr) {
    if (!app->IsDocUploadIndicator()) app->SetOpenActiveDocID(id);
    return;
  }
  if (!doc->IsEnableDoc() || !doc->GetDocManager().IsVisible()) {
    QVX2SynchoFlag(doc, pdu);
    return;
  }
  if (app->IsPractiveSession() && !app->IsPanelist()) return;
  const CPDDoc* active = CDvApp::GetActiveDoc().document;
  const bool switching = active == nullptr || const_cast<CPDDoc*>(active)->GetDocID() != id;
  if (switching) {
    app->SetCurrentDocumentByDocID(id);
    app->SwitchDocument(id, 0);
    app->SendUiMessage(kMsgDocumentChanged, static_cast<long>(id), 0, nullptr);
  }
  // Replayed PDUs never come from the server.
  const bool fromServer = IsFromServer(senderId);
  if (fromServer) app->ResetComboxContent();
  doc = DvGetDocByDocID(id);
  if (doc == nullptr) return;
  QVX2SynchoFlag(doc, pdu);
  if (!fromServer && m_bReceivedView == 0 && pdu.GetParam() != 1) {
    doc->HandleAnimatingStep(doc->GetFocusPagePos());
  }
  if (switching) {
    const tagDvDocPageRecord record{static_cast<uint32_t>(id),
                                    static_cast<uint16_t>(doc->GetCurrentPageNo()), 0};
    app->NotifyChangeDocPage(0, &record);
  }
  app->SetCurrentDocumentByDocID(id);
}

void CDvRemoteView::OnDeleteDocumentReceive(CPDDocumentPDU& pdu, unsigned long senderId) {
  PDLog::DebugInfo(L"PDU Action = PD_DOCUMENTPDU_ACTION_DELETE");
  CDvApp* app = GetApp();
  if (app == nullptr) return;
  // Only the server or the presenter closes a document for everybody; a
  // replayed meeting closes its documents as they were closed.
  if (senderId != kReplaySender && !IsSessionAuthority(senderId)) return;
  const unsigned long id = pdu.GetDocumentID();
  CPDDoc* meant = id == 0 ? CDvApp::GetActiveDoc().document : DvGetDocByDocID(id);
  if (app->GetOpeningDocStatus() != 0 && meant == app->GetImportingDoc()) {
    app->SetDeleteDocStatus(1);
    return;
  }
  app->ClearCurrentDocument(id, 1);
}

void CDvRemoteView::OnRenameDocumentReceive(CPDDocumentPDU& pdu, CPDMemArchive& ar) {
  CDvApp* app = GetApp();
  if (app == nullptr) return;
  // The name's byte count comes from outside: a name longer than what is
  // left renames nothing.
  const unsigned long length = pdu.GetParam();
  PDUTF16String name;
  if (length == 0 && !CPDCrypto::IsEnabled()) {
    app->RenameTabItem(pdu.GetDocumentID(), L"", 0);
    return;
  }
  if (DvReadPduText(ar, length, name)) app->RenameTabItem(pdu.GetDocumentID(), name.c_str(), 0);
}
