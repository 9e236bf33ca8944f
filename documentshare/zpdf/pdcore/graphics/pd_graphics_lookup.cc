/*
 * Looks an id up on a page; doc matters only when page is null, so a caller holding a page may
 * pass a null doc.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_lookup.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

CPDIDObject* pdgraphics::FindObject(CPDDocument* doc, CPDWbPage* page, uint32_t id) {
  if (id == 0xFFFFFFFFu) return nullptr;
  if (page == nullptr && doc != nullptr) page = doc->GetCurrentPage();
  return page != nullptr ? page->GetObjectByID(id) : nullptr;
}
