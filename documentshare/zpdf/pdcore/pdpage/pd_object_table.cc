/*
 * Keeps a list of items, pairing an object id and an offset with an object pointer that may be
 * null, and moves it to and from archives in several layouts. Storage for the items comes from
 * per-thread free lists backed by a shared, mutex-guarded one. Header reading and writing is
 * shared by the layouts, and IsEarlyForm picks between the early and the current header for nearly
 * all of them. Writers put down a header before the totals are known, write what follows, then
 * seek back and write the header again, so both passes must give the same length. Readers check
 * stored counts and sizes against the bytes at hand before they allocate items or move by them.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"

#include <sanitizer/asan_interface.h>

#include <memory>
#include <mutex>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// The shortest object record of each framing: the current header is at
// least 5 bytes, the early one 4.
constexpr unsigned long kMinCurrentRecord = 5;
constexpr unsigned long kMinEarlyRecord = 4;

// Item slots come in chunks that are never given back, so a slot stays
// memory the pool may hand out again. Each thread keeps a list of its free
// slots (freed items join the list of the thread that frees them); a
// thread that ends leaves its list to a shared one, which a thread out of
// slots takes before it makes a chunk. A free slot is poisoned under
// AddressSanitizer, so a use of a deleted item is still reported.
union ItemSlot {
  // The link lies in the slot's own bytes, so a free slot needs no extra memory, and the item's
  // contents are gone once the slot is on a list.
  ItemSlot* next;
  tagPDObjectTableItem item;
};
constexpr size_t kSlotsPerChunk = 256;

// Pushes slot on the list at head (the slot unpoisoned on entry), and pops
// the head slot (the list not empty).
void Push(ItemSlot*& head, ItemSlot* slot) {
  // The link is stored before the slot is poisoned, since a write after that would itself be
  // reported.
  slot->next = head;
  head = slot;
  ASAN_POISON_MEMORY_REGION(slot, sizeof(ItemSlot));
}
ItemSlot* Pop(ItemSlot*& head) {
  ItemSlot* slot = head;
  // Unpoisoned before next is read. The caller then gets a slot it can write, whose bytes still
  // hold the old link until an item is built there.
  ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(ItemSlot));
  head = slot->next;
  return slot;
}

// The mutex guards both the list and the chunk vector. AddChunk takes the list head as a
// parameter, so new slots can go to the shared list or straight to a thread's own.
struct SharedSlots {
  std::mutex mutex;
  ItemSlot* free = nullptr;
  std::vector<std::unique_ptr<ItemSlot[]>> chunks;

  // A new chunk's slots onto head; false when no memory is to be had. The
  // lock is held.
  bool AddChunk(ItemSlot*& head) {
    std::unique_ptr<ItemSlot[]> chunk(new (std::nothrow) ItemSlot[kSlotsPerChunk]);
    if (chunk == nullptr) return false;
    try {
      // The vector grows first, while the chunk is still owned by the local pointer. If growth
      // throws, the chunk is freed with none of its slots on a list; linking first would leave the
      // list pointing into freed memory.
      chunks.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Pushed from the last slot to the first, so that chunk[0] ends up at the head and slots are
    // handed out in address order.
    for (size_t i = kSlotsPerChunk; i-- > 0;) Push(head, &chunk[i]);
    chunks.back() = std::move(chunk);
    return true;
  }
};

// Never destroyed: items are freed up to the process's last moment.
SharedSlots& Shared() {
  static SharedSlots* const shared = new SharedSlots;
  return *shared;
}

// One thread's free list, used without a lock. Copying is ruled out because two copies would hand
// out the same slots.
struct ThreadSlots {
  ItemSlot* free = nullptr;
  bool ended = false;
  ThreadSlots() = default;
  ThreadSlots(const ThreadSlots&) = delete;
  ThreadSlots& operator=(const ThreadSlots&) = delete;
  ~ThreadSlots() {
    // Set before the list is emptied, so items made or freed later on this thread go through the
    // shared list and not to a list nobody will hand on.
    ended = true;
    SharedSlots& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    while (free != nullptr) Push(shared.free, Pop(free));
  }
};
thread_local ThreadSlots t_slots;

// Tries the thread's own list first, which takes no lock. Returns null when a chunk is needed and
// cannot be made; the two forms of operator new turn that into an exception or a null result.
void* TakeSlot() noexcept {
  ThreadSlots& mine = t_slots;
  if (mine.free != nullptr) return Pop(mine.free);
  SharedSlots& shared = Shared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  if (mine.ended) {
    // Past this thread's end: from the shared list.
    if (shared.free == nullptr && !shared.AddChunk(shared.free)) return nullptr;
    return Pop(shared.free);
  }
  // The shared list whole, or a new chunk.
  if (shared.free != nullptr) {
    // The whole list is taken in constant time, so the next allocations of this thread need no
    // lock until it runs out. Other threads then find the shared list empty and make a chunk.
    mine.free = shared.free;
    shared.free = nullptr;
  } else if (!shared.AddChunk(mine.free)) {
    return nullptr;
  }
  return Pop(mine.free);
}

}  // namespace

void* tagPDObjectTableItem::operator new(std::size_t size) {
  // Slots have one fixed size, so a request of another size, such as one for a larger derived
  // type, is refused and not given a slot that is too small.
  if (size == sizeof(ItemSlot)) {
    if (void* slot = TakeSlot()) return slot;
  }
  throw std::bad_alloc();
}

void* tagPDObjectTableItem::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return size == sizeof(ItemSlot) ? TakeSlot() : nullptr;
}

void tagPDObjectTableItem::operator delete(void* item) noexcept {
  if (item == nullptr) return;
  auto* slot = static_cast<ItemSlot*>(item);
  ThreadSlots& mine = t_slots;
  // The slot joins the list of the thread that deletes the item, which need not be the one that
  // made it. No lock is needed, as no other thread reaches this list.
  if (!mine.ended) return Push(mine.free, slot);
  SharedSlots& shared = Shared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  Push(shared.free, slot);
}

// The value 0xFFFF marks the page number as not yet set, and SerializeToArchive fills it in from
// the document when it meets that value. A next table of -1 means that none follows.
CPDObjectTable::CPDObjectTable() : m_stru{} {
  m_stru.byHeaderSize = kHeaderSize;
  m_stru.wTableID = 0xFFFF;
  m_stru.wPageNo = 0xFFFF;
  m_stru.lNextObjectTable = -1;
}

CPDObjectTable::~CPDObjectTable() { ClearAllItems(); }

// Draws in list order, so a later item comes out over an earlier one where they overlap. Items
// known by id only are passed over.
void CPDObjectTable::Draw(void* context, CPDWbPage* page) {
  for (tagPDObjectTableItem* item : m_items) {
    if (item->pObject != nullptr) item->pObject->Draw(context, page);
  }
}

void CPDObjectTable::Draw(CPDRendering& rendering, CPDWbPage* page) {
  for (tagPDObjectTableItem* item : m_items) {
    if (item->pObject != nullptr) item->pObject->Draw(rendering, page);
  }
}

// Sums the objects' records alone. The table's header and any index entries are not in the result,
// so a caller sizing a whole table must add them.
unsigned long CPDObjectTable::GetSerializeSize() {
  unsigned long size = 0;
  for (tagPDObjectTableItem* item : m_items) {
    if (item->pObject != nullptr) size += item->pObject->GetSerializeSize();
  }
  return size;
}

// The table takes the item over: ClearAllItems will delete it, so it must come from new and be
// added once. Duplicates are not looked for.
bool CPDObjectTable::AddItem(tagPDObjectTableItem* item) {
  if (item == nullptr) return false;
  m_items.push_back(item);
  return true;
}

// Takes the item out of the list without deleting it or its object. A caller that means to free or
// reuse them must have the pointer before the call.
bool CPDObjectTable::RemoveAt(unsigned long index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + static_cast<long>(index));
  CPDIDObject::NoteRemoval();
  return true;
}

void CPDObjectTable::ClearAllItems() {
  // Embedded-object nodes belong to the document's node tree, which
  // deletes them; a record of those types that no node read is the table's.
  for (tagPDObjectTableItem* item : m_items) {
    CPDIDObject* object = item->pObject;
    const bool node = object != nullptr && !object->IsUnknownObject() &&
                      (object->GetObjectType() == 94 || object->GetObjectType() == 95);
    if (!node) delete object;
    // Deleting an item does not touch the object it points to, which is why the object is dealt
    // with first.
    delete item;
  }
  m_items.clear();
}

// Takes ownership of object even on failure: when no item can be had, the object is deleted and
// null returned, so the caller must not use it afterwards. A null object gives an item with id 0.
tagPDObjectTableItem* CPDObjectTable::AddObject(CPDIDObject* object) {
  auto* item = new (std::nothrow) tagPDObjectTableItem;
  if (item == nullptr) {
    delete object;
    return nullptr;
  }
  item->dwObjectID = object != nullptr ? static_cast<uint32_t>(object->GetObjectID()) : 0;
  item->lOffset = -1;
  item->pObject = object;
  m_items.push_back(item);
  return item;
}

// Counts up from the number of items at the first call and does not look at the list again once
// the counter is nonzero. With three items the first call gives 4 and the next 5, even if items
// were removed in between.
long CPDObjectTable::GetObjectIndex() {
  if (m_nObjectIndex == 0) m_nObjectIndex = static_cast<long>(m_items.size());
  return ++m_nObjectIndex;
}

// A null result has two meanings: the id is not here, or its item has no object. The found flag
// tells them apart, but it is set to 1 on a match and otherwise left alone, so the caller must
// clear it first. With duplicate ids the first item wins.
CPDIDObject* CPDObjectTable::GetObjectByID(unsigned long id, unsigned char* found) const {
  if (static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id)) != m_stru.wTableID) {
    return nullptr;
  }
  for (tagPDObjectTableItem* item : m_items) {
    if (item->dwObjectID == static_cast<uint32_t>(id)) {
      if (found != nullptr) *found = 1;
      return item->pObject;
    }
  }
  return nullptr;
}

// Documents up to version 13 use the early form, and a table without a document counts as version
// 14. The page-header-in-place mode follows the version when writing but is read in the current
// form.
bool CPDObjectTable::IsEarlyForm(unsigned char mode, bool writing) const {
  const unsigned char version = m_pDocument != nullptr ? m_pDocument->GetVersion() : 14;
  return mode == PDSER_EARLY || (mode == PDSER_BY_DOCUMENT && version <= 13) ||
         (writing && mode == PDSER_PAGE_HEADER_IN_PLACE && version <= 13);
}

// ---- the header ------------------------------------------------------------

unsigned long CPDObjectTable::WrittenHeaderLength(bool early) const {
  // The stored header size may exceed the fixed part because of extra bytes kept from reading; a
  // smaller value is raised to kHeaderSize.
  if (early) return kEarlyHeaderSize;
  return m_stru.byHeaderSize > kHeaderSize ? m_stru.byHeaderSize : kHeaderSize;
}

bool CPDObjectTable::WriteHeader(CPDArchive& ar, unsigned char mode, bool early) {
  const tagPDObjectTable& t = m_stru;
  if (early) {
    // The early header holds the set and the flag in one byte each.
    if (t.dwObjectSet > 0xFF) return false;
    ar << static_cast<unsigned int>(t.dwObjectNumber) << static_cast<unsigned int>(t.dwTableSize)
       << static_cast<unsigned char>(t.dwObjectSet) << static_cast<unsigned char>(t.wFlag)
       << t.wTableID << static_cast<int>(t.lNextObjectTable);
    return true;
  }
  const long start = ar.Tell();
  ar << t.byHeaderSize << static_cast<unsigned int>(t.dwObjectNumber)
     << static_cast<unsigned int>(t.dwTableSize) << static_cast<unsigned int>(t.dwObjectSet)
     << t.wFlag << t.wTableID << t.wPageNo << static_cast<int>(t.lNextObjectTable);
  // In the in-place mode a header with no extra part gets none added, so it keeps its length and
  // does not run into the bytes after it.
  if (m_pDocument != nullptr && !(mode == PDSER_PAGE_HEADER_IN_PLACE && t.byHeaderSize <= kHeaderSize)) {
    SerializeExtraToArchive(ar, *m_pDocument);
  }
  const long end = ar.Tell();
  // The size byte goes out before the extra part's real length is known, so it is corrected
  // afterwards. If it said 30 and 34 bytes were written, the byte becomes 34 and the archive
  // returns to the end. The size is held in one byte, so a length above 255 is not stored.
  if (end - start != m_stru.byHeaderSize && end - start <= 0xFF) {
    m_stru.byHeaderSize = static_cast<uint8_t>(end - start);
    ar.Seek(CPDArchive::PDSeekBegin, start);
    ar << m_stru.byHeaderSize;
    ar.Seek(CPDArchive::PDSeekBegin, end);
  }
  return true;
}

bool CPDObjectTable::ReadHeader(CPDArchive& ar, CPDDoc& doc, bool early, bool keepExtra) {
  // Fields are read into a copy that replaces m_stru at the end, so a failed read leaves the old
  // header values. The early form has no header size or page number, and those two keep what they
  // had.
  tagPDObjectTable t = m_stru;
  CPDReadErrorScope scope(ar);
  if (early) {
    unsigned int count = 0, size = 0;
    unsigned char set = 0, flag = 0;
    unsigned short id = 0;
    int next = -1;
    ar >> count >> size >> set >> flag >> id >> next;
    if (scope.Failed()) return false;
    t.dwObjectNumber = count;
    t.dwTableSize = size;
    t.dwObjectSet = set;
    t.wFlag = flag;
    t.wTableID = id;
    t.lNextObjectTable = next;
    m_stru = t;
    return true;
  }
  unsigned int count = 0, size = 0, set = 0;
  int next = -1;
  ar >> t.byHeaderSize >> count >> size >> set >> t.wFlag >> t.wTableID >> t.wPageNo >> next;
  if (scope.Failed()) return false;
  // A size below the fixed part would make the subtraction for extra wrap round to a huge number.
  if (t.byHeaderSize < kHeaderSize) {
    PDLog::DebugInfo(L"CPDObjectTable::SerailizeTableFromArchive() error,or data is incorrect");
    return false;
  }
  t.dwObjectNumber = count;
  t.dwTableSize = size;
  t.dwObjectSet = set;
  t.lNextObjectTable = next;
  const unsigned long extra = t.byHeaderSize - kHeaderSize;
  SetUnrecogDataIndex(-1);
  if (extra > 0) {
    if (keepExtra) {
      if (!SerializeExtraFromArchive(ar, doc, extra)) return false;
    } else {
      // With keepExtra false the extra bytes are stepped over, once it is known that the archive
      // holds that many.
      if (extra > static_cast<unsigned long>(ar.GetReadableSize())) return false;
      ar.SetPosition(ar.GetPosition() + static_cast<long>(extra));
    }
  }
  m_stru = t;
  return true;
}

// Writes the header alone, with the counts as they stand in m_stru; nothing is recounted from the
// items.
bool CPDObjectTable::SerializeTableToArchive(CPDArchive& ar, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  return WriteHeader(ar, mode, IsEarlyForm(mode, true));
}

bool CPDObjectTable::SerializeTableFromArchive(CPDArchive& ar, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  return ReadHeader(ar, *m_pDocument, IsEarlyForm(mode, false), true);
}

// Takes the document as a parameter, so it also works on a table that has none set. The extra
// bytes are skipped, not kept.
bool CPDObjectTable::ReadTableFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode) {
  const bool early = mode == PDSER_EARLY || (mode == PDSER_BY_DOCUMENT && doc.GetVersion() <= 13);
  return ReadHeader(ar, doc, early, false);
}

// ---- the table record ------------------------------------------------------

bool CPDObjectTable::SerializeToArchive(CPDArchive& ar, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  const bool early = IsEarlyForm(mode, true);
  if (early && m_stru.dwObjectSet > 0xFF) return false;
  if (m_stru.wPageNo == 0xFFFF) {
    m_stru.wPageNo = static_cast<uint16_t>(m_pDocument->GetCurrentPageNo());
  }
  // The objects first, into scratch, so the header can carry the count
  // and the index the offsets.
  CPDMemArchive scratch;
  std::vector<tagPDObjectTableItem*> written;
  for (tagPDObjectTableItem* item : m_items) {
    if (item->pObject == nullptr) continue;  // known by id only
    const long pos = scratch.Tell();
    if (!item->pObject->SerializeToArchive(scratch, mode)) {
      PDLog::DebugInfo(L"CPDObjectTable::SerializeToArchive: object %x failed to write",
                       static_cast<unsigned>(item->dwObjectID));
      return false;
    }
    // For now the offset counts from the start of the scratch buffer; it is moved once the
    // header's length is known.
    item->lOffset = static_cast<int32_t>(pos);
    written.push_back(item);
  }
  const uint32_t oldCount = m_stru.dwObjectNumber;
  const uint32_t oldSize = m_stru.dwTableSize;
  m_stru.dwObjectNumber = static_cast<uint32_t>(written.size());
  m_stru.dwTableSize = 0;
  const long start = ar.Tell();
  bool ok = start >= 0 && WriteHeader(ar, mode, early);
  if (ok && !written.empty()) {
    const long headerLength = ar.Tell() - start;
    const bool indexed = m_stru.dwObjectSet == PDOBJSET_SHARING;
    // Offsets count from the start of the table's header, and an index entry takes 8 bytes. With a
    // 30-byte header, an index and two records of 10 and 12 bytes, the shift is 30 + 16 = 46 and
    // the offsets become 46 and 56.
    const long shift = headerLength + (indexed ? 8 * static_cast<long>(written.size()) : 0);
    for (tagPDObjectTableItem* item : written) item->lOffset += static_cast<int32_t>(shift);
    if (indexed) {
      for (tagPDObjectTableItem* item : written) {
        ar << static_cast<unsigned int>(item->dwObjectID) << static_cast<int>(item->lOffset);
      }
    }
    const unsigned long n = static_cast<unsigned long>(scratch.GetArchiveSize());
    ok = ar.Write(scratch.GetBuffer(), n) == static_cast<long>(n);
    const long end = ar.Tell();
    // The stored size leaves out the header but takes in the index: 16 + 22 = 38 for two indexed
    // records of 10 and 12 bytes. SerializeFromArchive relies on this to find the table's end.
    m_stru.dwTableSize = static_cast<uint32_t>(end - start - headerLength);
    ar.Seek(CPDArchive::PDSeekBegin, start);
    WriteHeader(ar, mode, early);
    ar.Seek(CPDArchive::PDSeekBegin, end);
  }
  // The count and size were set for the header being written, and the count leaves out items
  // without an object. The earlier values come back whether or not the write succeeded.
  m_stru.dwObjectNumber = oldCount;
  m_stru.dwTableSize = oldSize;
  return ok;
}

// Returns whether the archive moved forward, not whether an object was stored. A skipped or
// unreadable record can give true without adding an item, so the caller goes on to the next one.
bool CPDObjectTable::ReadOneObject(CPDArchive& ar, CPDWbPage* page, unsigned char mode) {
  CPDDocument& doc = *m_pDocument;
  const long pos = ar.GetPosition();
  std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, doc, mode, page);
  if (obj && obj->GetObjectType() == CPDTimeLine::kType && IsEarlyForm(mode, false)) {
    // An early time line has no object header and follows the page's last
    // table: a record of its type inside an early table is not one. Kept
    // as it stands, so the table writes back what it read.
    PDLog::DebugWarn(L"CPDObjectTable: early table %u holds a record of the time line's type; kept unread",
                     static_cast<unsigned>(m_stru.wTableID));
    obj = std::make_unique<CPDUnknownObject>();
    obj->SetPDDocument(&doc);
  }
  if (!obj) {
    // A code no class reads: skip the record by its stored size.
    CPDReadErrorScope scope(ar);
    CPDObjectHeader h;
    const long readable = ar.GetReadableSize();
    const int n = h.ReadObjHeaderFromArchive(ar, doc, mode);
    const unsigned long size = h.Get_ObjectSize();
    // The stored size covers the record's own header, so it may not be less than the n bytes just
    // read, nor more than was readable before them. The lower bound also ensures that a skip moves
    // forward.
    if (n == 0 || size < static_cast<unsigned long>(n) || size > static_cast<unsigned long>(readable)) {
      return false;
    }
    ar.SetPosition(pos + static_cast<long>(size));
    return true;
  }
  const bool ok = obj->SerializeFromArchive(ar, mode, page);
  const bool progressed = ar.GetPosition() > pos;
  // A recognised object that fails to read is dropped and noted in the document. Unknown objects
  // and those of type 0 go into the table even when their read fails.
  if (!ok && !obj->IsUnknownObject() && obj->GetObjectType() != 0) {
    doc.NoteUnreadObject();
    return progressed;
  }
  auto* timeLine =
      obj->GetObjectType() == CPDTimeLine::kType ? dynamic_cast<CPDTimeLine*>(obj.get()) : nullptr;
  // The object may already be deleted if AddObject returns null, so timeLine is touched only after
  // that test. The page gets a plain pointer while the table keeps ownership.
  if (AddObject(obj.release()) != nullptr && timeLine != nullptr) {
    PDLog::DebugInfo(L"Found TimeLine Object");
    if (page != nullptr) {
      timeLine->SetPDWbPage(page);
      page->SetPageTimeLine(timeLine);
    }
  }
  return progressed;
}

bool CPDObjectTable::SerializeFromArchive(CPDArchive& ar, CPDWbPage* page, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  const bool early = IsEarlyForm(mode, false);
  if (!ReadHeader(ar, *m_pDocument, early, true)) return false;
  const long bodyStart = ar.GetPosition();
  const unsigned long size = m_stru.dwTableSize;
  if (size > static_cast<unsigned long>(ar.GetReadableSize())) return false;
  const unsigned long count = m_stru.dwObjectNumber;
  const bool indexed = m_stru.dwObjectSet == PDOBJSET_SHARING;
  // Every object takes a record of its own (and an index entry): a count
  // the table's bytes cannot hold is refused before anything is made.
  const unsigned long perObject = (early ? kMinEarlyRecord : kMinCurrentRecord) + (indexed ? 8 : 0);
  // Dividing avoids the overflow that multiplying count could bring. A current, indexed table
  // needs at least 5 + 8 = 13 bytes per object, so 38 bytes allow two objects and a count of 3 is
  // refused.
  if (count > size / perObject) return false;
  const long end = bodyStart + static_cast<long>(size);
  {
    CPDReadLimit limit(ar, end);
    // The index is stepped over, not used: records are read one after another in stored order.
    if (indexed) ar.SetPosition(bodyStart + static_cast<long>(8 * count));
    m_items.reserve(m_items.size() + count);
    unsigned long read = 0;
    while (read < count && ar.GetReadableSize() > 0 && ReadOneObject(ar, page, mode)) ++read;
    // The objects after a damaged one are lost: said once, so a page that
    // draws short can be told from a whole one.
    if (read < count) {
      PDLog::DebugWarn(L"CPDObjectTable: table %u holds %lu of its %lu objects; the rest cannot be read",
                       static_cast<unsigned>(m_stru.wTableID), read, count);
    }
  }
  // Moves to the end given by the header, however many objects were read, so what follows the
  // table is still found. Losing some objects does not make the result false.
  ar.SetPosition(end);
  return true;
}

// ---- large-object tables ---------------------------------------------------

bool CPDObjectTable::SerializeLargeObjectToArchive(CPDArchive& ar, unsigned char mode, long base,
                                                   unsigned char last) {
  // A table of another set writes nothing and counts as success, so this can be called on tables
  // of any kind.
  if (m_stru.dwObjectSet != PDOBJSET_LARGE) return true;
  if (m_pDocument == nullptr) return false;
  const bool early = IsEarlyForm(mode, true);
  const long start = ar.Tell();
  m_stru.dwObjectNumber = static_cast<uint32_t>(m_items.size());
  if (!WriteHeader(ar, mode, early)) return false;
  const long indexAt = ar.Tell();
  // This first pass reserves the index's room with whatever offsets the items hold. Entries have a
  // fixed width, so the second pass covers them exactly.
  for (tagPDObjectTableItem* item : m_items) {
    ar << static_cast<unsigned int>(item->dwObjectID) << static_cast<int>(item->lOffset);
  }
  const long dataStart = ar.Tell();
  for (tagPDObjectTableItem* item : m_items) {
    const long pos = ar.Tell();
    if (item->pObject == nullptr) {
      item->lOffset = -1;
      continue;
    }
    if (!item->pObject->SerializeToArchive(ar, mode)) return false;
    // Offsets here count from the first record, after the header and index, unlike those in
    // SerializeToArchive. Records of 10 and 12 bytes get 0 and 10, and the table size is 22
    // without the index. Items with no object keep an entry with offset -1.
    item->lOffset = static_cast<int32_t>(pos - dataStart);
  }
  const long end = ar.Tell();
  m_stru.dwTableSize = static_cast<uint32_t>(end - dataStart);
  // The link to the next table is its distance from base, so that table must be written right
  // where this one ends.
  m_stru.lNextObjectTable = last ? -1 : static_cast<int32_t>(end - base);
  ar.Seek(CPDArchive::PDSeekBegin, start);
  WriteHeader(ar, mode, early);
  ar.Seek(CPDArchive::PDSeekBegin, indexAt);
  for (tagPDObjectTableItem* item : m_items) {
    ar << static_cast<unsigned int>(item->dwObjectID) << static_cast<int>(item->lOffset);
  }
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

bool CPDObjectTable::SerializeLargeObjectFromArchive(CPDArchive& ar, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  if (!ReadHeader(ar, *m_pDocument, IsEarlyForm(mode, false), true)) return false;
  if (m_stru.dwObjectSet != PDOBJSET_LARGE) return false;
  const unsigned long count = m_stru.dwObjectNumber;
  const unsigned long readable = static_cast<unsigned long>(ar.GetReadableSize());
  // An index entry is a 4-byte id and a 4-byte offset, so a count that the remaining bytes cannot
  // hold is refused before items are allocated.
  if (count > readable / 8) return false;
  std::vector<tagPDObjectTableItem*> fresh;
  {
    CPDReadErrorScope scope(ar);
    for (unsigned long i = 0; i < count; ++i) {
      unsigned int id = 0;
      int offset = -1;
      ar >> id >> offset;
      if (scope.Failed()) break;
      auto* item = new (std::nothrow) tagPDObjectTableItem{id, offset, nullptr};
      if (item == nullptr) break;
      fresh.push_back(item);
    }
  }
  // The new items join the table once the whole index has been read; until then a failure deletes
  // them and leaves the list as it was. A false return further down leaves them in the table,
  // known by id only.
  if (fresh.size() != count) {
    for (tagPDObjectTableItem* item : fresh) delete item;
    return false;
  }
  for (tagPDObjectTableItem* item : fresh) m_items.push_back(item);
  const long dataStart = ar.GetPosition();
  const unsigned long size = m_stru.dwTableSize;
  if (size > static_cast<unsigned long>(ar.GetReadableSize())) return false;
  CPDReadLimit limit(ar, dataStart + static_cast<long>(size));
  long after = dataStart;
  for (tagPDObjectTableItem* item : fresh) {
    // Offsets outside the table's bytes name no record.
    if (item->lOffset < 0 || static_cast<unsigned long>(item->lOffset) >= size) continue;
    ar.SetPosition(dataStart + item->lOffset);
    std::unique_ptr<CPDIDObject> obj = CPDIDObject::CreateObject(ar, *m_pDocument, mode, nullptr);
    if (!obj) continue;
    // An item whose record cannot be made or read stays in the table with a null object, so its id
    // can still be found.
    if (obj->SerializeFromArchive(ar, mode, nullptr)) {
      item->pObject = obj.release();
      after = ar.GetPosition();
    }
  }
  ar.SetPosition(after);
  return true;
}

// ---- the object id index ---------------------------------------------------

bool CPDObjectTable::SerializeObjectIDToArchive(CPDArchive& ar) {
  if (m_pDocument == nullptr) return false;
  if (m_items.empty()) return true;
  // The count is stored in 16 bits, so 65535 items are the most that fit. An empty table has
  // already returned without writing even a count.
  if (m_items.size() > 0xFFFF) return false;
  ar << static_cast<unsigned short>(m_items.size()) << m_stru.wTableID;
  for (tagPDObjectTableItem* item : m_items) ar << static_cast<unsigned int>(item->dwObjectID);
  return true;
}

bool CPDObjectTable::SerializeObjectIDFromArchive(CPDArchive& ar) {
  if (m_pDocument == nullptr) return false;
  CPDReadErrorScope scope(ar);
  unsigned short count = 0;
  ar >> count;
  if (scope.Failed()) return false;
  if (count == 0) return true;
  unsigned short id = 0;
  ar >> id;
  // Ids take 4 bytes, so a count of 3 needs 12 more bytes. The check comes before m_stru is
  // changed or an item made.
  if (scope.Failed() || 4ul * count > static_cast<unsigned long>(ar.GetReadableSize())) return false;
  m_stru.wTableID = id;
  m_stru.dwObjectNumber = count;
  for (unsigned i = 0; i < count; ++i) {
    unsigned int objectID = 0;
    ar >> objectID;
    // Items start with offset -1 and no object. They are added after those already in the table,
    // and if memory runs out the ones made so far stay.
    auto* item = new (std::nothrow) tagPDObjectTableItem{objectID, -1, nullptr};
    if (item == nullptr) return false;
    m_items.push_back(item);
  }
  return true;
}
