/*
 * Keeps an RTP packet as wire bytes in one heap buffer and reads or edits its header fields in
 * place. The payload has no pointer of its own: it starts where get_header_size says, worked out
 * from the CSRC count and extension length in the bytes themselves. from_buffer loads received
 * data without judging it, so validate comes before the fields are relied on. When building a
 * packet, set_payload_size follows the header edits because the total length is derived from the
 * header. The rest checks the framing of compound RTCP packets and converts byte order.
 */
#include "rtp/rtplib/rtp_packet.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "rtp/platform/rtp_assert.h"

// Old contents are dropped, not carried over. m_buffer_size is set before the new block because
// Allocated() sizes it, and the trailing () zeroes the bytes.
void CRTPPacket::Allocate(int size) {
  delete[] m_buffer;
  m_buffer_size = std::max(size, 0);
  m_buffer = new unsigned char[Allocated()]();
}

CRTPPacket::CRTPPacket(int size) {
  Allocate(size);
  // Version 2 with no padding, extension or CSRC entries.
  m_buffer[0] = 0x80;
}

CRTPPacket::CRTPPacket(unsigned char* data, int length) {
  Allocate(std::max(kRecvBufferSize, length));
  from_buffer(data, length);
}

CRTPPacket::CRTPPacket(const CRTPPacket& other) : m_packet_type(other.m_packet_type) {
  Allocate(std::max(kRecvBufferSize, other.m_packet_size));
  // set_payload_size stores sizes unchecked, so the read is capped at what the other buffer holds.
  // The payload size is worked out again from the copied header.
  from_buffer(other.m_buffer, std::min(other.m_packet_size, other.Allocated()));
}

CRTPPacket& CRTPPacket::operator=(const CRTPPacket& other) {
  if (this == &other) return *this;
  if (m_buffer_size < other.m_buffer_size) Allocate(other.m_buffer_size);
  std::memcpy(m_buffer, other.m_buffer, other.Allocated() < Allocated() ? other.Allocated()
                                                                         : Allocated());
  m_payload_size = other.m_payload_size;
  m_packet_size = other.m_packet_size;
  m_buffer_size = other.m_buffer_size;
  m_packet_type = other.m_packet_type;
  return *this;
}

CRTPPacket::~CRTPPacket() { delete[] m_buffer; }

// Returns the header size, or 0 for data shorter than the fixed header; null data or a negative
// length counts as empty. For example, 172 bytes without CSRCs or extension give a header of 12
// and a payload of 160.
int CRTPPacket::from_buffer(unsigned char* data, int length) {
  if (data == nullptr || length < 0) length = 0;
  if (m_buffer_size < length) Allocate(length);
  if (length < kFixedHeaderSize) {
    // Too short for a fixed header: keep what came, read nothing more.
    std::memset(m_buffer, 0, kFixedHeaderSize);
    if (length > 0) std::memcpy(m_buffer, data, static_cast<size_t>(length));
    m_packet_size = length;
    m_payload_size = 0;
    return 0;
  }
  std::memcpy(m_buffer, data, static_cast<size_t>(length));
  m_packet_size = length;
  // Reads the bytes just copied, so it can't move above the memcpy.
  const int header = get_header_size();
  // A header that claims more than arrived leaves no payload; validate()
  // refuses such a packet.
  m_payload_size = header <= length ? length - header : 0;
  return header;
}

void CRTPPacket::reset() {
  std::memset(m_buffer, 0, static_cast<size_t>(Allocated()));
  m_payload_size = 0;
  m_packet_size = 0;
  m_packet_type = 1;
  m_buffer[0] = 0x80;
}

unsigned int CRTPPacket::Read32(int offset) const {
  unsigned int v;
  std::memcpy(&v, m_buffer + offset, 4);
  return ntohl(v);
}

void CRTPPacket::Write32(int offset, unsigned int value) {
  const unsigned int v = htonl(value);
  std::memcpy(m_buffer + offset, &v, 4);
}

int CRTPPacket::get_version() const { return m_buffer[0] >> 6; }
void CRTPPacket::set_version(int v) {
  m_buffer[0] = static_cast<unsigned char>((m_buffer[0] & 0x3F) | ((v & 3) << 6));
}
bool CRTPPacket::get_pad_flag() const { return (m_buffer[0] & 0x20) != 0; }
bool CRTPPacket::get_extension_flag() const { return (m_buffer[0] & 0x10) != 0; }
void CRTPPacket::set_extension_flag(bool on) {
  m_buffer[0] = static_cast<unsigned char>(on ? (m_buffer[0] | 0x10) : (m_buffer[0] & ~0x10));
}
int CRTPPacket::get_contrib_src_count() const { return m_buffer[0] & 0x0F; }
bool CRTPPacket::get_marker_flag() const { return (m_buffer[1] & 0x80) != 0; }
void CRTPPacket::set_marker_flag(bool on) {
  m_buffer[1] = static_cast<unsigned char>(on ? (m_buffer[1] | 0x80) : (m_buffer[1] & 0x7F));
}
int CRTPPacket::get_payload_type() const { return m_buffer[1] & 0x7F; }
void CRTPPacket::set_payload_type(int t) {
  // A larger type would spill into the marker bit. With the marker set, type 96 is stored as 0xE0.
  if (!RTP_ASSERT(t <= 0x7f)) return;
  m_buffer[1] = static_cast<unsigned char>((m_buffer[1] & 0x80) | (t & 0x7F));
}
unsigned short CRTPPacket::get_sequence_number() const {
  return static_cast<unsigned short>((m_buffer[2] << 8) | m_buffer[3]);
}
void CRTPPacket::set_sequence_number(unsigned short seq) {
  m_buffer[2] = static_cast<unsigned char>(seq >> 8);
  m_buffer[3] = static_cast<unsigned char>(seq);
}
unsigned int CRTPPacket::get_timestamp() const { return Read32(4); }
void CRTPPacket::set_timestamp(unsigned int ts) { Write32(4, ts); }
unsigned int CRTPPacket::get_sync_source() const { return Read32(8); }
void CRTPPacket::set_sync_source(unsigned int ssrc) { Write32(8, ssrc); }

unsigned int CRTPPacket::get_contrib_source(int idx) const {
  if (!RTP_ASSERT(idx < get_contrib_src_count()) || idx < 0) return 0;
  return Read32(kFixedHeaderSize + 4 * idx);
}

void CRTPPacket::set_contrib_source(int idx, unsigned int csrc) {
  if (!RTP_ASSERT(idx <= 15) || idx < 0) return;
  // Writing past the current count opens each entry up to idx. In a packet without an extension,
  // count 1 and idx 3 move the payload from offset 16 to 28, the count becomes 4, and entries 1
  // and 2 read as 0.
  if (idx >= get_contrib_src_count()) {
    const int oldEnd = get_header_size();
    const int newEnd = oldEnd + 4 * (idx + 1 - get_contrib_src_count());
    const int payload = std::max(m_payload_size, 0);
    if (static_cast<long long>(newEnd) + payload > m_buffer_size) return;
    std::memmove(m_buffer + newEnd, m_buffer + oldEnd, static_cast<size_t>(payload));
    // The opened entries held payload bytes.
    std::memset(m_buffer + oldEnd, 0, static_cast<size_t>(newEnd - oldEnd));
    m_buffer[0] = static_cast<unsigned char>((m_buffer[0] & 0xF0) | (idx + 1));
  }
  Write32(kFixedHeaderSize + 4 * idx, csrc);
}

// The extension's length field counts 32-bit words after its own 4-byte header: two CSRCs and a
// one-word extension give 12 + 8 + 4 + 4 = 28. The field is taken as it stands, so the result can
// exceed the bytes received; from_buffer and validate compare it with the packet length.
int CRTPPacket::get_header_size() const {
  int size = kFixedHeaderSize + 4 * get_contrib_src_count();
  if (get_extension_flag()) {
    const int words = (m_buffer[size + 2] << 8) | m_buffer[size + 3];
    size += 4 + 4 * words;
  }
  return size;
}

// Call it after changing the CSRC list or the extension, since those edits shift the payload but
// leave m_packet_size alone.
void CRTPPacket::set_payload_size(int n) {
  m_payload_size = n;
  m_packet_size = n + get_header_size();
}

// On entry *len is the room in dst, on success the bytes copied. A short dst gets a truncated
// extension and still returns 1; a return of 0 leaves *len untouched.
int CRTPPacket::get_extension(unsigned short profile, unsigned char* dst, int* len) const {
  if (len == nullptr || dst == nullptr || !get_extension_flag()) return 0;
  const int at = kFixedHeaderSize + 4 * get_contrib_src_count();
  if (((m_buffer[at] << 8) | m_buffer[at + 1]) != profile) return 0;
  const int words = (m_buffer[at + 2] << 8) | m_buffer[at + 3];
  int n = std::min(std::max(*len, 0), 4 * words);
  // Only what the buffer holds.
  n = std::max(0, std::min(n, Allocated() - (at + 4)));
  std::memcpy(dst, m_buffer + at + 4, static_cast<size_t>(n));
  *len = n;
  return 1;
}

void CRTPPacket::set_extension(unsigned short profile, const unsigned char* src, int len) {
  if (src == nullptr || len <= 0 || get_extension_flag()) return;
  // Rounded up to whole words, so 5 bytes take 2 words and get_extension later reports 8, the last
  // 3 zero. The wide type keeps the sum from overflowing near the int limit.
  const long long words = (static_cast<long long>(len) + 3) / 4;
  const int at = get_header_size();
  const int payload = std::max(m_payload_size, 0);
  // The word count must fit its 16-bit field and the shifted payload must fit the buffer;
  // otherwise the packet stays unchanged.
  if (words > 0xFFFF || at + 4 + 4 * words + payload > m_buffer_size) return;
  const int body = at + 4;
  // The payload moves first because the extension header is written where it began; the ranges may
  // overlap, hence memmove.
  std::memmove(m_buffer + body + 4 * words, m_buffer + at, static_cast<size_t>(payload));
  m_buffer[at] = static_cast<unsigned char>(profile >> 8);
  m_buffer[at + 1] = static_cast<unsigned char>(profile);
  m_buffer[at + 2] = static_cast<unsigned char>(words >> 8);
  m_buffer[at + 3] = static_cast<unsigned char>(words);
  std::memcpy(m_buffer + body, src, static_cast<size_t>(len));
  std::memset(m_buffer + body + len, 0, static_cast<size_t>(4 * words - len));
  set_extension_flag(true);
}

int CRTPPacket::validate() const {
  if (get_version() != 2) return 0;
  const int pt = get_payload_type();
  // RTCP types 200 to 204 look like these once the marker bit is masked off (200 & 0x7F = 72), so
  // RTCP is kept out of the RTP path.
  if (pt >= 72 && pt <= 76) return 0;
  const int fixed = kFixedHeaderSize + 4 * get_contrib_src_count();
  const int header = get_header_size();
  if (m_packet_size < fixed || m_packet_size < header) return 0;
  if (get_pad_flag()) {
    const long long last = static_cast<long long>(header) + m_payload_size - 1;
    if (last < 0 || last >= Allocated()) return 0;
    // The last payload byte holds the padding length, which counts itself and so can't be 0.
    const int pad = m_buffer[last];
    if (pad == 0 || pad > m_packet_size - fixed - (get_extension_flag() ? 8 : 0)) return 0;
  }
  return 1;
}

int CRTCPPacket::validate(const unsigned char* data, int length) {
  if (data == nullptr || length < 4) return 0;
  // The first packet must be version 2, unpadded and of type 200 to 204; later ones are checked
  // for version only.
  if ((data[0] & 0xE0) != 0x80 || data[1] < 200 || data[1] > 204) return 0;
  const size_t total = static_cast<size_t>(length);
  size_t pos = 0;
  while (pos < total) {
    if (total - pos < 4 || (data[pos] & 0xC0) != 0x80) return 0;
    const size_t words = (static_cast<size_t>(data[pos + 2]) << 8) | data[pos + 3];
    const bool padded = (data[pos] & 0x20) != 0;
    // The length field is the packet's size in words minus one: a value of 6 advances 28 bytes.
    pos += 4 + 4 * words;
    if (padded) break;  // padding only on the last packet
  }
  // Overshooting means the last packet was cut short; stopping early means bytes follow a padded
  // packet. Both are refused.
  return pos == total ? 1 : 0;
}

unsigned int net_to_host_long(unsigned int v) { return ntohl(v); }
unsigned int host_to_net_long(unsigned int v) { return htonl(v); }
unsigned short net_to_host_short(unsigned short v) { return ntohs(v); }
unsigned short host_to_net_short(unsigned short v) { return htons(v); }

// Reverses the bytes whatever the host's byte order, unlike the converters above, which change
// nothing on a big-endian host.
void swap(void* data, int size) {
  if (!RTP_ASSERT(size > 0) || data == nullptr) return;
  auto* p = static_cast<unsigned char*>(data);
  std::reverse(p, p + size);
}
