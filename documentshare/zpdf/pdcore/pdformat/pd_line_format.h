// Line formats: how a shape's outline is stroked. One fixed record plus
// three optional parts owned by the format: the classic arrowheads, the
// extended arrowheads (line style 6) and the custom dash (dash style 9).
//
// Core, both forms: fill kind, dash style, line style, width (u16), then
// fill kind 2: pattern and two colours (7 bytes), fill kind 1: colour and
// transparency (4 bytes). Then the arrowhead flag, the selected arrowhead
// and the dash (nested records in the current form, bare payloads in the
// early form) and, current form only, two u16 values. Readers stop where
// an older writer's record ends; writers end the record at a part the
// record selects but the format lacks, so what they write reads back.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"

struct tagPDStrokeLineFormat {
  unsigned char fillKind;  // 1 solid colour, 2 pattern
  unsigned char dashStyle;  // 9 custom dash
  unsigned char lineStyle;  // 6 extended arrowheads
  uint16_t width;           // twips
  // Kind 1: colour, transparency; kind 2: pattern code, two colours.
  unsigned char colorData[7];
  unsigned char arrowheadFlag;
  uint16_t extraValue1;
  uint16_t extraValue2;
  bool operator==(const tagPDStrokeLineFormat&) const = default;
};

struct tagPDLineArrowhead {
  unsigned char startStyle, startSize1, startSize2;
  unsigned char endStyle, endSize1, endSize2;
  bool operator==(const tagPDLineArrowhead&) const = default;
};

struct tagPDLineArrowheadEx {
  unsigned char startStyle;
  uint32_t startLength;  // twips
  unsigned char startSize;
  unsigned char endStyle;
  uint32_t endLength;
  unsigned char endSize;
  bool operator==(const tagPDLineArrowheadEx&) const = default;
};

struct tagPDLineDash {
  unsigned char kind;
  int32_t values[5];  // the second, fourth and fifth are lengths in twips
  bool operator==(const tagPDLineDash&) const = default;
};

// Stored with the first two bytes of each end swapped: start size 1,
// start style, start size 2, end size 1, end style, end size 2.
class CPDLineArrowhead : public CPDPartRecord<CPDLineArrowhead> {
 public:
  tagPDLineArrowhead rec{};
  unsigned long GetSerializeSize() override { return 18; }
  bool operator==(const CPDLineArrowhead& o) const { return rec == o.rec; }
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
};

class CPDLineArrowheadEx : public CPDPartRecord<CPDLineArrowheadEx> {
 public:
  tagPDLineArrowheadEx rec{};
  unsigned long GetSerializeSize() override { return 32; }
  bool operator==(const CPDLineArrowheadEx& o) const { return rec == o.rec; }
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
};

class CPDLineDash : public CPDPartRecord<CPDLineDash> {
 public:
  tagPDLineDash rec{};
  unsigned long GetSerializeSize() override { return 36; }
  bool operator==(const CPDLineDash& o) const { return rec == o.rec; }
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
};

class CPDStrokeLineFormat : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 83;
  static constexpr unsigned char kCustomDash = 9;
  static constexpr unsigned char kExtendedArrows = 6;

  CPDStrokeLineFormat() { SetObjectType(kType); }
  CPDStrokeLineFormat(const CPDStrokeLineFormat&) = delete;
  CPDStrokeLineFormat& operator=(const CPDStrokeLineFormat&) = delete;

  void SetPDStrokeLineFormatStru(const tagPDStrokeLineFormat& rec) { m_rec = rec; }
  tagPDStrokeLineFormat& GetPDStrokeLineFormatStru() { return m_rec; }

  // Replace the part of that kind; the record's flag and styles are left.
  void SetLineArrowhead(const tagPDLineArrowhead& rec);
  void SetLineArrowhead(const tagPDLineArrowheadEx& rec);
  void SetLineDash(const tagPDLineDash& rec);
  const tagPDLineArrowhead* GetLineArrowhead() const { return m_pArrow ? &m_pArrow->rec : nullptr; }
  const tagPDLineArrowheadEx* GetLineArrowheadEx() const { return m_pArrowEx ? &m_pArrowEx->rec : nullptr; }
  const tagPDLineDash* GetLineDash() const { return m_pDash ? &m_pDash->rec : nullptr; }
  CPDLineArrowhead* GetPDLineArrowHeaderObject() const { return m_pArrow.get(); }

  std::unique_ptr<CPDStrokeLineFormat> Clone() const;

  bool IntializeIDObject(CPDDocument& doc) override;
  // Records equal, and the parts equal: the classic arrowheads whenever
  // either format has one, and the extended arrowheads and the dash that
  // the record selects.
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override;

  PD_DECLARE_RECORD_IO

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  bool UsesExtendedArrows() const { return m_rec.lineStyle == kExtendedArrows; }
  // The arrowhead part the record selects, made new when asked.
  CPDIDObject* SelectedArrowhead(bool renew);

  tagPDStrokeLineFormat m_rec{};
  std::unique_ptr<CPDLineArrowhead> m_pArrow;
  std::unique_ptr<CPDLineArrowheadEx> m_pArrowEx;
  std::unique_ptr<CPDLineDash> m_pDash;
};
