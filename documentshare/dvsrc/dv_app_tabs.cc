// The viewer's tabs, page titles, slide information and control state: the
// content of the UI's document widgets, computed from the documents and
// pushed through UI messages whenever a document is added, renamed,
// switched or paged.
#include <algorithm>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/base/number_format.h"
#include "platform/ui/beep.h"

namespace {

// OnUpdatePageLayout gives this document id fit mode 2 before it looks at any zoom setting.
constexpr unsigned long kQsDocID = 0xFFE0000;

// Null when nothing is active and also when the active object is not a CPDDocument, so callers
// have to test the result.
CPDDocument* ActiveDocument() {
  const CDvApp::ActiveDoc& active = CDvApp::GetActiveDoc();
  return active.present ? dynamic_cast<CPDDocument*>(active.document) : nullptr;
}

// Gives 0 for no document, which lets ResetComboxContent send an id in either case.
unsigned long IdOf(CPDDocument* doc) { return doc != nullptr ? doc->GetDocID() : 0; }

// Whether the current page of the document shows an embedded object.
bool CurrentPageHasEmbedded(CPDDocument& doc) {
  CPDWbPage* page = doc.GetCurrentPage();
  return page != nullptr && page->HasHMFEmbeddedObject();
}

// Zero counts as one digit; 9 gives 1, 10 gives 2 and 100 gives 3.
int DigitsOf(unsigned long n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// The shift is unsigned, so bit 31 is valid too. Most control bits sit where their CanDo mask has
// them: 0x200 is Bit(9) and 0x10000 is Bit(16).
constexpr uint32_t Bit(int n) { return uint32_t{1} << n; }

}  // namespace

// Builds one tab from the title, the document's state bits and the local user's rights, and sends
// it to the UI. An unknown document still gets a tab, with state 0 and type 0. The first and last
// arguments are not used, and the result is 1 in every case.
int CDvApp::InsertTabItem(int, const wchar_t* title, unsigned long docId, int) {
  std::wstring shown = title != nullptr ? title : L"";
  // Cuts everything up to and including the first "://". A title that ends right there becomes
  // empty, since the cut position can equal the length but not pass it.
  if (const size_t at = shown.find(L"://"); at != std::wstring::npos) shown = shown.substr(at + 3);

  CPDDocument* doc = GetDocByDocID(docId);
  CPDDocument* active = ActiveDocument();
  // The active document stands in when the lookup by id finds nothing but the ids agree.
  if (doc == nullptr && active != nullptr && active->GetDocID() == docId) doc = active;
  uint32_t state = 0;
  if (doc != nullptr) {
    if (IsDocUploadIndicator()) {
      // Documents open one at a time here, so every upload shows.
      if (!IsQsDoc(doc) && !IsInfoDoc(doc) && !doc->IsWhiteBoard()) {
        PDLog::TraceInfo(L"\"Doc Uploading Indicator\" task, open single document.");
      }
      state |= Bit(3);
    }
    // State bits: 0 enabled, 1 visible, 2 opened by the local user, 3 upload indicator. A visible,
    // enabled document of one's own gives 7, or 15 with the indicator.
    if (doc->IsVisibleDoc()) state |= Bit(1);
    if (doc->IsEnableDoc()) state |= Bit(0);
    if (doc->IsOpenedByMe()) state |= Bit(2);
  }

  // A presenter has every right. Others start from none and gain bits: with CanDo(0x1) and
  // CanDo(0x200) the word is 0x1 + 0x40 + 0x200 = 0x241.
  uint32_t rights = 0xFFFFFFFFu;
  if (!m_bPresenter) {
    rights = 0;
    if ((IsRovanta() && GetAnyoneCanShareFlag()) || CanDo(0x1)) rights |= Bit(0);
    if (CanDo(0x1)) rights |= Bit(6);
    if (CanDo(0x200)) rights |= Bit(9);
  }
  // During an agenda the saved attendee mask can add bit 9 even if CanDo(0x200) said no. It only
  // adds here; NotifyUIZoomState also clears the bit.
  if (GetAgendaState() && !m_bPresenter && (s_dwAttendee & 0x200) != 0) rights |= Bit(9);

  // The record borrows the characters of shown, so both must live until SendUiMessage returns.
  PDTabItemRecord record{static_cast<uint32_t>(doc != nullptr ? doc->GetAppType() : 0), shown.c_str(),
                         static_cast<uint32_t>(docId), 0, 0};
  SendUiMessage(1001, static_cast<long>(state), static_cast<long>(static_cast<int32_t>(rights)), &record);

  // The local user's only own document becomes the current one.
  if (IsDocUploadIndicator() && doc != nullptr && !IsQsDoc(doc) && !IsInfoDoc(doc) && !doc->IsWhiteBoard() &&
      doc->IsOpenedByMe()) {
    // Looks for a document other than this one, passing over quick start and information
    // documents. A whiteboard does count as another, so the new tab is not made current beside
    // one.
    bool another = false;
    for (CPDDocument* other : m_documents) {
      if (other == nullptr || IsQsDoc(other) || IsInfoDoc(other)) continue;
      if (other->GetDocID() != docId) another = true;
    }
    if (!another) {
      // The document is first made current and then switched to, both by the same id.
      SetCurrentDocumentByDocID(docId);
      SwitchDocument(docId, 1);
    }
  }
  return 1;
}

// The rename and the notice are independent: the title changes only if the id is known, while a
// nonzero notify tells the views in either case. Null text becomes an empty title.
void CDvApp::RenameTabItem(unsigned long docId, const wchar_t* text, int notify) {
  const wchar_t* title = text != nullptr ? text : L"";
  if (CPDDocument* doc = GetDocByDocID(docId)) {
    doc->SetTabTitle(title);
    SendUiMessage(1011, static_cast<long>(docId), 0, const_cast<wchar_t*>(title));
  }
  if (notify != 0) {
    // The notice goes to the active document's views, with the renamed document's id as its value,
    // since the two may differ.
    if (CPDDocument* active = ActiveDocument()) active->NotifyViews(GetWbView(), 10302, docId);
  }
}

// Turns a zero-based index into a one-based number padded to the width of the page count, at least
// two digits. Index 0 of 5 pages gives "01"; index 6 of 120 pages gives "007". With slide names
// on, the separator is added even if the page has no name.
std::wstring CDvApp::GetPageTitle(CPDDocument& doc, int index) {
  const int width = std::max(2, DigitsOf(doc.GetPageCount()));
  std::wstring title = platform::text::FormatZeroPadded(static_cast<long>(index) + 1, width);
  if (doc.GetIsSlideName() != 0) {
    title += L" : ";
    if (const wchar_t* name = doc.GetPageTitle(index)) title += name;
  }
  return title;
}

// Sends all titles in one message, as an array of pointers into the strings.
void CDvApp::SendAllPageTitle(CPDDocument& doc) {
  const unsigned long count = doc.GetPageCount();
  std::vector<std::wstring> titles;
  titles.reserve(count);
  for (unsigned long i = 0; i < count; ++i) titles.push_back(GetPageTitle(doc, static_cast<int>(i)));
  // The pointers are collected only after the last title is in place, because growing or moving
  // the strings could leave them dangling. Both vectors must last until the send returns.
  std::vector<const wchar_t*> array;
  array.reserve(count);
  for (const std::wstring& t : titles) array.push_back(t.c_str());
  SendUiMessage(1005, static_cast<long>(doc.GetDocID()), static_cast<long>(count), array.data());
}

// The record is read as two 32-bit words, the document id and the zero-based page index. Pages of
// a document that is not active are ignored, as the UI list shows the active one.
void CDvApp::OnComboxAddPage(const void* record) {
  if (record == nullptr) return;
  const auto* words = static_cast<const uint32_t*>(record);
  const unsigned long docId = words[0];
  const int32_t index = static_cast<int32_t>(words[1]);
  CPDDocument* active = ActiveDocument();
  if (active == nullptr || active->GetDocID() != docId) return;
  // The count already includes the new page. Adding index 99 makes it 100, so the whole list is
  // sent again and "01" becomes "001"; index 100 then sends one title. Ten pages need no such step
  // because the width is never below two.
  const unsigned long count = active->GetPageCount();
  // At these counts every title gets one more digit.
  if ((count == 100 || count == 1000) && count == static_cast<unsigned long>(index) + 1) {
    SendAllPageTitle(*active);
  } else {
    const std::wstring title = GetPageTitle(*active, index);
    SendUiMessage(1002, static_cast<long>(docId), index, const_cast<wchar_t*>(title.c_str()));
  }
  PDSlideInfo info{};
  if (GetSlideInfo(static_cast<long>(docId), &info) != 0) SendUiMessage(1003, static_cast<long>(docId), 0, &info);
  NotifyUIZoomState();
}

// The page count is one past the last zero-based index, so the blank title lands at the end.
// Nothing is sent to the UI from here.
void CDvApp::UpdateComboBoxAddExtendPage(CPDDocument& doc) {
  doc.AddPageTitle(static_cast<long>(doc.GetPageCount()), L" ");
}

// Refills the page list from the active document: titles, then slide information, then control
// state. With no document or an information document it sends message 1004 instead, with the id or
// 0.
void CDvApp::ResetComboxContent() {
  PDLog::TraceInfo(L"CDvApp::ResetComboxContent Begin");
  CPDDocument* active = ActiveDocument();
  if (active != nullptr && !IsInfoDoc(active)) {
    SendAllPageTitle(*active);
    PDSlideInfo info{};
    if (GetSlideInfo(static_cast<long>(active->GetDocID()), &info) != 0) {
      SendUiMessage(1003, static_cast<long>(active->GetDocID()), 0, &info);
    }
    NotifyUIZoomState();
  } else {
    // True only for someone in such a session who is neither panelist nor presenter; the UI gets
    // it as the second value.
    const bool watcher = IsPractiveSession() && !m_bPanelist && !m_bPresenter;
    SendUiMessage(1004, static_cast<long>(IdOf(active)), watcher ? 1 : 0, nullptr);
  }
  PDLog::TraceInfo(L"CDvApp::ResetComboxContent End");
}

// Id 0 means the active document. If no document is found or info is null, the result is 0 and the
// record is left untouched, which is why callers send it only on a nonzero result.
int CDvApp::GetSlideInfo(long docId, PDSlideInfo* info) {
  CPDDocument* active = ActiveDocument();
  CPDDocument* doc = docId == 0 ? active : GetDocByDocID(static_cast<unsigned long>(docId));
  if (doc == nullptr && active != nullptr && active->GetDocID() == static_cast<unsigned long>(docId)) doc = active;
  if (doc == nullptr || info == nullptr) return 0;
  const bool canSwitch = CanDo(0x100);
  info->bCanSwitch = canSwitch ? 1 : 0;
  info->nPageCount = static_cast<int32_t>(doc->GetPageCount());
  const int pos = doc->GetCurrentPagePos();
  // A position of -1, no current page, is reported as 0.
  info->nCurPage = pos == -1 ? 0 : pos;
  // Stepping needs both the paging right and at least one page; only then is the document asked
  // about each direction, 0 for back and 1 for forward.
  const bool steps = info->nPageCount >= 1 && canSwitch;
  info->bCanPrev = steps && doc->CanSwitchPage(0) ? 1 : 0;
  info->bCanNext = steps && doc->CanSwitchPage(1) ? 1 : 0;
  return 1;
}

// Picks the fit mode for a layout request and sends it by command. Quick start gets 2. With fit
// off the mode is 0, unless the active page of this document holds an embedded object.
void CDvApp::OnUpdatePageLayout(unsigned long docId) {
  CPDDocument* active = ActiveDocument();
  const bool embeddedPage = active != nullptr && active->GetDocID() == docId && CurrentPageHasEmbedded(*active);
  // The request lives on the stack and goes out as an address, so the handler can use it only
  // during the OnCommand call.
  CDvWbView::LayoutRequest request{static_cast<uint32_t>(docId), 0};
  if (docId == kQsDocID) {
    request.fitMode = 2;
  } else if (m_oContext.GetFitToWindow() == 0 && !embeddedPage) {
    request.fitMode = 0;
  } else {
    CPDDocument* doc = docId == 0 ? active : GetDocByDocID(docId);
    if (doc == nullptr && active != nullptr && active->GetDocID() == docId) doc = active;
    // The document's own setting wins over the app's, which serves only when no document is found.
    request.fitMode = doc != nullptr ? doc->GetZoomContext().GetFitToWindow() : m_oContext.GetFitToWindow();
    OnCommand(10138, reinterpret_cast<unsigned long>(&request));
    // The sort view is resized only on this path and only while the UI reports it as shown.
    if (m_pSortView != nullptr && IsSlideSort() != 0) m_pSortView->OnSize();
    return;
  }
  OnCommand(10138, reinterpret_cast<unsigned long>(&request));
}

// Stores the fit in the app and in the active document, so that OnUpdatePageLayout reads the same
// value from either. The refit command is sent only for a nonzero fit with a document active.
void CDvApp::OnZoomFitToWindow(int fit) {
  m_oContext.SetFitToWindow(fit);
  CPDDocument* active = ActiveDocument();
  if (active != nullptr) active->GetZoomContext().SetFitToWindow(fit);
  if (fit != 0 && active != nullptr) OnCommand(10139, active->GetDocID());
}

int CDvApp::ReceivedDocumentFit(int appType) const {
  // A presentation shows whole; other documents by their width, except
  // under the newer UI line, where only a whiteboard does.
  if (appType == 1) return 1;
  // Type 3 gives 2 either way; type 4 gives 1 when IsRovanta holds and 2 when it does not.
  return !IsRovanta() ? 2 : (appType == 3 ? 2 : 1);
}

// Works on the active document only and returns false for others. The header's type is preferred
// over the document's own when a header exists.
bool CDvApp::QVX_ResetView(unsigned long docId) {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr || doc != ActiveDocument()) return false;
  const CPDDocumentHeader* header = doc->GetPDDocumentHeader();
  const int type = header != nullptr ? header->GetDocAppType() : doc->GetAppType();
  // The origin is cleared before the fit, so that the command the fit may send already finds it at
  // zero.
  doc->GetZoomContext().SetOrgX(0);
  doc->GetZoomContext().SetOrgY(0);
  OnZoomFitToWindow(ReceivedDocumentFit(type));
  return true;
}

// Returns false, with nothing changed, if the document is not the active one or the mode is not 0,
// 1 or 2. The origin is used by modes 2 and 0, the zoom by mode 0 alone.
bool CDvApp::QVX_ShowView(unsigned long docId, int fitMode, long orgX, long orgY, double zoom) {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr || doc != ActiveDocument()) return false;
  // What the fit commands of a received view PDU do here.
  switch (fitMode) {
    case 1: OnZoomFitToWindow(1); break;
    case 2:
      // The fit goes first, the received origin after it, and the change notice last, so that the
      // notice reports the final values.
      OnZoomFitToWindow(2);
      doc->GetZoomContext().SetOrgX(orgX);
      doc->GetZoomContext().SetOrgY(orgY);
      doc->OnDocZoomContextChanged();
      break;
    case 0:
      OnZoomFitToWindow(0);
      doc->SynchronizeViewport(doc->GetCurrentPagePos(), orgX, orgY, zoom);
      break;
    default: return false;
  }
  return true;
}

void CDvApp::PlaySystemBeep() { platform::ui::Beep(); }

// Builds the word of enabled controls in layers: role and rights, then the kind of page, then the
// agenda, then content sharing. Later layers override earlier ones, so their order matters.
// Besides sending the word it also resets or restores the current tool.
void CDvApp::NotifyUIZoomState() {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr) return;
  const bool embeddedPage = CurrentPageHasEmbedded(*doc);
  const int tool = GetCurrentToolType();
  const bool zoomToolPage = embeddedPage && (tool == 15 || tool == 16);

  uint32_t word = 0;
  if (m_bPresenter) {
    word = 0xFFFFFFFFu;
    // Paging, thumbnails and annotation wait for the presenter's import.
    if (GetCurrentImportingDocID() != 0 && GetCurrentImportingDocID() == doc->GetDocID()) {
      // Takes 0x12100 out of the full word, leaving 0xFFFEDEFF.
      word &= ~(Bit(8) | Bit(13) | Bit(16));
      ResetCurrentTool();
    }
  } else {
    if ((IsRovanta() && GetAnyoneCanShareFlag()) || CanDo(0x1)) word |= Bit(0);
    if (CanDo(0x1)) word |= Bit(6);
    if (CanDo(0x2)) word |= Bit(1);
    if (CanDo(0x100)) word |= Bit(8);
    if (CanDo(0x200)) word |= Bit(9);
    if (CanDo(0x2000)) word |= Bit(13);
    if (CanDo(0x10000)) word |= Bit(16);
  }
  // Quick start without its newer form takes no annotation.
  const bool plainQs = IsQsDoc(doc);
  if (embeddedPage || zoomToolPage || plainQs) {
    word &= ~Bit(16);
    ResetCurrentTool();
  } else if (GetCurrentImportingDocID() == 0 && CanDo(0x10000)) {
    // The tool comes back only when no import is running and the user may annotate; otherwise the
    // import's reset above would be undone.
    RestoreCurrentTool();
  }
  if (GetAgendaState()) {
    // An agenda takes these controls from the presenter although the role granted them all. Bit 9
    // then follows the saved mask of the role, in both directions.
    if (m_bPresenter) word &= ~(Bit(0) | Bit(6) | Bit(8) | Bit(13) | Bit(16));
    const uint32_t saved = m_bPresenter ? s_dwPresenter : s_dwAttendee;
    if ((saved & 0x200) != 0) {
      word |= Bit(9);
    } else {
      word &= ~Bit(9);
    }
  }
  // Without this support bit 21 keeps its earlier value: set for a presenter, clear for others.
  if (IsSupportShareContentCentered()) {
    if (embeddedPage || plainQs) {
      word &= ~Bit(21);
    } else {
      word |= Bit(21);
    }
  }
  UpdateUICtrl(word);
}

// Switches full screen and then refreshes the view. Without a UI callback nothing happens, not
// even the flag change.
void CDvApp::FullScreen(int enter) {
  if (!HasUiCallback()) return;
  uint8_t refused = 0;
  // The UI can write a refusal into the byte; unwritten it stays 0 and means consent. A refusal
  // blocks entering only, so leaving is possible in any case.
  SendUiMessage(1512, 0, 0, &refused);
  if (enter != 0 && refused != 0) return;
  if (enter == 0) {
    // The flag changes before the messages, here and on entering, so that handlers run with the
    // new state in place.
    SetFullScreen(false);
    SendUiMessage(1008, 0, 0, nullptr);
    SendUiMessage(6029, 0, 0, nullptr);
  } else {
    SetFullScreen(true);
    SendUiMessage(6028, 0, 0, nullptr);
    SendUiMessage(1007, 0, 0, nullptr);
  }
  CPDDocument* doc = ActiveDocument();
  CDvWbView* view = GetWbView();
  if (doc != nullptr && view != nullptr) {
    doc->OnWbViewChange();
    view->OnSessionCtrlNotify(&doc->GetSessionCtrlContext());
    // The factor is sent as a whole percentage: 1.25 becomes 125.
    NotifyUIZoomChange(static_cast<int>(DvGetZoomFactor() * 100));
  }
}

// Runs its steps once. The flag is set before any call goes out, so a nested attach returns at
// once.
void CDvApp::OnSessionAttach(unsigned long value) {
  PDLog::TraceInfo(L"CDvApp::OnSessionAttach lParam=%d", static_cast<int>(value));
  if (m_bSessionAttached) return;
  m_bSessionAttached = true;
  if (CDvRemoteView* remote = GetRemoteView()) remote->OnDocNotify(10035, 0);
  if (CPDDocument* doc = ActiveDocument()) doc->UpdateSessionCtrlInfo();
  SendUiMessage(1016, 0, 0, nullptr);
}

// Does nothing during an agenda. A running advance is stopped, announced and its spare time reset;
// the attendee state, the dialog message and the advance document are dealt with whether it ran or
// not.
void CDvApp::CloseAdvancePageDlg() {
  if (GetAgendaState()) return;
  CPDAdvancePageDlg* dlg = GetAdvancePageDlg();
  if (dlg == nullptr) return;
  if (dlg->GetStartAdvance()) {
    dlg->SetStartAdvance(0);
    NotifyAdvancePage(0, 0, 0);
    dlg->ResetSpareTime();
  }
  dlg->SetAttendeeAdvance(0);
  SendUiMessage(6025, 0, 0, nullptr);
  SetAdvanceDoc(nullptr);
}

// Only the low 16 bits are sent, so 125 stays 125 but 70000 would arrive as 4464.
void CDvApp::NotifyUIZoomChange(int percent) { SendUiMessage(1012, percent & 0xFFFF, 0, nullptr); }

void CDvApp::ResetTextTool() { SendUiMessage(6036, 0, 0, nullptr); }

// The UI answers through the pointer during the call; if it writes nothing, the sort view counts
// as not shown.
int CDvApp::IsSlideSort() {
  int32_t shown = 0;
  SendUiMessage(6010, 0, 0, &shown);
  return shown;
}

int CDvApp::GetCurrentToolType() const {
  int32_t tool = 0;  // no tool when no UI answers
  // The cast is needed because SendUiMessage is not const, while this query leaves the app's own
  // state alone.
  const_cast<CDvApp*>(this)->SendUiMessage(6018, 0, 0, &tool);
  return tool;
}

// Rotation needs an active document and the paging right, and is refused for information, quick
// start and presentation documents, during an agenda, and on a page with an embedded object.
bool CDvApp::GetDocRotationStatus() {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr || !CanDo(0x100)) return false;
  if (IsInfoDoc(doc) || IsQsDoc(doc) || doc->IsPresentation() || GetAgendaState()) return false;
  return !CurrentPageHasEmbedded(*doc);
}

// A document without pages never counts as modified.
bool CDvApp::IsDocModified() {
  CPDDocument* doc = ActiveDocument();
  return doc != nullptr && doc->GetPageCount() > 0 && doc->IsModified();
}

bool CDvApp::IsAdvancePage() {
  CPDAdvancePageDlg* dlg = GetAdvancePageDlg();
  return dlg != nullptr && dlg->GetStartAdvance();
}

// The UI gets the address of a copy, since the message takes a writable pointer and the caller's
// frame is const.
void CDvApp::SetWbSortCanvasFrame(const tagMacPDRect& frame) {
  tagMacPDRect copy = frame;
  SendUiMessage(6012, 0, 0, &copy);
}

void CDvApp::SortViewScrollPointTo(tagMacPDPoint point) { SendUiMessage(6019, 0, 0, &point); }

void CDvApp::PDSortViewRefresh() { SendUiMessage(6013, 0, 0, nullptr); }

void CDvApp::ResetCurrentTool() { SendUiMessage(6026, 0, 0, nullptr); }

// Counterpart of ResetCurrentTool; NotifyUIZoomState chooses between the two.
void CDvApp::RestoreCurrentTool() { SendUiMessage(6091, 0, 0, nullptr); }
