/*
 * Reads and writes the fields of the event, import, pre-download and recording messages. Most
 * classes pair a ReadFields with a WriteFields that must name the same fields in the same order,
 * since the stream carries no field tags. Variable parts go through shared helpers that check a
 * length against the bytes left in the payload before allocating, and refuse the payload when it
 * does not fit. Each such part is kept with the amount really held, and writers send no more than
 * that, whatever the record's length field says. Setters that copy a block take its size from the
 * record, so the record has to be filled in first.
 */
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdu/pd_pdu_forms.h"

void PDMemFree::operator()(void* p) const { PDFreeMem(p); }

namespace {

// The caller owns the copy, terminator included. A null text and a failed allocation both give
// null, so a name set through this is then simply absent.
std::unique_ptr<wchar_t[]> CopyWide(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::wcslen(text);
  std::unique_ptr<wchar_t[]> copy(new (std::nothrow) wchar_t[n + 1]);
  if (copy) std::wmemcpy(copy.get(), text, n + 1);
  return copy;
}

// i32 byte length, then one little-endian UTF-16 unit per character.
void WriteUnits(CPDArchive& ar, const wchar_t* text) {
  // The cap keeps n * 2 within a positive int32: 0x3FFFFFFF units make 0x7FFFFFFE bytes. A null
  // text is written as length 0, the same as an empty one.
  const size_t n = text == nullptr ? 0 : std::min<size_t>(std::wcslen(text), 0x3FFFFFFF);
  ar << static_cast<int32_t>(n * 2);
  for (size_t i = 0; i < n; ++i) ar << static_cast<uint16_t>(text[i]);
}

// Reads what WriteUnits wrote; a length that is not positive gives no text.
void ReadUnits(CPDArchive& ar, CPDPduPayload& payload, std::unique_ptr<wchar_t[]>& out) {
  int32_t bytes = 0;
  ar >> bytes;
  // Dropped before the checks, so no failure below can leave the text of an earlier read in place.
  out.reset();
  if (ar.HasReadError() || bytes <= 0) return;
  // Checked before the allocation, so the buffer can never be larger than the payload calls for.
  if (static_cast<unsigned long>(bytes) > payload.Left()) {
    payload.Refuse();
    return;
  }
  // Taken before the units are read, so the position afterwards depends on the stated length
  // alone. A length of 7 reads three units and then steps over the seventh byte.
  const long end = ar.GetPosition() + bytes;
  const size_t units = static_cast<size_t>(bytes) / 2;
  std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[units + 1]);
  if (text) {
    for (size_t i = 0; i < units; ++i) {
      uint16_t u = 0;
      ar >> u;
      text[i] = u;
    }
    text[units] = 0;
    out = std::move(text);
  }
  ar.SetPosition(end);  // an odd byte, or the text that could not be kept
}

// A block of length bytes, or none for a length that is not positive.
void ReadBlock(CPDArchive& ar, CPDPduPayload& payload, int64_t length,
               PDMemBlock<unsigned char>& out, uint32_t& held) {
  // Pointer and held size are cleared together and set together at the end, so they agree on each
  // early return.
  out.reset();
  held = 0;
  if (ar.HasReadError() || length <= 0) return;
  if (static_cast<uint64_t>(length) > payload.Left()) {
    payload.Refuse();
    return;
  }
  const unsigned long n = static_cast<unsigned long>(length);
  PDMemBlock<unsigned char> block(static_cast<unsigned char*>(PDAllocMem(n)));
  if (!block) {
    ar.SetPosition(ar.GetPosition() + static_cast<long>(n));  // the fields after it stay in step
    return;
  }
  // On a short read the local block is freed and the caller is left with no block and a held size
  // of 0, not a partly filled one.
  if (!ar.ReadExact(block.get(), n)) return;
  out = std::move(block);
  held = static_cast<uint32_t>(n);
}

// A copy of length bytes, or none; false when memory is short.
bool CopyBlock(const unsigned char* data, int64_t length, PDMemBlock<unsigned char>& out,
               uint32_t& held) {
  // A null source or a length that is not positive also returns false. On each false return the
  // block held before stays as it was.
  if (data == nullptr || length <= 0) return false;
  PDMemBlock<unsigned char> block(static_cast<unsigned char*>(PDAllocMem(static_cast<size_t>(length))));
  if (!block) return false;
  std::memcpy(block.get(), data, static_cast<size_t>(length));
  out = std::move(block);
  held = static_cast<uint32_t>(length);
  return true;
}

// The length a block field is written with: what is held, for a positive
// length; a length that is not positive as it is.
template <class T>
T WrittenLength(T length, const void* block, uint32_t held) {
  // For example, a length of 10 with 6 bytes held is written as 6, with no block as 0, and a
  // length of -1 stays -1. Without this the reader would expect more bytes than the writer sends.
  if (length <= 0) return length;
  if (block == nullptr) return 0;
  return static_cast<T>(std::min<int64_t>(length, held));
}

}  // namespace

// ---- page transition --------------------------------------------------------

void CPDPageTransitionPDU::ReadFields(CPDArchive& ar, CPDPduPayload&) {
  Transition& t = m_transition;
  ar >> m_dwPageID >> m_dwDocID >> m_dwParam >> t.flags >> t.carried1 >> t.speed >> t.code >>
      t.carried2 >> t.soundKind >> t.soundValue;
}

void CPDPageTransitionPDU::WriteFields(CPDArchive& ar) {
  const Transition& t = m_transition;
  ar << m_dwPageID << m_dwDocID << m_dwParam << t.flags << t.carried1 << t.speed << t.code
     << t.carried2 << t.soundKind << t.soundValue;
}

PD_PDU_SAME_FORMS(CPDPageTransitionPDU)

// ---- animation events -------------------------------------------------------

void CPDAnimationEventPDU::ReadFields(CPDArchive& ar, CPDPduPayload&) {
  ar >> m_rec.action >> m_rec.page >> m_rec.documentID >> m_rec.shapeGroupID >> m_rec.param;
  // Present only above protocol version 1, so both ends must use the same version or the fields
  // after it shift. In version 1 the member keeps its earlier value.
  if (GetProtocolVersion() > 1) ar >> m_rec.param1;
}

void CPDAnimationEventPDU::WriteFields(CPDArchive& ar) {
  ar << m_rec.action << m_rec.page << m_rec.documentID << m_rec.shapeGroupID << m_rec.param;
  if (GetProtocolVersion() > 1) ar << m_rec.param1;
}

PD_PDU_SAME_FORMS(CPDAnimationEventPDU)

bool CPDAnimEventPDU::UseAnimContext(unsigned char eventType) {
  // Reader and writer both ask this, so the two always agree on which events may carry a context.
  // The range has a gap: 132 takes none.
  switch (eventType) {
    case 129:
    case 130:
    case 131:
    case 133:
    case 134:
    case 135:
      return true;
    default:
      return false;
  }
}

void CPDAnimEventPDU::ReadFields(CPDArchive& ar, CPDPduPayload& payload) {
  ar >> m_rec.eventType >> m_rec.page >> m_rec.documentID >> m_rec.length;
  if (GetProtocolVersion() > 1) ar >> m_rec.reserved;
  if (ar.HasReadError() || !UseAnimContext(m_rec.eventType)) return;
  m_pContext.reset();
  // A context the sender did not attach is absent, as the writer leaves it.
  if (!payload.More()) return;
  auto context = std::make_unique<CPDAnimContext>();
  // Read into a local object first, so a context that fails halfway never becomes the member.
  if (!context->SerializeFromArchive(ar)) {
    payload.Refuse();
    return;
  }
  m_pContext = std::move(context);
}

void CPDAnimEventPDU::WriteFields(CPDArchive& ar) {
  ar << m_rec.eventType << m_rec.page << m_rec.documentID << m_rec.length;
  if (GetProtocolVersion() > 1) ar << m_rec.reserved;
  // A context set on an event type that does not use one is left out, because the reader of that
  // type would not look for it.
  if (m_pContext && UseAnimContext(m_rec.eventType)) m_pContext->SerializeToArchive(ar);
}

PD_PDU_SAME_FORMS(CPDAnimEventPDU)

// ---- slide status -----------------------------------------------------------

bool CPDSlideStatusPdu::SetSlideStatus(const unsigned short* records, unsigned short count) {
  if (records == nullptr) return false;
  // Room for at least one record, so an empty list still gives a non-null pointer, which
  // WriteFields tells apart from no list.
  std::unique_ptr<unsigned short[]> copy(new (std::nothrow) unsigned short[count > 0 ? count : 1]);
  if (!copy) return false;
  std::copy(records, records + count, copy.get());
  m_pRecords = std::move(copy);
  // Only the held count is set here; m_wRecordCount stays as it is, and WriteFields sends the
  // smaller of the two.
  m_wRecordsHeld = count;
  return true;
}

void CPDSlideStatusPdu::ReadFields(CPDArchive& ar, CPDPduPayload& payload) {
  uint16_t count = 0;
  // The count goes into a local first: if its records do not fit the payload, the old list and its
  // count stay together.
  ar >> m_dwDocID >> m_wSlideCount >> m_byProperty >> count;
  if (ar.HasReadError()) return;
  const uint64_t bytes = uint64_t{count} * 2;
  if (bytes > payload.Left()) {
    payload.Refuse();
    return;
  }
  m_wRecordCount = count;
  m_pRecords.reset();
  m_wRecordsHeld = 0;
  std::unique_ptr<unsigned short[]> records(new (std::nothrow) unsigned short[count > 0 ? count : 1]);
  if (!records) {
    // Memory is short but the payload is well formed, so the records are stepped over and the read
    // goes on with none held.
    ar.SetPosition(ar.GetPosition() + static_cast<long>(bytes));
    return;
  }
  for (uint16_t i = 0; i < count; ++i) ar >> records[i];
  m_pRecords = std::move(records);
  m_wRecordsHeld = count;
}

void CPDSlideStatusPdu::WriteFields(CPDArchive& ar) {
  if (!m_pRecords) m_wRecordCount = 0;
  // Keeps the loop inside the array: a count of 5 with 3 records held sends 3, and the count in
  // the stream says 3 too.
  const uint16_t n = std::min(m_wRecordCount, m_wRecordsHeld);
  ar << m_dwDocID << m_wSlideCount << m_byProperty << n;
  for (uint16_t i = 0; i < n; ++i) ar << m_pRecords[i];
}

PD_PDU_SAME_FORMS(CPDSlideStatusPdu)

// ---- imports and course material --------------------------------------------

void CPDBeginImportFilePdu::SetFilename(const wchar_t* name) { m_pName = CopyWide(name); }

void CPDBeginImportFilePdu::ReadFields(CPDArchive& ar, CPDPduPayload& payload) {
  // The name has no fixed size, so the two fields after it are found only because ReadUnits ends
  // exactly at the stated length, even when it could not keep the text.
  ReadUnits(ar, payload, m_pName);
  ar >> m_dwFileSize >> m_dwDocID;
}

void CPDBeginImportFilePdu::WriteFields(CPDArchive& ar) {
  WriteUnits(ar, m_pName.get());
  ar << m_dwFileSize << m_dwDocID;
}

PD_PDU_SAME_FORMS(CPDBeginImportFilePdu)

void CPDEndImportFilePdu::ReadFields(CPDArchive& ar, CPDPduPayload&) { ar >> m_nPageNumber >> m_dwDocID; }
void CPDEndImportFilePdu::WriteFields(CPDArchive& ar) { ar << m_nPageNumber << m_dwDocID; }
PD_PDU_SAME_FORMS(CPDEndImportFilePdu)

void CPDCourseMaterialPdu::SetFileName(const wchar_t* name) { m_pName = CopyWide(name); }
void CPDCourseMaterialPdu::SetFileDate(const wchar_t* date) { m_pDate = CopyWide(date); }

// This message is only ever written here: both read forms take no bytes, leave the members alone
// and report success.
bool CPDCourseMaterialPdu::Do_Read(CPDArchive&, long) { return true; }
bool CPDCourseMaterialPdu::Do_Read_Early(CPDArchive&) { return true; }

bool CPDCourseMaterialPdu::Do_Write(CPDArchive& ar) {
  // The fixed fields come first and the two texts last, each with its own byte length, so an
  // absent name or date still takes four bytes.
  ar << m_dwDocID << m_dwFileSize;
  WriteUnits(ar, m_pName.get());
  WriteUnits(ar, m_pDate.get());
  return true;
}

bool CPDCourseMaterialPdu::Do_Write_Early(CPDArchive& ar) { return Do_Write(ar); }

// ---- pre-download -----------------------------------------------------------

bool CPDPreDownloadInfoPDU::SetDocID(const unsigned long* ids) {
  // docCount must be set before this call and ids must hold that many entries, since the count is
  // the only bound on the copy.
  if (ids == nullptr || m_rec.docCount <= 0) return false;
  const uint32_t n = static_cast<uint32_t>(m_rec.docCount);
  PDMemBlock<uint32_t> block(static_cast<uint32_t*>(PDAllocMem(size_t{n} * 4)));
  if (!block) return false;
  // Copied one by one because unsigned long is 8 bytes on some platforms, while the block and the
  // stream hold 4 bytes per id.
  for (uint32_t i = 0; i < n; ++i) block[i] = static_cast<uint32_t>(ids[i]);
  m_pIDs = std::move(block);
  m_dwIDsHeld = n;
  return true;
}

void CPDPreDownloadInfoPDU::ReadFields(CPDArchive& ar, CPDPduPayload& payload) {
  ar >> m_rec.method >> m_rec.docCount;
  for (uint32_t& v : m_rec.values) ar >> v;
  // The old ids go even when the new count is 0 or negative, so they never stay beside a count
  // they do not belong to.
  m_pIDs.reset();
  m_dwIDsHeld = 0;
  if (ar.HasReadError() || m_rec.docCount <= 0) return;
  const uint32_t n = static_cast<uint32_t>(m_rec.docCount);
  const uint64_t bytes = uint64_t{n} * 4;
  if (bytes > payload.Left()) {
    payload.Refuse();
    return;
  }
  PDMemBlock<uint32_t> block(static_cast<uint32_t*>(PDAllocMem(static_cast<size_t>(bytes))));
  if (!block) return;  // the ids are the last field: the final skip passes them
  for (uint32_t i = 0; i < n; ++i) ar >> block[i];
  m_pIDs = std::move(block);
  m_dwIDsHeld = n;
}

void CPDPreDownloadInfoPDU::WriteFields(CPDArchive& ar) {
  // The record keeps its own count; only the written one is lowered. A negative count goes out
  // unchanged and the loop below then sends no ids.
  const int16_t n = WrittenLength<int16_t>(m_rec.docCount, m_pIDs.get(), m_dwIDsHeld);
  ar << m_rec.method << n;
  for (uint32_t v : m_rec.values) ar << v;
  for (int16_t i = 0; i < n; ++i) ar << m_pIDs[i];
}

PD_PDU_SAME_FORMS(CPDPreDownloadInfoPDU)

bool CPDPreDownloadDocPDU::SetDocTitle(const unsigned char* title) {
  // Copies titleLength bytes as they are, with no terminator added, so the length must be in the
  // record first. The date works the same way.
  return CopyBlock(title, m_rec.titleLength, m_pTitle, m_dwTitleHeld);
}

bool CPDPreDownloadDocPDU::SetDocDate(const unsigned char* date) {
  return CopyBlock(date, m_rec.dateLength, m_pDate, m_dwDateHeld);
}

void CPDPreDownloadDocPDU::ReadFields(CPDArchive& ar, CPDPduPayload& payload) {
  ar >> m_rec.method >> m_rec.docID >> m_rec.senderID >> m_rec.docSize >> m_rec.titleLength >>
      m_rec.dateLength;
  for (uint32_t& v : m_rec.values) ar >> v;
  // Both lengths were read ahead of the values, and the blocks follow in this order. If the title
  // cannot be kept for lack of memory, ReadBlock still moves past it, so the date starts at the
  // right byte.
  ReadBlock(ar, payload, m_rec.titleLength, m_pTitle, m_dwTitleHeld);
  ReadBlock(ar, payload, m_rec.dateLength, m_pDate, m_dwDateHeld);
}

void CPDPreDownloadDocPDU::WriteFields(CPDArchive& ar) {
  // Both lengths are settled before anything is written, because they go out ahead of the blocks
  // and must match the bytes sent below.
  const int16_t title = WrittenLength<int16_t>(m_rec.titleLength, m_pTitle.get(), m_dwTitleHeld);
  const int16_t date = WrittenLength<int16_t>(m_rec.dateLength, m_pDate.get(), m_dwDateHeld);
  ar << m_rec.method << m_rec.docID << m_rec.senderID << m_rec.docSize << title << date;
  for (uint32_t v : m_rec.values) ar << v;
  if (title > 0) ar.Write(m_pTitle.get(), static_cast<unsigned long>(title));
  if (date > 0) ar.Write(m_pDate.get(), static_cast<unsigned long>(date));
}

PD_PDU_SAME_FORMS(CPDPreDownloadDocPDU)

// ---- general, grouped -------------------------------------------------------

bool CPDGeneralPDU::SetBuffer(const unsigned char* buffer) {
  return CopyBlock(buffer, m_rec.bufferLength, m_pBuffer, m_dwBufferHeld);
}

void CPDGeneralPDU::ReadFields(CPDArchive& ar, CPDPduPayload& payload) {
  ar >> m_rec.method >> m_rec.purpose >> m_rec.param1 >> m_rec.param2 >> m_rec.param3 >>
      m_rec.param4 >> m_rec.bufferLength;
  ReadBlock(ar, payload, m_rec.bufferLength, m_pBuffer, m_dwBufferHeld);
}

void CPDGeneralPDU::WriteFields(CPDArchive& ar) {
  // The written length, not the record's, also decides how many bytes follow, so a bufferLength
  // raised after SetBuffer cannot read past the block.
  const int32_t n = WrittenLength<int32_t>(m_rec.bufferLength, m_pBuffer.get(), m_dwBufferHeld);
  ar << m_rec.method << m_rec.purpose << m_rec.param1 << m_rec.param2 << m_rec.param3
     << m_rec.param4 << n;
  if (n > 0) ar.Write(m_pBuffer.get(), static_cast<unsigned long>(n));
}

PD_PDU_SAME_FORMS(CPDGeneralPDU)

bool CPDGroupedPDU::Do_Read(CPDArchive& ar, long length) {
  // No field is read; the payload object is made only so that Done can close off the given length.
  CPDPduPayload payload(ar, length);
  return payload.Done();
}
bool CPDGroupedPDU::Do_Read_Early(CPDArchive&) { return true; }
bool CPDGroupedPDU::Do_Write(CPDArchive&) { return true; }
bool CPDGroupedPDU::Do_Write_Early(CPDArchive&) { return true; }

// ---- recording information --------------------------------------------------

void CPDQvxInfo::SetDataBlock(CPDDataBlock& block) {
  m_oBlock.Release();
  m_oBlock = block;
  // Takes this object's own reference on the shared block; the Release above gave up the one on
  // the block held before.
  m_oBlock.AddRef();
}

bool CPDQvxInfo::Do_Write(CPDArchive& ar) {
  // The size is the first field but is known only at the end, so the record is written once with
  // whatever infoSize holds and the field is then overwritten. A record from 100 to 160 gets 60,
  // which counts the size field itself. The archive must therefore be able to seek back.
  const long start = ar.Tell();
  ar << m_rec.infoSize << m_rec.kind << m_rec.flag << m_rec.docID << m_rec.pageID
     << m_rec.objectID << m_rec.param0 << m_rec.param1;
  // An empty block writes nothing at all, not even a marker; the reader notices its absence
  // because no payload is left.
  if (m_oBlock.GetHandle() != 0 && m_oBlock.GetSize() != 0) m_oBlock.SerializeTo(ar);
  const long end = ar.Tell();
  m_rec.infoSize = static_cast<uint32_t>(end - start);
  ar.Seek(CPDArchive::PDSeekBegin, start);
  ar << m_rec.infoSize;
  // Back to the end of the record, or the next write would land on the fields just after the size.
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

bool CPDQvxInfo::Do_Read(CPDArchive& ar, long length) {
  CPDPduPayload payload(ar, length);
  ar >> m_rec.infoSize >> m_rec.kind >> m_rec.flag >> m_rec.docID >> m_rec.pageID >>
      m_rec.objectID >> m_rec.param0 >> m_rec.param1;
  // Released before the check, so a message without a block leaves none from an earlier read. The
  // extent comes from length through the payload; infoSize is read but not used for it.
  m_oBlock.Release();
  if (!ar.HasReadError() && payload.More()) m_oBlock.SerializeFrom(ar);
  return payload.Done();
}

bool CPDQvxInfo::Do_Read_Early(CPDArchive&) { return true; }
// There is no early form to write, and false tells the caller so; the early read takes nothing and
// still succeeds.
bool CPDQvxInfo::Do_Write_Early(CPDArchive&) { return false; }
