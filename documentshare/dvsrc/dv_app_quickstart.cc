// Quick-start sharing: the start page built from a prepared stored
// document, or one empty page, held outside the document list under the
// id 0xFFE0000, announced to the session like a new document; its control
// properties and its frame.
#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_file_checks.h"
#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "platform/base/encoding.h"

namespace {

constexpr char kQsTitle[] = "Quick Start";
// Internal code of message 1502: a document was shared (a1 the request,
// a2 1 on success).
constexpr int kSharedDocument = 161;

}  // namespace

std::wstring CDvApp::GetQsTabTitle() {
  const wchar_t* localized = nullptr;
  long result = 0;
  AskUi(6043, 0, 0, &localized, const_cast<char*>(kQsTitle), &result, nullptr);
  if (localized != nullptr && *localized != 0) return localized;
  return std::wstring(kQsTitle, kQsTitle + sizeof(kQsTitle) - 1);
}

void CDvApp::ReshowQsDoc(tagMacPDShareFileInfo* info) {
  m_pQsDoc->VisibleDoc(1);
  info->docID = static_cast<uint32_t>(kQsDocID);
  const std::wstring title = m_pQsDoc->GetTabTitle();
  InsertTabItem(-1, title.c_str(), kQsDocID, 1);
  SendUiMessage(kSharedDocument, reinterpret_cast<long>(info), 1, nullptr);
}

void CDvApp::AnnounceQsDoc(tagMacPDShareFileInfo* info) {
  if (CDvRemoteView* remote = GetRemoteView()) {
    // Announced as an agenda document; its own agenda state comes back.
    const CPDDocManager kept = m_pQsDoc->GetDocManager();
    m_pQsDoc->GetDocManager().SetAgendaDoc(1);
    remote->OnNewDocument(kQsDocID);
    m_pQsDoc->GetDocManager() = kept;
  }
  const std::wstring title = m_pQsDoc->GetTabTitle();
  InsertTabItem(-1, title.c_str(), kQsDocID, 1);
  info->docID = static_cast<uint32_t>(kQsDocID);
  SendUiMessage(kSharedDocument, reinterpret_cast<long>(info), 1, nullptr);
}

void CDvApp::ShareQuickStart(tagMacPDShareFileInfo* info) {
  if (info == nullptr) return;
  if (m_pQsDoc != nullptr) {
    ReshowQsDoc(info);
    return;
  }
  info->docID = 0;
  std::wstring path;
  if (info->path == nullptr || !platform::text::Utf8ToWide(info->path, path) || path.empty()) return;
  PreOpenDocument(path.c_str());
  {
    // Buffers as long as the path: each part fits whatever its length.
    std::vector<wchar_t> dir(path.size() + 1), name(path.size() + 1), ext(path.size() + 1);
    SplitPath(path.c_str(), dir.data(), name.data(), ext.data());
    // The name keeps its extension here; the opening name has none.
    std::wstring file = name.data();
    const std::wstring dotted = ext.data();
    if (!dotted.empty() && file.size() >= dotted.size() &&
        file.compare(file.size() - dotted.size(), dotted.size(), dotted) == 0) {
      file.resize(file.size() - dotted.size());
    }
    m_strOpeningFileName = file;
    m_strOpeningFileExt = !dotted.empty() && dotted[0] == L'.' ? dotted.substr(1) : dotted;
  }
  if (!DvVerifyHMFFile(path.c_str())) return;

  CPDDocument* made = CreateDocument(0, false);
  if (made == nullptr) return;
  // Held here, not in the list.
  RemoveDocument(made);
  for (auto& owned : m_owned) {
    if (owned.get() == made) {
      m_pQsDoc = std::move(owned);
      break;
    }
  }
  std::erase(m_owned, nullptr);
  if (m_pQsDoc == nullptr) return;
  m_pQsDoc->SetDocID(kQsDocID);
  m_pQsDoc->SetTabTitle(GetQsTabTitle().c_str());

  m_pQsDoc->BeginImportFile();
  const bool opened = m_pQsDoc->OpenFile(path.c_str());
  m_pQsDoc->EndImportFile();
  if (!opened) {
    // A file that passed the check but cannot be read shares nothing.
    m_pQsDoc.reset();
    return;
  }
  m_pQsDoc->SetCurrentPagePos(0);
  m_pQsDoc->LoadPage(0, 0);
  m_pQsDoc->SetExcludeView(nullptr);
  AnnounceQsDoc(info);
}

void CDvApp::ShareQuickStartWithoutHMFFile(tagMacPDShareFileInfo* info) {
  if (info == nullptr) return;
  if (m_pQsDoc != nullptr) {
    ReshowQsDoc(info);
    return;
  }
  m_pQsDoc = std::make_unique<CPDDocument>(this);
  CPDDocument& doc = *m_pQsDoc;
  if (CDvWbView* view = GetWbView()) doc.AddView(view);
  if (CDvWbSortView* sort = GetSortView()) doc.AddView(sort);
  CDvRemoteView* remote = GetRemoteView();
  if (remote != nullptr) doc.AddView(remote);
  doc.VisibleDoc(1);
  RemoveDocument(&doc);
  doc.SetDocID(kQsDocID);
  doc.SetTabTitle(GetQsTabTitle().c_str());

  // The session hears of the document once, when it is announced.
  doc.SetExcludeView(remote);
  doc.NewPage();
  doc.SaveImportingPage();
  struct {
    uint32_t docId;
    int32_t page;
  } added{static_cast<uint32_t>(kQsDocID), static_cast<int32_t>(doc.GetPageCount()) - 1};
  doc.NotifyViews(nullptr, 10014, reinterpret_cast<unsigned long>(&added));
  doc.SetCurrentPagePos(0);
  doc.SetModifiedFlag(0);
  AnnounceQsDoc(info);
  doc.SetExcludeView(nullptr);
}

int CDvApp::QsSetFrameSize(long docId, const Rect* frame) {
  if (frame == nullptr || m_pQsDoc == nullptr || static_cast<unsigned long>(docId) != kQsDocID) return 0;
  const tagPDRect rect{frame->left, frame->top, frame->right, frame->bottom};
  if (!m_pQsDoc->QsSetFrameSize(&rect)) return 0;
  struct {
    uint32_t docId;
    int32_t fitMode;
  } layout{static_cast<uint32_t>(kQsDocID), 2};
  OnCommand(10138, reinterpret_cast<unsigned long>(&layout));
  return 1;
}

namespace {

// Pages are numbered in 16 bits; a number outside them names no page.
bool PageNumber(long page, unsigned short& out) {
  if (page < 0 || page > 0xFFFF) return false;
  out = static_cast<unsigned short>(page);
  return true;
}

}  // namespace

int CDvApp::QsSetProperty(long docId, long page, const wchar_t* name, int kind, void* value) {
  CPDDocument* doc = GetDocByDocID(static_cast<unsigned long>(docId));
  unsigned short number = 0;
  if (doc == nullptr || name == nullptr || !PageNumber(page, number)) return 0;
  return doc->QsSetProperty(number, name, kind, value) ? 1 : 0;
}

int CDvApp::QsGetProperty(long docId, long page, const wchar_t* name, int kind, void** value) {
  CPDDocument* doc = GetDocByDocID(static_cast<unsigned long>(docId));
  unsigned short number = 0;
  if (doc == nullptr || name == nullptr || value == nullptr || !PageNumber(page, number)) return 0;
  return doc->QsGetProperty(number, name, kind, value) ? 1 : 0;
}

// ---- the module facade's property calls -----------------------------------------

int CPDMod::QsSetProperty(long docId, long page, const char* name, MACPDQsOption kind, void* value) {
  std::wstring wide;
  if (name == nullptr || !platform::text::Utf8ToWide(name, wide)) return 0;
  return m_oApp.QsSetProperty(docId, page, wide.c_str(), kind, value);
}

int CPDMod::QsGetProperty(long docId, long page, const char* name, MACPDQsOption kind, void** value) {
  std::wstring wide;
  if (name == nullptr || value == nullptr || !platform::text::Utf8ToWide(name, wide)) return 0;
  const int answered = m_oApp.QsGetProperty(docId, page, wide.c_str(), kind, value);
  if (answered == 0 || kind != PDQS_TEXT) return answered;
  // Kept until the next call, as the caller reads it after this returns.
  static std::string text;
  text.clear();
  const auto* read = static_cast<const wchar_t*>(*value);
  if (read == nullptr || !platform::text::WideToUtf8(read, text)) text.clear();
  *value = const_cast<char*>(text.c_str());
  return answered;
}
