#include "documentshare/dvsrc/dv_app.h"

#include <algorithm>
#include <cwchar>

#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/dv_wb_sort_view.h"
#include "documentshare/dvsrc/dv_wb_view.h"

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_gceng.h"

CPDDocument* CDvApp::GetDocByDocID(unsigned long docId) const {
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetDocID() == docId) return doc;
  }
  return nullptr;
}

std::wstring CDvApp::GetItemTextByData(unsigned long docId) const {
  CPDDocument* doc = GetDocByDocID(docId);
  if (doc == nullptr) return std::wstring();
  return doc->GetTabTitle();
}

void CDvApp::SendPDSnapshot(unsigned long image) {
  if (image != 0) DeleteGCObject(image);
}

CDvApp::CDvApp() = default;

// The views go before the documents they may still be attached to.
CDvApp::~CDvApp() {
  // No process-wide pointer to an application that is gone.
  if (DvGetApp() == this) DvSetApp(nullptr);
  m_pSortView.reset();
  m_pWbView.reset();
  m_pRemoteView.reset();
}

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

int CDvApp::OnWbViewKeyDown(unsigned short key) { return PageViewMessage(m_pWbView.get(), 5, key, nullptr); }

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
