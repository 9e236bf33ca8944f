// Character records (classic form of type-0 resources, compact form of
// types 1 and 2) and the glyph program strings they point to: simple
// programs carried unparsed, and compound programs whose elements place
// other programs.
//
// Simple programs live in the container's shared glyph list; a record
// borrows its simple program and owns its compound one. Every offset and
// size read is checked against the end of the resource's bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_items.h"

class CPhysicalFont;
class CSimpleGlyph;

// Programs are added at the back and never move, so records and elements
// keep plain pointers to them.
using CPfrGlyphList = std::deque<CSimpleGlyph>;

class CGlyphProgString : public CPDObject {
 public:
  // Virtual slots after those of CPDObject, in this order.
  virtual int ReadGlyphProgString(const uint8_t* /*bytes*/, const uint8_t* /*sectionStart*/,
                                  const uint8_t* /*end*/, uint16_t /*size*/, uint32_t& /*length*/) {
    return kPfrOk;
  }
  virtual int WriteGlyphProgString(CEnhanceBuf& /*buffer*/, uint32_t /*base*/,
                                   uint32_t& /*componentsLength*/, uint32_t& /*ownLength*/) {
    return kPfrOk;
  }

  void SetPfr(uint8_t type) { m_byPfrType = type; }
  uint8_t GetPfr() const { return m_byPfrType; }
  uint16_t GetGpsSize() const { return m_wGpsSize; }
  uint8_t GetFormat() const { return m_byFormat; }
  void SetPhysicalFont(CPhysicalFont* font) { m_pPhysicalFont = font; }
  CPhysicalFont* GetPhysicalFont() const { return m_pPhysicalFont; }
  void SetSharedCompoundGlyphList(CPfrGlyphList* list) { m_pSharedList = list; }
  CPfrGlyphList* GetSharedCompoundGlyphList() const { return m_pSharedList; }

 protected:
  CPhysicalFont* m_pPhysicalFont = nullptr;
  CPfrGlyphList* m_pSharedList = nullptr;
  uint8_t m_byPfrType = 255;
  uint16_t m_wGpsSize = 0;
  uint8_t m_byFormat = 0;

 public:
  CExtraItem m_extraItems;
  CDataBlock m_trailing;
};

// Counts and table bytes of a simple program's outline resolution unit table.
class CGpsExecContext {
 public:
  uint16_t m_wXCount = 0;
  uint16_t m_wYCount = 0;
  CDataBlock m_table;
};

class CSimpleGlyph : public CGlyphProgString {
 public:
  using CGlyphProgString::ReadGlyphProgString;
  using CGlyphProgString::WriteGlyphProgString;

  // The caller has checked that size bytes lie at bytes.
  int ReadGlyphProgString(const uint8_t* bytes, uint32_t size);
  int WriteGlyphProgString(CEnhanceBuf& buffer) const;

  // bytes: just after the program's format byte.
  int ReadOruTable(const uint8_t* bytes, const uint8_t* end, uint8_t format, CGpsExecContext& context,
                   uint32_t& length) const;
  int WriteOruTable(CEnhanceBuf& buffer, uint8_t format, const CGpsExecContext& context,
                    uint32_t& length) const;
  int ReadGlyphExtraItem(const uint8_t* bytes, const uint8_t* end, CExtraItem& items, uint32_t& length);
  int WriteGlyphExtraItem(CEnhanceBuf& buffer, const CExtraItem& items, uint32_t& length) const;

  const CDataBlock& GetBytes() const { return m_bytes; }

  uint32_t m_dwOffset = 0;     // as read
  uint32_t m_dwNewOffset = 0;  // in the section being written
  bool m_bWritten = false;
  uint32_t m_dwSize = 0;
  uint32_t m_dwExtraItemLength = 0;

 private:
  CDataBlock m_bytes;
};

// One element of a compound program: its placement bytes unparsed, its
// component's size and offset decoded.
class CSingleGlyph : public CPDObject {
 public:
  CSingleGlyph(uint8_t pfrType, bool small) : m_byPfrType(pfrType), m_bSmall(small) {}

  // reference: the compact forms' reference offset, carried from element
  // to element of one program.
  int ReadSingleGlyph(const uint8_t* bytes, const uint8_t* end, int64_t& reference, uint32_t& length);
  int WriteSingleGlyph(CEnhanceBuf& elementBuffer, const CSimpleGlyph& component, uint32_t& length) const;
  // Length of a classic element's x and y arguments.
  static int SkipGpsArgs(uint8_t format, uint32_t& length);

  void SetGlyphPos(CSimpleGlyph* glyph) { m_pGlyph = glyph; }
  CSimpleGlyph* GetPos() const { return m_pGlyph; }

  uint8_t m_byFormat = 0;
  CDataBlock m_header;
  uint16_t m_gpsSize = 0;
  int64_t m_gpsOffset = 0;

 private:
  uint8_t m_byPfrType;
  bool m_bSmall;
  CSimpleGlyph* m_pGlyph = nullptr;
};

class CCompoundGlyph : public CGlyphProgString {
 public:
  int ReadGlyphProgString(const uint8_t* bytes, const uint8_t* sectionStart, const uint8_t* end,
                          uint16_t size, uint32_t& length) override;
  int WriteGlyphProgString(CEnhanceBuf& buffer, uint32_t base, uint32_t& componentsLength,
                           uint32_t& ownLength) override;

  int ReadCompoundGlyphElement(const uint8_t* bytes, const uint8_t* sectionStart, const uint8_t* end,
                               int count, uint32_t& length, uint32_t& totalComponentSize);
  int WriteCompoundGlyphElement(CEnhanceBuf& buffer, uint32_t base, CEnhanceBuf& elementBuffer,
                                uint32_t& length);
  static int WriteBlockExtraItemToEnhanceBuf(CEnhanceBuf& buffer, const CExtraItem& items);
  static CSimpleGlyph* GetSharedGlyphPos(CPfrGlyphList& list, const CSimpleGlyph& glyph);

  std::vector<std::unique_ptr<CSingleGlyph>> m_elements;
  // The program's own offset in its section, where the compact forms'
  // reference offset starts.
  uint32_t m_programOffset = 0;
};

// Predictions of compact records, carried from record to record of a set.
struct CCharPrediction {
  uint16_t code = 0;
  uint16_t setWidth = 0;
  uint32_t offset = 0;
  void After(uint16_t c, uint16_t w, uint32_t o, uint32_t size) {
    code = static_cast<uint16_t>(c + 1);
    setWidth = w;
    offset = o + size;
  }
};

class CPhysicalCharTableRecord : public CPDObject {
 public:
  int ReadCharRecord(const uint8_t* bytes, const uint8_t* end, uint8_t flags, uint16_t standardSetWidth,
                     CCharPrediction& prediction, uint32_t& length);
  // classic: the classic form whatever the resource type.
  int WriteCharRecord(CEnhanceBuf& buffer, uint8_t flags, CCharPrediction& prediction, uint32_t& length,
                      bool classic = false);
  int ReadCharGlyphString(const uint8_t* sectionStart, const uint8_t* end, uint32_t& length);
  int WriteCharGlyphString(CEnhanceBuf& buffer, uint32_t base, uint32_t& length);
  int GetGPSSize(uint32_t base, uint32_t& componentsLength, uint32_t& ownLength);
  uint8_t DynamicCharFormat() const;

  void SetPhysicalFont(CPhysicalFont* font) { m_pPhysicalFont = font; }
  void SetSharedCompoundGlyphList(CPfrGlyphList* list) { m_pSharedList = list; }
  void SetPfrType(uint8_t type) { m_byPfrType = type; }
  uint8_t GetPfrType() const { return m_byPfrType; }
  bool IsCompound() const { return m_owned != nullptr; }
  CGlyphProgString* GetGlyph() const { return m_pGps; }

  uint16_t m_wCode = 0;
  uint16_t m_wSetWidth = 0;
  uint16_t m_wAscii = 0;
  uint16_t m_wGpsSize = 0;
  uint32_t m_dwGpsOffset = 0;
  uint8_t m_byFormat = 0;
  uint8_t m_byReadFlags = 0;
  uint8_t m_byRecordLength = 0;

 private:
  int WriteCompact(CPfrOut& out, CCharPrediction& prediction);

  CGlyphProgString* m_pGps = nullptr;
  std::unique_ptr<CCompoundGlyph> m_owned;
  CPhysicalFont* m_pPhysicalFont = nullptr;
  CPfrGlyphList* m_pSharedList = nullptr;
  uint8_t m_byPfrType = 255;
};
