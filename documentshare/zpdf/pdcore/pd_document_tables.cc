// The document's side of the page bookkeeping: sharing-object and
// large-object tables kept in memory, the current page and the session
// view. The stored sharing-object file is not written yet: a full sharing
// table stays loaded, and an object known only by its offset cannot be
// read back.
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pd_page_standins.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

// The tables are owned, the current page is borrowed. The open tables stay outside the vectors, so
// the counts and the indexed getters do not include them.
struct CPDDocPageStore {
  std::vector<std::unique_ptr<CPDObjectTable>> sharing;
  std::unique_ptr<CPDObjectTable> openSharing;
  unsigned long nextSharingID = 0;
  bool counterStarted = false;
  std::vector<std::unique_ptr<CPDObjectTable>> large;
  std::unique_ptr<CPDObjectTable> openLarge;
  CPDWbPage* current = nullptr;
};

namespace {

// Makes the store on first use, so even a plain query allocates it. The shared_ptr made here
// remembers how to delete the store, which lets files that see only the forward declaration
// destroy a document.
CPDDocPageStore& StoreOf(std::shared_ptr<CPDDocPageStore>& p) {
  if (!p) p = std::make_shared<CPDDocPageStore>();
  return *p;
}

tagPDObjectTableItem* FindItem(CPDObjectTable* table, unsigned long id) {
  if (table == nullptr) return nullptr;
  // An object id encodes its table's index, so a table with another id is ruled out without
  // scanning its items.
  if (table->GetObjectTableID() != static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id))) {
    return nullptr;
  }
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
    tagPDObjectTableItem* item = table->GetItemAt(i);
    if (item != nullptr && item->dwObjectID == static_cast<uint32_t>(id)) return item;
  }
  return nullptr;
}

// Looks through the closed tables first, then the open one, which is not in the vector.
tagPDObjectTableItem* FindSharingItem(CPDDocPageStore& s, unsigned long id) {
  for (auto& t : s.sharing) {
    if (tagPDObjectTableItem* item = FindItem(t.get(), id)) return item;
  }
  return FindItem(s.openSharing.get(), id);
}

}  // namespace

unsigned short CPDDocument::GetSharingObjectTableCount() {
  return static_cast<unsigned short>(StoreOf(m_pPageStore).sharing.size());
}

CPDObjectTable* CPDDocument::GetSharingObjectTableAt(unsigned short index) {
  CPDDocPageStore& s = StoreOf(m_pPageStore);
  return index < s.sharing.size() ? s.sharing[index].get() : nullptr;
}

CPDObjectTable* CPDDocument::GetObjectTableAvailable() {
  return StoreOf(m_pPageStore).openSharing.get();
}

CPDObjectTable* CPDDocument::NewObjectTableAvailable() {
  CPDDocPageStore& s = StoreOf(m_pPageStore);
  if (!s.counterStarted) {
    // Seeded once, then only counted up, so each id matches the table's later place in the vector:
    // the first call opens table 0, the second opens table 1 and moves table 0 to sharing[0].
    s.nextSharingID = s.sharing.size();
    s.counterStarted = true;
  }
  auto table = std::make_unique<CPDObjectTable>(this);
  table->SetObjectSet(PDOBJSET_SHARING);
  table->SetObjectTableID(static_cast<unsigned short>(s.nextSharingID++));
  if (s.openSharing) {
    s.openSharing->SetFlag(1);
    // Must come before openSharing is overwritten, or the old table would be destroyed. Moving the
    // unique_ptr leaves the table at its address, so pointers handed out earlier stay valid.
    s.sharing.push_back(std::move(s.openSharing));
  }
  s.openSharing = std::move(table);
  return s.openSharing.get();
}

unsigned short CPDDocument::GetLargeObjectTableCount() {
  return static_cast<unsigned short>(StoreOf(m_pPageStore).large.size());
}

CPDObjectTable* CPDDocument::GetLargeObjectTableAt(unsigned short index) {
  CPDDocPageStore& s = StoreOf(m_pPageStore);
  return index < s.large.size() ? s.large[index].get() : nullptr;
}

CPDObjectTable* CPDDocument::GetLargeObjectTableAvailable() {
  return StoreOf(m_pPageStore).openLarge.get();
}

// Unlike the sharing version, this returns the table already open, if there is one, and closes
// nothing.
CPDObjectTable* CPDDocument::NewLargeObjectTableAvailable() {
  CPDDocPageStore& s = StoreOf(m_pPageStore);
  if (!s.openLarge) {
    s.openLarge = std::make_unique<CPDObjectTable>(this);
    s.openLarge->SetObjectSet(PDOBJSET_LARGE);
    s.openLarge->SetObjectTableID(static_cast<unsigned short>(s.large.size()));
  }
  return s.openLarge.get();
}

// Null has two meanings: with offset -1 there is no stored place to read from, with another offset
// the entry exists but its object is not in memory.
CPDIDObject* CPDDocument::IsSharingObjectCached(unsigned long id, long& offset) {
  offset = -1;
  tagPDObjectTableItem* item = FindSharingItem(StoreOf(m_pPageStore), id);
  if (item == nullptr) return nullptr;
  offset = item->lOffset;
  return item->pObject;
}

CPDIDObject* CPDDocument::ReadSharingObject(unsigned long, long offset) {
  // -1 marks an object without a stored place, so that case returns null without a log line.
  if (offset == -1) return nullptr;
  PDLog::DebugInfo(L"Temporary file is empty or not exist!");
  return nullptr;
}

bool CPDDocument::SetSharingObject(unsigned long id, CPDIDObject* object) {
  tagPDObjectTableItem* item = FindSharingItem(StoreOf(m_pPageStore), id);
  // Fills only an existing entry that is still empty. On false the pointer has not been stored, so
  // the object remains the caller's concern.
  if (item == nullptr || item->pObject != nullptr) return false;
  item->pObject = object;
  return true;
}

CPDWbPage* CPDDocument::GetCurrentPage() { return StoreOf(m_pPageStore).current; }

void CPDDocument::SetCurrentPage(CPDWbPage* page) { StoreOf(m_pPageStore).current = page; }

long CPDDocument::GetCurrentPageNo() {
  CPDWbPage* page = StoreOf(m_pPageStore).current;
  return page != nullptr ? page->GetPageNo() : -2;
}

CDvRemoteView* CPDDocument::GetRemoteView() {
  for (int i = 0; i < GetViewCount(); ++i) {
    CPDView* view = GetView(i);
    if (view != nullptr && view->GetViewType() == 4) {
      // A view that reports type 4 but is of another class is passed over and the search goes on.
      if (auto* remote = dynamic_cast<CDvRemoteView*>(view)) return remote;
    }
  }
  return nullptr;
}
