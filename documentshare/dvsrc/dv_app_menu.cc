// What the UI may offer now: menu items and the states they are built
// from, computed for the active document from its kind and content, the
// user's role and rights, the session and the agenda; the clears, undo and
// redo that these items gate; and the control state pushed to the UI.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/zpdf/pdcore/model/pd_session_ctrl_context.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Works out which commands are available for the active document, and runs the ones gated by that
// answer. GetMenuCapbility joins rights, session and agenda state with the values from
// GetAnnotationState and the bits from GetSaveFileState. ClearAnnotation asks GetMenuCapbility
// again before it acts, so menu and action follow one rule. UpdateUICtrl pushes rotation and page
// state to the UI through SendUiMessage. Answers are worked out on each call and not stored, so a
// change of page, role or agenda shows at the next query.
constexpr unsigned long kASDocID = 0x20000;

// Null means either that no document is present or that the active one is not a CPDDocument;
// callers treat both as nothing to act on.
CPDDocument* ActiveDocument() {
  const CDvApp::ActiveDoc& active = CDvApp::GetActiveDoc();
  return active.present ? dynamic_cast<CPDDocument*>(active.document) : nullptr;
}

// The rights of the document's role: the presenter's word or the others'.
bool Rights(const CPDDocument& doc, unsigned long bits) {
  const uint32_t word =
      doc.IsPresenter() ? CDvSessionCtrlContext::m_dwPresenterFlags : CDvSessionCtrlContext::m_dwClientFlags;
  // Every requested bit must be set, not just one: bits 0x3 against a word of 0x2 leave 0x2, which
  // differs from 0x3, so the answer is false.
  const uint32_t b = static_cast<uint32_t>(bits);
  return (word & b) == b;
}

// Opening the file, rather than testing that it exists, makes read permission count too.
bool FileReadable(const wchar_t* path) {
  if (path == nullptr || *path == 0) return false;
  const std::string utf8 = PDUTF16String(path).toUTF8();
  const int fd = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool CDvApp::IsASDoc(const CPDDoc* doc) const {
  return doc != nullptr && const_cast<CPDDoc*>(doc)->GetDocID() == kASDocID;
}

// The document's own test is asked even when there is no current page, so a missing page alone
// does not mean false.
bool CDvApp::MediaPage(CPDDocument& doc) {
  CPDWbPage* page = doc.GetCurrentPage();
  return (page != nullptr && page->HasHMFEmbeddedObject()) || doc.IsCurrentPageIsHMFObjectPage();
}

// Kinds of the annotation page's test: 0 own pointer, 1 any pointer, 2 any
// annotation (own for a panelist), 3 own annotation.
bool CDvApp::HasMark(CPDDocument& doc, unsigned char kind) {
  return doc.GetCurrentPage() != nullptr && doc.IsExistAnnotationOnCurrentPage(kind);
}

// The answer travels through state; the return value is 0 in every case. Without an active
// document *state is not written, so callers must initialise it. Kinds with no case leave it at 0.
long CDvApp::GetAnnotationState(long kind, long* state) {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr || state == nullptr) return 0;
  *state = 0;
  const bool special = IsQsDoc(doc) || IsInfoDoc(doc) || IsASDoc(doc);
  const bool pages = doc->GetPageCount() > 0;
  const bool presenter = doc->IsPresenter();
  switch (kind) {
    case 0:
      *state = special ? 0 : 1;
      break;
    case 2:
    case 3:
      *state = special || MediaPage(*doc) ? 0 : 1;
      break;
    case 4: {
      if (special || MediaPage(*doc)) break;
      // A whole percentage is returned as itself, any other zoom as plain 1. Factor 1.5 gives
      // 150000, remainder 0, so 150; factor 1.125 gives 112500, remainder 500, so 1.
      const long z = static_cast<long>(doc->GetDocZoomFactor() * 100000.0);
      *state = z % 1000 == 0 ? z / 1000 : 1;
      break;
    }
    case 5:
    case 6: {
      if (special || MediaPage(*doc)) break;
      // Kind 5 is compared with fit value 1 and kind 6 with 2. State 3 means offered and in effect
      // now, 1 only offered; the menu tests for nonzero, so both enable the item.
      const int fit = kind == 5 ? 1 : 2;
      *state = doc->IsNormalZoomCurrentPage() && doc->GetZoomContext().GetFitToWindow() == fit ? 3 : 1;
      break;
    }
    case 7: {
      // A missing remote view counts as not synchronised and does not block this state.
      const CDvRemoteView* remote = GetRemoteView();
      *state = special || GetAgendaState() || (remote != nullptr && remote->IsSync()) ? 0 : 1;
      break;
    }
    case 8:
      *state = pages && presenter && HasMark(*doc, 2) ? 1 : 0;
      break;
    case 9:
      *state = pages && presenter && HasMark(*doc, 1) ? 1 : 0;
      break;
    case 10:
      *state = pages && HasMark(*doc, 0) ? 1 : 0;
      break;
    case 11:
      *state = IsSlideSort() != 0 ? 1 : 0;
      break;
    case 13:
      *state = pages && HasMark(*doc, 3) ? 1 : 0;
      break;
    // Unlike the kinds that use special, this one does not exclude the document with id kASDocID.
    case 15:
      *state = !IsQsDoc(doc) && !IsInfoDoc(doc) && Rights(*doc, 0x2000) ? 1 : 0;
      break;
    default:
      break;
  }
  return 0;
}

// Bit 0x1 says the document is modified, bit 0x2 that the file at its path can be read, so a
// modified document with a readable file gives 3. A non-null argument that is not a CPDDocument
// gives 0 and does not fall back to the active document.
unsigned long CDvApp::GetSaveFileState(CPDDoc* which) {
  CPDDocument* doc = which != nullptr ? dynamic_cast<CPDDocument*>(which) : ActiveDocument();
  if (doc == nullptr || !Rights(*doc, 0x2) || IsInfoDoc(doc) || IsQsDoc(doc) || doc->GetPageCount() == 0) return 0;
  unsigned long bits = 0;
  if (doc->IsModified()) bits |= 0x1;
  if (FileReadable(doc->GetPathName())) bits |= 0x2;
  return bits;
}

// Menu item 44 compares this with the size of the list: with three documents, two of them type 4,
// 3 > 2 holds and an attendee with the right gets the item.
unsigned long CDvApp::GetSVSDocCount() const {
  unsigned long n = 0;
  for (CPDDocument* doc : m_documents) {
    if (doc->GetAppType() == 4) ++n;
  }
  return n;
}

// Without right 0x2 the answer is 0 even for a modified document.
int CDvApp::PromptSaveDocument() {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr || IsInfoDoc(doc) || IsASDoc(doc)) return 0;
  return doc->IsModified() && Rights(*doc, 0x2) ? 1 : 0;
}

// The result is set to false before the remaining tests, so an item outside 1 to 45 or a missing
// document reads as disabled.
void CDvApp::GetMenuCapbility(MACPDMenuItem item, bool* enabled) {
  if (enabled == nullptr) return;
  *enabled = false;
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr || item < 1 || item > 45) return;

  const bool p = doc->IsPresenter();
  const bool sa = IsSessionAttached();
  const bool ag = GetAgendaState();
  const bool info = IsInfoDoc(doc), qs = IsQsDoc(doc), as = IsASDoc(doc);
  const unsigned long pages = doc->GetPageCount();
  const int type = doc->GetAppType();
  // While the agenda runs in an attached session, an attendee can still share if this is true; if
  // it is false, the agenda blocks attendee and presenter alike.
  const bool anyoneNew = GetAnyoneCanShareFlag() && IsRovanta();
  // Under the newer design with everyone allowed to share, an attendee
  // needs only the session; a presenter also needs the agenda not to run.
  const bool share = anyoneNew ? (p ? sa && !ag : sa) : Rights(*doc, 0x1) && sa && !ag;
  // Starts from 0 because GetAnnotationState may return without writing.
  auto state = [&](long kind) {
    long s = 0;
    GetAnnotationState(kind, &s);
    return s;
  };
  const bool annotate = Rights(*doc, 0x10000);

  bool on = false;
  switch (item) {
    case 1:
    case 4:
    case 5:
    case 6:
      on = share;
      break;
    case 2:
      on = type != 4 && (GetSaveFileState(doc) & 0x1) != 0;
      break;
    case 3:
      on = Rights(*doc, 0x2) && !qs && pages > 0 && type != 4;
      break;
    case 7:
      on = doc->CanUndo() && !ag && annotate;
      break;
    case 8:
      on = doc->CanRedo() && !ag && annotate;
      break;
    case 9:
      // An open in progress blocks only the document being opened: while A is importing, the item
      // stays available on an active B if the other conditions hold.
      on = !info && !qs && !as && !ag && !(GetOpeningDocStatus() != 0 && GetCurrentImportingDoc() == doc) &&
           !(!p && doc->IsImporting()) && pages > 0 && share && type != 4;
      break;
    case 10:
      on = state(10) != 0 && annotate && !ag;
      break;
    case 11:
      on = state(9) != 0 && annotate && !ag;
      break;
    case 12:
      on = state(13) != 0 && annotate && !ag;
      break;
    case 13:
      // Needs no annotate right, unlike items 10 to 12; state 8 already demands the presenter.
      on = state(8) != 0 && !ag;
      break;
    case 14:
      on = state(0) != 0;
      break;
    case 15:
      on = state(15) != 0 && !ag;
      break;
    case 16:
    case 17:
      on = GetDocRotationStatus();
      break;
    case 18:
      on = state(2) != 0;
      break;
    case 19:
      on = state(3) != 0;
      break;
    case 31:
      on = state(5) != 0;
      break;
    case 32:
      on = state(6) != 0;
      break;
    case 33:
      on = p && Rights(*doc, 0x100) && pages > 1 && !ag;
      break;
    case 34:
      on = state(7) != 0 && type != 4;
      break;
    case 35:
      on = annotate && !info && !qs && !ag;
      break;
    case 36:
      on = Rights(*doc, 0x1) && !info && !qs && !ag;
      break;
    case 37:
      on = state(11) != 0;
      break;
    case 40:
      on = annotate && !m_documents.empty() && !qs && !ag;
      break;
    case 41:
      on = Rights(*doc, 0x200);
      break;
    case 44:
      on = Rights(*doc, 0x2) && (p ? !m_documents.empty() : m_documents.size() > GetSVSDocCount());
      break;
    case 45: {
      CPDWbPage* page = doc->GetCurrentPage();
      on = page != nullptr && IsWebHMFPage(*doc, page) && doc->IsCurrentPageIsHMFObjectPage() && p;
      break;
    }
    default:
      // 20 to 30 are the zoom items; 38, 39, 42 and 43 are never offered.
      on = item >= 20 && item <= 30 && state(4) != 0;
      break;
  }
  *enabled = on;
}

// Returns 1 when there was a document to ask, whether or not anything was undone.
int CDvApp::Undo() {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr) return 0;
  doc->Undo();
  return 1;
}

int CDvApp::Redo() {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr) return 0;
  doc->Redo();
  return 1;
}

// Id 0 and an id that finds no document both fall back to the active one. The result 1 means that
// document and view existed; a clear refused by the menu rule also returns 1.
int CDvApp::ClearAnnotation(int docId, MACPDClearType type) {
  CPDDocument* doc = docId != 0 ? GetDocByDocID(static_cast<unsigned long>(docId)) : nullptr;
  if (doc == nullptr) doc = ActiveDocument();
  CDvWbView* view = GetWbView();
  if (doc == nullptr || view == nullptr) return 0;
  auto allowed = [this](MACPDMenuItem item) {
    bool on = false;
    GetMenuCapbility(item, &on);
    return on;
  };
  switch (type) {
    case kClearMine:
      if (!allowed(12)) break;
      // Unsynchronised, the user draws on the page in focus, not the shown one.
      doc->ClearMyDrawing(doc->GetSynchronizeFlag() != 0 ? doc->GetCurrentPagePos() : doc->GetFocusPagePos());
      break;
    case kClearAll:
      if (allowed(13)) view->OnCommand(10117, 0);
      break;
    case kClearMyPointer:
      if (allowed(10)) doc->DeleteLocalPointer();
      break;
    case kClearAllPointers:
      if (allowed(11)) doc->HandleCommand(10142, 0);
      break;
    default:
      break;
  }
  return 1;
}

void CDvApp::UpdateUICtrl(unsigned long flags) {
  CPDDocument* doc = ActiveDocument();
  if (doc == nullptr) return;
  // Without a session the bits 0x40 and 0x1 are withheld: 0x43 becomes 0x02.
  if (!IsSessionAttached()) flags &= ~0x41ul;
  // Importing id 0 stands for none; without the first test a document whose own id is 0 would
  // count as importing.
  const bool importing = GetCurrentImportingDocID() != 0 && GetCurrentImportingDocID() == doc->GetDocID();
  if (HasUiCallback()) {
    SendUiMessage(1009, static_cast<long>(flags), 0, nullptr);
    SendUiMessage(1006, importing ? 0 : (GetDocRotationStatus() ? 1 : 0), 0, nullptr);
  }
  if (doc->GetCurrentPage() != nullptr && HasUiCallback()) {
    SendUiMessage(1014, importing ? 0 : (MediaPage(*doc) ? 0 : 1), 0, nullptr);
  }
}

int CDvApp::SetDocTabTitle(int docId, const char* title) {
  CPDDocument* doc = GetDocByDocID(static_cast<unsigned long>(docId));
  if (doc == nullptr) return 0;
  const PDUTF16String wide(title != nullptr ? title : "", 1);
  doc->SetTabTitle(wide.c_str());
  // Sends the title as the document now holds it, not the argument.
  SendUiMessage(1011, static_cast<long>(docId), 0, const_cast<wchar_t*>(doc->GetTabTitle().c_str()));
  return 1;
}
