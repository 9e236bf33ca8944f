/*
 * Keeps the marks of one page in a chain of object tables and the pointers in a separate list, and
 * moves both to and from archives. Local marks enter through AddAnnotationObject, which draws an
 * id and opens a new table when the current one is full; marks from an archive arrive as whole
 * tables through ReadChain. The plain and the enciphered form share WriteChain, ReadChain and
 * ReadPointers, with a flag to choose between them. Ids come from two static counters that all
 * pages of the process share. The page owns its tables and pointers and frees them in its
 * destructor.
 */
#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_page.h"

#include <algorithm>
#include <memory>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_board_view.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"

uint32_t CPDAnnotationPage::s_dwAnnotationObjectIndex = 0;
uint32_t CPDAnnotationPage::s_dwPointerObjectIndex = 0;

namespace {

// A null object also gives null here, so callers can test for null and for a wrong kind in one
// check.
CPDAnnotation* AsAnnotation(CPDIDObject* object) { return dynamic_cast<CPDAnnotation*>(object); }

bool IsMarkType(unsigned short type) { return type >= 64 && type <= 71; }

unsigned long NodeOf(const CPDIDObject* object) { return PDAnnotationNodeID(object); }

// An archive whose position is unknown or past its end counts as used up, so the readers stop
// there just as they do at a normal end.
long BytesLeft(CPDArchive& ar) {
  const long at = ar.Tell();
  const long size = ar.GetArchiveSize();
  return at < 0 || size < at ? 0 : size - at;
}

// The smallest record a wrapper or pointer can take: a one-byte size
// field header (header size, flags, type, size, ...).
constexpr long kMinRecord = 4;

}  // namespace

CPDAnnotationPage::CPDAnnotationPage(CPDDocument* doc, unsigned long pageNo)
    : m_pDocument(doc), m_dwPageNo(pageNo) {}

CPDAnnotationPage::~CPDAnnotationPage() {
  m_pDocument = nullptr;
  ClearAllAnnotationTable();
  DeleteAllPointers();
}

// Without a document no node is local, so AddAnnotationObject then refuses a mark that has no id.
bool CPDAnnotationPage::IsLocal(unsigned long node) const {
  return m_pDocument != nullptr && node == m_pDocument->GetUserId();
}

// ---- tables ----------------------------------------------------------------

bool CPDAnnotationPage::AddAnnotationTable(CPDObjectTable* table) {
  // With 4096 tables the highest index is 4095, which still fits the 12 bits above the 18-bit
  // sequence.
  if (table == nullptr || m_tables.size() >= kMaxTables) return false;
  // A table listed twice would be deleted twice by ClearAllAnnotationTable.
  if (std::find(m_tables.begin(), m_tables.end(), table) != m_tables.end()) return false;
  m_tables.push_back(table);
  return true;
}

CPDObjectTable* CPDAnnotationPage::GetCurrentAnnotationTable() const {
  // The index can lie past the end once tables have been removed. Null then makes
  // AddAnnotationObject open a new table.
  if (m_nCurrentTable < 0 || static_cast<size_t>(m_nCurrentTable) >= m_tables.size()) return nullptr;
  return m_tables[static_cast<size_t>(m_nCurrentTable)];
}

bool CPDAnnotationPage::ClearAllAnnotationTable() {
  for (CPDObjectTable* t : m_tables) {
    t->ClearAllItems();
    delete t;
  }
  m_tables.clear();
  m_nCurrentTable = -1;
  return true;
}

unsigned long CPDAnnotationPage::GetAnnotationObjectCount() const {
  unsigned long n = 0;
  for (const CPDObjectTable* t : m_tables) n += t->GetItemCount();
  return n;
}

// Later tables move down by one place, so a caller that is walking m_tables must go from the back
// or stop after this call. Ids already given keep their old table bits, which does no harm because
// ids are compared whole. The index is not checked.
void CPDAnnotationPage::RemoveTableAt(size_t index) {
  CPDObjectTable* t = m_tables[index];
  m_tables.erase(m_tables.begin() + static_cast<long>(index));
  t->ClearAllItems();
  delete t;
}

// ---- annotations -----------------------------------------------------------

bool CPDAnnotationPage::HoldsAnnotationID(unsigned long id) const {
  // The node plays no part here: an id is taken for the whole layer, whoever made the mark, while
  // the lookups below ask for id and node together.
  for (const CPDObjectTable* t : m_tables) {
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      if (t->GetItemAt(i)->dwObjectID == id) return true;
    }
  }
  return false;
}

unsigned long CPDAnnotationPage::GetAnnotationObjectID() {
  const uint32_t v = s_dwAnnotationObjectIndex++;
  // The remainder runs from 0 to 262142, so adding 1 keeps 0 free as the sign for no id. Counter
  // 262142 gives 262143, and counter 262143 starts again at 1.
  const uint32_t sequence = v % kSequenceMask + 1;  // 1 .. 2^18 - 1
  const unsigned long table = m_tables.empty() ? 0 : m_tables.size() - 1;
  // The index of the last table goes into the upper bits. With three tables and sequence 5 the id
  // is (2 << 18) | 5 = 524293.
  return (table << kSequenceBits) | sequence;
}

unsigned long CPDAnnotationPage::AddAnnotationObject(CPDIDObject* object) {
  CPDAnnotation* mark = AsAnnotation(object);
  if (mark == nullptr) return 0;
  const unsigned long given = object->GetObjectID();
  if (given == 0 && !IsLocal(mark->GetNodeID())) return 0;
  if (given != 0 && HoldsAnnotationID(given)) return 0;
  // A document the object already has is kept; the layer's own is only a fallback.
  if (object->GetPDDocument() == nullptr && m_pDocument != nullptr) object->SetPDDocument(m_pDocument);
  CPDObjectTable* table = GetCurrentAnnotationTable();
  // With 32000 bytes in the table and a record of 800, 32800 passes 32767 and a new table is
  // opened. The test is not repeated for the new table, so a single record above the limit still
  // finds a place.
  if (table == nullptr || table->GetObjectTableSize() + object->GetSerializeSize() > kMaxTableSize) {
    auto fresh = std::make_unique<CPDObjectTable>(m_pDocument);
    fresh->SetObjectSet(PDOBJSET_ANNOTATION);
    // The smart pointer keeps the table until the list has taken it, so a refusal at kMaxTables
    // frees it instead of leaking it.
    if (!AddAnnotationTable(fresh.get())) return 0;
    table = fresh.release();
    m_nCurrentTable = static_cast<int>(m_tables.size()) - 1;
  }
  unsigned long id = given;
  // After the sequence wraps, an old mark may still hold a number.
  for (uint32_t tries = 0; id == 0 || (given == 0 && HoldsAnnotationID(id)); ++tries) {
    if (tries == kSequenceMask) return 0;
    id = GetAnnotationObjectID();
  }
  object->SetObjectID(id);
  if (table->AddObject(object) == nullptr) return 0;  // the table deleted it
  // The object number is the count stored in the table's header. This class keeps it in step by
  // hand: up here, down in the delete methods, and set from the item count after reading.
  table->SetObjectNumber(table->GetObjectNumber() + 1);
  return id;
}

CPDIDObject* CPDAnnotationPage::GetAnnotationObjectByID(unsigned long id, unsigned long node) const {
  if (id == 0) return nullptr;
  for (const CPDObjectTable* t : m_tables) {
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      const tagPDObjectTableItem* item = t->GetItemAt(i);
      // The id is taken from the table item but the node from the object itself, so an item
      // without an object can never match.
      if (item->dwObjectID == id && item->pObject != nullptr && NodeOf(item->pObject) == node) {
        return item->pObject;
      }
    }
  }
  return nullptr;
}

// Answers true whether or not a mark matched; DeletePointerObjectByID, by contrast, answers false
// when it finds nothing.
bool CPDAnnotationPage::DeleteAnnotationObjectByID(unsigned long id, unsigned long node) {
  for (size_t ti = 0; ti < m_tables.size(); ++ti) {
    CPDObjectTable* t = m_tables[ti];
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      tagPDObjectTableItem* item = t->GetItemAt(i);
      if (item->dwObjectID != id || item->pObject == nullptr || NodeOf(item->pObject) != node) continue;
      // The object goes first, because the item holds the pointer to it, and the slot is dropped
      // last, because its index is still needed.
      delete item->pObject;
      delete item;
      t->RemoveAt(i);
      // The count is unsigned, so lowering it from 0 would wrap to a huge number.
      if (t->GetObjectNumber() > 0) t->SetObjectNumber(t->GetObjectNumber() - 1);
      // Empty tables are not kept, because IsBlankPage and kind 2 of IsExistAnnotation judge by
      // the presence of tables alone. With the last table gone the current index becomes -1.
      if (t->GetItemCount() == 0) {
        RemoveTableAt(ti);
        m_nCurrentTable = static_cast<int>(m_tables.size()) - 1;
      }
      return true;
    }
  }
  return true;
}

// Where marks overlap, the one stored first is answered, in table order and then item order.
CPDIDObject* CPDAnnotationPage::FindObjectFromPoint(long x, long y) const {
  for (const CPDObjectTable* t : m_tables) {
    for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
      CPDIDObject* o = t->GetItemAt(i)->pObject;
      if (o != nullptr && o->HitTest(x, y, 0)) return o;
    }
  }
  return nullptr;
}

bool CPDAnnotationPage::ClearPannelistAnnotationTable() const {
  return m_pDocument != nullptr && PDGlobal::GetApp() != nullptr;
}

bool CPDAnnotationPage::ClearMyAnnotationTable() {
  CPDDocument* doc = m_pDocument;
  if (doc == nullptr) return false;
  const unsigned long me = doc->GetUserId();
  // Both loops test before they count down, which lets an unsigned index stop cleanly at 0. Going
  // backwards, a removal shifts only entries that have been visited already.
  for (size_t ti = m_tables.size(); ti-- > 0;) {
    CPDObjectTable* t = m_tables[ti];
    for (unsigned long i = t->GetItemCount(); i-- > 0;) {
      tagPDObjectTableItem* item = t->GetItemAt(i);
      if (item->pObject == nullptr || NodeOf(item->pObject) != me) continue;
      doc->ClearRedoStack();
      // The undo entry and the notification both receive the live object, so they must come before
      // the delete below.
      doc->PushToUndoStack(PDObjActionRemoved, doc->GetCurrentPagePos(), item->pObject);
      tagNS_OBJDELETE record{static_cast<int>(m_dwPageNo), item->pObject,
                             static_cast<uint32_t>(doc->GetDocID())};
      // The record lives on the stack and travels as an integer holding its address, so a view may
      // use it only during the call. This needs an unsigned long as wide as a pointer.
      doc->NotifyViews(nullptr, kNotifyObjectDeleted, reinterpret_cast<unsigned long>(&record));
      delete item->pObject;
      delete item;
      t->RemoveAt(i);
      if (t->GetObjectNumber() > 0) t->SetObjectNumber(t->GetObjectNumber() - 1);
    }
    if (t->GetItemCount() == 0) RemoveTableAt(ti);
  }
  return true;
}

// ---- pointers --------------------------------------------------------------

bool CPDAnnotationPage::HoldsPointerID(unsigned long id) const {
  return std::any_of(m_pointers.begin(), m_pointers.end(),
                     [id](const CPDIDObject* p) { return p->GetObjectID() == id; });
}

// Counting before the value is used makes the first id 1 and leaves 0 to mean no id. Marks have a
// counter of their own, so a mark and a pointer may carry the same number.
unsigned long CPDAnnotationPage::GetPointerObjectID() { return ++s_dwPointerObjectIndex; }

unsigned long CPDAnnotationPage::AddPointerObject(CPDIDObject* pointer) {
  CPDAnnotation* p = AsAnnotation(pointer);
  if (p == nullptr || pointer->GetObjectType() != CPDPointer::kType) return 0;
  const bool local = IsLocal(p->GetNodeID());
  unsigned long id = pointer->GetObjectID();
  // The comparison catches two cases: local with an id (true == true) and remote without one
  // (false == false).
  if (local == (id != 0)) return 0;  // a local pointer is numbered here, a remote one by its sender
  if (id != 0 && HoldsPointerID(id)) return 0;
  if (pointer->GetPDDocument() == nullptr && m_pDocument != nullptr) pointer->SetPDDocument(m_pDocument);
  if (id == 0) {
    id = GetPointerObjectID();
    pointer->SetObjectID(id);
  }
  // From here on the list owns the pointer and will delete it, so it must have been made with new.
  m_pointers.push_back(pointer);
  return id;
}

CPDIDObject* CPDAnnotationPage::GetPointerObjectByID(unsigned long id, unsigned long node) const {
  for (CPDIDObject* p : m_pointers) {
    if (p->GetObjectID() == id && NodeOf(p) == node) return p;
  }
  return nullptr;
}

// Tells no view about the removal, unlike the two methods that go through ErasePointerAt.
bool CPDAnnotationPage::DeletePointerObjectByID(unsigned long id, unsigned long node) {
  for (size_t i = 0; i < m_pointers.size(); ++i) {
    if (m_pointers[i]->GetObjectID() == id && NodeOf(m_pointers[i]) == node) {
      delete m_pointers[i];
      m_pointers.erase(m_pointers.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

// Views are told while the object still exists and is still listed, since the record carries its
// address. With notify all views get the message through the document; without it only the board
// view is called directly.
void CPDAnnotationPage::ErasePointerAt(size_t index, bool notify) {
  CPDIDObject* p = m_pointers[index];
  if (m_pDocument != nullptr) {
    tagNS_OBJDELETE record{static_cast<int>(m_dwPageNo), p, static_cast<uint32_t>(m_pDocument->GetDocID())};
    if (notify) {
      m_pDocument->NotifyViews(nullptr, kNotifyObjectDeleted, reinterpret_cast<unsigned long>(&record));
    } else if (auto* view = dynamic_cast<PDBoardView*>(m_pDocument->GetWbView())) {
      view->OnObjectDelete(&record);
    }
  }
  m_pointers.erase(m_pointers.begin() + static_cast<long>(index));
  delete p;
}

// Removes the first pointer of the node and stops; further pointers of the same node would need
// further calls.
bool CPDAnnotationPage::DeletePointerByNodeID(unsigned long node) {
  for (size_t i = 0; i < m_pointers.size(); ++i) {
    if (NodeOf(m_pointers[i]) == node) {
      ErasePointerAt(i, false);
      return true;
    }
  }
  return false;
}

// Accepts any node, not just the local user's. It differs from DeletePointerByNodeID only in
// notifying all views.
bool CPDAnnotationPage::DeleteLocalPointer(unsigned long node) {
  for (size_t i = 0; i < m_pointers.size(); ++i) {
    if (NodeOf(m_pointers[i]) == node) {
      ErasePointerAt(i, true);
      return true;
    }
  }
  return false;
}

bool CPDAnnotationPage::DeleteAllPointers() {
  for (CPDIDObject* p : m_pointers) delete p;
  m_pointers.clear();
  return true;
}

// ---- queries and drawing ---------------------------------------------------

bool CPDAnnotationPage::IsExistAnnotation(bool any, unsigned char kind, unsigned long node) const {
  auto markOf = [&] {
    for (const CPDObjectTable* t : m_tables) {
      for (unsigned long i = 0; i < t->GetItemCount(); ++i) {
        const CPDIDObject* o = t->GetItemAt(i)->pObject;
        if (o != nullptr && NodeOf(o) == node) return true;
      }
    }
    return false;
  };
  // The any flag counts for kinds 1 and 2, where the node is ignored; kinds 0 and 3 look at the
  // node and ignore the flag.
  switch (kind) {
    case 0:
      return std::any_of(m_pointers.begin(), m_pointers.end(),
                         [node](const CPDIDObject* p) { return NodeOf(p) == node; });
    case 1:
      return any && !m_pointers.empty();
    case 2:
      // Without the viewer's panelist answer only the any form is known.
      return any && !m_tables.empty();
    case 3:
      return m_pDocument != nullptr && markOf();
    default:
      return false;
  }
}

// The page is not used. Passing true selects the overload with the flag, so pointers are drawn as
// well.
void CPDAnnotationPage::Draw(void* context, CPDWbPage*) { Draw(context, true); }

void CPDAnnotationPage::Draw(void* context, bool withPointers) {
  // Marks are drawn before pointers, so a pointer lies on top of the marks it covers.
  for (CPDObjectTable* t : m_tables) t->Draw(context, nullptr);
  if (withPointers) DrawPointers(context);
}

void CPDAnnotationPage::DrawPointers(void* context) {
  for (CPDIDObject* p : m_pointers) p->Draw(context, nullptr);
}

// ---- the chains ------------------------------------------------------------

bool CPDAnnotationPage::WriteChain(CPDArchive& ar, unsigned char mode, bool enciphered) {
  if (m_pDocument == nullptr) return false;
  const long base = ar.Tell();
  if (base < 0) return false;
  // Everything goes to a scratch archive first: a failed write leaves the
  // target as it was.
  CPDMemArchive chain;
  try {
    for (size_t ti = 0; ti < m_tables.size(); ++ti) {
      CPDObjectTable& t = *m_tables[ti];
      if (t.GetDocument() == nullptr) t.SetDocument(m_pDocument);
      // Each table chooses its own form, so one plain chain can mix early and current tables.
      const unsigned char tableMode = t.IsEarlyForm(mode, true) ? PDSER_EARLY : PDSER_CURRENT;
      const unsigned char headerMode = enciphered ? mode : tableMode;
      CPDMemArchive header;
      // This header is written only to be measured; the real one follows below, once the
      // next-table value is set.
      if (!t.SerializeTableToArchive(header, headerMode)) return false;
      const bool last = ti + 1 == m_tables.size();
      // ReadChain compares this value only with -1 and reads the tables back to back, so any other
      // number just says that another table follows.
      t.SetNextObjectTable(last ? -1 : base + chain.Tell() + header.GetArchiveSize());
      if (!enciphered) {
        if (!t.SerializeToArchive(chain, tableMode)) return false;
        continue;
      }
      // The header stands before the wrappers but states their count and byte length, so the
      // wrappers are built first in an archive of their own.
      CPDMemArchive wrappers;
      unsigned long count = 0;
      for (unsigned long i = 0; i < t.GetItemCount(); ++i) {
        CPDAnnotation* a = AsAnnotation(t.GetItemAt(i)->pObject);
        if (a == nullptr) continue;
        if (a->GetPDDocument() == nullptr) a->SetPDDocument(m_pDocument);
        a->EncryptToArchive(wrappers, mode);
        ++count;
      }
      // The table's own count and size describe the plain records. They are swapped for the
      // enciphered figures while the header is written, then put back.
      const unsigned long keptCount = t.GetObjectNumber();
      const unsigned long keptSize = t.GetObjectTableSize();
      t.SetObjectNumber(count);
      t.SetObjectTableSize(static_cast<unsigned long>(wrappers.GetArchiveSize()));
      const bool ok = t.SerializeTableToArchive(chain, mode) &&
                      (wrappers.GetArchiveSize() == 0 ||
                       chain.Write(wrappers.GetBuffer(), static_cast<unsigned long>(wrappers.GetArchiveSize())) ==
                           wrappers.GetArchiveSize());
      // Restored before ok is tested, so a false answer also leaves the table with its own
      // figures.
      t.SetObjectNumber(keptCount);
      t.SetObjectTableSize(keptSize);
      if (!ok) return false;
    }
  } catch (int) {
    return false;
  }
  const long n = chain.GetArchiveSize();
  // A layer without tables writes nothing and answers true, yet ReadChain answers false when no
  // bytes are left. A caller has to handle the blank page itself.
  return n == 0 || ar.Write(chain.GetBuffer(), static_cast<unsigned long>(n)) == n;
}

void CPDAnnotationPage::BindToSender(CPDObjectTable& table, unsigned long sender) {
  // Runs from the back and compares with earlier entries, so the first of several equal ids stays.
  // With ids 5, 7, 5 the last entry goes and the first two remain.
  for (unsigned long i = table.GetItemCount(); i-- > 0;) {
    tagPDObjectTableItem* item = table.GetItemAt(i);
    CPDAnnotation* a = AsAnnotation(item->pObject);
    // The null test comes first because an item without an object would otherwise be followed
    // through a null pointer.
    bool keep = a != nullptr && IsMarkType(item->pObject->GetObjectType()) && item->pObject->GetObjectID() != 0 &&
                !HoldsAnnotationID(item->pObject->GetObjectID());
    for (unsigned long j = 0; keep && j < i; ++j) {
      keep = table.GetItemAt(j)->dwObjectID != item->dwObjectID;
    }
    if (keep) {
      a->SetNodeID(sender);
      // Lookups compare the item's copy of the id, so it has to agree with the object's.
      item->dwObjectID = static_cast<uint32_t>(item->pObject->GetObjectID());
      continue;
    }
    delete item->pObject;
    delete item;
    table.RemoveAt(i);
  }
  table.SetObjectNumber(table.GetItemCount());
}

bool CPDAnnotationPage::ReadChain(CPDArchive& ar, unsigned char mode, unsigned long sender, bool enciphered) {
  if (m_pDocument == nullptr) return false;
  for (;;) {
    if (BytesLeft(ar) <= 0) return false;  // the chain ended without its last table
    auto table = std::make_unique<CPDObjectTable>(m_pDocument);
    if (!enciphered) {
      const unsigned char tableMode = table->IsEarlyForm(mode, false) ? PDSER_EARLY : PDSER_CURRENT;
      if (!table->SerializeFromArchive(ar, nullptr, tableMode)) return false;
    } else {
      if (!table->SerializeTableFromArchive(ar, mode)) return false;
      const unsigned long count = table->GetObjectNumber();
      // The count comes from the archive and is checked before the loop trusts it: with 400 bytes
      // left, at most 100 wrappers are believed.
      if (count > static_cast<unsigned long>(BytesLeft(ar) / kMinRecord)) return false;
      for (unsigned long i = 0; i < count; ++i) {
        const long before = ar.Tell();
        std::unique_ptr<CPDIDObject> o = CPDEncryptedObject::DecryptFromArchive(ar, m_pDocument, mode);
        // Without this test a wrapper that reads nothing would let the loop run through the whole
        // count on the same bytes.
        if (ar.Tell() <= before) return false;  // nothing consumed: the wrapper is not there
        if (o != nullptr && table->AddObject(o.get()) != nullptr) o.release();
      }
      // Fewer objects may have been taken than the header announced, so the count is set from what
      // the table really holds.
      table->SetObjectNumber(table->GetItemCount());
    }
    if (table->GetObjectSet() != PDOBJSET_ANNOTATION) return false;
    // Must come before AddAnnotationTable: once the table is in the list, HoldsAnnotationID would
    // find its own ids and each mark would be dropped as a duplicate.
    if (sender != kNoSender) BindToSender(*table, sender);
    // Read now because the smart pointer is empty after release.
    const bool last = table->GetNextObjectTable() == -1;
    if (!AddAnnotationTable(table.get())) return false;
    table.release();
    m_nCurrentTable = static_cast<int>(m_tables.size()) - 1;
    if (last) return true;
  }
}

bool CPDAnnotationPage::SerializeToArchive(CPDArchive& ar, unsigned char mode) {
  return WriteChain(ar, mode, false);
}

bool CPDAnnotationPage::SerializeFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender) {
  return ReadChain(ar, mode, sender, false);
}

bool CPDAnnotationPage::EncryptToArchive(CPDArchive& ar, unsigned char mode) {
  return WriteChain(ar, mode, true);
}

bool CPDAnnotationPage::DecryptFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender) {
  return ReadChain(ar, mode, sender, true);
}

// ---- the pointer section ---------------------------------------------------

bool CPDAnnotationPage::SerializePointersToArchive(CPDArchive& ar, unsigned char mode) {
  CPDMemArchive out;
  // The count is written even when it is 0, so an empty section still has the four bytes that
  // ReadPointers asks for.
  out << static_cast<int32_t>(m_pointers.size());
  for (CPDIDObject* p : m_pointers) {
    if (p->GetPDDocument() == nullptr && m_pDocument != nullptr) p->SetPDDocument(m_pDocument);
    if (!p->SerializeToArchive(out, mode)) return false;
    out << static_cast<uint32_t>(NodeOf(p));
  }
  return ar.Write(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize())) == out.GetArchiveSize();
}

bool CPDAnnotationPage::EncryptPointersToArchive(CPDArchive& ar, unsigned char mode) {
  CPDMemArchive out;
  out << static_cast<int32_t>(m_pointers.size());
  try {
    for (CPDIDObject* p : m_pointers) {
      CPDAnnotation* a = AsAnnotation(p);
      // The count is already written, so leaving one pointer out would put the reader out of step;
      // the whole write fails instead.
      if (a == nullptr) return false;
      if (a->GetPDDocument() == nullptr && m_pDocument != nullptr) a->SetPDDocument(m_pDocument);
      a->EncryptToArchive(out, mode);
      out << static_cast<uint32_t>(a->GetNodeID());
    }
  } catch (int) {
    return false;
  }
  return ar.Write(out.GetBuffer(), static_cast<unsigned long>(out.GetArchiveSize())) == out.GetArchiveSize();
}

bool CPDAnnotationPage::ReadPointers(CPDArchive& ar, unsigned char mode, unsigned long sender, bool enciphered) {
  if (m_pDocument == nullptr || BytesLeft(ar) < 4) return false;
  int32_t count = 0;
  ar >> count;
  // Every pointer takes a record and its node id.
  if (count < 0 || count > BytesLeft(ar) / (kMinRecord + 4)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const long before = ar.Tell();
    std::unique_ptr<CPDIDObject> p;
    if (enciphered) {
      p = CPDEncryptedObject::DecryptFromArchive(ar, m_pDocument, mode);
      if (ar.Tell() <= before) return false;
    } else {
      p = std::make_unique<CPDPointer>();
      p->SetPDDocument(m_pDocument);
      if (!p->SerializeFromArchive(ar, mode, nullptr)) return false;
    }
    if (BytesLeft(ar) < 4) return false;
    uint32_t node = 0;
    ar >> node;
    CPDAnnotation* a = AsAnnotation(p.get());
    // An object of another kind is skipped only after its node id has been read, so the archive
    // stands at the next record.
    if (a == nullptr || p->GetObjectType() != CPDPointer::kType) continue;
    p->SetPDDocument(m_pDocument);
    // The node has to be set before AddPointerObject, which uses it to tell local pointers from
    // remote ones.
    a->SetNodeID(sender != kNoSender ? sender : node);
    // A refused pointer stays with p and is freed at the end of this pass. Reading goes on, so a
    // true answer does not mean that every pointer was taken.
    if (AddPointerObject(p.get()) != 0) p.release();
  }
  return true;
}

bool CPDAnnotationPage::SerializePointersFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender) {
  return ReadPointers(ar, mode, sender, false);
}

bool CPDAnnotationPage::DecryptPointersFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender) {
  return ReadPointers(ar, mode, sender, true);
}
