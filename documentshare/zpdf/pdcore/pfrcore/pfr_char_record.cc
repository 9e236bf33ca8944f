/*
 * Reads character records and the glyph programs they point to, and writes both back with new
 * offsets. Simple programs and the components of compound ones go into a shared list; a compound
 * program belongs to its record, and its elements point into that list. On writing, m_bWritten
 * lets a listed program go out once and m_dwNewOffset tells its users where it landed, so
 * WriteCharGlyphString has to run before WriteCharRecord. Compact records hold differences to a
 * running prediction and must be handled in sequence. Running out of bytes shows as a null cursor,
 * checked after a group of reads.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_char_record.h"

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_physical_font.h"

// ---- Simple programs

int CSimpleGlyph::ReadGlyphProgString(const uint8_t* bytes, uint32_t size) {
  m_dwSize = size;
  return m_bytes.Read(bytes, size) ? kPfrOk : kPfrNoMemory;
}

int CSimpleGlyph::WriteGlyphProgString(CEnhanceBuf& buffer) const {
  return buffer.AppendDataBlock(m_bytes) ? kPfrOk : kPfrNoMemory;
}

namespace {

// Reads nibbles, high nibble of each byte first.
class NibbleReader {
 public:
  NibbleReader(const uint8_t* p, const uint8_t* end) : m_p(p), m_end(end) {}
  // Counts first and checks afterwards, so after a refusal the count is already too high and the
  // reader is not to be used further. An odd nibble needs its whole byte: 3 nibbles ask for 2
  // bytes.
  bool Take(int n) {
    m_used += static_cast<uint64_t>(n);
    return HasBytes(m_p, m_end, (m_used + 1) / 2);
  }
  // The next nibble; call after Take(1) succeeded.
  uint32_t Last() const {
    const uint64_t i = m_used - 1;
    const uint8_t b = m_p[i / 2];
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
  }
  uint32_t Bytes() const { return static_cast<uint32_t>((m_used + 1) / 2); }

 private:
  const uint8_t* m_p;
  const uint8_t* m_end;
  uint64_t m_used = 0;
};

}  // namespace

// Measures the table without decoding it: values are only stepped over, and the raw bytes are kept
// for WriteOruTable to copy. The counts are stored only once the table has been kept, and length
// includes the count bytes in front.
int CSimpleGlyph::ReadOruTable(const uint8_t* bytes, const uint8_t* end, uint8_t format,
                               CGpsExecContext& context, uint32_t& length) const {
  const uint8_t* p = bytes;
  uint32_t x = 0;
  uint32_t y = 0;
  const bool classic = m_byPfrType == 0;
  const int countForm = format & 0x03;
  if (classic) {
    // One byte holds both counts, x in the low nibble: 0x32 means x = 2 and y = 3. Otherwise a
    // count has a byte of its own if its flag is set and is 0 if not.
    if (format & 0x04) {
      const uint32_t b = ReadByteEx(p, end);
      x = b & 0x0F;
      y = b >> 4;
    } else {
      if (format & 0x01) x = ReadByteEx(p, end);
      if (format & 0x02) y = ReadByteEx(p, end);
    }
  } else if (countForm == 1) {
    const uint32_t b = ReadByteEx(p, end);
    x = b & 0x0F;
    y = b >> 4;
  } else if (countForm >= 2) {
    x = ReadByteEx(p, end);
    y = ReadByteEx(p, end);
  }
  if (p == nullptr) return kPfrInvalid;
  const uint8_t* table = p;
  const uint32_t values = x + y;
  uint32_t tableLength = 0;
  if (classic) {
    const uint8_t* q = table;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < values && q != nullptr; ++i) {
      // A mask byte stands before each run of up to eight values and is used from its low bit; a
      // set bit means two bytes. Three values under mask 0x05 take 1 + 2 + 1 + 2 = 6 bytes.
      if (i % 8 == 0) mask = ReadByteEx(q, end);
      SkipBytesEx(q, end, (mask >> (i % 8)) & 1 ? 2 : 1);
    }
    if (q == nullptr) return kPfrInvalid;
    tableLength = static_cast<uint32_t>(q - table);
  } else {
    NibbleReader nibbles(table, end);
    const int longNibbles = countForm == 3 ? 4 : 3;
    uint32_t indicator = 0;
    int indicatorBits = 0;
    for (uint32_t i = 0; i < values; ++i) {
      bool isLong = false;
      // The first x and the first y have length bits of their own in format. Where x is 0, value 0
      // is already the first y and must fall to the second test.
      if (i == 0 && x > 0) {
        isLong = format & 0x10;
      } else if (i == x) {
        isLong = format & 0x20;
      } else if (format & 0x40) {
        // Other values take their length from indicator nibbles mixed into the stream, one for up
        // to four values, low bit first; without 0x40 they are short. With format 0x51, x = 2, y =
        // 1 and indicator 1, the nibbles are 3, then 1 + 3, then 2: nine in all, or 5 bytes.
        if (indicatorBits == 0) {
          if (!nibbles.Take(1)) return kPfrInvalid;
          indicator = nibbles.Last();
          indicatorBits = 4;
        }
        isLong = indicator & 1;
        indicator >>= 1;
        --indicatorBits;
      }
      if (!nibbles.Take(isLong ? longNibbles : 2)) return kPfrInvalid;
    }
    tableLength = nibbles.Bytes();
  }
  if (!context.m_table.Read(table, tableLength)) return kPfrNoMemory;
  context.m_wXCount = static_cast<uint16_t>(x);
  context.m_wYCount = static_cast<uint16_t>(y);
  length = static_cast<uint32_t>(table - bytes) + tableLength;
  return kPfrOk;
}

int CSimpleGlyph::WriteOruTable(CEnhanceBuf& buffer, uint8_t format, const CGpsExecContext& context,
                                uint32_t& length) const {
  CPfrOut out(buffer);
  // The packed byte keeps four bits of each count: 15 fits, 17 would go out as 1. format must also
  // be the one the table was read with, as the table is copied unchanged.
  const uint32_t nib = ((context.m_wYCount & 0x0F) << 4) | (context.m_wXCount & 0x0F);
  if (m_byPfrType == 0) {
    if (format & 0x04) {
      out.Byte(nib);
    } else {
      if (format & 0x01) out.Byte(context.m_wXCount);
      if (format & 0x02) out.Byte(context.m_wYCount);
    }
  } else {
    const int countForm = format & 0x03;
    if (countForm >= 2) out.Byte(context.m_wXCount).Byte(context.m_wYCount);
    if (countForm == 1) out.Byte(nib);
  }
  out.Block(context.m_table);
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

int CSimpleGlyph::ReadGlyphExtraItem(const uint8_t* bytes, const uint8_t* end, CExtraItem& items,
                                     uint32_t& length) {
  // Type 1 is parsed into a class of its own; other types are kept in the generic one so that they
  // can be written back.
  const int rc = items.ReadList(bytes, end, length,
                                [](uint32_t type, const uint8_t* p, const uint8_t* e, CExtraItem& list, uint32_t& n) {
                                  return type == 1 ? ReadItemInto<CSimpleCharExtraItemType1>(p, e, list, n)
                                                   : ReadItemInto<CBlockSubExtraItem>(p, e, list, n);
                                });
  if (rc == kPfrOk) m_dwExtraItemLength = length;
  return rc;
}

int CSimpleGlyph::WriteGlyphExtraItem(CEnhanceBuf& buffer, const CExtraItem& items,
                                      uint32_t& length) const {
  CPfrOut out(buffer);
  out.Byte(items.m_byCount);
  for (const auto& item : items.m_items) {
    uint32_t n = 0;
    if (const auto* typed = dynamic_cast<const CSimpleCharExtraItemType1*>(item.get())) {
      if (int rc = typed->WriteSimpleCharExtraItem(buffer, n); rc != kPfrOk) return rc;
    } else if (const auto* raw = dynamic_cast<const CBlockSubExtraItem*>(item.get())) {
      out.Track(raw->WriteBlockSubExtraItem(buffer, n) == kPfrOk);
    }
  }
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

// ---- Compound programs

int CSingleGlyph::SkipGpsArgs(uint8_t format, uint32_t& length) {
  // Two two-bit fields pick a width each. For format 0x09 the low field is 1 and gives 2, the next
  // is 2 and gives 1: 3 bytes. Nothing is moved here; the caller skips.
  static const int kWidth[4] = {1, 2, 1, 0};
  length = static_cast<uint32_t>(kWidth[format & 0x03] + kWidth[(format >> 2) & 0x03]);
  return kPfrOk;
}

// Splits an element into a header, kept raw for the writer, and the component's size and offset.
// The offset can come out negative, since reference is signed; ReadCompoundGlyphElement refuses
// that.
int CSingleGlyph::ReadSingleGlyph(const uint8_t* bytes, const uint8_t* end, int64_t& reference,
                                  uint32_t& length) {
  const uint8_t* p = bytes;
  m_byFormat = static_cast<uint8_t>(ReadByteEx(p, end));
  if (m_byPfrType == 0) {
    uint32_t args = 0;
    SkipGpsArgs(m_byFormat, args);
    SkipBytesEx(p, end, ((m_byFormat & 0x10) ? 2 : 0) + ((m_byFormat & 0x20) ? 2 : 0) + args);
    if (p == nullptr) return kPfrInvalid;
    if (!m_header.Read(bytes, static_cast<uint32_t>(p - bytes))) return kPfrNoMemory;
    m_gpsSize = static_cast<uint16_t>(ReadFieldEx(p, end, (m_byFormat & 0x40) ? 2 : 1));
    m_gpsOffset = ReadFieldEx(p, end, (m_byFormat & 0x80) ? 3 : 2);
  } else {
    const int small = m_bSmall ? 1 : 0;
    const int kPlacement[6] = {0, 1, 2, 3 - small, 4 - small, 0};
    // The format is packed by multiplication, not in bits: two placement forms of six values each,
    // with z on top. 148 gives 148 % 6 = 4, 148 / 6 % 6 = 0 and z = 4. Values from 252 up would
    // give z = 7 and are refused.
    const int v = m_byFormat;
    const int z = v / 36;
    if (z > 6) return kPfrInvalid;
    SkipBytesEx(p, end, static_cast<uint64_t>(kPlacement[v % 6] + kPlacement[(v / 6) % 6]));
    if (p == nullptr) return kPfrInvalid;
    if (!m_header.Read(bytes, static_cast<uint32_t>(p - bytes))) return kPfrNoMemory;
    uint32_t value = 0;
    switch (z) {
      case 0:
      case 1:
      case 2:
        // Forms 0 to 2 put the component right before reference and move reference down to it.
        // With reference 1000 and z = 1, a byte of 44 means size 300 and offset 700, and the next
        // such element ends at 700.
        value = ReadFieldEx(p, end, z == 2 ? 2 : 1);
        m_gpsSize = static_cast<uint16_t>(z == 1 ? value + 256 : value);
        m_gpsOffset = reference - m_gpsSize;
        reference = m_gpsOffset;
        break;
      case 3:
        // The top 9 of 24 bits are the size, the low 15 the distance back from reference, which
        // stays where it is. Forms 4 and 5 also have a 9-bit size, but with an absolute offset of
        // 15 or 23 bits.
        value = Read3BytesEx(p, end);
        m_gpsSize = static_cast<uint16_t>(value >> 15);
        m_gpsOffset = reference - (value & 0x7FFF);
        break;
      case 4:
        value = Read3BytesEx(p, end);
        m_gpsSize = static_cast<uint16_t>(value >> 15);
        m_gpsOffset = value & 0x7FFF;
        break;
      case 5:
        value = ReadUInt32Ex(p, end);
        m_gpsSize = static_cast<uint16_t>(value >> 23);
        m_gpsOffset = value & 0x7FFFFF;
        break;
      default:
        m_gpsSize = static_cast<uint16_t>(ReadWordEx(p, end));
        m_gpsOffset = Read3BytesEx(p, end);
        break;
    }
  }
  if (p == nullptr) return kPfrInvalid;
  length = static_cast<uint32_t>(p - bytes);
  return kPfrOk;
}

int CSingleGlyph::WriteSingleGlyph(CEnhanceBuf& elementBuffer, const CSimpleGlyph& component,
                                   uint32_t& length) const {
  const uint32_t start = elementBuffer.GetCount();
  // The offset is the one set when the component was written, so that has to happen first. The
  // limits are those of the widest forms, three bytes and two.
  const uint32_t o = component.m_dwNewOffset;
  const uint32_t s = component.m_dwSize;
  if (o > 0xFFFFFF || s > 0xFFFF) return kPfrInvalid;
  CPfrOut out(elementBuffer);
  out.Block(m_header);
  uint8_t format = m_byFormat;
  if (m_byPfrType == 0) {
    // Width bits are added but not removed: an element read with a three-byte offset keeps that
    // width even if the new offset is small.
    if (o >= 65536) format |= 0x80;
    if (s > 0xFF) format |= 0x40;
    out.Field(s, (format & 0x40) ? 2 : 1).Field(o, (format & 0x80) ? 3 : 2);
  } else {
    int z = 6;
    // The relative forms are not written; the narrowest absolute form that fits is taken. Size 300
    // at offset 1000 gives 300 * 32768 + 1000 = 9831400, which fits 24 bits because the size is
    // below 512.
    if (s < 512 && o < 32768) {
      z = 4;
      out.Three(s * 32768 + o);
    } else if (s < 512 && o < 8388608) {
      z = 5;
      out.DWord(s * 8388608 + o);
    } else {
      out.Word(s).Three(o);
    }
    // Both placement forms are kept, as the copied header bytes depend on them, and only z
    // changes: 40 with z = 4 becomes 4 + 0 + 144 = 148.
    format = static_cast<uint8_t>(m_byFormat % 6 + 6 * ((m_byFormat / 6) % 6) + 36 * z);
  }
  length = out.Written();
  if (!out.Ok()) return kPfrNoMemory;
  // The copied header still starts with the old format byte, which is replaced now that the new
  // widths are settled.
  elementBuffer.SetByte(start, format);
  return kPfrOk;
}

int CCompoundGlyph::ReadGlyphProgString(const uint8_t* bytes, const uint8_t* sectionStart,
                                        const uint8_t* end, uint16_t size, uint32_t& length) {
  const uint8_t* p = bytes;
  m_wGpsSize = size;
  m_byFormat = static_cast<uint8_t>(ReadByteEx(p, end));
  if (p == nullptr) return kPfrInvalid;
  if (m_byFormat & 0x40) {
    uint32_t n = 0;
    if (int rc = m_extraItems.ReadBlockExtraItem(p, end, n); rc != kPfrOk) return rc;
    p += n;
  }
  uint32_t n = 0;
  uint32_t total = 0;
  if (int rc = ReadCompoundGlyphElement(p, sectionStart, end, m_byFormat & 0x3F, n, total); rc != kPfrOk)
    return rc;
  p += n;
  const uint64_t consumed = static_cast<uint64_t>(p - bytes);
  // Bytes that size covers beyond the last element are kept and written back. They need no test
  // against end, as ReadCharGlyphString has already made sure that the whole program is there.
  if (consumed < size && !m_trailing.Read(p, static_cast<uint32_t>(size - consumed))) return kPfrNoMemory;
  length = size;
  return kPfrOk;
}

int CCompoundGlyph::ReadCompoundGlyphElement(const uint8_t* bytes, const uint8_t* sectionStart,
                                             const uint8_t* end, int count, uint32_t& length,
                                             uint32_t& totalComponentSize) {
  const bool small = m_byPfrType == 2 && m_pPhysicalFont != nullptr &&
                     m_pPhysicalFont->GetOutlineResolution() < 256;
  // The first relative component ends where the compound program itself begins, so m_programOffset
  // must be set before reading.
  int64_t reference = m_programOffset;
  const uint8_t* p = bytes;
  totalComponentSize = 0;
  for (int i = 0; i < count; ++i) {
    auto element = std::make_unique<CSingleGlyph>(m_byPfrType, small);
    uint32_t n = 0;
    if (int rc = element->ReadSingleGlyph(p, end, reference, n); rc != kPfrOk) return rc;
    p += n;
    // An empty or misplaced component would be rewritten as an empty
    // program: refused instead.
    if (element->m_gpsSize == 0) {
      PDDebugInfo(L"pSingleGlyph->m_gpsSize=0, pSingleGlyph->m_gpsOffset=%d, i=%d, nElements=%d",
                  static_cast<int>(element->m_gpsOffset), i, count);
      return kPfrInvalid;
    }
    if (element->m_gpsOffset < 0) {
      PDDebugInfo(L"pSingleGlyph->m_gpsSize=%d, pSingleGlyph->m_gpsOffset=%d, i=%d, nElements=%d",
                  static_cast<int>(element->m_gpsSize), static_cast<int>(element->m_gpsOffset), i, count);
      return kPfrInvalid;
    }
    // Has to come after the test for a negative offset: as an unsigned number, -4 plus a size of
    // 10 would wrap round to 6 and pass.
    if (!HasBytes(sectionStart, end, static_cast<uint64_t>(element->m_gpsOffset) + element->m_gpsSize))
      return kPfrInvalid;
    if (m_pSharedList == nullptr) return kPfrInvalid;
    // The element keeps a pointer to this entry, so the list must not move its entries when it
    // grows.
    CSimpleGlyph& component = m_pSharedList->emplace_back();
    component.SetPfr(m_byPfrType);
    component.SetPhysicalFont(m_pPhysicalFont);
    if (int rc = component.ReadGlyphProgString(sectionStart + element->m_gpsOffset, element->m_gpsSize);
        rc != kPfrOk)
      return rc;
    component.m_dwOffset = static_cast<uint32_t>(element->m_gpsOffset);
    component.m_bWritten = false;
    element->SetGlyphPos(&component);
    totalComponentSize += element->m_gpsSize;
    m_elements.push_back(std::move(element));
  }
  length = static_cast<uint32_t>(p - bytes);
  return kPfrOk;
}

int CCompoundGlyph::WriteBlockExtraItemToEnhanceBuf(CEnhanceBuf& buffer, const CExtraItem& items) {
  uint32_t n = 0;
  return items.WriteBlockExtraItem(buffer, n);
}

int CCompoundGlyph::WriteCompoundGlyphElement(CEnhanceBuf& buffer, uint32_t base,
                                              CEnhanceBuf& elementBuffer, uint32_t& length) {
  const uint32_t start = buffer.GetCount();
  for (const auto& element : m_elements) {
    CSimpleGlyph* component = element->GetPos();
    if (component == nullptr) return kPfrInvalid;
    // A component already in buffer keeps its offset and adds nothing, so length can be 0 even
    // with elements present. The element itself is written after this step because it needs the
    // new offset.
    if (!component->m_bWritten) {
      component->m_dwNewOffset = buffer.GetCount() - base;
      if (int rc = component->WriteGlyphProgString(buffer); rc != kPfrOk) return rc;
      component->m_bWritten = true;
    }
    uint32_t n = 0;
    if (int rc = element->WriteSingleGlyph(elementBuffer, *component, n); rc != kPfrOk) return rc;
  }
  length = buffer.GetCount() - start;
  return kPfrOk;
}

int CCompoundGlyph::WriteGlyphProgString(CEnhanceBuf& buffer, uint32_t base, uint32_t& componentsLength,
                                         uint32_t& ownLength) {
  // Elements are gathered apart because their components have to reach buffer first. The
  // compound's own bytes then stand in one piece at the end of buffer, which WriteCharGlyphString
  // relies on to work out the offset.
  CEnhanceBuf elements(100, 32);
  CPfrOut out(elements);
  out.Byte(m_byFormat);
  if (m_byFormat & 0x40) {
    if (int rc = WriteBlockExtraItemToEnhanceBuf(elements, m_extraItems); rc != kPfrOk) return rc;
  }
  uint32_t n = 0;
  if (int rc = WriteCompoundGlyphElement(buffer, base, elements, n); rc != kPfrOk) return rc;
  out.Block(m_trailing);
  if (!out.Ok() || !buffer.AppendDataFromBuffer(elements.GetBuffer(), elements.GetCount()))
    return kPfrNoMemory;
  componentsLength = n;
  ownLength = elements.GetCount();
  return kPfrOk;
}

// Compares whole programs along the list, so the cost grows with its length; null means that none
// is equal.
CSimpleGlyph* CCompoundGlyph::GetSharedGlyphPos(CPfrGlyphList& list, const CSimpleGlyph& glyph) {
  for (CSimpleGlyph& g : list) {
    if (g.GetBytes() == glyph.GetBytes()) return &g;
  }
  return nullptr;
}

// ---- Character records

int CPhysicalCharTableRecord::ReadCharRecord(const uint8_t* bytes, const uint8_t* end, uint8_t flags,
                                             uint16_t standardSetWidth, CCharPrediction& prediction,
                                             uint32_t& length) {
  const uint8_t* p = bytes;
  if (m_byPfrType == 0) {
    m_wCode = static_cast<uint16_t>(ReadFieldEx(p, end, (flags & 0x02) ? 2 : 1));
    m_wSetWidth = (flags & 0x04) ? static_cast<uint16_t>(ReadWordEx(p, end)) : standardSetWidth;
    // Without a byte of its own the value is the code if 0x40 is set, and 0 otherwise.
    if (flags & 0x08) {
      m_wAscii = static_cast<uint16_t>(ReadByteEx(p, end));
    } else {
      m_wAscii = (flags & 0x40) ? m_wCode : 0;
    }
    m_wGpsSize = static_cast<uint16_t>(ReadFieldEx(p, end, (flags & 0x10) ? 2 : 1));
    m_dwGpsOffset = ReadFieldEx(p, end, (flags & 0x20) ? 3 : 2);
    m_byReadFlags = flags;
    m_byFormat = 0;
  } else {
    m_byFormat = static_cast<uint8_t>(ReadByteEx(p, end));
    // Holds four two-bit forms, from the low end for code, set width, size and offset. Differences
    // for code and width wrap at 65536.
    const uint8_t f = m_byFormat;
    switch (f & 0x03) {
      case 0:
        m_wCode = prediction.code;
        break;
      case 1:
        m_wCode = static_cast<uint16_t>(prediction.code + ReadByteEx(p, end));
        break;
      case 2:
        m_wCode = static_cast<uint16_t>(prediction.code + ReadWordEx(p, end));
        break;
      // No code is stored and m_wCode stays as it was. WriteCompact keeps this form only while the
      // code is 0.
      default:
        break;
    }
    switch ((f >> 2) & 0x03) {
      case 0:
        m_wSetWidth = prediction.setWidth;
        break;
      case 1:
        m_wSetWidth = static_cast<uint16_t>(prediction.setWidth + ReadByteEx(p, end));
        break;
      case 2:
        m_wSetWidth = static_cast<uint16_t>(prediction.setWidth - ReadByteEx(p, end));
        break;
      default:
        m_wSetWidth = static_cast<uint16_t>(ReadWordEx(p, end));
        break;
    }
    switch ((f >> 4) & 0x03) {
      case 0:
        m_wGpsSize = static_cast<uint16_t>(ReadByteEx(p, end));
        break;
      case 1:
        m_wGpsSize = static_cast<uint16_t>(ReadByteEx(p, end) + 256);
        break;
      case 2:
        m_wGpsSize = static_cast<uint16_t>(ReadByteEx(p, end) + 512);
        break;
      default:
        m_wGpsSize = static_cast<uint16_t>(ReadWordEx(p, end));
        break;
    }
    switch ((f >> 6) & 0x03) {
      case 0:
        m_dwGpsOffset = prediction.offset;
        break;
      case 1:
        m_dwGpsOffset = prediction.offset + ReadByteEx(p, end);
        break;
      case 2:
        m_dwGpsOffset = ReadWordEx(p, end);
        break;
      default:
        m_dwGpsOffset = Read3BytesEx(p, end);
        break;
    }
    m_wAscii = (flags & 0x40) ? m_wCode : 0;
    m_byReadFlags = 0;
    // The next record is read against these values, so records must be taken in their stored order
    // with the same prediction object.
    prediction.After(m_wCode, m_wSetWidth, m_dwGpsOffset, m_wGpsSize);
  }
  if (p == nullptr) return kPfrInvalid;
  length = static_cast<uint32_t>(p - bytes);
  m_byRecordLength = static_cast<uint8_t>(length);
  return kPfrOk;
}

// Keeps the three lower forms and picks an explicit offset, two bytes up to 65535 and three above.
// The predicted offset forms 0 and 1 are read but not written.
uint8_t CPhysicalCharTableRecord::DynamicCharFormat() const {
  const uint8_t offsetForm = m_dwGpsOffset < 65536 ? 2 : 3;
  return static_cast<uint8_t>((m_byFormat & 0x3F) | (offsetForm << 6));
}

int CPhysicalCharTableRecord::WriteCompact(CPfrOut& out, CCharPrediction& prediction) {
  uint8_t f = DynamicCharFormat();
  // A kept form that no longer holds the difference to the prediction
  // (neighbours merged in or left out) gives way to the narrowest that does.
  const uint32_t codeUp = static_cast<uint16_t>(m_wCode - prediction.code);
  // codeUp is a difference modulo 65536, so form 2 holds any code: 5 after a prediction of 10 is
  // 65531, and adding that to 10 wraps back to 5.
  int codeForm = f & 0x03;
  const bool codeHolds = (codeForm == 0 && codeUp == 0) || (codeForm == 1 && codeUp <= 0xFF) ||
                         codeForm == 2 || (codeForm == 3 && m_wCode == 0);
  if (!codeHolds) codeForm = codeUp == 0 ? 0 : (codeUp <= 0xFF ? 1 : 2);

  // Taken both ways, since a width just below the prediction looks huge upwards: 600 against 620
  // is 65516 up but 20 down, which fits the one byte of form 2.
  const uint32_t widthUp = static_cast<uint16_t>(m_wSetWidth - prediction.setWidth);
  const uint32_t widthDown = static_cast<uint16_t>(prediction.setWidth - m_wSetWidth);
  int widthForm = (f >> 2) & 0x03;
  const bool widthHolds = (widthForm == 0 && widthUp == 0) || (widthForm == 1 && widthUp <= 0xFF) ||
                          (widthForm == 2 && widthDown <= 0xFF) || widthForm == 3;
  if (!widthHolds) widthForm = widthUp == 0 ? 0 : (widthUp <= 0xFF ? 1 : (widthDown <= 0xFF ? 2 : 3));

  // A program that grew past its size form gets a wider one.
  int sizeForm = (f >> 4) & 0x03;
  const uint32_t s = m_wGpsSize;
  const bool sizeHolds = (sizeForm == 0 && s <= 0xFF) || (sizeForm == 1 && s >= 256 && s <= 511) ||
                         (sizeForm == 2 && s >= 512 && s <= 767) || sizeForm == 3;
  if (!sizeHolds) sizeForm = s <= 0xFF ? 0 : (s <= 511 ? 1 : (s <= 767 ? 2 : 3));

  // Tested before the first byte goes out, so a refused record leaves nothing in the buffer and
  // the prediction untouched.
  if (m_dwGpsOffset > 0xFFFFFF) return kPfrInvalid;
  f = static_cast<uint8_t>(codeForm | (widthForm << 2) | (sizeForm << 4) | (f & 0xC0));
  m_byFormat = f;
  out.Byte(f);
  if (codeForm == 1) out.Byte(codeUp);
  if (codeForm == 2) out.Word(codeUp);
  if (widthForm == 1) out.Byte(widthUp);
  if (widthForm == 2) out.Byte(widthDown);
  if (widthForm == 3) out.Word(m_wSetWidth);
  if (sizeForm == 3) {
    out.Word(s);
  } else {
    // Size 300 has form 1 and goes out as 300 - 256 = 44.
    out.Byte(s - 256u * static_cast<uint32_t>(sizeForm));
  }
  out.Field(m_dwGpsOffset, (f >> 6) == 2 ? 2 : 3);
  prediction.After(m_wCode, m_wSetWidth, m_dwGpsOffset, m_wGpsSize);
  return kPfrOk;
}

int CPhysicalCharTableRecord::WriteCharRecord(CEnhanceBuf& buffer, uint8_t flags, CCharPrediction& prediction,
                                              uint32_t& length, bool classic) {
  CPfrOut out(buffer);
  if (classic || m_byPfrType == 0) {
    // An offset of 65536 needs 0x20 in flags or the record is refused. Code and size must likewise
    // fit the widths that flags give them.
    if (m_dwGpsOffset > ((flags & 0x20) ? 0xFFFFFFu : 0xFFFFu)) return kPfrInvalid;
    out.Field(m_wCode, (flags & 0x02) ? 2 : 1);
    if (flags & 0x04) out.Word(m_wSetWidth);
    if (flags & 0x08) out.Byte(m_wAscii);
    out.Field(m_wGpsSize, (flags & 0x10) ? 2 : 1).Field(m_dwGpsOffset, (flags & 0x20) ? 3 : 2);
  } else if (int rc = WriteCompact(out, prediction); rc != kPfrOk) {
    return rc;
  }
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

int CPhysicalCharTableRecord::ReadCharGlyphString(const uint8_t* sectionStart, const uint8_t* end,
                                                  uint32_t& length) {
  if (!HasBytes(sectionStart, end, static_cast<uint64_t>(m_dwGpsOffset) + m_wGpsSize)) return kPfrInvalid;
  const uint8_t* bytes = sectionStart + m_dwGpsOffset;
  // The high bit of the first byte marks a compound program. An empty program has no first byte to
  // look at and counts as simple.
  if (m_wGpsSize > 0 && (bytes[0] & 0x80)) {
    auto compound = std::make_unique<CCompoundGlyph>();
    compound->SetPfr(m_byPfrType);
    compound->SetPhysicalFont(m_pPhysicalFont);
    compound->SetSharedCompoundGlyphList(m_pSharedList);
    compound->m_programOffset = m_dwGpsOffset;
    // m_owned keeps the compound alive and tells the writers that there is one; with m_owned
    // empty, m_pGps points to a simple program in the shared list.
    m_pGps = compound.get();
    m_owned = std::move(compound);
    return m_owned->ReadGlyphProgString(bytes, sectionStart, end, m_wGpsSize, length);
  }
  if (m_pSharedList == nullptr) return kPfrInvalid;
  CSimpleGlyph& simple = m_pSharedList->emplace_back();
  simple.SetPfr(m_byPfrType);
  simple.SetPhysicalFont(m_pPhysicalFont);
  simple.SetSharedCompoundGlyphList(m_pSharedList);
  if (int rc = simple.ReadGlyphProgString(bytes, m_wGpsSize); rc != kPfrOk) return rc;
  simple.m_bWritten = false;
  simple.m_dwOffset = m_dwGpsOffset;
  m_pGps = &simple;
  length = m_wGpsSize;
  return kPfrOk;
}

int CPhysicalCharTableRecord::WriteCharGlyphString(CEnhanceBuf& buffer, uint32_t base, uint32_t& length) {
  length = 0;
  if (m_owned) {
    uint32_t components = 0;
    uint32_t own = 0;
    if (int rc = m_owned->WriteGlyphProgString(buffer, base, components, own); rc != kPfrOk) return rc;
    if (own > 0xFFFF) return kPfrInvalid;
    m_wGpsSize = static_cast<uint16_t>(own);
    // The own bytes were appended last, behind the components. With base 100, 400 bytes in buffer
    // and 50 of them its own, the offset is 250.
    m_dwGpsOffset = buffer.GetCount() - base - own;
    length = components + own;
    return kPfrOk;
  }
  auto* simple = static_cast<CSimpleGlyph*>(m_pGps);
  if (simple == nullptr) return kPfrOk;
  if (!simple->m_bWritten) {
    simple->m_dwNewOffset = buffer.GetCount() - base;
    if (int rc = simple->WriteGlyphProgString(buffer); rc != kPfrOk) return rc;
    simple->m_bWritten = true;
    length = simple->m_dwSize;
  }
  // Set in either case: a program already written for another user adds no length, but this record
  // still has to point to it.
  m_dwGpsOffset = simple->m_dwNewOffset;
  return kPfrOk;
}

int CPhysicalCharTableRecord::GetGPSSize(uint32_t base, uint32_t& componentsLength, uint32_t& ownLength) {
  if (m_owned) {
    CEnhanceBuf scratch(1024, 1024);
    uint32_t components = 0;
    uint32_t own = 0;
    if (int rc = m_owned->WriteGlyphProgString(scratch, base, components, own); rc != kPfrOk) return rc;
    ownLength = own;
    componentsLength = components;
    return kPfrOk;
  }
  const auto* simple = static_cast<const CSimpleGlyph*>(m_pGps);
  // A simple program is reported wholly as component length, with nothing of its own; no program
  // at all gives 0.
  componentsLength = simple != nullptr ? simple->m_dwSize : 0;
  ownLength = 0;
  return kPfrOk;
}
