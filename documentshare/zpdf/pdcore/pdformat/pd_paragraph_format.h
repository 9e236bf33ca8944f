// The paragraph's subordinate records: its paragraph format and bullet
// format (views that read and write the paragraph's own record in place)
// and its text runs (small owned records naming the text that draws each
// stretch). None of them is made by the object factory.
//
// Cores: paragraph format 15 bytes, bullet format 19, text run 15. Early
// form: the cores alone (the paragraph format's followed by the bullet
// format's). Current form: each a record of its own (type 0, id 0, 1-byte
// size field); the paragraph format's holds the bullet format's record
// after its core.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"

struct tagPDParagraphFormat {
  unsigned char formatByte1, formatByte2;
  unsigned char spacing1Flag;
  int16_t spacing1Value;
  unsigned char spacing2Flag;
  int16_t spacing2Value;
  unsigned char lineSpacingFlag;
  int16_t lineSpacingValue;  // line-height factor x 20
  unsigned char formatByte3, formatByte4, formatByte5, formatByte6;
  bool operator==(const tagPDParagraphFormat&) const = default;
};

struct tagPDBulletFormat {
  unsigned char kind;  // 1, 2 text bullet; 3 picture bullet
  unsigned char bulletByte1;
  uint16_t bulletWord1, bulletWord2;
  unsigned char bulletByte2;
  uint32_t pictureId;  // 0xFFFFFFFF none
  unsigned char bulletByte3, bulletByte4, bulletByte5, bulletByte6;
  uint32_t bulletTextId;  // 0 or 0xFFFFFFFF none
  bool operator==(const tagPDBulletFormat&) const = default;
};

struct tagPDTextRun {
  uint32_t firstChar;
  uint32_t runValue;
  unsigned char runByte1, runByte2, runByte3;
  uint32_t textId;  // 0 or 0xFFFFFFFF none
  bool operator==(const tagPDTextRun&) const = default;
};

class CPDParagraph;

class CPDBulletFormat : public CPDPartRecord<CPDBulletFormat> {
 public:
  static constexpr unsigned long kCoreSize = 19;
  explicit CPDBulletFormat(CPDParagraph& paragraph) : m_pParagraph(&paragraph) {}

  const tagPDBulletFormat& GetPDBulletFormat() const;
  unsigned long GetSerializeSize() override { return 32; }
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  CPDParagraph* m_pParagraph;
};

class CPDParagraphFormat : public CPDIDObject {
 public:
  static constexpr unsigned long kCoreSize = 15;
  explicit CPDParagraphFormat(CPDParagraph& paragraph)
      : m_pParagraph(&paragraph), m_oBullet(paragraph) {}
  CPDParagraphFormat(const CPDParagraphFormat&) = delete;
  CPDParagraphFormat& operator=(const CPDParagraphFormat&) = delete;

  const tagPDParagraphFormat& GetParagraphFormat() const;
  CPDBulletFormat& GetBulletFormat() { return m_oBullet; }

  bool IntializeIDObject(CPDDocument& doc) override;
  unsigned long GetSerializeSize() override { return 52; }
  // Both formats, byte for byte.
  int Compare(CPDObject* other) override;

  PD_DECLARE_RECORD_IO

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  CPDParagraph* m_pParagraph;
  CPDBulletFormat m_oBullet;
};

class CPDTextRun : public CPDPartRecord<CPDTextRun> {
 public:
  static constexpr unsigned long kCoreSize = 15;

  const tagPDTextRun& GetTextRunStru() const { return m_rec; }
  void SetTextRunStru(const tagPDTextRun& rec) { m_rec = rec; }
  unsigned long GetSerializeSize() override { return 28; }
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  tagPDTextRun m_rec{};
};
