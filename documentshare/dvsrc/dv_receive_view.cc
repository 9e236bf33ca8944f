// Received view PDUs: the presenter's full screen, fit and viewport shown
// on every attendee, with the page's rotation; and the synchronisation
// handshake (an attendee's need-sync question, the presenter's viewport or
// sync-end answer). Every value behind the PDU is checked to be there.
#include <cmath>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_output_lock.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

// Has two roles: a received degree with this value is refused, and a page whose own degree reads
// as this value is neither compared nor changed. OnNeedSyncReceive also uses it for a degree that
// was not there to read.
constexpr unsigned short kNoDegree = 0xFFFF;
// Commands to the viewer.
constexpr int kCmdResendView = 10123;
constexpr int kCmdFitWindow = 10144;
constexpr int kCmdNoFit = 10145;
constexpr int kCmdFitWidth = 10148;
constexpr int kCmdSelectDocument = 10202;
constexpr int kCmdFullScreen = 10109;
constexpr int kCmdExitFullScreen = 10110;

}  // namespace

// Takes the next two bytes of the archive as the degree, so a caller must first have read whatever
// values stand before it. True means a usable degree arrived, even if the page already had it and
// nothing changed.
bool CDvRemoteView::SyncRotationDegree(CPDMemArchive& ar, CPDDocument* doc, unsigned short pageNo) {
  if (doc == nullptr) return false;
  // A page outside the document has no rotation to take.
  if (pageNo >= doc->GetPageCount()) return false;
  if (ar.GetReadableSize() < 2) {
    PDLog::DebugWarn(L"In \"SyncRotationDegree\", can't read rotation degree: EOF.");
    return false;
  }
  uint16_t degree = 0;
  ar >> degree;
  if (degree == kNoDegree) {
    PDLog::DebugWarn(L"In \"SyncRotationDegree\", Invalid rotation degree.");
    return false;
  }
  // With an own degree of 0 and 90 received, 0 goes on the undo stack and 90 is set. The same PDU
  // again finds 90 equal to 90 and adds no second undo entry.
  const unsigned short own = doc->GetPageRotationDegreeByPageID(pageNo);
  if (own != kNoDegree && own != degree) {
    PDLog::DebugInfo(L"In \"SyncRotationDegree\", current degree: %d, degree from PDU: %d.",
                     static_cast<int>(own), static_cast<int>(degree));
    doc->PushPageRotationToUndoStack(pageNo, own);
    doc->SetPageRotationDegreeByPageID(pageNo, degree);
  }
  return true;
}

// Applies the view first and settles the handshake last, so a PDU for an unknown document skips
// the view but still gets its answer. Returns -1 only when the PDU record does not read. The lock
// is released before OnSendSyncEnd runs.
int CDvRemoteView::OnViewPdu(CPDMemArchive& ar, unsigned long senderId, COutputLock& lock) {
  auto* shown = dynamic_cast<CPDDocument*>(GetWbDoc());
  if (shown == nullptr) return 0;
  // Set before the PDU is read, so even one that fails to read counts. The document and page
  // switch handlers play an animating step only while this is 0.
  m_bReceivedView = 1;
  CPDViewingPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  const unsigned char action = pdu.GetAction();
  if (action == 10) {
    PDLog::DebugInfo(L"SyncTask PD_VIEWPDU_ACTION_SYNC_END");
    lock.Release();
    OnReceiveSyncEnd(senderId);
    return 0;
  }
  // The archive now stands just behind the PDU record, where the asker's own view values begin.
  // Returning here keeps the asker's page from being applied to this user's view.
  if (action == 9) return OnNeedSyncReceive(*shown, pdu, ar, senderId, lock);
  CDvApp* app = GetApp();
  const unsigned long id = pdu.GetDocumentID();
  CPDDocument* doc = app != nullptr ? app->GetDocByDocID(id) : nullptr;
  // A document is found only when app is set, so this test also covers each use of app inside the
  // block.
  if (doc != nullptr && !(app->IsQsDoc(doc) && !doc->IsVisibleDoc())) {
    const unsigned long page = pdu.GetPageID();
    {
      CPDDoc* active = CDvApp::GetActiveDoc().document;
      if (active != nullptr && active->GetDocID() != id && doc->IsEnableDoc() &&
          doc->GetDocManager().IsVisible() && (!app->IsPractiveSession() || app->IsPanelist())) {
        app->SetCurrentDocumentByDocID(id);
        app->OnCommand(kCmdSelectDocument,
                       static_cast<unsigned long>(app->GetDocumentPosition(doc)));
        app->SwitchDocument(id, 0);
        app->SetCurrentDocumentByDocID(id);
      }
      if (!app->IsInfoDoc(doc) && !app->IsQsDoc(doc)) {
        const unsigned long count = doc->GetPageCount();
        const long current = doc->GetCurrentPagePos();
        // A page past the end shows the last one: page 12 of a 10-page document gives target 9,
        // and an empty document gives 0.
        if (page < count) {
          if (static_cast<long>(page) != current) {
            doc->SetLastViewedSlideIndex(static_cast<int>(current));
            doc->ChangeCurrentPage(static_cast<int>(page), 0);
          }
        } else {
          const long target = count > 0 ? static_cast<long>(count) - 1 : 0;
          if (target != current) doc->SetLastViewedSlideIndex(static_cast<int>(current));
          doc->ChangeCurrentPage(static_cast<int>(target), 0);
        }
      }
    }
    // Rotations and viewports are of the page shown, never one past the document.
    const unsigned short pageNo = static_cast<unsigned short>(page);
    switch (action) {
      case 4:
        app->HandleCommand(kCmdFitWindow, 0);
        SyncRotationDegree(ar, doc, pageNo);
        break;
      case 5: {
        app->HandleCommand(kCmdFitWidth, 0);
        // Fit to width stays applied when the two origin values are missing; only the origin and
        // the rotation are left as they were.
        if (ar.GetReadableSize() < 8) break;
        int32_t x = 0, y = 0;
        ar >> x >> y;
        SyncRotationDegree(ar, doc, pageNo);
        doc->GetZoomContext().SetOrgX(x);
        doc->GetZoomContext().SetOrgY(y);
        doc->OnDocZoomContextChanged();
        break;
      }
      case 7: {
        // Two 4-byte origins and a 4-byte zoom make 12 bytes. With fewer, even the current fit
        // mode is kept.
        if (ar.GetReadableSize() < 12) break;
        int32_t x = 0, y = 0;
        float zoom = 0;
        ar >> x >> y >> zoom;
        // Compares with the document fetched on entry, so the selection is sent here even if the
        // block above has already switched.
        if (doc != shown) {
          app->OnCommand(kCmdSelectDocument,
                         static_cast<unsigned long>(app->GetDocumentPosition(doc)));
          app->SwitchDocument(id, 0);
        }
        app->OnCommand(kCmdNoFit, 0);
        SyncRotationDegree(ar, doc, pageNo);
        // The page display was clamped above, but a viewport for a page past the end is dropped,
        // not moved to the last page.
        if (page < doc->GetPageCount())
          doc->SynchronizeViewport(static_cast<long>(page), x, y, zoom);
        break;
      }
      case 1:
      case 2: {
        const bool enter = action == 1;
        PDLog::DebugInfo(enter ? L"Receive make full screen view command!"
                               : L"Receive exit full screen view command!");
        if (app->IsProspect() || (app->IsPractiveSession() && !app->IsPanelist())) return 0;
        CPDDoc* active = CDvApp::GetActiveDoc().document;
        if (active != nullptr && active->GetDocID() != id && doc->IsEnableDoc() &&
            doc->GetDocManager().IsVisible()) {
          app->OnCommand(kCmdSelectDocument,
                         static_cast<unsigned long>(app->GetDocumentPosition(doc)));
          app->SwitchDocument(id, 0);
        }
        // Fetched again because the switch above may have changed the active document. Entering is
        // skipped when full screen is already on; leaving is passed on regardless.
        auto* now = dynamic_cast<CPDDocument*>(CDvApp::GetActiveDoc().document);
        if (now != nullptr && !app->IsInfoDoc(now) && (!enter || !app->IsFullScreen())) {
          if (CPDView* wb = now->GetWbView()) {
            wb->OnCommand(enter ? kCmdFullScreen : kCmdExitFullScreen,
                          reinterpret_cast<unsigned long>(now->GetFullScreenView()));
          }
        }
        PDLog::DebugInfo(enter ? L"Finish make full screen view command!"
                               : L"Finish exit full screen view command!");
        break;
      }
      default:
        break;  // 8: the zoom is not applied
    }
  }
  PDLog::DebugInfo(L"SyncTask PD_OnSendSyncEnd Begin pViewingPdu->GetAction() = %d",
                   static_cast<int>(action));
  if (action == 4 || action == 5 || action == 7 || action == 8) {
    PDLog::DebugInfo(L"SyncTask GetAction() m_bSync = %d ,senderId = %d,USerID = %d",
                     static_cast<int>(m_bSync), static_cast<int>(senderId),
                     static_cast<int>(pdu.GetParam()));
    // The parameter names the user being answered. If user 7 is waiting, a PDU with 7 ends the
    // wait; one with 9 is only acknowledged to its sender.
    if (IsSync() && pdu.GetParam() == GetUserId()) {
      OnReceiveSyncEnd(senderId);
      // OnReceiveSyncEnd can return before clearing the flag, with no active document or with
      // users still pending, so it is cleared here too.
      SetSync(false);
      lock.Release();
    } else {
      lock.Release();
      OnSendSyncEnd(senderId);
    }
  }
  return 0;
}

// Compares the asker's document, page, fit, origin, zoom and rotation with the view shown here. A
// full match is answered with a sync end, any mismatch by sending the view again. The archive is
// not read when the document or page already differs.
int CDvRemoteView::OnNeedSyncReceive(CPDDocument& shown, CPDViewingPDU& pdu, CPDMemArchive& ar,
                                     unsigned long senderId, COutputLock& lock) {
  if (!shown.IsPresenter()) {
    PDLog::DebugInfo(
        L"CDvRemoteView::PD_VIEWPDU_ACTION_NEEDSYNC, No-presenter receives "
        L"PD_VIEWPDU_ACTION_NEEDSYNC");
    return 0;
  }
  bool reply = false;
  unsigned short degree = 0;
  if (pdu.GetDocumentID() != shown.GetDocID() ||
      static_cast<long>(pdu.GetPageID()) != shown.GetCurrentPagePos()) {
    reply = true;
  } else {
    const CDvZoomContext& zoom = shown.GetZoomContext();
    // The fit mode decides what follows: 2 brings an origin of 8 bytes, 1 brings nothing, and
    // other values bring origin and zoom, 12 bytes. The rotation degree comes after these.
    const unsigned long fit = pdu.GetParam();
    if (fit == 2) {
      // Values cut short count as a view out of step.
      int32_t x = 0, y = 0;
      if (ar.GetReadableSize() < 8) {
        reply = true;
      } else {
        ar >> x >> y;
        reply = !(zoom.GetFitToWindow() == 2 && zoom.GetOrgX() == x && zoom.GetOrgY() == y);
      }
    } else if (fit == 1) {
      reply = zoom.GetFitToWindow() != 1;
    } else if (ar.GetReadableSize() < 12) {
      reply = true;
    } else {
      int32_t x = 0, y = 0;
      float factor = 0;
      ar >> x >> y >> factor;
      // The comparison has no tolerance, so the slightest difference in zoom counts as out of
      // step.
      reply = !(zoom.GetFitToWindow() == 0 && zoom.GetOrgX() == x && zoom.GetOrgY() == y &&
                zoom.GetZoomFactor() == static_cast<double>(factor));
    }
    if (ar.GetReadableSize() < 2) {
      degree = kNoDegree;
      PDLog::DebugWarn(L"\"PD_VIEWPDU_ACTION_NEEDSYNC\", can't read rotation degree: EOF.");
    } else {
      uint16_t d = 0;
      ar >> d;
      degree = d;
    }
    PDLog::DebugInfo(
        L"\"PD_VIEWPDU_ACTION_NEEDSYNC\", bNeedReply = %d, rotation degree from PDU is %d.",
        reply ? 1 : 0, static_cast<int>(degree));
    // Rotation can only turn a match into a mismatch. A degree read from the remains of cut-short
    // values does no harm, as reply is already true then. A missing degree alone does not cause a
    // resend.
    if (!reply && degree != kNoDegree) {
      const unsigned short own = shown.GetPageRotationDegreeByPageID(
          static_cast<unsigned long>(shown.GetCurrentPagePos()));
      if (own != kNoDegree && own != degree) reply = true;
    }
  }
  lock.Release();
  if (reply) {
    // The command carries no user id, so the asker is held in this member just while the command
    // runs and reset to 0 after it.
    m_dwReplyToUserID = static_cast<uint32_t>(senderId);
    if (CDvApp* app = GetApp()) app->OnCommand(kCmdResendView, 1);
    m_dwReplyToUserID = 0;
  } else {
    OnSendSyncEnd(senderId);
  }
  return 0;
}
