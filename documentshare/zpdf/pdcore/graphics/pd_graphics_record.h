// What every graphics record shares: the identified records (matrix,
// region, bitmap, vector and their kin) are written only in the current
// document form, with a header whose size field is as wide as the record's
// size estimate needs, and are read from the body the framing hands them.
// In the early form they store and read nothing (the base class's early
// operations). Sub-records have no header and are stored inline in their
// owner's body.
//
// Readers refuse (return false, so the framing drops the record and goes on
// at the next one) a body whose counts cannot fit in the bytes left, or
// whose values are not all there. Writers store what their readers read
// back: a part the record does not hold is written as absent.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

namespace pdgraphics {

// Width in bytes of the header's size field for a size estimate.
inline unsigned char SizeFieldWidth(unsigned long long estimate) {
  if (estimate < 0xFFull) return 1;
  if (estimate < 0xFFFFull) return 2;
  if (estimate < 0xFFFFFFull) return 3;
  return 4;
}

// Room for the largest current-form header: header size, flags, 16-bit
// type, 4-byte size, 4-byte id.
constexpr unsigned long kHeaderRoom = 12;

// Byte count of the bytes an object kept from its last read (written back
// after its body), 0 for none.
unsigned long KeptByteCount(const CPDObject& obj, CPDDoc* doc);

}  // namespace pdgraphics

// An identified graphics record. T supplies ReadBody(ar, doc) (after its
// own Cleanup) and WriteBody(ar, doc).
template <class T>
class CPDGraphicsRecord : public CPDIDObject {
 public:
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long, CPDWbPage*) override {
    return Self().ReadBody(ar, doc);
  }
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override {
    SeekObjectHeader(ar, GetBytesUsedByObjectSize());
    return Self().WriteBody(ar, doc);
  }
  // With a throw-away document.
  bool Do_Write(CPDArchive& ar) override {
    CPDDoc scratch(nullptr);
    return Do_Write(ar, scratch);
  }

  // The size field's width from the estimate; bytes kept from a read
  // (extra header bytes, an unread tail) are written back too, so they
  // count.
  unsigned char GetBytesUsedByObjectSize() {
    unsigned long long e = GetSerializeSize();
    e += pdgraphics::KeptByteCount(*this, m_pDocument);
    e += pdgraphics::KeptByteCount(m_oHeader, m_pDocument);
    return pdgraphics::SizeFieldWidth(e);
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
};

// A sub-record of one byte that stores nothing; no record holds one.
class CPDObjectFlag : public CPDObject {
 public:
  CPDObjectFlag() = default;
  unsigned long GetSerializeSize() override { return 0; }
  bool SerializeFromArchive(CPDArchive&, CPDDoc&) { return true; }
  bool SerializeToArchive(CPDArchive&, CPDDoc&) { return true; }
  unsigned char GetFlag() const { return m_byFlag; }
  void SetFlag(unsigned char flag) { m_byFlag = flag; }

 private:
  unsigned char m_byFlag = 0;
};

// Registers the graphics records with the object factory: the resources
// (brush, pen, vector, region, bitmap, matrix) and the drawing records.
void RegisterGraphicsRecords();
