#include "documentshare/dvsrc/dv_app.h"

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
