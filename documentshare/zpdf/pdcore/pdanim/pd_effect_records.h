// The two sub-records of an effect's record and their stored faces: the
// effect parameters, carried unchanged, and the effect information (after
// effect, shape included, paragraph build level, dim colour, text build
// unit and delay). Each face reads and writes its owner's record in place,
// like the timing's.
//
// Parameters body, 16 bytes: u8, i16, u16, seven u8, u32. Information
// body, 18 bytes: u8 after effect, u8 shape included, u8 reserved, u8
// paragraph level, dim colour (r, g, b), two reserved bytes, u32 reserved,
// u8 iterate type, u32 iterate delay. Early form: the body alone; current
// form: a header with a one-byte size field (type 0, id 0), then the body.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagPDEffectParameters {
  uint8_t byValue = 0;
  int16_t sValue = 0;
  uint16_t wValue = 0;
  uint8_t aBytes[7] = {};
  uint32_t dwValue = 0;

  static constexpr unsigned long kStoredSize = 16;
};

struct tagPDEffectInformation {
  uint8_t afterEffect = 0;     // 1 dim, 2 hide at the end, 3 hide at the next step
  uint8_t shapeIncluded = 0;   // the shape takes part with its text
  uint8_t reserved1 = 0;
  uint8_t paragraphLevel = 0;  // 0 the text as one object, 1 to 6 paragraph by paragraph
  tagPDColor dimColor{};
  uint8_t reserved2[2] = {};
  uint32_t reserved3 = 0;
  uint8_t iterateType = 0;     // 0 all at once, 1 by letter, 2 by word
  uint32_t iterateDelay = 0;   // hundredths of one iteration between two units

  static constexpr unsigned long kStoredSize = 18;
};

// The stored face of one sub-record; Body gives its size and byte layout.
template <class Record, class Body>
class CPDEffectSubRecord : public CPDIDObject {
 public:
  explicit CPDEffectSubRecord(Record& record) : m_rec(record) {
    SetObjectType(0);
    SetObjectID(0);
  }
  CPDEffectSubRecord(const CPDEffectSubRecord&) = delete;
  CPDEffectSubRecord& operator=(const CPDEffectSubRecord&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool IntializeIDObject(CPDDocument& doc) override {
    m_pDocument = &doc;
    return true;
  }
  // The body whatever the header's size says; a body that is not all there
  // leaves the record as it was.
  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) override { return Read(ar); }
  bool Do_Write(CPDArchive& ar, CPDDoc&) override {
    SeekObjectHeader(ar, 1);
    Body::Write(ar, m_rec);
    return true;
  }
  bool Do_Read_Early(CPDArchive& ar) override { return Read(ar); }
  bool Do_Write_Early(CPDArchive& ar) override {
    Body::Write(ar, m_rec);
    return true;
  }

 private:
  bool Read(CPDArchive& ar) {
    unsigned char b[Record::kStoredSize];
    if (!ar.ReadExact(b, sizeof b)) return false;
    Body::Parse(b, m_rec);
    return true;
  }
  Record& m_rec;
};

struct PDEffectParametersBody {
  static void Parse(const unsigned char* b, tagPDEffectParameters& r);
  static void Write(CPDArchive& ar, const tagPDEffectParameters& r);
};
struct PDEffectInformationBody {
  static void Parse(const unsigned char* b, tagPDEffectInformation& r);
  static void Write(CPDArchive& ar, const tagPDEffectInformation& r);
};

using CPDEffectParameters = CPDEffectSubRecord<tagPDEffectParameters, PDEffectParametersBody>;
using CPDEffectInformation = CPDEffectSubRecord<tagPDEffectInformation, PDEffectInformationBody>;
