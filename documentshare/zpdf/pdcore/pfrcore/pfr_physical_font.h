// The physical font record: resolutions, bounding box, hinting values,
// extra items, auxiliary bytes and the character records, kept in
// ascending code order with one record per code. Writing chooses the
// narrowest flags that still hold the data being written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_char_record.h"

class CLogicalFont;

using CPfrCharList = std::vector<std::unique_ptr<CPhysicalCharTableRecord>>;

class CPhysicalFont : public CPDObject {
 public:
  ~CPhysicalFont() override;

  int ReadPhysicalFont(const uint8_t* bytes, const uint8_t* end, uint32_t& length);
  int ReadPhysicalExtraItem(const uint8_t* bytes, const uint8_t* end, CExtraItem& items, uint32_t& length);
  int ReadCharSet(const uint8_t* bytes, const uint8_t* end, uint16_t count, CPfrCharList& destination,
                  uint8_t flags, uint32_t& length);

  // classic: classic character records whatever the resource type.
  int WritePhysicalFont(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& length,
                        bool classic = false);
  uint8_t DynamicFormat(const CPfrSubset* subset, bool classic = false) const;
  int WritePhysicalExtraItem(CEnhanceBuf& buffer, const CExtraItem& items, const CPfrSubset* subset,
                             uint32_t& length) const;
  int WriteCharSet(CEnhanceBuf& buffer, const CPfrSubset* subset, uint8_t flags, uint32_t& count,
                   uint32_t& length, bool classic = false);
  int DynamicPhysicalFontSize(const CPfrSubset* subset, uint32_t& length);

  // Moves the other font's characters into this one; codes already here
  // keep this font's record.
  int MergedPhysicalFont(CPhysicalFont& other);
  void MergeCharList2(CPfrCharList& list, std::vector<CPhysicalCharTableRecord*>& duplicates);
  void MergeCharList(CPfrCharList& list, std::vector<CPhysicalCharTableRecord*>& duplicates);

  bool DoesThisCharExists(uint16_t code) const;
  bool DoesBitmapExists() const;
  CPhysicalSubExtraItemType1* GetBctIndexTable() const { return m_pBitmapSizeTable; }
  uint32_t DynamicMaxBctSize(const CPfrSubset* subset) const;
  uint32_t DynamicMaxOffsetOfAnyCharGlyphData(const CPfrSubset* subset) const;
  void DynamicMaxNumberOfControlledCoord(uint32_t& x, uint32_t& y, const CPfrSubset* subset) const;
  int AdjustGPSOffset();

  uint16_t GetOutlineResolution() const { return m_wOutlineResolution; }
  int16_t Getxmin() const { return m_xmin; }
  int16_t Getymin() const { return m_ymin; }
  int16_t Getxmax() const { return m_xmax; }
  int16_t Getymax() const { return m_ymax; }
  void SetPfrType(uint8_t type) { m_byPfrType = type; }
  uint8_t GetpfrType() const { return m_byPfrType; }
  void SetLogicalFont(CLogicalFont* font) { m_pLogicalFont = font; }
  CLogicalFont* GetLogicalFont() const { return m_pLogicalFont; }
  void SetSharedGlyphList(CPfrGlyphList* list) { m_pSharedList = list; }
  uint32_t GetCharsWritten() const { return m_nCharsWritten; }

  CPfrCharList m_charList;
  std::unique_ptr<CExtraItem> m_extraItems;
  uint16_t m_wFontRef = 0;
  uint8_t m_byBlueCount = 0;
  std::vector<uint16_t> m_blueValues;
  int16_t m_xmin = 0;
  int16_t m_ymin = 0;
  int16_t m_xmax = 0;
  int16_t m_ymax = 0;
  uint16_t m_wStdVStem = 0;
  uint16_t m_wStdHStem = 0;
  uint8_t m_byBlueFuzz = 0;
  uint8_t m_byBlueScale = 0;
  uint16_t m_wStdSetWidth = 0;
  uint16_t m_wOutlineResolution = 0;
  uint16_t m_wMetricsResolution = 0;
  uint8_t m_byFlags = 0;
  std::unique_ptr<CDataBlock> m_auxData;
  uint16_t m_wCharsRead = 0;
  uint32_t m_dwMaxMergedGpsSize = 0;
  int32_t m_nTotalMergedGpsSize = 0;

 private:
  // Inserts in code order; false (the record is dropped) when the code is
  // already there. fromTail: try appending first.
  bool InsertRecord(CPfrCharList& list, std::unique_ptr<CPhysicalCharTableRecord> record, bool fromTail);

  CPhysicalSubExtraItemType1* m_pBitmapSizeTable = nullptr;
  uint8_t m_byPfrType = 255;
  CLogicalFont* m_pLogicalFont = nullptr;
  CPfrGlyphList* m_pSharedList = nullptr;
  uint32_t m_nCharsWritten = 0;
};
