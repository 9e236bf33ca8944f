// The document's object tables: large-object and sharing-object tables,
// their open tables, the sharing-object file and its chain, the sharing
// objects' cache, the shared-data blocks of a conference and the page
// file's content blocks.
//
// Walks of either file read only forward and at most as many records as
// the document stores; where a table or page record starts is remembered
// when it is written, so appending and looking up need no walk at all.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"
#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/model/pd_remote_endpoint.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// Compared both with the type in a record's header and with the type of a loaded object, so the
// walks below can pick out fonts without building every object of a table.
constexpr unsigned short kFontType = 37;
// Told to the views when the focus page has all it needs to be drawn.
constexpr unsigned long kNotifyFocusPageReady = 10043;
// The views draw their client again.
constexpr unsigned long kNotifyRedraw = 10042;
// Viewer command: a page's content arrived; parameter: its position.
constexpr int kCmdPageArrived = 10209;

// Looks through one table for an id. The table number held in the id must match the table's own
// before any entry is compared, and a null table gives null, so the open-table pointer can be
// passed without a test.
tagPDObjectTableItem* FindItem(CPDObjectTable* table, unsigned long id) {
  if (table == nullptr) return nullptr;
  if (table->GetObjectTableID() != static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id))) {
    return nullptr;
  }
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
    tagPDObjectTableItem* item = table->GetItemAt(i);
    if (item != nullptr && item->dwObjectID == static_cast<uint32_t>(id)) return item;
  }
  return nullptr;
}

// The header of the table at an offset; its length through headerEnd.
bool ReadTableHeaderAt(CPDArchive& ar, CPDDocument& doc, long offset, CPDObjectTable& header,
                       long* headerEnd = nullptr) {
  // The position Seek returns must equal the one asked for, otherwise the header would be parsed
  // from the wrong place. A negative offset is refused first, so the -1 that stands for "no table"
  // can be passed in.
  if (offset < 0 || ar.Seek(CPDArchive::PDSeekBegin, offset) != offset) return false;
  if (!header.ReadTableFromArchive(ar, doc, PDSER_BY_DOCUMENT)) return false;
  if (headerEnd != nullptr) *headerEnd = ar.Tell();
  return true;
}

// Rewrites the next-table offset of the table header at an offset.
bool LinkTable(CPDArchive& ar, CPDDocument& doc, long offset, long next) {
  // The header is read whole into a scratch table, only its link is changed, and it is written
  // back over the same bytes. The table's objects in the file are not touched.
  CPDObjectTable scratch(&doc);
  if (offset < 0 || ar.Seek(CPDArchive::PDSeekBegin, offset) != offset) return false;
  if (!scratch.SerializeTableFromArchive(ar, PDSER_BY_DOCUMENT)) return false;
  scratch.SetNextObjectTable(next);
  // Reading moved the position past the header. Without this seek the changed header would be
  // written over the data that follows it.
  ar.Seek(CPDArchive::PDSeekBegin, offset);
  return scratch.SerializeTableToArchive(ar, PDSER_PAGE_HEADER_IN_PLACE);
}

// Owned lists: append, and delete every element first to last.
template <class T>
bool Append(std::vector<T*>& list, T* element) {
  // Null is refused here because the walks over these lists dereference their elements without a
  // test.
  if (element == nullptr) return false;
  list.push_back(element);
  return true;
}

template <class T>
bool DeleteAll(std::vector<T*>& list) {
  // The member list is emptied by the swap before the first delete, so code that runs during a
  // destructor finds an empty list and no pointer to a deleted element.
  std::vector<T*> elements;
  elements.swap(list);
  for (T* e : elements) delete e;
  return true;
}

}  // namespace

// ---- large-object tables --------------------------------------------------------

bool CPDDocument::AddLargeObjectTable(CPDObjectTable* table) { return Append(m_largeTables, table); }

unsigned short CPDDocument::GetLargeObjectTableCount() {
  return static_cast<unsigned short>(m_largeTables.size());
}

CPDObjectTable* CPDDocument::GetLargeObjectTableAt(unsigned short index) {
  return index < m_largeTables.size() ? m_largeTables[index] : nullptr;
}

CPDObjectTable* CPDDocument::GetLargeObjectTableAvailable() { return m_pOpenLargeTable; }

// Makes a table the open one and moves the one before it to the end of the closed list. After
// calls with A, B and C the closed list holds A and B, and C is open. Passing the table that is
// already open changes nothing, and passing null closes the open one.
CPDObjectTable* CPDDocument::SetLargeObjectTableAvailable(CPDObjectTable* table) {
  if (m_pOpenLargeTable != nullptr && m_pOpenLargeTable != table) {
    m_largeTables.push_back(m_pOpenLargeTable);
  }
  m_pOpenLargeTable = table;
  return table;
}

CPDObjectTable* CPDDocument::NewLargeObjectTableAvailable() {
  // An open table is handed out again, so repeated calls do not create more tables.
  if (m_pOpenLargeTable != nullptr) return m_pOpenLargeTable;
  auto* table = new (std::nothrow) CPDObjectTable(this);
  if (table == nullptr) return nullptr;
  table->SetObjectSet(PDOBJSET_LARGE);
  // No table is open at this point, so all known tables are in the closed list and its size is the
  // next number: after tables 0 and 1 the new one gets 2.
  table->SetObjectTableID(static_cast<unsigned short>(m_largeTables.size()));
  return SetLargeObjectTableAvailable(table);
}

bool CPDDocument::GetLargeObjectInfo() {
  // Only a participant who did not open the document asks, and only while no table is open. The
  // answer, read by the overload that takes bytes, leaves a table open, so later calls return
  // false without asking again.
  if (IsOpenedByMe() || m_pOpenLargeTable != nullptr) return false;
  return GetDataTranser().SetPublicData(PD_USERDATA_ASK, PD_PUBROOM_PARAMETER, GetDocID(), nullptr,
                                        0, nullptr, 0, 0, 0);
}

// Writes the ids of the closed tables in order and those of the open table last. The reading side
// opens each table in turn, so it ends with the same closed list and the same open table. The flag
// any tells "no tables at all" apart from a failed write.
bool CPDDocument::WriteLargeObjectIDs(CPDArchive& ar, bool& any) {
  any = false;
  for (CPDObjectTable* table : m_largeTables) {
    any = true;
    if (!table->SerializeObjectIDToArchive(ar)) return false;
  }
  if (m_pOpenLargeTable != nullptr) {
    any = true;
    if (!m_pOpenLargeTable->SerializeObjectIDToArchive(ar)) return false;
  }
  return true;
}

bool CPDDocument::SetLargeObjectInfo() {
  if (!IsOpenedByMe()) return false;
  CPDMemArchive ar;
  bool any = false;
  if (!WriteLargeObjectIDs(ar, any)) return false;
  // Having no table to announce counts as success, and nothing is sent.
  if (!any) return true;
  return GetDataTranser().SetPublicData(PD_USERDATA_SET, PD_PUBROOM_PARAMETER, GetDocID(), ar.GetBuffer(),
                                        static_cast<unsigned long>(ar.GetArchiveSize()), nullptr, 0, 0, 0);
}

void CPDDocument::GetLargeObjectInfo(const unsigned char* data, unsigned long length) {
  if (data == nullptr || length == 0) return;
  CPDMemArchive ar(const_cast<unsigned char*>(data), static_cast<long>(length), 0);
  // One table's ids after the other; a record cut short ends the list.
  while (ar.Tell() < static_cast<long>(length)) {
    const long at = ar.Tell();
    auto* table = new (std::nothrow) CPDObjectTable(this);
    if (table == nullptr) return;
    table->SetObjectSet(PDOBJSET_LARGE);
    // A record that reads successfully but consumes no bytes would keep the loop at the same
    // position forever, so it ends the list as a failed read does. Tables read before it are kept.
    if (!table->SerializeObjectIDFromArchive(ar) || ar.Tell() <= at) {
      delete table;
      return;
    }
    // Each new table closes the one before it, so the last record of the data becomes the open
    // table.
    SetLargeObjectTableAvailable(table);
  }
}

// Takes only published data of the "set" kind. For other messages handled is set to 0; for
// accepted ones it keeps the value the caller gave it. Items that are null or empty are skipped by
// GetLargeObjectInfo.
void CPDDocument::OnParamData(const CPDCommDisp* data, int& handled) {
  if (data == nullptr || data->GetType() != DispOf(PD_DISP_PUBLICDATA, PD_USERDATA_SET)) {
    handled = 0;
    return;
  }
  const auto* published = static_cast<const CPDCommDispPublicData*>(data);
  const RoomData* items = published->GetData();
  if (items == nullptr) return;
  for (unsigned long i = 0; i < published->GetNum(); ++i) GetLargeObjectInfo(items[i].m_pData, items[i].m_dwSize);
}

bool CPDDocument::HasLargeObject() {
  return m_pOpenLargeTable != nullptr || !m_largeTables.empty();
}

long CPDDocument::GetLargeObjectOffset() const {
  return m_pHeader != nullptr ? m_pHeader->GetLargeObjectOffset() : -1;
}

// The open table is asked first, then the closed ones in list order, and the first hit is
// returned. An id that is not of the large kind is refused before any table is searched.
CPDIDObject* CPDDocument::GetLargeObjectByID(unsigned long id, unsigned char* found) {
  if (!CPDIDObject::IsLargeObject(id)) return nullptr;
  if (m_pOpenLargeTable != nullptr) {
    if (CPDIDObject* o = m_pOpenLargeTable->GetObjectByID(id, found)) return o;
  }
  for (CPDObjectTable* table : m_largeTables) {
    if (CPDIDObject* o = table->GetObjectByID(id, found)) return o;
  }
  return nullptr;
}

// Deletes the closed tables only. An open table stays, and HasLargeObject still reports true
// because of it.
bool CPDDocument::ClearAllLargeObjectTables() { return DeleteAll(m_largeTables); }

// ---- sharing-object tables ------------------------------------------------------

bool CPDDocument::AddSharingObjectTable(CPDObjectTable* table) { return Append(m_sharingTables, table); }

unsigned short CPDDocument::GetSharingObjectTableCount() {
  return static_cast<unsigned short>(m_sharingTables.size());
}

CPDObjectTable* CPDDocument::GetSharingObjectTableAt(unsigned short index) {
  return index < m_sharingTables.size() ? m_sharingTables[index] : nullptr;
}

// Tables are compared by number, not by address, so another copy of a stored table also counts as
// existing. The open table is not looked at.
bool CPDDocument::IsSharingObjectTableExisting(CPDObjectTable* table) {
  if (table == nullptr) return false;
  for (CPDObjectTable* t : m_sharingTables) {
    if (t->GetObjectTableID() == table->GetObjectTableID()) return true;
  }
  return false;
}

CPDObjectTable* CPDDocument::GetObjectTableAvailable() { return m_pOpenSharingTable; }

CPDObjectTable* CPDDocument::SetObjectTableAvailable(CPDObjectTable* table) {
  if (m_pOpenSharingTable != nullptr && m_pOpenSharingTable != table) DumpObjectTableAvailable();
  m_pOpenSharingTable = table;
  return table;
}

CPDObjectTable* CPDDocument::NewObjectTableAvailable() {
  // The counter catches up with tables that were stored before it was first used. With three
  // stored tables the first new one gets 3. The next gets 4, although table 3 is still open and
  // the list size is still 3, which is why the size alone cannot serve as the number.
  if (m_dwNextSharingTableID == 0 && !m_sharingTables.empty()) {
    m_dwNextSharingTableID = static_cast<uint32_t>(m_sharingTables.size());
  }
  auto* table = new (std::nothrow) CPDObjectTable(this);
  if (table == nullptr) return nullptr;
  table->SetObjectSet(PDOBJSET_SHARING);
  table->SetObjectTableID(static_cast<unsigned short>(m_dwNextSharingTableID++));
  return SetObjectTableAvailable(table);
}

bool CPDDocument::OpenSharingFile(CPDFileArchive& file, unsigned long openMode) {
  return !m_strSharingFile.empty() && file.OpenFile(m_strSharingFile.c_str(), openMode, 3);
}

// Learns the place of one more table per call. The first call reads the header at offset 0; later
// calls follow the link of the last known table. False means the end of the chain, a damaged file,
// or that as many tables are known as the document stores.
bool CPDDocument::ExtendChain(CPDArchive& ar) {
  if (m_chain.size() >= m_sharingTables.size()) return false;
  if (m_chain.empty()) {
    CPDObjectTable header(this);
    if (ar.GetArchiveSize() <= 0 || !ReadTableHeaderAt(ar, *this, 0, header)) return false;
    m_chain.push_back({0, header.GetObjectTableID()});
    return true;
  }
  // Only offset and number are remembered for a table, so its header is read again to get the
  // link.
  const long last = m_chain.back().offset;
  CPDObjectTable header(this);
  if (!ReadTableHeaderAt(ar, *this, last, header)) return false;
  const long next = header.GetNextObjectTable();
  // Forward only, inside the file: a damaged link ends the chain.
  if (next == -1 || next <= last || next >= ar.GetArchiveSize()) return false;
  CPDObjectTable nextHeader(this);
  if (!ReadTableHeaderAt(ar, *this, next, nextHeader)) return false;
  m_chain.push_back({next, nextHeader.GetObjectTableID()});
  return true;
}

// Looks in the remembered part of the chain first and reads on only as far as needed. With tables
// 0, 1 and 2 in the file and nothing remembered, asking for 1 reads up to the second table and
// leaves the third for later. Gives -1 when the number is not found.
long CPDDocument::ChainOffsetOf(CPDArchive& ar, unsigned short id) {
  for (const ChainEntry& e : m_chain) {
    if (e.id == id) return e.offset;
  }
  while (ExtendChain(ar)) {
    if (m_chain.back().id == id) return m_chain.back().offset;
  }
  return -1;
}

// Stores a table at the end of the sharing file in a fixed order: the table itself, the link from
// the table before it, then the two lists in memory. On success m_sharingTables owns the table; on
// failure the caller still does.
bool CPDDocument::AppendSharingTable(CPDObjectTable* table) {
  if (table->GetDocument() == nullptr) table->SetDocument(this);
  CPDFileArchive file;
  if (!OpenSharingFile(file, 4)) return false;
  const long size = file.GetArchiveSize();
  // In an empty file the remembered offsets point at nothing, so they are dropped before the chain
  // is used.
  if (size <= 0) m_chain.clear();
  long previous = -1;
  if (size > 0 && !m_sharingTables.empty()) {
    // The last table of the file: known, or found walking forward.
    while (ExtendChain(file)) {
    }
    if (!m_chain.empty()) previous = m_chain.back().offset;
  }
  const long q = file.Seek(CPDArchive::PDSeekEnd, 0);
  // An offset that does not fit a signed 32-bit number is refused before a byte is written.
  if (q < 0 || q > INT32_MAX) return false;
  table->SetNextObjectTable(-1);
  if (!table->SerializeToArchive(file, PDSER_BY_DOCUMENT)) {
    // Nothing of a half-written table stays reachable: no link was made.
    return false;
  }
  // The link comes last, when the new table is complete. With tables at 0 and 500 and the file
  // ending at 900, the new table goes to 900 and the header at 500 gets 900 as its next table. The
  // first table has nothing before it and needs no link.
  if (previous >= 0 && !LinkTable(file, *this, previous, q)) return false;
  m_sharingTables.push_back(table);
  m_chain.push_back({q, table->GetObjectTableID()});
  return true;
}

// Moves the open table into the file and into the list of stored tables. Without an open table
// there is nothing to do, which counts as success. If the write fails, the table stays open and
// its pointer is kept.
bool CPDDocument::DumpObjectTableAvailable() {
  if (m_pOpenSharingTable == nullptr) return true;
  if (!AppendSharingTable(m_pOpenSharingTable)) return false;
  m_pOpenSharingTable = nullptr;
  return true;
}

// False means either that the number is already stored or that the write failed. In both cases the
// table still belongs to the caller, who must delete it.
bool CPDDocument::SetRefSharingObjectTable(CPDObjectTable* table) {
  if (table == nullptr || IsSharingObjectTableExisting(table)) return false;
  return AppendSharingTable(table);
}

bool CPDDocument::SetAllRefSharingObjectTables(CPDArrayBase<void*, 16>* tables) {
  if (tables == nullptr) return true;
  // The array is emptied from the front, so the tables reach the file in array order. Each one
  // ends up either owned by the document or deleted, and the caller is left with an empty array.
  while (tables->GetCount() > 0) {
    auto* table = static_cast<CPDObjectTable*>((*tables)[0]);
    tables->RemoveAt(0);
    if (!SetRefSharingObjectTable(table)) delete table;
  }
  return true;
}

bool CPDDocument::SetAllSharingObjectTables(CPDArrayBase<void*, 16>* tables) {
  CPDFileArchive file;
  if (tables == nullptr || !OpenSharingFile(file, 2)) return false;
  std::vector<CPDObjectTable*> list;
  for (int i = 0; i < tables->GetCount(); ++i) {
    if (auto* t = static_cast<CPDObjectTable*>((*tables)[i])) list.push_back(t);
  }
  // The tables are laid out again from the start of the file, so the old offsets no longer hold;
  // the loop records the new ones as it writes.
  m_chain.clear();
  file.Seek(CPDArchive::PDSeekBegin, 0);
  for (size_t i = 0; i < list.size(); ++i) {
    CPDObjectTable* t = list[i];
    const bool last = i + 1 == list.size();
    if (last) t->SetNextObjectTable(-1);
    const long s = file.Tell();
    if (t->GetDocument() == nullptr) t->SetDocument(this);
    if (!t->SerializeToArchive(file, PDSER_BY_DOCUMENT)) return false;
    const long e = file.Tell();
    m_chain.push_back({s, t->GetObjectTableID()});
    // A table's end is known only once it is written, so its link is filled in afterwards. A table
    // written from 0 to 700 gets its header at 0 rewritten with 700 as the next table, and the
    // position returns to 700 for the table that follows.
    if (!last) {
      file.Seek(CPDArchive::PDSeekBegin, s);
      t->SetNextObjectTable(e);
      t->SerializeTableToArchive(file, PDSER_BY_DOCUMENT);
      file.Seek(CPDArchive::PDSeekBegin, e);
    }
  }
  return true;
}

// Reads a separate copy of a stored table, which the caller owns. The tables in m_sharingTables
// are not changed. An offset of -1, as ChainOffsetOf gives for an unknown number, results in null.
CPDObjectTable* CPDDocument::ReadTableCopyAt(CPDArchive& ar, long offset) {
  if (offset < 0 || ar.Seek(CPDArchive::PDSeekBegin, offset) != offset) return nullptr;
  auto copy = std::make_unique<CPDObjectTable>(this);
  if (!copy->SerializeFromArchive(ar, nullptr, PDSER_BY_DOCUMENT)) return nullptr;
  return copy.release();
}

bool CPDDocument::CopyStoredTables(CPDArrayBase<void*, 16>& tables, const CPDWbPageHeader* header) {
  // The open table is stored first, because the copies are read from the file and would otherwise
  // lack it.
  DumpObjectTableAvailable();
  if (!IsTempFileExist() || IsTempFileEmpty()) return true;
  CPDFileArchive file;
  if (!OpenSharingFile(file, 3)) return false;
  for (unsigned short i = 0; i < m_sharingTables.size(); ++i) {
    // With a page header only the tables it refers to are copied; a null header selects all.
    if (header != nullptr && !header->IsRefSharingObjectTableID(m_sharingTables[i]->GetObjectTableID())) {
      continue;
    }
    // Found by id: a table the file does not hold is left out.
    CPDObjectTable* copy = ReadTableCopyAt(file, ChainOffsetOf(file, m_sharingTables[i]->GetObjectTableID()));
    if (copy == nullptr) continue;
    if (!tables.Add(copy, 0)) {
      delete copy;
      return false;
    }
  }
  return true;
}

bool CPDDocument::GetAllSharingObjectTables(CPDArrayBase<void*, 16>& tables) {
  return CopyStoredTables(tables, nullptr);
}

bool CPDDocument::GetAllRefSharingObjectTables(CPDArrayBase<void*, 16>& tables,
                                               CPDWbPageHeader* header) {
  // A page that refers to no tables is a success with nothing added, and the open table is then
  // not stored either.
  if (header == nullptr || header->GetRefSharingObjectTableIDCount() == 0) return true;
  return CopyStoredTables(tables, header);
}

// Turns each table the page refers to into a data block of its own. Entry i of blocks and entry i
// of tableIDs describe the same table. A table that cannot be written into a block is left out and
// the result is still true; false means that no copy could be had at all.
bool CPDDocument::GetAllRefSharingObjectTableDataBlocks(CPDArrayBase<CPDDataBlock*, 16>& blocks,
                                                        CPDArrayBase<unsigned int, 16>& tableIDs,
                                                        CPDWbPageHeader* header) {
  CPDArrayBase<void*, 16> copies;
  if (!GetAllRefSharingObjectTables(copies, header) || copies.GetCount() == 0) return false;
  for (int i = 0; i < copies.GetCount(); ++i) {
    // The copy is owned from here on, so each continue below also frees it.
    std::unique_ptr<CPDObjectTable> copy(static_cast<CPDObjectTable*>(copies[i]));
    // A table whose block is already marked ready needs no second block.
    if (IsHoldOnCBServer(copy->GetObjectTableID())) continue;
    CPDMemArchive ar;
    if (!copy->SerializeToArchive(ar, PDSER_BY_DOCUMENT)) continue;
    const unsigned long size = static_cast<unsigned long>(ar.GetArchiveSize());
    auto block = std::make_unique<CPDDataBlock>();
    if (block->Alloc(size) != 0) continue;
    block->SetGroupID(GetDocID());
    if (block->Write(0, ar.GetBuffer(), size) != size) continue;
    // The array must have accepted the block before it is released, and its number is added only
    // after that, so the two arrays keep in step.
    if (!blocks.Add(block.get(), 0)) continue;
    block.release();
    tableIDs.Add(copy->GetObjectTableID(), 0);
  }
  return true;
}

bool CPDDocument::ClearAllSharingObjectTables() { return DeleteAll(m_sharingTables); }

// ---- data-block items -------------------------------------------------------------

bool CPDDocument::AddSharingObjectTableDataBlockItem(tagPDSharingObjectTableDataBlockItem* item) {
  return Append(m_blockItems, item);
}

unsigned short CPDDocument::GetSharingObjectTableDataBlockItemCount() const {
  return static_cast<unsigned short>(m_blockItems.size());
}

tagPDSharingObjectTableDataBlockItem* CPDDocument::GetSharingObjectTableDataBlockItemAt(
    unsigned short index) const {
  return index < m_blockItems.size() ? m_blockItems[index] : nullptr;
}

tagPDSharingObjectTableDataBlockItem* CPDDocument::GetSharingObjectTableDataBlockItem(
    unsigned short id) const {
  for (auto* item : m_blockItems) {
    if (item->wTableID == id) return item;
  }
  return nullptr;
}

// Gives 0 when no block is listed for the table number.
unsigned long CPDDocument::GetSharingObjectTableDataBlockItemEntityID(unsigned short id) const {
  auto* item = GetSharingObjectTableDataBlockItem(id);
  return item != nullptr ? item->dwEntityID : 0;
}

bool CPDDocument::IsSharingObjectTableDataBlockExist(unsigned short id, unsigned long entity) const {
  for (auto* item : m_blockItems) {
    if (item->wTableID == id && item->dwEntityID == entity) return true;
  }
  return false;
}

bool CPDDocument::IsSharingObjectTableDataBlockReady(unsigned short id, unsigned long entity) const {
  for (auto* item : m_blockItems) {
    if (item->wTableID == id && item->dwEntityID == entity && item->bReady != 0) return true;
  }
  return false;
}

// Asks about all listed table blocks together. With none listed there is nothing to wait for, so
// the answer is true.
bool CPDDocument::IsSharingObjectTableDataBlockReady() const {
  for (auto* item : m_blockItems) {
    if (item->bReady == 0) return false;
  }
  return true;
}

// Looks only at the table number and the ready mark; which entity the block came under does not
// matter.
bool CPDDocument::IsHoldOnCBServer(unsigned short id) const {
  for (auto* item : m_blockItems) {
    if (item->wTableID == id && item->bReady != 0) return true;
  }
  return false;
}

bool CPDDocument::IsPageDataBlockExist(long page, unsigned long entity) const {
  for (auto* item : m_pageItems) {
    if (item->wPageNo == page && item->dwEntityID == entity) return true;
  }
  return false;
}

// Unlike IsPageDataBlockExist, this goes by the entity alone and ignores the page number.
bool CPDDocument::IsPageDataBlockReady(unsigned long entity) const {
  for (auto* item : m_pageItems) {
    if (item->dwEntityID == entity && item->bReady != 0) return true;
  }
  return false;
}

bool CPDDocument::ClearAllSharingObjectTableDataBlockItems() { return DeleteAll(m_blockItems); }

namespace {

// Whether a sharing-object table the page header refers to passes test.
template <class Test>
bool AnyReferencedTable(const CPDDocument& doc, const CPDWbPageHeader& header, Test test) {
  for (unsigned short i = 0; i < header.GetRefSharingObjectTableIDCount(); ++i) {
    const tagPDSharingObjectTableDataBlockItem* table =
        doc.GetSharingObjectTableDataBlockItem(header.GetRefSharingObjectTableIDAt(i));
    // A referenced number with no listed block is passed over. For IsFocusPageReady this means
    // that such a table does not hold the page back.
    if (table != nullptr && test(*table)) return true;
  }
  return false;
}

// The block is the content of the page at that position or a table its
// header refers to.
bool BelongsToPageAt(const CPDDocument& doc, long pos, unsigned long entity) {
  // The position becomes a 16-bit index below. Without this check 65536 would turn into page 0 and
  // -1 into 65535.
  if (pos < 0 || pos > 0xFFFF) return false;
  const tagPDPageOffsetItem* item = doc.GetPageOffsetItemAt(static_cast<unsigned short>(pos));
  if (item == nullptr) return false;
  if (item->dwEntityID == entity) return true;
  if (item->pPageHeader == nullptr) return false;
  return AnyReferencedTable(doc, *item->pPageHeader, [entity](const tagPDSharingObjectTableDataBlockItem& table) {
    return table.dwEntityID == entity;
  });
}

}  // namespace

// The page can be drawn when its own content is here, its header is known and none of the listed
// tables it refers to is still awaited. If it refers to tables 2 and 5 and the block of 5 is not
// ready, the answer is false. With no focus page (-1) nothing is awaited and the answer is true.
bool CPDDocument::IsFocusPageReady() const {
  if (m_nFocusPagePos == -1) return true;
  if (m_nFocusPagePos < 0 || m_nFocusPagePos > 0xFFFF) return false;
  const tagPDPageOffsetItem* item = GetPageOffsetItemAt(static_cast<unsigned short>(m_nFocusPagePos));
  if (item == nullptr || item->pPageHeader == nullptr || item->bReady == 0) return false;
  return !AnyReferencedTable(*this, *item->pPageHeader,
                             [](const tagPDSharingObjectTableDataBlockItem& table) { return table.bReady == 0; });
}

bool CPDDocument::BelongToFocusPage(unsigned long entity) const {
  // Without a focus page every block counts as belonging to it. BelongToCurrentPage has no such
  // case and answers false for a negative position.
  if (m_nFocusPagePos == -1) return true;
  return BelongsToPageAt(*this, m_nFocusPagePos, entity);
}

bool CPDDocument::BelongToCurrentPage(unsigned long entity) const {
  return BelongsToPageAt(*this, m_nCurrentPagePos, entity);
}

// Takes in a block that has arrived: first as a listed table, and if no table took it, as the
// content of a page. Entries already marked ready are skipped, so a block delivered twice is not
// stored twice. An entry that could not be stored stays unready and can be filled by a later call.
// The result tells whether the block was used.
bool CPDDocument::UpdateSharedDataBlock(unsigned long entity, unsigned long handle) {
  bool applied = false;
  bool pageApplied = false;
  // Holds the page number of the table that arrived. It stays 65534 unless a table with the
  // announced number was read, and the font and redraw steps at the end compare it with the
  // current page.
  unsigned long tablePage = 0xFFFE;
  for (auto* item : m_blockItems) {
    if (item->dwEntityID != entity || item->bReady != 0) continue;
    CPDDataBlock block;
    block.SetID(entity);
    block.FromHandle(handle);
    const unsigned long size = block.GetSize();
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (bytes != nullptr && size > 0 && block.Read(0, bytes.get(), size) == size) {
      CPDMemArchive ar(bytes.get(), size, 0);
      auto table = std::make_unique<CPDObjectTable>(this);
      if (!table->SerializeFromArchive(ar, nullptr, PDSER_BY_DOCUMENT)) {
        PDLog::DebugInfo(L"UpdateSharedDataBlock: table block %lu cannot be read", entity);
      } else if (table->GetObjectTableID() != item->wTableID) {
        // Only the table the block was announced for is taken.
        PDLog::DebugInfo(L"UpdateSharedDataBlock: block %lu carries table %u, not %u", entity,
                         static_cast<unsigned>(table->GetObjectTableID()),
                         static_cast<unsigned>(item->wTableID));
      } else {
        tablePage = table->GetPageNo();
        // A table that is already stored still makes its entry ready, since the data is there. The
        // copy read here is then freed with its pointer.
        if (IsSharingObjectTableExisting(table.get())) {
          PDLog::DebugInfo(L"UpdateSharedDataBlock: table %u is already stored",
                           static_cast<unsigned>(item->wTableID));
          item->bReady = 1;
          applied = true;
        } else if (SetRefSharingObjectTable(table.get())) {
          // The document's list owns the table now, so the local pointer must let go of it.
          table.release();
          item->bReady = 1;
          applied = true;
        }
      }
    }
    block.Release();
    break;
  }
  // This comes after the table is stored, because the fonts are collected from the sharing file
  // and those of a new table would be missed earlier.
  if (!m_blockItems.empty()) MergeFontForConvert();
  if (!applied) {
    for (size_t i = 0; i < m_pageItems.size(); ++i) {
      tagPDPageOffsetItem* item = m_pageItems[i];
      if (item->dwEntityID != entity || item->bReady != 0) continue;
      CPDDataBlock block;
      block.SetID(entity);
      block.FromHandle(handle);
      // The entry is marked ready only after its record is in the page file, and the viewer is
      // told after both, so it finds the page stored. The command carries the position in the
      // list, not the page number.
      if (SavePageContentDataBlock(&block, item->wPageNo)) {
        pageApplied = true;
        item->bReady = 1;
        applied = true;
        PDDebugInfo(L"UpdateSharedDataBlock,Countpages = %d,PageNo=%d",
                    static_cast<int>(m_pageItems.size()), static_cast<int>(item->wPageNo));
        if (PDDocHost* app = GetApp()) app->OnCommand(kCmdPageArrived, static_cast<unsigned long>(i));
        if (item->pPageHeader != nullptr) {
          SetPageRotationDegreeByPageID(item->wPageNo, item->pPageHeader->GetDocumentRotationDegree());
        }
      }
      block.Release();
      break;
    }
  }
  // A build step that came before its page could be drawn is played now.
  if (PDGetActiveDoc().document == static_cast<CPDDoc*>(this) &&
      GetSharingObjectTableCount() == m_blockItems.size() && IsFocusPageReady()) {
    // Reached only for the active document, when as many tables are stored as blocks are listed
    // and the focus page has what it needs.
    HandleAnimatingStep(m_nFocusPagePos);
  }
  // The focus page waited for this block: its views show it now (once per
  // focus page), where nothing else would draw it again.
  if (applied && BelongToFocusPage(entity) && IsFocusPageReady() && m_nFocusPagePos != m_nLastFocusPage) {
    // Remembered before the views are told, so a call that comes back from a view does not
    // announce the same page again.
    m_nLastFocusPage = m_nFocusPagePos;
    NotifyViews(nullptr, kNotifyFocusPageReady, static_cast<unsigned long>(m_nFocusPagePos));
  }
  // New page content sets up the fonts at once. A table does so only when it belongs to the
  // current page and that page's content is already here.
  if (pageApplied) {
    m_oRuntimeFont.FFSetupFont();
  } else if (tagPDPageOffsetItem* current = GetPageOffsetItemAt(
                 m_nCurrentPagePos >= 0 ? static_cast<unsigned short>(m_nCurrentPagePos) : 0xFFFF);
             current != nullptr && current->bReady != 0 && current->wPageNo == tablePage) {
    m_oRuntimeFont.FFSetupFont();
  }
  // In playback the current page's picture is drawn again with what came.
  if (PDRemoteEndpoint* remote = GetRemoteView(); remote != nullptr && remote->QvxGetPlayingMode()) {
    if (CPDWbPage* current = GetCurrentPage()) {
      // The second test also accepts a table that names the current page as its own, even if the
      // page's header does not refer to it.
      if ((applied && BelongToCurrentPage(entity)) || GetCurrentPageNo() == static_cast<long>(tablePage)) {
        // The kept picture must be dropped before the views are told to redraw, or they could be
        // shown the old one.
        current->InvalidSnapShot(0);
        // and shown again: a view that drew before the block came (a
        // window draws at once) would otherwise keep what it drew.
        NotifyViews(nullptr, kNotifyRedraw, 0);
      }
    }
  }
  return applied;
}

// Finds the record whose link must be changed when a page is appended. The remembered offset is
// used if there is one; otherwise the links are followed from the start. With records at 0, 400
// and 900 the walk ends at 900, whose link is -1. The result is -1 if a header cannot be read or a
// link is out of range.
long CPDDocument::LastPageRecordOffset(CPDArchive& ar) {
  if (m_lLastPageRecord >= 0) return m_lLastPageRecord;
  long p = 0;
  const long size = ar.GetArchiveSize();
  // At most one record per known page, forward only.
  for (size_t n = 0; n <= m_pageItems.size(); ++n) {
    CPDWbPageHeader header;
    if (ar.Seek(CPDArchive::PDSeekBegin, p) != p || !header.SerializeFromArchive(ar, *this, 1)) {
      return -1;
    }
    const long next = header.GetNextPageOffset();
    if (next == -1) return p;
    // A link must lead past its own record and stay inside the file, so the walk cannot run in a
    // circle.
    if (next <= p || next >= size) return -1;
    p = next;
  }
  return -1;
}

// Stores a page's content as the last record of the page file. The block is first copied to memory
// and its header checked there, so a block that does not start with a page header leaves the file
// untouched. A null block is accepted with nothing stored.
bool CPDDocument::SavePageContentDataBlock(CPDDataBlock* block, long page) {
  if (block == nullptr) return true;
  const unsigned long size = block->GetSize();
  if (size == 0 || size > INT32_MAX) return false;
  std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
  if (bytes == nullptr) {
    PDDebugInfo(L"SavePageContentDataBlock - buffer of %lu bytes cannot be had", size);
    return false;
  }
  if (block->Read(0, bytes.get(), size) != size) return false;
  {
    // The record must start with a page header; it is stored as the last
    // record, so its own link is cut whatever the sender put there.
    CPDMemArchive ar(bytes.get(), size, 0);
    CPDWbPageHeader header;
    if (!header.SerializeFromArchive(ar, *this, 1)) {
      PDDebugInfo(L"SavePageContentDataBlock - the block holds no page header");
      return false;
    }
    if (header.GetNextPageOffset() != -1) {
      header.SetNextPageOffset(-1);
      // The header is written over the one just read. The size is compared afterwards because
      // exactly the original number of bytes is written from this buffer; a header that made the
      // record longer would not fit.
      ar.Seek(CPDArchive::PDSeekBegin, 0);
      if (!header.SerializeToArchive(ar, *this, PDSER_PAGE_HEADER_IN_PLACE) ||
          ar.GetArchiveSize() != static_cast<long>(size)) {
        return false;
      }
    }
  }
  return AppendPageRecord(
      page, L"SavePageContentDataBlock",
      [&](CPDArchive& file, long at) {
        // The end of the record must stay within 2147483647 as well: a record of 1000 bytes may
        // start at 2147482647 at the latest.
        return at <= INT32_MAX - static_cast<long>(size) && file.Write(bytes.get(), size) == static_cast<long>(size);
      });
}

// Appends one record and links it to the one before. The write callback gets the open file and the
// offset at which the record starts. The record is written before the link, so if writing fails
// the chain still ends at the old last record and the remembered offset is unchanged.
bool CPDDocument::AppendPageRecord(long page, const wchar_t* caller,
                                   const std::function<bool(CPDArchive&, long)>& write) {
  CPDFileArchive file;
  // A file that is missing or empty has no earlier record to link from, so the search for one is
  // skipped.
  const bool fresh = m_strPageFile.empty() || !IsTempZdfFileExist() || IsTempZdfFileEmpty();
  if (m_strPageFile.empty() || !file.OpenFile(m_strPageFile.c_str(), fresh ? 4 : 3, 3)) {
    PDDebugInfo(fresh ? L"%ls - Open/Create temporary file error!" : L"%ls - Open temporary file error!", caller);
    return false;
  }
  long previous = -1;
  if (!fresh) {
    // Must come before the seek to the end, since following the links moves the file position. A
    // chain that cannot be followed stops the append, because the new record could not be reached
    // from it.
    previous = LastPageRecordOffset(file);
    if (previous < 0) {
      PDDebugInfo(L"%ls - the page chain is damaged", caller);
      return false;
    }
  }
  const long o = file.Seek(CPDArchive::PDSeekEnd, 0);
  if (o < 0 || !write(file, o)) return false;
  // If the last record is at 900 and the file ends at 1500, the new record starts at 1500 and the
  // header at 900 is rewritten with 1500 as its next page. The seek is repeated because reading
  // the header moved the position.
  if (previous >= 0) {
    CPDWbPageHeader header;
    file.Seek(CPDArchive::PDSeekBegin, previous);
    if (!header.SerializeFromArchive(file, *this, 1)) return false;
    header.SetNextPageOffset(o);
    file.Seek(CPDArchive::PDSeekBegin, previous);
    if (!header.SerializeToArchive(file, *this, PDSER_PAGE_HEADER_IN_PLACE)) return false;
  }
  // Remembered so that the next append finds its predecessor without a walk.
  m_lLastPageRecord = o;
  SetPageOffset(page, o);
  return true;
}

long CPDDocument::ClearCommSharedData() {
  PDRemoteEndpoint* view = GetRemoteView();
  if (view == nullptr) return 0;
  auto clear = [&](unsigned long entity) {
    // A participant who did not open the document may still have a request running for the block,
    // so that is cancelled before the block is cleared.
    if (!IsOpenedByMe()) view->CancelRequestSharedData(entity);
    view->ClearCommSharedData(entity);
  };
  for (auto* item : m_pageItems) clear(item->dwEntityID);
  for (auto* item : m_blockItems) clear(item->dwEntityID);
  return 0;
}

long CPDDocument::ClearAllCommSharedData() {
  PDRemoteEndpoint* view = GetRemoteView();
  if (view == nullptr) return 0;
  long result = 0;
  if (!IsOpenedByMe()) result = view->CancelAllRequestSharedDatas(GetDocID());
  // During a recording the shared blocks are kept. When they are cleared, this result replaces
  // that of the cancelled requests.
  if (!view->IsRecording()) result = view->ClearAllCommSharedData(GetDocID());
  return result;
}

// ---- objects by id ------------------------------------------------------------------

CPDIDObject* CPDDocument::IsSharingObjectCached(unsigned long id, long& offset) {
  const auto index = static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id));
  for (CPDObjectTable* t : m_sharingTables) {
    if (t->GetObjectTableID() != index) continue;
    if (tagPDObjectTableItem* item = FindItem(t, id)) {
      offset = item->lOffset;
      if (item->pObject != nullptr) return item->pObject;
    }
  }
  if (tagPDObjectTableItem* item = FindItem(m_pOpenSharingTable, id)) {
    offset = item->lOffset;
    return item->pObject;
  }
  return nullptr;
}

// Takes the table number as the position in the list. FindItem compares the number again, so a
// table standing at another position gives null and not a wrong object.
CPDIDObject* CPDDocument::IsSharingObjectSaved(unsigned long id) {
  const unsigned long index = CPDIDObject::GetObjectTableIndex(id);
  if (index >= m_sharingTables.size()) return nullptr;
  tagPDObjectTableItem* item = FindItem(m_sharingTables[index], id);
  return item != nullptr ? item->pObject : nullptr;
}

// Loads one object from the sharing file; offset counts from the start of its table, not of the
// file. The caller owns the result until SetSharingObject has taken it.
CPDIDObject* CPDDocument::ReadSharingObject(unsigned long id, long offset) {
  if (offset == -1) return nullptr;
  if (!IsTempFileExist() || IsTempFileEmpty()) {
    PDDebugInfo(L"Temporary file is empty or not exist!");
    return nullptr;
  }
  CPDFileArchive file;
  if (!OpenSharingFile(file, 3)) {
    PDDebugInfo(L"Open existing temporary file error!");
    return nullptr;
  }
  const auto index = static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id));
  const long start = ChainOffsetOf(file, index);
  if (start < 0) return nullptr;
  CPDObjectTable header(this);
  long headerEnd = 0;
  if (!ReadTableHeaderAt(file, *this, start, header, &headerEnd)) return nullptr;
  // The record must lie inside its table's bytes.
  const long tableEnd = headerEnd + static_cast<long>(header.GetObjectTableSize());
  // Takes a table at 1000 whose header ends at 1040 and whose size is 500: it ends at 1540, so
  // offsets from 40 to 539 are accepted. Smaller ones would point into the header, larger ones
  // past the table.
  if (offset < headerEnd - start || start + offset >= tableEnd || tableEnd > file.GetArchiveSize()) {
    return nullptr;
  }
  file.Seek(CPDArchive::PDSeekBegin, start + offset);
  CPDReadLimit limit(file, tableEnd);
  std::unique_ptr<CPDIDObject> object = CPDIDObject::CreateObject(file, *this, PDSER_BY_DOCUMENT, nullptr);
  if (!object || !object->SerializeFromArchive(file, PDSER_BY_DOCUMENT, nullptr)) return nullptr;
  // The record must carry the id that was asked for; otherwise a wrong offset would put another
  // object into the cache under this id.
  if (object->GetObjectID() != static_cast<uint32_t>(id)) return nullptr;
  return object.release();
}

// Fills an entry that has no object yet and does not replace one that is there. Stored tables are
// tried before the open one. On false the object still belongs to the caller.
bool CPDDocument::SetSharingObject(unsigned long id, CPDIDObject* object) {
  const auto index = static_cast<unsigned short>(CPDIDObject::GetObjectTableIndex(id));
  bool stored = false;
  for (CPDObjectTable* t : m_sharingTables) {
    if (t->GetObjectTableID() != index) continue;
    if (tagPDObjectTableItem* item = FindItem(t, id); item != nullptr && item->pObject == nullptr) {
      item->pObject = object;
      stored = true;
    }
    break;
  }
  if (!stored) {
    // An entry of the open table that has no object takes it.
    tagPDObjectTableItem* item = FindItem(m_pOpenSharingTable, id);
    if (item == nullptr || item->pObject != nullptr) return false;
    item->pObject = object;
  }
  return true;
}

// Tries the loaded objects, then the file, and puts what it read into the table entry, so the next
// call finds it loaded. The entry owns the object and callers must not delete it. An object that
// finds no free entry is freed and null is returned.
CPDIDObject* CPDDocument::GetSharingObjectByID(unsigned long id) {
  if (!CPDIDObject::IsGlobalObject(id)) return nullptr;
  long offset = -1;
  if (CPDIDObject* cached = IsSharingObjectCached(id, offset)) return cached;
  std::unique_ptr<CPDIDObject> object(ReadSharingObject(id, offset));
  if (!object || !SetSharingObject(id, object.get())) return nullptr;
  return object.release();
}

// Gathers the ids of the fonts in all stored tables. Only the record headers are read, so no font
// object is built. The walk follows the links in the file and does not use the remembered chain.
void CPDDocument::CollectStoredFontIDs(std::vector<unsigned long>& ids) {
  if (m_strSharingFile.empty() || !IsTempFileExist() || IsTempFileEmpty()) return;
  CPDFileArchive file;
  if (!OpenSharingFile(file, 3)) return;
  const int64_t size = file.GetArchiveSize();
  long offset = 0;
  // Forward only and inside the file: a damaged link or record ends the walk.
  while (offset >= 0 && offset < size) {
    CPDObjectTable header(this);
    long body = 0;
    if (!ReadTableHeaderAt(file, *this, offset, header, &body)) return;
    // Computed in 64 bits so that a large size from a damaged header cannot overflow the sum, then
    // cut to the file's length.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(body) + header.GetObjectTableSize(), size);
    int64_t p = body;
    // In tables of the sharing set 8 bytes per object lie between the header and the first record.
    // With a header ending at 40 and three objects the first record starts at 64.
    if (header.GetObjectSet() == PDOBJSET_SHARING) p += 8 * static_cast<int64_t>(header.GetObjectNumber());
    for (unsigned long i = 0; i < header.GetObjectNumber() && p < end; ++i) {
      if (file.Seek(CPDArchive::PDSeekBegin, static_cast<long>(p)) != p) return;
      CPDObjectHeader record;
      const int n = record.ReadObjHeaderFromArchive(file, *this, PDSER_BY_DOCUMENT);
      // A record's size counts its header too.
      if (n == 0 || record.Get_ObjectSize() < static_cast<unsigned long>(n)) return;
      if (record.Get_ObjectType() == kFontType) ids.push_back(record.Get_ObjectID());
      p += static_cast<int64_t>(record.Get_ObjectSize());
    }
    const long next = header.GetNextObjectTable();
    if (next == -1 || next <= offset) return;
    offset = next;
  }
}

// Adds to the page's header the number of each table holding a font that the given codes on this
// page use. The open table is checked through its loaded objects, the stored ones by reading their
// fonts from the file. A damaged file ends the search early and the result is still true; tables
// found until then stay in the header.
bool CPDDocument::SetRefObjectTablesOfFont(const CPDArrayBase<unsigned short, 16>& codes, CPDWbPage* page) {
  CPDWbPageHeader* pageHeader = page != nullptr ? page->GetPDPageHeader() : nullptr;
  if (pageHeader == nullptr) return false;
  if (m_pOpenSharingTable != nullptr) {
    for (unsigned long i = 0; i < m_pOpenSharingTable->GetItemCount(); ++i) {
      tagPDObjectTableItem* item = m_pOpenSharingTable->GetItemAt(i);
      auto* font = item->pObject != nullptr && item->pObject->GetObjectType() == kFontType
                       ? dynamic_cast<CPDFont*>(item->pObject)
                       : nullptr;
      if (font != nullptr && font->IsFontReferenced(codes, page)) {
        pageHeader->AddRefSharingObjectTableID(m_pOpenSharingTable->GetObjectTableID());
        // One used font is enough to make the page refer to the table, so the rest of its entries
        // need no check.
        break;
      }
    }
  }
  if (m_strSharingFile.empty() || !IsTempFileExist() || IsTempFileEmpty()) return true;
  CPDFileArchive file;
  if (!OpenSharingFile(file, 3)) return false;
  const int64_t size = file.GetArchiveSize();
  long offset = 0;
  // Forward only and inside the file: a damaged link or record ends the walk.
  while (offset >= 0 && offset < size) {
    CPDObjectTable header(this);
    long body = 0;
    if (!ReadTableHeaderAt(file, *this, offset, header, &body)) break;
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(body) + header.GetObjectTableSize(), size);
    int64_t p = body;
    if (header.GetObjectSet() == PDOBJSET_SHARING) p += 8 * static_cast<int64_t>(header.GetObjectNumber());
    // The inner loop also ends early when a used font is found. This flag tells the two cases
    // apart: after a find the walk goes on to the next table, after damage it stops.
    bool damaged = false;
    for (unsigned long i = 0; i < header.GetObjectNumber() && p < end; ++i) {
      if (file.Seek(CPDArchive::PDSeekBegin, static_cast<long>(p)) != p) {
        damaged = true;
        break;
      }
      CPDObjectHeader record;
      const int n = record.ReadObjHeaderFromArchive(file, *this, PDSER_BY_DOCUMENT);
      if (n == 0 || record.Get_ObjectSize() < static_cast<unsigned long>(n)) {
        damaged = true;
        break;
      }
      if (record.Get_ObjectType() == kFontType) {
        // Reading the record header moved the position, and the object has to be created from the
        // start of its record.
        file.Seek(CPDArchive::PDSeekBegin, static_cast<long>(p));
        CPDReadLimit limit(file, static_cast<long>(end));
        std::unique_ptr<CPDIDObject> object = CPDIDObject::CreateObject(file, *this, PDSER_BY_DOCUMENT, nullptr);
        // The font pointer refers to the object held above and is valid only until the end of this
        // pass; nothing read here is kept in a table.
        auto* font = dynamic_cast<CPDFont*>(object.get());
        if (font != nullptr && object->SerializeFromArchive(file, PDSER_BY_DOCUMENT, nullptr) &&
            font->IsFontReferenced(codes, page)) {
          pageHeader->AddRefSharingObjectTableID(header.GetObjectTableID());
          break;
        }
      }
      p += static_cast<int64_t>(record.Get_ObjectSize());
    }
    const long next = header.GetNextObjectTable();
    if (damaged || next == -1 || next <= offset) break;
    offset = next;
  }
  return true;
}

bool CPDDocument::MergeFontForConvert() {
  // The fonts of the open table, then those of the tables in the
  // sharing-object file.
  std::vector<unsigned long> ids;
  if (m_pOpenSharingTable != nullptr) {
    for (unsigned long i = 0; i < m_pOpenSharingTable->GetItemCount(); ++i) {
      tagPDObjectTableItem* item = m_pOpenSharingTable->GetItemAt(i);
      if (item->pObject != nullptr && item->pObject->GetObjectType() == kFontType) ids.push_back(item->dwObjectID);
    }
  }
  CollectStoredFontIDs(ids);
  // The ids are gathered first and merged afterwards, when the sharing file opened for the walk is
  // closed again.
  for (unsigned long id : ids) {
    if (!MergeFontByID(id)) return false;
  }
  return true;
}

bool CPDDocument::MergeFontByID(unsigned long id) {
  // UpdateSharedDataBlock comes here again for each block that arrives, so fonts already merged
  // are skipped.
  for (uint32_t f : m_mergedFonts) {
    if (f == id) return true;
  }
  // Only a result of 1 is remembered, so a font that could not be merged is tried again next time.
  // The return value is true in either case, and one such font does not stop the others.
  if (m_oRuntimeFont.FFMergeFont(id) == 1) m_mergedFonts.push_back(static_cast<uint32_t>(id));
  return true;
}
