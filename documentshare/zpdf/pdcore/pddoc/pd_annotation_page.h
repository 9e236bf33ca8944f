// The annotation layer of one page: every participant's marks (annotation
// objects, types 64 to 71) in a chain of object tables of set 128, and
// their pointers (type 72) in a list of their own.
//
// Ids: (table index << 18) | sequence. The sequence comes from a
// process-wide counter and stays within the low 18 bits (it wraps there);
// the table index stays below the global and large-object bits, so a layer
// holds at most kMaxTables tables. Lookups search every table, so deleting
// an earlier table strands no later mark.
//
// Marks read from a peer's PDU are bound to the sender: they take the
// sender's node id whatever their bytes say, must carry an id, and an id
// already held by the layer is refused. Nothing a sender writes can name,
// replace or erase another participant's marks.
//
// Stored forms, little-endian:
//   plain chain: object tables of set 128 back to back; every table but the
//     last has a next-table offset other than -1, the last -1;
//   enciphered chain: the same headers, each counting its enciphered
//     wrappers (type 253), its table size the wrappers' byte length;
//   pointer section: i32 count, then per pointer its record (or an
//     enciphered wrapper of it) and u32 node id.
// Readers bound every count by the bytes left and stop, failing, at the
// archive's end or at a table that fails to read.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_annotation_kinds.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"

class CPDDocument;

class CPDAnnotationPage : public CPDObject {
 public:
  static constexpr uint32_t kSequenceBits = 18;
  static constexpr uint32_t kSequenceMask = (1u << kSequenceBits) - 1;
  // Table indexes fit bits 18 to 29: bits 30 and 31 mark global and large
  // objects.
  static constexpr unsigned long kMaxTables = 1ul << 12;
  // A table is full once its size and the next record pass this.
  static constexpr unsigned long kMaxTableSize = 0x7FFF;
  // The notification that a mark or pointer was erased.
  static constexpr unsigned long kNotifyObjectDeleted = 10012;
  // No sender: the bytes are the layer's own (a stored document).
  static constexpr unsigned long kNoSender = 0;

  CPDAnnotationPage(CPDDocument* doc, unsigned long pageNo);
  ~CPDAnnotationPage() override;
  CPDAnnotationPage(const CPDAnnotationPage&) = delete;
  CPDAnnotationPage& operator=(const CPDAnnotationPage&) = delete;

  unsigned long GetPageNo() const { return m_dwPageNo; }
  CPDDocument* GetPDDocument() const { return m_pDocument; }
  void SetPDDocument(CPDDocument* doc) {
    if (doc != nullptr) m_pDocument = doc;
  }

  // Tables.
  unsigned short GetAnnotationTableCount() const { return static_cast<unsigned short>(m_tables.size()); }
  CPDObjectTable* GetAnnotationTableAt(unsigned short index) const {
    return index < m_tables.size() ? m_tables[index] : nullptr;
  }
  bool IsBlankPage() const { return m_tables.empty(); }
  // Takes the table; refuses null, a table already held and a table
  // beyond kMaxTables.
  bool AddAnnotationTable(CPDObjectTable* table);
  CPDObjectTable* GetCurrentAnnotationTable() const;
  bool ClearAllAnnotationTable();
  // Marks in every table.
  unsigned long GetAnnotationObjectCount() const;

  // Annotations. Adding takes the object and answers its id; 0 refuses,
  // leaving the object with the caller. A local mark without id gets a new
  // one; a mark with an id keeps it unless the layer already holds that
  // id; a remote mark without id is refused.
  unsigned long AddAnnotationObject(CPDIDObject* object);
  unsigned long GetAnnotationObjectID();
  // In whichever table holds the id.
  CPDIDObject* GetAnnotationObjectByID(unsigned long id, unsigned long node) const;
  bool DeleteAnnotationObjectByID(unsigned long id, unsigned long node);
  CPDIDObject* FindObjectFromPoint(long x, long y) const;
  // Removes the local user's marks (undoable), one notification each;
  // false without a document.
  bool ClearMyAnnotationTable();
  // The panelists' marks are kept: changes nothing; whether the layer has a
  // document and the viewer application exists.
  bool ClearPannelistAnnotationTable() const;

  // Pointers. A local pointer without id gets a new one; a remote pointer
  // must carry an id no pointer of the layer holds. 0 refuses.
  unsigned long AddPointerObject(CPDIDObject* pointer);
  unsigned long GetPointerObjectID();
  CPDIDObject* GetPointerObjectByID(unsigned long id, unsigned long node) const;
  bool DeletePointerObjectByID(unsigned long id, unsigned long node);
  bool DeletePointerByNodeID(unsigned long node);
  bool DeleteLocalPointer(unsigned long node);
  bool DeleteAllPointers();
  unsigned short GetPointerObjectCount() const { return static_cast<unsigned short>(m_pointers.size()); }

  // kind 0: a pointer of node; 1: any pointer (with any); 2: any table
  // (with any); 3: a mark of node.
  bool IsExistAnnotation(bool any, unsigned char kind, unsigned long node) const;

  void Draw(void* context, CPDWbPage* page) override;
  void Draw(CPDRendering& rendering, CPDWbPage* page) override { CPDObject::Draw(rendering, page); }
  void Draw(void* context, bool withPointers);
  void DrawPointers(void* context);

  // Plain chain. Reading appends the tables read; with a sender every
  // mark is bound to it and checked as a remote mark. False without a
  // document, on a failed write, and on any read fault (the tables read
  // before the fault stay).
  bool SerializeToArchive(CPDArchive& ar, unsigned char mode);
  bool SerializeFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender = kNoSender);
  // Enciphered chain. A write that fails leaves the archive as it was.
  bool EncryptToArchive(CPDArchive& ar, unsigned char mode);
  bool DecryptFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender = kNoSender);
  // Pointer section.
  bool SerializePointersToArchive(CPDArchive& ar, unsigned char mode);
  bool SerializePointersFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender = kNoSender);
  bool EncryptPointersToArchive(CPDArchive& ar, unsigned char mode);
  bool DecryptPointersFromArchive(CPDArchive& ar, unsigned char mode, unsigned long sender = kNoSender);

  static void ResetCountersForTesting() {
    s_dwAnnotationObjectIndex = 0;
    s_dwPointerObjectIndex = 0;
  }

  static uint32_t s_dwAnnotationObjectIndex;
  static uint32_t s_dwPointerObjectIndex;

 private:
  bool IsLocal(unsigned long node) const;
  bool HoldsAnnotationID(unsigned long id) const;
  bool HoldsPointerID(unsigned long id) const;
  // Binds a table read from a sender: every mark takes the sender's node;
  // marks without id, with an id held elsewhere, or of another kind go.
  void BindToSender(CPDObjectTable& table, unsigned long sender);
  // Sets the next-table offsets for a chain written from base on.
  bool SetNextOffsets(long base, unsigned char mode);
  bool WriteChain(CPDArchive& ar, unsigned char mode, bool enciphered);
  bool ReadChain(CPDArchive& ar, unsigned char mode, unsigned long sender, bool enciphered);
  bool ReadPointers(CPDArchive& ar, unsigned char mode, unsigned long sender, bool enciphered);
  void RemoveTableAt(size_t index);
  void ErasePointerAt(size_t index, bool notify);

  CPDDocument* m_pDocument;
  unsigned long m_dwPageNo;
  std::vector<CPDObjectTable*> m_tables;
  std::vector<CPDIDObject*> m_pointers;
  int m_nCurrentTable = -1;
};
