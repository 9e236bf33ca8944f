/*
 * Turns stored ids into live objects and remembers the result. Resolve tries its cached pointer
 * first, then the page lookup in PDResolveReference; the removal count saved with the pointer
 * tells whether the cache must be checked again.
 */
#include "documentshare/zpdf/pdcore/pddata/pd_deferred_refs.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

CPDIDObject* PDResolveReference(const CPDIDObject* owner, CPDWbPage* page, uint32_t id, unsigned short type) {
  if (id == CPDDeferredRef::kNone) return nullptr;
  if (page == nullptr && owner != nullptr && owner->GetPDDocument() != nullptr) {
    page = owner->GetPDDocument()->GetCurrentPage();
  }
  if (page == nullptr) return nullptr;
  CPDIDObject* object = page->GetObjectByID(id);
  return object != nullptr && object->GetObjectType() == type ? object : nullptr;
}

CPDIDObject* CPDDeferredRef::Resolve(const CPDIDObject* owner, CPDWbPage* page, unsigned short type,
                                     bool present) {
  if (m_pCache != nullptr && m_stamp == CPDIDObject::RemovalCount()) return m_pCache;
  if (m_pCache != nullptr) {
    // Objects went since: the cached one is used only when the lookup by
    // its id still finds it (compared, never touched).
    CPDIDObject* again = PDResolveReference(owner, page, m_cachedID, type);
    // The lookup used m_cachedID, since SetID may have changed m_id meanwhile.
    if (again == m_pCache) {
      m_stamp = CPDIDObject::RemovalCount();
      return again;
    }
    m_pCache = nullptr;
  }
  // Reached without a usable cache; a cached object is returned above even when present is false.
  if (!present) return nullptr;
  CPDIDObject* object = PDResolveReference(owner, page, m_id, type);
  // A failed lookup stores nothing, so the next call tries again.
  if (object != nullptr) {
    m_pCache = object;
    m_cachedID = m_id;
    m_stamp = CPDIDObject::RemovalCount();
  }
  return object;
}
