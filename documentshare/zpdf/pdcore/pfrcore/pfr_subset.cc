// Moving characters between copies of one font: extracts (records and
// glyph programs of chosen characters) and merges of extracts or of whole
// resources into a container.
//
// Extract layout, big-endian: glyph area length (3), bitmap flag (1); with
// bitmaps the table byte (1) and the bitmap size table in its stored form;
// then the record format flags (1), the record count (2), the records; with
// bitmaps the bitmap character tables; then the glyph area (bitmap glyph
// data first, then the glyph programs), which record offsets count from.
#include <algorithm>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"

namespace {

// The bitmap part of an extract: the table byte, then the table.
int WriteExtractBitmapHead(CEnhanceBuf& buffer, const CPhysicalSubExtraItemType1* table,
                           const CPfrSubset* subset) {
  if (buffer.AppendByte(table != nullptr ? 1 : 0) == 0) return kPfrNoMemory;
  if (table == nullptr) return kPfrOk;
  uint32_t n = 0;
  return table->WriteSubExtraItem(buffer, subset, n);
}

}  // namespace

int CPfr::ExtractContent(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size) {
  const uint32_t start = buffer.GetCount();
  {
    // Offset pass: every chosen record takes the offset its program will
    // have in the glyph area.
    CEnhanceBuf scratch(1024, 262144);
    ResetSharedGlyphWrittenFlag();
    if (int rc = AdjustGlyphOffset(subset, scratch); rc != kPfrOk) return rc;
  }
  ResetSharedGlyphWrittenFlag();
  if (buffer.Append3Bytes(0) == 0) return kPfrNoMemory;
  CPhysicalSubExtraItemType1* table = nullptr;
  const bool bitmaps = m_physFont.DoesBitmapExists();
  if (bitmaps) {
    if (!m_physFont.m_extraItems) return kPfrNoExtraItems;
    table = m_physFont.GetBctIndexTable();
    if (buffer.AppendByte(1) == 0) return kPfrNoMemory;
    if (int rc = WriteExtractBitmapHead(buffer, table, subset); rc != kPfrOk) return rc;
  } else if (buffer.AppendByte(0) == 0) {
    return kPfrNoMemory;
  }
  const uint8_t format = m_physFont.DynamicFormat(subset);
  if (buffer.AppendByte(format) == 0) return kPfrNoMemory;
  const uint32_t countPos = buffer.GetCount();
  if (buffer.AppendWord(0) == 0) return kPfrNoMemory;
  uint32_t count = 0;
  uint32_t n = 0;
  if (int rc = m_physFont.WriteCharSet(buffer, subset, format, count, n); rc != kPfrOk) return rc;
  if (count > 0xFFFF || buffer.SetWord(countPos, static_cast<uint16_t>(count)) == 0) return kPfrNoMemory;
  if (bitmaps) {
    if (int rc = WriteBitmapCharTable(buffer, subset, table, n); rc != kPfrOk) return rc;
  }
  const uint32_t area = buffer.GetCount();
  if (bitmaps) {
    if (int rc = WriteBitmapCharGlyphProgString(buffer, area, table, subset, n); rc != kPfrOk) return rc;
  }
  if (int rc = WriteCharGlyphString(buffer, area, m_physFont.m_charList, subset, n); rc != kPfrOk) return rc;
  const uint32_t areaLength = buffer.GetCount() - area;
  if (areaLength > 0xFFFFFF) return kPfrInvalid;
  buffer.Set3Bytes(start, areaLength);
  size = buffer.GetCount() - start;
  return kPfrOk;
}

int CPfr::MergeExtractData(const uint8_t* bytes, size_t length, uint32_t& outLength) {
  if (bytes == nullptr) return kPfrInvalid;
  const uint8_t* end = bytes + length;
  const uint8_t* p = bytes;
  const uint32_t areaLength = Read3BytesEx(p, end);
  const uint32_t bitmapFlag = ReadByteEx(p, end);
  if (p == nullptr) return kPfrInvalid;
  // The bitmap data of an extract is read past and dropped.
  std::unique_ptr<CPhysicalSubExtraItemType1> table;
  if (bitmapFlag & 1) {
    const uint32_t hasTable = ReadByteEx(p, end);
    if (p == nullptr) return kPfrInvalid;
    if (hasTable != 0) {
      table = std::make_unique<CPhysicalSubExtraItemType1>();
      uint32_t n = 0;
      if (int rc = table->ReadSubExtraItem(p, end, n); rc != kPfrOk) return rc;
      p += n;
    }
  }
  const uint8_t format = static_cast<uint8_t>(ReadByteEx(p, end));
  const uint16_t count = static_cast<uint16_t>(ReadWordEx(p, end));
  if (p == nullptr) return kPfrInvalid;
  CPfrCharList incoming;
  uint32_t n = 0;
  if (int rc = m_physFont.ReadCharSet(p, end, count, incoming, format, n); rc != kPfrOk) return rc;
  p += n;
  if (table) {
    if (int rc = table->ReadBmpCharTable(p, end, n); rc != kPfrOk) return rc;
    p += n;
  }
  const uint8_t* area = p;
  if (!HasBytes(area, end, areaLength)) return kPfrInvalid;
  const uint8_t* areaEnd = area + areaLength;
  if (table) {
    if (int rc = table->ReadBmpGlyphData(area, areaEnd, n); rc != kPfrOk) return rc;
  }
  uint32_t total = 0;
  uint32_t largest = 0;
  if (int rc = ReadCharGlyphString(area, areaEnd, incoming, total, largest); rc != kPfrOk) return rc;
  // Records whose codes are already here stay in the incoming list and go
  // with it; their simple programs belong to the shared list.
  std::vector<CPhysicalCharTableRecord*> duplicates;
  m_physFont.MergeCharList(incoming, duplicates);
  outLength = static_cast<uint32_t>(areaEnd - bytes);
  return kPfrOk;
}

int CPfr::MergeExtractData2(const uint8_t* bytes, size_t length, const CPfrSubset* /*subset*/,
                            uint32_t& /*size*/) {
  if (bytes == nullptr) return kPfrInvalid;
  const uint8_t* end = bytes + length;
  CPfrHeader header;
  uint32_t headerSize = 0;
  if (int rc = header.ReadHeader(bytes, end, headerSize); rc != kPfrOk) return rc;
  const uint8_t type = static_cast<uint8_t>(header.m_signature[3] - '0');
  if (type > 2) return kPfrInvalid;
  if (header.m_dwPhysSectionOffset >= length || header.m_dwGpsSectionOffset > length) return kPfrInvalid;
  CPhysicalFont incoming;
  incoming.SetPfrType(type);
  incoming.SetLogicalFont(&m_logFont);
  incoming.SetSharedGlyphList(&m_sharedGlyphs);
  uint32_t n = 0;
  if (int rc = incoming.ReadPhysicalFont(bytes + header.m_dwPhysSectionOffset, end, n); rc != kPfrOk) return rc;
  uint32_t total = 0;
  uint32_t largest = 0;
  if (int rc = ReadCharGlyphString(bytes + header.m_dwGpsSectionOffset, end, incoming.m_charList, total, largest);
      rc != kPfrOk)
    return rc;
  const int64_t mergedBefore = m_physFont.m_nTotalMergedGpsSize;
  if (int rc = m_physFont.MergedPhysicalFont(incoming); rc != kPfrOk) return rc;
  m_header.m_wMaxChars = static_cast<uint16_t>(std::min<size_t>(m_physFont.m_charList.size(), 0xFFFF));
  m_header.m_wMaxGpsSize = static_cast<uint16_t>(
      std::min<uint32_t>(std::max<uint32_t>(m_header.m_wMaxGpsSize, m_physFont.m_dwMaxMergedGpsSize), 0xFFFF));
  // Only what this merge took in; a later write recomputes the size anyway.
  const int64_t added = m_physFont.m_nTotalMergedGpsSize - mergedBefore;
  m_header.m_dwGpsSectionSize =
      static_cast<uint32_t>(std::min<int64_t>(m_header.m_dwGpsSectionSize + std::max<int64_t>(added, 0), 0xFFFFFF));
  m_header.m_byMaxXOrus = std::max(m_header.m_byMaxXOrus, header.m_byMaxXOrus);
  m_header.m_byMaxYOrus = std::max(m_header.m_byMaxYOrus, header.m_byMaxYOrus);
  return kPfrOk;
}

int CPfr::BuildSkelectonCharArray(CPfrSubset& codes) const {
  codes.RemoveAll();
  if (m_physFont.m_charList.empty()) return 0;
  codes.Add(m_physFont.m_charList.front()->m_wCode, 0);
  return 1;
}

uint32_t CPfr::DynamicMaxSizeOfAnyBmpCharGlyphProgString(const CPfrSubset* subset) const {
  const CPhysicalSubExtraItemType1* table = m_physFont.GetBctIndexTable();
  uint32_t largest = 0;
  if (table == nullptr) return 0;
  for (const auto& strike : table->m_strikes) {
    largest = std::max(largest, strike->m_table.DynamicMaxSizeOfAnyBmpGlyphDataBlock(subset));
  }
  return largest;
}

uint32_t CPfr::DynamicMaxSizeOfAnyCharGlyphProgString(const CPfrCharList& /*list*/, const CPfrSubset* /*subset*/) {
  // No estimate is made.
  return 0;
}
