#include "documentshare/recordzpdf/pd_shape_general_standin.h"

#include <new>

uint32_t CPDShapeGeneral::s_dwGeneralShapeObjectIndex = 0;

CPDShapeGeneral::~CPDShapeGeneral() {
  for (CPDObjectTable* t : m_tables) delete t;  // with their objects
}

CPDObjectTable* CPDShapeGeneral::NewDrawingObjectTable() {
  auto* table = new (std::nothrow) CPDObjectTable(GetPDDocument());
  if (table == nullptr) return nullptr;
  table->SetObjectSet(PDOBJSET_SHAPE_DRAWING);
  m_tables.push_back(table);
  return table;
}

unsigned long CPDShapeGeneral::GetDrawingObjectID() {
  // The counter is kept out of the table bits; index 0 is never handed out.
  s_dwGeneralShapeObjectIndex = (s_dwGeneralShapeObjectIndex + 1) & 0x3FFFF;
  if (s_dwGeneralShapeObjectIndex == 0) s_dwGeneralShapeObjectIndex = 1;
  const unsigned long table = m_tables.empty() ? 0 : m_tables.size() - 1;
  return (table << 18) | s_dwGeneralShapeObjectIndex;
}

unsigned long CPDShapeGeneral::AddDrawingObject(CPDIDObject* object) {
  if (object == nullptr) return 0;
  CPDObjectTable* table = m_tables.empty() ? nullptr : m_tables.back();
  if (table == nullptr || table->GetObjectTableSize() + object->GetSerializeSize() > kMaxTableBytes) {
    table = NewDrawingObjectTable();
    if (table == nullptr) return 0;
  }
  auto* item = new (std::nothrow) tagPDObjectTableItem;
  if (item == nullptr) return 0;
  const unsigned long id = GetDrawingObjectID();
  object->SetObjectID(id);
  *item = tagPDObjectTableItem{static_cast<uint32_t>(id), -1, object};
  table->AddItem(item);
  table->SetObjectNumber(table->GetObjectNumber() + 1);
  table->SetObjectTableSize(table->GetObjectTableSize() + object->GetSerializeSize());
  return id;
}

CPDIDObject* CPDShapeGeneral::GetDrawingObjectByID(unsigned long id) const {
  CPDObjectTable* table = GetDrawingObjectTableAt(static_cast<unsigned short>(id >> 18));
  if (table == nullptr) return nullptr;
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
    tagPDObjectTableItem* item = table->GetItemAt(i);
    if (item != nullptr && item->dwObjectID == id) return item->pObject;
  }
  return nullptr;
}
