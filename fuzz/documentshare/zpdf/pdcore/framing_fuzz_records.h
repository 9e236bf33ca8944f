// Record classes the framing fuzz target and its seed tool share: a flat
// record (tests' raw-body record), a container of nested records and a
// record whose body is typed variants.
#pragma once

#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_record.h"

namespace pdfuzz {

constexpr unsigned short kContainerType = 80;
constexpr unsigned short kVariantType = 81;

// Reads the record at the position with the class its type asks for;
// writes it back into out when it read. False when it did not read.
bool ReadOne(CPDArchive& ar, CPDDocument& doc, unsigned char mode, CPDArchive* out, int depth);

class Container : public CPDIDObject {
 public:
  using CPDIDObject::CPDIDObject;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  int depth = 0;
  CPDMemArchive children;  // what the children wrote back

  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) override {
    if (depth > 8) return false;
    while (ar.GetReadableSize() > 0) {
      const long before = ar.Tell();
      ReadOne(ar, *GetPDDocument(), PDSER_CURRENT, &children, depth + 1);
      if (ar.Tell() <= before) return false;  // no progress: give up on the body
    }
    return true;
  }
  bool Do_Write(CPDArchive& ar, CPDDoc&) override {
    SeekObjectHeader(ar, 4);
    if (children.GetArchiveSize() > 0) {
      ar.Write(children.GetBuffer(), static_cast<unsigned long>(children.GetArchiveSize()));
    }
    return true;
  }
};

class VariantRecord : public CPDIDObject {
 public:
  using CPDIDObject::CPDIDObject;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) override {
    tagPDColor back{}, fore{};
    ar.ReadBackandForeColor(back, fore, GetObjectFlag());
    while (ar.GetReadableSize() > 0 && !ar.HasReadError()) {
      tagPDVariantEx v;
      PDVariantInit(&v);
      ar >> v;
      PDVariantClear(&v);
    }
    return true;
  }
};

inline bool ReadOne(CPDArchive& ar, CPDDocument& doc, unsigned char mode, CPDArchive* out,
                    int depth) {
  const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(ar, doc, mode);
  if (type == kContainerType && mode != PDSER_EARLY) {
    Container c(&doc);
    c.depth = depth;
    const bool ok = c.SerializeFromArchive(ar, mode, nullptr);
    if (ok && out != nullptr) c.SerializeToArchive(*out, mode);
    return ok;
  }
  if (type == kVariantType) {
    VariantRecord v(&doc);
    return v.SerializeFromArchive(ar, mode, nullptr);
  }
  if (type % 2 == 0) {
    PDTestRecord r(&doc);
    r.readCount = type % 3 == 0 ? 2 : -1;  // some readers leave a tail
    const bool ok = r.SerializeFromArchive(ar, mode, nullptr);
    if (ok && out != nullptr) r.SerializeToArchive(*out, mode);
    return ok;
  }
  CPDUnknownObject u(&doc);
  const bool ok = u.SerializeFromArchive(ar, mode, nullptr);
  if (ok && out != nullptr) u.SerializeToArchive(*out, mode);
  return ok;
}

}  // namespace pdfuzz
