// A text note (type 71): anchor, colour, font description, rotation in
// quarter turns, font name and text in UTF-16 (13 ends a line). It learns
// its extent when drawn: the drawing records the twip box the text covered
// and the bound and hit test use it. Two-byte size field.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"


class CPDAnnotText : public CPDAnnotKind<CPDAnnotText> {
 public:
  static constexpr unsigned short kType = 71;
  static constexpr unsigned char kSizeWidth = 2;

  CPDAnnotText() { SetObjectType(kType); }
  ~CPDAnnotText() override;
  CPDAnnotText(const CPDAnnotText&) = delete;
  CPDAnnotText& operator=(const CPDAnnotText&) = delete;

  unsigned long GetSerializeSize() override { return 68 + m_nFontLen + m_nTextLen; }
  void GetBound(tagPDRect& rect) override;
  bool HitTest(long x, long y, unsigned long) override;
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;

  // Refuses (false, nothing changed) a length whose units are not all in
  // the record.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  virtual void SetPDAnnotTextStru(const tagPDAnnotText& rec) {
    m_rec = rec;
    SetObjectType(kType);
  }
  // Take ownership of units (from PDAllocMem).
  virtual void SetPDAnnotTextFontName(unsigned short* units, unsigned long count);
  virtual void SetPDAnnotTextExtraData(unsigned short* units, unsigned long count);

  const tagPDAnnotText& GetRecord() const { return m_rec; }
  const unsigned short* GetFontName() const { return m_pFontName; }
  unsigned long GetFontNameLength() const { return m_nFontLen; }
  const unsigned short* GetText() const { return m_pText; }
  unsigned long GetTextLength() const { return m_nTextLen; }
  const tagPDRect& GetDrawnBox() const { return m_drawn; }

 private:
  tagPDAnnotText m_rec{};
  unsigned short* m_pFontName = nullptr;
  uint32_t m_nFontLen = 0;
  unsigned short* m_pText = nullptr;
  uint32_t m_nTextLen = 0;
  tagPDRect m_drawn{};
};

// UTF-16 code units (little-endian as stored) to UTF-8; unpaired
// surrogates become U+FFFD.
std::string PDAnnotUnitsToUtf8(const unsigned short* units, unsigned long count);
