/*
 * Parses one PFR resource into a CPfr and writes it back whole or as a subset. Reading goes front
 * to back, each part starting where the last one stopped. Writing lays out the glyph programs
 * first, then the physical font, then the header and logical font that state their sizes, and
 * joins the pieces in file order at the end. Written flags on the shared glyphs and fields of the
 * logical font are working state of a write, so writes of one container must not overlap.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// ---- Header

int CPfrHeader::ReadHeader(const uint8_t* bytes, const uint8_t* end, uint32_t& headerSize) {
  const uint8_t* p = bytes;
  if (!HasBytes(p, end, 8)) return kPfrInvalid;
  // Kept as read so WriteHeader can put it back; byte 5 doubles as the version, which decides
  // below which fields follow.
  std::memcpy(m_signature, p, 8);
  m_byVersion = p[5];
  p += 8;
  m_wHeaderSize = static_cast<uint16_t>(ReadWordEx(p, end));
  m_wLogDirSize = static_cast<uint16_t>(ReadWordEx(p, end));
  m_wLogDirOffset = static_cast<uint16_t>(ReadWordEx(p, end));
  m_wMaxLogFontSize = static_cast<uint16_t>(ReadWordEx(p, end));
  m_dwLogSectionSize = Read3BytesEx(p, end);
  m_dwLogSectionOffset = Read3BytesEx(p, end);
  const uint32_t maxPhysLow = ReadWordEx(p, end);
  m_dwPhysSectionSize = Read3BytesEx(p, end);
  m_dwPhysSectionOffset = Read3BytesEx(p, end);
  m_wMaxGpsSize = static_cast<uint16_t>(ReadWordEx(p, end));
  m_dwGpsSectionSize = Read3BytesEx(p, end);
  m_dwGpsSectionOffset = Read3BytesEx(p, end);
  m_byMaxBlues = static_cast<uint8_t>(ReadByteEx(p, end));
  m_byMaxXOrus = static_cast<uint8_t>(ReadByteEx(p, end));
  m_byMaxYOrus = static_cast<uint8_t>(ReadByteEx(p, end));
  m_byMaxPhysFontSizeHigh = static_cast<uint8_t>(ReadByteEx(p, end));
  m_byFlags = static_cast<uint8_t>(ReadByteEx(p, end));
  // The header splits this size into a low word and, after the maxima, a high byte: 0x2345 and
  // 0x01 give 0x012345. ReadLogicalFont uses the result to decide whether its own high byte
  // counts.
  m_dwMaxPhysFontSize = maxPhysLow | (static_cast<uint32_t>(m_byMaxPhysFontSizeHigh) << 16);
  // The part above takes 43 bytes. Version 3 adds 11, the stem snaps 2 more when the stated size
  // leaves room, and version 4 another 2, which makes 58 for a full version 4 header.
  if (m_byVersion >= 3) {
    m_dwMaxBctSize = Read3BytesEx(p, end);
    m_dwMaxBctSetSize = Read3BytesEx(p, end);
    m_dwMaxPhysFontBctSize = Read3BytesEx(p, end);
    m_dwPhysFontCount = ReadWordEx(p, end);
    if (m_wHeaderSize > 55) {
      m_byMaxVStemSnap = static_cast<uint8_t>(ReadByteEx(p, end));
      m_byMaxHStemSnap = static_cast<uint8_t>(ReadByteEx(p, end));
    }
  }
  if (m_byVersion >= 4) m_wMaxChars = static_cast<uint16_t>(ReadWordEx(p, end));
  // One check covers the whole run of reads, since a read past the end leaves p null. The stated
  // size, not the count of bytes read, sets where the directory starts.
  if (p == nullptr || !HasBytes(bytes, end, m_wHeaderSize)) return kPfrInvalid;
  headerSize = m_wHeaderSize;
  return kPfrOk;
}

int CPfrHeader::WriteHeader(CEnhanceBuf& buffer, uint32_t& headerSize) const {
  CPfrOut out(buffer);
  out.Bytes(m_signature, 8);
  out.Word(m_wHeaderSize).Word(m_wLogDirSize).Word(m_wLogDirOffset).Word(m_wMaxLogFontSize);
  // This low word and the high byte further down come from two fields, so m_byMaxPhysFontSizeHigh
  // must match bits 16 to 23 of m_dwMaxPhysFontSize.
  out.Three(m_dwLogSectionSize).Three(m_dwLogSectionOffset).Word(m_dwMaxPhysFontSize & 0xFFFF);
  out.Three(m_dwPhysSectionSize).Three(m_dwPhysSectionOffset).Word(m_wMaxGpsSize);
  out.Three(m_dwGpsSectionSize).Three(m_dwGpsSectionOffset);
  out.Byte(m_byMaxBlues).Byte(m_byMaxXOrus).Byte(m_byMaxYOrus).Byte(m_byMaxPhysFontSizeHigh).Byte(m_byFlags);
  if (m_byVersion >= 3) {
    out.Three(m_dwMaxBctSize).Three(m_dwMaxBctSetSize).Three(m_dwMaxPhysFontBctSize).Word(m_dwPhysFontCount);
    if (m_wHeaderSize > 55) out.Byte(m_byMaxVStemSnap).Byte(m_byMaxHStemSnap);
  }
  if (m_byVersion >= 4) out.Word(m_wMaxChars);
  if (!out.Ok()) return kPfrNoMemory;
  // Only the fields known here are written, so a version 4 header read with a stated size of 60 is
  // refused: its fields come to 58.
  if (out.Written() != m_wHeaderSize) return kPfrBadHeaderSize;
  headerSize = m_wHeaderSize;
  return kPfrOk;
}

// ---- Logical font directory and record

int CLogicalFontDir::ReadLogicalFontDir(const uint8_t* bytes, const uint8_t* end, uint32_t& length) {
  const uint8_t* p = bytes;
  m_wCount = static_cast<uint16_t>(ReadWordEx(p, end));
  // An entry is 5 bytes, a word of size and a three-byte offset. Checking them all at once keeps a
  // large count in a short input from reserving memory, and the loop needs no further tests.
  if (!HasBytes(p, end, 5ull * m_wCount)) return kPfrInvalid;
  m_records.clear();
  m_records.reserve(m_wCount);
  for (uint16_t i = 0; i < m_wCount; ++i) {
    CLogicalFontDirRecord r;
    r.m_wIndex = i;
    r.m_wSize = static_cast<uint16_t>(ReadWordEx(p, end));
    r.m_dwOffset = Read3BytesEx(p, end);
    m_records.push_back(r);
  }
  length = GetSize();
  return kPfrOk;
}

int CLogicalFontDir::WriteLogicalFontDir(CEnhanceBuf& buffer, uint32_t& length) const {
  CPfrOut out(buffer);
  out.Word(m_wCount);
  for (const CLogicalFontDirRecord& r : m_records) out.Word(r.m_wSize).Three(r.m_dwOffset);
  length = out.Written();
  return out.Ok() ? kPfrOk : kPfrNoMemory;
}

uint16_t CLogicalFontDir::GetLogFontSize(int index) const {
  for (const CLogicalFontDirRecord& r : m_records) {
    if (r.m_wIndex == index) return r.m_wSize;
  }
  // A missing index gives 0, which ReadLogicalFont then refuses, since its parse consumes at least
  // some bytes.
  return 0;
}

long CLogicalFontDir::GetLogFontOffset(int index) const {
  for (const CLogicalFontDirRecord& r : m_records) {
    if (r.m_wIndex == index) return static_cast<long>(r.m_dwOffset);
  }
  return -1;
}

int CLogicalFont::ReadLogicalFont(const uint8_t* bytes, const uint8_t* end, int index,
                                  const CPfrHeader& header, const CLogicalFontDir& directory,
                                  uint32_t& length) {
  m_wSize = directory.GetLogFontSize(index);
  const uint8_t* p = bytes;
  for (uint32_t& v : m_matrix) v = Read3BytesEx(p, end);
  m_byFlags = static_cast<uint8_t>(ReadByteEx(p, end));
  const uint8_t f = m_byFlags;
  // Stroke wins when both the stroke and bold bits are set. Flags 0x0C give a two-byte thickness
  // and, as the low two bits are 0, a three-byte miter limit; 0x0D gives the thickness alone.
  if (f & 0x04) {
    m_wStrokeThickness = static_cast<uint16_t>(ReadFieldEx(p, end, (f & 0x08) ? 2 : 1));
    if ((f & 0x03) == 0) m_dwMiterLimit = Read3BytesEx(p, end);
  } else if (f & 0x10) {
    m_wBoldThickness = static_cast<uint16_t>(ReadFieldEx(p, end, (f & 0x20) ? 2 : 1));
  }
  if (p == nullptr) return kPfrInvalid;
  if (f & 0x40) {
    m_extraItems = std::make_unique<CExtraItem>();
    uint32_t n = 0;
    if (int rc = m_extraItems->ReadBlockExtraItem(p, end, n); rc != kPfrOk) return rc;
    p += n;
  }
  m_dwPhysFontSize = ReadWordEx(p, end);
  m_dwPhysFontOffset = Read3BytesEx(p, end);
  const uint32_t high = ReadByteEx(p, end);
  if (p == nullptr) return kPfrInvalid;
  // The high byte is always read, but it counts only when the header's maximum needs more than 16
  // bits.
  if (header.m_dwMaxPhysFontSize >= 65536) m_dwPhysFontSize |= high << 16;
  // The flags decide which fields are present, so a length other than the directory's size means
  // the bytes were split wrongly.
  if (static_cast<uint64_t>(p - bytes) != m_wSize) return kPfrBadLogicalFont;
  length = m_wSize;
  return kPfrOk;
}

int CLogicalFont::WriteLogicalFont(CEnhanceBuf& buffer, const CPfrHeader& header, uint32_t& length) const {
  CPfrOut out(buffer);
  for (uint32_t v : m_matrix) out.Three(v);
  const uint8_t f = m_byFlags;
  out.Byte(f);
  // The same tests in the same order as ReadLogicalFont, or the record would be split differently
  // when read back.
  if (f & 0x04) {
    out.Field(m_wStrokeThickness, (f & 0x08) ? 2 : 1);
    if ((f & 0x03) == 0) out.Three(m_dwMiterLimit);
  } else if (f & 0x10) {
    out.Field(m_wBoldThickness, (f & 0x20) ? 2 : 1);
  }
  if ((f & 0x40) && m_extraItems) {
    uint32_t n = 0;
    out.Track(m_extraItems->WriteBlockExtraItem(buffer, n) == kPfrOk);
  }
  out.Word(m_dwPhysFontSize & 0xFFFF).Three(m_dwPhysFontOffset);
  // The high byte comes from the header's maximum, not from m_dwPhysFontSize; WriteResource hands
  // both the same size before calling this.
  out.Byte(header.m_dwMaxPhysFontSize >= 65536 ? header.m_dwMaxPhysFontSize >> 16 : 0);
  length = out.Written();
  if (!out.Ok()) return kPfrNoMemory;
  // The directory in front of this record states its size, so the record may come out neither
  // longer nor shorter.
  return length == m_wSize ? kPfrOk : kPfrBadLogicalFont;
}

// ---- Container

bool PfrHeaderAt(const uint8_t* p, size_t remaining, uint8_t& type) {
  if (remaining < 10) return false;
  if (p[0] != 'P' || p[1] != 'F' || p[2] != 'R') return false;
  if (p[3] < '0' || p[3] > '2') return false;
  // Bytes 4 and 5 are not tested, so any version matches. Bytes 8 and 9 are the header size, high
  // byte first; 43 is the length of the part ReadHeader reads whatever the version.
  if (p[6] != '\r' || p[7] != '\n' || p[8] != 0) return false;
  if (p[9] < 43 || p[9] > 60) return false;
  type = static_cast<uint8_t>(p[3] - '0');
  return true;
}

CPfr::CPfr() = default;

CPfr::CPfr(const char* path) {
  std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    ReportError(kPfrOpenFailed);
    return;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and must
  // be asked before fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    ReportError(kPfrOpenFailed);
    return;
  }
  uint32_t total = 0;
  ReadContent(bytes.data(), bytes.size(), total);
}

CPfr::~CPfr() = default;

int CPfr::ReadBitmapCharTable(const uint8_t* bytes, const uint8_t* end, CPhysicalSubExtraItemType1* table,
                              uint32_t& length) {
  length = 0;
  return table != nullptr ? table->ReadBmpCharTable(bytes, end, length) : kPfrOk;
}

int CPfr::ReadBitmapCharGlyphProgString(const uint8_t* sectionStart, const uint8_t* end,
                                        CPhysicalSubExtraItemType1* table, uint32_t& length) {
  length = 0;
  return table != nullptr ? table->ReadBmpGlyphData(sectionStart, end, length) : kPfrOk;
}

int CPfr::ReadCharGlyphString(const uint8_t* sectionStart, const uint8_t* end, CPfrCharList& list,
                              uint32_t& total, uint32_t& largest) {
  total = 0;
  largest = 0;
  for (auto& record : list) {
    record->SetSharedCompoundGlyphList(&m_sharedGlyphs);
    uint32_t n = 0;
    if (int rc = record->ReadCharGlyphString(sectionStart, end, n); rc != kPfrOk) return rc;
    total += n;
    largest = std::max(largest, n);
  }
  return kPfrOk;
}

int CPfr::ReadPfrTrailer(const uint8_t* bytes, const uint8_t* end) {
  if (!HasBytes(bytes, end, 8)) return kPfrInvalid;
  std::memcpy(m_trailer, bytes, 8);
  return kPfrOk;
}

int CPfr::ReadContent(const uint8_t* bytes, size_t length, uint32_t& totalSize) {
  if (bytes == nullptr) return kPfrInvalid;
  const uint8_t* end = bytes + length;
  uint32_t headerSize = 0;
  if (int rc = m_header.ReadHeader(bytes, end, headerSize); rc != kPfrOk) return rc;
  const uint8_t* p = bytes + headerSize;
  if (m_header.m_dwLogSectionSize == 0) return kPfrNoLogicalFont;
  m_byPfrType = static_cast<uint8_t>(m_header.m_signature[3] - '0');
  uint32_t n = 0;
  if (int rc = m_dir.ReadLogicalFontDir(p, end, n); rc != kPfrOk) return rc;
  p += n;
  // Only logical font 0 is read, and the physical font is taken to follow it directly: the parts
  // are found by the lengths consumed, not by the header's offsets.
  if (int rc = m_logFont.ReadLogicalFont(p, end, 0, m_header, m_dir, n); rc != kPfrOk) return rc;
  p += n;
  m_physFont.SetPfrType(m_byPfrType);
  m_physFont.SetLogicalFont(&m_logFont);
  m_physFont.SetSharedGlyphList(&m_sharedGlyphs);
  if (int rc = m_physFont.ReadPhysicalFont(p, end, n); rc != kPfrOk) return rc;
  p += n;
  CPhysicalSubExtraItemType1* table = m_physFont.GetBctIndexTable();
  if (int rc = ReadBitmapCharTable(p, end, table, n); rc != kPfrOk) return rc;
  p += n;
  // Bitmap and outline programs are both located from this start, so p is not moved past them; the
  // header's section size leads to the trailer instead.
  const uint8_t* section = p;
  if (int rc = ReadBitmapCharGlyphProgString(section, end, table, n); rc != kPfrOk) return rc;
  uint32_t total = 0;
  uint32_t largest = 0;
  if (int rc = ReadCharGlyphString(section, end, m_physFont.m_charList, total, largest); rc != kPfrOk)
    return rc;
  if (!HasBytes(section, end, static_cast<uint64_t>(m_header.m_dwGpsSectionSize) + 8)) return kPfrInvalid;
  if (int rc = ReadPfrTrailer(section + m_header.m_dwGpsSectionSize, end); rc != kPfrOk) return rc;
  // Taken from the header rather than from the distance read: a glyph section of 1000 bytes at 500
  // gives 1508 with the trailer. CCompoundPfr::Read steps over the resource by this number.
  totalSize = m_header.m_dwGpsSectionOffset + m_header.m_dwGpsSectionSize + 8;
  return kPfrOk;
}

uint64_t CPfr::GetTotalSizeOfShareGlyphProgString() const {
  uint64_t total = 0;
  for (const CSimpleGlyph& g : m_sharedGlyphs) total += g.GetBytes().GetLength();
  return total;
}

uint64_t CPfr::GetTotalGPSSize() const {
  uint64_t total = 0;
  for (const CSimpleGlyph& g : m_sharedGlyphs) total += g.m_dwSize;
  return total;
}

void CPfr::ResetSharedGlyphWrittenFlag() {
  // The list outlives a write, so marks left by one pass would otherwise carry over into the next.
  for (CSimpleGlyph& g : m_sharedGlyphs) g.m_bWritten = false;
}

int CPfr::WriteBitmapCharTable(CEnhanceBuf& buffer, const CPfrSubset* subset, CPhysicalSubExtraItemType1* table,
                               uint32_t& length) {
  length = 0;
  return table != nullptr ? table->WriteBmpCharTable(buffer, subset, length) : kPfrOk;
}

int CPfr::WriteBitmapCharGlyphProgString(CEnhanceBuf& buffer, uint32_t base, CPhysicalSubExtraItemType1* table,
                                         const CPfrSubset* subset, uint32_t& length) {
  length = 0;
  return table != nullptr ? table->WriteBmpGlyphData(buffer, base, subset, length) : kPfrOk;
}

int CPfr::WriteCharGlyphString(CEnhanceBuf& buffer, uint32_t base, CPfrCharList& list, const CPfrSubset* subset,
                               uint32_t& length) {
  length = 0;
  for (auto& record : list) {
    if (!PfrInSubset(subset, record->m_wCode)) continue;
    uint32_t n = 0;
    if (int rc = record->WriteCharGlyphString(buffer, base, n); rc != kPfrOk) return rc;
    length += n;
  }
  return kPfrOk;
}

// Lays out the glyph section, bitmaps first and outlines after, with offsets counted from where
// scratch stood on entry. It has to run before the character records are written, since they state
// those offsets. The bytes it leaves in scratch become the section itself.
int CPfr::AdjustGlyphOffset(const CPfrSubset* subset, CEnhanceBuf& scratch) {
  const uint32_t base = scratch.GetCount();
  uint32_t n = 0;
  if (int rc = WriteBitmapCharGlyphProgString(scratch, base, m_physFont.GetBctIndexTable(), subset, n);
      rc != kPfrOk)
    return rc;
  return WriteCharGlyphString(scratch, base, m_physFont.m_charList, subset, n);
}

namespace {

uint32_t ScratchSize(uint64_t glyphBytes) {
  // Summed in 64 bits and capped: 0xFFFFF000 plus 8192 gives UINT32_MAX, where a plain cast would
  // wrap to 4096.
  const uint64_t size = glyphBytes + 8192;
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

}  // namespace

int CPfr::WriteResource(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size, bool pfr0) {
  // Tested before anything is written, so a refusal leaves buffer as it was. Records outside the
  // subset or without a glyph program do not stand in the way.
  if (pfr0 && m_byPfrType != 0) {
    // Compact simple programs (and compound ones built of them) are carried
    // unparsed and cannot be re-encoded.
    for (const auto& r : m_physFont.m_charList) {
      if (PfrInSubset(subset, r->m_wCode) && (r->IsCompound() || r->m_wGpsSize > 0)) return kPfrCompactGlyphs;
    }
  }
  // Changes go to a copy, so m_header still describes the resource as read and a later write
  // starts from that.
  CPfrHeader header = m_header;
  const uint32_t scratchSize = ScratchSize(GetTotalGPSSize());
  CEnhanceBuf glyphs(scratchSize, 262144);
  ResetSharedGlyphWrittenFlag();
  if (int rc = AdjustGlyphOffset(subset, glyphs); rc != kPfrOk) return rc;

  // The physical font record and bitmap tables: sized from the records,
  // since the glyph bytes never go here.
  const uint64_t records = m_physFont.m_charList.size();
  CEnhanceBuf body(ScratchSize(16 * records + (m_physFont.m_auxData ? m_physFont.m_auxData->GetLength() : 0)),
                   262144);
  ResetSharedGlyphWrittenFlag();
  uint32_t physSize = 0;
  if (int rc = m_physFont.WritePhysicalFont(body, subset, physSize, pfr0); rc != kPfrOk) return rc;
  const uint32_t chars = m_physFont.GetCharsWritten();
  m_logFont.SetPhysicalFontSize(physSize);
  header.SetMaxPhysicalFontSize(physSize);
  header.m_wMaxChars = static_cast<uint16_t>(chars);
  CPhysicalSubExtraItemType1* table = m_physFont.GetBctIndexTable();
  uint32_t tables = 0;
  if (int rc = WriteBitmapCharTable(body, subset, table, tables); rc != kPfrOk) return rc;
  // The bitmap tables count as part of the physical section, behind the font record.
  header.m_dwPhysSectionSize = physSize + tables;
  header.m_dwMaxPhysFontBctSize = physSize + tables;

  CLogicalFontDir dir;
  const CLogicalFontDir* writtenDir = &m_dir;
  const uint32_t keptPhysOffset = m_logFont.m_dwPhysFontOffset;
  if (pfr0) {
    // Laid out anew behind a version-4 header of 58 bytes, with the one
    // logical font the container holds.
    static const uint8_t kSignature[8] = {'P', 'F', 'R', '0', 0x00, 0x04, 0x0D, 0x0A};
    std::memcpy(header.m_signature, kSignature, 8);
    header.m_byVersion = 4;
    header.m_wHeaderSize = 58;
    dir.m_wCount = 1;
    CLogicalFontDirRecord record;
    record.m_wSize = m_logFont.GetSize();
    // After the header comes a directory of 7 bytes, a word of count and one entry of 5, so the
    // logical font starts at 65. If it is 30 bytes long, the physical section starts at 95.
    record.m_dwOffset = 58 + 7;
    dir.m_records.push_back(record);
    writtenDir = &dir;
    header.m_wLogDirOffset = 58;
    header.m_wLogDirSize = static_cast<uint16_t>(dir.GetSize());
    header.m_wMaxLogFontSize = m_logFont.GetSize();
    header.m_dwLogSectionOffset = record.m_dwOffset;
    header.m_dwLogSectionSize = m_logFont.GetSize();
    header.m_dwPhysSectionOffset = record.m_dwOffset + m_logFont.GetSize();
    header.m_dwPhysFontCount = 1;
    header.m_dwMaxBctSize = m_physFont.DynamicMaxBctSize(subset);
    header.m_dwMaxBctSetSize = tables;
    m_logFont.m_dwPhysFontOffset = header.m_dwPhysSectionOffset;
  }
  // Adds up the parts in file order: a logical font at 65 of 30 bytes, a physical font of 200 and
  // tables of 40 put the glyphs at 335.
  header.m_dwGpsSectionOffset = header.m_dwLogSectionOffset + m_logFont.GetSize() + physSize + tables;
  header.m_dwGpsSectionSize = glyphs.GetCount();

  CEnhanceBuf front(1024, 1024);
  uint32_t n = 0;
  // Errors are gathered in rc instead of returned at once, so that m_dwPhysFontOffset is put back
  // on failure too.
  int rc = header.WriteHeader(front, n);
  if (rc == kPfrOk) rc = writtenDir->WriteLogicalFontDir(front, n);
  if (rc == kPfrOk) rc = m_logFont.WriteLogicalFont(front, header, n);
  m_logFont.m_dwPhysFontOffset = keptPhysOffset;
  if (rc != kPfrOk) return rc;

  // buffer may already hold earlier resources, as in CCompoundPfr::Write, so the trailer is
  // located from this start.
  const uint32_t start = buffer.GetCount();
  // One growth for the whole resource.
  const uint64_t whole = static_cast<uint64_t>(front.GetCount()) + body.GetCount() + glyphs.GetCount() + 8;
  if (whole > UINT32_MAX || !buffer.Expand(static_cast<uint32_t>(whole))) return kPfrNoMemory;
  CPfrOut out(buffer);
  out.Bytes(front.GetBuffer(), front.GetCount())
      .Bytes(body.GetBuffer(), body.GetCount())
      .Bytes(glyphs.GetBuffer(), glyphs.GetCount())
      .Bytes(m_trailer, 8);
  if (!out.Ok()) return kPfrNoMemory;
  size = out.Written();
  // The trailer's first three bytes hold the resource's size.
  if (size > 0xFFFFFF) return kPfrInvalid;
  // The trailer is the last 8 bytes of the resource. Three bytes hold at most 16777215, hence the
  // limit above; AtEnd finds the header by this number.
  buffer.Set3Bytes(start + size - 8, size);
  return kPfrOk;
}

int CPfr::WriteContent(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size) {
  return WriteResource(buffer, subset, size, false);
}

int CPfr::WritePfr0Content(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size) {
  return WriteResource(buffer, subset, size, true);
}

int CPfr::AtAnywhere(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr) return kPfrInvalid;
  for (size_t i = 0; i + 10 <= length; ++i) {
    uint8_t type = 0;
    if (PfrHeaderAt(bytes + i, length - i, type)) {
      m_byPfrType = type;
      return kPfrOk;
    }
  }
  ReportError(kPfrInvalid);
  return kPfrInvalid;
}

int CPfr::AtEnd(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length < 8 || std::memcmp(bytes + length - 5, "$PFR$", 5) != 0) {
    ReportError(kPfrInvalid);
    return kPfrInvalid;
  }
  uint32_t total = 0;
  Read3Bytes(bytes + length - 8, bytes + length, total);
  uint8_t type = 0;
  // The size counts back from the end: with 5000 bytes and a size of 1200 the header must be at
  // 3800. Comparing with length first keeps the pointer from falling before bytes, and PfrHeaderAt
  // refuses a size under 10.
  if (total > length || !PfrHeaderAt(bytes + length - total, total, type)) {
    ReportError(kPfrInvalid);
    return kPfrInvalid;
  }
  m_byPfrType = type;
  return kPfrOk;
}
