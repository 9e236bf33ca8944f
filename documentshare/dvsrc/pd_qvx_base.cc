/*
 * Reads and writes the records of a binary stream through CPDArchive: index records that wrap a
 * payload, data records and cache index records. Reading an index record or payload first tries a
 * view over the whole block and falls back to reading field by field under a read limit. Writers
 * of records that hold their own size put the size field down first, then go back and fill it in
 * once the end is known. After most damaged records the position is moved on, so that a walk over
 * the stream can continue or end.
 */
#include "documentshare/dvsrc/pd_qvx_base.h"

#include <algorithm>
#include <cstring>

#include "documentshare/dvsrc/pd_qvx_names.h"
#include "documentshare/include/hmf/kq/pd_log.h"

namespace {

// Besides turning on the trace lines, this switches off the whole-block views in both
// SerializeFrom methods, so that reading passes through the field readers that log.
bool g_recordTrace = false;

// Reads n fixed bytes' worth of fields through fn; false (error flag of
// the caller kept) when they are not all there.
template <class Fn>
bool ReadFields(CPDArchive& ar, Fn fn) {
  // The archive's error flag is cleared first so that it shows only what fn did. Afterwards an
  // earlier error is put back, so a good read here never hides it.
  const bool before = ar.HasReadError();
  ar.SetReadError(false);
  fn();
  const bool cut = ar.HasReadError();
  ar.SetReadError(before || cut);
  return !cut;
}

long ArchiveEnd(CPDArchive& ar) { return ar.GetPosition() + ar.GetReadableSize(); }

// Moves to target, never past the readable end.
void SkipTo(CPDArchive& ar, int64_t target) {
  const long end = ArchiveEnd(ar);
  ar.SetPosition(static_cast<long>(std::min<int64_t>(target, end)));
}

void LogPayload(bool error, const wchar_t* format, long begin, long pos, const CQVXPayLoad& p) {
  // Errors are logged even with the trace off. Returning here saves the two name lookups for the
  // rest.
  if (!error && !g_recordTrace) return;
  const std::wstring type = GetPDUDescPerID(p.m_nType);
  const std::wstring event = GetEventDescPerID(p.m_nEventType);
  (error ? PDLog::DebugError : PDLog::TraceInfo)(format, static_cast<int>(begin), static_cast<int>(pos),
                                                  static_cast<int>(p.m_nSize), type.c_str(), event.c_str(),
                                                  static_cast<int>(p.m_nDocID), static_cast<int>(p.m_nPageID));
}

}  // namespace

void PDQvxSetRecordTrace(bool on) { g_recordTrace = on; }
bool PDQvxRecordTrace() { return g_recordTrace; }

void PDQvxMemLogAttach(const void* p, unsigned long length, unsigned char owner) {
  if (g_recordTrace) {
    PDLog::TraceInfo(L"<Qvx2>CQvxMemPtrT::Attach,pData = %x,nSize = %d,bOwner =%d \n",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)), static_cast<int>(length),
                     static_cast<int>(owner));
  }
}

void PDQvxMemLog(const wchar_t* op, bool error, long length, const void* p) {
  // Only the low 32 bits of the address are kept, to fit the %x in the formats.
  const unsigned addr = static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
  if (error) {
    PDLog::DebugError(L"<Qvx2>CQvxMemPtrT::%ls,error,m_nMemLen = %d,m_pMem=%x \n", op, static_cast<int>(length),
                      addr);
  } else if (g_recordTrace) {
    PDLog::TraceInfo(L"<Qvx2>CQvxMemPtrT::%ls,m_nMemLen = %d,m_pMem=%x \n", op, static_cast<int>(length), addr);
  }
}

// ---- CTocString

CTocString::CTocString(const char* text, unsigned long length) {
  // Null text leaves the string empty whatever the length. Zero bytes within the length are kept
  // here, unlike in AssignUpToZero.
  if (text != nullptr) m_text.assign(text, length);
}

CTocString& CTocString::operator=(char c) {
  m_text.assign(1, c);
  return *this;
}

CTocString& CTocString::operator=(const char* text) {
  if (text == nullptr) {
    m_text.clear();
  } else {
    m_text = text;
  }
  return *this;
}

CTocString& CTocString::operator+=(const char* text) {
  if (text != nullptr) m_text += text;
  return *this;
}

// text must not be null. With the five bytes a, b, 0, c, d the result is "ab"; without a zero byte
// all of length is taken.
void CTocString::AssignUpToZero(const char* text, unsigned long length) {
  const void* zero = std::memchr(text, 0, length);
  m_text.assign(text, zero != nullptr ? static_cast<const char*>(zero) - text : length);
}

bool CTocString::Write(CPDArchive& ar) {
  if (m_text.empty()) {
    // An empty text is a zero length and nothing more, which Read turns back into an empty string.
    ar << static_cast<uint32_t>(0);
    if (g_recordTrace) PDLog::TraceInfo(L"<Qvx2>CTocString::Write,string is empty \n");
    return true;
  }
  ar << static_cast<uint32_t>(m_text.size());
  ar.Write(reinterpret_cast<const unsigned char*>(m_text.data()), static_cast<unsigned long>(m_text.size()));
  if (g_recordTrace) {
    PDLog::TraceInfo(L"<Qvx2>CTocString::Write,nSize = %d,pData=%x \n", static_cast<int>(m_text.size()),
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_text.data())));
  }
  return true;
}

// Reads a 32-bit length and then that many bytes. On false the old text is kept.
bool CTocString::Read(CPDArchive& ar) {
  uint32_t length = 0;
  if (!ReadFields(ar, [&] { ar >> length; })) return false;
  const int32_t n = static_cast<int32_t>(length);
  // Checked before any memory is taken, so a damaged length cannot cause a huge allocation.
  // Lengths from 0x80000000 up show as negative and are refused as well.
  if (n < 0 || static_cast<long>(length) > ar.GetReadableSize()) {
    PDLog::DebugError(L"<Qvx2>CTocString::Read,error,nSize =%d\n", static_cast<int>(n));
    return false;
  }
  if (g_recordTrace) PDLog::TraceInfo(L"<Qvx2>CTocString::Read,nSize =%d\n", static_cast<int>(n));
  if (length == 0) {
    m_text.clear();
    return true;
  }
  const unsigned char* p = ar.PeekDirect(length);
  if (p != nullptr) {
    // The text ends at the first zero byte; the stored length is consumed.
    AssignUpToZero(reinterpret_cast<const char*>(p), length);
    ar.SkipDirect(length);
    return true;
  }
  // Used when the archive cannot show the bytes in place. The assignment from c_str() below cuts
  // at the first zero byte, so both ways give the same text.
  std::string buffer(length, '\0');
  if (!ar.ReadExact(buffer.data(), length)) return false;
  m_text = buffer.c_str();
  return true;
}

// ---- CQVXPayLoad

CQVXPayLoad& CQVXPayLoad::operator=(CQVXPayLoad& other) {
  // m_bBorrowData is not copied: the target keeps its own setting.
  if (&other == this) return *this;
  m_nSize = other.m_nSize;
  m_nEventType = other.m_nEventType;
  m_nType = other.m_nType;
  m_nFlag = other.m_nFlag;
  m_nDocID = other.m_nDocID;
  m_nPageID = other.m_nPageID;
  m_nObjID = other.m_nObjID;
  m_nParam1 = other.m_nParam1;
  m_nParam2 = other.m_nParam2;
  m_strToc = other.m_strToc;
  m_oData = other.m_oData;
  return *this;
}

void CQVXPayLoad::Reset() {
  m_nSize = 0;
  m_nEventType = 0;
  m_strToc = "";
  m_nType = 0;
  m_nFlag = 0;
  // All bits set marks an id or parameter as not set, since 0 could be a real value.
  m_nDocID = m_nPageID = m_nObjID = m_nParam1 = m_nParam2 = 0xFFFFFFFF;
  m_oData.Clear();
  m_oData.SetOwner(1);
}

// Fills the payload from a view already checked by its Read. The result is that of TakeRead, so
// the plain fields are set even when taking the data fails.
bool CQVXPayLoad::Take(const CQVXPayLoadView& v) {
  m_nSize = v.size;
  m_nEventType = v.eventType;
  // The text ends at its first zero byte, as the field reader takes it.
  m_strToc.AssignUpToZero(v.toc, v.tocLength);
  m_nType = v.type;
  m_nFlag = v.flag;
  m_nDocID = v.docId;
  m_nPageID = v.pageId;
  m_nObjID = v.objId;
  m_nParam1 = v.param1;
  m_nParam2 = v.param2;
  return m_oData.TakeRead(v.data, v.dataLength, m_bBorrowData);
}

// expectedSize is the room the enclosing record leaves for the payload, and the payload's own size
// field must agree with it.
bool CQVXPayLoad::SerializeFrom(CPDArchive& ar, unsigned long expectedSize) {
  // The position moves only after the view has accepted the block; otherwise the field reader
  // below starts from the same place.
  if (const unsigned char* whole = g_recordTrace ? nullptr : ar.PeekDirect(expectedSize)) {
    CQVXPayLoadView view;
    if (view.Read(whole, expectedSize)) {
      ar.SkipDirect(expectedSize);
      return Take(view);
    }
  }
  const long begin = ar.GetPosition();
  uint32_t size = 0;
  if (!ReadFields(ar, [&] { ar >> size; })) return false;
  if (size != expectedSize) {
    // Going back to the start leaves the archive as it was found, and the caller decides where to
    // go on.
    ar.SetPosition(begin);
    return false;
  }
  m_nSize = size;
  // Nothing of the payload may be read beyond its own size.
  if (static_cast<int64_t>(size) - 4 > ar.GetReadableSize()) return false;
  bool ok = false;
  {
    // The size counts from begin and includes its own four bytes. With begin 100 and size 60 the
    // limit is 160, and 56 bytes must still be readable after the size field.
    CPDReadLimit limit(ar, static_cast<long>(begin + static_cast<int64_t>(size)));
    ar >> m_nEventType;
    if (ar.HasReadError() || !m_strToc.Read(ar)) {
      PDLog::DebugError(L"<Qvx2> CQVXPayLoad::SerializeFrom,m_strToc read error,m_nSize=%d,m_nEventType=%d",
                        static_cast<int>(m_nSize), static_cast<int>(m_nEventType));
      return false;
    }
    ar >> m_nType >> m_nFlag >> m_nDocID >> m_nPageID >> m_nObjID >> m_nParam1 >> m_nParam2;
    ok = !ar.HasReadError() && (m_bBorrowData ? m_oData.SerializeFromBorrowed(ar) : m_oData.SerializeFrom(ar));
  }
  static const wchar_t kError[] =
      L"<Qvx2> CQVXPayLoad::SerializeFrom error,nBeginPos=%d,cur Pos=%d,m_nSize=%d,m_nType=%ls,"
      L"m_nEventType=%ls,m_nDocID=%d,m_nPageID=%d";
  if (!ok) {
    LogPayload(true, kError, begin, ar.GetPosition(), *this);
    return false;
  }
  const long end = ar.GetPosition();
  // The fields ended before the stated size. This is logged as an error but the payload is kept:
  // with size 60 and 52 bytes used, the last 8 are skipped and true is returned.
  if (static_cast<int64_t>(m_nSize) > end - begin) {
    SkipTo(ar, begin + static_cast<int64_t>(m_nSize));
    LogPayload(true, kError, begin, ar.GetPosition(), *this);
  }
  return true;
}

bool CQVXPayLoad::SerializeTo(CPDArchive& ar) {
  const long begin = ar.Tell();
  // m_nSize only holds the place here; its old value is overwritten below.
  ar << m_nSize << m_nEventType;
  m_strToc.Write(ar);
  ar << m_nType << m_nFlag << m_nDocID << m_nPageID << m_nObjID << m_nParam1 << m_nParam2;
  m_oData.SerializeTo(ar);
  const long end = ar.Tell();
  m_nSize = static_cast<uint32_t>(end - begin);
  ar.Seek(CPDArchive::PDSeekBegin, begin);
  ar << m_nSize;
  // Back to the end, or the next write would land on top of this payload.
  ar.Seek(CPDArchive::PDSeekBegin, end);
  LogPayload(false,
             L"<Qvx2> CQVXPayLoad::SerializeTo,nBeginPos=%d, cur Pos=%d, m_nSize=%d, m_nType=%ls, "
             L"m_nEventType=%ls, m_nDocID=%d, m_nPageID=%d",
             begin, end, *this);
  return true;
}

// ---- CQVXIndexRecord

void CQVXIndexRecord::Reset() {
  m_nSize = 0;
  m_nReserved = 0xFFFFFFFF;
  m_nKind = 8;
  m_nTime = 0xFFFFFFFF;
  m_oPayLoad.Reset();
}

// Reads the header and then the payload within the record's own size. Reset comes first, so a
// failed read leaves no values from an earlier record.
bool CQVXIndexRecord::SerializeFrom(CPDArchive& ar) {
  Reset();
  CQVXIndexRecordView view;
  if (!g_recordTrace && view.Read(ar)) {
    m_nSize = view.size;
    m_nReserved = view.reserved;
    m_nKind = view.kind;
    m_nTime = view.time;
    return m_oPayLoad.Take(view.payload);
  }
  const long begin = ar.GetPosition();
  if (ar.GetReadableSize() < static_cast<long>(kHdrSize)) {
    // Too little is left for a header, so the rest is used up and a walk finds nothing more to
    // read.
    SkipTo(ar, ArchiveEnd(ar));
    return false;
  }
  ar >> m_nSize >> m_nReserved >> m_nKind >> m_nTime;
  if (m_nSize < kHdrSize) {
    // No payload fits; the walk goes on after the header.
    PDLog::DebugError(L"<Qvx2> CQVXIndexRecord::SerializeFrom,error,size=%d", static_cast<int>(m_nSize));
    return false;
  }
  const int64_t end = begin + static_cast<int64_t>(m_nSize);
  bool ok;
  {
    // The record may claim more than the archive holds, so the limit is the nearer of the two
    // ends.
    CPDReadLimit limit(ar, static_cast<long>(std::min<int64_t>(end, ArchiveEnd(ar))));
    ok = m_oPayLoad.SerializeFrom(ar, m_nSize - kHdrSize);
  }
  // Done after a failed payload too, so that the next record is read from its proper start. The
  // position is only ever moved forward.
  if (end > ar.GetPosition()) SkipTo(ar, end);
  return ok;
}

// The payload fills in its own size first, then the record does the same with a size that covers
// header and payload. The reader relies on this when it expects m_nSize - kHdrSize for the
// payload.
bool CQVXIndexRecord::SerializeTo(CPDArchive& ar) {
  const long begin = ar.Tell();
  ar << m_nSize << m_nReserved << m_nKind << m_nTime;
  if (!m_oPayLoad.SerializeTo(ar)) {
    ar.Seek(CPDArchive::PDSeekBegin, begin);
    return false;
  }
  const long end = ar.Tell();
  m_nSize = static_cast<uint32_t>(end - begin);
  ar.Seek(CPDArchive::PDSeekBegin, begin);
  ar << m_nSize;
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

// ---- CQVXDataRecord

bool CQVXDataRecord::SerializeFrom(CPDArchive& ar) {
  m_oData.Clear();
  m_oData.SetOwner(1);
  // The fixed fields take 10 bytes. m_nDataLen counts only the data after them, so a record with 5
  // bytes of data takes 15.
  if (ar.GetReadableSize() < 10) {
    SkipTo(ar, ArchiveEnd(ar));
    return false;
  }
  ar >> m_nDataLen >> m_nReserved >> m_nKind;
  // A record without data is valid and leaves m_oData empty.
  if (m_nDataLen == 0) return true;
  if (static_cast<long>(m_nDataLen) > ar.GetReadableSize()) {
    SkipTo(ar, ArchiveEnd(ar));
    return false;
  }
  auto* bytes = static_cast<unsigned char*>(PDAllocMem(m_nDataLen));
  if (bytes == nullptr) return false;
  if (!ar.ReadExact(bytes, m_nDataLen)) {
    // m_oData does not own the block until Attach, so it must be freed here.
    PDFreeMem(bytes);
    return false;
  }
  m_oData.Attach(bytes, m_nDataLen, 1);
  return true;
}

bool CQVXDataRecord::SerializeTo(CPDArchive& ar) {
  // The length is known before writing, so no second pass over the header is needed.
  m_nDataLen = static_cast<uint32_t>(m_oData.GetSize());
  ar << m_nDataLen << m_nReserved << m_nKind;
  if (m_nDataLen != 0 && m_oData.GetMem() != nullptr) ar.Write(m_oData.GetMem(), m_nDataLen);
  return true;
}

// ---- CQVXCacheIndexRecord

bool CQVXCacheIndexRecord::SerializeFrom(CPDArchive& ar) {
  Reset();
  const long begin = ar.GetPosition();
  if (ar.GetReadableSize() < static_cast<long>(kRecordSize)) {
    SkipTo(ar, ArchiveEnd(ar));
    return false;
  }
  ar >> m_nSize >> m_nOffset >> m_nCacheID >> m_nDocID;
  // A longer record carries extra bytes after the four known fields; they are skipped. A smaller
  // stated size is accepted, and the position stays after the fields.
  if (m_nSize > kRecordSize) SkipTo(ar, begin + static_cast<int64_t>(m_nSize));
  return true;
}

bool CQVXCacheIndexRecord::SerializeTo(CPDArchive& ar) {
  const long begin = ar.Tell();
  ar << m_nSize << m_nOffset << m_nCacheID << m_nDocID;
  const long end = ar.Tell();
  // Taken from the bytes really written, so the value m_nSize had before the call does not matter.
  m_nSize = static_cast<uint32_t>(end - begin);
  ar.Seek(CPDArchive::PDSeekBegin, begin);
  ar << m_nSize;
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}
