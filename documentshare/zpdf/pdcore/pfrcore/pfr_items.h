// Extra items (length-prefixed blocks a reader may skip), the typed items of
// a physical font record and of a simple glyph, and the bitmap character
// tables that the bitmap size table points to with their glyph data.
//
// Every reader takes the end of the bytes it may use; an item whose size
// passes that end is refused with kPfrInvalid, a typed item whose fields
// do not fill exactly its size with kPfrBadPhysicalItem (kPfrBadGlyphItem for
// the glyph item). Writers answer kPfrNoMemory when the buffer cannot grow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_enhance_buf.h"

// A subset of character codes; null means every character.
using CPfrSubset = CPDArrayBase<unsigned short, 16>;

inline bool PfrInSubset(const CPfrSubset* subset, uint16_t code) {
  return subset == nullptr || subset->GetIndex(code) >= 0;
}

class CSubExtraItem : public CPDObject {
 public:
  uint8_t m_bySize = 0;
  uint8_t m_byType = 0;
};

// Any item, unparsed.
class CBlockSubExtraItem : public CSubExtraItem {
 public:
  int ReadBlockSubExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteBlockSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const;
  int WriteBlockSubExtraItemToEnhanceBuf(CEnhanceBuf& buffer) const;
  CDataBlock m_data;
};

class CExtraItem : public CPDObject {
 public:
  // Reads one item at p of the given type into the list; n its length.
  using ItemReader =
      std::function<int(uint32_t type, const uint8_t* p, const uint8_t* end, CExtraItem& items, uint32_t& n)>;

  // Every item raw.
  int ReadBlockExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  // The count byte, then each item through readOne.
  int ReadList(const uint8_t* bytes, const uint8_t* end, uint32_t& length, const ItemReader& readOne);
  int WriteBlockExtraItem(CEnhanceBuf& buffer, uint32_t& length) const;

  std::vector<std::unique_ptr<CSubExtraItem>> m_items;
  uint8_t m_byCount = 0;
};

// One record of a bitmap character table.
class CBctRecord : public CPDObject {
 public:
  uint16_t m_wCode = 0;
  uint16_t m_wSize = 0;
  uint32_t m_dwOffset = 0;
  CDataBlock m_block;
};

class CBct : public CPDObject {
 public:
  int ReadTable(const uint8_t* bytes, const uint8_t* end, uint16_t count, uint8_t flags,
                uint32_t& length);
  int WriteTable(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& length) const;
  int ReadBmpGlyphDataBlocks(const uint8_t* sectionStart, const uint8_t* end, uint32_t& length);
  int WriteBmpGlyphDataBlocks(CEnhanceBuf& buffer, uint32_t base, const CPfrSubset* subset,
                              uint32_t& length);
  uint8_t DynamicCharFormat(const CPfrSubset* subset) const;
  uint32_t DynamicTableSize(const CPfrSubset* subset) const;
  uint32_t DynamicRecordCount(const CPfrSubset* subset) const;
  uint32_t DynamicMaxOffsetOfAnyBmpGlyph(const CPfrSubset* subset) const;
  uint32_t DynamicMaxSizeOfAnyBmpGlyphDataBlock(const CPfrSubset* subset) const;

  std::vector<CBctRecord> m_records;
  uint16_t m_wCount = 0;
  uint8_t m_byFlags = 0;
};

// One strike of the bitmap size table.
class CExtraItemType1Bct : public CPDObject {
 public:
  int Read(const uint8_t* bytes, const uint8_t* end, uint8_t strikeFlags, uint32_t& tableSize,
           uint32_t& length);
  int Write(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& runningOffset,
            uint8_t strikeFlags, uint32_t& length) const;
  // The table lies at its offset from the first byte after the physical
  // font record.
  int ReadBmpCharTable(const uint8_t* afterPhysicalFont, const uint8_t* end, uint32_t& length);
  int ReadBmpCharGlyphData(const uint8_t* sectionStart, const uint8_t* end, uint32_t& length) {
    return m_table.ReadBmpGlyphDataBlocks(sectionStart, end, length);
  }
  int WriteBmpCharTable(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& length) const {
    return m_table.WriteTable(buffer, subset, length);
  }
  int WriteBmpCharGlyphData(CEnhanceBuf& buffer, uint32_t base, const CPfrSubset* subset,
                            uint32_t& length) {
    return m_table.WriteBmpGlyphDataBlocks(buffer, base, subset, length);
  }
  uint8_t DynamicCharFormat(const CPfrSubset* subset) const { return m_table.DynamicCharFormat(subset); }

  CBct m_table;
  uint16_t m_wXppm = 0;
  uint16_t m_wYppm = 0;
  uint8_t m_byTableFlags = 0;
  uint32_t m_dwTableSize = 0;
  uint32_t m_dwTableOffset = 0;
  uint16_t m_wRecordCount = 0;
};

// Type 1: the bitmap size table.
class CPhysicalSubExtraItemType1 : public CSubExtraItem {
 public:
  int ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteSubExtraItem(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& length) const;
  int ReadBmpCharTable(const uint8_t* afterPhysicalFont, const uint8_t* end, uint32_t& length);
  int WriteBmpCharTable(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& length) const;
  int ReadBmpGlyphData(const uint8_t* sectionStart, const uint8_t* end, uint32_t& length);
  int WriteBmpGlyphData(CEnhanceBuf& buffer, uint32_t base, const CPfrSubset* subset,
                        uint32_t& length);
  uint8_t DynamicSizeFormat(const CPfrSubset* subset) const;
  uint32_t DynamicMaxBctSize(const CPfrSubset* subset) const;
  uint32_t DynamicTableCount(const CPfrSubset* subset) const;
  uint8_t GetTableCount() const { return m_byStrikeCount; }

  std::vector<std::unique_ptr<CExtraItemType1Bct>> m_strikes;
  uint32_t m_dwTotalSize = 0;
  uint8_t m_byStrikeFlags = 0;
  uint8_t m_byStrikeCount = 0;
};

// Type 2: the font identifier, NUL-terminated.
class CPhysicalSubExtraItemType2 : public CSubExtraItem {
 public:
  int ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const;
  std::vector<uint8_t> m_identifier;  // without the NUL
};

// Type 3: stem snap tables.
class CPhysicalSubExtraItemType3 : public CSubExtraItem {
 public:
  int ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const;
  uint8_t m_byCounts = 0;
  uint8_t m_byVertical = 0;
  uint8_t m_byHorizontal = 0;
  std::vector<uint16_t> m_vertical;
  std::vector<uint16_t> m_horizontal;
};

// Type 4: kerning pairs.
class CPhysicalSubExtraItemType4 : public CSubExtraItem {
 public:
  struct Pair {
    uint16_t first;
    uint16_t second;
    uint16_t adjustment;
  };
  int ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const;
  uint8_t m_byCount = 0;
  uint16_t m_wBaseAdjustment = 0;
  uint8_t m_byFlags = 0;
  std::vector<Pair> m_pairs;
};

// Type 5: records of five 16-bit values.
class CPhysicalSubExtraItemType5 : public CSubExtraItem {
 public:
  int ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const;
  uint8_t m_byCount = 0;
  std::vector<uint16_t> m_values;  // five per record
};

// Type 1 of a simple glyph: two lists of value pairs.
class CSimpleCharExtraItemType1 : public CSubExtraItem {
 public:
  int ReadSimpleCharExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int WriteSimpleCharExtraItem(CEnhanceBuf& buffer, uint32_t& length) const;
  uint16_t m_wFirstCount = 0;   // values, 2 x P
  uint16_t m_wSecondCount = 0;  // values, 2 x Q
  std::vector<uint16_t> m_first;
  std::vector<uint16_t> m_second;
};

// Reads one item of class Item (its reader named ReadSubExtraItem, or the
// raw or glyph-item reader) and appends it; out, when given, gets the item.
template <class Item>
int ReadItemInto(const uint8_t* p, const uint8_t* end, CExtraItem& items, uint32_t& n, Item** out = nullptr) {
  auto item = std::make_unique<Item>();
  int rc = kPfrOk;
  if constexpr (std::is_same_v<Item, CBlockSubExtraItem>) {
    rc = item->ReadBlockSubExtraItem(p, end, n);
  } else if constexpr (std::is_same_v<Item, CSimpleCharExtraItemType1>) {
    rc = item->ReadSimpleCharExtraItem(p, end, n);
  } else {
    rc = item->ReadSubExtraItem(p, end, n);
  }
  if (rc != kPfrOk) return rc;
  if (out != nullptr) *out = item.get();
  items.m_items.push_back(std::move(item));
  return kPfrOk;
}
