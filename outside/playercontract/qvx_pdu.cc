/*
 * Turns channel records into bytes and back, and splits or builds the event lists that some of
 * them carry as payload. A record class writes the common head first, then its own fields in a
 * fixed order, then its payload; its reader must take the same fields in the same order, so a
 * change to one side needs the same change to the other and to GetArchiveSize(). Readers store
 * straight into the object, which is why a refused read has to reset it. The two helpers at the
 * end run one record through a memory stream.
 */
#include "outside/playercontract/qvx_pdu.h"

#include <cstring>

namespace {

// Reads n payload bytes when they are there; false otherwise.
bool ReadBlock(TNDDataStream& s, uint32_t n, std::vector<uint8_t>& out) {
  // The length comes from the record itself, so it is checked before the resize: a damaged length
  // of 4 GB is refused without allocating. A refusal here leaves the stream's state as it was, so
  // callers mark the error themselves.
  if (!s.IsOK() || n > s.Available()) return false;
  out.resize(n);
  s.Read8(out.data(), n);
  return s.IsOK();
}

// Writes the bytes without a length, which the caller has to put before them. An empty vector is
// skipped because its data() may be null.
void WriteBlock(TNDDataStream& s, const std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) s.Write8(bytes.data(), bytes.size());
}

}  // namespace

// The base forms move no bytes; they only report whether the stream is usable.
int CQVXPduObject::SerializeTo(TNDDataStream& stream) { return stream.IsOK() ? 1 : 0; }
int CQVXPduObject::SerializeFrom(TNDDataStream& stream) { return stream.IsOK() ? 1 : 0; }

bool CQVXPduObject::WriteHeader(TNDDataStream& stream) {
  if (!stream.IsOK()) return false;
  // Computed at write time, so it follows the current payload and any size read earlier is
  // overwritten. The 2 is the version word, which the size leaves out: a sync record of 14 bytes
  // stores 12.
  m_dwSize = GetArchiveSize() - 2;
  stream << m_wVersion << m_dwSize;
  return stream.IsOK();
}

// Replaces the object's version with the record's, and a later write sends that one. The version
// is not compared with anything here, and callers may ignore the result because they check the
// stream after their own fields.
bool CQVXPduObject::ReadHeader(TNDDataStream& stream) {
  if (!stream.IsOK()) return false;
  stream >> m_wVersion >> m_dwSize;
  return stream.IsOK();
}

// ---- 1001 / 1002

void CPSESendInitPDU::Reset() {
  ResetHeader();
  m_dwSessionId = m_dwFileId = 0;
  m_bEnd = 0;
  m_data.clear();
}

// Copies the data, so the caller's buffer may go away afterwards. The span must not point into
// this object's own payload, since assign() would overwrite its source.
void CPSESendInitPDU::Set(uint32_t sessionId, uint32_t fileId, bool end, std::span<const uint8_t> data) {
  m_dwSessionId = sessionId;
  m_dwFileId = fileId;
  m_bEnd = end ? 1 : 0;
  m_data.assign(data.begin(), data.end());
}

// Only the payload grows; ids and end flag stay those of the first piece, and the size field is
// stale until the next write. The span must not come from this object, as the insert may move the
// vector's storage.
void CPSESendInitPDU::AppendData(std::span<const uint8_t> data) {
  m_data.insert(m_data.end(), data.begin(), data.end());
}

int CPSESendInitPDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  stream << m_dwSessionId << m_dwFileId << m_bEnd << GetDataLen();
  // The head is already in the stream when an empty payload answers 0, with a length of 0 in it.
  // So 0 does not mean that nothing was written.
  if (m_data.empty()) return 0;
  WriteBlock(stream, m_data);
  return stream.IsOK() ? 1 : 0;
}

int CPSESendInitPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_data.clear();
  uint32_t n = 0;
  ReadHeader(stream);
  stream >> m_dwSessionId >> m_dwFileId >> m_bEnd >> n;
  // One check covers the whole run of reads above, and it has to come before n is used.
  if (!stream.IsOK()) {
    Reset();
    stream.SetError();
    return 0;
  }
  // No payload answers 0, but the ids and the end flag just read stay in the object and the stream
  // is not marked failed.
  if (n == 0) return 0;
  if (!ReadBlock(stream, n, m_data)) {
    Reset();
    // Needed because ReadBlock can refuse a length without touching the stream; without it this
    // would look like a record with no payload.
    stream.SetError();
    return 0;
  }
  return 1;
}

// Empty data is a valid list with no events. The events' texts point into data, so the caller must
// keep that buffer alive and unchanged while using them.
bool ParseFixedEvents(std::span<const uint8_t> data, std::vector<QVXEvent>& events) {
  events.clear();
  size_t pos = 0;
  // Puts the value together byte by byte, because fields lie at odd offsets (the time stamp at 9)
  // and the bytes are little-endian on any machine.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
  };
  while (pos < data.size()) {
    if (data.size() - pos < kFixedEventHeaderSize) break;
    QVXEvent e;
    e.header.length = u32(pos);
    // The lower bound keeps the text length below from wrapping and makes sure pos moves on; a
    // length of 0 would loop forever. The upper bound compares with the bytes left, so no sum can
    // overflow.
    if (e.header.length < kFixedEventHeaderSize || e.header.length > data.size() - pos) break;
    e.header.reserved1 = u32(pos + 4);
    e.header.reserved2 = data[pos + 8];
    e.header.timeStamp = u32(pos + 9);
    e.header.reserved3 = u32(pos + 13);
    e.header.reserved4 = data[pos + 17];
    e.text = data.subspan(pos + kFixedEventHeaderSize, e.header.length - kFixedEventHeaderSize);
    events.push_back(e);
    pos += e.header.length;
  }
  // Each break above leaves pos short of the end. With 50 bytes and a first event of 23, a second
  // one claiming 30 stops at pos 23 with 27 bytes left, and the first event is dropped too.
  if (pos != data.size()) {
    events.clear();
    return false;
  }
  return true;
}

// Writes the layout ParseFixedEvents reads, with the reserved fields as 0. A text of 5 bytes gives
// a length of 23. The text must not point into data, which may move as it grows.
void AppendFixedEvent(std::vector<uint8_t>& data, uint32_t timeStamp, std::span<const uint8_t> text) {
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(static_cast<uint32_t>(kFixedEventHeaderSize + text.size()));
  put32(0);
  data.push_back(0);
  put32(timeStamp);
  put32(0);
  data.push_back(0);
  data.insert(data.end(), text.begin(), text.end());
}

// ---- 1003

void CPSESendUserPDU::Reset() {
  ResetHeader();
  m_dwTokenTime = m_dwStartTime = m_dwEndTime = m_dwWindowStart = m_dwWindowEnd = 0;
  m_entries.clear();
}

void CPSESendUserPDU::SetTimes(uint32_t tokenTime, uint32_t startTime, uint32_t endTime,
                               uint32_t windowStart, uint32_t windowEnd) {
  m_dwTokenTime = tokenTime;
  m_dwStartTime = startTime;
  m_dwEndTime = endTime;
  m_dwWindowStart = windowStart;
  m_dwWindowEnd = windowEnd;
}

// The 30 is the 6-byte common head, five times and the entry count. One entry with two nodes, one
// of them with 10 bytes of user data, takes 30 + 16 + 2 * 348 + 10 = 752 bytes.
uint32_t CPSESendUserPDU::GetArchiveSize() {
  uint64_t n = 30 + kRosterInfoSize * m_entries.size();
  for (const auto& e : m_entries)
    for (const auto& node : e.nodes) n += kNodeRecordSize + node.userData.size();
  return static_cast<uint32_t>(n);
}

// The count check runs before the head is written, so a refusal for too many nodes leaves the
// stream untouched.
int CPSESendUserPDU::SerializeTo(TNDDataStream& stream) {
  // An entry carries its node-record count in 16 bits.
  for (const auto& e : m_entries)
    if (e.nodes.size() > UINT16_MAX) return 0;
  if (!WriteHeader(stream)) return 0;
  stream << m_dwTokenTime << m_dwStartTime << m_dwEndTime << m_dwWindowStart << m_dwWindowEnd
         << static_cast<uint32_t>(m_entries.size());
  // All entry heads go out first, then the nodes of all entries in the same order. The count comes
  // from the vector, not from info.nodeRecordCount, which may differ.
  for (const auto& e : m_entries) {
    stream << e.info.rosterTime << static_cast<uint16_t>(e.nodes.size()) << e.info.recordsToProcess
           << e.info.addedCount << e.info.removedCount << e.info.nodeArrayRef;
  }
  for (const auto& e : m_entries) {
    for (const auto& node : e.nodes) {
      const GCC_Node_Record& r = node.record;
      stream << r.nodeId << r.flags;
      stream.Write8(r.name, sizeof r.name);
      stream.Write8(r.secondName, sizeof r.secondName);
      stream << r.userId << r.secondFlags << r.userDataRef
             << static_cast<uint32_t>(node.userData.size());
      WriteBlock(stream, node.userData);
    }
  }
  return stream.IsOK() ? 1 : 0;
}

int CPSESendUserPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_entries.clear();
  uint32_t count = 0;
  ReadHeader(stream);
  stream >> m_dwTokenTime >> m_dwStartTime >> m_dwEndTime >> m_dwWindowStart >> m_dwWindowEnd >> count;
  // The product is taken in 64 bits so that a huge count cannot wrap past the check, and it bounds
  // the allocation below.
  if (!stream.IsOK() || static_cast<uint64_t>(count) * kRosterInfoSize > stream.Available()) {
    Reset();
    stream.SetError();
    return 0;
  }
  // Filled aside and moved into the object only once everything has been read.
  std::vector<CQVXRosterEntry> entries(count);
  for (auto& e : entries) {
    stream >> e.info.rosterTime >> e.info.nodeRecordCount >> e.info.recordsToProcess >>
        e.info.addedCount >> e.info.removedCount >> e.info.nodeArrayRef;
  }
  for (auto& e : entries) {
    // A lower bound only, as user data is not counted yet: 3 nodes need at least 1044 bytes. If
    // earlier user data uses up the room, ReadBlock below catches the failed stream.
    if (static_cast<uint64_t>(e.info.nodeRecordCount) * kNodeRecordSize > stream.Available()) {
      Reset();
      stream.SetError();
      return 0;
    }
    e.nodes.resize(e.info.nodeRecordCount);
    for (auto& node : e.nodes) {
      GCC_Node_Record& r = node.record;
      stream >> r.nodeId >> r.flags;
      stream.Read8(r.name, sizeof r.name);
      stream.Read8(r.secondName, sizeof r.secondName);
      stream >> r.userId >> r.secondFlags >> r.userDataRef >> r.userDataLength;
      if (!ReadBlock(stream, r.userDataLength, node.userData)) {
        Reset();
        stream.SetError();
        return 0;
      }
    }
  }
  if (!stream.IsOK()) {
    Reset();
    stream.SetError();
    return 0;
  }
  m_entries = std::move(entries);
  return 1;
}

// ---- 1004

void CPSESendRawPDU::Reset() {
  ResetHeader();
  m_dwLead = m_dwTimeStamp = 0;
  m_wFlags = 0;
  m_data.clear();
}

void CPSESendRawPDU::Set(uint32_t lead, uint32_t timeStamp, uint16_t flags, std::span<const uint8_t> data) {
  m_dwLead = lead;
  m_dwTimeStamp = timeStamp;
  m_wFlags = flags;
  m_data.assign(data.begin(), data.end());
}

int CPSESendRawPDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  // The head takes 6 + 4 + 4 + 2 + 4 = 20 bytes, the constant in GetArchiveSize().
  stream << m_dwLead << m_dwTimeStamp << m_wFlags << GetDataLen();
  if (m_data.empty()) return 0;
  WriteBlock(stream, m_data);
  return stream.IsOK() ? 1 : 0;
}

int CPSESendRawPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_data.clear();
  uint32_t n = 0;
  ReadHeader(stream);
  stream >> m_dwLead >> m_dwTimeStamp >> m_wFlags >> n;
  if (!stream.IsOK()) {
    Reset();
    stream.SetError();
    return 0;
  }
  if (n == 0) return 0;
  if (!ReadBlock(stream, n, m_data)) {
    Reset();
    stream.SetError();
    return 0;
  }
  return 1;
}

// ---- 1005

int CPSESendSyncPDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  stream << m_dwSyncWord << m_dwSyncTime;
  return stream.IsOK() ? 1 : 0;
}

// There is no payload, so a complete read answers 1 even when both values are 0.
int CPSESendSyncPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  ReadHeader(stream);
  stream >> m_dwSyncWord >> m_dwSyncTime;
  if (!stream.IsOK()) {
    ResetHeader();
    m_dwSyncWord = m_dwSyncTime = 0;
    stream.SetError();
    return 0;
  }
  return 1;
}

// ---- 1006

void CPSESendCachePDU::Reset() {
  ResetHeader();
  m_dwSessionId = m_dwCacheHandle = m_dwReserved = 0;
  m_data.clear();
}

void CPSESendCachePDU::Set(uint32_t sessionId, uint32_t cacheHandle, uint32_t reserved,
                           std::span<const uint8_t> data) {
  m_dwSessionId = sessionId;
  m_dwCacheHandle = cacheHandle;
  m_dwReserved = reserved;
  m_data.assign(data.begin(), data.end());
}

int CPSESendCachePDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  stream << m_dwSessionId << m_dwCacheHandle << m_dwReserved << GetDataLen();
  if (m_data.empty()) return 0;
  WriteBlock(stream, m_data);
  return stream.IsOK() ? 1 : 0;
}

int CPSESendCachePDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_data.clear();
  uint32_t n = 0;
  ReadHeader(stream);
  stream >> m_dwSessionId >> m_dwCacheHandle >> m_dwReserved >> n;
  if (!stream.IsOK()) {
    Reset();
    stream.SetError();
    return 0;
  }
  if (n == 0) return 0;
  if (!ReadBlock(stream, n, m_data)) {
    Reset();
    stream.SetError();
    return 0;
  }
  return 1;
}

// ---- 1007

void CPSESendASPPDU::Reset() {
  ResetHeader();
  m_dwValues[0] = m_dwValues[1] = m_dwValues[2] = 0;
  m_wValue = 0;
  m_first.clear();
  m_second.clear();
}

void CPSESendASPPDU::Set(uint32_t v0, uint32_t v1, uint32_t v2, uint16_t s, std::span<const uint8_t> first,
                         std::span<const uint8_t> second) {
  m_dwValues[0] = v0;
  m_dwValues[1] = v1;
  m_dwValues[2] = v2;
  m_wValue = s;
  m_first.assign(first.begin(), first.end());
  m_second.assign(second.begin(), second.end());
}

// With payloads of 10 and 5 bytes the size field says 24 + 15 - 2 = 37, while the record takes 43
// bytes.
int CPSESendASPPDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  stream << m_dwValues[0] << m_dwValues[1] << m_dwValues[2] << m_wValue << GetFirstLen()
         << GetSecondLen();
  // One payload is enough; only a record with both empty answers 0, here and in the reader.
  if (m_first.empty() && m_second.empty()) return 0;
  WriteBlock(stream, m_first);
  WriteBlock(stream, m_second);
  return stream.IsOK() ? 1 : 0;
}

int CPSESendASPPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_first.clear();
  m_second.clear();
  uint32_t a = 0, b = 0;
  ReadHeader(stream);
  stream >> m_dwValues[0] >> m_dwValues[1] >> m_dwValues[2] >> m_wValue >> a >> b;
  if (!stream.IsOK()) {
    Reset();
    stream.SetError();
    return 0;
  }
  if (a == 0 && b == 0) return 0;
  // Both lengths are checked together before either payload is read. In 32 bits, 0xFFFFFFFF + 2
  // would wrap to 1 and pass.
  if (static_cast<uint64_t>(a) + b > stream.Available() || !ReadBlock(stream, a, m_first) ||
      !ReadBlock(stream, b, m_second)) {
    Reset();
    stream.SetError();
    return 0;
  }
  return 1;
}

// ---- 1008

void CPSESendSAInfoPDU::Reset() {
  ResetHeader();
  m_dwInfo = 0;
  m_data.clear();
}

void CPSESendSAInfoPDU::Set(uint32_t info, std::span<const uint8_t> data) {
  m_dwInfo = info;
  m_data.assign(data.begin(), data.end());
}

int CPSESendSAInfoPDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  stream << m_dwInfo << GetDataLen();
  if (m_data.empty()) return 0;
  WriteBlock(stream, m_data);
  return stream.IsOK() ? 1 : 0;
}

int CPSESendSAInfoPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_data.clear();
  uint32_t n = 0;
  ReadHeader(stream);
  stream >> m_dwInfo >> n;
  if (!stream.IsOK()) {
    Reset();
    stream.SetError();
    return 0;
  }
  if (n == 0) return 0;
  if (!ReadBlock(stream, n, m_data)) {
    Reset();
    stream.SetError();
    return 0;
  }
  return 1;
}

// ---- 1009

void CPSESendCommonCachePDU::Reset() {
  ResetHeader();
  m_dwLead = m_dwTimeStamp = m_dwParam1 = m_dwParam2 = m_dwParam3 = 0;
  m_wFlags = 0;
  m_bParam = 0;
  m_data.clear();
}

void CPSESendCommonCachePDU::Set(uint32_t lead, uint32_t timeStamp, uint16_t flags, uint32_t p1,
                                 uint32_t p2, uint32_t p3, uint8_t pb, std::span<const uint8_t> data) {
  m_dwLead = lead;
  m_dwTimeStamp = timeStamp;
  m_wFlags = flags;
  m_dwParam1 = p1;
  m_dwParam2 = p2;
  m_dwParam3 = p3;
  m_bParam = pb;
  m_data.assign(data.begin(), data.end());
}

int CPSESendCommonCachePDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  // The single byte before the length makes the head 33 bytes and leaves the length unaligned, so
  // the fields cannot be mapped onto a plain struct.
  stream << m_dwLead << m_dwTimeStamp << m_wFlags << m_dwParam1 << m_dwParam2 << m_dwParam3 << m_bParam
         << GetDataLen();
  if (m_data.empty()) return 0;
  WriteBlock(stream, m_data);
  return stream.IsOK() ? 1 : 0;
}

int CPSESendCommonCachePDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_data.clear();
  uint32_t n = 0;
  ReadHeader(stream);
  stream >> m_dwLead >> m_dwTimeStamp >> m_wFlags >> m_dwParam1 >> m_dwParam2 >> m_dwParam3 >> m_bParam >> n;
  if (!stream.IsOK()) {
    Reset();
    stream.SetError();
    return 0;
  }
  if (n == 0) return 0;
  if (!ReadBlock(stream, n, m_data)) {
    Reset();
    stream.SetError();
    return 0;
  }
  return 1;
}

// ---- 1010

int CPSESendRecordVersionPDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  stream << m_strVersion;
  return stream.IsOK() ? 1 : 0;
}

int CPSESendRecordVersionPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  ReadHeader(stream);
  // Read into a local first, so the stored text is replaced only by one that was read completely.
  TNDString text;
  stream >> text;
  if (!stream.IsOK()) {
    ResetHeader();
    m_strVersion = TNDString();
    stream.SetError();
    return 0;
  }
  m_strVersion = text;
  return 1;
}

// ---- 1100

void CRequestPSERawPDU::SetRequestInfo(uint32_t sessionId, uint32_t count, const tagReqFileInfo* files) {
  // Replaces any earlier list. With a null pointer the count is ignored and the list ends up
  // empty; otherwise files must hold count entries.
  m_dwSessionId = sessionId;
  m_files.clear();
  if (files) m_files.assign(files, files + count);
}

int CRequestPSERawPDU::SerializeTo(TNDDataStream& stream) {
  if (!WriteHeader(stream)) return 0;
  stream << m_dwSessionId << GetFileCount();
  for (const auto& f : m_files) stream << f.fileId << f.offset << f.length;
  return stream.IsOK() ? 1 : 0;
}

int CRequestPSERawPDU::SerializeFrom(TNDDataStream& stream) {
  if (!stream.IsOK()) return 0;
  m_files.clear();
  uint32_t count = 0;
  ReadHeader(stream);
  stream >> m_dwSessionId >> count;
  // Each range takes 12 bytes. A count of 357913942 would come to 8 in 32 bits and pass, hence the
  // wider product. The list was cleared above, so only the head and session id need resetting.
  if (!stream.IsOK() || static_cast<uint64_t>(count) * 12 > stream.Available()) {
    ResetHeader();
    m_dwSessionId = 0;
    stream.SetError();
    return 0;
  }
  m_files.resize(count);
  for (auto& f : m_files) stream >> f.fileId >> f.offset >> f.length;
  // A request with no ranges answers 1, unlike the payload kinds, which answer 0 when empty.
  return stream.IsOK() ? 1 : 0;
}

// ---- helpers

std::vector<uint8_t> QVXPduToBytes(CQVXPduObject& pdu) {
  TNDMemoryOutputStream out;
  TNDDataStream stream(&out);
  pdu.SerializeTo(stream);
  return out.TakeBytes();
}

// The stream is local, so a 0 here does not tell a refused record from one without payload. Null
// or empty input also answers 0 and leaves the object as it was. Bytes after the record are not
// looked at.
int QVXPduFromBytes(CQVXPduObject& pdu, const void* bytes, size_t length) {
  TNDMemoryInputStream in(bytes, length);
  TNDDataStream stream(&in);
  if (!bytes || !length) return 0;
  return pdu.SerializeFrom(stream);
}
