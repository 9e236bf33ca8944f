// General shapes (shape type 0): recorded drawing objects in tables of the
// shape's own, drawn in table and item order by the graphics-record
// renderer, scaled to the shape's current frame.
//
// Body, after the base record: table count (u16), then that many object
// tables (mode 2 early, 3 current). Drawing-object ids carry the table's
// index in bits 18 and up and a process-wide object index in bits 0-17.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"

class CPDObjectTable;

struct tagPDShapeGeneral {
  uint16_t tableCount;
};

class CPDShapeGeneral : public CPDShape {
 public:
  // A table takes objects while its recorded size and theirs stay within.
  static constexpr unsigned long kTableLimit = 0x8000;
  static constexpr uint32_t kObjectIndexMask = 0x3FFFF;

  CPDShapeGeneral();
  ~CPDShapeGeneral() override;

  unsigned short GetDrawingObjectTableCount() const { return static_cast<unsigned short>(m_tables.size()); }
  CPDObjectTable* GetDrawingObjectTableAt(unsigned short index) const;
  bool AddDrawingObjectTable(CPDObjectTable* table);
  CPDObjectTable* NewDrawingObjectTable();
  unsigned long GetDrawingObjectID();
  // The object's new id, 0 when it cannot be placed (the caller keeps it).
  unsigned long AddDrawingObject(CPDIDObject* object);
  CPDIDObject* GetDrawingObjectByID(unsigned long id) const;
  bool DeleteDrawingObjectByID(unsigned long id);
  bool ClearAllDrawingObjectTables();
  bool IsGeneralFromEMF() const { return (GetShapeFlag() & kFlagFromMetafile) != 0; }
  void SetPDShapeGeneralStru(const tagPDShapeGeneral& rec) { m_general = rec; }
  tagPDShapeGeneral& GetPDShapeGeneralStru() { return m_general; }

  // A general shape is never dimmed.
  void Dim(tagPDColor) override {}
  void UnDim() override {}
  unsigned long GetSerializeSize() override;
  bool Draw(void* context, tagPDPoint placement, CPDWbPage* page) override;
  // Turned by other than whole turns: the ordinary drawing inside a
  // graphics state turned about the frame's centre.
  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override;
  virtual void DrawXP(void* context, int16_t angle, tagPDAnimObject* anim, CPDWbPage* page);

  // The process-wide object index (for tests).
  static uint32_t GetObjectIndexCounter() { return s_dwGeneralShapeObjectIndex; }
  static void SetObjectIndexCounterForTesting(uint32_t value) { s_dwGeneralShapeObjectIndex = value; }

 protected:
  bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) override;
  void WriteKindData(CPDArchive& ar, bool current) override;

 private:
  static inline uint32_t s_dwGeneralShapeObjectIndex = 0;
  std::vector<std::unique_ptr<CPDObjectTable>> m_tables;
  tagPDShapeGeneral m_general{};
};
