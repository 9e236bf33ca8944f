/*
 * Builds, reads, writes and tears down one page, whose objects sit in tables and are found by ids
 * that pack a table id and an index. Do_Read takes the header, has ReadBlock fetch or inflate the
 * block behind it and ReadTables follow the chain of tables inside; the shape-group lists are then
 * derived from those tables. Do_Write lays out the same record through a scratch archive. The
 * lists hold plain pointers to objects in the tables, so code that removes an object or a table
 * must also drop the matching list entries. Shared objects belong to the document and are reached
 * through it.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_compress.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_shape_effect.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"

namespace {

constexpr unsigned long kNoID = 0xFFFFFFFFul;
constexpr unsigned long kMaxTableID = 0x1FFF;     // what a local id can name
constexpr unsigned long kMaxObjectIndex = 0x3FFFF;
// Deflate expands at most about 1032 to 1.
constexpr unsigned long long kMaxInflateRatio = 1040;

// The inflated block of the last page read on this thread, kept for the
// next read: pages read one after another then make no block each (one
// made right after a page's many small blocks were freed has the
// allocator merge them all first). Blocks up to kKeptBlock only; a read
// inside a read, finding it taken, makes its own.
constexpr unsigned long kKeptBlock = 1ul << 20;
struct InflateBlock {
  std::unique_ptr<unsigned char[]> bytes;
  unsigned long capacity = 0;
  // Set by ReadBlock once the data has inflated and cleared by InflateBlockReturn. While it is
  // set, bytes must not be overwritten, since an outer read is still parsing them.
  bool taken = false;
};
thread_local InflateBlock t_inflate;

// Gives the kept block back when the read that took it ends.
class InflateBlockReturn {
 public:
  // Addresses are compared, so a read that got archive memory or a block of its own does not
  // release the one an outer read still holds. Null data matches nothing, even before a kept block
  // exists.
  explicit InflateBlockReturn(const unsigned char* data) : m_taken(data != nullptr && data == t_inflate.bytes.get()) {}
  ~InflateBlockReturn() {
    if (m_taken) t_inflate.taken = false;
  }
  InflateBlockReturn(const InflateBlockReturn&) = delete;
  InflateBlockReturn& operator=(const InflateBlockReturn&) = delete;

 private:
  bool m_taken;
};

// Accepts the single bits from 1 to 512 except 128, and the value 3. Other combinations, such as
// 5, are refused.
bool IsAcceptedSet(unsigned long set) {
  switch (set) {
    case 1: case 2: case 3: case 4: case 8: case 16: case 32: case 64: case 256: case 512:
      return true;
    default:
      return false;
  }
}

// Every object of a page's group tables is asked this on each read: the
// exact class is a pointer compare, subclasses take the full cast.
CPDShapeGroup* AsShapeGroup(CPDIDObject* object) {
  // typeid on a dereferenced null pointer throws std::bad_typeid, so null is answered first.
  if (object == nullptr) return nullptr;
  if (typeid(*object) == typeid(CPDShapeGroup)) return static_cast<CPDShapeGroup*>(object);
  return dynamic_cast<CPDShapeGroup*>(object);
}

// Offset of the next-table field in a stored table header.
long NextTableFieldAt(bool early) { return early ? 12 : 19; }

}  // namespace

CPDWbPage::CPDWbPage(CPDDocument* document) : m_pDocument(document) {
  m_pHeader = new CPDWbPageHeader;
  // This default frame stands until SetPageFrame changes it or a read brings in another header.
  m_pHeader->SetPageFrame(tagUPDRect16{0, 0, 12240, 15840});
  m_oFontRecorder.SetPage(this);
}

CPDWbPage::~CPDWbPage() { Destroy(); }

// May run twice, by an explicit call and again from the destructor, so pointers are nulled and
// lists emptied on the way. The order matters: the animation position is saved while the groups
// and the time line still exist, and the groups drop their shape items before the tables holding
// them are deleted.
CPDWbPage* CPDWbPage::Destroy() {
  // A transition under way stops where it is.
  m_transitionTimer.Cancel();
  m_transitionRest = nullptr;
  delete m_pTransitionScreenGC;
  m_pTransitionScreenGC = nullptr;
  m_bTransition = 0;
  // A time-line page shown again starts where it was left.
  SaveAnimContext();
  InvalidRealBackgroundBitmap();
  delete m_pShapeEffect;
  m_pShapeEffect = nullptr;
  FreeQsCache();
  ForgetTimeLine();
  for (CPDShapeGroup* group : m_shapeGroups) group->DeleteAllShapeItems();
  ClearAllObjectTables();
  m_shapeGroups.clear();
  m_animatingGroups.clear();
  m_notesGroups.clear();
  m_highZGroups.clear();
  m_importing.clear();
  m_pCurAnimatingGroup = nullptr;
  m_pHighlighted = nullptr;
  // Pictures and contexts die with the page.
  ReleaseBackgroundSnapShot();
  DeleteGCObject(m_hCurrentSnapShot);
  m_hCurrentSnapShot = 0;
  ReleaseScreenGC(nullptr);
  DeleteOffscreenGCs();
  if (m_bOwnsHeader) delete m_pHeader;
  m_pHeader = nullptr;
  // The document owns its current page; one destroyed elsewhere (a stack
  // page, a page being replaced) is only forgotten there, never deleted again.
  if (m_pDocument != nullptr) m_pDocument->DetachPage(this);
  m_pDocument = nullptr;
  return this;
}

// Replaces the header and records whether the page has to delete it. Passing the header already
// held deletes nothing and only changes the ownership flag.
void CPDWbPage::SetPDPageHeader(CPDWbPageHeader* header, unsigned char owns) {
  if (m_bOwnsHeader && header != m_pHeader) delete m_pHeader;
  m_pHeader = header;
  m_bOwnsHeader = owns;
}

// Installs a time line the page does not own, such as one kept in a table. An owned one is deleted
// when another takes its place; passing that same one again keeps it but gives up ownership. Null
// leaves the page without a time line and its id at kNoID.
void CPDWbPage::SetPageTimeLine(CPDTimeLine* timeLine) {
  if (m_bOwnsTimeLine && m_pCPDTimeLine != timeLine) delete m_pCPDTimeLine;
  m_pCPDTimeLine = timeLine;
  m_bOwnsTimeLine = false;
  m_dwTimeLineID = timeLine != nullptr ? timeLine->GetObjectID() : kNoID;
}

// Only an owned time line is deleted here. One that has joined a table is left to that table, and
// a delete here would free it a second time.
void CPDWbPage::ForgetTimeLine() {
  if (m_bOwnsTimeLine) delete m_pCPDTimeLine;
  m_pCPDTimeLine = nullptr;
  m_bOwnsTimeLine = false;
  m_dwTimeLineID = kNoID;
}

// ---- tables ----------------------------------------------------------------

bool CPDWbPage::AddObjectTable(CPDObjectTable* table) {
  if (table == nullptr) return false;
  m_tables.push_back(table);
  return true;
}

void CPDWbPage::ClearAllObjectTables() {
  // Lists and the time line point into the tables.
  m_shapeGroups.clear();
  m_animatingGroups.clear();
  m_notesGroups.clear();
  m_pCurAnimatingGroup = nullptr;
  // An owned time line lies outside the tables and outlives them. One that is not owned is taken
  // to go with its table, so the pointer is dropped before the tables are deleted.
  if (!m_bOwnsTimeLine) {
    m_pCPDTimeLine = nullptr;
    m_dwTimeLineID = kNoID;
  }
  for (CPDObjectTable* table : m_tables) delete table;
  m_tables.clear();
}

CPDObjectTable* CPDWbPage::NewObjectTable(unsigned long objectSet) {
  auto* table = new (std::nothrow) CPDObjectTable(m_pDocument);
  if (table == nullptr) return nullptr;
  // An unaccepted set is logged but not refused: the table is still returned, with the set its
  // constructor gave it.
  if (IsAcceptedSet(objectSet)) {
    table->SetObjectSet(objectSet);
  } else {
    PDLog::DebugInfo(L"Unknown ObjectSet!");
  }
  return table;
}

bool CPDWbPage::HasHMFEmbeddedObject() const {
  return std::any_of(m_tables.begin(), m_tables.end(),
                     [](CPDObjectTable* t) { return t->GetObjectSet() == PDOBJSET_EMBEDDED; });
}

// Moves the shape-group tables behind the others and keeps the order within both parts: groups 1,
// fonts, groups 2 becomes fonts, groups 1, groups 2. Do_Write calls it before it notes any offset,
// because the stored chain follows the order of m_tables.
void CPDWbPage::ReorderObjectTable() {
  std::stable_partition(m_tables.begin(), m_tables.end(), [](CPDObjectTable* t) {
    return t->GetObjectSet() != PDOBJSET_SHAPE_GROUP;
  });
}

// Ids 0, 1 and 5 give 6, and a page without tables gives 0.
unsigned long CPDWbPage::NextTableID() const {
  unsigned long next = 0;
  for (CPDObjectTable* t : m_tables) next = std::max(next, t->GetObjectTableID() + 1ul);
  return next;
}

// Only the table part of the id counts here, so the id of any object in a table finds that table.
CPDObjectTable* CPDWbPage::FindTableByID(unsigned long id) const {
  const unsigned short tableID = static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id));
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectTableID() == tableID) return t;
  }
  return nullptr;
}

// Finds a table with room for the object. Shared large objects go to the document's open large
// table without a size check, other shared ones to its open sharing table, and the rest to the
// first table of the page with the same set, both within kMaxTableBytes. When none fits a new one
// is made, and its size is not checked, so an object above the limit still gets a place. A null
// object counts as size 0.
CPDObjectTable* CPDWbPage::GetObjectTableAvailable(CPDIDObject* object, unsigned long objectSet,
                                                   unsigned char shared) {
  const unsigned long size = object != nullptr ? object->GetSerializeSize() : 0;
  if (shared) {
    if (m_pDocument == nullptr) return nullptr;
    if (objectSet == PDOBJSET_LARGE) {
      CPDObjectTable* open = m_pDocument->GetLargeObjectTableAvailable();
      return open != nullptr ? open : m_pDocument->NewLargeObjectTableAvailable();
    }
    CPDObjectTable* open = m_pDocument->GetObjectTableAvailable();
    if (open != nullptr && open->GetObjectTableSize() + size <= kMaxTableBytes) return open;
    CPDObjectTable* fresh = m_pDocument->NewObjectTableAvailable();
    if (fresh != nullptr && m_pHeader != nullptr) {
      m_pHeader->AddRefSharingObjectTableID(fresh->GetObjectTableID());
    }
    return fresh;
  }
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectSet() == objectSet && t->GetObjectTableSize() + size <= kMaxTableBytes) return t;
  }
  // One past the highest id in use: a page read with a gap in its table
  // ids must not hand out an id that is taken.
  const unsigned long id = NextTableID();
  // An object id has no room for a table id above 0x1FFF (8191). No table is made then, and
  // AddObject answers 0.
  if (id > kMaxTableID) return nullptr;
  CPDObjectTable* table = NewObjectTable(objectSet);
  if (table == nullptr) return nullptr;
  table->SetObjectTableID(static_cast<unsigned short>(id));
  AddObjectTable(table);
  return table;
}

// ---- objects ---------------------------------------------------------------

namespace {
CPDWbPage::HMFOnFileMaker g_hmfOnFileMaker = nullptr;
}  // namespace

void CPDWbPage::SetHMFOnFileMaker(HMFOnFileMaker maker) { g_hmfOnFileMaker = maker; }

CPDIDObject* CPDWbPage::CreateHMFObjectOnFile(const wchar_t* componentName, const wchar_t* filePath,
                                              const wchar_t* content, unsigned long fileSize) {
  if (g_hmfOnFileMaker == nullptr || m_pDocument == nullptr) return nullptr;
  CPDIDObject* node = g_hmfOnFileMaker(*this, componentName, filePath, content, fileSize);
  if (node == nullptr) return nullptr;
  const unsigned long id = AddObject(node, PDOBJSET_EMBEDDED, 0);
  // On 0 AddObject has not kept the node, so it is deleted here. On success the pointer is still
  // good: embedded objects are not compared with existing ones, so the node was not swapped for an
  // equal one.
  if (id == 0) {
    delete node;
    return nullptr;
  }
  // The node is known by its object id.
  node->SetObjectID(id);
  return node;
}

// On a non-zero answer the object has been taken over: it is stored, or it is deleted because an
// equal one exists, whose id is returned. For the sets that are compared, callers must therefore
// go on with the id and not with their pointer. On 0 the object still belongs to the caller.
unsigned long CPDWbPage::AddObject(CPDIDObject* object, unsigned long objectSet, unsigned char shared) {
  if (object == nullptr) return 0;
  if (object->GetPDDocument() == nullptr) object->SetPDDocument(m_pDocument);
  if (objectSet == PDOBJSET_SHAREABLE || objectSet == PDOBJSET_LARGE) {
    if (const unsigned long found = CompareObject(object, objectSet, shared)) {
      // The kept description takes the glyphs the new one brought.
      if (auto* added = dynamic_cast<CPDFontDesc*>(object)) {
        if (auto* kept = dynamic_cast<CPDFontDesc*>(GetObjectByID(found))) kept->SetSecondSubset(added->GetSubset2());
      }
      delete object;
      // The page also has to list the sharing table when the object was there already, since it
      // now refers to an object in that table.
      if (shared && objectSet != PDOBJSET_LARGE && m_pHeader != nullptr) {
        m_pHeader->AddRefSharingObjectTableID(
            static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(found)));
      }
      return found;
    }
  }
  CPDObjectTable* table = GetObjectTableAvailable(object, objectSet, shared);
  if (table == nullptr) return 0;
  const long index = table->GetObjectIndex();
  // An index past its 18 bits would run into the table id.
  if (index <= 0 || static_cast<unsigned long>(index) > kMaxObjectIndex) return 0;
  auto* item = new (std::nothrow) tagPDObjectTableItem;
  if (item == nullptr) return 0;
  const unsigned long id = object->FormObjectID(table->GetObjectTableID(), static_cast<unsigned long>(index),
                                                shared, objectSet == PDOBJSET_LARGE);
  object->SetObjectID(id);
  *item = tagPDObjectTableItem{static_cast<uint32_t>(id), -1, object};
  table->AddItem(item);
  table->SetObjectNumber(table->GetObjectNumber() + 1);
  // GetObjectTableAvailable compares this running total with kMaxTableBytes when the next object
  // looks for a place.
  table->SetObjectTableSize(table->GetObjectTableSize() + object->GetSerializeSize());
  return id;
}

// Answers the id of the first stored object that Compare finds equal, or 0. Large and shared
// objects are searched in the document, first in its listed tables and then in the open one;
// others only in the page's tables of the same set.
unsigned long CPDWbPage::CompareObject(CPDIDObject* object, unsigned long objectSet,
                                       unsigned char shared) {
  auto search = [object](CPDObjectTable* t) -> unsigned long {
    if (t == nullptr) return 0;
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      tagPDObjectTableItem* item = t->GetItemAt(i);
      if (item->pObject != nullptr && item->pObject->Compare(object)) return item->dwObjectID;
    }
    return 0;
  };
  unsigned long id = 0;
  if (objectSet == PDOBJSET_LARGE) {
    if (m_pDocument == nullptr) return 0;
    for (unsigned short i = 0; id == 0 && i < m_pDocument->GetLargeObjectTableCount(); ++i) {
      id = search(m_pDocument->GetLargeObjectTableAt(i));
    }
    return id != 0 ? id : search(m_pDocument->GetLargeObjectTableAvailable());
  }
  if (shared) {
    if (m_pDocument == nullptr) return 0;
    for (unsigned short i = 0; id == 0 && i < m_pDocument->GetSharingObjectTableCount(); ++i) {
      id = search(m_pDocument->GetSharingObjectTableAt(i));
    }
    return id != 0 ? id : search(m_pDocument->GetObjectTableAvailable());
  }
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectSet() == objectSet && (id = search(t)) != 0) return id;
  }
  return 0;
}

// Resolves a global id through the document's cache, reading the object on a miss, and a local id
// in the page's own tables. The caller gets a borrowed pointer. Objects without a document are
// given the page's one on the way out.
CPDIDObject* CPDWbPage::GetObjectByID(unsigned long id) {
  // The mask keeps the low 32 bits, so an all-ones id is also recognised where unsigned long has
  // 64 bits and the upper ones are set.
  if ((id & kNoID) == kNoID) return nullptr;
  if (CPDIDObject::IsGlobalObject(id)) {
    if (m_pDocument == nullptr) return nullptr;
    long offset = -1;
    CPDIDObject* object = m_pDocument->IsSharingObjectCached(id, offset);
    if (object == nullptr) {
      object = m_pDocument->ReadSharingObject(id, offset);
      // If the cache does not take the object, nothing would own it, so it is deleted and the id
      // counts as not found.
      if (object != nullptr && !m_pDocument->SetSharingObject(id, object)) {
        delete object;
        return nullptr;
      }
    }
    if (object != nullptr && object->GetPDDocument() == nullptr) object->SetPDDocument(m_pDocument);
    return object;
  }
  const unsigned short tableID = static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id));
  const unsigned long index = CPDIDObject::GetObjectIndex(id);
  auto matches = [index](const tagPDObjectTableItem* item) {
    return item != nullptr && item->pObject != nullptr &&
           CPDIDObject::GetObjectIndex(item->pObject->GetObjectID()) == index;
  };
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectTableID() != tableID) continue;
    // Indexes are handed out from 1 in item order, so the object is
    // usually at index - 1; otherwise the items are searched.
    tagPDObjectTableItem* item = index > 0 ? t->GetItemAt(index - 1) : nullptr;
    // Removals shift the items. After objects 1, 2, 3 lose the first, index 2 is expected at item
    // 1, which now holds object 3; the loop then finds it at item 0.
    for (unsigned long i = 0; !matches(item) && i < t->GetItemCount(); ++i) item = t->GetItemAt(i);
    if (matches(item)) {
      CPDIDObject* object = item->pObject;
      if (object->GetPDDocument() == nullptr) object->SetPDDocument(m_pDocument);
      return object;
    }
  }
  return nullptr;
}

CPDIDObject* CPDWbPage::GetObjectByIDandType(unsigned long id, unsigned long type) {
  CPDIDObject* object = GetObjectByID(id);
  // An object of another type is logged and treated as absent, so a non-null answer has the type
  // asked for.
  if (object != nullptr && object->GetObjectType() != static_cast<unsigned short>(type)) {
    PDLog::DebugInfo(
        L"GetObjectByIDandType NOT match,pObject->GetObjectType() = %d,dwObjectType = %d",
        static_cast<int>(object->GetObjectType()), static_cast<int>(type));
    return nullptr;
  }
  return object;
}

// Answers false only for a global id, whose object belongs to the document. An id that no table of
// the page holds also answers true.
bool CPDWbPage::DeleteObjectByID(unsigned long id) {
  if (CPDIDObject::IsGlobalObject(id)) {
    PDLog::DebugInfo(L"This Object is a global object!");
    return false;
  }
  const unsigned short tableID = static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id));
  const unsigned long index = CPDIDObject::GetObjectIndex(id);
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectTableID() != tableID) continue;
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      tagPDObjectTableItem* item = t->GetItemAt(i);
      CPDIDObject* object = item->pObject;
      if (object == nullptr || CPDIDObject::GetObjectIndex(object->GetObjectID()) != index) continue;
      // Nothing may keep pointing at the object.
      auto drop = [object](std::vector<CPDShapeGroup*>& list) {
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
      };
      drop(m_shapeGroups);
      drop(m_animatingGroups);
      drop(m_notesGroups);
      drop(m_highZGroups);
      if (m_pCurAnimatingGroup == object) m_pCurAnimatingGroup = nullptr;
      if (m_pHighlighted == object) m_pHighlighted = nullptr;
      // SetPageTimeLine also resets m_dwTimeLineID, so the id does not go on naming a deleted
      // object.
      if (m_pCPDTimeLine == object && !m_bOwnsTimeLine) SetPageTimeLine(nullptr);
      // The entry leaves the table before the object and the item are freed, so the table does not
      // hold a pointer to either afterwards.
      t->RemoveAt(i);
      delete object;
      delete item;
      return true;
    }
  }
  return true;
}

// ---- shape-group lists -----------------------------------------------------

void CPDWbPage::AscendSortShapeGroup(std::vector<CPDShapeGroup*>& list, long flag) {
  if (list.size() < 2) return;
  // Each key taken once (a build order is looked up), then sorted stably
  // by its low and its high byte in two counting passes.
  using Keyed = std::pair<uint16_t, CPDShapeGroup*>;
  // Scratch kept from call to call: every page read sorts its lists, and a
  // list's worth of allocation each time costs more than the sort.
  thread_local std::vector<Keyed> t_keyed, t_other;
  std::vector<Keyed>& keyed = t_keyed;
  keyed.clear();
  keyed.reserve(list.size());
  bool sorted = true;
  unsigned any = 0;  // the bits set in some key
  for (CPDShapeGroup* g : list) {
    // Keys are cut to 16 bits, which is what two passes of one byte each can order.
    const auto key = static_cast<uint16_t>(flag != 0 ? g->GetAnimationOrder() : g->GetZOrder());
    sorted = sorted && (keyed.empty() || keyed.back().first <= key);
    any |= key;
    keyed.emplace_back(key, g);
  }
  // Groups are mostly stored in order already.
  if (sorted) return;
  std::vector<Keyed>& other = t_other;
  other.resize(list.size());
  // Low byte first: keys 3, 0x0102, 1 become 1, 0x0102, 3 after the first pass and 1, 3, 0x0102
  // after the second. This works only because a pass keeps the order of entries whose byte is
  // equal.
  for (const int shift : {0, 8}) {
    if ((any >> shift & 0xFF) == 0) continue;  // this byte zero in every key: nothing to order
    // Counts are stored one slot up, so after the running sum start[b] is the number of keys whose
    // byte is below b, which is the first place for b. The extra slot takes the count of byte
    // 0xFF.
    size_t start[257] = {};
    for (const Keyed& k : keyed) ++start[((k.first >> shift) & 0xFF) + 1];
    for (size_t b = 1; b < 257; ++b) start[b] += start[b - 1];
    for (const Keyed& k : keyed) other[start[(k.first >> shift) & 0xFF]++] = k;
    // After the swap keyed holds the newest order, whether one pass ran or both.
    keyed.swap(other);
  }
  for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// Rebuilds two lists from the shape-group tables: all groups by z-order, and the groups with
// animation settings by build order. It then puts the page at the build the document remembers.
// Do_Read uses it for pages without a time line and InitializeShapeGroupXP for the others.
void CPDWbPage::InitializeShapeGroup() {
  // During recorded playback too a page starts before its first build: the
  // recorded presenter's steps then take it on, as a received step does in
  // a session (nothing steps it here, the local user not presenting).
  m_shapeGroups.clear();
  m_animatingGroups.clear();
  m_pCurAnimatingGroup = nullptr;
  size_t items = 0;
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectSet() == PDOBJSET_SHAPE_GROUP) items += t->GetItemCount();
  }
  m_shapeGroups.reserve(items);
  m_animatingGroups.reserve(items);
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectSet() != PDOBJSET_SHAPE_GROUP) continue;
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      auto* group = AsShapeGroup(t->GetItemAt(i)->pObject);
      if (group == nullptr) continue;
      m_shapeGroups.push_back(group);
      if (!group->HasAnimationSettings()) continue;
      group->ResetAnimating(this);
      m_animatingGroups.push_back(group);
    }
  }
  AscendSortShapeGroup(m_shapeGroups, 0);
  // A page being printed gets no current group and no remembered build state, and its build list
  // stays in table order.
  if (IsPrintingPage()) return;
  AscendSortShapeGroup(m_animatingGroups, 1);
  // The front group is the starting point. It stands when PresetAnimatingStatus returns at once,
  // as it does under m_bAutoAnimation.
  m_pCurAnimatingGroup = m_animatingGroups.empty() ? nullptr : m_animatingGroups.front();
  PresetAnimatingStatus();
}

// Notes groups go into a list of their own, sorted by z-order. InitializeShapeGroup takes only
// tables of PDOBJSET_SHAPE_GROUP, so they do not appear among the page's drawn or animated groups.
void CPDWbPage::InitNotesShapeGroup() {
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectSet() != PDOBJSET_NOTES) continue;
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      if (auto* group = AsShapeGroup(t->GetItemAt(i)->pObject)) {
        m_notesGroups.push_back(group);
      }
    }
  }
  AscendSortShapeGroup(m_notesGroups, 0);
}

// Do_Read runs this only for documents the host reports as info documents. It gives each shape its
// group and asks for the text box of those that have one; the returned box is not used here.
void CPDWbPage::InitializeShapeForTextBox() {
  for (CPDObjectTable* t : m_tables) {
    if (t->GetObjectSet() != PDOBJSET_SHAPE_GROUP) continue;
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      CPDShapeGroup* group = AsShapeGroup(t->GetItemAt(i)->pObject);
      if (group == nullptr) continue;
      for (unsigned short k = 0; k < group->GetShapeItemCount(); ++k) {
        tagPDShapeItem* item = group->GetShapeItemAt(k);
        CPDShape* shape = item != nullptr ? item->shape : nullptr;
        if (shape == nullptr) continue;
        if (shape->HasTextBox()) shape->GetCPDTextBox(nullptr);
        shape->SetShapeGroup(group);
      }
    }
  }
}

long CPDWbPage::GetIndexOfShapeGroup(CPDShapeGroup* group) const {
  auto it = std::find(m_shapeGroups.begin(), m_shapeGroups.end(), group);
  return it == m_shapeGroups.end() ? -1 : static_cast<long>(it - m_shapeGroups.begin());
}

// PresetAnimatingStatus relies on the -1 to tell that a remembered group is not part of the
// builds.
long CPDWbPage::GetIndexOfAnimatingShapeGroup(CPDShapeGroup* group) const {
  auto it = std::find(m_animatingGroups.begin(), m_animatingGroups.end(), group);
  return it == m_animatingGroups.end() ? -1 : static_cast<long>(it - m_animatingGroups.begin());
}

// Walks from the highest z-order down, so the topmost visible group under the point wins. Edges
// count as inside: a rectangle from 10 to 20 takes both 10 and 20.
CPDShapeGroup* CPDWbPage::GetShapeGroupFromMousePosition(tagPDPoint point) const {
  for (auto it = m_shapeGroups.rbegin(); it != m_shapeGroups.rend(); ++it) {
    if (!(*it)->IsVisible()) continue;
    tagPDRect r{};
    (*it)->GetNormalBoundRect(&r);
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) return *it;
  }
  return nullptr;
}

// Takes the page back to before its first build: the groups are reset, the front of the build
// order becomes current, or null when nothing is animated, and m_dwLastAnimatingOver is set to
// now.
void CPDWbPage::ResetAnimating() {
  for (CPDShapeGroup* group : m_shapeGroups) group->ResetAnimating(nullptr);
  m_pCurAnimatingGroup = m_animatingGroups.empty() ? nullptr : m_animatingGroups.front();
  m_dwLastAnimatingOver = GetTickCount();
}

// Only the current group is cleared. The build list stays, so ResetAnimating can find the first
// group again.
void CPDWbPage::DisableAnimating() {
  for (CPDShapeGroup* group : m_shapeGroups) group->DisableAnimating();
  m_pCurAnimatingGroup = nullptr;
}

// Without a remembered status, or with group id 0, the page starts from the beginning. A
// remembered group in the build list is resumed at its step. Any other id, such as one no longer
// found, shows all shapes.
void CPDWbPage::PresetAnimatingStatus() {
  if (m_bAutoAnimation || m_pDocument == nullptr) return;
  const tagPDAnimatingStatus* status = m_pDocument->GetAnimatingStatus(GetPageNo());
  if (status == nullptr || status->dwShapeGroupID == 0) {
    ResetAnimating();
    return;
  }
  // Only a group of the build-order list can carry a build state.
  CPDIDObject* object = GetObjectByID(status->dwShapeGroupID);
  auto* group = dynamic_cast<CPDShapeGroup*>(object);
  if (group != nullptr && GetIndexOfAnimatingShapeGroup(group) >= 0) {
    // A negative stored step is raised to 0; cast directly, -1 would become a huge unsigned step.
    GotoAnimatingShape(nullptr, group, static_cast<unsigned long>(std::max<int32_t>(status->nStep, 0)));
  } else {
    ShowAllShape(nullptr);
  }
}

void CPDWbPage::SaveLastAnimatingOverTime() { m_dwLastAnimatingOver = GetTickCount(); }

// ---- the page record -------------------------------------------------------

bool CPDWbPage::SerializeToArchive(CPDArchive& ar, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  // PDSER_BY_DOCUMENT leaves the choice to the document: version 13 and below means the early
  // layout, 14 and above the current one.
  const bool early = mode == PDSER_EARLY || (mode == PDSER_BY_DOCUMENT && m_pDocument->GetVersion() <= 13);
  return Do_Write(ar, early);
}

bool CPDWbPage::SerializeFromArchive(CPDArchive& ar, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  // Must be the same test as in SerializeToArchive, or a page would be read in another layout than
  // it was written in.
  const bool early = mode == PDSER_EARLY || (mode == PDSER_BY_DOCUMENT && m_pDocument->GetVersion() <= 13);
  return Do_Read(ar, early);
}

// The record is built in scratch first, because the header stands in front but holds sizes known
// only at the end. The header is therefore serialised twice: now to learn its length h, and again
// with the final values.
bool CPDWbPage::Do_Write(CPDArchive& ar, bool early) {
  if (m_pHeader == nullptr) return false;
  CPDDocument& doc = *m_pDocument;
  const unsigned char mode = early ? PDSER_EARLY : PDSER_CURRENT;
  CPDMemArchive scratch;
  if (!m_pHeader->SerializeToArchive(scratch, doc, mode)) return false;
  const long h = scratch.Tell();
  ReorderObjectTable();
  long prevAt = -1;
  CPDObjectTable* prev = nullptr;
  for (CPDObjectTable* t : m_tables) {
    // The early header holds the set in one byte.
    if (early && t->GetObjectSet() >= PDOBJSET_ANIMATION) continue;
    if (t->GetDocument() == nullptr) t->SetDocument(&doc);
    const long at = scratch.Tell();
    // A table's offset is known only when its turn comes, so the writer goes back to fill in the
    // previous header, whose next field lies 12 bytes in for the early layout and 19 for the
    // current one. Offsets count from the start of the record, page header included.
    if (prev != nullptr) {
      prev->SetNextObjectTable(at);
      scratch.Seek(CPDArchive::PDSeekBegin, prevAt + NextTableFieldAt(early));
      scratch << static_cast<int>(at);
      scratch.Seek(CPDArchive::PDSeekBegin, at);
    }
    // -1 ends the chain. It stays in the last table and is written over in the others.
    t->SetNextObjectTable(-1);
    if (!t->SerializeToArchive(scratch, mode)) return false;
    prevAt = at;
    prev = t;
  }
  // Early pages leave out the animation tables, so the time line is written right after the last
  // table, where Do_Read looks for it. In the current layout it travels inside its table.
  if (early && m_pCPDTimeLine != nullptr) {
    if (m_pCPDTimeLine->GetPDDocument() == nullptr) m_pCPDTimeLine->SetPDDocument(&doc);
    // The early time line has no header of its own.
    if (!m_pCPDTimeLine->Do_Write_Early(scratch)) return false;
  }
  const long end = scratch.Tell();
  const unsigned long length = static_cast<unsigned long>(end - h);
  // -1 tells Do_Read that no block follows the header.
  m_pHeader->SetLocalObjectOffset(prevAt >= 0 || length > 0 ? h : -1);

  std::unique_ptr<unsigned char[]> packed;
  unsigned long packedLength = 0;
  // The 1024 spare bytes give the compressor room when data grows instead of shrinking. A failed
  // allocation, a compression error or a result no smaller than the input all lead to the block
  // being stored plain.
  if (length > kCompressAbove) {
    packedLength = length + 1024;
    packed.reset(new (std::nothrow) unsigned char[packedLength]);
    if (packed == nullptr ||
        PDCompress::Compress(scratch.GetBuffer() + h, packed.get(), length, &packedLength, nullptr) != 0 ||
        packedLength >= length) {
      packed.reset();
    }
  }
  m_pHeader->SetRealPageSize(length);
  // With compression PageSize is the stored length and RealPageSize the inflated one; ReadBlock
  // needs both.
  if (packed != nullptr) {
    m_pHeader->SetCompressType(1);
    m_pHeader->SetPageSize(packedLength);
    if (!m_pHeader->SerializeToArchive(ar, doc, mode)) return false;
    return ar.Write(packed.get(), packedLength) == static_cast<long>(packedLength);
  }
  m_pHeader->SetCompressType(0);
  m_pHeader->SetPageSize(length);
  // The final header is written over the first one in scratch. It must come to exactly h bytes
  // again, since a longer one would overwrite the first table and a shorter one would leave the
  // offsets wrong.
  scratch.Seek(CPDArchive::PDSeekBegin, 0);
  if (!m_pHeader->SerializeToArchive(scratch, doc, mode) || scratch.Tell() != h) return false;
  const unsigned long total = static_cast<unsigned long>(end);
  return ar.Write(scratch.GetBuffer(), total) == static_cast<long>(total);
}

// Answers the block ready for parsing and sets its length, or null when it cannot be had. The
// bytes lie in the archive itself, in owned or in the thread's kept block, so the caller must keep
// owned and an InflateBlockReturn alive while it uses them.
const unsigned char* CPDWbPage::ReadBlock(CPDArchive& ar, long recordStart, unsigned long& length,
                                         std::unique_ptr<unsigned char[]>& owned) {
  const long local = m_pHeader->GetLocalObjectOffset();
  const unsigned long pageSize = m_pHeader->GetPageSize();
  const long size = ar.GetArchiveSize();
  if (local < 0 || recordStart + static_cast<long long>(local) > size) return nullptr;
  const long blockStart = recordStart + local;
  // Compared with the bytes really left after blockStart before anything is allocated, so a stored
  // size larger than the archive fails here. The check above has made sure the difference is not
  // negative.
  if (pageSize > kMaxPageSize || pageSize > static_cast<unsigned long>(size - blockStart)) return nullptr;
  ar.Seek(CPDArchive::PDSeekBegin, blockStart);
  // A memory archive is read in place; other archives are copied.
  const unsigned char* data = ar.PeekDirect(pageSize);
  std::unique_ptr<unsigned char[]> copy;
  if (data == nullptr) {
    copy.reset(new (std::nothrow) unsigned char[pageSize > 0 ? pageSize : 1]);
    if (copy == nullptr || (pageSize > 0 && !ar.ReadExact(copy.get(), pageSize))) return nullptr;
    data = copy.get();
  }
  if (m_pHeader->GetCompressType() != 1) {
    length = pageSize;
    // Moving the buffer does not move its bytes, so data stays valid. After a read in place owned
    // is empty and the archive has to outlive the block.
    owned = std::move(copy);
    return data;
  }
  const unsigned long real = m_pHeader->GetRealPageSize();
  // 100 stored bytes may claim at most 100 * 1040 = 104000 inflated ones. A larger claim is
  // refused before memory is taken for it.
  if (real == 0 || real > kMaxPageSize || real > pageSize * kMaxInflateRatio) return nullptr;
  unsigned char* out = nullptr;
  std::unique_ptr<unsigned char[]> own;
  if (!t_inflate.taken && real <= kKeptBlock) {
    // The kept block grows only when it is too small. If that allocation fails its capacity
    // becomes 0, and the read tries a block of its own below.
    if (t_inflate.capacity < real) {
      t_inflate.bytes.reset(new (std::nothrow) unsigned char[real]);
      t_inflate.capacity = t_inflate.bytes != nullptr ? real : 0;
    }
    out = t_inflate.bytes.get();
  }
  if (out == nullptr) {
    own.reset(new (std::nothrow) unsigned char[real]);
    if (own == nullptr) return nullptr;
    out = own.get();
  }
  unsigned long produced = real;
  if (PDCompress::Decompress(data, out, pageSize, &produced, nullptr) != 0 || produced != real) {
    return nullptr;
  }
  length = real;
  if (own != nullptr) {
    owned = std::move(own);
  } else {
    // Marked only after inflating has succeeded. On a null answer Do_Read returns before it makes
    // an InflateBlockReturn, so an earlier mark would keep the block taken for the rest of the
    // thread.
    t_inflate.taken = true;
  }
  return out;
}

bool CPDWbPage::ReadTables(CPDMemArchive& block, bool early, long& endOfLast) {
  // Stored offsets count from the start of the page record, positions in the block from its first
  // byte. With a 40-byte header, a stored offset of 140 is position 100.
  const long h = m_pHeader->GetHeaderSize();
  const long blockLength = block.GetArchiveSize();
  long pos = 0;
  endOfLast = 0;
  while (true) {
    auto* table = new (std::nothrow) CPDObjectTable(m_pDocument);
    if (table == nullptr) {
      PDLog::DebugInfo(L"CPDWbPage::SerializeFromArchive: DvError(MemoryFullErr)");
      return false;
    }
    const unsigned char mode = early ? PDSER_EARLY : PDSER_CURRENT;
    block.SetPosition(pos);
    long next = -1;
    long after = 0;  // the chain goes on past this
    if (table->SerializeFromArchive(block, this, mode)) {
      // Only a table read in full moves this on; the early time line is looked for at the last
      // such end.
      endOfLast = block.GetPosition();
      after = endOfLast;
      next = table->GetNextObjectTable();
      AddObjectTable(table);
    } else {
      // A table fails before it reads any object, so it installed no time
      // line. Its objects are counted as records that do not read (the
      // document's channel names them), and the page goes on from the
      // next table its header gives, when the header itself reads.
      delete table;
      m_pDocument->NoteUnreadObject();
      // The header is read a second time into a temporary table, only to learn where the next one
      // begins. If this fails too, next stays -1 and the page consists of the tables read so far.
      CPDObjectTable header(m_pDocument);
      block.SetPosition(pos);
      if (header.ReadTableFromArchive(block, *m_pDocument, mode)) {
        next = header.GetNextObjectTable();
        after = block.GetPosition();
      }
      PDLog::DebugWarn(L"CPDWbPage%d: object table at %ld cannot be read; %ls", static_cast<int>(GetPageNo()), pos,
                       next == -1 ? L"the page ends before it" : L"the page goes on after it");
    }
    if (next == -1) return true;
    // The chain must move forward and stay inside the block, or a
    // damaged record could walk it for ever.
    const long long nextPos = static_cast<long long>(next) - h;
    // With after at 100, position 100 is accepted and 99 is not. A bad link ends the chain but
    // still answers true, so the tables already read are kept; only a failed allocation makes this
    // method answer false.
    if (nextPos < after || nextPos >= blockLength) {
      PDLog::DebugWarn(L"CPDWbPage%d: the next object table (%ld) is outside the page; the page ends before it",
                       static_cast<int>(GetPageNo()), static_cast<long>(next));
      m_pDocument->NoteUnreadObject();
      return true;
    }
    pos = static_cast<long>(nextPos);
  }
}

// Each step needs the ones before it: header, block, tables, time line, then the lists. A header
// or block that cannot be read fails the page, while a damaged table or early time line is left
// out and the page goes on.
bool CPDWbPage::Do_Read(CPDArchive& ar, bool early) {
  CPDDocument& doc = *m_pDocument;
  // Has to come before the tables are read, since reading them may install a time line, which
  // would be lost if forgotten later.
  ForgetTimeLine();
  const long start = ar.Tell();
  if (start < 0) return false;
  // Installed before it is read, because ReadBlock and ReadTables take their offsets and sizes
  // from m_pHeader.
  SetPDPageHeader(new CPDWbPageHeader, 1);
  if (!m_pHeader->SerializeFromArchive(ar, doc, early ? PDSER_EARLY : PDSER_CURRENT)) return false;
  if (m_pHeader->GetLocalObjectOffset() != -1) {
    unsigned long length = 0;
    std::unique_ptr<unsigned char[]> owned;
    const unsigned char* data = ReadBlock(ar, start, length, owned);
    if (data == nullptr) return false;
    // Declared after owned and before block, so on leaving the scope the archive over the bytes
    // goes first, then the kept block is given back.
    const InflateBlockReturn giveBack(data);
    CPDMemArchive block(const_cast<unsigned char*>(data), length, 0);
    long endOfLast = 0;
    if (!ReadTables(block, early, endOfLast)) return false;
    if (m_pHeader->GetTimeLineFlag()) {
      PDLog::DebugInfo(L"CPDWbPage%d has XP animation!!", static_cast<int>(GetPageNo()));
      if (early) {
        auto* timeLine = new (std::nothrow) CPDTimeLine(this);
        if (timeLine == nullptr) return false;
        PDLog::DebugInfo(L"m_pCPDTimeLine=%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(timeLine)));
        timeLine->SetPDDocument(&doc);
        block.SetPosition(endOfLast);
        if (timeLine->Do_Read_Early(block)) {
          m_pCPDTimeLine = timeLine;
          m_bOwnsTimeLine = true;
        } else {
          delete timeLine;
          PDLog::DebugWarn(L"CPDWbPage%d: its time line cannot be read; the page plays without animation",
                           static_cast<int>(GetPageNo()));
        }
      }
    }
  }
  // Without its time line a current page is set up by InitializeShapeGroup below, like one that
  // never had any.
  if (!early && m_bSkipAnimation) SetPageTimeLine(nullptr);
  if (m_pCPDTimeLine != nullptr) {
    m_pCPDTimeLine->InitializeObject(doc);
    if (m_bOwnsTimeLine) {
      // The time line joins the page's animation objects.
      CPDTimeLine* timeLine = m_pCPDTimeLine;
      // Once AddObject has answered an id, the table holds the time line and the page must not
      // delete it. On 0 no table took it, so the page stays the owner and its id remains kNoID.
      m_bOwnsTimeLine = false;
      const unsigned long id = AddObject(timeLine, PDOBJSET_ANIMATION, 0);
      m_bOwnsTimeLine = id == 0;
      m_dwTimeLineID = id != 0 ? id : kNoID;
    } else {
      m_dwTimeLineID = m_pCPDTimeLine->GetObjectID();
    }
  }
  if (m_pCPDTimeLine != nullptr) {
    InitializeShapeGroupXP();
  } else {
    InitializeShapeGroup();
  }
  InitNotesShapeGroup();
  PDDocHost* host = doc.GetApp();
  if (host != nullptr && host->IsInfoDoc(&doc)) InitializeShapeForTextBox();
  return true;
}

// ---- frame ------------------------------------------------------------------

// ---- fonts and drawing state -------------------------------------------------------

bool CPDWbPage::SetRefObjectTablesOfFont() {
  CPDObList& infos = m_oFontRecorder.GetFontDescInfoList();
  // GetNext moves pos on before the null test, so the continue cannot stay on the same entry.
  for (unsigned long pos = infos.GetHeadPosition(); pos != 0;) {
    const auto* info = static_cast<CPDFontDescInfo*>(infos.GetNext(pos));
    if (info == nullptr) continue;
    auto* desc = dynamic_cast<CPDFontDesc*>(GetObjectByID(info->GetFontDescID()));
    // The first code of a subset is a placeholder.
    if (desc != nullptr && m_pDocument != nullptr && desc->GetSubset2().GetCount() > 1) {
      m_pDocument->SetRefObjectTablesOfFont(desc->GetSubset2(), this);
    }
  }
  return true;
}

// The second step walks the recorder's list of font descriptions, so it has to follow the build.
bool CPDWbPage::BuildFont() {
  m_oFontRecorder.BuildFont(&m_fontIDs);
  return SetRefObjectTablesOfFont();
}

void CPDWbPage::ResetStatus() {
  g_RP = tagPDPoint{-1, -1};
  g_CP = tagPDPoint{0, 0};
}

// Keeps the header and the document's page entry at the same frame. The header has already changed
// when a missing document or entry makes this answer false. For page 0 the document also renews
// its fit to the window, and that result is returned.
bool CPDWbPage::SetPageFrame(unsigned short width, unsigned short height) {
  const tagUPDRect16 frame{0, 0, width, height};
  if (m_pHeader != nullptr) m_pHeader->SetPageFrame(frame);
  if (m_pDocument == nullptr) return false;
  tagPDPageOffsetItem* item = m_pDocument->GetPageOffsetItem(GetPageNo());
  if (item == nullptr) return false;
  item->rcFrame = frame;
  if (GetPageNo() == 0) return m_pDocument->SetFitToWindowByFirstPage(0);
  return true;
}

// ---- quick-start requests --------------------------------------------------------

bool CPDWbPage::QsSetProperty(const wchar_t* name, PDQsOption option, void* value) {
  bool taken = false;
  // The loop does not stop at the first success: a name several groups know is set on each of
  // them, and true means at least one took it.
  for (CPDShapeGroup* group : m_shapeGroups) {
    if (group != nullptr && group->QsSetProperty(name, option, value)) taken = true;
  }
  return taken;
}

bool CPDWbPage::QsGetProperty(const wchar_t* name, PDQsOption option, void* out) {
  bool answered = false;
  // Here too the groups are asked in turn with the same out, even after one has answered. False
  // means none did.
  for (CPDShapeGroup* group : m_shapeGroups) {
    if (group != nullptr && group->QsGetProperty(name, option, out)) answered = true;
  }
  return answered;
}

namespace {

// A null page stands for the document's current one; with neither the answer is null. A negative
// type accepts any object, while 0 and above must match the object's type exactly.
CPDIDObject* FindOnPage(CPDDocument* doc, CPDWbPage* page, unsigned long id, long type) {
  if (page == nullptr && doc != nullptr) page = doc->GetCurrentPage();
  if (page == nullptr) return nullptr;
  return type < 0 ? page->GetObjectByID(id) : page->GetObjectByIDandType(id, static_cast<unsigned long>(type));
}

}  // namespace

// Registers the lookup as a function pointer, so drawing code can find page objects through
// CPDDrawLookup without calling the page itself.
void PDInstallPageDrawLookup() { CPDDrawLookup::Set(&FindOnPage); }
