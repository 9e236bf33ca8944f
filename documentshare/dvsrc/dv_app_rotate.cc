// Quarter turns of the active document's pages, kept in each page's header
// and sent to the session when the presenter turns a page online.
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pd_wb_page_header.h"

namespace {

CPDDocument* ActiveDocument() {
  const CDvApp::ActiveDoc& active = CDvApp::GetActiveDoc();
  return active.present ? dynamic_cast<CPDDocument*>(active.document) : nullptr;
}

}  // namespace

// Returns 0 when the turn is refused: no active document, an info or quick-start document, a
// presentation, or no current page. A page without a header gives 1 although nothing is turned.
int CDvApp::SetDocumentRotate(int clockwise) {
  m_rotateRequests.push_back(clockwise);
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr || IsInfoDoc(doc) || IsQsDoc(doc) || doc->IsPresentation()) return 0;
  CPDWbPage* page = doc->GetCurrentPage();
  if (page == nullptr) return 0;
  CPDWbPageHeader* header = page->GetPDPageHeader();
  if (header == nullptr) return 1;
  const int pos = doc->GetCurrentPagePos();
  const int degree = header->GetDocumentRotationDegree();
  // The old angle goes on the undo stack before the page is changed; taken later, it would record
  // the new angle.
  doc->PushPageRotationToUndoStack(pos, static_cast<unsigned short>(degree));
  // One step of 360 is enough while the stored angle lies in 0 to 359: 270 clockwise gives 360 and
  // wraps to 0, and 0 the other way gives -90 and wraps to 270.
  int turned = clockwise != 0 ? degree + 90 : degree - 90;
  if (turned >= 360) turned -= 360;
  if (turned < 0) turned += 360;
  doc->SetPageRotationDegreeByPageID(static_cast<unsigned short>(pos), static_cast<unsigned short>(turned));
  // The local turn is already made here, so offline, or without a remote view, it simply stays
  // local.
  if (m_bPresenter && m_oContext.m_nOnlineWorkMode != 0) {
    if (CDvRemoteView* remote = GetRemoteView()) {
      remote->OnPageRotation(doc->GetDocID(), static_cast<unsigned long>(pos), static_cast<unsigned long>(turned), 0);
    }
  }
  return 1;
}

// Unlike SetDocumentRotate, this leaves no undo entry and refuses when the current page holds an
// embedded HMF object.
int CDvApp::RotatePage(int page, int clockwise) {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr || IsInfoDoc(doc) || doc->IsPresentation()) return 0;
  CPDWbPage* current = doc->GetCurrentPage();
  if (current == nullptr || current->HasHMFEmbeddedObject()) return 0;
  CPDWbPageHeader* header = current->GetPDPageHeader();
  if (header == nullptr) return 1;
  const int degree = header->GetDocumentRotationDegree();
  // The % operator keeps the sign of its left side, hence the added 360: from 0 counterclockwise,
  // -90 % 360 is -90, plus 360 gives 270.
  const int turned = ((degree + (clockwise != 0 ? 90 : -90)) % 360 + 360) % 360;
  const auto number = static_cast<unsigned short>(page);
  doc->SetPageRotationDegreeByPageID(number, static_cast<unsigned short>(turned));
  if (m_bPresenter && m_oContext.m_nOnlineWorkMode != 0) {
    if (CDvRemoteView* remote = GetRemoteView()) {
      remote->OnPageRotation(doc->GetDocID(), number, static_cast<unsigned long>(turned), 0);
    }
  }
  return 1;
}

// A missing document, page or header reads as 0, the same answer as an unturned page.
unsigned short CDvApp::GetDocRotationDegree() {
  CPDDocument* doc = ActiveDocument();
  CPDWbPage* page = doc != nullptr ? doc->GetCurrentPage() : nullptr;
  CPDWbPageHeader* header = page != nullptr ? page->GetPDPageHeader() : nullptr;
  return header != nullptr ? header->GetDocumentRotationDegree() : 0;
}
