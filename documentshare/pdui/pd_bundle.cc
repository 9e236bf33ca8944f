/*
 * Passes calls between the host application, the UI manager and the document engine through one
 * shared object. Host commands and page view events come in here and go on to the engine, the UI
 * manager or both, while notices for the host leave through the sink given to Initialize. A
 * session starts with Initialize or QVXInitialize, which build the engine first and the UI manager
 * second, and ends with Uninitialize, which refuses while a document is still opening. Commands
 * that touch both halves rely on Ready() before using either pointer, and others test the one
 * pointer they need. A return of 0 often means "nothing to do" as well as success, so it is no
 * proof that a command ran.
 */
#include "documentshare/pdui/pd_bundle.h"

#include <cstring>

#include "documentshare/pdui/pd_comm_app_link.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/pd_mgr_sink.h"
#include "documentshare/pdui/pd_print_job_adapter.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"
#include "platform/ui/beep.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/view.h"

using platform::ui::View;

// Built on the first call and never deleted, so callbacks that capture the bundle's pointer stay
// valid across sessions. The two hooks sit inside the initialiser so that they are installed once,
// not on each call.
CPDBundle* CPDBundle::GetInstance() {
  static CPDBundle* instance = [] {
    auto* bundle = new CPDBundle();
    PDSetQvxHost(bundle);  // playback asks the facade through this
    PDSetComponentCallBack(PDComponentCallBack);  // and the viewer the bridge
    return bundle;
  }();
  return instance;
}

// Starts a playback session inside hostView, a View pointer carried as an integer; the second
// argument is unused. With a null host the session runs without a wrapper view. The skip-draw flag
// goes up on every start, so disalbeSkipDraw has to be called afterwards, not before.
CPDBundle* CPDBundle::QVXInitialize(uintptr_t hostView, uintptr_t) {
  ++m_nStartGeneration;  // a teardown still waiting on the run loop no longer applies
  ShowPlaybackMessage("");
  // This may return -1 and leave the old session alive. The result is not read here; the surviving
  // m_pPDUIMgr tested below shows that it happened.
  Uninitialize();
  m_bQVXMode = true;
  m_bSkipDraw = true;
  View* host = reinterpret_cast<View*>(hostView);
  if (m_pPDUIMgr) {
    // The teardown was put off while a document opened: keep the live
    // module and UI manager rather than making a second pair.
    if (m_pPDMod) m_pPDMod->SetExitMeetingFlag(0);
    // QVXUninitialze detaches the wrapper even when the teardown is then put off, so it is put
    // back here and sized to the new host. A wrapper that still has a superview stays where it is.
    if (host && m_pWrapperView && !m_pWrapperView->superview()) {
      host->AddSubview(m_pWrapperView.get());
      m_pWrapperView->SetFrame(platform::gfx::Rect(0, 0, host->bounds().width(), host->bounds().height()));
    }
    return this;
  }
  // Uninitialize frees only a detached wrapper, so one still attached to an earlier host can
  // survive until here. The UI manager built over it is already gone at this point.
  m_pWrapperView.reset();
  if (host) {
    m_pWrapperView = std::make_unique<View>(platform::gfx::Rect(0, 0, host->bounds().width(), host->bounds().height()));
    m_pWrapperView->SetAutoresizingMask(View::kFillSuperview);
    host->AddSubview(m_pWrapperView.get());
  }
  tagPDData record;
  record.pParentView = m_pWrapperView.get();
  record.wConfHandle = 0x1001;
  record.dwSessionHandle = 0x1001001;
  record.dwNodeID = 0x1001001;
  record.pszNodeName = "QVXPD";
  record.pszServerAddress = "QVXPD";
  record.nMeetingType = 1;
  // The engine must exist before the waiting tab titles can be applied. Creation can fail and
  // leave m_pPDMod null, which is why it is tested again below while the UI manager is built
  // regardless.
  MakeEngine(record);
  ApplyPendingTabTitles();
  m_pPDUIMgr = std::make_unique<CPDUIMgr>(m_pWrapperView.get());
  m_pPDUIMgr->SetMeetingType(1);
  if (m_pPDMod) m_pPDMod->SetMeetingType(1);
  if (CPDContainerControl* control = m_pPDUIMgr->GetPDContainerControl())
    control->GetPDWbContainerView()->SetHidden(false);
  m_pPDUIMgr->GetPDAnnoManage().SetColorIndex(0);
  return this;
}

// Creates the engine and everything tied to it: the print job factory, the link object and the
// timer wake callback. When no engine results, none of these is set up and callers carry on with a
// null m_pPDMod.
void CPDBundle::MakeEngine(tagPDData& record) {
  m_pPDMod.reset(CPDMod::CreatePDModInstance(record, PDComponentCallBack));
  if (!m_pPDMod) return;
  PDInstallPrintJobFactory(*m_pPDMod);
  m_pCommLink = PDLinkCommApp(*m_pPDMod);
  // The UI manager does not exist yet at this point. WakeWbViewTimer checks for that, so a wake
  // that arrives early does nothing.
  m_pPDMod->SetWbViewTimerWake([this] { WakeWbViewTimer(); });
}

// Detaching comes first because Uninitialize frees the wrapper only when it has no superview. If
// it returns -1, the detached wrapper is kept, and the next QVXInitialize can attach it again.
int CPDBundle::QVXUninitialze() {
  // The wrapper leaves the host now; it is freed with the UI manager.
  if (m_pPDUIMgr && m_pWrapperView) m_pWrapperView->RemoveFromSuperview();
  return Uninitialize();
}

// Starts a meeting session from the host's record. If a document is still opening, the earlier
// session cannot be torn down; the call then returns 0, keeps that session and does not use the
// record.
int CPDBundle::Initialize(tagPDData& record) {
  Uninitialize();
  if (m_pPDUIMgr) return 0;
  // The sink is set before the engine is made, so notices raised during creation already reach the
  // host.
  m_pSink = static_cast<IPDMgrSink*>(record.pHostSink);
  MakeEngine(record);
  ApplyPendingTabTitles();
  m_pPDUIMgr = std::make_unique<CPDUIMgr>(static_cast<platform::ui::View*>(record.pParentView));
  m_pPDUIMgr->SetMeetingType(record.nMeetingType);
  if (m_pPDMod) m_pPDMod->SetMeetingType(record.nMeetingType);
  // The pointer colour index is the low half of the pointer type.
  const int16_t colour = static_cast<int16_t>(record.dwPointerType & 0xFFFF);
  // The low half is read as a signed 16-bit value: 0x00030002 gives 2, and 0xFFFF gives -1.
  // SetColorIndex ignores anything outside 0 to 15 and keeps its index, while notice 1015 carries
  // the value as read.
  m_pPDUIMgr->GetPDAnnoManage().SetColorIndex(colour);
  OnUINotify(1015, colour, 0, nullptr);
  return 0;
}

// Ends the session and returns 0, or returns -1 with the engine, UI manager and print left in
// place because a document is still opening. Calling it with no session is harmless: each step
// tests its pointer or resets an empty one.
int CPDBundle::Uninitialize() {
  // The pending-open timer is killed and the exit flag raised before the opening check, so both
  // take effect even when the teardown is refused. QVXInitialize lowers the flag again if it takes
  // over the surviving session.
  if (m_pPDMod) m_pPDMod->KillPendingDocOpenTimer();
  if (m_pPDUIMgr && m_pPDMod) m_pPDMod->SetExitMeetingFlag(1);
  if (m_pPDMod && m_pPDMod->GetOpeningDocStatus()) return -1;
  // A print under way ends with the player: its queue goes, nothing is
  // written.
  m_shownPrintEnd = platform::ScopedObserver();
  // The print-end observer was replaced just above, so closing the print does not come back to the
  // bundle through it.
  if (m_pShownPrint) m_pShownPrint->AECloseDocument();
  m_pShownPrint.reset();
  // An exporter still writing goes on alone; nobody is left to tell.
  StopWatchingExporters();
  // The link was made from the engine and so goes before it. unique_ptr::reset clears the pointer
  // before deleting, so a call back into the bundle from the UI manager's destructor finds
  // m_pPDUIMgr null while the engine still exists.
  m_pPDUIMgr.reset();
  m_pCommLink.reset();
  m_pPDMod.reset();
  m_pSink = nullptr;
  // A player's session leaves the next session's tick awake.
  m_bWbViewTimerMaySleep = false;
  // A wrapper still inside a host view is kept; the next QVXInitialize replaces it.
  if (m_pWrapperView && !m_pWrapperView->superview()) m_pWrapperView.reset();
  return 0;
}

// Unlike Uninitialize, this neither waits for an opening document nor spares an attached wrapper.
// Advancing the generation cancels teardowns already posted, so they cannot hit the next test's
// session.
void CPDBundle::ResetForTesting() {
  StopWatchingExporters();
  m_pPDUIMgr.reset();
  m_pCommLink.reset();
  m_pPDMod.reset();
  m_pWrapperView.reset();
  m_pSink = nullptr;
  m_bSaveControl = false;
  m_productName.clear();
  m_pendingOpen.clear();
  m_pendingTitles.clear();
  m_bQVXMode = false;
  m_bSkipDraw = false;
  m_bRovanta = false;
  m_bWbViewTimerMaySleep = false;
  ++m_nStartGeneration;
  m_nSaveCounter = 0;
  m_nSaveAllCounter = 0;
  m_lastExporter = 0;
  m_shownPrintEnd = platform::ScopedObserver();
  m_pShownPrint.reset();
  m_shownPrintOptions.reset();
  m_nPrintCounter = 0;
}

CPDBundle* CPDBundle::disalbeSkipDraw() {
  m_bSkipDraw = false;
  return this;
}

// Tears down from the run loop rather than inside the caller. The generation is captured at
// posting: if it was 4 and QVXInitialize has since made it 5, the task does nothing and the new
// session lives on.
void CPDBundle::PostDeferredUninitialize() {
  const uint64_t generation = m_nStartGeneration;
  platform::RunLoop::Current().PostTask([this, generation] {
    if (generation == m_nStartGeneration) Uninitialize();
  });
}

// Without a sink the notice is dropped, and the sink's own result is never passed on. Where data
// points at an answer for the host to fill in, the caller must set a default first, because nobody
// may write to it.
int CPDBundle::OnUINotify(unsigned int id, long value1, long value2, void* data) {
  if (m_pSink) m_pSink->OnUINotify(id, value1, value2, data);
  return 0;
}

int CPDBundle::OnDownloadInfo(int32_t a, int32_t b, int16_t c, int32_t d) {
  if (m_pSink) m_pSink->OnDownloadInfo(a, b, c, d);
  return 0;
}

int CPDBundle::OnSendSnapshot(void* p, void* q) {
  if (m_pSink) m_pSink->OnSendSnapshot(p, q);
  return 0;
}

int CPDBundle::OnQsAction(long a, long b) {
  if (m_pSink) m_pSink->OnQsAction(a, b);
  return 0;
}

// Deals with an open save dialog for a notice's id. For 1003 and 1004, value1 is the document
// being switched to, as PDAdvanceHandleEvent also reads it.
int CPDBundle::OnWillUINotify(unsigned int id, long value1, long, void*) {
  if (!m_pPDUIMgr) return 0;
  if (id == 1003 || id == 1004) m_pPDUIMgr->CloseSaveDialogBySwitch(value1);
  if (id == 1010) m_pPDUIMgr->TryCloseSaveDialog(value1);
  return 0;
}

int CPDBundle::OnUpdateDrawTooUI() {
  if (m_pPDUIMgr && m_pSink) {
    CPDAnnotationManage& anno = m_pPDUIMgr->GetPDAnnoManage();
    m_pSink->OnUINotify(1013, anno.GetCurrentToolID(), anno.GetColorIndex(), nullptr);
  }
  return 0;
}

int CPDBundle::PDAdvanceHandleEvent(unsigned int id, long value1, long, void*) {
  if (id == 1012 && m_pPDUIMgr) m_pPDUIMgr->NotifyZoomChange();
  if (id == 1003 || id == 1004) PDUpdateQSAfterSwitch(static_cast<int>(value1));
  return 0;
}

// Fits the view to the document just switched to. The quick start page hides the thumbnails and
// takes the whole view. Other documents change nothing in full screen; otherwise application type
// 4 hides the thumbnails, and any other type re-enters the thumbnail view if that mode is on.
int CPDBundle::PDUpdateQSAfterSwitch(int docID) {
  if (!Ready()) return 0;
  if (docID == kPDQuickStartDocID) {
    if (m_pPDUIMgr->isSortVisible()) m_pPDUIMgr->PDHideThumbnailView();
    Rect rect{};
    // The canvas gets its frame before the engine is told the size, so both work from the same
    // rectangle.
    m_pPDUIMgr->GetWbViewRect(&rect);
    m_pPDUIMgr->SetWbCanvasFrame(&rect);
    m_pPDMod->QsSetFrameSize(docID, rect);
  } else if (!m_pPDUIMgr->ISFullScreen()) {
    if (PDGetDocAppType(docID) == 4) {
      if (m_pPDUIMgr->isSortVisible()) m_pPDUIMgr->PDHideThumbnailView();
    } else if (m_pPDUIMgr->IsThumbnail()) {
      m_pPDUIMgr->PDChangeThumbnailView();
    }
  }
  return 0;
}

// Scales 0 to 255 onto 0.0 to 1.0: 255 gives 1.0 and 128 about 0.502. Nothing is clamped, so the
// range is the caller's to keep. It goes out as a notification and needs no session.
void CPDBundle::SetVolume(unsigned long volume) {
  const float value = static_cast<float>(volume) / 255.0f;
  platform::NotificationCenter::Default().Post(
      {kPDSetVolumeNotification, {{kPDSetVolumeValueKey, static_cast<double>(value)}}});
}

void CPDBundle::SetMuted(bool muted) {
  platform::NotificationCenter::Default().Post({kPDSetMutedNotification, {{kPDSetMutedValueKey, muted}}});
}

// A tool type of -1 means that no annotation tool is active, and only then does the engine get the
// click itself. The location arrives in window coordinates and is cut toward zero after
// conversion, so 12.9 becomes 12. Playback ignores page clicks altogether.
void CPDBundle::OnWbViewMouseDown(const platform::ui::MouseEvent* event, View* view) {
  if (m_bQVXMode || !event || !view) return;
  const platform::gfx::Point p = view->ConvertFromWindow(event->location);
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  if (m_pPDUIMgr && m_pPDUIMgr->GetCurrentToolType() != -1)
    m_pPDUIMgr->OnWbViewMouseDown(x, y, event->modifiers);
  else if (m_pPDMod)
    m_pPDMod->OnWbViewMouseDown(x, y, event->modifiers);
}

void CPDBundle::OnWbViewRightMouseDown(const platform::ui::MouseEvent* event, View* view) {
  if (m_bQVXMode || !event || !view) return;
  const platform::gfx::Point p = view->ConvertFromWindow(event->location);
  OnUINotify(1022, static_cast<int>(p.x), static_cast<int>(p.y), nullptr);
}

// Coordinates are passed on unconverted, unlike in the mouse-down handler. The receiver is chosen
// afresh for each event, and only the engine is given the modifier flags here.
void CPDBundle::OnWbViewMouseUp(int x, int y, unsigned modifierFlags) {
  if (m_bQVXMode) return;
  if (m_pPDUIMgr && m_pPDUIMgr->GetCurrentToolType() != -1)
    m_pPDUIMgr->OnWbViewMouseUp(x, y);
  else if (m_pPDMod)
    m_pPDMod->OnWbViewMouseUp(x, y, modifierFlags);
}

void CPDBundle::OnWbViewMouseMoved(int x, int y) {
  if (m_bQVXMode) return;
  if (m_pPDUIMgr && m_pPDUIMgr->GetCurrentToolType() != -1)
    m_pPDUIMgr->OnWbViewMouseMoved(x, y);
  else if (m_pPDMod)
    m_pPDMod->OnWbViewMouseMoved(x, y);
}

// Drags go to the UI manager whether or not a tool is active; the engine is not offered them from
// here.
void CPDBundle::OnWbViewMouseDragged(int x, int y) {
  if (m_bQVXMode || !m_pPDUIMgr) return;
  m_pPDUIMgr->OnWbViewMouseDragged(x, y);
}

void CPDBundle::OnWbViewKeyDown(unsigned short key) {
  if (m_bQVXMode || !m_pPDMod) return;
  m_pPDMod->OnWbViewKeyDown(key);
}

void CPDBundle::OnSortViewKeyDown(unsigned short key) {
  if (m_pPDMod) m_pPDMod->OnSortViewKeyDown(key);
}

void CPDBundle::PDWbSortCanvasMouseDown(int x, int y) {
  if (m_pPDMod) m_pPDMod->PDWbSortCanvasMouseDown(x, y);
}

// Returns true when the page timer may stop. The tick runs first, so the engine's answer takes in
// whatever that tick started. Both the bundle's flag and the engine must agree, and without an
// engine the timer keeps running.
bool CPDBundle::OnWbViewOnTimer() {
  if (!m_pPDMod) return false;
  m_pPDMod->OnWbViewOnTimer();
  return m_bWbViewTimerMaySleep && m_pPDMod->WbViewTimerMaySleep();
}

// Wakes the timer even when sleeping is being forbidden: a timer already asleep would not tick,
// and so would never see the new setting.
void CPDBundle::SetWbViewTimerMaySleep(bool may_sleep) {
  m_bWbViewTimerMaySleep = may_sleep;
  WakeWbViewTimer();
}

void CPDBundle::WakeWbViewTimer() {
  CPDContainerControl* control = m_pPDUIMgr ? m_pPDUIMgr->GetPDContainerControl() : nullptr;
  if (control != nullptr) control->GetPDWbContainerView()->WakeTimer();
}

void CPDBundle::OnPDWbSize() {
  if (m_pPDMod) m_pPDMod->OnPDWbSize();
}

void CPDBundle::OnWbViewScrollAdjust(int x, int y) {
  if (m_pPDMod) m_pPDMod->OnWbViewScrollAdjust(x, y);
}

void CPDBundle::OnWbSortViewScrollAdjust(int x, int y) {
  if (m_pPDMod) m_pPDMod->OnWbSortViewScrollAdjust(x, y);
}

void CPDBundle::PDWbCanvasPaint(platform::gfx::Context* context, Rect rect) {
  if (m_pPDMod) m_pPDMod->WbCanvasPaint(context, rect);
}

// The mode is checked at paint time, so a paint that arrives after thumbnails were left draws
// nothing.
void CPDBundle::PDWbSortCanvasPaint(platform::gfx::Context* context, LongRect rect) {
  if (m_pPDMod && m_pPDUIMgr && m_pPDUIMgr->IsThumbnail()) m_pPDMod->WbSortCanvasPaint(context, rect);
}

void CPDBundle::PDWbViewRefresh() {
  if (m_pPDUIMgr) m_pPDUIMgr->OnWbViewRefresh();
}

int CPDBundle::OnAnnoObjectCreate(MACPDToolType tool, void* a, void* b, void* c) {
  return m_pPDMod ? m_pPDMod->OnAnnoObjectCreate(tool, a, b, c) : 0;
}

int CPDBundle::OnAnnoControlNotify(MACPDToolType tool, platform::gfx::Point* a, platform::gfx::Point* b, void* data) {
  return m_pPDMod ? m_pPDMod->OnAnnoControlNotify(tool, a, b, data) : 0;
}

// Without an engine the factor is 1, which leaves scaled values unchanged.
double CPDBundle::GetRealZoomFactor() { return m_pPDMod ? m_pPDMod->GetRealZoomFactor() : 1; }

// Passing the same point for both corners describes a click rather than a dragged rectangle, so
// the zoom moves one step. Coordinates go through float, which holds whole numbers exactly up to
// 16777216.
int CPDBundle::PDSetZoomAtPoint(tagPOINT pt, bool zoomIn) {
  platform::gfx::Point p{static_cast<double>(static_cast<float>(pt.x)), static_cast<double>(static_cast<float>(pt.y))};
  return OnAnnoControlNotify(zoomIn ? 15 : 16, &p, &p, nullptr);
}

int CPDBundle::PDSetHost(bool on) {
  if (Ready()) m_pPDMod->SetHost(on);
  return 0;
}

int CPDBundle::PDSetPresenter(bool on) {
  if (!Ready()) return 0;
  m_pPDUIMgr->OnPresenterChange(on);
  m_pPDMod->SetPresenter(on);
  CheckCtrlWithEndModalSession(on);
  return 0;
}

// The presenter state is read back from the engine because this call does not change it, yet the
// dialogs still have to be checked against the new role.
int CPDBundle::PDSetPanelist(bool on) {
  if (!Ready()) return 0;
  m_pPDMod->SetPanelist(on);
  CheckCtrlWithEndModalSession(m_pPDMod->IsPresenter());
  return 0;
}

int CPDBundle::PDSetSessionCtrlInfo(long a, long b) {
  if (!Ready()) return 0;
  m_pPDMod->SetSessionCtrlInfo(a, b);
  ThumbnailCheck();
  CheckCtrlWithEndModalSession(m_pPDMod->IsPresenter());
  return 0;
}

// Leaves the thumbnail view when menu item 15 is no longer available. Callers must have checked
// Ready(), since both pointers are used directly. The flag starts true, so only an explicit false
// from the engine changes the view.
void CPDBundle::ThumbnailCheck() {
  MACPDViewMode mode = kPDViewNormal;
  m_pPDUIMgr->GetViewMode(&mode);
  bool thumbnails = true;
  m_pPDMod->GetMenuCapbility(15, &thumbnails);
  if (mode == kPDViewThumbnail && !thumbnails) {
    m_pPDUIMgr->PDChangeNormalView();
    m_pPDMod->NotifyUIViewState();
  }
}

// Closes dialogs whose menu item has become unavailable. The position in the list gives the
// session number: items 1, 2 and 35 end sessions 1, 2 and 3. Session 5 ends whenever the user is
// presenter.
void CPDBundle::CheckCtrlWithEndModalSession(bool presenter) {
  if (!Ready()) return;
  bool available = true;
  const int items[] = {1, 2, 35};
  for (int i = 0; i < 3; ++i) {
    m_pPDMod->GetMenuCapbility(items[i], &available);
    if (!available) m_pPDUIMgr->EndModalSession(i + 1);
  }
  if (presenter) m_pPDUIMgr->EndModalSession(5);
}

int CPDBundle::PDChangeNormalView() { return Ready() ? m_pPDUIMgr->PDChangeNormalView() : 0; }
int CPDBundle::PDChangeThumbnailView() { return Ready() ? m_pPDUIMgr->PDChangeThumbnailView() : 0; }

int CPDBundle::PDChangeFullScreenView() {
  if (Ready()) m_pPDMod->SelectViewMode(0, 2, 0);
  return 0;
}

int CPDBundle::PDExitFullScreen() {
  if (!Ready()) return 0;
  m_pPDMod->SelectViewMode(0, 0, 0);
  // Thumbnails may have become unavailable during full screen, so the view returned to is checked
  // again.
  ThumbnailCheck();
  return 0;
}

int CPDBundle::PDNewWhiteBoard() {
  if (!Ready()) return 0;
  m_pPDMod->NewWhiteBoard();
  OnUINotify(1522, 0, 0, nullptr);
  return 0;
}

int CPDBundle::PDNewPage() {
  if (!Ready()) return 0;
  m_pPDMod->NewPage();
  OnUINotify(1522, 0, 0, nullptr);
  return 0;
}

int CPDBundle::PDSelectDocument(int docID) {
  if (!Ready()) return 0;
  m_pPDMod->SelectDocument(docID);
  PDUpdateQSAfterSwitch(docID);
  return 0;
}

int CPDBundle::PDGetDocAppType(int docID) { return Ready() ? m_pPDMod->GetDocAppType(docID) : 0; }

// Quick start and forced closes clear the document at once. Otherwise the UI manager decides
// through CheckCloseTab; an unknown ID is ignored, while 0 is let through without a lookup.
int CPDBundle::PDCloseDocument(int docID, bool force) {
  if (!Ready()) return 0;
  if (docID == kPDQuickStartDocID || force) {
    // Sent before the document is cleared, so the host can still ask about it while handling the
    // notice.
    if (docID != kPDQuickStartDocID && docID != 0xFF10000) OnUINotify(1021, docID, 0, nullptr);
    m_pPDMod->ClearCurrentDocument(docID);
  } else if (docID == 0 || m_pPDMod->GetDocByDocID(docID)) {
    bool allowed = true;
    // The host answers by writing through the pointer before the call returns. With no sink,
    // saving stays allowed. The engine must have the answer before the close check begins.
    OnUINotify(1600, 0, 0, &allowed);
    m_pPDMod->SetSiteLevelEnableSaveInSharing(allowed);
    m_pPDUIMgr->CheckCloseTab(docID);
  }
  return 0;
}

// The comma expressions here and below turn the engine call into a plain 0, so its outcome is not
// reported.
int CPDBundle::PDSaveFile() { return Ready() ? (m_pPDMod->SaveFile(), 0) : 0; }
int CPDBundle::PDSaveAsFile() { return Ready() ? (m_pPDMod->SaveAsFile(), 0) : 0; }
int CPDBundle::PDUndoAnnotation(long) { return Ready() ? (m_pPDMod->Undo(), 0) : 0; }
int CPDBundle::PDRedoAnnotation(long) { return Ready() ? (m_pPDMod->Redo(), 0) : 0; }
int CPDBundle::PDSelectPage(int docID, int page) { return Ready() ? (m_pPDMod->SelectPage(docID, page), 0) : 0; }
int CPDBundle::PDRotate(int angle) { return Ready() ? (m_pPDMod->DocumentRotate(angle), 0) : 0; }
int CPDBundle::PDSynchronize() { return Ready() ? (m_pPDMod->SynchronizeDisplays(), 0) : 0; }

int CPDBundle::PDSetCurrentTool(MACPDToolType tool) {
  if (!Ready()) return 0;
  m_pPDUIMgr->PDSetCurrentTool(tool);
  // Switching the tool off with -1 is not reported to the host.
  if (tool != -1) OnUpdateDrawTooUI();
  return 0;
}

int CPDBundle::PDSelectColorSet(int index) { return Ready() ? m_pPDUIMgr->PDSelectColorSet(index) : 0; }
int CPDBundle::PDSetAnnotOn(MACPDAnnotOn mode) { return Ready() ? m_pPDUIMgr->PDSetAnnotOn(mode) : 0; }

int CPDBundle::PDSelectFont(void* font) {
  if (!Ready()) return 0;
  m_pPDUIMgr->ResetTextTool();
  return m_pPDUIMgr->PDSelectFont(font);
}

int CPDBundle::PDGetMenuCapbility(MACPDMenuItem item, bool* available) {
  if (!Ready()) return 0;
  // Items 38 and 39 reflect the annotation mode kept by the UI manager: mode 0 makes 38 available
  // and 39 not, mode 1 the reverse. When the bundle is not ready, the caller's flag is left
  // untouched.
  if (item == 38 || item == 39) {
    if (available) *available = m_pPDUIMgr->PDGetAnnotOn() == (item == 38 ? 0 : 1);
  } else {
    m_pPDMod->GetMenuCapbility(item, available);
  }
  return 0;
}

// Modes -1 and -2 mean zoom in (tool 15) and zoom out (tool 16); any other mode goes to the engine
// with its value. With -1 or -2, a value of 1 also zooms one step at once, while other values only
// leave the tool selected for the next click.
int CPDBundle::PDSetZoom(int value, int mode) {
  if (!Ready()) return 0;
  if (mode == -2 || mode == -1) {
    if (!IsRovanta()) m_pPDUIMgr->PDSetCurrentTool(mode == -2 ? 16 : 15);
    OnUpdateDrawTooUI();
    if (value == 1) {
      if (!IsRovanta()) {
        // Acts through the current tool, so it depends on the selection made just above. The other
        // branch selects no tool and sends the zoom notice itself, with both points at zero.
        m_pPDUIMgr->GetPDAnnoManage().OnCreateObjectSelf();
      } else {
        platform::gfx::Point zero{0, 0};
        OnAnnoControlNotify(mode == -2 ? 16 : 15, &zero, &zero, nullptr);
      }
    }
  } else {
    m_pPDMod->SetZoom(value, mode);
  }
  return 0;
}

int CPDBundle::PDGetPageCount(int docID) { return Ready() ? m_pPDMod->GetPageCount(docID) : 0; }
int CPDBundle::PDGetZoomFactor() { return Ready() ? m_pPDMod->GetZoomFactor() : 0; }
int CPDBundle::PDGetViewMode(MACPDViewMode* mode) { return Ready() ? m_pPDUIMgr->GetViewMode(mode) : 0; }

// Returns 1 only if a document was opening. The pending-open timer is killed before the import is
// cancelled, so it cannot fire after the cancel.
int CPDBundle::PDTryCancelImporting() {
  if (!Ready() || !m_pPDMod->GetOpeningDocStatus()) return 0;
  m_pPDMod->KillPendingDocOpenTimer();
  m_pPDMod->CanceImporingDoc();
  return 1;
}

int CPDBundle::PDGetOpenPendingDocTimerStatus() {
  return Ready() ? m_pPDMod->CheckOpenPendingDocTimerFinished() : 0;
}

int CPDBundle::PDGetCurrentDocID() { return Ready() ? m_pPDMod->GetCurrentDocID() : 0; }

int CPDBundle::PDCloseDlgs() {
  if (!Ready()) return 0;
  OnUINotify(1018, 0, 0, nullptr);
  m_pPDUIMgr->EndModalSession(0);
  return 0;
}

bool CPDBundle::PDCheckCurrentImportingStatus() { return m_pPDMod && m_pPDMod->GetCurrentImportingDoc(); }

// The engine is checked first, so null arguments give -1 only while a session exists and 0
// otherwise.
int CPDBundle::PDSetTag(int docID, const char* tag, const char* value) {
  if (!m_pPDMod) return 0;
  if (!tag || !value) return -1;
  return m_pPDMod->SetGroupTags(docID, tag, value);
}

int CPDBundle::StartAdvancePage(int docID, bool returnToBeginning, int seconds) {
  return m_pPDMod ? m_pPDMod->StartAdvancePage(docID, returnToBeginning, seconds) : 0;
}
int CPDBundle::PDSetAgendaParam(tagAgendaSettingParam* param, int count) {
  return Ready() ? m_pPDMod->SetAgendaParam(param, count) : 0;
}
// Returns -1 without an engine, unlike most calls here, so a caller can tell that info was not
// filled in.
int CPDBundle::PDGetDocInfo(unsigned long docID, PD_DOC_INFO& info) {
  return m_pPDMod ? m_pPDMod->GetDocInfo(docID, info) : -1;
}
int CPDBundle::ReceiveMediaStreamingMessage(unsigned long message, unsigned param, void* p1, void* p2) {
  return m_pPDMod ? m_pPDMod->ReceiveMediaStreamingMessage(message, param, p1, p2) : 0;
}
int CPDBundle::PDQsConfig(long docID, long page, const char* name, MACPDQsOption kind, void* value) {
  return m_pPDMod ? m_pPDMod->QsSetProperty(docID, page, name, kind, value) : 0;
}
int CPDBundle::PDQsGetProperty(long docID, long page, const char* name, MACPDQsOption kind, void** value) {
  return m_pPDMod ? m_pPDMod->QsGetProperty(docID, page, name, kind, value) : 0;
}
int CPDBundle::PDStartAdvancePage() { return Ready() ? m_pPDUIMgr->PDStartAdvancePage() : 0; }
int CPDBundle::StopAdvancePage() { return m_pPDMod ? m_pPDMod->StopAdvancePage() : 0; }
int CPDBundle::OnTimerHandleAdvancePage() { return m_pPDMod ? m_pPDMod->OnTimerHandleAdvancePage() : 0; }
// Without an engine the requested value is simply handed back, although nothing has stored it.
bool CPDBundle::SetAdvPageReturnToBeginning(bool on) {
  return m_pPDMod ? m_pPDMod->SetAdvPageReturnToBeginning(on) : on;
}

int CPDBundle::PDGoto(int docID, int step) { return Ready() ? (m_pPDMod->Goto(docID, static_cast<MACPDStep>(step)), 0) : 0; }
int CPDBundle::PDSaveAllFile(const char* path, int type) {
  return Ready() ? (m_pPDMod->SaveAllFiles(path, type), 0) : 0;
}
int CPDBundle::PDClearAnnotation(int docID, int type) {
  return Ready() ? (m_pPDMod->PDClearAnnotation(docID, type), 0) : 0;
}

int CPDBundle::PDReEnroll(bool on, long* value) {
  if (!Ready()) return 0;
  m_pPDUIMgr->EndModalSession(0);
  m_pPDMod->ReEnroll(on, value);
  return 0;
}

int CPDBundle::PDImportSnapShot(const char* path) {
  if (!Ready() || !path) return 0;
  // At most 1023 bytes of the path, as the fixed buffer allowed.
  const std::string kept(path, strnlen(path, 1023));
  // The string is a local copy that is freed on return, so a receiver that needs the path later
  // must copy it during the call. A 1500-byte path arrives as its first 1023 bytes.
  m_pPDMod->ImportSnapShot(kept.c_str());
  OnUINotify(1520, 0, 0, const_cast<char*>(kept.c_str()));
  return 0;
}

int CPDBundle::PDGetDocCurrentPageIsHMFObjectPage(int docID) {
  return Ready() ? m_pPDMod->GetDocCurrentPageIsHMFObjectPage(docID) : 0;
}
int CPDBundle::PDGetSaveAllFileState() { return Ready() ? m_pPDMod->GetSaveAllFileState() : 0; }
int CPDBundle::PDSetQVX2Status(unsigned long a, unsigned long b, unsigned long c) {
  return Ready() ? m_pPDMod->SetQVX2Status(a, b, c) : 0;
}
int CPDBundle::PDCaptureSnapshot(signed char on) { return Ready() ? m_pPDMod->CaptureSnapshot(on) : 0; }

int CPDBundle::PDIsAgendaDoc(unsigned long docID, bool* isAgenda) {
  if (Ready() && isAgenda) *isAgenda = m_pPDMod->IsAgendaDoc(docID);
  return 0;
}

// Works before a session exists: the title is then copied into a waiting list, which the next
// start hands to the new engine. A null title is ignored.
int CPDBundle::PDSetDocTabTitle(int docID, const char* title) {
  if (!title) return 0;
  if (m_pPDMod) {
    m_pPDMod->SetDocTabTitle(docID, title);
    return 0;
  }
  m_pendingTitles.emplace_back(docID, title);
  return 0;
}

void CPDBundle::ApplyPendingTabTitles() {
  // With no engine the list is kept, so titles survive a failed start. They are applied in arrival
  // order, which means the last one set for a document wins.
  if (!m_pPDMod) return;
  for (const auto& [docID, title] : m_pendingTitles) m_pPDMod->SetDocTabTitle(docID, title.c_str());
  m_pendingTitles.clear();
}

int CPDBundle::PDSetPractiveSession(bool on) { return m_pPDMod ? m_pPDMod->SetPractiveSession(on) : 0; }
int CPDBundle::PDSetPracticeDocInfo(long a, long b) { return m_pPDMod ? m_pPDMod->SetPracticeDocInfo(a, b) : 0; }
int CPDBundle::PDShareWebContent(const char* url, int kind) { return m_pPDMod ? m_pPDMod->ShareWebContent(url, kind) : 0; }
int CPDBundle::PDApplyTags(int docID, unsigned long tags) { return m_pPDMod ? m_pPDMod->ApplyGroupTags(docID, tags) : 0; }
int CPDBundle::PDSetParameters(long a, int b) { return m_pPDMod ? m_pPDMod->SetParameters(a, b) : 0; }

int CPDBundle::PDShareQuickStart(const char* path) {
  if (!m_pPDMod) return 0;
  CPDMod::ShareFileInfo info;
  info.path = path;
  info.title = "Quick Start";
  // A null path selects the engine call that shares quick start without an HMF file.
  return path ? m_pPDMod->ShareQuickStart(info) : m_pPDMod->ShareQuickStartWithoutHMFFile(info);
}

int CPDBundle::PDSetSaveControl(signed char on) {
  m_bSaveControl = on != 0;
  return 0;
}

// A null name keeps the earlier one. Uninitialize does not clear the name, so it carries over into
// later sessions.
int CPDBundle::PDSetProductName(const char* name) {
  if (name) m_productName = name;
  return 0;
}

bool CPDBundle::PDIsFullScreen() { return m_pPDUIMgr && m_pPDUIMgr->ISFullScreen(); }
bool CPDBundle::PDIsKeyWindowInFullScreen() { return m_pPDUIMgr && m_pPDUIMgr->IsKeyWindowInFullScreen(); }
long CPDBundle::GetMeetingType() { return m_pPDUIMgr ? m_pPDUIMgr->GetMeetingType() : 0; }

void CPDBundle::playSystemBeepSound() { platform::ui::Beep(); }

const char* GetPDBundleIdentifier() { return "com.qvx.documentshare"; }
