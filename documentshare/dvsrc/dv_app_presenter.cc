// The local user's roles (presenter, host, panelist), the rights the
// presenter grants, the practice session that hides the panelists'
// documents, and the session's user list.
#include <algorithm>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_page_record.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// Documents with these three ids report 100 percent in SetPresenter without a look at their pages.
// The first is also the fallback when no other document can be shown or found.
constexpr unsigned long kInfoDocID = 0x10000;
constexpr unsigned long kAppShareDocID = 0x20000;
constexpr unsigned long kQsDocID = 0xFFE0000;
// Documents of this application type belong to one presenter only.
constexpr int kStreamingAppType = 4;

// Null when nothing is active or when the active document is not a CPDDocument, so each caller has
// to test it.
CPDDocument* ActiveDocument() {
  const CDvApp::ActiveDoc& active = CDvApp::GetActiveDoc();
  return active.present ? dynamic_cast<CPDDocument*>(active.document) : nullptr;
}

}  // namespace

// Every requested bit must be set in the word of the user's current role: with 0x3, asking for 0x2
// succeeds and 0x6 fails. Asking for 0 succeeds.
bool CDvApp::CanDo(unsigned long bits) const {
  const uint32_t word =
      m_bPresenter ? CDvSessionCtrlContext::m_dwPresenterFlags : CDvSessionCtrlContext::m_dwClientFlags;
  const uint32_t b = static_cast<uint32_t>(bits);
  return (word & b) == b;
}

// Changes the local role and brings the active document, tool, dialog, UI and streaming documents
// in line. A call with the role already held returns early, so these steps run once per change.
void CDvApp::SetPresenter(int on) {
  PDLog::TraceInfo(L"SetPresenter bPresenter=%d", on);
  const bool presenter = on != 0;
  if (presenter == m_bPresenter) return;

  CPDDocument* active = ActiveDocument();
  // Set before the checks below, since CanDo chooses the rights word by this flag.
  m_bPresenter = presenter;
  m_oContext.m_bPresent = presenter ? 1 : 0;
  if (active != nullptr) {
    active->GetSessionCtrlContext().SetPresenter(presenter ? 1 : 0);
    if (CDvWbView* view = GetWbView()) view->OnSessionCtrlNotify(&active->GetSessionCtrlContext());
  }
  if (!CanDo(0x10000)) ResetCurrentTool();

  if (!presenter) {
    CloseAdvancePageDlg();
    m_oContext.SetUpdateSessionCtrlInfo(1);
  } else if (active != nullptr) {
    // The session learns the new presenter's display mode.
    if (m_bSessionAttached) {
      if (IsFullScreen()) {
        active->NotifyViews(GetWbView(), 10007, 1);
      } else {
        active->NotifyViews(GetWbView(), 10021, 0);
      }
    }
    active->NotifyViews(nullptr, 10305, 0);
  }

  // A dialog left in attendee mode does not carry over to the new presenter: the UI is told, the
  // advance document is dropped and the mode is cleared.
  CPDAdvancePageDlg* dlg = GetAdvancePageDlg();
  if (presenter && dlg != nullptr && dlg->GetAttendeeAdvance() != 0) {
    SendUiMessage(6025, 0, 0, nullptr);
    SetAdvanceDoc(nullptr);
    dlg->SetAttendeeAdvance(0);
  }

  if (active != nullptr) {
    uint32_t percent = 100;
    const unsigned long id = active->GetDocID();
    const int focus = active->GetFocusPagePos();
    if (id != kInfoDocID && id != kQsDocID && id != kAppShareDocID) {
      const tagPDPageOffsetItem* item = active->GetPageOffsetItem(focus);
      // Each download level is worth 25 percent, capped at level 4: level 2 gives 50, level 7
      // gives 100. A page without an entry counts as 0.
      percent = item != nullptr ? 25u * std::min<uint32_t>(item->wDownloadLevel, 4) : 0;
    }
    const tagDvDocPageRecord record{static_cast<uint32_t>(id), static_cast<uint16_t>(focus), percent};
    CDvRemoteView* remote = GetRemoteView();
    NotifyChangeDocPage(remote != nullptr ? static_cast<int>(remote->GetNodeID()) : 0, &record);
  }

  OnStreamingRoleChanged(presenter);

  // Ids first: closing changes the list.
  std::vector<unsigned long> streaming;
  // This comes after the last use of the active document, which may itself be among those closed
  // here.
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetAppType() == kStreamingAppType) streaming.push_back(doc->GetDocID());
  }
  for (unsigned long id : streaming) {
    PDLog::TraceInfo(L"Clear svs document");
    ClearCurrentDocument(id, 1);
  }
}

// Outside a practice session ChangeDocStateForPracticeSession returns at once, and only the flag
// and the active document's rights are updated.
void CDvApp::SetPanelist(int on) {
  const bool panelist = on != 0;
  if (panelist == m_bPanelist) return;
  m_bPanelist = panelist;
  ChangeDocStateForPracticeSession();
  if (CPDDocument* active = ActiveDocument()) active->UpdateSessionCtrlInfo();
}

// An invalid session is stored as 0. Member and global hold the same value and must change
// together.
void CDvApp::SetMeetingSession(int session, unsigned char valid) {
  m_nMeetingSession = valid != 0 ? session : 0;
  g_nMeetingSession = m_nMeetingSession;
}

// Applies new rights words for presenter and attendees. SetAgendaPrivilege saves them first; while
// the agenda state is on it returns false, and the words take effect later through its mode 1. The
// result is 0 either way.
int CDvApp::SetSessionCtrlInfo(unsigned long presenterRights, unsigned long attendeeRights) {
  if (!SetAgendaPrivilege(2, presenterRights, attendeeRights)) return 0;
  CPDDocument* active = ActiveDocument();
  // Read before the words are overwritten; afterwards the lost bits could not be worked out.
  const uint32_t before = CDvSessionCtrlContext::m_dwClientFlags & 0x300u;
  CDvSessionCtrlContext::m_dwPresenterFlags = static_cast<uint32_t>(presenterRights);
  CDvSessionCtrlContext::m_dwClientFlags = static_cast<uint32_t>(attendeeRights);
  if (active != nullptr) active->UpdateSessionCtrlInfo();
  m_oContext.SetUpdateSessionCtrlInfo(0);

  // Attendees who lose free paging are pulled back to the presenter's view.
  const uint32_t lost = before & ~static_cast<uint32_t>(attendeeRights);
  if (m_bPresenter && lost != 0 && active != nullptr) {
    SyncDocument(active->GetDocID());
    if (!IsInfoDoc(active) && !IsQsDoc(active)) {
      if (CDvWbView* view = GetWbView()) view->SyncViewport(static_cast<unsigned long>(active->GetCurrentPageNo()));
    }
  }
  if (!CanDo(0x10000)) ResetCurrentTool();
  // Without right 0x1 an open that is still running is told to stop through the delete flag.
  if (!CanDo(0x1) && GetOpeningDocStatus() != 0) SetDeleteDocStatus(1);
  return 0;
}

// Mode 0 saves the update flag and clears it; mode 1 restores it and applies the saved rights; any
// other mode saves new rights and returns false while the agenda state is on. With neither an
// active document nor the info document, nothing is saved or changed.
bool CDvApp::SetAgendaPrivilege(int mode, unsigned long presenterRights, unsigned long attendeeRights) {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr) doc = GetDocByDocID(kInfoDocID);
  if (doc == nullptr) return false;
  switch (mode) {
    case 0:
      s_bUpdateSession = m_oContext.GetUpdateSessionCtrlInfo();
      m_oContext.SetUpdateSessionCtrlInfo(0);
      break;
    case 1:
      m_oContext.SetUpdateSessionCtrlInfo(s_bUpdateSession);
      CDvSessionCtrlContext::m_dwPresenterFlags = s_dwPresenter;
      CDvSessionCtrlContext::m_dwClientFlags = s_dwAttendee;
      break;
    default:
      s_dwPresenter = static_cast<uint32_t>(presenterRights);
      s_dwAttendee = static_cast<uint32_t>(attendeeRights);
      if (GetAgendaState()) return false;
      break;
  }
  NotifyUIZoomState();
  return true;
}

// Types 0 and 1 give the presenter's and attendees' words adjusted to the active document, type 3
// the attendees' word as it is, type 4 a 1 or 0 for right 0x2. Without an active document the
// answer is 0.
unsigned long CDvApp::GetSessionCtrlInfo(int type) {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr) return 0;
  const bool info = IsInfoDoc(doc);
  uint32_t word = 0;
  switch (type) {
    case 0:
      word = CDvSessionCtrlContext::m_dwPresenterFlags;
      if (info) {
        word &= 0x1u;
      } else if (doc->GetPageCount() > 1) {
        word |= 0x2000000u;
      } else {
        word &= 0xFFFFFFu;
      }
      break;
    case 1:
      word = CDvSessionCtrlContext::m_dwClientFlags;
      if (info) word &= 0x1u;
      break;
    case 3:
      return CDvSessionCtrlContext::m_dwClientFlags;
    case 4:
      return !info && doc->GetSessionCtrlContext().CanDo(m_bPresenter ? 1 : 0, 0x2) ? 1 : 0;
    default:
      break;
  }
  // Runs after the masks above, so bit 0x1000000 survives the cut to 24 bits. An unmodified
  // one-page document with the presenter word 0x3000003 goes to 0x3, then 0x1, and returns
  // 0x1000001.
  if (!doc->IsModified()) word &= ~0x2u;
  if (!info) word |= 0x1000000u;
  return word;
}

void CDvApp::SetPractiveSession(int on) {
  const bool practice = on != 0;
  if (practice != m_bPractice) {
    PDLog::TraceInfo(L"Change Practive Status to %d: (1 = Start, 0 = End)", practice ? 1 : 0);
    m_bPractice = practice;
    const long count = static_cast<long>(m_documents.size());
    CDvRemoteView* remote = GetRemoteView();
    if (practice) {
      // The count at the start is the dividing line: documents at this index or later were added
      // during the practice session.
      m_nLastDocIndex = count;
      if (m_bPresenter) NotifySetPracticeDocID(0, static_cast<unsigned long>(m_nLastDocIndex));
      if (m_bPanelist) {
        for (CPDDocument* doc : m_documents) {
          if (doc != nullptr) doc->EnableDoc(0);
        }
      }
      CPDDoc* advancing = GetAdvanceDoc();
      if ((m_bPresenter || m_bHost) && remote != nullptr && advancing != nullptr) {
        remote->OnDocNotify(10300, advancing->GetDocID());
      }
    } else if (count > 0) {
      bool changed = false;
      // With 5 documents and a line at 3, indexes 3 and 4 are made visible. The |= still makes the
      // call for each one after a change was seen; only if none reports a change are all documents
      // enabled instead.
      for (long i = std::max(0L, m_nLastDocIndex); i < count; ++i) {
        if (m_documents[static_cast<size_t>(i)] != nullptr) changed |= m_documents[static_cast<size_t>(i)]->VisibleDoc(1);
      }
      if (!changed) {
        for (CPDDocument* doc : m_documents) {
          if (doc != nullptr) doc->EnableDoc(1);
        }
      }
      CPDDocument* active = ActiveDocument();
      if (m_bPresenter && remote != nullptr && active != nullptr) remote->OnDocNotify(10300, active->GetDocID());
    }
  }
}

// Both values are stored before the update, which reads them. With no documents yet they are just
// kept.
int CDvApp::SetPracticeInfo(long docId, long lastIndex) {
  m_nPracticeDocID = docId;
  m_nLastDocIndex = lastIndex;
  if (!m_documents.empty()) ChangeDocStateForPracticeSession();
  return 1;
}

// Panelists and all others get opposite halves of the list. With a line at 2 and three documents,
// a panelist has 0 and 1 disabled and 2 shown, while others have 0 and 1 enabled and 2 hidden.
void CDvApp::ChangeDocStateForPracticeSession() {
  if (!m_bPractice) return;
  PDLog::TraceInfo(L"ChangeDocStateForPracticeSession m_nLastDocIndex=%d", static_cast<int>(m_nLastDocIndex));
  const long last = std::max(0L, m_nLastDocIndex);
  for (size_t i = 0; i < m_documents.size(); ++i) {
    CPDDocument* doc = m_documents[i];
    if (doc == nullptr) continue;
    const bool before = static_cast<long>(i) < last;
    if (m_bPanelist) {
      if (before) {
        doc->EnableDoc(0);
      } else {
        doc->VisibleDoc(1);
      }
    } else if (before) {
      doc->EnableDoc(1);
    } else {
      doc->VisibleDoc(0);
    }
  }
  if (m_bPanelist) {
    OnCommand(10123, 0);
    return;
  }
  // The practice document may be closed by now, in which case the info document is shown instead.
  const CPDDocument* practice = GetDocByDocID(static_cast<unsigned long>(m_nPracticeDocID));
  const unsigned long shown = practice != nullptr ? static_cast<unsigned long>(m_nPracticeDocID) : kInfoDocID;
  SetCurrentDocumentByDocID(shown);
  SwitchDocument(shown, 0);
}

// Zero in either argument means the current value: the active document's id, or the stored
// dividing line.
void CDvApp::NotifySetPracticeDocID(long docId, unsigned long index) {
  if (docId == 0) {
    CPDDocument* active = ActiveDocument();
    docId = active != nullptr ? static_cast<long>(active->GetDocID()) : 0;
  }
  if (index == 0) index = static_cast<unsigned long>(m_nLastDocIndex);
  SendUiMessage(1020, docId, static_cast<long>(index), nullptr);
}

// Takes a zero-based index and returns a one-based position, so that 0 can mean no document is
// shown. It searches forward from the index, then backward: if only document 0 is shown, a start
// at 1 finds nothing ahead and returns 1.
unsigned long CDvApp::GetNextDocumentPosition(unsigned long first) {
  const size_t count = m_documents.size();
  const auto shown = [&](size_t i) {
    CPDDocument* doc = m_documents[i];
    return doc != nullptr && doc->IsEnableDoc() && doc->IsVisibleDoc();
  };
  for (size_t i = first; i < count; ++i) {
    if (shown(i)) return static_cast<unsigned long>(i + 1);
  }
  for (size_t i = std::min<size_t>(first, count); i > 0; --i) {
    if (shown(i - 1)) return static_cast<unsigned long>(i);
  }
  return 0;
}

// Users are matched by dwUserID and the record is copied. Op 0 adds a user unless the id is
// already listed, op 1 overwrites a listed one and ignores others, op 2 removes. The op is
// returned unchanged in every case, also for a null record.
long CDvApp::ModifyUserInfo(long op, void* record) {
  const auto* user = static_cast<const DvUserInfo*>(record);
  if (user == nullptr) return op;
  const auto same = [user](const std::unique_ptr<DvUserInfo>& u) { return u->dwUserID == user->dwUserID; };
  switch (op) {
    case 0:
      if (std::none_of(m_users.begin(), m_users.end(), same)) m_users.push_back(std::make_unique<DvUserInfo>(*user));
      break;
    case 1:
      for (auto& u : m_users) {
        if (same(u)) *u = *user;
      }
      break;
    case 2:
      std::erase_if(m_users, same);
      break;
    default:
      break;
  }
  return op;
}

// Resets the saved rights, the saved update flag and the global session number; the current words
// in CDvSessionCtrlContext stay as they are.
void CDvApp::ResetSessionControlForTesting() {
  s_bUpdateSession = 1;
  s_dwPresenter = 0xFFFFFFFFu;
  s_dwAttendee = 0;
  g_nMeetingSession = 0;
}
