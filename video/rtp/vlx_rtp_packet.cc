/*
 * Holds one RTP packet in a buffer the object owns and edits it in place. The header size is not
 * stored but worked out from the buffer's own bits, so steps that grow the header first move the
 * bytes behind it, then change the count, flag or length, and last recompute the packet size.
 * Received bytes enter through from_buffer, which copies them and splits header from payload;
 * validate then judges the result. The static functions read or set fields on raw bytes without an
 * object, and the Reed-Solomon classes differ in how their buffer is aligned.
 */
#include "video/rtp/vlx_rtp_packet.h"

#include <algorithm>
#include <cstring>

#include "video/rtp/vlx_rtp_bytes.h"
#include "video/rtp/vlx_rtp_trace.h"
#include "video/rtp/vlx_rtp_util.h"

using namespace vlx_rtp_bytes;

namespace {

constexpr int kScratch = 1300;  // the largest merged extension body

int AlignOffset(RTP_PACKET_TYPE kind) {
  switch (kind) {
    case RTP_PACKET_FOR_ENC_RS_FEC:
      return 20;
    case RTP_PACKET_FOR_DEC_RS_FEC:
      return 40;
    default:
      return 0;
  }
}

// Header size from the first bytes; the extension length is read only when
// its 4 bytes lie within avail (else it counts as 0 words).
int HeaderSize(const unsigned char* p, long avail) {
  const int cc = p[0] & 0x0F;
  // Two sources and an extension of three words give 12 + 8 + 4 + 12 = 36.
  int size = 12 + 4 * cc;
  if (p[0] & 0x10) {
    const long words = avail >= size + 4 ? Load16(p + size + 2) : 0;
    size += 4 + 4 * static_cast<int>(words);
  }
  return size;
}

}  // namespace

// Construction, copy and reset.

CVlxRtpPacket::CVlxRtpPacket(NoCopy, int capacity, RTP_PACKET_TYPE kind, _packet_type_t tag)
    : m_align_offset(AlignOffset(kind)), m_packet_type(tag), m_buffer_type(kind) {
  Allocate(capacity);
}

CVlxRtpPacket::CVlxRtpPacket(int capacity) : CVlxRtpPacket(capacity, RTP_PACKET_PLAIN) {}

CVlxRtpPacket::CVlxRtpPacket(int capacity, RTP_PACKET_TYPE kind) : CVlxRtpPacket(NoCopy{}, capacity, kind, 1) {
  set_version(2);
}

CVlxRtpPacket::CVlxRtpPacket(unsigned char* data, int len) : CVlxRtpPacket(data, len, RTP_PACKET_PLAIN) {}

CVlxRtpPacket::CVlxRtpPacket(unsigned char* data, int len, RTP_PACKET_TYPE kind)
    : CVlxRtpPacket(NoCopy{}, std::max(len, kMinCapacity), kind, 1) {
  // Null or too short input leaves the buffer zeroed, so the version reads 0 and validate refuses
  // the packet.
  from_buffer(data, len);
}

// Sized to the source's packet, not its capacity, so room the source still had for growth may be
// missing in the copy. from_buffer works the payload size out anew.
CVlxRtpPacket::CVlxRtpPacket(CVlxRtpPacket& other)
    : CVlxRtpPacket(NoCopy{}, std::max(other.m_packet_size, kMinCapacity), other.m_buffer_type,
                    other.m_packet_type) {
  from_buffer(other.m_buffer, other.m_packet_size);
}

CVlxRtpPacket& CVlxRtpPacket::operator=(CVlxRtpPacket const& other) {
  if (this == &other) return *this;
  if (m_capacity < other.m_capacity) {
    vlx_free(m_buffer);
    Allocate(other.m_capacity);
  }
  if (m_buffer != nullptr && other.m_buffer != nullptr)
    std::memcpy(m_buffer, other.m_buffer, static_cast<size_t>(other.m_capacity));
  // The buffer may stay larger than the capacity now reported.
  m_payload_size = other.m_payload_size;
  m_packet_size = other.m_packet_size;
  m_capacity = other.m_capacity;
  m_packet_type = other.m_packet_type;
  return *this;
}

CVlxRtpPacket::~CVlxRtpPacket() { vlx_free(m_buffer); }

// Does not free the buffer it replaces: assignment frees it before the call, from_buffer only
// after copying out of it. A failed allocation leaves a null buffer and capacity 0.
void CVlxRtpPacket::Allocate(int capacity) {
  m_capacity = std::max(capacity, 0);
  const auto n = static_cast<unsigned int>(m_capacity);
  m_buffer = static_cast<unsigned char*>(m_align_offset == 0 ? vlx_malloc(n)
                                                             : vlx_malloc1(n, static_cast<unsigned>(m_align_offset)));
  if (m_buffer == nullptr)
    m_capacity = 0;
  else
    std::memset(m_buffer, 0, n);
}

void CVlxRtpPacket::Empty() {
  if (m_buffer != nullptr) std::memset(m_buffer, 0, static_cast<size_t>(m_capacity));
  m_payload_size = 0;
  m_packet_size = 0;
}

CVlxRtpPacket& CVlxRtpPacket::from_buffer(unsigned char* data, int len) {
  if (data == nullptr || len < kFixedHeader) {
    Empty();
    return *this;
  }
  if (m_capacity < len) {
    // The source may be our own buffer: copy before letting it go.
    unsigned char* old = m_buffer;
    Allocate(len);
    if (m_buffer != nullptr) std::memmove(m_buffer, data, static_cast<size_t>(len));
    vlx_free(old);
  } else {
    std::memmove(m_buffer, data, static_cast<size_t>(len));
  }
  if (m_buffer == nullptr) return *this;
  m_packet_size = len;
  // The extension may claim more than arrived: 40 bytes without sources whose extension announces
  // 10 words give a header of 56, so the payload becomes 0.
  const int header = get_header_size();
  // A header running past the bytes leaves no payload; validate refuses it.
  m_payload_size = header <= len ? len - header : 0;
  return *this;
}

void CVlxRtpPacket::reset() {
  Empty();
  m_packet_type = 1;
  set_version(2);
}

// Header fields.

unsigned int CVlxRtpPacket::get_version() const { return m_buffer[0] >> 6; }
void CVlxRtpPacket::set_version(unsigned int v) {
  if (m_buffer == nullptr) return;
  m_buffer[0] = static_cast<unsigned char>((m_buffer[0] & 0x3F) | ((v & 3) << 6));
}
bool CVlxRtpPacket::get_pad_flag() const { return (m_buffer[0] & 0x20) != 0; }
void CVlxRtpPacket::set_pad_flag(bool on) { m_buffer[0] = static_cast<unsigned char>((m_buffer[0] & ~0x20) | (on ? 0x20 : 0)); }
bool CVlxRtpPacket::get_extension_flag() const { return (m_buffer[0] & 0x10) != 0; }
void CVlxRtpPacket::set_extension_flag(bool on) {
  m_buffer[0] = static_cast<unsigned char>((m_buffer[0] & ~0x10) | (on ? 0x10 : 0));
}
int CVlxRtpPacket::get_contrib_src_count() const { return m_buffer[0] & 0x0F; }
// Changes the four bits alone. Room in the list is made by set_contrib_source, which moves the
// bytes before it calls this.
void CVlxRtpPacket::set_contrib_src_count(int n) {
  m_buffer[0] = static_cast<unsigned char>((m_buffer[0] & 0xF0) | (n & 0x0F));
}
bool CVlxRtpPacket::get_marker_flag() const { return (m_buffer[1] & 0x80) != 0; }
void CVlxRtpPacket::set_marker_flag(bool on) { m_buffer[1] = static_cast<unsigned char>((m_buffer[1] & 0x7F) | (on ? 0x80 : 0)); }
unsigned int CVlxRtpPacket::get_payload_type() const { return m_buffer[1] & 0x7F; }
void CVlxRtpPacket::set_payload_type(unsigned int t) {
  m_buffer[1] = static_cast<unsigned char>((m_buffer[1] & 0x80) | (t & 0x7F));
}
unsigned short CVlxRtpPacket::get_sequence_number() const { return Load16(m_buffer + 2); }
void CVlxRtpPacket::set_sequence_number(unsigned short sn) { Store16(m_buffer + 2, sn); }
unsigned int CVlxRtpPacket::get_timestamp() const { return Load32(m_buffer + 4); }
void CVlxRtpPacket::set_timestamp(unsigned int ts) { Store32(m_buffer + 4, ts); }
unsigned int CVlxRtpPacket::get_sync_source() const { return Load32(m_buffer + 8); }
void CVlxRtpPacket::set_sync_source(unsigned int ssrc) { Store32(m_buffer + 8, ssrc); }

unsigned int CVlxRtpPacket::get_contrib_source(int i) const { return Load32(m_buffer + 12 + 4 * i); }

// An index past the end lengthens the list: with one source, setting index 3 opens 12 bytes at
// offset 16 and raises the count to 4. Indexes set in rising order leave no entry unwritten. An
// index over 14 is ignored, as the count has four bits, and so is growth beyond the capacity.
void CVlxRtpPacket::set_contrib_source(int i, unsigned int csrc) {
  if (i < 0 || i > 14) return;
  const int count = get_contrib_src_count();
  if (i >= count) {
    const int added = 4 * (i + 1 - count);
    const int old_end = 12 + 4 * count;
    // Everything after the old list: extension and payload.
    const int tail = get_header_size() - old_end + m_payload_size;
    if (old_end + added + tail > m_capacity) return;
    std::memmove(m_buffer + old_end + added, m_buffer + old_end, static_cast<size_t>(tail));
    // Raised only after the move, because the count decides where the extension length is read,
    // and that must match the shifted bytes.
    set_contrib_src_count(i + 1);
    m_packet_size = get_header_size() + m_payload_size;
  }
  Store32(m_buffer + 12 + 4 * i, csrc);
}

int CVlxRtpPacket::get_header_size() const {
  if (m_buffer == nullptr) return 0;
  return HeaderSize(m_buffer, m_capacity);
}

// Payload and buffer.

unsigned char* CVlxRtpPacket::get_payload_ptr() const { return m_buffer + get_header_size(); }

// Set the size before adding sources or an extension to a packet whose payload is already written,
// since those steps move just this many bytes.
void CVlxRtpPacket::set_payload_size(int n) {
  m_payload_size = n;
  m_packet_size = n + get_header_size();
}

void CVlxRtpPacket::MovePayload(int from, int shift) {
  if (m_payload_size > 0)
    std::memmove(m_buffer + from + shift, m_buffer + from, static_cast<size_t>(m_payload_size));
}

// Header extension.

bool CVlxRtpPacket::get_extension(unsigned short profile, unsigned char* out, int* len) const {
  if (!get_extension_flag() || out == nullptr || len == nullptr) return false;
  const int at = 12 + 4 * get_contrib_src_count();
  // The body must lie within the packet's bytes.
  if (get_header_size(m_buffer, m_packet_size) == 0) return false;
  if (Load16(m_buffer + at) != profile) return false;
  const int n = std::min(4 * static_cast<int>(Load16(m_buffer + at + 2)), *len);
  if (n > 0) std::memcpy(out, m_buffer + at + 4, static_cast<size_t>(n));
  *len = std::max(n, 0);
  return true;
}

void CVlxRtpPacket::set_extension(unsigned short profile, unsigned char* data, int len) {
  if (get_extension_flag() || data == nullptr || len <= 0) return;
  const int n = len & 0xFFFF;
  const int words = (n + 3) / 4;
  const int at = get_header_size();
  const int shift = 4 + 4 * words;
  if (at + shift + std::max(m_payload_size, 0) > m_capacity) return;
  // The new block lands where the payload starts, so the payload moves first; a len of 5 makes 2
  // words and moves it by 4 + 8 = 12. The flag waits until the block is written because it changes
  // what get_header_size returns.
  MovePayload(at, shift);
  Store16(m_buffer + at, profile);
  Store16(m_buffer + at + 2, static_cast<unsigned short>(words));
  std::memcpy(m_buffer + at + 4, data, static_cast<size_t>(n));
  std::memset(m_buffer + at + 4 + n, 0, static_cast<size_t>(4 * words - n));
  set_extension_flag(true);
  m_packet_size = m_payload_size + get_header_size();
}

// element points into the packet's own buffer, at the byte that holds id and length, so it goes
// stale once the packet is changed or its buffer replaced.
bool CVlxRtpPacket::get_onebyte_extension_element(unsigned char id, unsigned char*& element,
                                                  int& element_len) const {
  if (!get_extension_flag()) return false;
  return get_onebyte_extension_element(m_buffer, m_packet_size, id, element, element_len);
}

bool CVlxRtpPacket::add_onebyte_extension_element(unsigned char id, unsigned char* element, int len) {
  return add_onebyte_extension_elements(&id, &element, &len, 1);
}

// Elements must arrive complete, with their id and length byte in front; so ids goes unused, and a
// length may reach 17, that byte plus 16 of data. Ids are not compared: one already present stays,
// and a lookup keeps finding the earlier element. Every refusal comes before the first write and
// leaves the packet as it was.
bool CVlxRtpPacket::add_onebyte_extension_elements(unsigned char* /*ids*/, unsigned char** elements, int* lens,
                                                   int count) {
  if (elements == nullptr || lens == nullptr || count <= 0 || m_buffer == nullptr) return false;
  int added = 0;
  for (int i = 0; i < count; ++i) {
    if (elements[i] == nullptr || lens[i] < 1 || lens[i] > 17) return false;
    added += lens[i];
  }
  if (m_payload_size < 0) return false;

  if (!get_extension_flag()) {
    const int at = get_header_size();
    const int words = (added + 3) / 4;
    const int shift = 4 + 4 * words;
    if (at + shift + m_payload_size > m_capacity) return false;
    MovePayload(at, shift);
    unsigned char* out = m_buffer + at;
    out[0] = 0xBE;
    out[1] = 0xDE;
    Store16(out + 2, static_cast<unsigned short>(words));
    out += 4;
    for (int i = 0; i < count; ++i) {
      std::memcpy(out, elements[i], static_cast<size_t>(lens[i]));
      out += lens[i];
    }
    std::memset(out, 0, static_cast<size_t>(4 * words - added));
    set_extension_flag(true);
    m_packet_size = m_payload_size + get_header_size();
    return true;
  }

  // The existing body must lie within the packet and carry the profile.
  const int at = 12 + 4 * get_contrib_src_count();
  const int header = get_header_size(m_buffer, m_packet_size);
  if (header == 0 || Load16(m_buffer + at) != kOneByteProfile) return false;
  const int body_at = at + 4;
  const int body_len = 4 * Load16(m_buffer + at + 2);

  // The old elements are gathered here without their padding and the new ones follow, so a 5-byte
  // element padded to 8 takes 3 more bytes with no growth.
  unsigned char scratch[kScratch];
  int merged = 0;
  for (int off = 0; off < body_len;) {
    const unsigned char b = m_buffer[body_at + off];
    if (b == 0) {
      ++off;  // padding, dropped
      continue;
    }
    // The low four bits hold the data length less one: 0x32 is id 3 with 3 data bytes, 4 bytes in
    // all.
    const int size = (b & 0x0F) + 2;
    // A truncated element cannot be carried over whole.
    if (off + size > body_len || merged + size > kScratch) return false;
    std::memcpy(scratch + merged, m_buffer + body_at + off, static_cast<size_t>(size));
    merged += size;
    off += size;
  }
  for (int i = 0; i < count; ++i) {
    if (merged + lens[i] > kScratch) return false;
    std::memcpy(scratch + merged, elements[i], static_cast<size_t>(lens[i]));
    merged += lens[i];
  }
  const int padded = (merged + 3) / 4 * 4;
  if (padded > kScratch) return false;
  std::memset(scratch + merged, 0, static_cast<size_t>(padded - merged));

  // Negative when the dropped padding outweighs what was added: a 12-byte body with one 2-byte
  // element, given 2 more bytes, shrinks to 4 and draws the payload back by 8.
  const int shift = padded - body_len;
  if (header + shift + m_payload_size > m_capacity) return false;
  // The payload moves before the body is written, since a longer body would overwrite its first
  // bytes. The old elements are already in scratch, so a payload moving back over them does no
  // harm.
  MovePayload(header, shift);
  std::memcpy(m_buffer + body_at, scratch, static_cast<size_t>(padded));
  Store16(m_buffer + at + 2, static_cast<unsigned short>(padded / 4));
  m_packet_size = m_payload_size + get_header_size();
  return true;
}

// Validity of a received packet.

bool CVlxRtpPacket::validate() {
  const unsigned int version = get_version();
  if (version != 2) {
    VLXRTP_WARNING_TRACE("CVlxRtpPacket::validate, version isn't supported, version = " << version);
    return false;
  }
  const unsigned int pt = get_payload_type();
  if (pt >= 72 && pt <= 76) {
    // RTCP packet types 200..204 show as these values in this byte.
    VLXRTP_WARNING_TRACE("CVlxRtpPacket::validate, payload type is reserved, payload-type = "
                         << pt << ", seq " << get_sequence_number() << ", marker-flag = "
                         << (get_marker_flag() ? 1 : 0));
    if (get_marker_flag()) VLXRTP_WARNING_TRACE("CVlxRtpPacket::validate, RTCP packet is on RTP port?");
    return false;
  }
  // The test that follows also stops a packet just reset, whose size is 0, and so guards the read
  // of the last byte further down.
  const int header = get_header_size();
  if (m_packet_size < header) {
    VLXRTP_WARNING_TRACE("CVlxRtpPacket::validate, packet length is smaller than the header size");
    return false;
  }
  if (get_pad_flag()) {
    // The last byte counts the padding, itself included, so 0 cannot be right. With 100 bytes and
    // a header of 12, 1 to 88 pass. The payload size still includes the padding afterwards.
    const int n = m_buffer[m_packet_size - 1];
    if (n > m_packet_size - header) {
      VLXRTP_WARNING_TRACE("CVlxRtpPacket::validate, padding is greater than payload length");
      return false;
    }
    if (n == 0) {
      VLXRTP_WARNING_TRACE("CVlxRtpPacket::validate, padding is zero");
      return false;
    }
  }
  return true;
}

// Static accessors.

int CVlxRtpPacket::get_header_size(unsigned char* p) {
  if (p == nullptr) return 0;
  return HeaderSize(p, 16 + 60);  // the caller vouches for the bytes
}

int CVlxRtpPacket::get_header_size(unsigned char* p, int len) {
  if (p == nullptr || len < kFixedHeader) return 0;
  const int size = HeaderSize(p, len);
  // An extension flag whose length field lies past len counts as running
  // past too.
  if ((p[0] & 0x10) && len < 16 + 4 * (p[0] & 0x0F)) return 0;
  return size <= len ? size : 0;
}

unsigned char* CVlxRtpPacket::get_payload_ptr(unsigned char* p) {
  if (p == nullptr) return nullptr;
  return p + get_header_size(p);
}

// Returns the start of the body, so the profile lies at -4 and the word count at -2. Those four
// bytes are known to lie within len; the body is not, so the element lookup below tests it with
// get_header_size.
unsigned char* CVlxRtpPacket::get_extension(unsigned short /*profile*/, unsigned char* p, int len) {
  if (p == nullptr || len < kFixedHeader || !(p[0] & 0x10)) return nullptr;
  const int at = 16 + 4 * (p[0] & 0x0F);
  return len >= at ? p + at : nullptr;
}

bool CVlxRtpPacket::get_onebyte_extension_element(unsigned char* p, int len, unsigned char id,
                                                  unsigned char*& element, int& element_len) {
  unsigned char* body = get_extension(0, p, len);
  if (body == nullptr || body[-4] != 0xBE || body[-3] != 0xDE) return false;
  if (get_header_size(p, len) == 0) return false;
  const int body_len = 4 * Load16(body - 2);
  for (int off = 0; off < body_len;) {
    const unsigned char b = body[off];
    if (b == 0) {
      ++off;
      continue;
    }
    const int size = (b & 0x0F) + 2;
    if (off + size > body_len) return false;
    if ((b >> 4) == id) {
      // The first match wins. The length covers the leading byte, so the data starts at element +
      // 1. An id above 15 matches nothing, as four bits cannot hold it.
      element = body + off;
      element_len = size;
      return true;
    }
    off += size;
  }
  return false;
}

// No length is taken here or in the functions below; the caller must have the 12 bytes of the
// fixed header.
unsigned int CVlxRtpPacket::get_timestamp(unsigned char* p) { return Load32(p + 4); }
void CVlxRtpPacket::set_timestamp(unsigned char* p, unsigned int ts) { Store32(p + 4, ts); }
unsigned short CVlxRtpPacket::get_sequence_number(unsigned char* p) { return Load16(p + 2); }
void CVlxRtpPacket::set_sequence_number(unsigned char* p, unsigned short sn) { Store16(p + 2, sn); }
unsigned int CVlxRtpPacket::get_payload_type(unsigned char* p) { return p[1] & 0x7F; }
unsigned int CVlxRtpPacket::get_ssrc(unsigned char* p) { return Load32(p + 8); }

// Reed-Solomon buffers.

CVlxRtpPacketForEncRsFEC::CVlxRtpPacketForEncRsFEC(int) : CVlxRtpPacket(kMinCapacity, RTP_PACKET_FOR_ENC_RS_FEC) {}
// As in the constructor above, the argument is unused and the capacity is kMinCapacity. The kind
// sets the alignment offset, 40 here and 20 there, and from_buffer keeps to it when it needs a
// larger buffer.
CVlxRtpPacketForDecRsFEC::CVlxRtpPacketForDecRsFEC(int) : CVlxRtpPacket(kMinCapacity, RTP_PACKET_FOR_DEC_RS_FEC) {}
CVlxRtpPacketForEncRsFEC::~CVlxRtpPacketForEncRsFEC() = default;
CVlxRtpPacketForDecRsFEC::~CVlxRtpPacketForDecRsFEC() = default;
