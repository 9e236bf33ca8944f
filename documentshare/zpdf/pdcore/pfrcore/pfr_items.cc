/*
 * Reads and writes extra items, which are blocks of a size byte, a type byte and that many data
 * bytes, and the bitmap character tables and glyph blocks one of them leads to. Typed readers take
 * their fields up to the item's own end and must land on it exactly. For bitmaps, reading runs
 * from the size item to the character tables at its offsets, then to the glyph data at the offsets
 * in their records. Writing glyph data replaces those record offsets, and the offsets decide field
 * widths, so the size item and the tables have to be written after it and with the same subset.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_items.h"

#include <algorithm>

#include "documentshare/include/hmf/kq/pd_log.h"

namespace {

// The bytes of one item (size and type bytes, then size data bytes) must
// lie before end; the item's own end is then set.
bool ItemSpan(const uint8_t* bytes, const uint8_t* end, const uint8_t*& itemEnd) {
  uint32_t size = 0;
  // The size byte counts data bytes without the two header bytes, so a size of 5 needs 7 bytes
  // here. Checking both header bytes as well is what lets BeginItem read the type byte without a
  // test of its own.
  if (!ReadByte(bytes, end, size) || !HasBytes(bytes, end, 2 + static_cast<uint64_t>(size)))
    return false;
  itemEnd = bytes + 2 + size;
  return true;
}

// Keeps the item's size and type bytes; the first data byte, null when the
// item passes end.
const uint8_t* BeginItem(CSubExtraItem& item, const uint8_t* bytes, const uint8_t* end,
                         const uint8_t*& itemEnd) {
  // On failure itemEnd keeps the caller's null and the item's fields stay as they were. On success
  // the caller must bound its reads by itemEnd and not by end, or a short item would take bytes of
  // the next one.
  if (!ItemSpan(bytes, end, itemEnd)) return nullptr;
  item.m_bySize = bytes[0];
  item.m_byType = bytes[1];
  return bytes + 2;
}

// A typed item's fields, read up to its own end, must fill it exactly.
int FinishTypedRead(const uint8_t* p, const uint8_t* itemEnd, const uint8_t* bytes, int bad,
                    uint32_t& length) {
  // The null test covers the whole run of reads before it, since a failed read leaves the pointer
  // null. A pointer short of itemEnd means data the fields do not account for, and this is refused
  // too. Length is set on success and includes the two header bytes.
  if (p == nullptr || p != itemEnd) return bad;
  length = static_cast<uint32_t>(itemEnd - bytes);
  return kPfrOk;
}

// Compares the bytes appended since out was made with the size byte already written, plus 2 for
// the header. A mismatch means a list was edited without updating the item's stored size. The
// bytes stay in the buffer in that case, so the caller has to give up the output or rewind it.
int FinishTypedWrite(const CPfrOut& out, uint8_t size, int bad, uint32_t& length) {
  length = out.Written();
  if (!out.Ok()) return kPfrNoMemory;
  return length == static_cast<uint32_t>(size) + 2 ? kPfrOk : bad;
}

}  // namespace

// Copies the data without looking at the type, so an item of a type the code does not know
// survives a read and a write unchanged.
int CBlockSubExtraItem::ReadBlockSubExtraItem(const uint8_t* bytes, const uint8_t* end,
                                              uint32_t& length) {
  const uint8_t* itemEnd = nullptr;
  const uint8_t* p = BeginItem(*this, bytes, end, itemEnd);
  if (p == nullptr) return kPfrInvalid;
  if (!m_data.Read(p, m_bySize)) return kPfrNoMemory;
  length = static_cast<uint32_t>(m_bySize) + 2;
  return kPfrOk;
}

// The stored size byte goes out as it is, so code that replaces m_data must set m_bySize to the
// new length. Otherwise a reader would step to the wrong place for the next item.
int CBlockSubExtraItem::WriteBlockSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  out.Byte(m_bySize).Byte(m_byType).Block(m_data);
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

int CBlockSubExtraItem::WriteBlockSubExtraItemToEnhanceBuf(CEnhanceBuf& buffer) const {
  uint32_t length = 0;
  return WriteBlockSubExtraItem(buffer, length);
}

int CExtraItem::ReadBlockExtraItem(const uint8_t* bytes, const uint8_t* end, uint32_t& length) {
  return ReadList(bytes, end, length, [](uint32_t, const uint8_t* p, const uint8_t* e, CExtraItem& items,
                                         uint32_t& n) { return ReadItemInto<CBlockSubExtraItem>(p, e, items, n); });
}

// Walks the list by the lengths readOne reports, so readOne must set n to the full item length,
// header included, for p to land on the next size byte. It is given the end of the whole list and
// has to confine itself to its item. The first failure ends the walk with that code, and items
// already appended stay in m_items.
int CExtraItem::ReadList(const uint8_t* bytes, const uint8_t* end, uint32_t& length, const ItemReader& readOne) {
  const uint8_t* p = bytes;
  m_byCount = static_cast<uint8_t>(ReadByteEx(p, end));
  if (p == nullptr) return kPfrInvalid;
  for (int i = 0; i < m_byCount; ++i) {
    uint32_t type = 0;
    // Peeks at the type byte, which follows the size byte, so that readOne can choose a class
    // before anything is consumed. This fails when the count byte promises more items than there
    // are bytes.
    if (!ReadByte(p + 1, end, type)) return kPfrInvalid;
    uint32_t n = 0;
    if (int rc = readOne(type, p, end, *this, n); rc != kPfrOk) return rc;
    p += n;
  }
  length = static_cast<uint32_t>(p - bytes);
  return kPfrOk;
}

// Writes the stored count byte and not the length of m_items, so code that adds or removes items
// must keep m_byCount equal to it. A failed item does not stop the loop, but the failure is
// remembered and decides the result.
int CExtraItem::WriteBlockExtraItem(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  out.Byte(m_byCount);
  for (const auto& item : m_items) {
    uint32_t n = 0;
    // Lists read raw hold only raw items.
    const auto* raw = dynamic_cast<const CBlockSubExtraItem*>(item.get());
    if (raw == nullptr || raw->WriteBlockSubExtraItem(buffer, n) != kPfrOk) out.Track(0);
  }
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

// ---- Bitmap character tables

namespace {

// These three widths are shared by the table's reader, its writer and its size calculation. A
// change to one bit's meaning must go through here, or computed sizes would no longer match the
// bytes written.
int CodeWidth(uint8_t flags) { return (flags & 0x01) ? 2 : 1; }
int SizeWidth(uint8_t flags) { return (flags & 0x02) ? 2 : 1; }
int OffsetWidth(uint8_t flags) { return (flags & 0x04) ? 3 : 2; }

}  // namespace

// Loads codes, sizes and offsets, while the glyph bytes stay empty until ReadBmpGlyphDataBlocks
// runs. With flags 0x05 a record is a 2-byte code, a 1-byte size and a 3-byte offset, 6 bytes in
// all. The loop stops once a field passes end, and the table is then refused with the records read
// so far left in m_records.
int CBct::ReadTable(const uint8_t* bytes, const uint8_t* end, uint16_t count, uint8_t flags,
                    uint32_t& length) {
  m_wCount = count;
  m_byFlags = flags;
  m_records.clear();
  const uint8_t* p = bytes;
  for (int i = 0; i < count && p != nullptr; ++i) {
    CBctRecord r;
    r.m_wCode = static_cast<uint16_t>(ReadFieldEx(p, end, CodeWidth(flags)));
    r.m_wSize = static_cast<uint16_t>(ReadFieldEx(p, end, SizeWidth(flags)));
    r.m_dwOffset = ReadFieldEx(p, end, OffsetWidth(flags));
    m_records.push_back(std::move(r));
  }
  if (p == nullptr) return kPfrInvalid;
  length = static_cast<uint32_t>(p - bytes);
  return kPfrOk;
}

// Uses the widths DynamicCharFormat picks now, not the flags that were read, so the table may be
// wider or narrower than its source. CExtraItemType1Bct::Write stores the same computed flags in
// the strike, which is how a reader learns the widths.
int CBct::WriteTable(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& length) const {
  const uint8_t f = DynamicCharFormat(subset);
  CPfrOut out(buffer);
  for (const CBctRecord& r : m_records) {
    if (!PfrInSubset(subset, r.m_wCode)) continue;
    out.Field(r.m_wCode, CodeWidth(f)).Field(r.m_wSize, SizeWidth(f)).Field(r.m_dwOffset, OffsetWidth(f));
  }
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

int CBct::ReadBmpGlyphDataBlocks(const uint8_t* sectionStart, const uint8_t* end, uint32_t& length) {
  uint32_t total = 0;
  for (CBctRecord& r : m_records) {
    // The sum is taken in 64 bits, so a large offset cannot wrap around and pass the check.
    if (!HasBytes(sectionStart, end, static_cast<uint64_t>(r.m_dwOffset) + r.m_wSize))
      return kPfrInvalid;
    if (!r.m_block.Read(sectionStart + r.m_dwOffset, r.m_wSize)) return kPfrNoMemory;
    total += r.m_wSize;
  }
  length = total;
  return kPfrOk;
}

// Appends the selected blocks one after another and points each record at its new place, counted
// from base. With base 100 and the buffer at 140, the first record gets offset 40. The base must
// be the buffer position that a reader will use as sectionStart. Records outside the subset keep
// their old offsets, and the Dynamic methods pass over them.
int CBct::WriteBmpGlyphDataBlocks(CEnhanceBuf& buffer, uint32_t base, const CPfrSubset* subset,
                                  uint32_t& length) {
  CPfrOut out(buffer);
  for (CBctRecord& r : m_records) {
    if (!PfrInSubset(subset, r.m_wCode)) continue;
    r.m_dwOffset = buffer.GetCount() - base;
    out.Block(r.m_block);
  }
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

// The offset width is chosen afresh in both directions: a largest offset of 65535 clears 0x04 and
// 65536 sets it. The code and size bits are only ever widened, so a table read with 2-byte codes
// keeps them even if the subset's codes would fit in one byte.
uint8_t CBct::DynamicCharFormat(const CPfrSubset* subset) const {
  uint8_t f = m_byFlags;
  if (DynamicMaxOffsetOfAnyBmpGlyph(subset) >= 65536) {
    f |= 0x04;
  } else {
    f &= static_cast<uint8_t>(~0x04);
  }
  // A code or size the stored widths cannot hold gets the wide form.
  for (const CBctRecord& r : m_records) {
    if (!PfrInSubset(subset, r.m_wCode)) continue;
    if (r.m_wCode > 0xFF) f |= 0x01;
    if (r.m_wSize > 0xFF) f |= 0x02;
  }
  return f;
}

// For 10 selected records in format 0x05 this is 10 x 6 = 60 bytes, the length WriteTable will
// produce. The two agree as long as neither the offsets nor the subset change in between.
uint32_t CBct::DynamicTableSize(const CPfrSubset* subset) const {
  const uint8_t f = DynamicCharFormat(subset);
  const uint32_t each = static_cast<uint32_t>(CodeWidth(f) + SizeWidth(f) + OffsetWidth(f));
  return DynamicRecordCount(subset) * each;
}

uint32_t CBct::DynamicRecordCount(const CPfrSubset* subset) const {
  uint32_t n = 0;
  for (const CBctRecord& r : m_records) n += PfrInSubset(subset, r.m_wCode) ? 1 : 0;
  return n;
}

uint32_t CBct::DynamicMaxOffsetOfAnyBmpGlyph(const CPfrSubset* subset) const {
  uint32_t m = 0;
  for (const CBctRecord& r : m_records) {
    if (PfrInSubset(subset, r.m_wCode)) m = std::max(m, r.m_dwOffset);
  }
  return m;
}

// Measures the loaded blocks and not the size field of the records, so the result is 0 until the
// glyph data has been read.
uint32_t CBct::DynamicMaxSizeOfAnyBmpGlyphDataBlock(const CPfrSubset* subset) const {
  uint32_t m = 0;
  for (const CBctRecord& r : m_records) {
    if (PfrInSubset(subset, r.m_wCode)) m = std::max(m, r.m_block.GetLength());
  }
  return m;
}

// The strike flags come from the enclosing item and set the widths of five fields, while the table
// flags byte is fixed. A strike thus takes from 8 bytes with no flags to 13 with all five set.
int CExtraItemType1Bct::Read(const uint8_t* bytes, const uint8_t* end, uint8_t strikeFlags,
                             uint32_t& tableSize, uint32_t& length) {
  const uint8_t* p = bytes;
  m_wXppm = static_cast<uint16_t>(ReadFieldEx(p, end, (strikeFlags & 0x01) ? 2 : 1));
  m_wYppm = static_cast<uint16_t>(ReadFieldEx(p, end, (strikeFlags & 0x02) ? 2 : 1));
  m_byTableFlags = static_cast<uint8_t>(ReadByteEx(p, end));
  m_dwTableSize = ReadFieldEx(p, end, (strikeFlags & 0x04) ? 3 : 2);
  m_dwTableOffset = ReadFieldEx(p, end, (strikeFlags & 0x08) ? 3 : 2);
  m_wRecordCount = static_cast<uint16_t>(ReadFieldEx(p, end, (strikeFlags & 0x10) ? 2 : 1));
  if (p == nullptr) return kPfrBadPhysicalItem;
  tableSize = m_dwTableSize;
  length = static_cast<uint32_t>(p - bytes);
  return kPfrOk;
}

int CExtraItemType1Bct::Write(CEnhanceBuf& buffer, const CPfrSubset* subset,
                              uint32_t& runningOffset, uint8_t strikeFlags,
                              uint32_t& length) const {
  length = 0;
  const uint32_t size = m_table.DynamicTableSize(subset);
  // A strike with no character in the subset is left out and takes no room in the running offset.
  // DynamicTableCount counts by the same rule, which keeps the count byte equal to the strikes
  // written.
  if (size == 0) return kPfrOk;
  CPfrOut out(buffer);
  out.Field(m_wXppm, (strikeFlags & 0x01) ? 2 : 1)
      .Field(m_wYppm, (strikeFlags & 0x02) ? 2 : 1)
      .Byte(m_table.DynamicCharFormat(subset))
      .Field(size, (strikeFlags & 0x04) ? 3 : 2)
      .Field(runningOffset, (strikeFlags & 0x08) ? 3 : 2)
      .Field(m_table.DynamicRecordCount(subset), (strikeFlags & 0x10) ? 2 : 1);
  // Each table starts where the previous one ends: sizes 60 and 40 give offsets 0 and 60 and leave
  // the running offset at 100. WriteBmpCharTable must therefore append the tables in the same
  // strike order with nothing between them.
  runningOffset += size;
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

// The amount read follows from the record count and the table flags, not from the stored table
// size, which is just logged here.
int CExtraItemType1Bct::ReadBmpCharTable(const uint8_t* afterPhysicalFont, const uint8_t* end,
                                         uint32_t& length) {
  PDDebugInfo(L"Bct size :%lu ", static_cast<unsigned long>(m_dwTableSize));
  if (!HasBytes(afterPhysicalFont, end, m_dwTableOffset)) return kPfrInvalid;
  return m_table.ReadTable(afterPhysicalFont + m_dwTableOffset, end, m_wRecordCount,
                           m_byTableFlags, length);
}

int CPhysicalSubExtraItemType1::ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end,
                                                 uint32_t& length) {
  const uint8_t* itemEnd = nullptr;
  const uint8_t* p = BeginItem(*this, bytes, end, itemEnd);
  if (p == nullptr) return kPfrInvalid;
  m_dwTotalSize = Read3BytesEx(p, itemEnd);
  m_byStrikeFlags = static_cast<uint8_t>(ReadByteEx(p, itemEnd));
  m_byStrikeCount = static_cast<uint8_t>(ReadByteEx(p, itemEnd));
  if (p == nullptr) return kPfrBadPhysicalItem;
  uint64_t sum = 0;
  for (int i = 0; i < m_byStrikeCount; ++i) {
    auto strike = std::make_unique<CExtraItemType1Bct>();
    uint32_t tableSize = 0;
    uint32_t n = 0;
    if (int rc = strike->Read(p, itemEnd, m_byStrikeFlags, tableSize, n); rc != kPfrOk) return rc;
    p += n;
    sum += tableSize;
    m_strikes.push_back(std::move(strike));
  }
  // The total in the item header must equal the sum of the strikes' table sizes, so a header that
  // disagrees with its strikes is refused before the item is accepted.
  if (sum != m_dwTotalSize) return kPfrBadPhysicalItem;
  return FinishTypedRead(p, itemEnd, bytes, kPfrBadPhysicalItem, length);
}

// Size and total are not known until the strikes are written, so zeros hold their places and are
// patched afterwards. The size sits at start and the 3-byte total at start + 2, behind the type
// byte.
int CPhysicalSubExtraItemType1::WriteSubExtraItem(CEnhanceBuf& buffer, const CPfrSubset* subset,
                                                  uint32_t& length) const {
  const uint32_t start = buffer.GetCount();
  const uint8_t flags = DynamicSizeFormat(subset);
  CPfrOut out(buffer);
  out.Byte(0).Byte(1).Three(0).Byte(flags).Byte(DynamicTableCount(subset));
  uint32_t running = 0;
  for (const auto& strike : m_strikes) {
    uint32_t n = 0;
    if (strike->Write(buffer, subset, running, flags, n) != kPfrOk) out.Track(0);
  }
  length = out.Written();
  // This test must come before the subtraction below: after a failed append length could be less
  // than 2 and length - 2 would wrap. The five fixed data bytes and 31 strikes of 8 bytes make 253
  // and fit, while 32 strikes make 261 and are refused.
  if (!out.Ok()) return kPfrNoMemory;
  // The size byte holds at most 255 data bytes.
  if (length - 2 > 0xFF) return kPfrBadPhysicalItem;
  buffer.SetByte(start, static_cast<uint8_t>(length - 2));
  buffer.Set3Bytes(start + 2, running);
  return kPfrOk;
}

int CPhysicalSubExtraItemType1::ReadBmpCharTable(const uint8_t* afterPhysicalFont,
                                                 const uint8_t* end, uint32_t& length) {
  uint32_t total = 0;
  for (auto& strike : m_strikes) {
    uint32_t n = 0;
    if (int rc = strike->ReadBmpCharTable(afterPhysicalFont, end, n); rc != kPfrOk) return rc;
    total += n;
  }
  length = total;
  return kPfrOk;
}

// Appends the tables back to back in strike order, which is the layout the offsets from
// WriteSubExtraItem describe. A strike left without characters adds no bytes.
int CPhysicalSubExtraItemType1::WriteBmpCharTable(CEnhanceBuf& buffer, const CPfrSubset* subset,
                                                  uint32_t& length) const {
  uint32_t total = 0;
  for (const auto& strike : m_strikes) {
    uint32_t n = 0;
    if (int rc = strike->WriteBmpCharTable(buffer, subset, n); rc != kPfrOk) return rc;
    total += n;
  }
  length = total;
  return kPfrOk;
}

int CPhysicalSubExtraItemType1::ReadBmpGlyphData(const uint8_t* sectionStart, const uint8_t* end,
                                                 uint32_t& length) {
  uint32_t total = 0;
  for (auto& strike : m_strikes) {
    uint32_t n = 0;
    if (int rc = strike->ReadBmpCharGlyphData(sectionStart, end, n); rc != kPfrOk) return rc;
    total += n;
  }
  length = total;
  return kPfrOk;
}

// Not const, because it moves the record offsets to the new positions. The widths and table sizes
// computed before this call may be out of date after it.
int CPhysicalSubExtraItemType1::WriteBmpGlyphData(CEnhanceBuf& buffer, uint32_t base,
                                                  const CPfrSubset* subset, uint32_t& length) {
  uint32_t total = 0;
  for (auto& strike : m_strikes) {
    uint32_t n = 0;
    if (int rc = strike->WriteBmpCharGlyphData(buffer, base, subset, n); rc != kPfrOk) return rc;
    total += n;
  }
  length = total;
  return kPfrOk;
}

// Keeps the two ppm width bits as read, since those values do not change, and works out the other
// three from the subset. The offset width is judged by the sum of the sizes, an upper bound on the
// last offset: tables of 40000 and 30000 bytes have offsets 0 and 40000, yet their sum of 70000
// selects 3-byte offsets.
uint8_t CPhysicalSubExtraItemType1::DynamicSizeFormat(const CPfrSubset* subset) const {
  uint32_t largest = 0;
  uint64_t sum = 0;
  uint32_t records = 0;
  for (const auto& strike : m_strikes) {
    const uint32_t size = strike->m_table.DynamicTableSize(subset);
    largest = std::max(largest, size);
    sum += size;
    records = std::max(records, strike->m_table.DynamicRecordCount(subset));
  }
  uint8_t f = m_byStrikeFlags & static_cast<uint8_t>(~(0x04 | 0x08 | 0x10));
  if (largest >= 65536) f |= 0x04;
  if (sum >= 65536) f |= 0x08;
  if (records >= 256) f |= 0x10;
  return f;
}

uint32_t CPhysicalSubExtraItemType1::DynamicMaxBctSize(const CPfrSubset* subset) const {
  uint32_t m = 0;
  for (const auto& strike : m_strikes) m = std::max(m, strike->m_table.DynamicTableSize(subset));
  return m;
}

uint32_t CPhysicalSubExtraItemType1::DynamicTableCount(const CPfrSubset* subset) const {
  uint32_t n = 0;
  for (const auto& strike : m_strikes) n += strike->m_table.DynamicTableSize(subset) > 0 ? 1 : 0;
  return n;
}

// The bytes before the first NUL become the identifier. An item with no NUL, with bytes after it
// or with no data at all is refused, because p then does not stop on the last data byte.
int CPhysicalSubExtraItemType2::ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end,
                                                 uint32_t& length) {
  const uint8_t* itemEnd = nullptr;
  const uint8_t* p = BeginItem(*this, bytes, end, itemEnd);
  if (p == nullptr) return kPfrInvalid;
  m_identifier.clear();
  while (p < itemEnd && *p != 0) m_identifier.push_back(*p++);
  // The NUL must be the last data byte.
  if (p != itemEnd - 1) return kPfrBadPhysicalItem;
  length = static_cast<uint32_t>(itemEnd - bytes);
  return kPfrOk;
}

// The stored size must count the terminator: an identifier of 3 bytes needs m_bySize 4, or the
// closing check refuses the item.
int CPhysicalSubExtraItemType2::WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  out.Byte(m_bySize).Byte(2).Bytes(m_identifier.data(), static_cast<uint32_t>(m_identifier.size())).Byte(0);
  return FinishTypedWrite(out, m_bySize, kPfrBadPhysicalItem, length);
}

int CPhysicalSubExtraItemType3::ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end,
                                                 uint32_t& length) {
  const uint8_t* itemEnd = nullptr;
  const uint8_t* p = BeginItem(*this, bytes, end, itemEnd);
  if (p == nullptr) return kPfrInvalid;
  // One byte holds both counts, the vertical one in the high four bits. A value of 0x23 means 2
  // vertical and 3 horizontal words, so the item has 1 + 10 = 11 data bytes. The loops need no
  // null test, as they run at most 15 times each and the final check catches a failed read.
  m_byCounts = static_cast<uint8_t>(ReadByteEx(p, itemEnd));
  m_byVertical = m_byCounts >> 4;
  m_byHorizontal = m_byCounts & 0x0F;
  m_vertical.clear();
  m_horizontal.clear();
  for (int i = 0; i < m_byVertical; ++i) m_vertical.push_back(static_cast<uint16_t>(ReadWordEx(p, itemEnd)));
  for (int i = 0; i < m_byHorizontal; ++i)
    m_horizontal.push_back(static_cast<uint16_t>(ReadWordEx(p, itemEnd)));
  return FinishTypedRead(p, itemEnd, bytes, kPfrBadPhysicalItem, length);
}

int CPhysicalSubExtraItemType3::WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  // The packed count byte is written as stored, so code that edits either list must update
  // m_byCounts along with m_bySize. Changing m_byVertical or m_byHorizontal alone has no effect on
  // the output.
  out.Byte(m_bySize).Byte(3).Byte(m_byCounts);
  for (uint16_t v : m_vertical) out.Word(v);
  for (uint16_t v : m_horizontal) out.Word(v);
  return FinishTypedWrite(out, m_bySize, kPfrBadPhysicalItem, length);
}

int CPhysicalSubExtraItemType4::ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end,
                                                 uint32_t& length) {
  const uint8_t* itemEnd = nullptr;
  const uint8_t* p = BeginItem(*this, bytes, end, itemEnd);
  if (p == nullptr) return kPfrInvalid;
  m_byCount = static_cast<uint8_t>(ReadByteEx(p, itemEnd));
  m_pairs.clear();
  // With a count of 0 the item ends after the count byte, and the base adjustment and flags are
  // absent. Otherwise two pairs with flags 0x01 take 1 + 2 + 1 + 2 x 5 = 14 data bytes.
  if (m_byCount != 0) {
    m_wBaseAdjustment = static_cast<uint16_t>(ReadWordEx(p, itemEnd));
    m_byFlags = static_cast<uint8_t>(ReadByteEx(p, itemEnd));
    const int codeWidth = (m_byFlags & 0x01) ? 2 : 1;
    const int adjWidth = (m_byFlags & 0x02) ? 2 : 1;
    for (int i = 0; i < m_byCount && p != nullptr; ++i) {
      Pair pair{};
      pair.first = static_cast<uint16_t>(ReadFieldEx(p, itemEnd, codeWidth));
      pair.second = static_cast<uint16_t>(ReadFieldEx(p, itemEnd, codeWidth));
      pair.adjustment = static_cast<uint16_t>(ReadFieldEx(p, itemEnd, adjWidth));
      m_pairs.push_back(pair);
    }
  }
  return FinishTypedRead(p, itemEnd, bytes, kPfrBadPhysicalItem, length);
}

int CPhysicalSubExtraItemType4::WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  out.Byte(m_bySize).Byte(4).Byte(m_byCount);
  // Mirrors the reader: base adjustment and flags are left out for a count of 0, as writing them
  // would make the item longer than its size byte says.
  if (m_byCount != 0) {
    out.Word(m_wBaseAdjustment).Byte(m_byFlags);
    const int codeWidth = (m_byFlags & 0x01) ? 2 : 1;
    const int adjWidth = (m_byFlags & 0x02) ? 2 : 1;
    for (const Pair& pair : m_pairs)
      out.Field(pair.first, codeWidth).Field(pair.second, codeWidth).Field(pair.adjustment, adjWidth);
  }
  return FinishTypedWrite(out, m_bySize, kPfrBadPhysicalItem, length);
}

int CPhysicalSubExtraItemType5::ReadSubExtraItem(const uint8_t* bytes, const uint8_t* end,
                                                 uint32_t& length) {
  const uint8_t* itemEnd = nullptr;
  const uint8_t* p = BeginItem(*this, bytes, end, itemEnd);
  if (p == nullptr) return kPfrInvalid;
  m_byCount = static_cast<uint8_t>(ReadByteEx(p, itemEnd));
  m_values.clear();
  // The values stay in one flat list, with record i starting at index 5 x i. Two records need 1 +
  // 20 = 21 data bytes. The loop ends at the first failed read, and the final check then refuses
  // the item.
  for (int i = 0; i < m_byCount * 5 && p != nullptr; ++i)
    m_values.push_back(static_cast<uint16_t>(ReadWordEx(p, itemEnd)));
  return FinishTypedRead(p, itemEnd, bytes, kPfrBadPhysicalItem, length);
}

int CPhysicalSubExtraItemType5::WriteSubExtraItem(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  out.Byte(m_bySize).Byte(5).Byte(m_byCount);
  for (uint16_t v : m_values) out.Word(v);
  return FinishTypedWrite(out, m_bySize, kPfrBadPhysicalItem, length);
}

int CSimpleCharExtraItemType1::ReadSimpleCharExtraItem(const uint8_t* bytes, const uint8_t* end,
                                                       uint32_t& length) {
  const uint8_t* itemEnd = nullptr;
  const uint8_t* p = BeginItem(*this, bytes, end, itemEnd);
  if (p == nullptr) return kPfrInvalid;
  m_first.clear();
  m_second.clear();
  // The byte counts pairs while the field counts values, up to 510, which is why it is 16 bits
  // wide. One pair and then two pairs give 1 + 4 + 1 + 8 = 14 data bytes. If the first list runs
  // past the item, the second count reads as 0 and the item is refused at the end.
  m_wFirstCount = static_cast<uint16_t>(2 * ReadByteEx(p, itemEnd));
  for (int i = 0; i < m_wFirstCount && p != nullptr; ++i)
    m_first.push_back(static_cast<uint16_t>(ReadWordEx(p, itemEnd)));
  m_wSecondCount = static_cast<uint16_t>(2 * ReadByteEx(p, itemEnd));
  for (int i = 0; i < m_wSecondCount && p != nullptr; ++i)
    m_second.push_back(static_cast<uint16_t>(ReadWordEx(p, itemEnd)));
  return FinishTypedRead(p, itemEnd, bytes, kPfrBadGlyphItem, length);
}

int CSimpleCharExtraItemType1::WriteSimpleCharExtraItem(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  // The stored counts are halved back to pairs, so they must stay even and match the lengths of
  // the two lists.
  out.Byte(m_bySize).Byte(m_byType).Byte(m_wFirstCount / 2);
  for (uint16_t v : m_first) out.Word(v);
  out.Byte(m_wSecondCount / 2);
  for (uint16_t v : m_second) out.Word(v);
  return FinishTypedWrite(out, m_bySize, kPfrBadGlyphItem, length);
}
