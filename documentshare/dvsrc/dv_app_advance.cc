// Automatic page advance: the countdown state and the viewer's side of it,
// from the start through the one-second tick to the page turn.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "documentshare/dvsrc/dv_advance_page_dlg.h"
#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr unsigned long kInfoDocId = 0x10000;
constexpr int kCmdNextPage = 10105;
constexpr unsigned long kNextPageRequest = 0x10000;
constexpr unsigned long kNotifyAdvancePage = 10304;

CPDDocument* AsDocument(CPDDoc* doc) { return dynamic_cast<CPDDocument*>(doc); }

bool IsAgendaDocument(CPDDocument& doc) { return doc.GetDocManager().IsAgendaDoc(1); }

}  // namespace

// ---- the countdown state -------------------------------------------------------

void CPDAdvancePageDlg::ResetSpareTime() { ResetSpareTime(static_cast<int>(m_dwInterval)); }

void CPDAdvancePageDlg::ResetSpareTime(int seconds) {
  m_nSpareTime = seconds;
  if (m_pApp != nullptr) m_pApp->OnResetSpareTime(seconds);
}

bool CPDAdvancePageDlg::DecreaseSpareTime() {
  if (m_nSpareTime == 0) return false;
  --m_nSpareTime;
  // Attendees restart their own display from the interval once it runs out.
  const int announced = m_nSpareTime == 0 ? static_cast<int>(m_dwInterval) : m_nSpareTime;
  if (m_pApp != nullptr) {
    if (m_nSpareTime >= 0) m_pApp->OnResetSpareTime(m_nSpareTime);
    const int param = m_pApp->GetAppContext().GetAppType() == 1 ? 1 : 0;
    m_pApp->NotifyAdvancePage(1, announced, param);
  }
  return m_nSpareTime == 0;
}

void CPDAdvancePageDlg::CleanUp() {
  if (m_bStartAdvance && m_pApp != nullptr) m_pApp->NotifyAdvancePage(0, 0, 0);
  m_bStartAdvance = false;
}

void CPDAdvancePageDlg::SetAppAdvanceDoc() {
  if (m_pApp == nullptr) return;
  m_pApp->SetAdvanceDoc(m_bStartAdvance ? CDvApp::GetActiveDoc().document : nullptr);
}

void CPDAdvancePageDlg::ConvertTimeToString(int seconds, char* minutes, char* secs) {
  char text[16];
  if (minutes != nullptr) {
    std::snprintf(text, sizeof text, "%d", seconds / 60);
    strcpy_s(minutes, 5, text);
  }
  if (secs != nullptr) {
    std::snprintf(text, sizeof text, "%d", seconds % 60);
    strcpy_s(secs, 5, text);
  }
}

void CopyPStr(const unsigned char* src, unsigned char* dst, short dstSize) {
  if (dst == nullptr || dstSize <= 0) return;
  if (src == nullptr) {
    dst[0] = 0;
    return;
  }
  const int count = std::min<int>(src[0] + 1, dstSize);
  std::memmove(dst, src, static_cast<size_t>(count));
  dst[0] = static_cast<unsigned char>(count - 1);
}

// ---- the viewer's side -------------------------------------------------------------

void CDvApp::StartAdvancePage(int docId, bool returnToBeginning, int interval) {
  CPDDocument* doc = docId != 0 ? GetDocByDocID(static_cast<unsigned long>(docId)) : nullptr;
  if (doc == nullptr) doc = AsDocument(GetActiveDoc().document);
  if (doc == nullptr || doc->GetDocID() == kInfoDocId) return;
  CPDAdvancePageDlg* dlg = GetAdvancePageDlg();
  if (dlg == nullptr) return;
  dlg->SetStartAdvance(1);
  dlg->SetReturnToBeginning(returnToBeginning);
  dlg->SetIntervalTime(static_cast<uint32_t>(interval));
  SetAdvanceDoc(doc);
  StartAutoAnimation(doc, doc != GetActiveDoc().document ? 1 : 0, 1);
}

void CDvApp::SetAdvPageReturnToBeginning(bool on) {
  if (CPDAdvancePageDlg* dlg = GetAdvancePageDlg()) dlg->SetReturnToBeginning(on);
}

void CDvApp::StopAdvancePage() {
  CPDDocument* doc = AsDocument(GetAdvanceDoc());
  if (doc == nullptr) return;
  NotifyAdvancePage(0, 0, 0);
  if (CPDWbPage* page = doc->GetFocusPage()) page->StopAutoAnimation();
  SetAdvanceDoc(nullptr);
}

int CDvApp::StopAdvancePage(unsigned long docId) {
  CPDDoc* doc = GetAdvanceDoc();
  if (doc == nullptr) return -1;
  if (doc->GetDocID() != docId) return 0;
  StopAdvancePage();
  return 0;
}

void CDvApp::OnTimerHandleAdvancePage() {
  CPDDocument* doc = AsDocument(GetAdvanceDoc());
  if (doc == nullptr || doc->GetDocID() == kInfoDocId) return;
  const bool active = GetActiveDoc().document == doc;
  const bool agenda = IsAgendaDocument(*doc);
  if (agenda && !active) return;
  if (!doc->IsPresenter() && !agenda) return;
  CPDAdvancePageDlg* dlg = GetAdvancePageDlg();
  if (dlg == nullptr || !dlg->GetStartAdvance()) return;

  const bool wrap = dlg->GetReturnToBeginning();
  const long last = static_cast<long>(doc->GetPageCount()) - 1;
  if (doc->GetCurrentPagePos() == last && !wrap && dlg->GetSpareTime() <= 1) {
    // Advance stays on: the panel is the one to stop it.
    NotifyAdvancePage(0, 0, 0);
    return;
  }
  if (!dlg->DecreaseSpareTime()) return;

  ClearAnimationContext(doc);
  const unsigned long request = kNextPageRequest + (wrap ? 1 : 0);
  if (active) {
    OnCommand(kCmdNextPage, request);
  } else {
    doc->ChangeCurrentPageInBackground(request);
  }
  if (wrap) dlg->ResetSpareTime();
  StartAutoAnimation(doc, active ? 0 : 1, 0);
}

int CDvApp::GetAdvanceDocState(long* out) {
  if (out == nullptr) return 0;
  CPDDocument* doc = AsDocument(GetActiveDoc().document);
  *out = doc != nullptr && GetPresenter() && doc->GetDocID() != kInfoDocId && doc->GetPageCount() > 1 ? 1 : 0;
  if (GetAgendaState()) *out = 0;
  return 1;
}

void CDvApp::NotifyAdvancePage(int running, int seconds, int param) {
  if (!GetPresenter() || GetAgendaState()) return;
  CDvRemoteView* remote = GetRemoteView();
  if (remote == nullptr) return;
  CPDDoc* doc = GetAdvanceDoc();
  CDvRemoteView::tagDvAdvancePage notice{};
  notice.byFlag = static_cast<uint8_t>(running != 0 ? 1 : 0);
  notice.wSpareTime = static_cast<uint16_t>(seconds);
  notice.dwParam = static_cast<uint8_t>(param);
  notice.dwDocID = doc != nullptr ? static_cast<uint32_t>(doc->GetDocID()) : 0;
  remote->OnDocNotify(kNotifyAdvancePage, reinterpret_cast<unsigned long>(&notice));
}

void CDvApp::StartAutoAnimation(CPDDocument* doc, int background, int start) {
  if (doc == nullptr || static_cast<CPDDoc*>(doc) != GetAdvanceDoc()) return;
  CPDAdvancePageDlg* dlg = GetAdvancePageDlg();
  if (dlg == nullptr) return;
  CPDWbPage* page = doc->GetFocusPage();
  const unsigned long duration = page != nullptr ? page->GetAutoAnimationDuration(static_cast<unsigned char>(start)) : 0;
  const unsigned long cover = duration / 1000 + 1;
  dlg->ResetSpareTime(static_cast<int>(std::max<unsigned long>(cover, dlg->GetIntervalTime())));
  if (page != nullptr) page->StartAutoAnimation(GetWbView(), duration, static_cast<unsigned char>(background));
}

void CDvApp::ClearAnimationContext(CPDDoc* doc) {
  if (doc == nullptr || doc != GetAdvanceDoc()) return;
  if (CPDDocument* d = AsDocument(doc)) d->ClearAnimationContext();
}

void CDvApp::AdjustAdvanceRemaining(CPDDoc* doc, unsigned long seconds) {
  if (doc == nullptr || doc != GetAdvanceDoc() || seconds == 0) return;
  if (CPDAdvancePageDlg* dlg = GetAdvancePageDlg()) dlg->ResetSpareTime(static_cast<int>(seconds));
}

void CDvApp::OnResetSpareTime(int seconds) { SendUiMessage(6016, seconds, 0, nullptr); }

int CDvApp::SetParameters(long selector, int value) {
  switch (selector) {
    case 0:
      SetAdvanceType(value);
      break;
    case 1:
      m_nNewQuickStart = value;
      break;
    case 2:
      if (CPDDocument* doc = AsDocument(GetActiveDoc().document)) {
        if (CDvWbView* view = GetWbView()) view->OnSessionCtrlNotify(&doc->GetSessionCtrlContext());
      }
      break;
    default:
      break;
  }
  return 1;
}
