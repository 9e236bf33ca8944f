/*
 * Turns node commands into bytes and back. Sending is one pass: the fixed header, path and command
 * type are written, then a body object appends itself. Receiving checks that envelope first and
 * leaves the archive at the body, where a record reader on the same archive steps through records
 * that point into the caller's buffer. A failed read marks the archive for good, so one check can
 * cover a run of reads.
 */
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

CPDUWriteArchive& CPDUWriteArchive::operator<<(unsigned char v) {
  m_bytes.push_back(v);
  return *this;
}

// Only the low 32 bits go out, even where unsigned long has 64: 0x12345678 becomes 78 56 34 12.
CPDUWriteArchive& CPDUWriteArchive::operator<<(unsigned long v) {
  for (int shift = 0; shift < 32; shift += 8)
    m_bytes.push_back(static_cast<unsigned char>(v >> shift));
  return *this;
}

CPDUWriteArchive& CPDUWriteArchive::operator<<(unsigned long long v) {
  for (int shift = 0; shift < 64; shift += 8)
    m_bytes.push_back(static_cast<unsigned char>(v >> shift));
  return *this;
}

void CPDUWriteArchive::Write(const unsigned char* p, size_t n) {
  if (p != nullptr && n != 0) m_bytes.insert(m_bytes.end(), p, p + n);
}

void CPDUWriteArchive::WriteBlock(const unsigned char* p, unsigned long n) {
  if (p == nullptr) n = 0;
  *this << static_cast<unsigned long>(static_cast<uint32_t>(n));
  // Cut to 32 bits like the count, so count and bytes agree.
  Write(p, static_cast<uint32_t>(n));
}

bool CPDUReadArchive::Take(size_t n, const unsigned char*& at) {
  // Comparing with what is left, instead of adding n to m_off, cannot wrap around for a huge n.
  if (m_failed || n > Remaining()) {
    m_failed = true;
    return false;
  }
  at = m_p + m_off;
  m_off += n;
  return true;
}

CPDUReadArchive& CPDUReadArchive::operator>>(unsigned char& v) {
  const unsigned char* at = nullptr;
  v = Take(1, at) ? at[0] : 0;
  return *this;
}

CPDUReadArchive& CPDUReadArchive::operator>>(unsigned long& v) {
  const unsigned char* at = nullptr;
  v = 0;
  if (Take(4, at)) {
    for (int i = 3; i >= 0; --i) v = (v << 8) | at[i];
  }
  return *this;
}

CPDUReadArchive& CPDUReadArchive::operator>>(unsigned long long& v) {
  const unsigned char* at = nullptr;
  v = 0;
  if (Take(8, at)) {
    for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
  }
  return *this;
}

bool CPDUReadArchive::ReadBlock(const unsigned char*& first, unsigned long& size) {
  first = nullptr;
  size = 0;
  const size_t start = m_off;
  unsigned long n = 0;
  *this >> n;
  if (m_failed) return false;
  const unsigned char* at = nullptr;
  if (!Take(n, at)) {
    // The position returns to the count but the failure mark stays: a count of 100 with 10 bytes
    // left ends all later reads.
    m_off = start;
    return false;
  }
  first = n != 0 ? at : nullptr;
  size = n;
  return true;
}

void CPDUSenderCmdBag::SerializeTo(CPDUWriteArchive& ar) const {
  if (m_prefixed != 0) ar << static_cast<unsigned char>(0) << 0ull;
  ar.WriteBlock(m_data, m_length);
}

void CPDUSenderPubdataBag::SerializeTo(CPDUWriteArchive& ar) const {
  ar << static_cast<unsigned long>(m_opt) << m_room << m_dataId;
  ar.WriteBlock(m_data, m_size);
  ar.WriteBlock(m_added, m_addedSize);
}

void CPDUSenderPridataBag::SerializeTo(CPDUWriteArchive& ar) const {
  ar << static_cast<unsigned long>(m_opt) << m_room << m_dataId << m_userId;
  ar.WriteBlock(m_data, m_size);
  ar.WriteBlock(m_added, m_addedSize);
}

CPDUSender::CPDUSender(const CPDNodePath& path, NodeCmdType type, const CPDUBag& bag) {
  // The casts decide how many bytes each value takes. Seven header bytes follow the 7: three
  // single ones and the 32-bit zero.
  m_ar << static_cast<unsigned char>(7) << static_cast<unsigned char>(8)
       << static_cast<unsigned char>(0) << static_cast<unsigned char>(PD_PDU_TYPE_NODE_COMMAND)
       << 0ul;
  path.SerialTo(m_ar);
  m_ar << static_cast<unsigned long>(type);
  bag.SerializeTo(m_ar);
}

CPDUReceiver::CPDUReceiver(const unsigned char* data, size_t length) : m_ar(data, length) {
  unsigned char headerLength = 0, flags = 0, skip = 0;
  unsigned long reserved = 0;
  m_ar >> headerLength;
  // The 7 written by CPDUSender makes this skip one byte; after a 4 the next byte is already the
  // flags.
  if (headerLength > 4) m_ar >> skip;
  unsigned char type = 0;
  m_ar >> flags >> type >> reserved;
  if (m_ar.Failed()) return;  // no header, no type
  m_type = type;
  if (m_type != PD_PDU_TYPE_NODE_COMMAND) return;
  // A count above 10, fewer ids than counted or no command type: the PDU
  // names no node and is refused whole.
  CPDNodePath path;
  unsigned long cmd = 0;
  if (!path.SerialFrom(m_ar)) return;
  m_ar >> cmd;
  if (m_ar.Failed()) return;
  // Stored only after everything was read, so a command cut short keeps command type 0 although
  // GetPduType() gives 34.
  m_path = path;
  m_cmd = static_cast<NodeCmdType>(cmd);
  m_valid = m_pathValid = true;
}

bool CPDUReceiverBase::ReadRecord(unsigned long& id) {
  m_data = nullptr;
  m_dataSize = 0;
  unsigned long readId = 0;
  m_ar >> readId;
  if (m_ar.Failed() || !m_ar.ReadBlock(m_data, m_dataSize)) {
    m_eof = true;
    return false;
  }
  // The caller's id changes only for a whole record; after a failure it keeps the previous one.
  id = readId;
  m_eof = false;
  return true;
}

void CPDUReceiverBase::ReadAdded() {
  if (m_opt == PD_USERDATA_LISTING) return;
  // A cut added block leaves the current record valid, but the failed archive makes the following
  // Next() end the records.
  if (!m_ar.ReadBlock(m_added, m_addedSize)) {
    m_added = nullptr;
    m_addedSize = 0;
  }
}

CPDUReceiverPubdata::CPDUReceiverPubdata(CPDUReadArchive& ar) : CPDUReceiverBase(ar) {
  unsigned long opt = 0;
  m_ar >> opt >> m_room;
  m_opt = static_cast<UserDataOpt>(opt);
  if (m_ar.Failed() || !ReadRecord(m_dataId)) return;
  ReadAdded();
}

void CPDUReceiverPubdata::Next() {
  // Ending here leaves the last record's id and data in place, so loops must test Eof().
  if (m_ar.Failed() || m_ar.AtEnd()) {
    m_eof = true;
    return;
  }
  ReadRecord(m_dataId);
}

CPDUReceiverPridata::CPDUReceiverPridata(CPDUReadArchive& ar) : CPDUReceiverBase(ar) {
  unsigned long opt = 0;
  // The data id is read once, the user id with each record: data id 9 with users 5 and 6 gives two
  // records, the added block lying between them unless the option is a listing.
  m_ar >> opt >> m_room >> m_dataId;
  m_opt = static_cast<UserDataOpt>(opt);
  if (m_ar.Failed() || !ReadRecord(m_userId)) return;
  ReadAdded();
}

void CPDUReceiverPridata::Next() {
  if (m_ar.Failed() || m_ar.AtEnd()) {
    m_eof = true;
    return;
  }
  ReadRecord(m_userId);
}
