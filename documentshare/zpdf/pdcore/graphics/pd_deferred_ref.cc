#include "documentshare/zpdf/pdcore/graphics/pd_deferred_ref.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

CPDIDObject* pdgraphics::LookUpObject(CPDDocument* doc, CPDWbPage* page, uint32_t id, unsigned short type) {
  if (id == 0xFFFFFFFFu) return nullptr;
  if (page == nullptr && doc != nullptr) page = doc->GetCurrentPage();
  if (page == nullptr) return nullptr;
  CPDIDObject* found = page->GetObjectByID(id);
  return found != nullptr && found->GetObjectType() == type ? found : nullptr;
}
