// Received animation-event, slide-status and automatic-advance PDUs: the
// presenter's builds replayed on the shown page or kept for later, hidden
// and shown slides, and automatic page advance turned on or off.
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Reads three kinds of PDU and applies each to the document named by its id. Each handler returns
// -1 when the PDU does not read and 0 otherwise, also when the document is unknown. A build step
// for the shown page is played by the page view and then noted in the document, while actions 9 to
// 13 work on the animation state the document stores. Slide status changes only the document;
// automatic advance also sets the application's advance document and the dialog's attendee flag.
constexpr unsigned long kNoGroup = 0xFFFFFFFF;
// The viewer message that automatic advance was turned on.
constexpr int kMsgAdvanceOn = 13;

}  // namespace

int CDvRemoteView::OnAnimationEventPdu(CPDMemArchive& ar, unsigned long senderId) {
  CPDAnimationEventPDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  CPDDocument* doc = DvGetDocByDocID(pdu.GetDocumentID());
  if (doc == nullptr) return 0;
  const unsigned char action = pdu.GetAction();
  const unsigned long page = pdu.GetPageID();
  const unsigned long group = pdu.GetShapeGroupID();
  const auto step = static_cast<long>(pdu.GetParam());
  PDLog::DebugInfo(L"Animation PDU(Action=%d, PageID=%d, DocID=%d, ShapeID=%x, Param=%d)",
                   static_cast<int>(action), static_cast<int>(page),
                   static_cast<int>(pdu.GetDocumentID()), static_cast<unsigned int>(group),
                   static_cast<int>(step));
  // Pages outside the document are not the document's to animate.
  if (page >= doc->GetPageCount()) return 0;
  // Actions 9 and 8 are dealt with ahead of the current-view check below, so action 9 stores its
  // state even when the document has no view.
  if (action == 9) {
    doc->SetAnimatingStatus(page, group, step);
    doc->SetAnimatingItem(page, group, step, 10, 0, 1);
    doc->DeleteAnimatingItem(page & 0xFFFFu, 1, 0);
    return 0;
  }
  if (action == 8) {
    if (CPDWbPage* loaded = doc->LoadPage(static_cast<long>(page), 0)) {
      loaded->ShowAllShape(doc->GetCurrentView());
    }
    return 0;
  }
  if (doc->GetCurrentView() == nullptr) return 0;
  const bool fromServer = IsFromServer(senderId);
  // Actions 8 and 9 have returned by now, so this branch takes what is left outside 10 to 13. The
  // same actions for a page that is not shown match no branch and change nothing.
  if (static_cast<long>(page) == doc->GetCurrentPagePos() && action != 10 && action != 11 &&
      action != 12 && action != 13) {
    // The shown page plays the step now; the item notes whether it did.
    auto* pageView = dynamic_cast<CDvWbView*>(doc->GetCurrentView());
    const long played = pageView != nullptr ? pageView->OnAnimationAction(action, group, pdu.GetParam()) : 0;
    doc->HandleAnimationPDU(page, group, step, action, played != 0 ? 1 : 0, 1);
  } else if (fromServer && action == 10) {
    // Must come before the plain action 10 branch: from the server, action 10 is handed on as
    // action 5 and marked as not played; from any other sender it is stored as an item with 10.
    doc->HandleAnimationPDU(page, group, step, 5, 0, 1);
  } else if (action == 12) {
    if (group != kNoGroup) {
      // With param1 12 and param 0x103 the item starts with 0, its step is 3 and its last byte 12;
      // any other param1 makes the first field 1. The item stays ours until AddAnimatingItem
      // accepts it, so a refused one is deleted here.
      auto* item = new tagPDAnimatingItem{static_cast<uint8_t>(pdu.GetParam1() == 12 ? 0 : 1),
                                          0,
                                          static_cast<uint32_t>(page),
                                          static_cast<uint32_t>(group),
                                          static_cast<int32_t>(pdu.GetParam() & 0xFF),
                                          static_cast<uint8_t>(pdu.GetParam1() & 0xFF)};
      if (!doc->AddAnimatingItem(item)) delete item;
    }
  } else if (action == 13) {
    if (pdu.GetParam1() == 13) {
      // The status is saved first, because the next call clears the page's items.
      doc->SaveCurrentPageAnimatingStatus(page);
      doc->ClearAllAnimatingItems(page);
    } else if (!doc->IsUsedAnimationSetp(page)) {
      doc->HandleAnimatingStep(static_cast<long>(page));
    }
    m_bReceivedView = 0;
  } else if (action == 10) {
    doc->SetAnimatingItem(page, group, step, 10, 1, 0);
  } else if (action == 11) {
    doc->SetAnimatingItem(page, group, step, 11, 1, 0);
  }
  return 0;
}

int CDvRemoteView::OnSlideStatusPdu(CPDMemArchive& ar) {
  CPDSlideStatusPdu pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  if (GetApp() == nullptr) return 0;
  CPDDocument* doc = DvGetDocByDocID(pdu.GetDocID());
  if (doc == nullptr) return 0;
  const unsigned long count = pdu.GetSlideCount();
  // The first test that holds decides, so the two whole-document forms win over the per-slide
  // ones, which also need the PDU's records and their count.
  if (pdu.IsHideAllSlides()) {
    doc->SetAllSlideToHide(count);
  } else if (pdu.IsActiveAllSlides()) {
    doc->SetAllSlideToActive(count);
  } else if (pdu.IsHideSlide()) {
    doc->SetSlideStatus(count, pdu.GetSlideRecords(), pdu.GetRecordCount(), 0);
  } else if (pdu.IsActiveSlide()) {
    doc->SetSlideStatus(count, pdu.GetSlideRecords(), pdu.GetRecordCount(), 1);
  }
  return 0;
}

int CDvRemoteView::OnAdvancePagePdu(CPDMemArchive& ar) {
  CPDAdvancePagePDU pdu;
  if (!pdu.SerializeFromArchive(ar)) return -1;
  const unsigned long id = pdu.GetDocID();
  CPDDocument* doc = DvGetDocByDocID(id);
  if (doc != nullptr) QVX2SynchoFlag(doc, pdu.GetQVXFlag(), 0, 0, 0);
  CDvApp* app = GetApp();
  if (app == nullptr) return 0;
  CDvApp::CPDAdvancePageDlg* dialog = app->GetAdvancePageDlg();
  // Advance goes on only for action 1 with a document the application knows. Everything else,
  // including action 1 for an unknown id, takes the else branch and leaves no advance document.
  if (pdu.GetAction() == 1 && app->IsDoc(app->GetDocByDocID(id))) {
    if (dialog != nullptr) dialog->SetAttendeeAdvance(1);
    app->SetAdvanceDocByID(id);
    // The message carries this local record's address as a long, so the record is valid only until
    // the handler returns. Only the low byte of the parameter goes in: 0x105 arrives as 5.
    struct {
      uint32_t param;
      uint32_t spareTime;
    } record{static_cast<uint32_t>(pdu.GetParam() & 0xFF), pdu.GetSpareTime()};
    app->SendUiMessage(kMsgAdvanceOn, static_cast<long>(id), reinterpret_cast<long>(&record),
                       nullptr);
  } else {
    if (dialog != nullptr) dialog->SetAttendeeAdvance(0);
    app->SetAdvanceDoc(nullptr);
  }
  return 0;
}
