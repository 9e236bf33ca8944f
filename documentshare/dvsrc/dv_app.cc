/*
 * Ties the viewer's documents, its three views and its UI callback together. UI commands, canvas
 * input and replayed records end in methods that change one active-document record, point the
 * views at the new document and then report page, rotation and zoom to the UI. Documents made here
 * are owned by one list, while a second list gives the tab order and may also hold documents owned
 * elsewhere. That is why switching and teardown ask who holds a pointer before following it. UI
 * calls are synchronous and often pass addresses of local variables, so the receiver must finish
 * with them before it returns.
 */
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_page_record.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <string>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/dvsrc/qvx_play_sink.h"
#include "documentshare/image/img_codec.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_path.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"

namespace {

// Sent to the UI before a replayed record is applied, not after.
constexpr unsigned int kMsgReplayedPdu = 1540;
// Nothing shown any more (every document cleared, or the last one closed,
// by a jump back before them): the view draws nothing until the next
// replayed record.
constexpr unsigned int kMsgNothingShown = 1541;
constexpr unsigned int kMsgPageChange = 1017;
constexpr unsigned int kMsgRotationStatus = 1006;
constexpr unsigned int kMsgLocalizedTitle = 6043;
// This number and the next go to a document's views through NotifyViews, while the ones above go
// to the UI callback.
constexpr unsigned long kNotifyCmdSet = 10034;
constexpr unsigned long kNotifySwitchDoc = 10300;

// The posted-message queue drains on every firing; the first is now.
constexpr platform::Duration kMessageTimerPeriod = std::chrono::milliseconds(100);
// A firing may come this much early on a wake of the loop that comes anyway.
constexpr platform::Duration kMessageTimerLeeway = std::chrono::milliseconds(50);

// Gives null both for a null pointer and for a document of another class, so one null test at the
// caller covers both cases.
CPDDocument* AsDocument(CPDDoc* doc) { return dynamic_cast<CPDDocument*>(doc); }

}  // namespace

// ---- viewer object ---------------------------------------------------------

CDvApp::CDvApp() : CPDObject(), CPDNodeBase(nullptr) {
  // The views have to exist before MakeBuiltInDocuments runs, because it attaches and binds them
  // through these pointers.
  m_pWbView = std::make_unique<CDvWbView>(this);
  m_pRemoteView = std::make_unique<CDvRemoteView>(*this);
  m_pSortView = std::make_unique<CDvWbSortView>(this);
  // A failed image engine is only logged; construction goes on and the viewer is still made.
  if (InitImageEngine(0) != 0) PDLogInfo(L"InitImageEngine Fail");
  DvSetApp(this);
  m_pStreamingHost = MakeStreamingHost(*this);
  PDSetMediaStreamingHost(m_pStreamingHost.get());

  MakeBuiltInDocuments();
  // The presenter flag of the session-control context is process-wide and
  // starts at 0: it is left as the session set it.
  m_pRemoteView->SetCmdTarget(this);

  // Started last, so that no posted message is handled before the views and built-in documents are
  // in place.
  StartHandleMessageTimer();
  PDLogInfo(L"End CDvApp::CDvApp()");
}

void CDvApp::MakeBuiltInDocuments() {
  m_pInfoDoc = std::make_unique<CPDDocument>(this);
  m_pInfoDoc->SetDocID(kInfoDocID);
  SetActiveDoc(m_pInfoDoc.get());
  // The preset text is the fallback: the lookup leaves it alone when there is no callback or the
  // UI has no translation.
  std::wstring title = L"Info";
  GetLocalizedTabTitle(title, "Info");
  m_pInfoDoc->SetTabTitle(title.c_str());
  // This document gets an id but no title and no views here. SwitchDocument binds the views to it
  // when it is chosen.
  m_pASDoc = std::make_unique<CPDDocument>(this);
  m_pASDoc->SetDocID(kASDocID);

  m_pInfoDoc->AddView(m_pWbView.get());
  m_pInfoDoc->AddView(m_pSortView.get());
  m_pInfoDoc->AddView(m_pRemoteView.get());
  BindViews(m_pInfoDoc.get());
}

// On false, info keeps what the caller had in it. The document, its current page and that page's
// header must all be there.
bool CDvApp::GetCurrentPageInfo(DvCurrentPageInfo& info) const {
  auto* doc = dynamic_cast<CPDDocument*>(GetActiveDocument());
  CPDWbPage* page = doc != nullptr ? doc->GetCurrentPage() : nullptr;
  if (page == nullptr || page->GetPDPageHeader() == nullptr) return false;
  info = {page->GetPageWidth(), page->GetPageHeight(), page->GetPDPageHeader()->GetDocumentRotationDegree()};
  return true;
}

// Views go before the documents they are attached to; the documents before
// the node tree they joined.
CDvApp::~CDvApp() {
  PDLogInfo(L"Begin CDvApp::~CDvApp()");
  // The host is withdrawn only while it is still this viewer's, so one registered since by another
  // viewer stays in place.
  if (PDGetMediaStreamingHost() == m_pStreamingHost.get()) PDSetMediaStreamingHost(nullptr);
  // The print step may still ask the UI: it ends before anything goes.
  EndWithViewer();
  DestroyImageEngine();
  DvDecreaseInstanceNumber();
  // A document added from outside may be gone already; only ours are touched.
  if (IsOwnDoc(Active().document)) UnbindFrom(Active().document);
  // The record is emptied for documents of this viewer, or when no document was set. For one owned
  // elsewhere it is left as it is.
  if (IsOwnDoc(Active().document) || Active().document == nullptr) Active() = ActiveDoc{};
  // The presenter flag is process-wide: a viewer made later (the plug-in
  // made anew) must not find this one's presenter role.
  if (m_bPresenter) CDvSessionCtrlContext::m_bPresenter = 0;
  // From here on CallUi does nothing, so the document teardown below cannot reach the UI through
  // this viewer.
  m_pPlaySink = nullptr;
  m_fnCallback = nullptr;
  m_pQsDoc.reset();
  CleanUpQSDoc();
  m_pInfoDoc.reset();
  m_pASDoc.reset();
  // The built-in documents are already gone by now. This drops the listed ones, freeing those in
  // m_owned and merely forgetting the others.
  ClearAllDocuments();
  Uninitialize();
  // The timer's callback holds a bare pointer to this object, so it has to be cancelled before the
  // views and the object go.
  StopHandleMessageTimer();
  m_pSortView.reset();
  m_pWbView.reset();
  m_pRemoteView.reset();
  PDLogInfo(L"End CDvApp::~CDvApp()");
}

void CDvApp::Uninitialize() {
  // The global pointer may already name a newer viewer, which must not be cleared by the older one
  // going away.
  if (DvGetApp() == this) DvSetApp(nullptr);
}

int CDvApp::GetLocalizedTabTitle(std::wstring& title, const char* key) const {
  if (!HasCallback()) return -1;
  // The UI hands back a wide text it owns until the next call.
  const wchar_t* answer = nullptr;
  // Stays -1 if the UI never writes a result. Only a result of 1 together with a text replaces the
  // title, and the text is copied at once because the pointer is good only until the next call.
  int result = -1;
  CallUi(kMsgLocalizedTitle, 0, 0, &answer, const_cast<char*>(key), &result, nullptr);
  if (result == 1 && answer != nullptr) title = answer;
  return result;
}

void CDvApp::StartHandleMessageTimer() {
  if (m_bMessageTimerStarted) return;
  // The flag means that the timer is wanted, not that it is ticking. It stays set while the timer
  // rests, which is how WakeMessageTimer tells resting from stopped.
  m_bMessageTimerStarted = true;
  ArmMessageTimer(platform::Duration::zero());
}

void CDvApp::StopHandleMessageTimer() {
  m_oMessageTimer.Cancel();
  m_bMessageTimerStarted = false;
}

void CDvApp::ArmMessageTimer(platform::Duration first) {
  // Assigning a new timer replaces the one held before, so there is one timer at a time. The
  // leeway is tied to the timer's id and has to be set again on each arming.
  m_oMessageTimer = platform::ScopedTimer(platform::RunLoop::Current(), first, kMessageTimerPeriod,
                                          [this] { OnHandleMessageTimer(); });
  platform::RunLoop::Current().SetLeeway(m_oMessageTimer.id(), kMessageTimerLeeway);
}

// With the queue empty the timer rests (it would wake the loop ten times
// a second for nothing) until the next message is posted.
void CDvApp::OnHandleMessageTimer() {
  HandlePostMessage();
  // Emptiness is tested after the handling, so messages posted by the handlers themselves keep the
  // timer going.
  if (m_postedMessages.empty()) m_oMessageTimer.Cancel();
}

void CDvApp::WakeMessageTimer() {
  // A message posted at rest waits one period, 100 ms, whereas the very first firing comes at
  // once. An active timer is left alone, so frequent posting does not keep pushing the next firing
  // back.
  if (m_bMessageTimerStarted && !m_oMessageTimer.IsActive()) ArmMessageTimer(kMessageTimerPeriod);
}

// Turns a command set into application type, fit mode and the value sent to the views. Set 5 acts
// just like set 1 and gives 1, 1, 1; for set 2 the fit mode depends on IsRovanta. A number outside
// 1 to 5 returns before anything changes.
void CDvApp::SetCurrentCmdSet(int set) {
  int type = 0, fit = 0, value = 0;
  switch (set) {
    case 1:
    case 5: type = 1, fit = 1, value = 1; break;
    case 2: type = 2, fit = IsRovanta() ? 1 : 2, value = 2; break;
    case 3: type = 3, fit = 2, value = 3; break;
    case 4: type = 4, fit = 1, value = 4; break;
    default: return;
  }
  m_oContext.SetAppType(type);
  m_oContext.SetFitToWindow(fit);
  if (CPDDoc* active = GetActiveDocument())
    active->NotifyViews(nullptr, kNotifyCmdSet, static_cast<unsigned long>(value));
}

// Commands go to the page view first. HandleCommand is called directly only when there is no such
// view.
int CDvApp::OnCommand(int command, unsigned long value) {
  if (m_pWbView == nullptr) return HandleCommand(command, value);
  return m_pWbView->OnCommand(command, value);
}

// What value holds depends on the command: a plain number, a document id, or an address to read or
// write. The answer is 1 even for commands not listed here.
int CDvApp::HandleCommand(int command, unsigned long value) {
  switch (command) {
    case 10102: NewBlankPage(); break;
    case 10109:
      FullScreen(1);
      // Arms one SyncDocument call, which clears the flag again when it uses it.
      m_bSynchronize = true;
      break;
    case 10110:
    case 10320: FullScreen(0); break;
    case 10139: OnUpdatePageLayout(value); break;
    case 10144: OnZoomFitToWindow(1); break;
    case 10145: OnZoomFitToWindow(0); break;
    case 10148: OnZoomFitToWindow(2); break;
    case 10150: ShareWhiteBoard(); break;
    case 10200:
      // Here value is the address of a document. Only a visible one gets a tab.
      if (auto* doc = reinterpret_cast<CPDDocument*>(value); doc != nullptr && doc->IsVisibleDoc()) {
        InsertTabItem(-1, doc->GetTabTitle().c_str(), doc->GetDocID(), 0);
      }
      break;
    case 10307: OnSessionAttach(value); break;
    case 10327: SetCurrentCmdSet(static_cast<int>(value)); break;
    case 10328:
      // Here value is the address of a 32-bit integer that receives the answer; 0 means that
      // nobody wants it.
      if (value != 0) *reinterpret_cast<int32_t*>(value) = m_oContext.GetUpdateSessionCtrlInfo();
      break;
    case 50001: OnComboxAddPage(reinterpret_cast<const void*>(value)); break;
    case 50002: SwitchDocument(value, 1); break;
    case 50003: ClearCurrentDocument(value, 1); break;
    default: break;
  }
  return 1;
}

void CDvApp::OnSize() {
  if (IsSlideSort() != 0) m_pSortView->OnSize();
  CPDDoc* active = GetActiveDocument();
  // Only the Qs document keeps a frame size of its own, so it is told the new one before the
  // layout command below runs for whichever document is active.
  if (active != nullptr && active == m_pQsDoc.get()) {
    Rect r{};
    if (GetWbViewRect(r)) {
      tagPDRect frame{r.left, r.top, r.right, r.bottom};
      m_pQsDoc->QsSetFrameSize(&frame);
    }
  }
  OnCommand(10139, active != nullptr ? active->GetDocID() : 0);
}

// ---- the module-to-UI callback -----------------------------------------------

bool CDvApp::CallUi(unsigned int id, long value1, long value2, void* p1, void* p2, void* result, void* p3) const {
  // The return value only says that a callback was set, not that the UI knew the message. Callers
  // therefore preset their output variables, and those presets are the answers without a UI.
  if (!m_fnCallback) return false;
  m_fnCallback(id, value1, value2, p1, p2, result, p3);
  return true;
}

int CDvApp::SendUiMessage(int code, long value1, long value2, void* data) {
  int result = 0;
  // The code is translated by DvUiMessageId first, whereas CallUi takes ids that are already
  // final. Without a callback the result is 0.
  CallUi(DvUiMessageId(code), value1, value2, data, nullptr, &result, nullptr);
  return result;
}

void CDvApp::SetFocusToTativeFrame() {
  CallUi(6001, 0, 0, nullptr, nullptr, nullptr, nullptr);
  CallUi(6013, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// ---- recorded playback ---------------------------------------------------------

bool CDvApp::QVX2_Initialize(void* playSink) {
  if (playSink == nullptr) return false;
  // The cast from void does no adjustment, so the caller must pass the address of the IQVXPlaySink
  // part itself, not that of a derived object which may start elsewhere.
  m_pPlaySink = static_cast<IQVXPlaySink*>(playSink);
  // Playing mode, the cleared presenter role and online mode are set before the sink is attached,
  // since attaching may already call back into the viewer.
  m_pRemoteView->QvxSetPlayingMode(1);
  m_oContext.SetPresenter(0);
  m_oContext.SetOnlineWorkMode(1);
  // The sink asks QVX_OnInitArm from inside; playing mode is on by then.
  m_pPlaySink->AttachDocView(*this);
  return true;
}

bool CDvApp::QVX_OnInitArm(IArmNodeController* engine) { return m_pRemoteView->QVX_InitArm(engine) != 0; }

int CDvApp::QVX_OnDataIndication(unsigned short priority, unsigned char* bytes, unsigned long length,
                                 unsigned long sender) {
  CallUi(kMsgReplayedPdu, 0, 0, nullptr, nullptr, nullptr, nullptr);
  const int result = m_pRemoteView->DataIndication(static_cast<short>(priority), bytes, length, sender);
  // A record that was no animation event of a page shown dates nothing
  // after it.
  if (const std::optional<unsigned long> dated = std::exchange(m_datedAnimDoc, std::nullopt)) {
    if (CPDDocument* doc = GetDocByDocID(*dated)) doc->DropAnimEventDate();
  }
  return result;
}

bool CDvApp::QVX_IsDocExist(unsigned long docId) { return GetDocByDocID(docId) != nullptr; }

unsigned long CDvApp::QVX_UnreadObjects(unsigned long docId) {
  const CPDDocument* doc = GetDocByDocID(docId);
  return doc != nullptr ? doc->UnreadObjects() : 0;
}

bool CDvApp::QVX_IsPageExist(unsigned long docId, int page) {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr) return false;
  const unsigned long count = doc->GetPageCount();
  // The count is unsigned, so an answer of -1 arrives as the largest value and has to be caught by
  // name. Without this test it would pass for a huge page count.
  if (count == 0 || count == static_cast<unsigned long>(-1)) return false;
  return doc->GetPageOffset(page) != -1;
}

bool CDvApp::QVX_IsPageReady(unsigned long docId, int page) {
  CPDDocument* doc = GetDocByDocID(docId);
  return doc != nullptr && doc->GetPageOffset(page) != -1;
}

bool CDvApp::QVX_IsHMFObjectExist(unsigned long docId, unsigned long pageId, unsigned long objectId) {
  // Documents join the process-wide root of the object tree when they are
  // made; the object is looked up from there.
  CPDNodeBase* root = PDGetRootNode();
  // Without a process-wide root the search starts at the viewer, which is a node itself.
  if (root == nullptr) root = this;
  CPDNodePath path;
  // The path runs from the outside in: document, then page, then object. Another order would look
  // for the ids on the wrong levels.
  path.Push(docId);
  path.Push(pageId);
  path.Push(objectId);
  return root->GetNodeByPath(path) != nullptr;
}

bool CDvApp::QVX_SwitchDocument(unsigned long docId, unsigned char flag) {
  SwitchDocument(docId, flag);
  return true;
}

bool CDvApp::QVX_ChangeCurrentPage(unsigned long docId, int page, unsigned char flag) {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr) return false;
  doc->ChangeCurrentPage(page, flag);
  return true;
}

// Turns are shown by the page view of the active document.
bool CDvApp::QVX_DatePageTurn(unsigned long docId, unsigned long agoMs) {
  CPDDocument* doc = GetDocByDocID(docId);
  CDvWbView* view = GetWbView();
  // The page view can date a turn only for the document it is showing. In other cases the caller
  // gets false and nothing is dated.
  if (doc == nullptr || view == nullptr || doc->GetCurrentView() != view) return false;
  view->DateSwitch(std::chrono::milliseconds(agoMs));
  return true;
}

bool CDvApp::QVX_DateAnimEvent(unsigned long docId, unsigned long agoMs) {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr) return false;
  doc->DateNextAnimEvent(agoMs);
  // Remembered so that QVX_OnDataIndication can drop the date after the next record if that record
  // did not use it.
  m_datedAnimDoc = docId;
  return true;
}

bool CDvApp::QVX_HoldPageForTurn(unsigned long docId) {
  CPDDocument* doc = GetDocByDocID(docId);
  CDvWbView* view = GetWbView();
  return doc != nullptr && view != nullptr && doc->GetCurrentView() == view && view->HoldPageForSwitch();
}

unsigned long CDvApp::QVX_GetActiveDocID() {
  CPDDoc* active = GetActiveDocument();
  // No active document is 0xFFFFFFFF here, while GetCurrentDocID answers 0 for the same state.
  return active != nullptr ? active->GetDocID() : 0xFFFFFFFFul;
}

int CDvApp::QVX_GetCurrentPagePos(unsigned long docId) {
  CPDDocument* doc = GetDocByDocID(docId);
  return doc != nullptr ? doc->GetCurrentPagePos() : -1;
}

bool CDvApp::QVX_ClearAllAnimatingItems(unsigned long docId, int page) {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr) return false;
  doc->ClearAllAnimatingItems(static_cast<unsigned long>(page));
  return true;
}

bool CDvApp::QVX_ClearAllAnnotations(unsigned long docId, int page) {
  CPDDocument* doc = GetDocByDocID(docId);
  return doc != nullptr && doc->ClearAllAnnotations(page);
}

bool CDvApp::QVX_ClearAllDocuments() {
  // Forgotten without deactivating its page: it may be about to go.
  Active() = ActiveDoc{};
  // This empties the document list only. The Info document is not in it, so it can be made active
  // right after.
  ClearAllDocuments();
  SetActiveDoc(m_pInfoDoc.get());
  SetCurrentDocument(m_pInfoDoc.get());
  CPDComm::ResetSpareGlobalID();
  CallUi(kMsgNothingShown, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return true;
}

bool CDvApp::QVX_CloseDocument(unsigned long docId) {
  // The 0 means that the views are not sent the closing notice: a jump in a recording is no action
  // of the local user.
  ClearCurrentDocument(docId, 0);
  if (IsInfoDoc()) CallUi(kMsgNothingShown, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return true;
}

bool CDvApp::QVX_SetZoom(unsigned long docId, int fitMode) {
  if (CPDDocument* doc = GetDocByDocID(docId)) doc->GetZoomContext().SetFitToWindow(fitMode);
  return true;
}

void* CDvApp::QVX_GetNodeByPath(void*) { return nullptr; }

int CDvApp::QVX_GetActivePageID(unsigned long docId) { return QVX_GetCurrentPagePos(docId); }

int CDvApp::QVX_EnableQuickStar(unsigned char enable) {
  CPDDocument* qs = GetDocByDocID(kQsDocID);
  if (qs == nullptr) return 0;
  // A flag property is on for any non-null value: off is a null value, not
  // the address of a 0 byte.
  qs->QsSetProperty(0, nullptr, PDQS_ENABLED, enable != 0 ? &enable : nullptr);
  return 1;
}

int CDvApp::QVX_GenPDU(CPDMemArchive& out, unsigned char* bytes, unsigned long length, unsigned short* param,
                       unsigned long type) {
  // Another type counts as done: 1 comes back and out is not written. For type 3 the answer is 0
  // on null input, on bytes that do not read or on a failed write, and 1 once the changed PDU is
  // in out.
  if (type != 3) return 1;
  if (bytes == nullptr || param == nullptr) return 0;
  CPDPagePDU pdu;
  CPDMemArchive in(bytes, length, 0);
  // A recorded PDU that does not read is not re-issued: a default page PDU
  // with the new parameter would change another page.
  if (!pdu.SerializeFromArchive(in)) return 0;
  pdu.SetParam(*param);
  return pdu.SerializeToArchive(out, nullptr, 3) ? 1 : 0;
}

int CDvApp::QvxConfigure(unsigned long a, unsigned long b, long c, long d, unsigned long e, wchar_t* text) {
  return m_pRemoteView->QvxConfigure(a, b, c, d, e, text);
}

int CDvApp::QvxDoCommand(unsigned long status, unsigned long a, unsigned long b) {
  return m_pRemoteView->QvxDoCommand(status, a, b);
}

// ---- documents and switching --------------------------------------------------

void CDvApp::SetActiveDoc(CPDDoc* doc) {
  PDLogInfo(L"CDvApp::SetActiveDoc, docid = %d ", doc != nullptr ? static_cast<int>(doc->GetDocID()) : 0);
  // A disabled document is refused before anything changes, so the former one stays active. A null
  // document passes and leaves nothing active.
  if (doc != nullptr && !doc->IsEnableDoc()) return;
  // Drawing stays off until the new record is in place, so the page view does not paint between
  // the two documents. Each path below this line has to reach EnableDraw.
  if (m_pWbView != nullptr) m_pWbView->DisableDraw();
  // Only a document the viewer still holds: one dropped from outside may be gone.
  CPDDoc* before = Active().document;
  // The order of these tests matters. The first two only compare addresses and may be asked about
  // a document that is gone, while IsInfoDoc calls into it and so comes last.
  if (before != nullptr && (IsOwnDoc(before) || GetDocumentPosition(before) >= 0) && !IsInfoDoc(before)) {
    if (CPDDocument* previous = AsDocument(before)) previous->OnPageInactive(previous->GetFocusPage());
  }
  // The new record is filled completely and then assigned in one go, so the versions and the
  // pointer in it belong to the same document.
  ActiveDoc next;
  if (doc != nullptr) {
    next.present = true;
    next.originalVersion = doc->GetOriginalDocVersion();
    next.headerVersion = doc->GetVersion();
    next.document = doc;
  }
  Active() = next;
  if (CPDDocument* shown = AsDocument(doc); shown != nullptr && !IsQsDoc(shown)) shown->OnPageActive();
  if (m_pWbView != nullptr) m_pWbView->EnableDraw();
}

void CDvApp::BindViews(CPDDoc* doc) {
  // Sets which document each view shows. It does not enter the views in the document's own view
  // list; AttachViews does that, and a document needs both to be shown and to send notices.
  m_pWbView->SetMasterDoc(doc);
  m_pSortView->SetMasterDoc(doc);
  m_pRemoteView->SetMasterDoc(doc);
}

bool CDvApp::IsSpecialDoc(const CPDDoc* doc) const {
  return doc != nullptr && (doc == m_pInfoDoc.get() || doc == m_pASDoc.get());
}

void CDvApp::SetCurrentDocument(CPDDoc* doc) {
  if (doc == nullptr) return;
  // Worked out before SetActiveDoc, because afterwards the document being left could no longer be
  // asked for. Either side being special skips the thumbnail update.
  const bool special = IsSpecialDoc(doc) || IsSpecialDoc(GetActiveDocument());
  BindViews(doc);
  SetActiveDoc(doc);
  m_pWbView->InvalidateSnapShot();
  m_pWbView->InvalidateClient();
  if (!special && IsSortVisible()) {
    // The focus position can be negative. Without the clamp, -1 would turn into 4294967295 in the
    // unsigned conversion.
    if (CPDDocument* d = AsDocument(doc))
      m_pSortView->SetCurrentPage(static_cast<uint32_t>(std::max(0, d->GetFocusPagePos())));
  }
  ResetComboxContent();
  SendRotationStatus();
  SendPageChange();
}

void CDvApp::SendRotationStatus() {
  if (!HasCallback()) return;
  CallUi(kMsgRotationStatus, GetDocRotationStatus() ? 1 : 0, 0, nullptr, nullptr, nullptr, nullptr);
}

void CDvApp::SendPageChange() {
  CPDDoc* active = GetActiveDocument();
  if (active == nullptr) return;
  // The record lives on this stack and only its address goes to the UI, which therefore has to
  // copy what it needs during the call.
  tagDvDocPageRecord record{};
  record.dwDocID = static_cast<uint32_t>(active->GetDocID());
  CPDDocument* doc = AsDocument(active);
  const int focus = doc != nullptr ? doc->GetFocusPagePos() : 0;
  record.wPage = static_cast<uint16_t>(focus);
  if (IsSpecialDoc(active) || active == m_pQsDoc.get()) {
    record.dwPercent = 100;
  } else if (doc != nullptr) {
    const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(focus);
    // Each download level counts 25 percent and levels above 4 are cut: level 3 gives 75, level 6
    // gives 100. A page without an offset entry reports 0.
    record.dwPercent = item != nullptr ? 25u * std::min<uint32_t>(item->wDownloadLevel, 4) : 0;
  }
  NotifyChangeDocPage(0, &record);
}

void CDvApp::NotifyChangeDocPage(int, const void* record) {
  CallUi(kMsgPageChange, static_cast<long>(m_pRemoteView->GetNodeID()), reinterpret_cast<long>(record), nullptr,
         nullptr, nullptr, nullptr);
}

void CDvApp::SwitchDocument(unsigned long docId, int replayStep) {
  CallUi(6036, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (docId == kInfoDocID && GetCurrentToolType() == 2) m_pWbView->HandleLaserPointer(-1, -1);
  // Read before the switch, since the branches below use it to decide whether the views pass the
  // switch on.
  const bool presenting = m_pInfoDoc != nullptr && m_pInfoDoc->IsPresenter();
  CPDDoc* active = GetActiveDocument();
  // The document is already shown, so nothing is bound or activated again and only the rotation
  // status is repeated.
  if (active != nullptr && active->GetDocID() == docId) {
    SendRotationStatus();
    return;
  }
  if (active != nullptr && active == m_pQsDoc.get()) SendUiMessage(65281, 0, 0, nullptr);

  if (m_pInfoDoc != nullptr && docId == kInfoDocID) {
    BindViews(m_pInfoDoc.get());
    SetActiveDoc(m_pInfoDoc.get());
    SendRotationStatus();
    ResetComboxContent();
  } else if (m_pASDoc != nullptr && docId == kASDocID) {
    BindViews(m_pASDoc.get());
    SetActiveDoc(m_pASDoc.get());
    if (presenting) m_pASDoc->NotifyViews(nullptr, kNotifySwitchDoc, docId);
    SendRotationStatus();
    ResetComboxContent();
  } else if (m_pQsDoc != nullptr && docId == kQsDocID) {
    // Preset to refuse: without a callback, or if the UI writes nothing, the Qs document is not
    // shown and the active one stays.
    int32_t allowed = 0;
    CallUi(1504, 0, 0, &allowed, nullptr, nullptr, nullptr);
    if (allowed == 0) return;
    if (CPDDocument* a = AsDocument(active)) a->ClearUpCacheData();
    SetActiveDoc(m_pQsDoc.get());
    BindViews(m_pQsDoc.get());
    // A pair of document id and fit mode, passed by address. Command 10138 has to read it before
    // returning, as the array ends with this block.
    uint32_t zoom[2] = {static_cast<uint32_t>(docId), 2};
    OnCommand(10138, reinterpret_cast<unsigned long>(zoom));
    ResetComboxContent();
  } else if (CPDDocument* doc = GetDocumentFromDocID(docId)) {
    BindViews(doc);
    m_pWbView->InvalidateSnapShot();
    SetActiveDoc(doc);
    if (replayStep != 0) doc->HandleAnimatingStep(doc->GetCurrentPagePos());
    // A presenter's page position goes to the views on each switch to an ordinary document, but
    // the switch notice itself goes out here only while the recorder runs.
    if (presenting) {
      if (m_pRemoteView->GetQVXRecorder()->IsRecording()) doc->NotifyViews(nullptr, kNotifySwitchDoc, docId);
      doc->NotifyViews(nullptr, 10001, static_cast<unsigned long>(std::max(0, doc->GetCurrentPagePos())));
    }
    uint32_t zoom[2] = {static_cast<uint32_t>(docId), static_cast<uint32_t>(doc->GetZoomContext().GetFitToWindow())};
    OnCommand(10138, reinterpret_cast<unsigned long>(zoom));
    m_pWbView->InvalidateClient();
    ResetComboxContent();
    m_pSortView->SetCurrentPage(static_cast<uint32_t>(std::max(0, doc->GetFocusPagePos())));
  }
  SendPageChange();
  if (HasCallback()) {
    SendRotationStatus();
    NotifyUIZoomChange(static_cast<int>(DvGetZoomFactor() * 100));
  }
}

int CDvApp::ClearCurrentDocument(unsigned long docId, int notifySession) {
  PDLogInfo(L"CDvApp::ClearCurrentDocument,dwDocID=%d", static_cast<int>(docId));
  CPDDoc* active = GetActiveDocument();
  // Id 0 stands for the active document. The Info document and its companion cannot be closed, so
  // they and unknown ids give 0.
  CPDDocument* doc = docId == 0 ? AsDocument(active) : GetDocByDocID(docId);
  if (doc == nullptr || doc == m_pInfoDoc.get() || doc == m_pASDoc.get()) return 0;
  const bool shown = doc == active;
  // A document still being opened is not freed under its importer. It is only marked for deletion,
  // and the 0 tells the caller that it still exists.
  if (doc == m_pImporting && GetOpeningDocStatus() != 0) {
    SetDeleteDocStatus(1);
    return 0;
  }
  if (doc == m_pQsDoc.get()) {
    doc->VisibleDoc(0);
    if (shown) UnbindFrom(doc);
    // Moved aside and not freed yet, so the object outlives the UI calls and the switch to Info
    // below. CleanUpQSDoc frees it at the end.
    m_retiredQsDocs.push_back(std::move(m_pQsDoc));
    CallUi(1010, static_cast<long>(kQsDocID), 0, nullptr, nullptr, nullptr, nullptr);
    CallUi(1505, static_cast<long>(kQsDocID), 0, nullptr, nullptr, nullptr, nullptr);
    if (shown) SetCurrentDocument(m_pInfoDoc.get());
    CleanUpQSDoc();
    return 1;
  }
  if (doc->GetAppType() == 3) CallUi(1521, static_cast<long>(doc->GetDocID()), 0, nullptr, nullptr, nullptr, nullptr);
  // Taken before the removal, because the position decides which neighbour is shown next.
  const int index = GetDocumentPosition(doc);
  if (index < 0) return 0;
  doc->SetInClearCourse(1);
  if (notifySession != 0) doc->NotifyViews(nullptr, 10301, doc->GetDocID());
  if (shown) {
    // With the record emptied, the SetCurrentDocument calls below find no former document and do
    // not run page deactivation on the one being closed.
    Active() = ActiveDoc{};
    if (doc->IsImporting()) doc->EndImportFile();
  }
  doc->ClearAllCommSharedData();
  // Counted while the document is still in the list; after RemoveDocument the size would be one
  // less.
  const bool onlyOne = m_documents.size() == 1;
  if (onlyOne && shown) {
    if (m_pInfoDoc == nullptr) {
      m_pInfoDoc = std::make_unique<CPDDocument>(this);
      m_pInfoDoc->SetDocID(kInfoDocID);
      SetActiveDoc(m_pInfoDoc.get());
    }
    UnbindFrom(doc);
    AttachViews(m_pInfoDoc.get());
    // For the last listed document the Info document takes over before the old one is freed, so
    // the views always have a document to show.
    SetCurrentDocument(m_pInfoDoc.get());
    if (IsPresenter()) m_pInfoDoc->NotifyViews(nullptr, kNotifySwitchDoc, kInfoDocID);
  }
  if (m_pAdvanceDoc == doc || m_pAdvanceDoc == nullptr) m_pAdvanceDoc = nullptr;
  CallUi(1010, static_cast<long>(doc->GetDocID()), 0, nullptr, nullptr, nullptr, nullptr);
  if (m_pImporting == doc) m_pImporting = nullptr;
  // The order is fixed: the views let go, the tab list forgets the document, and then erasing it
  // from m_owned destroys it. From there on doc must not be followed. A document owned elsewhere
  // is not in m_owned and survives.
  UnbindFrom(doc);
  RemoveDocument(doc);
  std::erase_if(m_owned, [doc](const std::unique_ptr<CPDDocument>& d) { return d.get() == doc; });

  if (shown && !(onlyOne)) {
    // The document now at the removed place, else the one before it.
    CPDDoc* next = m_pInfoDoc.get();
    if (!m_documents.empty() && IsPresenter()) {
      // Closing B in A, B, C had index 1 and now finds C there. Closing C had index 2, which is
      // cut to 1 and gives B. Without the presenter role the Info document is shown instead.
      next = m_documents[std::min<size_t>(static_cast<size_t>(index), m_documents.size() - 1)];
    }
    AttachViews(next);
    SetCurrentDocument(next);
  }
  m_pWbView->InvalidateSnapShot();
  return 1;
}

// The views leave a document that goes away, so that none keeps reaching it.
void CDvApp::UnbindFrom(CPDDoc* doc) {
  if (doc == nullptr) return;
  doc->RemoveView(m_pWbView.get());
  doc->RemoveView(m_pSortView.get());
  doc->RemoveView(m_pRemoteView.get());
}

void CDvApp::AttachViews(CPDDoc* doc) {
  if (doc == nullptr) return;
  doc->AddView(m_pSortView.get());
  doc->AddView(m_pWbView.get());
  doc->AddView(m_pRemoteView.get());
}

int CDvApp::SetCurrentTab(long tab) {
  if (m_oContext.GetOnlineWorkMode() == 0) return 1;
  CPDDocument* doc = nullptr;
  if (tab == 0 && m_pInfoDoc != nullptr) {
    doc = m_pInfoDoc.get();
  } else if (tab == 1 && m_pQsDoc != nullptr) {
    doc = m_pQsDoc.get();
  } else {
    // Each built-in document that exists takes one tab before the listed ones. With Info and the
    // AS document but no Qs document, tab 2 becomes index 0, the first listed document, and tab 1
    // becomes -1 and selects nothing.
    long index = tab;
    for (const CPDDocument* builtIn : {m_pInfoDoc.get(), m_pQsDoc.get(), m_pASDoc.get()}) {
      if (builtIn != nullptr) --index;
    }
    if (index >= 0 && static_cast<size_t>(index) < m_documents.size()) doc = m_documents[static_cast<size_t>(index)];
  }
  if (doc != nullptr) {
    SwitchDocument(doc->GetDocID(), 0);
    // Switching changes the document shown; this second call asks the UI to follow with its tab.
    SetCurrentDocumentByDocID(doc->GetDocID());
  }
  return 1;
}

CPDDocument* CDvApp::GetDocByJobID(unsigned long job) const {
  // The Qs document is not searched. A job of 0 matches the first document without a job, since 0
  // is what ResetJobID leaves behind.
  for (CPDDocument* doc : {m_pInfoDoc.get(), m_pASDoc.get()}) {
    if (doc != nullptr && doc->GetJobID() == job) return doc;
  }
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetJobID() == job) return doc;
  }
  return nullptr;
}

void CDvApp::ResetJobID(unsigned long job) {
  if (CPDDocument* doc = GetDocByJobID(job)) doc->SetJobID(0);
}

int CDvApp::AsyncSwitchPage(CPDDocument* doc, long page) {
  if (doc == nullptr) return 0;
  if (CPDView* view = doc->GetCurrentView()) {
    // Page -1 is no position but a request of its own: it goes out as viewer command 10108, while
    // a real position goes to the document's current view.
    if (page == -1) {
      OnCommand(10108, 0);
    } else {
      view->OnCommand(10201, static_cast<unsigned long>(page));
    }
  }
  return 1;
}

int CDvApp::AsyncPreviousPage(CPDDocument* doc) {
  if (doc == nullptr) return 0;
  // Only the page view can give its position, so with another kind of view nothing is sent, though
  // the answer is still 1.
  if (auto* view = dynamic_cast<CDvWbView*>(doc->GetCurrentView())) {
    OnCommand(10106, static_cast<unsigned long>(view->GetViewPagePos()));
  }
  return 1;
}

int CDvApp::AsyncNextPage(CPDDocument* doc) {
  PDLogInfo(L"CDvApp::AsyncNextPage.......");
  if (doc == nullptr) return 0;
  if (doc->GetCurrentView() != nullptr) OnCommand(10105, 0);
  return 1;
}

void CDvApp::ShareWhiteBoard() {
  PDLogInfo(L"ShareWhiteBoard Begin");
  SetCurrentCmdSet(2);
  // Created inactive, because it has no final id yet and SwitchDocument below is meant to activate
  // it. Activating it here would make that call return early as already shown.
  CPDDocument* doc = CreateDocument(0, false);
  if (doc == nullptr) {
    PDLogInfo(L"ShareWhiteBoard End");
    return;
  }
  // Replaces the type 2 that CreateDocument copied from the context, which SetCurrentCmdSet had
  // just set.
  doc->OnSetAppType(3);
  const unsigned long node = m_pRemoteView->GetNodeID();
  const unsigned long id = doc->FormDocID(node);
  PDLogInfo(L"pView->GetNodeID()=%d, dwDocID = %d", static_cast<int>(node), static_cast<int>(id));
  // The id has to be in place before the switch, which finds the document by it. It is formed from
  // the remote view's node id.
  doc->SetDocID(id);
  std::wstring title = L"Whiteboard";
  GetLocalizedTabTitle(title, "Whiteboard");
  doc->SetTabTitle(title.c_str());
  doc->OnCommand(10101, id);
  if (doc->NewPage() != nullptr) doc->SaveImportingPage();
  doc->SetModifiedFlag(1);
  SwitchDocument(id, 0);
  NotifyPageAdded(*doc);
  SetFocusToTativeFrame();
  PDLogInfo(L"ShareWhiteBoard End");
}

void CDvApp::NewBlankPage() {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  // Pages are added to ordinary documents only. From a built-in document, or with none active, the
  // request opens a new whiteboard instead.
  if (doc == nullptr || IsInfoDoc(doc) || IsQsDoc(doc) || doc == m_pASDoc.get()) {
    ShareWhiteBoard();
    return;
  }
  // Read before NewPage, which may change what counts as the current page; the test against page
  // below covers the case where both are the same.
  CPDWbPage* current = doc->GetCurrentPage();
  CPDWbPage* page = doc->NewPage();
  if (page == nullptr) return;
  // An embedded-object page (1 x 1) lends its size to nobody.
  if (doc->GetPageCount() > 1 && current != nullptr && current != page && current->GetPageWidth() != 1 &&
      current->GetPageHeight() != 1 && page->GetPDPageHeader() != nullptr && current->GetPDPageHeader() != nullptr) {
    page->GetPDPageHeader()->SetPageFrame(current->GetPDPageHeader()->GetPageFrame());
  }
  doc->SaveImportingPage();
  doc->SetModifiedFlag(1);
  NotifyPageAdded(*doc);
}

// The document's views learn the new last page, and the focus moves there.
void CDvApp::NotifyPageAdded(CPDDocument& doc) {
  // Document id and zero-based index of the last page, so three pages give 2. The views get the
  // address of this local array and have to read it during the notice.
  const uint32_t record[2] = {static_cast<uint32_t>(doc.GetDocID()), static_cast<uint32_t>(doc.GetPageCount() - 1)};
  doc.NotifyViews(nullptr, 10014, reinterpret_cast<unsigned long>(record));
  doc.ChangeFocusPage(static_cast<int>(doc.GetPageCount()) - 1);
}

int CDvApp::ClearAllDocuments() {
  while (!m_documents.empty()) {
    CPDDocument* doc = m_documents.front();
    // The entry leaves the list before ownership is looked at, so the loop also moves on, and
    // ends, for documents that are skipped.
    m_documents.erase(m_documents.begin());
    // A document added from outside stays its owner's, untouched.
    if (!IsOwnDoc(doc)) continue;
    // The active record and the views let go first, because the erase from m_owned destroys the
    // document.
    if (Active().document == doc) Active() = ActiveDoc{};
    UnbindFrom(doc);
    std::erase_if(m_owned, [doc](const std::unique_ptr<CPDDocument>& d) { return d.get() == doc; });
  }
  return 1;
}

// Compares addresses and never follows doc, so it can be asked about a pointer whose document may
// be gone.
bool CDvApp::IsOwnDoc(const CPDDoc* doc) const {
  if (doc == nullptr) return false;
  if (doc == m_pInfoDoc.get() || doc == m_pASDoc.get() || doc == m_pQsDoc.get()) return true;
  return std::any_of(m_owned.begin(), m_owned.end(),
                     [doc](const std::unique_ptr<CPDDocument>& d) { return d.get() == doc; });
}

unsigned long CDvApp::GetCurrentDocID() const {
  CPDDoc* active = GetActiveDocument();
  return active != nullptr ? active->GetDocID() : 0;
}

CPDDocument* CDvApp::CreateDocument(unsigned char openedByPanelist, bool makeActive) {
  auto doc = std::make_unique<CPDDocument>(this);
  PDLogInfo(L"m_dvAppContext.GetAppType()= %d", m_oContext.GetAppType());
  doc->OnSetAppType(m_oContext.GetAppType());
  CPDDocument* made = doc.get();
  // Ownership moves to m_owned, while m_documents gets the bare pointer. The document itself does
  // not move when either list grows, so made stays good.
  m_owned.push_back(std::move(doc));
  AddDocument(made);
  made->SetModifiedFlag(1);
  made->SetCurrentPagePos(0);
  AttachViews(made);
  PDLogInfo(L"bOpenByPanelist = %d, pDoc id = %d", openedByPanelist, static_cast<int>(made->GetDocID()));
  if (openedByPanelist != 0) made->SetOpenedByPanelist(1);
  if (makeActive) {
    BindViews(made);
    SetActiveDoc(made);
  }
  return made;
}

int CDvApp::SetCurrentDocumentByDocID(unsigned long docId) {
  if (GetDocByDocID(docId) == nullptr) return 0;
  // Through the viewer's own callback, mapped as the global sender maps it.
  return SendUiMessage(3, static_cast<long>(docId), 0, nullptr);
}

// Built-in documents come first, so a listed document with the same id would not be reached.
CPDDocument* CDvApp::GetDocByDocID(unsigned long docId) const {
  for (CPDDocument* doc : {m_pInfoDoc.get(), m_pASDoc.get(), m_pQsDoc.get()}) {
    if (doc != nullptr && doc->GetDocID() == docId) return doc;
  }
  return GetDocumentFromDocID(docId);
}

CPDDocument* CDvApp::GetDocumentFromDocID(unsigned long docId) const {
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetDocID() == docId) return doc;
  }
  // The Qs document is not in the list, so it is matched by its reserved id once the listed ones
  // have failed.
  if (m_pQsDoc != nullptr && docId == kQsDocID) return m_pQsDoc.get();
  return nullptr;
}

unsigned long CDvApp::GetItemData(unsigned short index) const {
  CPDDocument* doc = GetDocumentAt(index);
  return doc != nullptr ? doc->GetDocID() : 0;
}

std::wstring CDvApp::GetItemTextByData(unsigned long docId) const {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr) return std::wstring();
  return doc->GetTabTitle();
}

bool CDvApp::IsInfoDoc(const CPDDoc* doc) const {
  // Goes by the id and not by the address as IsSpecialDoc does. The document is called here, so
  // the pointer has to be alive.
  return doc != nullptr && const_cast<CPDDoc*>(doc)->GetDocID() == kInfoDocID;
}

bool CDvApp::IsQsDoc(const CPDDoc* doc) const {
  return doc != nullptr && const_cast<CPDDoc*>(doc)->GetDocID() == kQsDocID;
}

int CDvApp::GetDocumentPosition(const CPDDoc* doc) const {
  for (size_t i = 0; i < m_documents.size(); ++i) {
    if (static_cast<const CPDDoc*>(m_documents[i]) == doc) return static_cast<int>(i);
  }
  return -1;
}

void CDvApp::SetAdvanceDocByID(unsigned long docId) { m_pAdvanceDoc = GetDocByDocID(docId); }

void CDvApp::CleanUpQSDoc() { m_retiredQsDocs.clear(); }

void CDvApp::InitializeDocFace(CPDDoc* doc, long position) {
  if (!m_bPractice || position < 0) return;
  // In practice mode a document placed before m_nLastDocIndex is enabled for others and disabled
  // for panelists, and one from that index on is shown to panelists and hidden from others. With
  // the index at 2, positions 0 and 1 take the first rule and position 2 the second.
  const int changed = position < m_nLastDocIndex ? EnableDoc(doc, m_bPanelist ? 0 : 1)
                                                 : VisibleDoc(doc, m_bPanelist ? 1 : 0);
  if (changed != 0) UpdateView();
}

int CDvApp::AddDocument(CPDDocument* doc) {
  if (doc == nullptr || std::find(m_documents.begin(), m_documents.end(), doc) != m_documents.end()) return 0;
  // Called before the push, when the size equals the position the document is about to get.
  InitializeDocFace(doc, static_cast<long>(m_documents.size()));
  m_documents.push_back(doc);
  RenameTabtitlefromStack(*doc);
  return 1;
}

void CDvApp::RemoveDocument(CPDDocument* doc) {
  // The active record must not keep a document that left the list. Nothing is freed here; that is
  // up to whoever owns the document.
  if (Active().document == doc && doc != nullptr) Active() = ActiveDoc{};
  std::erase(m_documents, doc);
}

int CDvApp::SyncDocument(unsigned long docId) {
  // Works once per arming by command 10109. Further calls return 0 until full screen is requested
  // that way again.
  if (!m_bSynchronize) return 0;
  m_bSynchronize = false;
  if (CPDDoc* active = GetActiveDocument()) active->NotifyViews(nullptr, kNotifySwitchDoc, docId);
  return 1;
}

// ---- view geometry, zoom and the UI wrappers -------------------------------------

long CDvApp::GetZoomFactor() {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  if (doc == nullptr) return 0;
  if (CPDWbPage* page = doc->GetFocusPage()) {
    // A page of 1 by 1 holds an embedded object and has no scale of its own, so it reports the
    // fixed value for 100 percent.
    if (static_cast<uint16_t>(page->GetPageWidth()) == 1 && static_cast<uint16_t>(page->GetPageHeight()) == 1) {
      return 10000;
    }
  }
  const int fit = doc->GetZoomContext().GetFitToWindow();
  // The answer has two meanings: 1 and 2 are fit modes, other values are the scale times 10000, so
  // a factor of 1.5 gives 15000. GetRealZoomFactor leaves the fit modes out.
  if (fit == 1 || fit == 2) return fit;
  return static_cast<long>(DvGetZoomFactor() * 10000);
}

long CDvApp::GetRealZoomFactor() const { return static_cast<long>(DvGetZoomFactor() * 10000); }

void CDvApp::SetZoom(int, int zoom) {
  CPDDoc* active = GetActiveDocument();
  if (active == nullptr || IsInfoDoc(active)) return;
  // Reads the same double meaning on the way in: 1 and 2 choose a fit command, and other numbers
  // are passed on as a scale.
  if (zoom == 1 || zoom == 2) {
    m_pWbView->OnCommand(zoom == 1 ? 10144 : 10148, 0);
    return;
  }
  m_pWbView->OnCommand(10153, static_cast<unsigned long>(zoom));
}

void CDvApp::SetFit(long fit) {
  if (CPDDocument* doc = AsDocument(GetActiveDocument())) doc->GetZoomContext().SetFitToWindow(static_cast<int>(fit));
  // The context gets the fit mode even when no document is active, whereas the document's own zoom
  // needs one.
  m_oContext.SetFitToWindow(static_cast<int>(fit));
}

long CDvApp::GetCurDocPageZoomFactor() {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  // No document answers 1 and a page without zoom context answers 100. Otherwise the factor
  // becomes a percentage, so 1.25 gives 125.
  if (doc == nullptr) return 1;
  CPDZoomContext* zoom = doc->GetFocusPageZoomContext(doc->GetCurrentPagePos());
  return zoom != nullptr ? static_cast<long>(zoom->GetZoomFactor() * 100) : 100;
}

void CDvApp::ZoomCurDocPage(long percent) {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  if (doc == nullptr || doc->GetCurrentPagePos() < 0) return;
  doc->ChangeFocusPageZoom(doc->GetCurrentPagePos(), static_cast<double>(percent) / 100.0);
}

void CDvApp::SelectViewMode(long, int mode, long) {
  if (mode != 0) {
    // Asking for the state already in force does nothing, so the command is sent only on a real
    // change.
    if (m_bFullScreen) return;
    m_bFullScreen = true;
    m_pWbView->HandleCommand(10109, 0);
  } else {
    if (!m_bFullScreen) return;
    m_bFullScreen = false;
    m_pWbView->HandleCommand(10110, 0);
  }
}

void CDvApp::SynchronizeDisplays() { m_pWbView->HandleCommand(10123, 0); }

void CDvApp::SyncViewport(long page) {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  if (doc != nullptr && doc->GetCurrentPage() != nullptr) OnCommand(10123, static_cast<unsigned long>(page));
}

void CDvApp::SelectSlide(int, int page) { m_pWbView->OnCommand(10201, static_cast<unsigned long>(page)); }

void CDvApp::OnWbViewScrollAdjust(int x, int y) {
  // The UI scrolls in pixels while the view's origin is kept in twips, so the offset is converted
  // at the present zoom first.
  const tagPOINT twips = ConvertPixelToTwip(x, y, DvGetZoomFactor());
  m_pWbView->SetViewOrgX(twips.x);
  m_pWbView->SetViewOrgY(twips.y);
}

void CDvApp::OnWbSortViewScrollAdjust(int /*x*/, int y) {
  if (m_pSortView != nullptr) m_pSortView->SetViewOrgY(y);
}

void CDvApp::PDWbSortCanvasMouseDown(int x, int y) {
  if (m_pSortView == nullptr) return;
  tagMacPDPoint point{};
  point.v = y;
  point.h = x;
  m_pSortView->OnLButtonDown(point);
}

int CDvApp::GetDocPageCount() {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  return doc != nullptr ? static_cast<int>(doc->GetPageCount()) : 0;
}

int CDvApp::GetDocCurrentPage() {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  return doc != nullptr ? doc->GetCurrentPagePos() : -1;
}

void CDvApp::SwitchToDocPage(int pos) {
  if (CPDDocument* doc = AsDocument(GetActiveDocument())) doc->ChangeCurrentPage(pos, 1);
}

int CDvApp::GetDocAppType(int docId) {
  // Id 0 means the active document here, unlike GetPageCount below, which looks 0 up as an
  // ordinary id and answers -1 if it is unknown.
  CPDDocument* doc = docId == 0 ? AsDocument(GetActiveDocument()) : GetDocByDocID(static_cast<unsigned long>(docId));
  return doc != nullptr ? doc->GetAppType() : 0;
}

long CDvApp::GetPageCount(int docId) {
  CPDDocument* doc = GetDocByDocID(static_cast<unsigned long>(docId));
  return doc != nullptr ? static_cast<long>(doc->GetPageCount()) : -1;
}

bool CDvApp::GetDocCurrentPageIsHMFObjectPage(int docId) {
  CPDDocument* doc = docId == 0 ? AsDocument(GetActiveDocument()) : GetDocByDocID(static_cast<unsigned long>(docId));
  return doc != nullptr && doc->IsCurrentPageIsHMFObjectPage();
}

namespace {

// The current page's header, null without a current page or header.
CPDWbPageHeader* CurrentHeader(CPDDocument& doc) {
  CPDWbPage* page = doc.GetCurrentPage();
  return page != nullptr ? page->GetPDPageHeader() : nullptr;
}

}  // namespace

int CDvApp::SetDocumentRotate(int clockwise) {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  if (doc == nullptr || IsInfoDoc(doc) || IsQsDoc(doc) || doc->IsPresentation()) return 0;
  CPDWbPage* page = doc->GetCurrentPage();
  if (page == nullptr) return 0;
  CPDWbPageHeader* header = page->GetPDPageHeader();
  if (header == nullptr) return 1;
  const int d = header->GetDocumentRotationDegree();
  // The old angle is saved before the page turns, because undo has to return to it.
  doc->PushPageRotationToUndoStack(doc->GetCurrentPagePos(), static_cast<unsigned short>(d));
  // One step moves the angle past the range by 90 at most, so a single correction is enough: 270
  // plus 90 is 360 and becomes 0, 0 minus 90 becomes 270.
  int turned = clockwise != 0 ? d + 90 : d - 90;
  if (turned >= 360) turned -= 360;
  if (turned < 0) turned += 360;
  doc->SetPageRotationDegreeByPageID(page->GetPageNo(), static_cast<unsigned short>(turned));
  CDvRemoteView* remote = GetRemoteView();
  // The turn is passed on only by a presenter who is online; for others it stays local.
  if (IsPresenter() && m_oContext.GetOnlineWorkMode() != 0 && remote != nullptr) {
    remote->OnPageRotation(doc->GetDocID(), static_cast<unsigned long>(doc->GetCurrentPagePos()),
                           static_cast<unsigned long>(turned), 0);
  }
  return 1;
}

int CDvApp::RotatePage(int page, int clockwise) {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  if (doc == nullptr || IsInfoDoc(doc) || doc->IsPresentation() || doc->IsCurrentPageIsHMFObjectPage()) return 0;
  if (doc->GetCurrentPage() == nullptr) return 0;
  CPDWbPageHeader* header = CurrentHeader(*doc);
  if (header == nullptr) return 1;
  const int d = header->GetDocumentRotationDegree();
  // The remainder of a negative number is negative in C++, hence the added 360 and second
  // remainder: 0 minus 90 gives -90, then 270. Unlike SetDocumentRotate, this method stores no
  // undo step.
  const int turned = ((d + (clockwise != 0 ? 90 : -90)) % 360 + 360) % 360;
  doc->SetPageRotationDegreeByPageID(static_cast<unsigned short>(page), static_cast<unsigned short>(turned));
  CDvRemoteView* remote = GetRemoteView();
  if (IsPresenter() && m_oContext.GetOnlineWorkMode() != 0 && remote != nullptr) {
    remote->OnPageRotation(doc->GetDocID(), static_cast<unsigned long>(page), static_cast<unsigned long>(turned), 0);
  }
  return 1;
}

int CDvApp::GetDocRotationDegree() {
  CPDDocument* doc = AsDocument(GetActiveDocument());
  CPDWbPageHeader* header = doc != nullptr ? CurrentHeader(*doc) : nullptr;
  return header != nullptr ? header->GetDocumentRotationDegree() : 0;
}

bool CDvApp::GetWbViewRect(Rect& rect) const {
  // Any callback counts as an answer, even if it leaves rect alone. Only without one does the page
  // view's own calculation step in.
  if (CallUi(6002, 0, 0, &rect, nullptr, nullptr, nullptr)) return true;
  if (m_pWbView == nullptr) return false;
  rect = m_pWbView->CalcLocalFrameRect();
  return true;
}

void CDvApp::SetWbCanvasFrame(const Rect& frame) {
  Rect copy = frame;
  CallUi(6004, 0, 0, &copy, nullptr, nullptr, nullptr);
}

bool CDvApp::GetWbCanvasFrameSize(int& width, int& height) const {
  // The zeros are what the caller gets when no UI answers, along with false.
  tagSIZE size{0, 0};
  const bool asked = CallUi(6005, 0, 0, &size, nullptr, nullptr, nullptr);
  width = size.cx;
  height = size.cy;
  return asked;
}

void CDvApp::WbViewScrollPointTo(int16_t v, int16_t h) {
  // The vertical value comes first in this pair of 16-bit numbers, and the UI reads them by
  // address in that order.
  struct {
    int16_t v, h;
  } p{v, h};
  CallUi(6007, 0, 0, &p, nullptr, nullptr, nullptr);
}

bool CDvApp::GetWbSortViewRect(Rect& rect) const { return CallUi(6011, 0, 0, &rect, nullptr, nullptr, nullptr); }

void CDvApp::PDSortViewRefresh() const { CallUi(6013, 0, 0, nullptr, nullptr, nullptr, nullptr); }

void CDvApp::DrawLaserPointer(int x, int y) { CallUi(6017, x, y, nullptr, nullptr, nullptr, nullptr); }

void CDvApp::ShowWMAAlert(int code) {
  if (CPDCommApp* bridge = CPDComm::GetApp()) bridge->ShowWMAAlert(code);
}

// The UI writes the canvas view's address.
void* CDvApp::GetValidWbHWnd() const {
  void* canvas = nullptr;
  CallUi(6024, 0, 0, &canvas, nullptr, nullptr, nullptr);
  return canvas;
}

void CDvApp::ResetCurrentTool() const { CallUi(6026, 0, 0, nullptr, nullptr, nullptr, nullptr); }

bool CDvApp::IsSortVisible() const {
  // A silent UI means that the thumbnails count as hidden, so SetCurrentDocument leaves them
  // alone.
  unsigned char shown = 0;
  CallUi(6027, 0, 0, &shown, nullptr, nullptr, nullptr);
  return shown != 0;
}

bool CDvApp::IsSupportHMF() const {
  // Preset to 1, so support is assumed unless the UI denies it. The SVS query below starts from 0
  // and needs an explicit yes.
  unsigned char supported = 1;
  CallUi(6037, 0, 0, &supported, nullptr, nullptr, nullptr);
  return supported != 0;
}

void CDvApp::RestoreCurrentTool() const { CallUi(6091, 0, 0, nullptr, nullptr, nullptr, nullptr); }

bool CDvApp::isSupportSVS() const {
  unsigned char supported = 0;
  CallUi(1524, 0, 0, &supported, nullptr, nullptr, nullptr);
  return supported != 0;
}

bool CDvApp::GetAnyoneCanShareFlag() const {
  int32_t flag = 0;
  CallUi(1601, 0, 0, &flag, nullptr, nullptr, nullptr);
  return flag != 0;
}

int CDvApp::ShowWarningWindow(const void* text) const {
  // Stays -1 when no UI answers. The text goes in through the first pointer, and the button
  // pressed comes back through the result slot.
  int32_t button = -1;
  CallUi(6022, 0, 0, const_cast<void*>(text), nullptr, &button, nullptr);
  return button;
}

int CDvApp::ShowWarningWindowforSave(const void* text) const {
  int32_t button = -1;
  CallUi(6032, 0, 0, const_cast<void*>(text), nullptr, &button, nullptr);
  return button;
}

void CDvApp::ShowAlertforSave(const void* text) const {
  CallUi(6033, 0, 0, const_cast<void*>(text), nullptr, nullptr, nullptr);
}

int CDvApp::DefaultReplaceFile(const void* text) const {
  int32_t agreed = -1;
  CallUi(6092, 0, 0, const_cast<void*>(text), nullptr, &agreed, nullptr);
  return agreed;
}

// ---- input of the page canvas and tags -------------------------------------------

namespace {

// Passes one input event to the page view and turns its handled flag into 1 or 0. The callers
// below use message 0 for button down, 1 for up, 2 for movement, 5 for a key and 10 for the timer.
int PageViewMessage(CDvWbView* view, unsigned long message, unsigned long param, void* data) {
  if (view == nullptr) return 0;
  bool handled = false;
  view->DefMessageHandler(message, param, data, handled);
  return handled ? 1 : 0;
}

}  // namespace

// Keys turn pages: only with an active document and the page-navigation
// right of the local user's role.
int CDvApp::OnWbViewKeyDown(unsigned short key) {
  auto* active = dynamic_cast<CPDDocument*>(Active().document);
  if (active == nullptr || !active->GetSessionCtrlContext().CanDo(IsPresenter() ? 1 : 0, 0x100)) return 0;
  return PageViewMessage(m_pWbView.get(), 5, key, nullptr);
}

int CDvApp::OnWbViewMouseDown(int x, int y, unsigned int) {
  // The point is a local whose address is handed over, so the view must not keep it past the call.
  tagPDPoint p{x, y};
  return PageViewMessage(m_pWbView.get(), 0, 0, &p);
}

int CDvApp::OnWbViewMouseUp(int x, int y, unsigned int) {
  tagPDPoint p{x, y};
  return PageViewMessage(m_pWbView.get(), 1, 0, &p);
}

int CDvApp::OnWbViewMouseMoved(int x, int y) {
  tagPDPoint p{x, y};
  return PageViewMessage(m_pWbView.get(), 2, 0, &p);
}

int CDvApp::OnWbViewOnTimer() { return PageViewMessage(m_pWbView.get(), 10, 0, nullptr); }

// Without a page view there is nothing to animate, so the timer may sleep then too.
bool CDvApp::WbViewTimerMaySleep() { return m_pWbView == nullptr || m_pWbView->TimerMaySleep(); }
