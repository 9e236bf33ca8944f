/*
 * Turns stored records into objects and back, in an early or a current header form chosen by the
 * mode and the document version. On reading, the header fixes the record's end, the virtual body
 * reader runs under a limit at that end, and FinishBody files an unread tail and repositions the
 * archive. On writing, the virtual writer goes first with a provisional size, the kept tail
 * follows, and the real size is patched in last. Header and object each hold their own m_nID, so
 * spare header bytes and a spare body tail are kept apart and return to their own places.
 */
#include "documentshare/zpdf/pdcore/model/pd_object.h"

#include <algorithm>
#include <vector>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_core_log.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"

// ---- CPDObject ------------------------------------------------------------


bool CPDObject::SerializeExtraFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned long length) {
  // A zero length leaves m_nID as it was, so callers that reuse an object reset it to -1 first, as
  // KeepExtraBytes and CPDIDObject::SerializeFromArchive do.
  if (length == 0) return true;
  const long start = ar.Tell();
  if (start < 0 || length > static_cast<unsigned long>(ar.GetReadableSize())) {
    ar.SetReadError(true);
    return false;
  }
  CPDUnrecogManager* store = doc.GetUnrecogManager();
  // The index is replaced, not added to: one object refers to a single run of kept bytes. The seek
  // below counts from the saved start, so it lands right however far AddObject moved the archive.
  m_nID = store != nullptr ? static_cast<int32_t>(store->AddObject(ar, length)) : -1;
  // Without a store the bytes are skipped (and lost on rewrite).
  ar.Seek(CPDArchive::PDSeekBegin, start + static_cast<long>(length));
  return true;
}

bool CPDObject::SerializeExtraToArchive(CPDArchive& ar, CPDDoc& doc) {
  if (m_nID == -1) return false;
  CPDUnrecogManager* store = doc.GetUnrecogManager();
  if (store == nullptr) return false;
  unsigned long count = 0;
  const unsigned char* data = store->GetObjectData(static_cast<uint32_t>(m_nID), count);
  if (data == nullptr || count == 0) return false;
  return ar.Write(data, count) == static_cast<long>(count);
}

bool pd_equal_mem(const void* p1, unsigned long len1, const void* p2, unsigned long len2) {
  if (p1 == nullptr || p2 == nullptr || len1 == 0 || len2 == 0) return false;
  if (len1 >= SAFE_LIB_MEM_MAX || len2 >= SAFE_LIB_MEM_MAX || len2 > len1) return false;
  int diff = -1;
  return memcmp_s(p1, len1, p2, len2, &diff) == 0 && diff == 0;
}

// ---- CPDObjectHeader ------------------------------------------------------

namespace {

// Only the low two bits count, so callers pass the flags as they are for the size and shifted by 2
// for the id. Flags 0x09 give a 2-byte size and a 3-byte id.
int WidthOfCode(unsigned char bits) { return (bits & 0x03) + 1; }

// Largest value a field of width bytes holds.
uint64_t MaxOfWidth(int width) { return (uint64_t{1} << (8 * width)) - 1; }

}  // namespace

int CPDObjectHeader::IdWidth(unsigned long id) {
  // unsigned long has 64 bits on some platforms while ids are stored in 32, so higher bits must
  // not influence the width. 0x12345 needs 3 bytes, and 0 still takes 1.
  id &= 0xFFFFFFFFu;
  return id < 0x100 ? 1 : id < 0x10000 ? 2 : id < 0x1000000 ? 3 : 4;
}

void CPDObjectHeader::WriteField(CPDArchive& ar, uint32_t value, int width) {
  switch (width) {
    case 1: ar << static_cast<unsigned char>(value); break;
    case 2: ar << static_cast<unsigned short>(value); break;
    // There is no 3-byte integer to stream, so the low byte goes first and the upper two follow as
    // a short: 0x123456 goes out as 0x56, then 0x1234.
    case 3:
      ar << static_cast<unsigned char>(value) << static_cast<unsigned short>(value >> 8);
      break;
    default: ar << static_cast<unsigned int>(value); break;
  }
}

bool CPDObjectHeader::ReadField(CPDArchive& ar, uint32_t& value, int width) {
  unsigned char b[4] = {};
  // Constant sizes let the memory archive's inline read take them.
  bool ok;
  switch (width) {
    case 1: ok = ar.ReadExact(b, 1); break;
    case 2: ok = ar.ReadExact(b, 2); break;
    case 3: ok = ar.ReadExact(b, 3); break;
    default: ok = ar.ReadExact(b, 4); width = 4; break;
  }
  if (!ok) return false;
  // value changes only once the whole field has arrived, which lets GetObjectTypeFromArchive
  // answer 0 for a truncated type. The loop starts at the highest byte: 56 34 12 builds up as
  // 0x12, 0x1234, 0x123456.
  value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | b[i];
  return true;
}

// Widths only grow here, so a rewritten header keeps the layout it was read with as long as type
// and id still fit. SetHeaderFlag, by contrast, picks the tightest id width and can clear the
// 16-bit type bit.
unsigned char CPDObjectHeader::FlagsForId() const {
  unsigned char flags = m_byFlag;
  if (m_wType >= 256) flags |= PDHDR_TYPE16;
  const int have = WidthOfCode(static_cast<unsigned char>(flags >> 2));
  const int need = IdWidth(m_dwID);
  if (need > have) flags = static_cast<unsigned char>((flags & ~PDHDR_ID_WIDTH) | (need - 1) << 2);
  return flags;
}

namespace {

int FieldLength(unsigned char flags) {
  // The leading 2 stands for the header size byte and the flags byte. Results run from 5 (2+1+1+1)
  // to 12 (2+2+4+4).
  return 2 + ((flags & PDHDR_TYPE16) ? 2 : 1) + WidthOfCode(flags) + WidthOfCode(flags >> 2);
}

}  // namespace

// Type and id must be set before this call, since the widths come from them. Type 300, id 0x12345
// and code 2 give the flags 0x10 | 1 | 2 << 2 = 0x19 and 2+2+2+3 = 9 bytes. The colour index bits
// survive.
unsigned char CPDObjectHeader::SetHeaderFlag(unsigned char sizeWidthCode) {
  if (m_wType >= 256) {
    m_byFlag |= PDHDR_TYPE16;
  } else {
    m_byFlag &= static_cast<unsigned char>(~PDHDR_TYPE16);
  }
  const int sw = sizeWidthCode >= 1 && sizeWidthCode <= 3 ? sizeWidthCode : 4;
  const int iw = IdWidth(m_dwID);
  m_byFlag = static_cast<unsigned char>((m_byFlag & ~(PDHDR_SIZE_WIDTH | PDHDR_ID_WIDTH)) |
                                        (sw - 1) | (iw - 1) << 2);
  int size = FieldLength(m_byFlag);
  // The header size is stored in one byte, so spare bytes that would take it past 255 are left
  // out; WriteCurrent applies the same bound.
  if (m_nID != -1 && size + m_byExtraBytes <= 255) size += m_byExtraBytes;
  m_byHeaderSize = static_cast<unsigned char>(size);
  return m_byHeaderSize;
}

bool CPDObjectHeader::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  return WriteCurrent(ar, &doc);
}

bool CPDObjectHeader::WriteCurrent(CPDArchive& ar, CPDDoc* doc) {
  const long start = ar.Tell();
  const unsigned char flags = FlagsForId();
  m_byFlag = flags;
  const int fields = FieldLength(flags);
  ar << m_byHeaderSize << flags;
  if (flags & PDHDR_TYPE16) {
    ar << m_wType;
  } else {
    ar << static_cast<unsigned char>(m_wType);
  }
  WriteField(ar, m_dwSize, WidthOfCode(flags));
  WriteField(ar, m_dwID, WidthOfCode(flags >> 2));
  if (doc != nullptr && m_byExtraBytes > 0 && fields + m_byExtraBytes <= 255) {
    SerializeExtraToArchive(ar, *doc);
  }
  const long end = ar.Tell();
  const long written = end - start;
  // The size byte went out first as a forecast. It is wrong when the id widened after
  // SetHeaderFlag ran or when the spare bytes were not written, for lack of a document or a store.
  // Readers find the body through this byte, so the true count replaces it.
  if (written != m_byHeaderSize && written > 0 && written <= 255) {
    m_byHeaderSize = static_cast<unsigned char>(written);
    ar.Seek(CPDArchive::PDSeekBegin, start);
    ar << m_byHeaderSize;
    ar.Seek(CPDArchive::PDSeekBegin, end);
  }
  return true;
}

inline int CPDObjectHeader::ReadCurHeaderDirect(CPDArchive& ar) {
  // The flags in the second byte fix the field length, and only then is that whole length asked
  // for. Nothing is stored or skipped until both peeks succeed, so after a 0 the caller can take
  // the slower path from the same position.
  const unsigned char* p = ar.PeekDirect(2);
  if (p == nullptr) return 0;
  const int len = FieldLength(p[1]);
  if ((p = ar.PeekDirect(static_cast<unsigned long>(len))) == nullptr) return 0;
  const unsigned char flags = p[1];
  const int tw = (flags & PDHDR_TYPE16) ? 2 : 1;
  const int sw = WidthOfCode(flags), iw = WidthOfCode(flags >> 2);
  auto le = [](const unsigned char* q, int w) -> uint32_t {
    switch (w) {
      case 1: return q[0];
      case 2: return q[0] | uint32_t{q[1]} << 8;
      case 3: return q[0] | uint32_t{q[1]} << 8 | uint32_t{q[2]} << 16;
      // The casts come before the shifts because a byte promotes to int, and 0x80 or more shifted
      // by 24 would reach the sign bit.
      default: return q[0] | uint32_t{q[1]} << 8 | uint32_t{q[2]} << 16 | uint32_t{q[3]} << 24;
    }
  };
  m_byHeaderSize = p[0];
  m_byFlag = flags;
  m_wType = static_cast<unsigned short>(le(p + 2, tw));
  m_dwSize = le(p + 2 + tw, sw);
  m_dwID = le(p + 2 + tw + sw, iw);
  // Only the fields are skipped. Spare bytes up to m_byHeaderSize stay unread, and the caller
  // decides whether to keep them or step over them.
  ar.SkipDirect(static_cast<unsigned long>(len));
  return len;
}

int CPDObjectHeader::ReadCurHeader(CPDArchive& ar) {
  // In memory with the whole header there: one bounds check.
  if (const int len = ReadCurHeaderDirect(ar)) return len;
  unsigned char hs = 0, flags = 0;
  if (!ar.ReadExact(&hs, 1) || !ar.ReadExact(&flags, 1)) return 0;
  // Locals hold the fields until the last one is read, so a truncated header leaves the members
  // unchanged, although the archive has moved.
  uint32_t type = 0, size = 0, id = 0;
  const int tw = (flags & PDHDR_TYPE16) ? 2 : 1;
  if (!ReadField(ar, type, tw) || !ReadField(ar, size, WidthOfCode(flags)) ||
      !ReadField(ar, id, WidthOfCode(flags >> 2))) {
    return 0;
  }
  m_byHeaderSize = hs;
  m_byFlag = flags;
  m_wType = static_cast<unsigned short>(type);
  m_dwSize = size;
  m_dwID = id;
  return FieldLength(flags);
}

bool CPDObjectHeader::KeepExtraBytes(CPDArchive& ar, CPDDoc& doc, int count) {
  m_nID = -1;
  m_byExtraBytes = 0;
  if (count <= 0) return true;
  if (!SerializeExtraFromArchive(ar, doc, static_cast<unsigned long>(count))) return false;
  // Set even when the document has no store. The writers then get false from
  // SerializeExtraToArchive, and either correct the header size or step over the gap.
  m_byExtraBytes = static_cast<unsigned char>(count);
  return true;
}

bool CPDObjectHeader::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  m_nID = -1;
  m_byExtraBytes = 0;
  const int n = ReadCurHeader(ar);
  // A header size of 12 with 9 bytes of fields leaves 3 spare bytes to keep; one of 8 with the
  // same fields contradicts itself and is refused.
  if (n == 0 || m_byHeaderSize < n) return false;
  return KeepExtraBytes(ar, doc, m_byHeaderSize - n);
}

bool CPDObjectHeader::WriteByReadSize(CPDArchive& ar, CPDDoc& doc) {
  const unsigned char flags = FlagsForId();
  const int fields = FieldLength(flags);
  // Never write past the old header: that would overwrite the body.
  if (fields > m_byHeaderSize) return false;
  const long start = ar.Tell();
  m_byFlag = flags;
  ar << m_byHeaderSize << flags;
  if (flags & PDHDR_TYPE16) {
    ar << m_wType;
  } else {
    ar << static_cast<unsigned char>(m_wType);
  }
  WriteField(ar, m_dwSize, WidthOfCode(flags));
  WriteField(ar, m_dwID, WidthOfCode(flags >> 2));
  if (fields < m_byHeaderSize) {
    // Spare bytes go back only when they fill the gap exactly. If the id field has widened into
    // their room they no longer fit, and the seek moves to the old body start instead.
    const bool wrote = fields + m_byExtraBytes == m_byHeaderSize && SerializeExtraToArchive(ar, doc);
    if (!wrote) ar.Seek(CPDArchive::PDSeekBegin, start + m_byHeaderSize);
  }
  return true;
}

int CPDObjectHeader::WriteHeader_Early(CPDArchive& ar, unsigned char sizeWidthCode) {
  const int sw = sizeWidthCode >= 1 && sizeWidthCode <= 4 ? sizeWidthCode : 4;
  // The id keeps the width it was read with unless it needs more.
  const int iw = std::max(WidthOfCode(static_cast<unsigned char>(m_byFlag >> 2)), IdWidth(m_dwID));
  m_byFlag = static_cast<unsigned char>((m_byFlag & ~(PDHDR_SIZE_WIDTH | PDHDR_ID_WIDTH)) |
                                        (sw - 1) | (iw - 1) << 2);
  // The early type field is one byte, so a type of 256 or more goes out as 0.
  ar << static_cast<unsigned char>(m_wType >= 256 ? 0 : m_wType) << m_byFlag;
  WriteField(ar, m_dwSize, sw);
  WriteField(ar, m_dwID, iw);
  // This form does not store its header length, so it is derived: a 2-byte size and a 4-byte id
  // give 8.
  m_byHeaderSize = static_cast<unsigned char>(2 + sw + iw);
  return 2 + sw + iw;
}

int CPDObjectHeader::ReadHeader_Early(CPDArchive& ar) {
  unsigned char type = 0, flags = 0;
  if (!ar.ReadExact(&type, 1) || !ar.ReadExact(&flags, 1)) return 0;
  uint32_t size = 0, id = 0;
  const int sw = WidthOfCode(flags), iw = WidthOfCode(flags >> 2);
  if (!ReadField(ar, size, sw) || !ReadField(ar, id, iw)) return 0;
  m_wType = type;
  m_byFlag = flags;
  m_dwSize = size;
  m_dwID = id;
  m_byExtraBytes = 0;
  m_byHeaderSize = static_cast<unsigned char>(2 + sw + iw);
  return 2 + sw + iw;
}

bool CPDObjectHeader::IsEarlyForm(CPDDoc& doc, unsigned char mode) {
  // The version matters only for PDSER_BY_DOCUMENT: 13 is early, 14 is current.
  // PDSER_PAGE_HEADER_IN_PLACE therefore takes the current form.
  return mode == PDSER_EARLY || (mode == PDSER_BY_DOCUMENT && doc.GetVersion() <= 13);
}

int CPDObjectHeader::ReadObjHeaderFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode) {
  if (IsEarlyForm(doc, mode)) return ReadHeader_Early(ar);
  const long start = ar.Tell();
  const int n = ReadCurHeader(ar);
  if (n == 0 || m_byHeaderSize < n) return 0;
  // Spare header bytes are stepped over here, not kept as SerializeFromArchive keeps them.
  if (m_byHeaderSize > n) {
    if (static_cast<long>(m_byHeaderSize - n) > ar.GetReadableSize()) {
      ar.SetReadError(true);
      return 0;
    }
    ar.Seek(CPDArchive::PDSeekBegin, start + m_byHeaderSize);
  }
  return m_byHeaderSize;
}

unsigned short CPDObjectHeader::GetObjectTypeFromArchive(CPDArchive& ar, CPDDoc& doc,
                                                         unsigned char mode) {
  const bool early = IsEarlyForm(doc, mode);
  // In memory with the field there: read in place, the position kept.
  if (const unsigned char* p = ar.PeekDirect(early ? 1 : 3); p != nullptr) {
    if (early) return p[0];
    if ((p[1] & PDHDR_TYPE16) == 0) return p[2];
    // The three bytes peeked end with the type's low byte, and a 16-bit type needs a fourth. When
    // it cannot be peeked, the reads below take over.
    if ((p = ar.PeekDirect(4)) != nullptr) return static_cast<unsigned short>(p[2] | p[3] << 8);
  }
  const long pos = ar.GetPosition();
  // Looking ahead must leave no trace, so the error flag is put back along with the position. A
  // type that cannot be read comes back as 0.
  const bool hadError = ar.HasReadError();
  uint32_t type = 0;
  if (early) {
    ReadField(ar, type, 1);
  } else {
    unsigned char hs = 0, flags = 0;
    if (ar.ReadExact(&hs, 1) && ar.ReadExact(&flags, 1)) {
      ReadField(ar, type, (flags & PDHDR_TYPE16) ? 2 : 1);
    }
  }
  ar.SetPosition(pos);
  ar.SetReadError(hadError);
  return static_cast<unsigned short>(type);
}

// ---- CPDIDObject ----------------------------------------------------------

bool CPDIDObject::IntializeIDObject(CPDDocument&) { return true; }
bool CPDIDObject::Do_Read(CPDArchive&, unsigned long) { return true; }
bool CPDIDObject::Do_Write(CPDArchive&) { return true; }
// This base reader consumes nothing, so for a class that does not override it FinishBody keeps the
// whole body as an unread tail.
bool CPDIDObject::Do_Read(CPDArchive&, CPDDoc&, unsigned long, CPDWbPage*) { return true; }
bool CPDIDObject::Do_Write(CPDArchive&, CPDDoc&) { return true; }
// An early reader has to read the header itself. This base version leaves the archive at the
// record's start, which FinishBody rejects as being before the body.
bool CPDIDObject::Do_Read_Early(CPDArchive&) { return true; }
bool CPDIDObject::Do_Write_Early(CPDArchive&) { return true; }
bool CPDIDObject::HitTest(long, long, unsigned long) { return true; }
int CPDIDObject::Compare(CPDObject*) { return 0; }
bool CPDIDObject::IsUnknownObject() { return false; }

// Bits 0 to 17 hold the object index and the table index starts at bit 18. Table 3, index 5 gives
// 0x000C0005 when local, 0x800C0005 when global and 0xC00C0005 when global and large. large is
// ignored unless global is set.
unsigned long CPDIDObject::FormObjectID(unsigned long tableIndex, unsigned long objectIndex,
                                        unsigned char global, unsigned char large) {
  // Each index keeps to its own bits.
  const unsigned long tableMask = global && large ? 0xFFF : 0x1FFF;
  uint32_t id = static_cast<uint32_t>((tableIndex & tableMask) << 18 | (objectIndex & 0x3FFFF));
  if (global) {
    id |= large ? 0xC0000000u : 0x80000000u;
  } else {
    id &= 0x7FFFFFFFu;
  }
  return id;
}

// Temporaries and copies count too, so a changed count does not prove that a given object is gone,
// only that it must be looked up again.
CPDIDObject::~CPDIDObject() { NoteRemoval(); }

void CPDIDObject::SetPDDocument(CPDDocument* doc) {
  m_pDocument = doc;
  // The pointer is set first so that an override can already use it. The hook's result is ignored,
  // and null detaches without calling it.
  if (doc != nullptr) IntializeIDObject(*doc);
}

int CPDIDObject::SeekObjectHeader(CPDArchive& ar, unsigned char sizeWidthCode) {
  // The widths must be settled before WriteCurrent lays the fields out. The length is returned
  // afterwards, because WriteCurrent may have corrected it.
  m_oHeader.SetHeaderFlag(sizeWidthCode);
  CPDDoc* doc = m_pDocument;  // null: no store to take extra bytes from
  m_oHeader.WriteCurrent(ar, doc);
  return m_oHeader.Get_ObjectHeaderSize();
}

inline bool CPDIDObject::FinishBody(CPDArchive& ar, CPDDoc& doc, long bodyStart, long end, bool ok) {
  if (!ok) {
    PDCoreLogInfo(L"Object Do Read error");
    ar.SetPosition(end);
    return false;
  }
  const long pos = ar.GetPosition();
  // Reaching end exactly is fine. A position outside the body, or an error flag raised on the way,
  // means the fields cannot be relied on even though the reader answered true.
  if (ar.HasReadError() || pos > end || pos < bodyStart) {
    PDCoreLogInfo(L"Read data error,RealReadSize > nCanRead");
    ar.SetPosition(end);
    return false;
  }
  if (pos < end) {
    // With end at 100 and the reader stopped at 88, 12 bytes are kept under the object's own
    // m_nID. The result is ignored: losing the tail does not fail the record.
    SerializeExtraFromArchive(ar, doc, static_cast<unsigned long>(end - pos));
    ar.SetPosition(end);
  }
  return true;
}

bool CPDIDObject::ReadCurrent(CPDArchive& ar, CPDDoc& doc, CPDWbPage* page) {
  const long start = ar.GetPosition();
  const long avail = ar.GetReadableSize();
  int n = start < 0 ? 0 : m_oHeader.ReadCurHeaderDirect(ar);
  if (n == 0 && start >= 0) n = m_oHeader.ReadCurHeader(ar);
  const unsigned long hs = m_oHeader.Get_ObjectHeaderSize();
  const unsigned long size = m_oHeader.Get_ObjectSize();
  // The stored size counts the header too, so it can never be below the header size. Without a
  // usable size there is no record end to move to, and the archive stays where the header read
  // left it.
  if (n == 0 || hs < static_cast<unsigned long>(n) || size < hs) {
    PDCoreLogInfo(L"Object Size error or read object header error,must cancel the follow operation");
    return false;
  }
  if (size > static_cast<unsigned long>(avail)) {
    // Claims bytes that are not there: refused whole, nothing after it is
    // taken for a record.
    PDCoreLogInfo(L"Object Size error or read object header error,must cancel the follow operation");
    ar.SetPosition(start + avail);
    return false;
  }
  const long end = start + static_cast<long>(size);
  // Set only after size has been checked against avail, and kept in force through FinishBody, so
  // the body reader and the tail both stay inside the record.
  CPDReadLimit limit(ar, end);
  m_oHeader.KeepExtraBytes(ar, doc, static_cast<int>(hs) - n);
  const long bodyStart = ar.GetPosition();
  // The budget is what remains after the whole header, spare bytes included: size 40 with a header
  // of 12 gives 28.
  const bool ok = Do_Read(ar, doc, static_cast<unsigned long>(end - bodyStart), page);
  return FinishBody(ar, doc, bodyStart, end, ok);
}

bool CPDIDObject::ReadEarly(CPDArchive& ar, CPDDoc& doc) {
  const long start = ar.GetPosition();
  const long avail = ar.GetReadableSize();
  // Peek the header for the record's extent; the class reads it again.
  CPDObjectHeader peek;
  const int n = start < 0 ? 0 : peek.ReadHeader_Early(ar);
  const unsigned long size = peek.Get_ObjectSize();
  if (n == 0 || size < static_cast<unsigned long>(n)) {
    PDCoreLogInfo(L"Object Size error or read object header error,must cancel the follow operation");
    return false;
  }
  if (size > static_cast<unsigned long>(avail)) {
    PDCoreLogInfo(L"Object Size error or read object header error,must cancel the follow operation");
    ar.SetPosition(start + avail);
    return false;
  }
  // Do_Read_Early starts with the header, so the archive goes back to the record's start; peek
  // served only to find the extent.
  ar.SetPosition(start);
  const long end = start + static_cast<long>(size);
  CPDReadLimit limit(ar, end);
  const bool ok = Do_Read_Early(ar);
  return FinishBody(ar, doc, start + n, end, ok);
}

bool CPDIDObject::SerializeFromArchive(CPDArchive& ar, unsigned char mode, CPDWbPage* page) {
  if (m_pDocument == nullptr) return false;
  CPDDoc& doc = *m_pDocument;
  // Drops the index from an earlier read. Otherwise a record without a tail would be written back
  // with the previous record's bytes.
  m_nID = -1;
  // A failed record answers false; the archive's error flag stays as the
  // enclosing reader had it, so a parent can go on past a bad child.
  const bool hadError = ar.HasReadError();
  const bool ok = CPDObjectHeader::IsEarlyForm(doc, mode) ? ReadEarly(ar, doc)
                                                          : ReadCurrent(ar, doc, page);
  ar.SetReadError(hadError);
  return ok;
}

namespace {

// Rewrites the record just written at [start, end), whose header ends at
// bodyAt and whose size field of width bytes cannot hold its size, with the
// narrowest wider field that can: writeHeader(wider) writes the header
// again at start. The archive is left at the record's new end.
template <class WriteHeader>
bool RewriteWithWiderField(CPDArchive& ar, CPDObjectHeader& header, long start, long bodyAt, long end, int width,
                           WriteHeader writeHeader) {
  if (bodyAt > end) return false;
  const unsigned long total = static_cast<unsigned long>(end - start);
  int wider = width + 1;
  while (wider < 4 && total + static_cast<unsigned long>(wider - width) > MaxOfWidth(wider)) ++wider;
  // A 4-byte field has nothing wider to go to. The loop above counts the field's own growth: 65535
  // bytes with a 1-byte field would become 65536 with 2, one too many, so it takes 3 and ends at
  // 65537.
  if (wider > 4) return false;
  // What follows the header moves up by the bytes the field gains.
  std::vector<unsigned char> rest(static_cast<size_t>(end - bodyAt));
  // The rest must be in memory before the header is rewritten, because the longer header
  // overwrites the first bytes after the old one.
  ar.Seek(CPDArchive::PDSeekBegin, bodyAt);
  if (!rest.empty() && ar.Read(rest.data(), static_cast<unsigned long>(rest.size())) !=
                           static_cast<long>(rest.size()))
    return false;
  ar.Seek(CPDArchive::PDSeekBegin, start);
  writeHeader(static_cast<unsigned char>(wider));
  // Confirms through the flags that the callback really took the requested width before the rest
  // is put behind it.
  if (WidthOfCode(header.Get_ObjectFlag()) != wider) return false;
  if (!rest.empty() && ar.Write(rest.data(), static_cast<unsigned long>(rest.size())) !=
                           static_cast<long>(rest.size()))
    return false;
  return true;
}

}  // namespace

bool CPDIDObject::WidenSizeField(CPDArchive& ar, long start, long end, int width) {
  // The body offset relies on m_byHeaderSize being the length really written, which WriteCurrent
  // ensures. SeekObjectHeader writes the spare header bytes again, so they are not part of what
  // moves.
  return RewriteWithWiderField(ar, m_oHeader, start, start + m_oHeader.Get_ObjectHeaderSize(), end, width,
                               [&](unsigned char wider) { SeekObjectHeader(ar, wider); });
}

bool CPDIDObject::SerializeToArchive(CPDArchive& ar, unsigned char mode) {
  if (m_pDocument == nullptr) return false;
  CPDDoc& doc = *m_pDocument;
  const long start = ar.Tell();
  if (start < 0) return false;
  const bool early = CPDObjectHeader::IsEarlyForm(doc, mode);
  // The writer has to run first: it settles the flags from which the size field's width and offset
  // are taken below. A failure here leaves its partial output in the archive.
  if (early ? !Do_Write_Early(ar) : !Do_Write(ar, doc)) return false;
  const bool tail = SerializeExtraToArchive(ar, doc);
  // The early writer patched its own size; only a kept tail changes it.
  if (early && !tail) return true;
  long end = ar.Tell();
  unsigned long size = static_cast<unsigned long>(end - start);
  unsigned char flags = m_oHeader.Get_ObjectFlag();
  int sw = WidthOfCode(flags);
  if (end < start) return false;
  // A record of 250 bytes with a 1-byte size field and a kept tail of 10 reaches 260, past 255. It
  // is rewritten with a 2-byte field and ends up 261 bytes long.
  if (size > MaxOfWidth(sw)) {
    // A size its field cannot hold would corrupt the record. The writers
    // ask for the width their own fields need; a kept tail can outgrow it,
    // and only then does the record take the narrowest field that holds it,
    // in either form. The early header is type, flags, size and id.
    const long earlyBodyAt = start + 2 + sw + WidthOfCode(static_cast<unsigned char>(flags >> 2));
    const bool widened =
        early ? RewriteWithWiderField(ar, m_oHeader, start, earlyBodyAt, end, sw,
                                      [&](unsigned char wider) { m_oHeader.WriteHeader_Early(ar, wider); })
              : WidenSizeField(ar, start, end, sw);
    if (!widened) return false;
    // Widening moved the end and changed the flags, so size, flags and width are all taken afresh
    // before the patch.
    end = ar.Tell();
    size = static_cast<unsigned long>(end - start);
    flags = m_oHeader.Get_ObjectFlag();
    sw = WidthOfCode(flags);
    if (size > MaxOfWidth(sw)) return false;
  }
  m_oHeader.Set_ObjectSize(size);
  // The early size follows type and flags at offset 2. The current one follows header size, flags
  // and type, at offset 3, or 4 with a 16-bit type.
  const long sizeAt = start + (early ? 2 : 2 + ((flags & PDHDR_TYPE16) ? 2 : 1));
  ar.Seek(CPDArchive::PDSeekBegin, sizeAt);
  CPDObjectHeader::WriteField(ar, static_cast<uint32_t>(size), sw);
  // Back to the record's end, so that the next record is appended and does not overwrite this
  // one's body.
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}
