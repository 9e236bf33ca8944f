/*
 * Turns live document events into payload records for the conference engine and keeps the state
 * that says whether a recording is running. StartRecording stores the view, resets the documents'
 * marks and, once the view is connected, has OnStartRecord write the active document's starting
 * state. Later events arrive as node commands or ready payloads and pass through SendPdu to
 * RecordPdu, which serializes, announces and sends them. The stored view pointer is the gate:
 * StopRecording and PauseRecording set it to null, after which RecordPdu drops records and
 * SendData has nothing to announce.
 */
#include "documentshare/dvsrc/pd_qvx_record.h"

#include <cstdint>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/dvsrc/pd_qvx_base.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"

namespace {

constexpr unsigned long kInfoDocID = CDvRemoteView::kInfoDocID;
constexpr unsigned long kQuickStartDocID = CDvRemoteView::kQuickStartDocID;
// Recording flag words of the starting state's information PDU.
constexpr unsigned long kFlagWholeDocument = 0x2002;
constexpr unsigned long kFlagHeaderAndPages = 0x1102;

// Keeps only the low 32 bits of a pointer to suit the %x of the log lines: 0x7FF612345678 prints
// as 12345678. Fit for traces only, since two different pointers can give the same value.
unsigned Addr(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// The document the viewer shows; null when none.
CPDDocument* ActiveDocument(CDvApp&) {
  // The cast gives null for an active document of another class as well as for none, so callers
  // need just one check.
  return dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
}

// Recorded and captured flags of the built-in documents and of every
// listed one.
void MarkDocuments(CDvApp& app, unsigned char captured, CDvRemoteView* clearFirst) {
  // A built-in document that is not there is skipped. One that is also in the list below is simply
  // marked twice with the same values.
  for (unsigned long id : {kInfoDocID, kQuickStartDocID}) {
    if (CPDDocument* doc = app.GetDocByDocID(id)) {
      doc->QvxSetDocRecordedFlag(0);
      doc->QvxSetDocCapturedFlag(captured);
    }
  }
  const unsigned short count = app.GetDocumentCount();
  for (unsigned short i = 0; i < count; ++i) {
    CPDDocument* doc = app.GetDocumentAt(i);
    if (doc == nullptr) continue;
    // The drawing is cleared before the flags are set, so whatever the hook does to them, they end
    // at the values given here.
    if (clearFirst != nullptr) clearFirst->QVX2OnClearDrawing(doc);
    doc->QvxSetDocRecordedFlag(0);
    doc->QvxSetDocCapturedFlag(captured);
  }
}

}  // namespace

// ---- recording state -----------------------------------------------------------------------

void CPDQvxRecord::StartRecording(unsigned long conferenceId, CDvRemoteView* view, CDvApp* app) {
  // Without either nothing could be written: recording stays off so that
  // no record is lost later without a word.
  if (app == nullptr) {
    PDLog::DebugError(L"(Qvx2) CPDQvxRecord::StartRecording,pApp is NULL \n");
    return;
  }
  if (view == nullptr) {
    PDLog::DebugError(L"(Qvx2) CPDQvxRecord::StartRecording,pRemoteView is NULL \n");
    return;
  }
  // The state is set before any hook runs: OnStartRecord gives up while m_bIsRecording is 0, and
  // RecordPdu drops a record while m_pRemoteView is null.
  m_nConferenceID = static_cast<uint32_t>(conferenceId);
  m_bIsRecording = 1;
  m_bIsPaused = 0;
  m_pRemoteView = view;
  // Only a presenter's view is handed on to have the drawings cleared; for an attendee just the
  // flags change. StopRecording makes the same pass with captured 1 and no clearing.
  MarkDocuments(*app, 0, view->QVX2IsPresenter() != 0 ? view : nullptr);
  PDLog::DebugInfo(
      L"(Qvx2) CPDQvxRecord::StartRecording,m_bIsRecording=%d,m_nConferenceID=%d,pInfoDoc=%x,"
      L"pQuickDoc=%x,nDocCount=%d,pRemoteView=%x,pApp=%x \n",
      static_cast<int>(m_bIsRecording), static_cast<int>(m_nConferenceID),
      Addr(app->GetDocByDocID(kInfoDocID)), Addr(app->GetDocByDocID(kQuickStartDocID)),
      static_cast<int>(app->GetDocumentCount()), Addr(view), Addr(app));
  if (view->GetConnectionStatus() != 0) {
    OnStartRecord(conferenceId, view, app);
  } else {
    // The view calls OnStartRecord again once its session connects.
    PDLog::DebugError(
        L"(Qvx2) CPDQvxRecord::StartRecording,pRemoteView->GetConnectionStatus() is false \n");
  }
}

CPDQvxRecord* CPDQvxRecord::StopRecording(unsigned long, CDvRemoteView* view, CDvApp* app) {
  // The application is needed only for the marks and the log line, so recording is switched off
  // below even when it is null. The line is written first, while the ending conference's id is
  // still set.
  if (app != nullptr) {
    MarkDocuments(*app, 1, nullptr);
    PDLog::DebugInfo(
        L"(Qvx2) CPDQvxRecord::StopRecording,m_bIsRecording=%d,m_nConferenceID=%d,pInfoDoc=%x,"
        L"pQuickDoc=%x,nDocCount=%d,pRemoteView=%x,pApp=%x \n",
        static_cast<int>(m_bIsRecording), static_cast<int>(m_nConferenceID),
        Addr(app->GetDocByDocID(kInfoDocID)), Addr(app->GetDocByDocID(kQuickStartDocID)),
        static_cast<int>(app->GetDocumentCount()), Addr(view), Addr(app));
  }
  m_nConferenceID = 0xFFFFFFFF;
  m_bIsRecording = 0;
  m_pRemoteView = nullptr;
  return this;
}

CPDQvxRecord* CPDQvxRecord::PauseRecording(unsigned long, CDvRemoteView*, CDvApp*) {
  PDLog::DebugInfo(L"(Qvx2) CPDQvxRecord::PauseRecording,m_bIsRecording=%d,m_nConferenceID=%d\n",
                   static_cast<int>(m_bIsRecording), static_cast<int>(m_nConferenceID));
  // Drops the view and conference id as a stop does, but leaves the documents' marks alone. Going
  // on takes a new StartRecording, which supplies both again and clears the pause flag;
  // SetPause(0) alone would not bring the view back.
  m_nConferenceID = 0xFFFFFFFF;
  m_bIsRecording = 0;
  m_bIsPaused = 1;
  m_pRemoteView = nullptr;
  return this;
}

bool CPDQvxRecord::OnStartRecord(unsigned long, CDvRemoteView* view, CDvApp* app) {
  if (m_bIsRecording == 0) return false;
  if (g_nMeetingSession == kBreakoutSession) {
    PDLog::DebugError(L"(Qvx2) CPDQvxRecord::RecordPdu-- fatal error - Unsupport BO session\n");
    return false;
  }
  PDLog::DebugInfo(L"(Qvx2) CPDQvxRecord::OnStartRecord,Mode=%d,m_bQvxPlayingMode=%d \n",
                   static_cast<int>(m_dwMode), static_cast<int>(m_bQvxPlayingMode));
  if (view == nullptr || app == nullptr) return false;
  CPDDocument* doc = ActiveDocument(*app);
  // Nothing to write is not a failure: without an active document, or for a view that is not the
  // presenter, the answer is true although no starting state was sent.
  if (doc == nullptr || view->QVX2IsPresenter() == 0) return true;

  const unsigned long docId = doc->GetDocID();
  const unsigned long page = static_cast<unsigned long>(doc->GetCurrentPagePos());
  PDLog::DebugInfo(
      L"(Qvx2) CPDQvxRecord::OnStartRecord,It is Presenter, current doc id=%d,current page id=%d\n",
      static_cast<int>(docId), static_cast<int>(page));
  // From here the order runs from the document inwards: header, switch to the document, contents,
  // then page and zoom, so that each step refers to something already given.
  m_dwStartDocID = static_cast<uint32_t>(docId);
  doc->QvxRecordDocHeader(docId, view, 0);
  view->QVX2OnSwitchDocument(docId, 0, 0);
  CPDQvxInfo info;
  doc->QvxRecordDocument(view, 0);
  // The information PDU tells which form was recorded. For a document someone else opened it also
  // carries a page range: with 12 pages, parameter 0 is 0 and parameter 1 is 12.
  if (doc->IsOpenedByMe()) {
    info.SetFlag(kFlagWholeDocument);
  } else {
    info.SetFlag(kFlagHeaderAndPages);
    info.SetParam0(0);
    info.SetParam1(doc->GetPageCount());
  }
  view->QVX2StartRecord();
  view->QVX2OnSwitchPage(docId, page, 0, 0);
  float zoom = 0;
  // One float carries either value. A nonzero fit mode wins, so mode 2 goes out as 2.0; otherwise
  // it is the page's zoom factor, and 0 when the page has no zoom context.
  if (doc->GetFit() != 0) {
    zoom = static_cast<float>(doc->GetFit());
  } else if (CPDZoomContext* context = doc->GetCurrentPageZoomContext(static_cast<long>(page))) {
    zoom = context->GetZoomFactor();
  }
  view->QVX2OnChangeCurrentZoom(zoom);
  info.SetType(CPDQvxInfo::kRecordStart);
  info.SetDocID(docId);
  info.SetPageID(page);
  CPDMemArchive ar;
  // This goes out through the view's own SendPdu, not this class's. If serializing fails the PDU
  // is left out, yet the method still answers true.
  if (info.SerializeToArchive(ar, nullptr, 3)) {
    view->SendPdu(ar.GetBuffer(), static_cast<unsigned long>(ar.GetArchiveSize()), 2,
                  CDvRemoteView::kToChannel, 1);
  }
  return true;
}

// ---- records -----------------------------------------------------------------------------------

bool CPDQvxRecord::SendPdu(CQVXPayLoad& payload, short priority, unsigned long target) {
  if (m_bQvxPlayingMode != 0) {
    PDLog::DebugError(L"(Qvx2) CPDQvxRecord::SendPdu-- error m_bQvxPlayingMode is true\n");
  }
  return RecordPdu(payload, priority, target);
}

bool CPDQvxRecord::RecordNodeCommand(const CPDCommRecord& record, short priority,
                                     unsigned long target) {
  // The text stays empty, so a command with 100 data bytes is stored as 35 + 0 + 100 = 135 bytes.
  // The data is attached with owner 0, which keeps the payload's destructor from freeing the
  // caller's buffer.
  CQVXPayLoad payload;
  payload.m_nEventType = record.eventType;
  payload.m_nType = record.pduType;
  payload.m_nFlag = record.flag;
  payload.m_nDocID = record.docId;
  payload.m_nPageID = record.pageId;
  payload.m_nObjID = record.objId;
  payload.m_nParam1 = record.param1;
  payload.m_nParam2 = record.param2;
  // Borrowed for the call: the recorder copies what it keeps.
  payload.m_oData.Attach(const_cast<unsigned char*>(record.data), record.size, 0);
  return SendPdu(payload, priority, target);
}

// The receiving channel comes from the view's context, not from the target argument.
bool CPDQvxRecord::RecordPdu(CQVXPayLoad& payload, short priority, unsigned long) {
  try {
    if (m_pRemoteView == nullptr) {
      PDLog::DebugError(L"(Qvx2) CPDQvxRecord::RecordPdu-- fatal error - m_pRemoteView is NULL \n");
      return false;
    }
    IArmNodeController* engine = m_pRemoteView->GetArmEngine();
    if (engine == nullptr) {
      PDLog::DebugError(
          L"(Qvx2) CPDQvxRecord::RecordPdu-- fatal error - m_pRemoteView->GetArmEngine() is NULL \n");
      return false;
    }
    if (m_pRemoteView->GetConnectionStatus() == 0) {
      PDLog::DebugError(
          L"(Qvx2) CPDQvxRecord::RecordPdu-- fatal error - m_pRemoteView->GetConnectionStatus() is "
          L"false \n");
    }
    if (g_nMeetingSession == kBreakoutSession) {
      PDLog::DebugError(L"(Qvx2) CPDQvxRecord::RecordPdu-- fatal error - Unsupport BO session\n");
      return false;
    }
    CDvArmContext* context = m_pRemoteView->GetArmContext();
    const unsigned long channel = context->GetChannelID();
    const unsigned long ape = context->GetApeHandle();
    // Holds the serialized record and must live until ApeSendData returns, since the engine is
    // given its buffer directly.
    CPDMemArchive ar;
    payload.SerializeTo(ar);
    // The marker announces the record that follows, so Config has to come before ApeSendData.
    uint32_t mark[2] = {static_cast<uint32_t>(ape), kMarkPayload};
    const int configured =
        engine->Config(kConfigRecord, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mark)));
    // A refused marker is only logged. The send still goes ahead and alone decides the answer from
    // here on.
    if (configured != 0) {
      PDLog::DebugError(L"(Qvx2) CPDQvxRecord::RecordPdu-- Config error - nConfigRet=%d\n", configured);
    }
    // The record's bytes may hold what the meeting showed: only its size
    // and ids go into the trace.
    const unsigned long size = static_cast<unsigned long>(ar.GetArchiveSize());
    const int sent = engine->ApeSendData(ape, channel, priority, ar.GetBuffer(), size, 0, 1);
    PDLog::DebugInfo(
        L"(Qvx2) (Data) CPDQvxRecord::RecordPdu, nRet=%d, apehandle=%d, userId=%d, priority=%d, "
        L"buffer=%x, size=%d, type=%d, event=%d, doc=%d, page=%d",
        sent, static_cast<int>(ape), static_cast<int>(channel), static_cast<int>(priority),
        Addr(ar.GetBuffer()), static_cast<int>(size), static_cast<int>(payload.m_nType),
        static_cast<int>(payload.m_nEventType), static_cast<int>(payload.m_nDocID),
        static_cast<int>(payload.m_nPageID));
    // The engine answers 0 for success; any other value means the record counts as dropped.
    if (sent != 0) {
      PDLog::DebugError(L"(Qvx2) CPDQvxRecord::RecordPdu-- fatal error - ApeSendData() is fail,nRet=%d\n",
                        sent);
      return false;
    }
    return true;
  } catch (...) {
    // Logged here, then passed on, so callers can meet an exception as well as a false.
    PDLog::DebugError(L"(Qvx2) CPDQvxRecord::RecordPdu-- fatal error - capture a exception \n");
    throw;
  }
}

bool CPDQvxRecord::SendData(unsigned long entityId, unsigned long) {
  // With no recording running there is nothing to announce, and true lets the caller carry on. A
  // missing engine (logged as -1) or a refused marker does not change the answer either.
  if (m_pRemoteView == nullptr) return true;
  IArmNodeController* engine = m_pRemoteView->GetArmEngine();
  const unsigned long ape = m_pRemoteView->GetArmContext()->GetApeHandle();
  uint32_t mark[2] = {static_cast<uint32_t>(ape), kMarkSharedData};
  const int answer =
      engine != nullptr
          ? engine->Config(kConfigRecord, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mark)))
          : -1;
  PDLog::DebugInfo(
      L"(Qvx2) (Data) CPDQvxRecord::SendData, dwEntityID=%d, m_bQvxPlayingMode=%d, nRet=%d, ape "
      L"handle=%d",
      static_cast<int>(entityId), static_cast<int>(m_bQvxPlayingMode), answer, static_cast<int>(ape));
  return true;
}

bool CPDQvxRecord::ConfigShareData(unsigned long entityId) {
  // The default mode 0x11 lacks bit 0x20, so sharing is accepted; a mode of 0x31 would be refused.
  if ((m_dwMode & kModeNoShareConfig) == 0) return true;
  PDLog::DebugError(
      L"(Qvx2) (Data) CPDQvxRecord::ConfigShareData--error, mode=%d, m_bQvxPlayingMode=%d, "
      L"dwEntityID=%d \n",
      static_cast<int>(m_dwMode), static_cast<int>(m_bQvxPlayingMode), static_cast<int>(entityId));
  return false;
}

CPDQvxRecord* CPDQvxRecord::SetQvxPlayingMode(unsigned char on) {
  // Logged before the assignment so that the line shows both the old and the new mode.
  PDLog::DebugInfo(L"(Qvx2)CPDQvxRecord::SetQvxPlayingMode,m_bQvxPlayingMode=%d,bQvxPlayingMode=%d",
                   static_cast<int>(m_bQvxPlayingMode), static_cast<int>(on));
  m_bQvxPlayingMode = on;
  return this;
}
