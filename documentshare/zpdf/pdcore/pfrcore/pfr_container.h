// One Portable Font Resource in memory: header, logical font directory,
// the first logical font, the physical font with its character records and
// bitmap tables, the shared glyph programs and the trailer. It reads a
// resource in one bounded forward pass and writes it back whole or for a
// subset of character codes, or in the classic "PFR0" form the font engine
// reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_physical_font.h"

class CPfrHeader : public CPDObject {
 public:
  // The bytes read follow the version's fields; headerSize is the size field.
  int ReadHeader(const uint8_t* bytes, const uint8_t* end, uint32_t& headerSize);
  // kPfrBadHeaderSize when the bytes written differ from the size field.
  int WriteHeader(CEnhanceBuf& buffer, uint32_t& headerSize) const;
  void SetMaxPhysicalFontSize(uint32_t size) {
    m_dwMaxPhysFontSize = size;
    m_byMaxPhysFontSizeHigh = static_cast<uint8_t>(size >> 16);
  }

  uint8_t m_signature[8] = {};
  uint8_t m_byVersion = 0;
  uint16_t m_wHeaderSize = 0;
  uint16_t m_wLogDirSize = 0;
  uint16_t m_wLogDirOffset = 0;
  uint16_t m_wMaxLogFontSize = 0;
  uint32_t m_dwLogSectionSize = 0;
  uint32_t m_dwLogSectionOffset = 0;
  uint32_t m_dwMaxPhysFontSize = 0;
  uint32_t m_dwPhysSectionSize = 0;
  uint32_t m_dwPhysSectionOffset = 0;
  uint16_t m_wMaxGpsSize = 0;
  uint32_t m_dwGpsSectionSize = 0;
  uint32_t m_dwGpsSectionOffset = 0;
  uint8_t m_byMaxBlues = 0;
  uint8_t m_byMaxXOrus = 0;
  uint8_t m_byMaxYOrus = 0;
  uint8_t m_byMaxPhysFontSizeHigh = 0;
  uint8_t m_byFlags = 0;
  uint32_t m_dwMaxBctSize = 0;
  uint32_t m_dwMaxBctSetSize = 0;
  uint32_t m_dwMaxPhysFontBctSize = 0;
  uint32_t m_dwPhysFontCount = 0;
  uint8_t m_byMaxVStemSnap = 0;
  uint8_t m_byMaxHStemSnap = 0;
  uint16_t m_wMaxChars = 0;
};

class CLogicalFontDirRecord : public CPDObject {
 public:
  uint16_t m_wIndex = 0;
  uint16_t m_wSize = 0;
  uint32_t m_dwOffset = 0;
};

class CLogicalFontDir : public CPDObject {
 public:
  int ReadLogicalFontDir(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteLogicalFontDir(CEnhanceBuf& buffer, uint32_t& length) const;
  uint16_t GetLogFontSize(int index) const;
  long GetLogFontOffset(int index) const;
  uint32_t GetSize() const { return 2 + 5 * static_cast<uint32_t>(m_records.size()); }

  uint16_t m_wCount = 0;
  std::vector<CLogicalFontDirRecord> m_records;
};

class CLogicalFont : public CPDObject {
 public:
  int ReadLogicalFont(const uint8_t* bytes, const uint8_t* end, int index, const CPfrHeader& header,
                      const CLogicalFontDir& directory, uint32_t& length);
  int WriteLogicalFont(CEnhanceBuf& buffer, const CPfrHeader& header, uint32_t& length) const;
  uint16_t GetSize() const { return m_wSize; }
  uint32_t GetPhysicalFontOffset() const { return m_dwPhysFontOffset; }
  uint32_t GetPhysicalFontSize() const { return m_dwPhysFontSize; }
  void SetPhysicalFontSize(uint32_t size) { m_dwPhysFontSize = size; }

  uint16_t m_wSize = 0;
  uint32_t m_matrix[4] = {};
  uint8_t m_byFlags = 0;
  uint16_t m_wStrokeThickness = 0;
  uint32_t m_dwMiterLimit = 0;
  uint16_t m_wBoldThickness = 0;
  std::unique_ptr<CExtraItem> m_extraItems;
  uint32_t m_dwPhysFontSize = 0;
  uint32_t m_dwPhysFontOffset = 0;
};

class CPfr : public CPDObject {
 public:
  CPfr();
  // Reads the whole file; an unreadable file leaves the container empty.
  explicit CPfr(const char* path);
  ~CPfr() override;
  CPfr(const CPfr&) = delete;
  CPfr& operator=(const CPfr&) = delete;

  int ReadContent(const uint8_t* bytes, size_t length, uint32_t& totalSize);
  int WriteContent(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size);
  // The classic form: "PFR0", a version-4 header, classic records and
  // elements, offsets laid out anew. kPfrCompactGlyphs for a compact
  // resource that holds glyph programs.
  int WritePfr0Content(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size);

  void SetPfrType(uint8_t type) { m_byPfrType = type; }
  uint8_t GetPfrType() const { return m_byPfrType; }

  int ReadBitmapCharTable(const uint8_t* bytes, const uint8_t* end, CPhysicalSubExtraItemType1* table,
                          uint32_t& length);
  int ReadBitmapCharGlyphProgString(const uint8_t* sectionStart, const uint8_t* end,
                                    CPhysicalSubExtraItemType1* table, uint32_t& length);
  int ReadCharGlyphString(const uint8_t* sectionStart, const uint8_t* end, CPfrCharList& list,
                          uint32_t& total, uint32_t& largest);
  int ReadPfrTrailer(const uint8_t* bytes, const uint8_t* end);
  uint64_t GetTotalSizeOfShareGlyphProgString() const;
  uint64_t GetTotalGPSSize() const;
  void ResetSharedGlyphWrittenFlag();
  int AdjustGlyphOffset(const CPfrSubset* subset, CEnhanceBuf& scratch);
  int WriteBitmapCharTable(CEnhanceBuf& buffer, const CPfrSubset* subset, CPhysicalSubExtraItemType1* table,
                           uint32_t& length);
  int WriteBitmapCharGlyphProgString(CEnhanceBuf& buffer, uint32_t base, CPhysicalSubExtraItemType1* table,
                                     const CPfrSubset* subset, uint32_t& length);
  int WriteCharGlyphString(CEnhanceBuf& buffer, uint32_t base, CPfrCharList& list, const CPfrSubset* subset,
                           uint32_t& length);
  // Subsets and merges. An extract carries only the character records and
  // glyph programs of the chosen characters; it makes sense only to a
  // container that already holds the same font.
  int ExtractContent(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size);
  // length: the bytes available; outLength: the extract's own length.
  int MergeExtractData(const uint8_t* bytes, size_t length, uint32_t& outLength);
  // Merges the characters of a complete resource of the same font.
  int MergeExtractData2(const uint8_t* bytes, size_t length, const CPfrSubset* subset, uint32_t& size);
  // Empties the array and adds the first character's code; 0 for no character.
  int BuildSkelectonCharArray(CPfrSubset& codes) const;
  uint32_t DynamicMaxSizeOfAnyBmpCharGlyphProgString(const CPfrSubset* subset) const;
  static uint32_t DynamicMaxSizeOfAnyCharGlyphProgString(const CPfrCharList& list, const CPfrSubset* subset);

  // 0 and the type set when a resource header lies anywhere in the bytes.
  int AtAnywhere(const uint8_t* bytes, size_t length);
  // 0 and the type set when the bytes end with a whole resource.
  int AtEnd(const uint8_t* bytes, size_t length);

  CPfrHeader m_header;
  CLogicalFontDir m_dir;
  CLogicalFont m_logFont;
  CPhysicalFont m_physFont;
  CPfrGlyphList m_sharedGlyphs;
  uint8_t m_trailer[8] = {};

 private:
  int WriteResource(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size, bool pfr0);

  uint8_t m_byPfrType = 255;
};

// True when a resource header starts at p (10 bytes at least): "PFR",
// a type digit 0 to 2, "\r\n" at 6, a header size of 43 to 60.
bool PfrHeaderAt(const uint8_t* p, size_t remaining, uint8_t& type);
