// The agenda: a stored document the UI hands over by path, opened as a
// local document the session does not see, optionally advancing by itself,
// with everybody's rights narrowed until it stops.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/encoding.h"

namespace {

// Rights the agenda grants: bits 2 and 4, and page navigation (256) too.
constexpr unsigned long kAgendaPresenterRights = 6;
constexpr unsigned long kAgendaAttendeeRights = 262;
constexpr uint32_t kStoppedAgendaInterval = 60;
// The reason of the users' change an agenda's stop reports to the node tree.
constexpr unsigned long kAgendaUsersChanged = 10;

// Answers through stat, which follows symbolic links, so a link whose target is gone counts as
// absent.
bool FileExists(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0;
}

}  // namespace

// These values stand until StartAgenda meets a .hmf path and overwrites the members it takes from
// the settings.
void CDvApp::InitAgenda() { m_oAgendaValue = {0, 0, 0, 20}; }

// Starting takes both a non-null param and mode 0. A null param with mode 0 goes to StopAgenda,
// which then only reports whether an agenda is running. The UI is told the zoom state even when
// the call fails.
bool CDvApp::SetAgendaParam(tagAgendaSettingParam* param, int mode) {
  const bool result = param == nullptr || mode != 0 ? StopAgenda(mode) : StartAgenda(param);
  NotifyUIZoomState();
  return result;
}

// The running flag is raised at the end, so each early false return leaves the agenda not running.
// A second start while one runs is refused.
bool CDvApp::StartAgenda(tagAgendaSettingParam* param) {
  if (GetAgendaState()) return false;
  if (param != nullptr && param->pszPath != nullptr) {
    // SplitPath writes up to the path's length into each part.
    const size_t size = std::max<size_t>(1024, std::strlen(param->pszPath) + 1);
    std::vector<char> name(size, '\0'), ext(size, '\0');
    SplitPath(param->pszPath, nullptr, name.data(), ext.data());
    std::string display = param->pszName != nullptr ? param->pszName : "";
    // A caller's name is used as given. The fallback file name is cut at its last dot, so
    // "plan.hmf" is shown as "plan".
    if (display.empty()) {
      display = name.data();
      if (const size_t dot = display.rfind('.'); dot != std::string::npos) display.resize(dot);
    }
    if (::strncasecmp(ext.data(), ".hmf", 4) == 0) {
      // Bit 1 of dwFlags is auto-advance and bit 2 is the return to the beginning, so 3 asks for
      // both. Attendee navigation is the opposite of auto-advance.
      m_oAgendaValue.bAutoAdvance = (param->dwFlags & 1) != 0 ? 1 : 0;
      m_oAgendaValue.bReturnToBeginning = (param->dwFlags & 2) != 0 ? 1 : 0;
      m_oAgendaValue.wInterval = param->wInterval;
      m_oAgendaValue.bAttendeeNavigation = m_oAgendaValue.bAutoAdvance != 0 ? 0 : 1;
      if (!FileExists(param->pszPath)) return false;

      std::wstring path, title;
      if (!platform::text::Utf8ToWide(param->pszPath, path)) return false;
      // A title that cannot be converted is dropped and OpenDocument gets null for it, while a
      // path that cannot be converted ends the start.
      if (!platform::text::Utf8ToWide(display, title)) title.clear();
      unsigned long docId = 0;
      OpenDocument(path.c_str(), &docId, title.empty() ? nullptr : title.c_str(), 0, 0, 0, 0);
      // docId stays 0 unless OpenDocument fills it in, and this lookup is what decides whether the
      // opening worked.
      CPDDocument* doc = GetDocByDocID(docId);
      if (doc == nullptr) return false;

      // Saving it later asks for a place: it has no path of its own.
      doc->SetModifiedFlag(1);
      doc->SetPathName(L"");
      doc->SetPreDownloadFlag(1);
      // The document is listed, given its excluded view and marked as an agenda before
      // SwitchDocument turns to it.
      AddAgendaDoc(doc);
      doc->GetDocManager().SetAgendaDoc(1);
      const uint32_t interval = m_oAgendaValue.wInterval;
      if (m_oAgendaValue.bAutoAdvance != 0 && interval > 0) SetAdvanceDoc(doc);
      SetCFWDocStatus(2, docId);
      SwitchDocument(docId, 1);
      SendUiMessage(6034, 0, 0, nullptr);

      if (CPDAdvancePageDlg* dlg = GetAdvancePageDlg()) {
        dlg->SetApp(this);
        dlg->SetIntervalTime(interval);
        CPDWbPage* page = doc->GetFocusPage();
        // The first countdown must outlast the page's own animation. A duration of 4500 gives 4500
        // / 1000 + 1 = 5, so an interval of 3 starts from 5 and one of 10 from 10. Without a focus
        // page the floor is 1.
        const unsigned long cover = (page != nullptr ? page->GetAutoAnimationDuration(0) : 0) / 1000 + 1;
        dlg->ResetSpareTime(static_cast<int>(std::max<unsigned long>(interval, cover)));
        dlg->SetReturnToBeginning(m_oAgendaValue.bReturnToBeginning != 0);
        dlg->SetStartAdvance(m_oAgendaValue.bAutoAdvance);
      }
      StartAutoAnimation(doc, 0, 1);

      CDvSessionCtrlContext& rights = doc->GetSessionCtrlContext();
      // Both roles are cleared first, so the grants below are the only rights left. Under
      // auto-advance an attendee gets none, because attendee navigation is then 0.
      rights.SetCanDo(1, CDvSessionCtrlContext::kAllPrivileges, 0);
      rights.SetCanDo(0, CDvSessionCtrlContext::kAllPrivileges, 0);
      if (GetPresenter()) {
        rights.SetCanDo(1, kAgendaPresenterRights, 1);
      } else if (m_oAgendaValue.bAttendeeNavigation != 0) {
        rights.SetCanDo(0, kAgendaAttendeeRights, 1);
      }
    }
  }
  SetAgendaState(true);
  SetAgendaPrivilege(0, 0, 0);
  SendUiMessage(1006, GetDocRotationStatus() ? 1 : 0, 0, nullptr);
  return true;
}

// Mode 0 changes nothing and only reports that an agenda runs. Mode 2 also clears the agenda
// documents away; other modes leave them open and end only their agenda role.
bool CDvApp::StopAgenda(int mode) {
  if (!GetAgendaState()) return false;
  if (mode == 0) return true;

  // Each pass takes the first id and removes it from the list, by RemoveAt or RemoveAgendaDoc, and
  // that is what ends the loop.
  while (m_aAgendaDocs.GetCount() > 0) {
    const int id = m_aAgendaDocs[0];
    CPDDocument* doc = GetDocByDocID(static_cast<unsigned long>(id));
    if (doc == nullptr) {
      // Closed by the user meanwhile: only its id is left.
      m_aAgendaDocs.RemoveAt(0);
      continue;
    }
    RemoveAgendaDoc(doc);
    doc->GetDocManager().SetAgendaDoc(0);
    if (mode == 2) {
      // The advance document is dropped before the document is cleared, so it does not go on
      // pointing at it. The continue keeps the rest of the loop from touching doc afterwards.
      if (GetAdvanceDoc() == doc) SetAdvanceDoc(nullptr);
      ClearCurrentDocument(static_cast<unsigned long>(id), 1);
      continue;
    }
    CDvSessionCtrlContext& rights = doc->GetSessionCtrlContext();
    const int presenter = GetPresenter() ? 1 : 0;
    rights.SetCanDo(presenter, CDvSessionCtrlContext::kAllPrivileges, 0);
    // Clearing and then granting leaves the presenter with the full set, whatever the agenda had
    // narrowed it to.
    if (presenter != 0) rights.SetCanDo(1, CDvSessionCtrlContext::kAllPrivileges, 1);
    // This test needs the advance document still set, so the reset to nullptr waits until after
    // the loop.
    if (GetAdvanceDoc() == doc) {
      if (CPDWbPage* page = doc->GetFocusPage()) page->StopAutoAnimation();
    }
  }

  if (CPDAdvancePageDlg* dlg = GetAdvancePageDlg()) {
    dlg->SetStartAdvance(0);
    // The interval is set before ResetSpareTime, which is called here without a time of its own.
    dlg->SetIntervalTime(kStoppedAgendaInterval);
    dlg->ResetSpareTime();
  }
  SetAdvanceDoc(nullptr);
  SendUiMessage(6025, 0, 0, nullptr);
  if (CDvWbView* view = GetWbView()) view->SyncViewport(0);
  SetAgendaState(false);
  SetAgendaPrivilege(1, 0, 0);
  // The rights came back: the embedded objects learn it as a change of users.
  CPDNodeBase::OnUserChanged(nullptr, kAgendaUsersChanged);
  SendUiMessage(1006, GetDocRotationStatus() ? 1 : 0, 0, nullptr);
  return true;
}

// Goes by the mark on the document itself, not by m_aAgendaDocs. An id with no open document gives
// false.
bool CDvApp::IsAgendaDoc(unsigned long docId) const {
  CPDDocument* doc = GetDocByDocID(docId);
  return doc != nullptr && doc->GetDocManager().IsAgendaDoc(1);
}

// A document already listed returns early and keeps its single entry. The excluded view is the
// remote view, and RemoveAgendaDoc undoes both steps.
void CDvApp::AddAgendaDoc(const CPDDoc* doc) {
  if (doc == nullptr) return;
  auto* d = const_cast<CPDDoc*>(doc);
  const int id = static_cast<int>(d->GetDocID());
  if (id != 0 && m_aAgendaDocs.GetIndex(id) >= 0) return;
  m_aAgendaDocs.Add(id, 0);
  d->SetExcludeView(GetRemoteView());
}

void CDvApp::RemoveAgendaDoc(const CPDDoc* doc) {
  if (doc == nullptr) return;
  auto* d = const_cast<CPDDoc*>(doc);
  m_aAgendaDocs.Remove(static_cast<int>(d->GetDocID()));
  d->SetExcludeView(nullptr);
}

// Null comes back for an index out of range and also for a listed id whose document has been
// closed, so a caller walking the list must test each result.
CPDDoc* CDvApp::GetAgendaDocAt(int index) const {
  if (index < 0 || index >= m_aAgendaDocs.GetCount()) return nullptr;
  return GetDocByDocID(static_cast<unsigned long>(m_aAgendaDocs[index]));
}
