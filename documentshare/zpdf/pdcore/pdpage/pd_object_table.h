// The container every stored object lives in: the objects of one object
// set, each known by id, written and read as one record (table header,
// then the object records).
//
// Header, current layout (23 bytes unless a newer writer added more, which
// are kept and written back): u8 header size, u32 object count, u32 table
// size (bytes after the header), u32 object set, u16 flag, u16 table id,
// u16 page number, i32 next-table offset. Early layout (16 bytes): u32
// count, u32 size, u8 set, u8 flag, u16 id, i32 next-table offset.
// Sharing tables (set 64) carry an id/offset index after the header; large
// tables (set 1024) one measured from the end of the index.
//
// Reading trusts nothing: the object count must fit the bytes the table
// size claims, objects are read within the table's bytes only, and a
// record no class reads is skipped by its stored size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDDocument;
class CPDWbPage;

struct tagPDObjectTable {
  uint8_t byHeaderSize;
  uint32_t dwObjectNumber;
  uint32_t dwTableSize;
  uint32_t dwObjectSet;
  uint16_t wFlag;
  uint16_t wTableID;
  uint16_t wPageNo;
  int32_t lNextObjectTable;
};

struct tagPDObjectTableItem {
  uint32_t dwObjectID;
  int32_t lOffset;  // of the object's record; -1 when unknown
  CPDIDObject* pObject;

  // A page read makes an item for each of its objects and a page dropped
  // frees them all: items take slots kept by each thread rather than a
  // heap allocation each (made and freed with new and delete as before).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* item) noexcept;
};

// Object sets.
enum : uint32_t {
  PDOBJSET_SHAREABLE = 1,
  PDOBJSET_SHAPE_DRAWING = 2,
  PDOBJSET_FONT = 3,
  PDOBJSET_SHAPE_GROUP = 4,
  PDOBJSET_SHAPE = 8,
  PDOBJSET_16 = 16,
  PDOBJSET_EMBEDDED = 32,
  PDOBJSET_SHARING = 64,
  PDOBJSET_ANNOTATION = 128,
  PDOBJSET_ANIMATION = 256,
  PDOBJSET_NOTES = 512,
  PDOBJSET_LARGE = 1024,
};

class CPDObjectTable : public CPDObject {
 public:
  static constexpr uint8_t kHeaderSize = 23;
  static constexpr uint8_t kEarlyHeaderSize = 16;

  CPDObjectTable();
  explicit CPDObjectTable(CPDDocument* doc) : CPDObjectTable() { m_pDocument = doc; }
  ~CPDObjectTable() override;
  CPDObjectTable(const CPDObjectTable&) = delete;
  CPDObjectTable& operator=(const CPDObjectTable&) = delete;

  void Draw(void* context, CPDWbPage* page) override;
  void Draw(CPDRendering& rendering, CPDWbPage* page) override;
  unsigned long GetSerializeSize() override;

  // Items. The table owns them and their objects.
  unsigned long GetItemCount() const { return m_items.size(); }
  tagPDObjectTableItem* GetItemAt(unsigned long index) const {
    return index < m_items.size() ? m_items[index] : nullptr;
  }
  bool AddItem(tagPDObjectTableItem* item);
  // Unlink without deleting.
  bool RemoveAt(unsigned long index);
  void RemoveAllItems() {
    m_items.clear();
    CPDIDObject::NoteRemoval();
  }
  // Deletes every item and its object.
  void ClearAllItems();
  // A new item for the object (its id, offset -1); null, deleting the
  // object, when the item cannot be made.
  tagPDObjectTableItem* AddObject(CPDIDObject* object);
  // The next object index: 1-based, after the items present at the first
  // call.
  long GetObjectIndex();
  // Null unless the id's table index is this table's id; found is set for
  // an item with exactly that id, also when it holds no object.
  CPDIDObject* GetObjectByID(unsigned long id, unsigned char* found) const;

  unsigned long GetObjectSet() const { return m_stru.dwObjectSet; }
  void SetObjectSet(unsigned long set) { m_stru.dwObjectSet = static_cast<uint32_t>(set); }
  unsigned short GetObjectTableID() const { return m_stru.wTableID; }
  void SetObjectTableID(unsigned short id) { m_stru.wTableID = id; }
  long GetNextObjectTable() const { return m_stru.lNextObjectTable; }
  void SetNextObjectTable(long offset) { m_stru.lNextObjectTable = static_cast<int32_t>(offset); }
  unsigned long GetObjectNumber() const { return m_stru.dwObjectNumber; }
  void SetObjectNumber(unsigned long n) { m_stru.dwObjectNumber = static_cast<uint32_t>(n); }
  unsigned long GetObjectTableSize() const { return m_stru.dwTableSize; }
  void SetObjectTableSize(unsigned long n) { m_stru.dwTableSize = static_cast<uint32_t>(n); }
  unsigned short GetFlag() const { return m_stru.wFlag; }
  void SetFlag(unsigned short flag) { m_stru.wFlag = flag; }
  unsigned short GetPageNo() const { return m_stru.wPageNo; }
  void SetPageNo(unsigned short no) { m_stru.wPageNo = no; }
  const tagPDObjectTable& GetPDObjectTableStru() const { return m_stru; }
  void SetPDObjectTableStru(const tagPDObjectTable& stru) { m_stru = stru; }
  CPDDocument* GetDocument() const { return m_pDocument; }
  void SetDocument(CPDDocument* doc) { m_pDocument = doc; }

  // True when the mode picks the early header for this table's document.
  bool IsEarlyForm(unsigned char mode, bool writing) const;

  // The header alone.
  bool SerializeTableToArchive(CPDArchive& ar, unsigned char mode);
  bool SerializeTableFromArchive(CPDArchive& ar, unsigned char mode);
  // A header alone in the layout of doc's version; extra bytes skipped.
  bool ReadTableFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode);

  // The whole record. Writing fails (leaving what it wrote) when an object
  // fails to write. Reading leaves the archive at the table's end.
  bool SerializeToArchive(CPDArchive& ar, unsigned char mode);
  bool SerializeFromArchive(CPDArchive& ar, CPDWbPage* page, unsigned char mode);

  // Large-object tables (set 1024; other sets write nothing and succeed).
  // The next-table offset is end - base, or -1 when last.
  bool SerializeLargeObjectToArchive(CPDArchive& ar, unsigned char mode, long base,
                                     unsigned char last);
  bool SerializeLargeObjectFromArchive(CPDArchive& ar, unsigned char mode);

  // u16 count, u16 table id, u32 id per item; nothing for an empty table.
  bool SerializeObjectIDToArchive(CPDArchive& ar);
  bool SerializeObjectIDFromArchive(CPDArchive& ar);

 private:
  // Length of the header as it will be written.
  unsigned long WrittenHeaderLength(bool early) const;
  bool WriteHeader(CPDArchive& ar, unsigned char mode, bool early);
  // The fields of one header; false when they are not all there or the
  // header size is below them.
  bool ReadHeader(CPDArchive& ar, CPDDoc& doc, bool early, bool keepExtra);
  // Reads one object record at the position; false only when the table
  // cannot go on (a record whose extent cannot be known).
  bool ReadOneObject(CPDArchive& ar, CPDWbPage* page, unsigned char mode);

  tagPDObjectTable m_stru;
  std::vector<tagPDObjectTableItem*> m_items;
  CPDDocument* m_pDocument = nullptr;
  long m_nObjectIndex = 0;
};
