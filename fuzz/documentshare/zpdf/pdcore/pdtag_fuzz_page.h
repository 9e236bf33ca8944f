// The page the quick-start tag fuzz target and its seed tool both use: a
// one-page document whose current page takes the string objects in order,
// so that a seed's ids are those the target finds again.
#pragma once

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace pdtagfuzz {

// The document owns its current page.
inline CPDWbPage* MakeCurrentPage(CPDDocument& doc) {
  auto* header = new CPDDocumentHeader;
  header->SetPageCount(1);
  doc.SetPDDocumentHeader(header);
  auto* page = new CPDWbPage(&doc);
  doc.SetCurrentPage(page);
  return page;
}

// Takes the object; its id.
inline unsigned long AddToPage(CPDWbPage* page, CPDIDObject* obj) { return page->AddObject(obj, PDOBJSET_SHAREABLE, 0); }

}  // namespace pdtagfuzz
