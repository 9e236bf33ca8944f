#include "documentshare/dvsrc/dv_app.h"

#include <string>

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_gceng.h"

CDvApp::CDvApp() = default;

CDvApp::~CDvApp() {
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

void CDvApp::RenameTabItem(unsigned long docId, const wchar_t* text, int) {
  if (CPDDocument* doc = GetDocByDocID(docId)) doc->SetTabTitle(text != nullptr ? text : L"");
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
void CDvApp::SendPDSnapshot(unsigned long image) {
  if (image != 0) DeleteGCObject(image);
}
