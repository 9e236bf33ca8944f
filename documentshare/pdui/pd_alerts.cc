// The UI manager's alerts, modal bookkeeping and close-tab question.
#include <string>

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_close_tab_panel.h"
#include "documentshare/pdui/pd_localizable.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "platform/base/encoding.h"
#include "platform/ui/modal.h"
#include "widgetkit/popups/cu_warning_window.h"

using pdui::Localized;

// Static, so the choice holds for every manager and lasts as long as the process; it is not stored
// here.
bool CPDUIMgr::m_bNeedShowCloseTabWarning = true;

void CPDCloseTabWarningPanel::awakeFromNib() {
  m_pUIMgr = nullptr;
  m_nDocID = 0;
}

int CPDCloseTabWarningPanel::RunModal() {
  m_bShowing = true;
  // Cleared so that a tick from an earlier question does not carry over.
  m_bChecked = false;
  platform::ui::AlertSpec spec;
  spec.title = m_pUIMgr ? m_pUIMgr->GetMeetingTitle() : std::string();
  spec.message = Localized("Are you sure you want to close this document?");
  spec.buttons = {Localized("Yes"), Localized("No")};
  spec.checkBox = Localized("Do not show this message again");
  const platform::ui::AlertAnswer answer = platform::ui::RunAlert(spec);
  // Recorded before the handlers run, since OnYes passes the check box state on.
  m_bChecked = answer.checked;
  // Any other answer runs neither handler and is just returned to the caller.
  if (answer.button == 1) OnYes();
  else if (answer.button == 2) OnNo();
  return answer.button;
}

void CPDCloseTabWarningPanel::OnYes() {
  // The panel closes before the manager is told, because that call goes on to close the document.
  close();
  if (m_pUIMgr) m_pUIMgr->SetNeedCloseTabWarningPanel(1, GetShowChecked(), m_nDocID);
}

void CPDCloseTabWarningPanel::OnNo() {
  close();
  // The manager ignores answer 2, so a box ticked together with No changes nothing.
  if (m_pUIMgr) m_pUIMgr->SetNeedCloseTabWarningPanel(2, false, m_nDocID);
}

std::string CPDUIMgr::GetMeetingTitle() const {
  switch (m_nMeetingType) {
    case 1: return CPDBundle::GetInstance()->GetProductName();
    case 2: return Localized("Course Desk", "Brantel Tandor Course Desk");
    case 3: return Localized("Gala Room", "Brantel Tandor Gala Room");
    default: return "Tandor Room";
  }
}

// Shows one modal warning and returns its answer, or 0 without showing anything for a null
// message. The kind is what EndModalSession later matches against; the style goes only to the
// window.
int CPDUIMgr::RunAlertOfKind(const void* message, int kind, int style, const std::string& title) {
  if (!message) return 0;
  m_bModalRunning = true;
  m_nModalSessionType = kind;
  const std::string text = Localized(static_cast<const char*>(message));
  // Over the window the document is shown in.
  platform::ui::Window* owner = m_pParentView != nullptr ? m_pParentView->window() : nullptr;
  const int answer = ShowWarningWindowOver(owner, style, text.c_str(), nullptr, title.c_str());
  m_bModalRunning = false;
  return answer;
}

int CPDUIMgr::ShowAlert(const void* message) { return RunAlertOfKind(message, 0, 0, GetMeetingTitle()); }
int CPDUIMgr::ShowAlertforSave(const void* message) { return RunAlertOfKind(message, 2, 0, GetMeetingTitle()); }
int CPDUIMgr::ShowAlertforAudoAdvance(const void* message) {
  return RunAlertOfKind(message, 4, 0, GetMeetingTitle());
}
int CPDUIMgr::ShowWarningWindow(const void* message) { return RunAlertOfKind(message, 0, 5, GetMeetingTitle()); }
int CPDUIMgr::ShowWarningWindowforSave(const void* message) {
  return RunAlertOfKind(message, 2, 5, GetMeetingTitle());
}
int CPDUIMgr::ShowAlertWindowForMultiFilesOpen(const void* message, const char* title) {
  return RunAlertOfKind(message, 1, 1, title ? Localized(title) : std::string());
}
int CPDUIMgr::ShowAlertWithModalSessionType(const void* message, unsigned long kind) {
  // Kind 5 changes only the title; the kind itself is passed on unchanged.
  const std::string title = kind == 5 ? Localized("Share Document", "Share File") : GetMeetingTitle();
  return RunAlertOfKind(message, static_cast<int>(kind), 0, title);
}

// The text handed out belongs to m_localizedTabTitle, so it is valid only until the next call. A
// failed conversion still returns 1, with an empty title.
int CPDUIMgr::GetLocalizedTabTitle(const wchar_t** out, const void* key) {
  if (!out || !key) return 0;
  // wchar_t holds 32-bit characters in the host's order here.
  static_assert(sizeof(wchar_t) == 4);
  m_localizedTabTitle.clear();
  if (!platform::text::Utf8ToWide(Localized(static_cast<const char*>(key)), m_localizedTabTitle))
    m_localizedTabTitle.clear();
  *out = m_localizedTabTitle.c_str();
  return 1;
}

int CPDUIMgr::EndModalSession(int kind) {
  if (!m_bModalRunning) return 0;
  // Kind 0 ends whichever session is running; another kind must match, so EndModalSession(2)
  // leaves an auto-advance alert (kind 4) up.
  if (kind == 0 || kind == m_nModalSessionType) {
    platform::ui::ModalRun::Abort();
    m_bModalRunning = false;
    // Detaches the panel, so an answer that arrives after the abort reaches no manager and closes
    // no document.
    m_closeTabPanel.setUIMgr(nullptr);
  }
  m_bSaveRetry = false;
  return 0;
}

// Returns 0 when the question is already up, 1 when the document is closed without asking, and
// otherwise the button pressed.
int CPDUIMgr::CheckCloseTab(int docID) {
  if (m_closeTabPanel.IsModalWindow()) return 0;
  // Set before the modal run, because TryCloseSaveDialog and CloseSaveDialogBySwitch compare
  // against it while the question is up.
  m_nSaveDocID = docID;
  m_nModalSessionType = 2;
  if (!m_bNeedShowCloseTabWarning) {
    CloseDocumentConfirmed(docID);
    return 1;
  }
  m_bModalRunning = true;
  // Set for each question, since EndModalSession clears it. Yes then closes the document through
  // SetNeedCloseTabWarningPanel before RunModal returns.
  m_closeTabPanel.setUIMgr(this);
  m_closeTabPanel.setDocID(static_cast<uint32_t>(docID));
  const int answer = m_closeTabPanel.RunModal();
  m_bModalRunning = false;
  m_closeTabPanel.close();
  return answer;
}

void CPDUIMgr::SetNeedCloseTabWarningPanel(int answer, bool showAgain, unsigned long docID) {
  if (answer != 1) return;
  // Only a Yes gets this far, so only a Yes can change whether later closes ask.
  m_bNeedShowCloseTabWarning = showAgain;
  CloseDocumentConfirmed(static_cast<int>(docID));
}

void CPDUIMgr::CloseDocumentConfirmed(int docID) {
  CPDBundle* bundle = CPDBundle::GetInstance();
  // With save control on, the close goes through the module, except for app type 4, which the
  // bundle closes directly.
  if (bundle->IsSaveControl() && bundle->PDGetDocAppType(docID) != 4) {
    if (CPDMod* mod = bundle->GetPDMod()) mod->CloseDocument(docID);
  } else {
    bundle->PDCloseDocument(docID, true);
  }
}

int CPDUIMgr::TryCloseSaveDialog(long docID) {
  if (docID != m_nSaveDocID) return 0;
  // Read before the session is ended, so the panel's state is taken as it was before the abort.
  const bool panelUp = m_closeTabPanel.IsModalWindow();
  EndModalSession(2);
  if (panelUp) m_closeTabPanel.close();
  return 0;
}

int CPDUIMgr::CloseSaveDialogBySwitch(long docID) {
  // Ends the question only when another document becomes current; if docID is the one being asked
  // about, it stays up.
  if (docID != m_nSaveDocID) EndModalSession(2);
  return 0;
}
