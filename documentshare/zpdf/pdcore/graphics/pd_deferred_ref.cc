/*
 * Finds a page's object by id and type code and supplies the page's life token, the two things
 * CPDDeferredRef needs to keep an object and check it again later.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_deferred_ref.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

CPDIDObject* pdgraphics::LookUpObject(CPDDocument* doc, CPDWbPage* page, uint32_t id, unsigned short type,
                                      CPDWbPage** where) {
  if (id == 0xFFFFFFFFu) return nullptr;
  if (page == nullptr && doc != nullptr) page = doc->GetCurrentPage();
  // Set before the lookup, so a miss still reports the page asked.
  if (where != nullptr) *where = page;
  if (page == nullptr) return nullptr;
  CPDIDObject* found = page->GetObjectByID(id);
  return found != nullptr && found->GetObjectType() == type ? found : nullptr;
}

std::weak_ptr<CPDWbPage* const> pdgraphics::LifeOf(CPDWbPage* page) {
  return page != nullptr ? page->GetLifeToken() : std::weak_ptr<CPDWbPage* const>();
}
