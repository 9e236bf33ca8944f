// Shadow and 3-D formats: one fixed record each, copied and compared
// whole.
//
// Shadow core (both forms, 10 bytes): type, transparency, style byte,
// colour, horizontal and vertical offset (i16). The current form adds the
// 35-byte extension when the extended flag or the first extended value is
// set, or when the record was read with one; a record without it keeps the
// extended fields as they were. Early
// header: 1-byte size field; current: 2 bytes.
//
// 3-D body (both forms, 18 bytes, 1-byte size field): style, depth (u32),
// two rotations (i16), five style bytes, extrusion colour, last style byte.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"

struct tagPDShadowFormat {
  unsigned char shadowType;  // 255 no classic shadow
  unsigned char transparency;
  unsigned char style;
  tagPDColor color;
  int16_t offsetX, offsetY;  // twips
  uint16_t extendedKind;     // '0' outer, '1' inner
  unsigned char extendedFlag;
  unsigned char extendedBytes[3];
  int16_t length;  // twips
  int16_t angle;   // tenths of a degree
  int16_t percent1, percent2;
  int16_t angle2, angle3;
  unsigned char extendedStyle;
  tagPDColor extendedColor;
  unsigned char extendedTransparency;
  uint32_t extendedValues[3];
};

struct tagPDThreeDFormat {
  unsigned char style;
  uint32_t depth;  // twips
  int16_t rotation1, rotation2;
  unsigned char styleBytes[5];
  tagPDColor color;
  unsigned char lastStyle;
};

class CPDShadowFormat : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 86;
  static constexpr unsigned char kNoShadow = 255;
  static constexpr uint16_t kOuter = '0', kInner = '1';

  CPDShadowFormat() { SetObjectType(kType); }

  void SetShadowFormatStru(const tagPDShadowFormat& rec) { m_rec = rec; }
  tagPDShadowFormat& GetShadowFormatStru() { return m_rec; }
  std::unique_ptr<CPDShadowFormat> Clone() const;
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override { return 60; }

  PD_DECLARE_RECORD_IO

 private:
  bool HasExtension() const {
    return m_bReadExtension || m_rec.extendedFlag != 0 || m_rec.extendedValues[0] != 0;
  }

  tagPDShadowFormat m_rec{};
  // Written back as read, so bytes kept after it stay where they were.
  bool m_bReadExtension = false;
};

class CPDThreeDFormat : public CPDBodyRecord<CPDThreeDFormat> {
  friend class CPDBodyRecord<CPDThreeDFormat>;

 public:
  static constexpr unsigned short kType = 87;

  CPDThreeDFormat() { SetObjectType(kType); }

  void SetPDThreeDFormatStru(const tagPDThreeDFormat& rec) { m_rec = rec; }
  tagPDThreeDFormat& GetPDThreeDFormatStru() { return m_rec; }
  std::unique_ptr<CPDThreeDFormat> Clone() const;
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override { return 36; }

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  unsigned char SizeWidth() const { return 1; }

  tagPDThreeDFormat m_rec{};
};
