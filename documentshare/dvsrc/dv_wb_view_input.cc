// The page view's reactions: viewer commands, document notifications,
// mouse, key and timer messages, animation events, session rights, and
// both ends of the laser pointer.

#include <algorithm>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_rotation.h"
#include "documentshare/dvsrc/dv_slide_sort.h"
#include "documentshare/dvsrc/dv_wb_layout.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr int kLaserTool = 2;
constexpr unsigned short kPointerAnnotation = 72;

// Sends on the first tick and every tenth after it; one for the process.
DvLaserSendPacer& Pacer() {
  // A function-local static is built on the first call and shared afterwards, so the ticks of two
  // open views advance the same count.
  static DvLaserSendPacer pacer;
  return pacer;
}

int DegreeOf(const CPDWbPage* page) {
  const CPDWbPageHeader* header = page != nullptr ? page->GetPDPageHeader() : nullptr;
  return header != nullptr ? header->GetDocumentRotationDegree() : 0;
}

// A quarter turn swaps width and height. The values are compared exactly, so the degree has to
// come as 0, 90, 180 or 270; -90 would not match.
bool IsQuarter(int degree) { return degree == 90 || degree == 270; }

}  // namespace

void CDvWbView::ResetForTesting() { Pacer() = DvLaserSendPacer(); }

// ---- commands -------------------------------------------------------------------

int CDvWbView::OnCommand(int command, unsigned long param) {
  // The view is asked first, then the documents from index 1, then the app, and the first nonzero
  // answer ends the search. A handler that does its work but returns 0, as the view does for
  // 10500, lets the others see the command too.
  if (HandleCommand(command, param) != 0) return 1;
  for (int i = 1; i < GetDocCount(); ++i) {
    if (CPDDoc* doc = GetDoc(i); doc != nullptr && doc->HandleCommand(command, param) != 0) return 1;
  }
  if (GetApp() != nullptr && GetApp()->HandleCommand(command, param) != 0) return 1;
  return 0;
}

// The zoom being left goes on the stack before SetDocZoomFactor changes it; pushed afterwards, the
// stack would get the new zoom and ZoomBack could not return to the old one. The view does not
// handle 10145 itself, so that command goes on to the documents and the app.
void CDvWbView::SetFreeZoom(CPDDocument* doc, double zoom, bool clearStack) {
  OnCommand(10145, 0);
  if (clearStack) ClearZoomStack();
  PushZoomContext(doc->GetZoomContext());
  doc->SetDocZoomFactor(zoom);
  doc->OnDocZoomContextChanged();
}

// Returns 1 when the command is finished with and 0 when OnCommand is to offer it to the documents
// and the app. Without a master document the answer is 0 for every command, so the cases can rely
// on doc but have to test app.
int CDvWbView::HandleCommand(int command, unsigned long param) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return 0;
  CDvApp* app = GetApp();
  switch (command) {
    // The bare 1 keeps these commands from reaching the documents and the app.
    case 10104: case 10143: case 10146: case 10147: case 11213: case 20000:
      return 1;
    case 10116:
      ChooseFont();
      return 1;
    case 10120:
      SlideSort();
      return 1;
    // For param 0x00112233 the mask keeps 0x00002200, the low byte 0x33 moves up to 0x00330000 and
    // 0x11 comes down to the low byte, which gives 0x00332211.
    case 10126:
      // The colour comes as 0x00BBGGRR: red and blue change places.
      SetCurrentForeColor((param & 0xFF00FF00ul) | (param & 0xFF) << 16 | (param >> 16 & 0xFF));
      return 1;
    case 10314:
      SessionControl();
      return 1;
    case 10500:
      UpdateCmdUI();
      return 0;
    case 10504:
      UpdateCurrentToolImage();
      return 1;
    case 10105: case 10106: case 10107: case 10108: case 10151:
      if (app != nullptr) app->SetSynchronizeFlag(1);
      doc->HandleChangeFocusCmd(static_cast<unsigned long>(command), param);
      return 1;
    case 10109:
    case 10110:
      // Only the plain request goes on; the view passes it with param 1
      // to whoever enters or leaves full screen.
      if (param != 0) return 0;
      // A view that receives 10007 issues 10109 again with the document's full-screen view as
      // param. A nonzero param stops at the test above, so that command does not set off another
      // round of notices.
      doc->NotifyViews(this, command == 10109 ? 10007 : 10021, 0);
      return OnCommand(command, 1);
    case 10111:
    case 10112:
      ClearZoomStack();
      doc->HandleChangeFocusZoomCmd(GetViewPagePos(), static_cast<unsigned long>(command));
      return 1;
    case 10113: ZoomBack(); return 1;
    case 10114: Synchronize(); return 1;
    case 10117: doc->ClearDrawing(GetViewPagePos()); return 1;
    case 10118: doc->ClearAllDrawing(); return 1;
    case 10119: doc->DeleteLocalPointer(); return 1;
    case 10123:
      if (doc->IsPresenter()) {
        if (app != nullptr) {
          app->SetSynchronizeFlag(1);
          app->SyncDocument(doc->GetDocID());
        }
        SyncViewport(param);
      } else if (param == 0) {
        CDvZoomContext& z = doc->GetZoomContext();
        ViewportRecord record{static_cast<int32_t>(GetViewPagePos()), z.GetFitToWindow(),
                              static_cast<int32_t>(z.GetOrgX()), static_cast<int32_t>(z.GetOrgY()), z.GetZoomFactor()};
        // The record lives on this stack frame and travels as a number, so a receiver has to read
        // it during the call and must not keep the address. Passing it this way needs an unsigned
        // long as wide as a pointer.
        doc->NotifyViews(this, 10310, reinterpret_cast<unsigned long>(&record));
      }
      return 1;
    case 10135:
      OnCommand(10145, 0);
      PushZoomContext(doc->GetZoomContext());
      if (doc->GetDocZoomFactor() < kDvMaxZoom) doc->HandleDocZoomIn();
      return 1;
    case 10136:
      OnCommand(10145, 0);
      PushZoomContext(doc->GetZoomContext());
      doc->HandleDocZoomOut();
      return 1;
    case 10138: OnLayoutPage(reinterpret_cast<const LayoutRequest*>(param)); return 1;
    case 10141: OnPickObject(reinterpret_cast<const tagPDPoint*>(param)); return 1;
    case 10142: doc->HandleCommand(10142, param); return 1;
    case 10153:
      // The param is the zoom times 10000, so 15000 gives 1.5 and 5000 gives 0.5. Zero is taken as
      // handled but changes nothing. The false keeps the zoom stack, so earlier steps back remain.
      if (param >= 1) SetFreeZoom(doc, static_cast<double>(param) / 10000, false);
      return 1;
    case 10154: HandleChangeDisplay(param); return 1;
    case 10201:
      // Choosing the page that already has the focus does nothing. Otherwise the document gets
      // 10151, but unlike a direct 10151 this path leaves the app's synchronize flag alone.
      if (static_cast<long>(param) != doc->GetFocusPagePos()) doc->HandleChangeFocusCmd(10151, param);
      return 1;
    case 11200:
      if (param == 11214) InitSectorValue();
      return 1;
    case 11500: {
      const DvZoomPreset preset = DvZoomPresetFor(static_cast<uint32_t>(param));
      // Params below the presets ask for nothing; taken as presets they
      // wrapped to an enormous factor.
      if (preset.kind == DvZoomPreset::kNothing) return 0;
      OnCommand(10145, 0);
      // The stack is emptied before the present zoom is pushed, so after a fixed factor it holds
      // just the zoom being left. The two fits push nothing here: they go out as 10144 and 10148,
      // which this view does not handle, so the documents and the app are asked.
      ClearZoomStack();
      if (preset.kind == DvZoomPreset::kFitWindow) {
        OnCommand(10144, 0);
      } else if (preset.kind == DvZoomPreset::kFitWidth) {
        OnCommand(10148, 0);
      } else {
        PushZoomContext(doc->GetZoomContext());
        doc->SetDocZoomFactor(preset.factor);
        doc->OnDocZoomContextChanged();
      }
      return 1;
    }
    default:
      return 0;
  }
}

bool CDvWbView::HandleChangeDisplay(unsigned long command) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return false;
  // Outside a presentation the command goes back through HandleCommand with param 0. In a
  // presentation 10105 and 10106 become keys 40 and 38 for the focus page, so the page decides
  // what the step does, and other commands get false.
  if (!doc->IsPresentation()) return HandleCommand(static_cast<int>(command), 0) != 0;
  unsigned short key = 0;
  if (command == 10106) key = 38;
  if (command == 10105) key = 40;
  if (key == 0) return false;
  CPDWbPage* page = GetFocusPage();
  return page != nullptr && page->OnKeyEvent(this, key, 0, 0);
}

// ---- notifications ----------------------------------------------------------------

int CDvWbView::OnDocNotify(unsigned long code, unsigned long param) {
  if (GetOutputLockCount() != 0) return 0;  // dropped, not queued
  const int known = NotifyHandled(code, param);
  if (known != 0) PDLog::TraceInfo(L"CDvWbView::OnDocNotify......");
  return known;
}

int CDvWbView::NotifyHandled(unsigned long code, unsigned long param) {
  CPDDocument* doc = MasterDocument();
  switch (code) {
    case 10001: OnCurrentPageChanged(param); return 1;
    case 10002: OnFocusPageChanged(param); return 1;
    case 10004: OnFocusPageZoomChanged(reinterpret_cast<CPDWbPage*>(param)); return 1;
    case 10005: OnPreCurrentPageChanged(); return 1;
    case 10006: OnPreFocusPageChanged(); return 1;
    case 10007:
      if (doc != nullptr) OnCommand(10109, reinterpret_cast<unsigned long>(doc->GetFullScreenView()));
      return 1;
    case 10008: OnClearDrawing(static_cast<long>(param)); return 1;
    // The view's own page position equals itself in OnClearDrawing, so this code repaints whatever
    // page is shown.
    case 10009: OnClearDrawing(GetViewPagePos()); return 1;
    case 10010: OnObjectCreate(reinterpret_cast<void*>(param)); return 1;
    case 10011:
      // The kept page picture is given up before the repaint. Codes 10018 and 10042 only ask for a
      // repaint, which can reuse that picture through PaintFast.
      InvalidateSnapShot();
      InvalidateClient();
      return 1;
    case 10012: OnObjectDelete(reinterpret_cast<void*>(param)); return 1;
    case 10013: OnNewDocument(param); return 1;
    case 10014:
      if (param != 0) {
        OnNewPage(reinterpret_cast<void*>(param));
        OnCommand(50001, param);
      }
      return 1;
    case 10015:
      OnCommand(10203, reinterpret_cast<unsigned long>(GetMasterDoc()));
      return 1;
    case 10016: OnSlideSortNotify(reinterpret_cast<void*>(param)); return 1;
    case 10017: OnSyncViewportNotify(reinterpret_cast<void*>(param)); return 1;
    case 10018:
      if (static_cast<long>(param) == GetViewPagePos()) InvalidateClient();
      return 1;
    case 10020:
      InvalidateSnapShot();
      InvalidateClient();
      return 1;
    case 10042: InvalidateClient(); return 1;
    case 10021:
      if (doc != nullptr) OnCommand(10021, reinterpret_cast<unsigned long>(doc->GetFullScreenView()));
      return 1;
    case 10022: OnSessionCtrlNotify(reinterpret_cast<void*>(param)); return 1;
    case 10023: OnZoomContextChanged(); return 1;
    case 10043: OnDocUpdated(param); return 1;
    default: return 0;
  }
}

void CDvWbView::OnCurrentPageChanged(unsigned long param) {
  // The division picks out the bits above the lower 16: 0x00010003 gives 1 and is skipped, while 3
  // gives 0 and 0x00020003 gives 2, and both go on.
  if (param / 65536 == 1) return;
  if (CPDWbPage* page = GetViewPage()) page->PresetAnimatingStatus();
}

void CDvWbView::OnFocusPageChanged(unsigned long param) {
  (void)param;
  if (MasterDocument() != nullptr) InvalidateClient();
}

void CDvWbView::OnPreFocusPageChanged() {
  // This has to run while the page being left still has the focus, because SetPreviousPageSnapShot
  // takes the picture of the focus page for the transition that PaintFull starts later.
  if (GetApp() != nullptr) GetApp()->ResetTextTool();
  SetPreviousPageSnapShot();
}

void CDvWbView::OnClearDrawing(long page) {
  if (page == GetViewPagePos()) InvalidateClient();
}

void CDvWbView::OnObjectCreate(void* record) {
  CPDDocument* doc = MasterDocument();
  const auto* r = static_cast<const tagNS_OBJDELETE*>(record);
  if (doc == nullptr || r == nullptr) return;
  if (r->dwDocID == doc->GetDocID() && r->nPageNo == doc->GetCurrentPagePos() && doc->IsVisibleDoc())
    RefreshBothViews();
}

void CDvWbView::OnObjectDelete(void* record) {
  (void)record;
  RefreshBothViews();
}

void CDvWbView::OnNewDocument(unsigned long docId) {
  ClearZoomStack();
  CPDDocument* doc = GetApp() != nullptr ? GetApp()->GetDocByDocID(docId) : nullptr;
  if (doc != nullptr) OnCommand(10200, reinterpret_cast<unsigned long>(doc));
}

void CDvWbView::OnNewPage(void* record) {
  // The record is read as two 32-bit words. Word 1 goes out with 10209 along the whole command
  // chain; when it is 0, the app alone first gets word 0 with 10139.
  const auto* words = static_cast<const uint32_t*>(record);
  if (words == nullptr) return;
  if (words[1] == 0 && GetApp() != nullptr) GetApp()->HandleCommand(10139, words[0]);
  OnCommand(10209, words[1]);
}

void CDvWbView::OnSlideSortNotify(void* record) {
  const auto* r = static_cast<const tagNS_SLIDESORT*>(record);
  CPDDocument* doc = MasterDocument();
  if (r == nullptr || doc == nullptr || r->pView != this) return;
  doc->ChangeFocusPage(static_cast<int>(r->dwPage));
  RefreshBothViews();
}

void CDvWbView::OnDocUpdated(unsigned long param) {
  if (static_cast<long>(param) != GetViewPagePos()) return;
  // Clearing the flag cancels a transition that is still waiting to start, so the coming paint
  // shows the page at once. A picture of the old page, if one is held, is released at the end of
  // the next PaintFull.
  m_bSwitchPage = 0;
  InvalidateClient();
}

// Builds the bit set for the app's controls in layers, where later ones overrule earlier ones: the
// role and its rights, the kind of page, the agenda, the centred layout. A participant with rights
// 0x1 and 0x100, without agenda or centred layout, gets 0x1 | 0x40 | 0x100 = 0x141.
void CDvWbView::OnSessionCtrlNotify(void* context) {
  (void)context;
  CPDDocument* doc = MasterDocument();
  CDvApp* app = GetApp();
  if (doc == nullptr) return;
  unsigned long flags = 0;
  const bool presenter = doc->IsPresenter();
  CDvSessionCtrlContext& rights = doc->GetSessionCtrlContext();
  if (presenter) {
    flags = 0xFFFFFFFFul;
  } else {
    const bool anyone = app != nullptr && app->GetAnyoneCanShareFlag() && app->IsRovanta();
    if (anyone || rights.CanDo(0, 0x1)) flags |= 0x1;
    if (rights.CanDo(0, 0x1)) flags |= 0x40;
    for (unsigned long bit : {0x2ul, 0x100ul, 0x200ul, 0x2000ul, 0x10000ul}) {
      if (rights.CanDo(0, bit)) flags |= bit;
    }
  }
  if (doc->IsCurrentPageIsHMFObjectPage()) flags &= ~0x10000ul;
  if (app != nullptr && app->GetAgendaState()) {
    if (presenter) {
      // The mask is 0x10000, 0x2000, 0x100, 0x40 and 0x1 together, which an agenda takes from the
      // presenter. Other participants lose nothing here and can gain 0x200 without holding that
      // right.
      flags &= ~0x12141ul;
      if ((app->GetPresenterSessionMask() & 0x200) != 0) flags |= 0x200;
    } else if ((app->GetAttendeeSessionMask() & 0x200) != 0) {
      flags |= 0x200;
    }
  }
  // In the centred layout this decides 0x200000 for both roles by whether the page holds HMF
  // content. Outside it the bit stays set for the presenter and clear for the others.
  if (IsCentered()) {
    CPDWbPage* page = doc->GetCurrentPage();
    if (doc->IsCurrentPageIsHMFObjectPage() || (page != nullptr && page->HasHMFEmbeddedObject())) {
      flags &= ~0x200000ul;
    } else {
      flags |= 0x200000ul;
    }
  }
  if (app != nullptr) app->UpdateUICtrl(flags & 0xFFFFFFFFul);
}

// ---- animation ---------------------------------------------------------------------

long CDvWbView::OnAnimationAction(unsigned char action, unsigned long p1, unsigned long p2) {
  CPDWbPage* page = GetFocusPage();
  const long played = page != nullptr ? page->OnAnimationAction(this, action, p1, p2) : 0;
  // The host's view keeps none of the step's frames: it draws the page
  // again, as built now.
  if (played != 0) {
    InvalidateSnapShot();
    RefreshBothViews();
  }
  return played;
}

long CDvWbView::OnAnimEventReceive(unsigned long page, unsigned char event, const void* data, unsigned long length) {
  // Played, or kept for the next tick.
  if (CDvApp* app = GetApp()) app->WakeWbViewTimer();
  CPDWbPage* focus = GetFocusPage();
  if (focus == nullptr) return 0;
  const auto* context = static_cast<const CPDAnimContext*>(data);
  // The document hands on only what the presenting node sent.
  CPDDocument* owner = MasterDocument();
  auto* remote = owner != nullptr ? dynamic_cast<CDvRemoteView*>(owner->GetRemoteView()) : nullptr;
  const unsigned long sender = remote != nullptr ? remote->GetPresenterID() : 0;
  if (page == focus->GetPageNo()) return focus->OnAnimEventReceive(event, context, length, sender) ? 1 : 0;
  // An event of length 1 for another page is dropped, so it does not turn the page. A longer one
  // changes the page first and is then given to the page that has the focus afterwards, which is
  // why focus is read again.
  if (length == 1) return 0;
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return 0;
  doc->ChangeCurrentPage(static_cast<int>(page), 1);
  focus = GetFocusPage();
  return focus != nullptr && focus->OnAnimEventReceive(event, context, length, sender) ? 1 : 0;
}

// ---- input messages ----------------------------------------------------------------

void CDvWbView::OnTick() {
  bool handled = false;
  DefMessageHandler(10, 0, nullptr, handled);
}

// The timer may stop when there is no document, or when the laser tool is off, the user is not the
// presenter, and the focus page has neither dated events waiting nor a busy time line. Input and
// arriving animation events call WakeWbViewTimer.
bool CDvWbView::TimerMaySleep() {
  CPDDocument* doc = MasterDocument();
  CDvApp* app = GetApp();
  bool idle = true;
  if (doc != nullptr) {
    const bool laser = app != nullptr && app->GetCurrentToolType() == kLaserTool;
    CPDWbPage* page = GetFocusPage();
    CPDTimeLine* timeLine = page != nullptr ? page->GetPageTimeLine() : nullptr;
    // A presenter's page builds and plays on the ticks without asking.
    idle = !laser && !doc->IsPresenter() &&
           (page == nullptr || (!page->HasDatedAnimEvents() && (timeLine == nullptr || timeLine->IsIdle())));
  }
  // A yes also marks the timer as slept, so DefMessageHandler does not take the long gap before
  // the next tick for the timer's period.
  if (idle) m_bTimerSlept = true;
  return idle;
}

void CDvWbView::DontBeTarget() {
  bool handled = false;
  DefMessageHandler(8, 0, nullptr, handled);
}

// The return value is 0 on every path. Whether the page used the message is told through handled,
// which starts as false.
int CDvWbView::DefMessageHandler(unsigned long message, unsigned long param, void* data, bool& handled) {
  handled = false;
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return 0;
  CDvApp* app = GetApp();
  if (message == 10) {
    const uint32_t now = GetTickCount();
    // Measures the real timer period and skips a gap that follows a sleep, is 0, or reaches 1000
    // ms. The unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
    // gives 0x20, or 32 ms.
    if (m_lastTimerTick.has_value() && !m_bTimerSlept && now - *m_lastTimerTick > 0 && now - *m_lastTimerTick < 1000)
      m_timerPeriod = now - *m_lastTimerTick;
    // Stored before the animation part below, because PlayDatedAnimEvents plays up to this tick.
    m_lastTimerTick = now;
    m_bTimerSlept = false;
    const bool laser = app != nullptr && app->GetCurrentToolType() == kLaserTool;
    // The pacer hears of each tick, whether the laser is on or not. When it agrees, the last
    // stored point is sent with status 1; if that is (-1, -1), SendLaserPointer drops it.
    if (Pacer().Tick(laser, !IsInfoDoc(doc) && !IsQsDoc(doc))) SendLaserPointer(m_lastLaserSent.x, m_lastLaserSent.y, 1);
  }
  if (message == 0 && (doc->GetPageCount() == 0 || doc->GetCurrentPagePos() == -1) && app != nullptr)
    app->PlaySystemBeep();
  CPDWbPage* page = GetFocusPage();
  // A page with a time line ends its tick here. OnTimerXP runs only when PlayDatedAnimEvents
  // returned false, so one tick does not drive the page twice. For the current view, case 10 below
  // therefore serves pages without a time line.
  if (message == 10 && doc->GetCurrentView() == this && page != nullptr && page->GetPageTimeLine() != nullptr) {
    // Events replayed since the last tick are played first, with the ticks
    // they missed up to this one.
    handled = PlayDatedAnimEvents(page) ||
              page->OnTimerXP(this, param, reinterpret_cast<unsigned long>(data)) != 0;
    return 0;
  }
  if (page == nullptr) return 0;
  // Input may start what the next ticks play.
  if (message != 10 && app != nullptr) app->WakeWbViewTimer();
  const auto* point = static_cast<const tagPDPoint*>(data);
  const tagPDPoint at = point != nullptr ? *point : tagPDPoint{0, 0};
  switch (message) {
    case 0: handled = page->OnMouseEvent(this, 2, 1, at, 0); break;
    case 1: handled = page->OnMouseEvent(this, 1, 1, at, 0); break;
    case 2: handled = page->OnMouseEvent(this, 4, 1, at, 0); break;
    case 5:
      handled = page->OnKeyEvent(this, static_cast<unsigned short>(param), 0, reinterpret_cast<unsigned long>(data));
      break;
    case 10:
      if (doc->GetCurrentView() == this && page->GetCurrentSnapShot() != 0 && doc->IsPresenter())
        handled = page->OnTimer(this, param, reinterpret_cast<unsigned long>(data)) != 0;
      break;
    default: break;
  }
  return 0;
}

void CDvWbView::OnPickObject(const tagPDPoint* point) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || point == nullptr) return;
  CPDAnnotationPage* annotations = doc->GetCurrentAnnotationPage();
  if (annotations == nullptr) return;
  CPDIDObject* object = annotations->FindObjectFromPoint(point->x, point->y);
  if (object == nullptr) return;
  const int pos = doc->GetCurrentPagePos();
  if (object->GetObjectType() != kPointerAnnotation) {
    doc->ClearRedoStack();
    doc->PushToUndoStack(PDObjActionRemoved, pos, object);
  }
  doc->SetModifiedFlag(1);
  Rect client{0, 0, 0, 0};
  GetClientRect(&client);
  // With 0 as the last argument CreateGworldBuffer allocates nothing and only answers whether a
  // buffer of the client's size exists.
  const bool buffered = CreateGworldBuffer(client.right - client.left, client.bottom - client.top, 0) == 1;
  tagNS_OBJDELETE record{pos, object, static_cast<uint32_t>(doc->GetDocID())};
  // The record carries the object's address, so the views are told before
  // DeleteAnnotationObjectByID; later the address might no longer be valid.
  doc->NotifyViews(buffered ? this : nullptr, 10012, reinterpret_cast<unsigned long>(&record));
  const auto* annotation = dynamic_cast<const CPDAnnotation*>(object);
  annotations->DeleteAnnotationObjectByID(object->GetObjectID(), annotation != nullptr ? annotation->GetNodeID() : 0);
  if (buffered) RefreshBothViews();
  if (CPDWbPage* page = GetFocusPage()) page->InvalidSnapShot(0);
}

// ---- laser pointer -------------------------------------------------------------------

void CDvWbView::InitSectorValue() {
  // A cell of -1 stands for none, so the next pointer position counts as a change of cell and can
  // pan the view.
  m_nLaserColumn = m_nLaserRow = -1;
  m_lastLaserSent = {-1, -1};
}

void CDvWbView::HandleLaserPointer(int x, int y) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr) return;
  if (IsInfoDoc(doc) || IsQsDoc(doc)) {
    // The peers are told once; after that nothing is sent.
    if (m_lastLaserSent.x != -1 || m_lastLaserSent.y != -1) SendLaserPointer(-1, -1, 0);
    m_lastLaserSent = {-1, -1};
    return;
  }
  if (x <= 0 || y <= 0) {
    SendLaserPointer(-1, -1, 0);
    return;
  }
  CPDWbPage* page = GetFocusPage();
  // Without a page a letter page is assumed: 8.5 by 11 inches at 1440 twips to the inch is 12240
  // by 15840.
  const tagPDSize pageTwips = page != nullptr ? tagPDSize{page->GetPageWidth(), page->GetPageHeight()}
                                              : tagPDSize{12240, 15840};
  int degree = DegreeOf(page);
  platform::gfx::Point origin{0, 0};
  if (IsCentered()) {
    origin = GetPageOrigin(degree);
    degree = DegreeOf(page);
    origin = {static_cast<double>(static_cast<long>(origin.x)), static_cast<double>(static_cast<long>(origin.y))};
  }
  // The point is stored and not sent here. The ticks that the pacer lets through send it, so fast
  // mouse moves do not cause more traffic.
  m_lastLaserSent = DvLaserViewToPage(x, y, pageTwips, degree, origin, IsCentered());
  PanLaserPointer(m_lastLaserSent.x, m_lastLaserSent.y);
}

// Pixels are turned into twips before they go out. The point (-1, -1) means no pointer; it passes
// unconverted, and only with status 0.
void CDvWbView::SendLaserPointer(int x, int y, int status) {
  if (x == -1 && y == -1 && status != 0) return;
  CDvRemoteView* remote = GetApp() != nullptr ? GetApp()->GetRemoteView() : nullptr;
  if (remote == nullptr) return;
  if (x == -1 && y == -1) {
    remote->OnSendLaserPointer(-1, -1, status);
    return;
  }
  const tagPOINT t = ConvertPixelToTwip(x, y, 0);
  remote->OnSendLaserPointer(t.x, t.y, status);
}

// The point comes in page twips and gives two results: screen, turned and shifted for the app to
// draw, and onPage, left unturned because PanLaserPointer reads the rotation itself. If either
// coordinate is -1 both stay at (-1, -1), so the app is told to draw at (-1, -1) and nothing pans.
void CDvWbView::DrawLaserPointer(int x, int y, int check) {
  CPDDocument* doc = MasterDocument();
  if (doc == nullptr || IsInfoDoc(doc)) return;
  if (check != 0 && x == m_lastLaserDrawn.x && y == m_lastLaserDrawn.y) return;
  tagPDPoint screen{-1, -1}, onPage{-1, -1};
  if (x != -1 && y != -1) {
    CPDWbPage* page = GetFocusPage();
    const tagPDSize pageTwips = page != nullptr ? tagPDSize{page->GetPageWidth(), page->GetPageHeight()}
                                                : tagPDSize{12240, 15840};
    int degree = DegreeOf(page);
    platform::gfx::Point origin{0, 0};
    if (IsCentered()) {
      origin = GetPageOrigin(degree);
      degree = DegreeOf(page);
    }
    // The page point turned the way the page is shown, in the page's own
    // frame: the exact reverse of where a local view point is mapped from.
    tagPDPoint turned{x, y};
    RotatePoint(&turned, pageTwips.cx, pageTwips.cy, degree, &turned);
    const tagPOINT px = ConvertTwipToPixel(turned.x, turned.y, 0);
    screen = {px.x, px.y};
    if (IsCentered()) {
      // A quarter turn swaps the origin's axes: an origin of (30, 10) moves the point 10 across
      // and 30 down.
      const double ox = IsQuarter(degree) ? origin.y : origin.x;
      const double oy = IsQuarter(degree) ? origin.x : origin.y;
      screen = {static_cast<int32_t>(px.x + ox), static_cast<int32_t>(px.y + oy)};
    }
    const tagPOINT p = ConvertTwipToPixel(x, y, 0);
    onPage = {p.x, p.y};
  }
  RefreshBothViews();
  if (GetApp() != nullptr) GetApp()->DrawLaserPointer(screen.x, screen.y);
  m_lastLaserDrawn = {x, y};
  PanLaserPointer(onPage.x, onPage.y);
}

void CDvWbView::PanLaserPointer(int x, int y) {
  CPDDocument* doc = MasterDocument();
  if (x < 0 || y < 0 || doc == nullptr) return;
  const tagPDPageOffsetItem* item = doc->GetPageOffsetItem(GetViewPagePos());
  if (item == nullptr) return;
  const long wTwips = item->rcFrame.right - item->rcFrame.left;
  const long hTwips = item->rcFrame.bottom - item->rcFrame.top;
  const tagPOINT page = ConvertTwipToPixel(wTwips, hTwips, 0);
  const int PW = page.x, PH = page.y;
  if (x >= PW || y >= PH) return;
  const int degree = DegreeOf(GetFocusPage());
  Rect client{0, 0, 0, 0};
  GetClientRect(&client);
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  const DvLaserGrid grid = DvLaserGridFor(PW, PH, cw, ch);
  int column = 0, row = 0;
  if (!DvLaserCellOf(grid, PW, PH, degree, x, y, column, row)) return;
  // Scrolling is tied to a change of cell, so the page stays still while the pointer moves inside
  // one. The cell is stored before the test for a zero delta, so a cell already in view is not
  // worked out again either.
  if (column == m_nLaserColumn && row == m_nLaserRow) return;
  m_nLaserColumn = column;
  m_nLaserRow = row;
  const tagPOINT org = ConvertTwipToPixel(GetViewOrgX(), GetViewOrgY(), 0);
  // The client area moved by the view's origin is the part in view: 800 by 600 at origin (100, 50)
  // gives {100, 50, 900, 650}. In a quarter turn the axes are then swapped to {50, 100, 650, 900},
  // to match the cell's frame.
  tagPDRect visible{client.left + org.x, client.top + org.y, client.right + org.x, client.bottom + org.y};
  if (IsQuarter(degree)) {
    visible = {visible.top, visible.left, visible.bottom, visible.right};
  }
  const tagPDRect cell{column * grid.cellW, row * grid.cellH, (column + 1) * grid.cellW, (row + 1) * grid.cellH};
  const tagPDPoint d = DvLaserPanDelta(cell, visible, PW, PH, degree);
  if (d.x == 0 && d.y == 0) return;
  // The vertical position is passed first, then the horizontal one.
  if (GetApp() != nullptr)
    GetApp()->WbViewScrollPointTo(static_cast<int16_t>(org.y + d.y), static_cast<int16_t>(org.x + d.x));
}
