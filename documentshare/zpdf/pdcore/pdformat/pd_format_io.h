// Reading and writing aids shared by the shape formats and text records.
//
// CPDPartRecord<T> serves the small parts that serialise a piece of their
// owner's record (arrowheads, dashes, text animation, ruler levels, tab
// stops, text runs): in the current form a complete record of its own
// (type 0, id 0, a 1-byte size field, then the core), in the early form
// the core alone, with no header. T supplies ReadCoreData_Early and
// WriteCoreData_Early.
#pragma once

#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"

class CPDDocument;

// The four record operations a record class replaces.
#define PD_DECLARE_RECORD_IO                                                                  \
  using CPDIDObject::Do_Read;                                                                 \
  using CPDIDObject::Do_Write;                                                                \
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override; \
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;                                        \
  bool Do_Read_Early(CPDArchive& ar) override;                                                \
  bool Do_Write_Early(CPDArchive& ar) override;

namespace pdformat {

// Bytes left to read in the record being read (the read limit is its end).
inline unsigned long Left(CPDArchive& ar) {
  const long n = ar.GetReadableSize();
  return n > 0 ? static_cast<unsigned long>(n) : 0;
}

// Reads / writes a run of raw bytes kept as they are stored.
inline bool ReadBytes(CPDArchive& ar, unsigned char* to, unsigned long n) { return ar.ReadExact(to, n); }
inline void WriteBytes(CPDArchive& ar, const unsigned char* from, unsigned long n) {
  if (n > 0) ar.Write(from, n);
}

inline void WriteColor(CPDArchive& ar, const tagPDColor& c) { ar << c.red << c.green << c.blue; }
inline void ReadColor(CPDArchive& ar, tagPDColor& c) { ar >> c.red >> c.green >> c.blue; }

}  // namespace pdformat

template <class T>
class CPDPartRecord : public CPDIDObject {
 public:
  CPDPartRecord() = default;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  bool IntializeIDObject(CPDDocument& doc) override {
    m_pDocument = &doc;
    return true;
  }
  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) override { return ReadCore(ar); }
  bool Do_Write(CPDArchive& ar, CPDDoc&) override {
    SeekObjectHeader(ar, 1);
    return Self().WriteCoreData_Early(ar);
  }
  bool Do_Read_Early(CPDArchive& ar) override { return ReadCore(ar); }
  bool Do_Write_Early(CPDArchive& ar) override { return Self().WriteCoreData_Early(ar); }

  // Attached to doc first when it has no document yet.
  bool WriteNested(CPDArchive& ar, CPDDocument* doc) {
    if (GetPDDocument() == nullptr) SetPDDocument(doc);
    return SerializeToArchive(ar, PDSER_CURRENT);
  }

 private:
  // A core cut short fails and leaves the record as it was.
  bool ReadCore(CPDArchive& ar) {
    CPDReadErrorScope scope(ar);
    return Self().ReadCoreData_Early(ar) && !scope.Failed();
  }
  T& Self() { return static_cast<T&>(*this); }
};
