#include "documentshare/dvsrc/dv_app.h"

#include "documentshare/zpdf/pdcore/pd_document.h"

CPDDocument* CDvApp::GetDocByDocID(unsigned long docId) const {
  for (CPDDocument* doc : m_documents) {
    if (doc != nullptr && doc->GetDocID() == docId) return doc;
  }
  return nullptr;
}
