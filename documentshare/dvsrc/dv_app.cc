#include "documentshare/dvsrc/dv_app.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_gceng.h"

CDvApp::CDvApp() = default;

// The views go before the documents they may still be attached to.
CDvApp::~CDvApp() {
  // No process-wide pointer to an application that is gone.
  if (DvGetApp() == this) DvSetApp(nullptr);
  m_pSortView.reset();
  m_pWbView.reset();
  m_pRemoteView.reset();
  // Shown documents made here must not outlive the application.
  for (const auto& doc : m_owned) {
    if (Active().document == doc.get()) Active() = ActiveDoc{};
  }
}

CPDDocument* CDvApp::CreateDocument(unsigned char openedByPanelist, bool makeActive) {
  auto doc = std::make_unique<CPDDocument>(this);
  doc->OnSetAppType(m_oContext.GetAppType());
  doc->SetOpenedByPanelist(openedByPanelist);
  CPDDocument* made = doc.get();
  m_owned.push_back(std::move(doc));
  AddDocument(made);
  if (makeActive) SetActiveDoc({true, 0, 0, made});
  m_calls.push_back("CreateDocument");
  return made;
}

void CDvApp::ClearCurrentDocument(unsigned long docId, int) {
  CPDDocument* doc =
      docId == 0 ? dynamic_cast<CPDDocument*>(Active().document) : GetDocByDocID(docId);
  m_calls.push_back("ClearCurrentDocument " + std::to_string(docId));
  if (doc == nullptr) return;
  if (Active().document == doc) Active() = ActiveDoc{};
  RemoveDocument(doc);
  std::erase_if(m_owned, [doc](const std::unique_ptr<CPDDocument>& d) { return d.get() == doc; });
}

void CDvApp::NotifyChangeDocPage(int kind, const void* record) {
  uint32_t id = 0;
  if (record != nullptr) id = *static_cast<const uint32_t*>(record);
  m_calls.push_back("NotifyChangeDocPage " + std::to_string(kind) + " " + std::to_string(id));
}

void CDvApp::SetCurrentDocumentByDocID(unsigned long docId) {
  m_calls.push_back("SetCurrentDocumentByDocID " + std::to_string(docId));
}

void CDvApp::SwitchDocument(unsigned long docId, int) {
  m_calls.push_back("SwitchDocument " + std::to_string(docId));
  if (CPDDocument* doc = GetDocByDocID(docId)) SetActiveDoc({true, 0, 0, doc});
}

CPDDocument* CDvApp::GetDocByDocID(unsigned long docId) const {
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetDocID() == docId) return doc;
  }
  if (m_pQsDoc != nullptr && docId == kQsDocID) return m_pQsDoc.get();
  return nullptr;
}

std::wstring CDvApp::GetItemTextByData(unsigned long docId) const {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr) return std::wstring();
  return doc->GetTabTitle();
}

void CDvApp::StartAutoAnimation(CPDDocument* doc, int, int) {
  m_calls.push_back("StartAutoAnimation " + std::to_string(doc != nullptr ? doc->GetDocID() : 0));
}

int CDvApp::OnCommand(int command, unsigned long value) {
  m_calls.push_back("OnCommand " + std::to_string(command) + " " + std::to_string(value));
  return 0;
}

int CDvApp::HandleCommand(int command, unsigned long value) {
  m_calls.push_back("HandleCommand " + std::to_string(command) + " " + std::to_string(value));
  return 0;
}

bool CDvApp::IsInfoDoc(const CPDDoc* doc) const {
  return doc != nullptr && const_cast<CPDDoc*>(doc)->GetDocID() == 0x10000;
}

bool CDvApp::IsQsDoc(const CPDDoc* doc) const {
  return doc != nullptr && const_cast<CPDDoc*>(doc)->GetDocID() == 0xFFE0000;
}

int CDvApp::GetDocumentPosition(const CPDDoc* doc) const {
  for (size_t i = 0; i < m_documents.size(); ++i) {
    if (static_cast<const CPDDoc*>(m_documents[i]) == doc) return static_cast<int>(i);
  }
  return -1;
}

void CDvApp::SetAdvanceDocByID(unsigned long docId) { m_pAdvanceDoc = GetDocByDocID(docId); }


void CDvApp::AddDocument(CPDDocument* doc) {
  m_documents.push_back(doc);
  if (doc != nullptr) RenameTabtitlefromStack(*doc);
}

long CDvApp::SendUIMessage(unsigned int id, long value1, long value2, void* data) {
  long result = 0;
  if (m_pCallback != nullptr) m_pCallback(id, value1, value2, data, nullptr, &result, nullptr);
  return result;
}

void CDvApp::SetFocusToTativeFrame() {
  SendUIMessage(6001);
  SendUIMessage(6013);
}

void CDvApp::CreateViews() {
  if (m_pRemoteView == nullptr) m_pRemoteView = std::make_unique<CDvRemoteView>(*this);
  if (m_pWbView == nullptr) m_pWbView = std::make_unique<CDvWbView>(this);
  if (m_pSortView == nullptr) m_pSortView = std::make_unique<CDvWbSortView>(this);
}

namespace {

int PageViewMessage(CDvWbView* view, unsigned long message, unsigned long param, void* data) {
  if (view == nullptr) return 0;
  bool handled = false;
  view->DefMessageHandler(message, param, data, handled);
  return handled ? 1 : 0;
}

}  // namespace

// Keys turn pages: only with an active document and the page-navigation
// right of the local user's role.
int CDvApp::OnWbViewKeyDown(unsigned short key) {
  auto* active = dynamic_cast<CPDDocument*>(Active().document);
  if (active == nullptr || !active->GetSessionCtrlContext().CanDo(IsPresenter() ? 1 : 0, 0x100)) return 0;
  return PageViewMessage(m_pWbView.get(), 5, key, nullptr);
}

int CDvApp::OnWbViewMouseDown(int x, int y, unsigned int) {
  tagPDPoint p{x, y};
  return PageViewMessage(m_pWbView.get(), 0, 0, &p);
}

int CDvApp::OnWbViewMouseUp(int x, int y, unsigned int) {
  tagPDPoint p{x, y};
  return PageViewMessage(m_pWbView.get(), 1, 0, &p);
}

int CDvApp::OnWbViewMouseMoved(int x, int y) {
  tagPDPoint p{x, y};
  return PageViewMessage(m_pWbView.get(), 2, 0, &p);
}

int CDvApp::OnWbViewOnTimer() { return PageViewMessage(m_pWbView.get(), 10, 0, nullptr); }

void CDvApp::SetTagValue(unsigned int type, const std::wstring& name, const std::wstring& value) {
  for (Tag& t : m_tags) {
    if (t.type == type && t.name == name) {
      t.value = value;
      return;
    }
  }
  m_tags.push_back({type, name, value});
}

unsigned long CDvApp::GetTagValue(unsigned int type, const std::wstring& name, wchar_t* out, size_t size) const {
  const std::wstring* value = nullptr;
  for (const Tag& t : m_tags) {
    if (t.type == type && t.name == name) value = &t.value;
  }
  if (out != nullptr && size > 0) {
    const size_t n = value != nullptr ? std::min(value->size(), size - 1) : 0;
    if (n > 0) std::wmemcpy(out, value->data(), n);
    out[n] = L'\0';
  }
  return value != nullptr ? static_cast<unsigned long>(value->size()) : 0;
}

bool CDvApp::GetWbViewRect(Rect& rect) const {
  if (m_pWbView == nullptr) return false;
  rect = m_pWbView->CalcLocalFrameRect();
  return true;
}
