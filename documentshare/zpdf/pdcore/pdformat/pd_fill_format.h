// Fill formats: how the inside of a shape is painted. One fixed record
// (fill type + payload) that callers copy and compare whole; the kind
// objects own no data, each reads and writes the payload of its kind in
// its format's record. Payload offsets are those the kinds document below;
// stored, the fields follow each other without gaps.
//
// Current form: header (4-byte size field), the fill type, then the kind's
// payload as a nested record (type 0, id 0). Early form: header (1-byte
// size field), the fill type, the payload with no header; the two XML
// kinds store nothing more there.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

// One stop of an XML gradient. Stored as red, blue, green, transparency,
// position.
struct tagPDGradientStop {
  tagPDColor color;
  unsigned char transparency;
  unsigned char position;  // percent
  bool operator==(const tagPDGradientStop& o) const {
    return color.red == o.color.red && color.green == o.color.green && color.blue == o.color.blue &&
           transparency == o.transparency && position == o.position;
  }
};
using PDGradientStopList = std::vector<tagPDGradientStop>;

struct tagPDFillFormat {
  static constexpr size_t kPayloadSize = 52;
  // Payload offset of the XML gradient's stop count (u16).
  static constexpr size_t kStopCountAt = 44;

  unsigned char fillType = 0;  // 0 no fill
  unsigned char payload[kPayloadSize] = {};
  // The XML gradient's stops, shared by every copy of the record.
  std::shared_ptr<const PDGradientStopList> stops;

  // Little-endian fields of the payload.
  uint32_t Get(size_t at, size_t width) const {
    uint32_t v = 0;
    for (size_t i = width; i-- > 0;) v = v << 8 | payload[at + i];
    return v;
  }
  void Set(size_t at, size_t width, uint32_t v) {
    for (size_t i = 0; i < width; ++i, v >>= 8) payload[at + i] = static_cast<unsigned char>(v);
  }
  tagPDColor GetColor(size_t at) const { return {payload[at], payload[at + 1], payload[at + 2]}; }
  void SetColor(size_t at, const tagPDColor& c) {
    payload[at] = c.red;
    payload[at + 1] = c.green;
    payload[at + 2] = c.blue;
  }
};

class CPDFillFormat;

// Base of the kind objects: reads and writes its format's payload.
class CPDFill : public CPDIDObject {
 public:
  CPDFill(CPDFillFormat& format, unsigned char type) : m_pFormat(&format), m_byType(type) {}

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool IntializeIDObject(CPDDocument& doc) override {
    m_pDocument = &doc;
    return true;
  }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // The XML kinds keep these: they store nothing in the early form.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  // The payload of the kind, no header.
  virtual bool ReadCoreData_Early(CPDArchive& ar);
  virtual bool WriteCoreData_Early(CPDArchive& ar);

  unsigned char GetFillType() const { return m_byType; }
  // Size field width of the nested record.
  unsigned char NestedSizeWidth() const { return m_byType >= 13 ? 4 : 1; }

 protected:
  tagPDFillFormat& Record();
  virtual bool HasEarlyPayload() const { return true; }

  CPDFillFormat* m_pFormat;
  unsigned char m_byType;
};

// The kinds whose payload is a fixed list of fields.
#define PD_FIXED_FILL(Name, code)                                   \
  class Name : public CPDFill {                                     \
   public:                                                          \
    static constexpr unsigned char kType = code;                    \
    explicit Name(CPDFillFormat& format) : CPDFill(format, code) {} \
  };
PD_FIXED_FILL(CPDColorFill, 1)       // colour 0, transparency 3
PD_FIXED_FILL(CPDPatternFill, 2)     // pattern 0, colours 1 and 4
PD_FIXED_FILL(CPDTextureFill, 4)     // bitmap id 0
PD_FIXED_FILL(CPDPictureFill, 6)     // bitmap id 0
PD_FIXED_FILL(CPDHatchFill, 7)       // style 0, colours 1 and 4, byte 7, i32 8, 12, 16
PD_FIXED_FILL(CPDGradientFillEx, 9)  // bytes 0..12, four i32 from 16
PD_FIXED_FILL(CPDTextureFillEx, 10)  // bitmap id 0, colour 4, transparency 7, flag 8
PD_FIXED_FILL(CPDPatternFillEx, 11)  // pattern 0, colours 1 and 4, transparency 7, flag 8
PD_FIXED_FILL(CPDPictureFillEx, 12)  // see the run table in the source
#undef PD_FIXED_FILL

// Classic gradient: mode 0, style 1, variant 2; mode 1 colour 3 and shade
// degree 6, mode 2 colours 3 and 6, mode 3 preset code 3.
class CPDGradient : public CPDFill {
 public:
  static constexpr unsigned char kType = 3;
  explicit CPDGradient(CPDFillFormat& format) : CPDFill(format, kType) {}
  bool ReadCoreData_Early(CPDArchive& ar) override;
  bool WriteCoreData_Early(CPDArchive& ar) override;
};

// XML gradient: bytes 0..4 (4 rotate with shape), tile rectangle 8; path
// kind (byte 1) 17: angle 24, scaled flag 28; other path kinds: fill-to
// rectangle 24, path code 40; stop count 44 and the record's stop list.
class CPDXMLGradFill : public CPDFill {
 public:
  static constexpr unsigned char kType = 13;
  static constexpr unsigned char kLinear = 17;
  static constexpr unsigned long kStoredStopSize = 5;
  explicit CPDXMLGradFill(CPDFillFormat& format) : CPDFill(format, kType) {}
  // Releases the format's stops.
  ~CPDXMLGradFill() override;
  // Fails, keeping the record as it was, when the stop count claims more
  // stops than the record holds.
  bool ReadCoreData_Early(CPDArchive& ar) override;
  bool WriteCoreData_Early(CPDArchive& ar) override;

 protected:
  bool HasEarlyPayload() const override { return false; }
};

// XML picture: bytes 0, 1, bitmap id 4, bytes 8..19 (19 fill mode); mode
// 1: insets 20; other modes: tile bytes 20, two i32 24; effect kind 32
// with its value at 36 (kind 3: u32, kind 4: two colours); run-time words
// 44 and 48, never stored. The current form adds the effect when its kind
// is set, or when the record was read with one.
class CPDXMLPicFill : public CPDFill {
 public:
  static constexpr unsigned char kType = 14;
  static constexpr size_t kStartTimeAt = 44;
  explicit CPDXMLPicFill(CPDFillFormat& format) : CPDFill(format, kType) {}
  using CPDFill::Do_Read;
  using CPDFill::Do_Write;
  // The current form adds the effect tail, read while bytes are left.
  bool Do_Read(CPDArchive& ar, unsigned long size) override;
  bool Do_Write(CPDArchive& ar) override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool ReadCoreData_Early(CPDArchive& ar) override;
  bool WriteCoreData_Early(CPDArchive& ar) override;

 protected:
  bool HasEarlyPayload() const override { return false; }

 private:
  // Written back as read, so bytes kept after it stay where they were.
  bool m_bReadEffect = false;
};

class CPDFillFormat : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 82;

  CPDFillFormat() { SetObjectType(kType); }
  ~CPDFillFormat() override;
  CPDFillFormat(const CPDFillFormat&) = delete;
  CPDFillFormat& operator=(const CPDFillFormat&) = delete;

  // Replaces the kind object by a new one of the type (attached to the
  // format's document); null for a code without one (0, 5, 8, above 14).
  CPDFill* CreateFillObject(unsigned char type);
  CPDFill* GetFillObject() const { return m_pFill.get(); }

  void SetPDFillFormatStru(const tagPDFillFormat& record) { m_rec = record; }
  tagPDFillFormat& GetPDFillFormatStru() { return m_rec; }
  const tagPDFillFormat& GetPDFillFormatStru() const { return m_rec; }

  // Same document, copied record (stops shared), no kind object.
  std::unique_ptr<CPDFillFormat> Clone() const;

  // Same type and every record field; stops by identity.
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override { return 68; }

  PD_DECLARE_RECORD_IO

 private:
  CPDFill* FillForWrite();

  tagPDFillFormat m_rec;
  std::unique_ptr<CPDFill> m_pFill;
};
