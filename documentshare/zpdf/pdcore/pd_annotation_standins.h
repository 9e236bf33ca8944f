// Stand-ins for the annotation records until they are written: an
// annotation knows the node id of the participant who made it and keeps
// its record body as read. The line (type 64) is the only kind made by
// the factory here (PDAnnotRegisterStandins); the pointer (type 72) is
// made by whoever places it.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"

class CPDAnnotation : public CPDIDObject {
 public:
  explicit CPDAnnotation(unsigned short type) { SetObjectType(type); }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  unsigned long GetSerializeSize() override { return 8 + m_body.size(); }

  unsigned long GetNodeID() const { return m_dwNodeID; }
  void SetNodeID(unsigned long id) { m_dwNodeID = static_cast<uint32_t>(id); }
  std::vector<unsigned char>& Body() { return m_body; }

 private:
  uint32_t m_dwNodeID = 0;
  std::vector<unsigned char> m_body;
};

class CPDAnnotLine : public CPDAnnotation {
 public:
  static constexpr unsigned short kType = 64;
  CPDAnnotLine() : CPDAnnotation(kType) {}
};

class CPDPointer : public CPDAnnotation {
 public:
  static constexpr unsigned short kType = 72;
  CPDPointer() : CPDAnnotation(kType) {}
};

// The creator's node id of an annotation; 0 for null or another object.
inline unsigned long PDAnnotationNodeID(const CPDIDObject* object) {
  const auto* a = dynamic_cast<const CPDAnnotation*>(object);
  return a != nullptr ? a->GetNodeID() : 0;
}

inline bool PDIsPointer(const CPDObject* object) {
  const auto* o = dynamic_cast<const CPDIDObject*>(object);
  return o != nullptr && o->GetObjectType() == CPDPointer::kType;
}

// Registers the line stand-in with the object factory.
void PDAnnotRegisterStandins();
