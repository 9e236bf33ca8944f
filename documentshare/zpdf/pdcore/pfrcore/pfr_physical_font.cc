/*
 * Reads, writes, merges and lays out one physical font record, whose characters sit in m_charList
 * in ascending code order. Reading fills the header fields, then the optional extra items and
 * auxiliary bytes, then the characters, passing each through InsertRecord, which keeps the order
 * the binary searches depend on. Writing follows the same sequence, but DynamicFormat works out
 * the flags first, because they decide the layout of both the header and the character records.
 * Merging moves records over from another font's list. The resource type and shared glyph list
 * have to be set before reading, since ReadCharSet hands them to each record.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_physical_font.h"

#include <algorithm>

CPhysicalFont::~CPhysicalFont() = default;

int CPhysicalFont::ReadPhysicalExtraItem(const uint8_t* bytes, const uint8_t* end, CExtraItem& items,
                                         uint32_t& length) {
  return items.ReadList(bytes, end, length,
                        [this](uint32_t type, const uint8_t* p, const uint8_t* e, CExtraItem& list, uint32_t& n) {
                          switch (type) {
                            case 1: {
                              // The last bitmap size table read is the font's.
                              CPhysicalSubExtraItemType1* table = nullptr;
                              const int rc = ReadItemInto(p, e, list, n, &table);
                              // The pointer is borrowed: the item belongs to the list, so the
                              // pointer is good only while that list lives. It is stored only
                              // after a successful read.
                              if (rc == kPfrOk) m_pBitmapSizeTable = table;
                              return rc;
                            }
                            case 2:
                              return ReadItemInto<CPhysicalSubExtraItemType2>(p, e, list, n);
                            case 3:
                              return ReadItemInto<CPhysicalSubExtraItemType3>(p, e, list, n);
                            case 4:
                              return ReadItemInto<CPhysicalSubExtraItemType4>(p, e, list, n);
                            case 5:
                              return ReadItemInto<CPhysicalSubExtraItemType5>(p, e, list, n);
                            default:
                              // A type with no class of its own is kept as a raw block, so
                              // WritePhysicalExtraItem can write it out again.
                              return ReadItemInto<CBlockSubExtraItem>(p, e, list, n);
                          }
                        });
}

bool CPhysicalFont::InsertRecord(CPfrCharList& list, std::unique_ptr<CPhysicalCharTableRecord> record,
                                 bool fromTail) {
  const uint16_t code = record->m_wCode;
  // Records arriving in ascending order are appended without a search. With 65 and 70 in the list,
  // 80 goes straight to the end, while 67 falls through to the search, which finds 70 and inserts
  // in front of it.
  if (fromTail && (list.empty() || list.back()->m_wCode < code)) {
    list.push_back(std::move(record));
    return true;
  }
  auto it = std::lower_bound(list.begin(), list.end(), code,
                             [](const auto& r, uint16_t c) { return r->m_wCode < c; });
  // The list stays as it was, and the rejected record is freed when this function returns, because
  // the parameter owns it.
  if (it != list.end() && (*it)->m_wCode == code) return false;
  list.insert(it, std::move(record));
  return true;
}

int CPhysicalFont::ReadCharSet(const uint8_t* bytes, const uint8_t* end, uint16_t count,
                               CPfrCharList& destination, uint8_t flags, uint32_t& length) {
  const uint8_t* p = bytes;
  // One prediction object is handed to the records in turn, so they must be read in stored order.
  // WriteCharSet likewise starts each set with a new one.
  CCharPrediction prediction;
  // Each record takes at least one byte.
  if (HasBytes(p, end, count)) destination.reserve(destination.size() + count);
  for (int i = 0; i < count; ++i) {
    auto record = std::make_unique<CPhysicalCharTableRecord>();
    record->SetPfrType(m_byPfrType);
    record->SetPhysicalFont(this);
    record->SetSharedCompoundGlyphList(m_pSharedList);
    uint32_t n = 0;
    // m_wStdSetWidth goes in with the flags, so the header must have been read by now. On failure
    // the records read so far stay in destination and length is not set.
    if (int rc = record->ReadCharRecord(p, end, flags, m_wStdSetWidth, prediction, n); rc != kPfrOk)
      return rc;
    p += n;
    // The result is ignored on purpose of the order rule: when a code occurs twice the first
    // record stays and the second is dropped, though p has already passed its bytes. The list can
    // therefore be shorter than count.
    InsertRecord(destination, std::move(record), true);
  }
  length = static_cast<uint32_t>(p - bytes);
  return kPfrOk;
}

int CPhysicalFont::ReadPhysicalFont(const uint8_t* bytes, const uint8_t* end, uint32_t& length) {
  const uint8_t* p = bytes;
  // These reads are not checked one by one. A failed read leaves p null, the reads after it carry
  // that along, and the test at the end of the run rejects the record.
  m_wFontRef = static_cast<uint16_t>(ReadWordEx(p, end));
  m_wOutlineResolution = static_cast<uint16_t>(ReadWordEx(p, end));
  m_wMetricsResolution = static_cast<uint16_t>(ReadWordEx(p, end));
  // The box values are signed, so the 16 bits are reinterpreted: 0xFF38 becomes -200.
  m_xmin = static_cast<int16_t>(ReadWordEx(p, end));
  m_ymin = static_cast<int16_t>(ReadWordEx(p, end));
  m_xmax = static_cast<int16_t>(ReadWordEx(p, end));
  m_ymax = static_cast<int16_t>(ReadWordEx(p, end));
  m_byFlags = static_cast<uint8_t>(ReadByteEx(p, end));
  // With bit 0x04 clear, one set width is stored here for the font, and it must be known before
  // the character records are read.
  if (!(m_byFlags & 0x04)) m_wStdSetWidth = static_cast<uint16_t>(ReadWordEx(p, end));
  if (p == nullptr) return kPfrInvalid;
  if (m_byFlags & 0x80) {
    m_extraItems = std::make_unique<CExtraItem>();
    uint32_t n = 0;
    if (int rc = ReadPhysicalExtraItem(p, end, *m_extraItems, n); rc != kPfrOk) return rc;
    p += n;
  }
  const uint32_t auxLength = Read3BytesEx(p, end);
  if (p != nullptr && auxLength > 0) {
    // The length is checked against the bytes left before anything is allocated: a block claiming
    // 500 bytes with 200 left is refused. A length of 0 creates no block.
    if (!HasBytes(p, end, auxLength)) return kPfrInvalid;
    m_auxData = std::make_unique<CDataBlock>();
    if (!m_auxData->Read(p, auxLength)) return kPfrNoMemory;
    p += auxLength;
  }
  m_byBlueCount = static_cast<uint8_t>(ReadByteEx(p, end));
  m_blueValues.clear();
  // The loop stops at the first failed read, and the null p is caught after the stem values. The
  // count and the values are written separately later, so m_byBlueCount must match the size of
  // m_blueValues.
  for (int i = 0; i < m_byBlueCount && p != nullptr; ++i)
    m_blueValues.push_back(static_cast<uint16_t>(ReadWordEx(p, end)));
  m_byBlueFuzz = static_cast<uint8_t>(ReadByteEx(p, end));
  m_byBlueScale = static_cast<uint8_t>(ReadByteEx(p, end));
  m_wStdVStem = static_cast<uint16_t>(ReadWordEx(p, end));
  m_wStdHStem = static_cast<uint16_t>(ReadWordEx(p, end));
  m_wCharsRead = static_cast<uint16_t>(ReadWordEx(p, end));
  if (p == nullptr) return kPfrInvalid;
  uint32_t n = 0;
  if (int rc = ReadCharSet(p, end, m_wCharsRead, m_charList, m_byFlags, n); rc != kPfrOk) return rc;
  p += n;
  // Every record now holds its own set width.
  m_byFlags |= 0x04;
  length = static_cast<uint32_t>(p - bytes);
  return kPfrOk;
}

uint32_t CPhysicalFont::DynamicMaxOffsetOfAnyCharGlyphData(const CPfrSubset* subset) const {
  uint32_t m = 0;
  for (const auto& r : m_charList) {
    if (PfrInSubset(subset, r->m_wCode)) m = std::max(m, r->m_dwGpsOffset);
  }
  return m;
}

uint8_t CPhysicalFont::DynamicFormat(const CPfrSubset* subset, bool classic) const {
  uint8_t f = m_byFlags;
  // Only a nonzero type needs its flags translated for classic records. For example 0xBF keeps
  // 0x81 from the mask and gains 0x04, giving 0x85.
  const bool fromCompact = classic && m_byPfrType != 0;
  if (fromCompact) {
    // Bits 1 and 3 to 5 mean nothing in a compact resource.
    f = static_cast<uint8_t>((f & (0x01 | 0x40 | 0x80)) | 0x04);
  }
  // The largest offset in the subset decides: 65535 still fits two bytes, 65536 does not.
  if (DynamicMaxOffsetOfAnyCharGlyphData(subset) >= 65536) {
    f |= 0x20;
  } else {
    f &= static_cast<uint8_t>(~0x20);
  }
  for (const auto& r : m_charList) {
    f |= r->m_byReadFlags;
    // Codes and sizes the read widths cannot hold (merged in, or a
    // compound program that grew) get the wide fields.
    if (PfrInSubset(subset, r->m_wCode) && (m_byPfrType == 0 || classic)) {
      // Code 0x141 sets 0x02 and a 300-byte program sets 0x10. One such character widens the field
      // for the whole set, because all records are written with the same flags.
      if (r->m_wCode > 0xFF) f |= 0x02;
      if (r->m_wGpsSize > 0xFF) f |= 0x10;
    }
  }
  // Never announce extra items that are not there.
  if (!m_extraItems) f &= static_cast<uint8_t>(~0x80);
  return f;
}

int CPhysicalFont::WritePhysicalExtraItem(CEnhanceBuf& buffer, const CExtraItem& items,
                                          const CPfrSubset* subset, uint32_t& length) const {
  CPfrOut out(buffer);
  out.Byte(items.m_byCount);
  for (const auto& item : items.m_items) {
    uint32_t n = 0;
    int rc = kPfrOk;
    // The list holds base pointers, so the concrete class is found by casting. Only the type 1
    // table is given the subset; the other items are written without regard to it.
    if (auto* t1 = dynamic_cast<const CPhysicalSubExtraItemType1*>(item.get())) {
      rc = t1->WriteSubExtraItem(buffer, subset, n);
    } else if (auto* t2 = dynamic_cast<const CPhysicalSubExtraItemType2*>(item.get())) {
      rc = t2->WriteSubExtraItem(buffer, n);
    } else if (auto* t3 = dynamic_cast<const CPhysicalSubExtraItemType3*>(item.get())) {
      rc = t3->WriteSubExtraItem(buffer, n);
    } else if (auto* t4 = dynamic_cast<const CPhysicalSubExtraItemType4*>(item.get())) {
      rc = t4->WriteSubExtraItem(buffer, n);
    } else if (auto* t5 = dynamic_cast<const CPhysicalSubExtraItemType5*>(item.get())) {
      rc = t5->WriteSubExtraItem(buffer, n);
    } else if (auto* raw = dynamic_cast<const CBlockSubExtraItem*>(item.get())) {
      rc = raw->WriteBlockSubExtraItem(buffer, n);
    }
    if (rc != kPfrOk) return rc;
  }
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

int CPhysicalFont::WriteCharSet(CEnhanceBuf& buffer, const CPfrSubset* subset, uint8_t flags,
                                uint32_t& count, uint32_t& length, bool classic) {
  const uint32_t start = buffer.GetCount();
  CCharPrediction prediction;
  count = 0;
  for (auto& r : m_charList) {
    // Skipped characters never reach the prediction, so it follows the records really written,
    // which is the sequence a reader will see.
    if (!PfrInSubset(subset, r->m_wCode)) continue;
    uint32_t n = 0;
    if (int rc = r->WriteCharRecord(buffer, flags, prediction, n, classic); rc != kPfrOk) return rc;
    ++count;
  }
  length = buffer.GetCount() - start;
  return kPfrOk;
}

int CPhysicalFont::WritePhysicalFont(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& length,
                                     bool classic) {
  const uint32_t start = buffer.GetCount();
  CPfrOut out(buffer);
  out.Word(m_wFontRef).Word(m_wOutlineResolution).Word(m_wMetricsResolution);
  out.Word(static_cast<uint16_t>(m_xmin)).Word(static_cast<uint16_t>(m_ymin));
  out.Word(static_cast<uint16_t>(m_xmax)).Word(static_cast<uint16_t>(m_ymax));
  // Worked out once and used for the header and for WriteCharSet, so the flags byte always matches
  // the layout of the records after it.
  const uint8_t flags = DynamicFormat(subset, classic);
  out.Byte(flags);
  // ReadPhysicalFont sets 0x04 once the characters are read, so a font that was read is written
  // without the common width.
  if (!(flags & 0x04)) out.Word(m_wStdSetWidth);
  // DynamicFormat clears 0x80 when m_extraItems is null, so the dereference below has an object.
  if (flags & 0x80) {
    uint32_t n = 0;
    if (int rc = WritePhysicalExtraItem(buffer, *m_extraItems, subset, n); rc != kPfrOk) return rc;
  }
  const uint32_t auxLength = m_auxData ? m_auxData->GetLength() : 0;
  out.Three(auxLength);
  if (m_auxData) out.Block(*m_auxData);
  out.Byte(m_byBlueCount);
  for (uint16_t v : m_blueValues) out.Word(v);
  out.Byte(m_byBlueFuzz).Byte(m_byBlueScale).Word(m_wStdVStem).Word(m_wStdHStem);
  const uint32_t countPos = buffer.GetCount();
  // Holds the place of the character count, which is known only after the subset has been applied;
  // it is filled in below.
  out.Word(0);
  uint32_t count = 0;
  uint32_t n = 0;
  if (int rc = WriteCharSet(buffer, subset, flags, count, n, classic); rc != kPfrOk) return rc;
  // The count field has 16 bits, so more than 65535 characters is a failure, not a truncated
  // count.
  if (!out.Ok() || count > 0xFFFF || !buffer.SetWord(countPos, static_cast<uint16_t>(count)))
    return kPfrNoMemory;
  m_nCharsWritten = count;
  length = buffer.GetCount() - start;
  return kPfrOk;
}

int CPhysicalFont::DynamicPhysicalFontSize(const CPfrSubset* subset, uint32_t& length) {
  length = 0;
  // The size is found by a complete trial write, which costs as much as a real one and also
  // updates m_nCharsWritten.
  CEnhanceBuf scratch(2048, 1024);
  uint32_t n = 0;
  const int rc = WritePhysicalFont(scratch, subset, n);
  if (rc == kPfrOk) length = n;
  return rc;
}

bool CPhysicalFont::DoesThisCharExists(uint16_t code) const {
  auto it = std::lower_bound(m_charList.begin(), m_charList.end(), code,
                             [](const auto& r, uint16_t c) { return r->m_wCode < c; });
  return it != m_charList.end() && (*it)->m_wCode == code;
}

bool CPhysicalFont::DoesBitmapExists() const {
  return m_pBitmapSizeTable != nullptr && m_pBitmapSizeTable->GetTableCount() != 0;
}

uint32_t CPhysicalFont::DynamicMaxBctSize(const CPfrSubset* subset) const {
  return m_pBitmapSizeTable != nullptr ? m_pBitmapSizeTable->DynamicMaxBctSize(subset) : 0;
}

void CPhysicalFont::DynamicMaxNumberOfControlledCoord(uint32_t& x, uint32_t& y, const CPfrSubset*) const {
  x = 0;
  y = 0;
}

// Codes are checked against the growing m_charList, so a code repeated within the incoming list
// counts as a duplicate too. Moved entries leave null pointers in list, and duplicates points at
// records list still owns; the caller must clear list before walking it again and drop those
// pointers with it.
void CPhysicalFont::MergeCharList2(CPfrCharList& list, std::vector<CPhysicalCharTableRecord*>& duplicates) {
  for (auto& record : list) {
    if (DoesThisCharExists(record->m_wCode)) {
      duplicates.push_back(record.get());
      continue;
    }
    // Taken before the move, after which record is null. Sizes 120 and 300 raise the total by 420
    // and the maximum to at least 300.
    const uint16_t size = record->m_wGpsSize;
    record->SetPhysicalFont(this);
    InsertRecord(m_charList, std::move(record), true);
    m_dwMaxMergedGpsSize = std::max<uint32_t>(m_dwMaxMergedGpsSize, size);
    m_nTotalMergedGpsSize += size;
  }
}

void CPhysicalFont::MergeCharList(CPfrCharList& list, std::vector<CPhysicalCharTableRecord*>& duplicates) {
  for (auto& record : list) {
    if (DoesThisCharExists(record->m_wCode)) {
      duplicates.push_back(record.get());
      continue;
    }
    record->SetPhysicalFont(this);
    // Always searches for the place; the resulting order is the same as when appending is tried
    // first.
    InsertRecord(m_charList, std::move(record), false);
  }
}

int CPhysicalFont::MergedPhysicalFont(CPhysicalFont& other) {
  std::vector<CPhysicalCharTableRecord*> duplicates;
  MergeCharList2(other.m_charList, duplicates);
  // The box grows to cover both fonts, even when every incoming character was a duplicate:
  // minimums -50 and -80 give -80.
  m_xmin = std::min(m_xmin, other.m_xmin);
  m_ymin = std::min(m_ymin, other.m_ymin);
  m_xmax = std::max(m_xmax, other.m_xmax);
  m_ymax = std::max(m_ymax, other.m_ymax);
  // What is left in the other list are the duplicates: they go with it.
  other.m_charList.clear();
  return kPfrOk;
}

// Assigns offsets in code order, with running as the next free position.
int CPhysicalFont::AdjustGPSOffset() {
  uint32_t running = 0;
  for (auto& r : m_charList) {
    if (r->IsCompound()) {
      uint32_t components = 0;
      uint32_t own = 0;
      if (int rc = r->GetGPSSize(running, components, own); rc != kPfrOk) return rc;
      // A compound's components are placed ahead of its own program. With running at 100, 40 bytes
      // of components and 12 of its own, the offset is 140 and the next character starts from 152.
      r->m_dwGpsOffset = running + components;
      running += components + own;
    } else {
      r->m_dwGpsOffset = running;
      uint32_t components = 0;
      uint32_t own = 0;
      r->GetGPSSize(running, components, own);
      // For a simple glyph only components moves the position on; own is not added.
      running += components;
    }
  }
  return kPfrOk;
}
