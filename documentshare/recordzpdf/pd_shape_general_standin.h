// Stand-in for the general shape, until the shape classes are written: the
// drawing-object tables a picture import fills and the lookups its callers
// and tests read. Replace with the real shape (and drop this file) when it
// lands; the import uses nothing beyond what is declared here.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_object_table.h"

class CPDShapeGeneral : public CPDIDObject {
 public:
  // Object tables stop growing past this many bytes of objects.
  static constexpr unsigned long kMaxTableBytes = 0x8000;

  CPDShapeGeneral() = default;
  ~CPDShapeGeneral() override;
  CPDShapeGeneral(const CPDShapeGeneral&) = delete;
  CPDShapeGeneral& operator=(const CPDShapeGeneral&) = delete;

  unsigned short GetDrawingObjectTableCount() const {
    return static_cast<unsigned short>(m_tables.size());
  }
  CPDObjectTable* GetDrawingObjectTableAt(unsigned short index) const {
    return index < m_tables.size() ? m_tables[index] : nullptr;
  }
  // A new table of drawing objects (set 2) at the end of the list.
  CPDObjectTable* NewDrawingObjectTable();
  // Table index (of the last table) from bit 18, then a process-wide
  // object counter kept to its 18 bits.
  unsigned long GetDrawingObjectID();
  // Appends the object to the last table (a new one when there is none or
  // the object would take it past kMaxTableBytes) and gives it its id; 0,
  // the object staying with the caller, when it cannot be filed.
  unsigned long AddDrawingObject(CPDIDObject* object);
  CPDIDObject* GetDrawingObjectByID(unsigned long id) const;

 private:
  std::vector<CPDObjectTable*> m_tables;
  static uint32_t s_dwGeneralShapeObjectIndex;
};
