/*
 * Gives typed access to the header fields of the two FEC packet kinds, on top of the general RTP
 * packet class. Each getter and setter works directly on the packet's bytes from the payload
 * pointer on, with no copy of the fields kept in the object. The XOR class also overrides the
 * header queries, so that recovery bits in the RTP header cannot move that pointer; the
 * Reed-Solomon class leaves them to the base. Callers must ensure that the payload holds the whole
 * FEC header before using a field.
 */
#include "video/rtp/rtp_fec_packet.h"

#include <algorithm>
#include <cstring>

#include "video/rtp/vlx_rtp_bytes.h"
#include "video/rtp/vlx_rtp_util.h"

using namespace vlx_rtp_bytes;

// XOR FEC packet. Bytes are copied in the derived constructors, so that
// from_buffer sees the fixed 12-byte header.

CRTPFECPacket::CRTPFECPacket(unsigned char* data, int len)
    : CVlxRtpPacket(NoCopy{}, std::max(len, kMinCapacity), RTP_PACKET_PLAIN, 1) {
  // While the base constructor runs, virtual calls still reach the base's versions; only in this
  // body does the override of get_header_size apply.
  from_buffer(data, len);
}

CRTPFECPacket::CRTPFECPacket(int capacity) : CVlxRtpPacket(capacity) {}

// The new buffer is sized from the packet's current length, or kMinCapacity if that is larger, not
// from the capacity of the other packet.
CRTPFECPacket::CRTPFECPacket(CRTPFECPacket& other)
    : CVlxRtpPacket(NoCopy{}, std::max(other.get_packet_size(), kMinCapacity), RTP_PACKET_PLAIN,
                    other.get_packet_type()) {
  from_buffer(other.get_buffer(), other.get_packet_size());
}

CRTPFECPacket::~CRTPFECPacket() = default;
// The count bits may be nonzero with no list behind them: counts of 2 and 1 in the protected
// packets XOR to 3. Hence no source is reported.
unsigned int CRTPFECPacket::get_contrib_source(int) const { return 0; }
void CRTPFECPacket::set_contrib_source(int, unsigned int) {}
int CRTPFECPacket::get_header_size() const { return kFixedHeader; }
// The X bit is a recovery value too, so no extension is looked for, and out and len stay
// unwritten.
bool CRTPFECPacket::get_extension(unsigned short, unsigned char*, int*) const { return false; }
void CRTPFECPacket::set_extension(unsigned short, unsigned char*, int) {}
bool CRTPFECPacket::validate() { return CVlxRtpPacket::validate(); }

unsigned short CRTPFECPacket::get_fec_sequence_number_base() const { return Load16(get_payload_ptr()); }
void CRTPFECPacket::set_fec_sequence_number_base(unsigned short sn) { Store16(get_payload_ptr(), sn); }
unsigned short CRTPFECPacket::get_fec_recover_length() const { return Load16(get_payload_ptr() + 2); }
void CRTPFECPacket::set_fec_recover_length(unsigned short len) { Store16(get_payload_ptr() + 2, len); }
bool CRTPFECPacket::get_fec_extension_flag() const { return (get_payload_ptr()[4] & 0x80) != 0; }
// The flag shares its byte with the payload type, so the other seven bits are kept: 0x62 with the
// flag on becomes 0xE2.
void CRTPFECPacket::set_fec_extension_flag(bool on) {
  unsigned char* p = get_payload_ptr() + 4;
  *p = static_cast<unsigned char>((*p & 0x7F) | (on ? 0x80 : 0));
}
unsigned char CRTPFECPacket::get_fec_recover_payload_type() const { return get_payload_ptr()[4] & 0x7F; }
void CRTPFECPacket::set_fec_recover_payload_type(unsigned char pt) {
  unsigned char* p = get_payload_ptr() + 4;
  *p = static_cast<unsigned char>((*p & 0x80) | (pt & 0x7F));
}
// The most significant byte comes first, so bytes C0 00 00 read as 0xC00000, which marks the base
// packet and the one after it.
unsigned int CRTPFECPacket::get_fec_mask() const {
  const unsigned char* p = get_payload_ptr() + 5;
  return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
}
// Bits above the 24th are lost in the narrowing casts.
void CRTPFECPacket::set_fec_mask(unsigned int mask) {
  unsigned char* p = get_payload_ptr() + 5;
  p[0] = static_cast<unsigned char>(mask >> 16);
  p[1] = static_cast<unsigned char>(mask >> 8);
  p[2] = static_cast<unsigned char>(mask);
}
// Offset 8 follows the 2 + 2 + 1 + 3 bytes of the fields before it.
unsigned int CRTPFECPacket::get_fec_recover_timestamp() const { return Load32(get_payload_ptr() + 8); }
void CRTPFECPacket::set_fec_recover_timestamp(unsigned int ts) { Store32(get_payload_ptr() + 8, ts); }

// Reed-Solomon FEC packet.

CRTPRSPacket::CRTPRSPacket(unsigned char* data, int len) : CVlxRtpPacket(data, len) {}
// Only this constructor asks for the encoding buffer kind; the one taking received bytes uses the
// base's default.
CRTPRSPacket::CRTPRSPacket(int capacity) : CVlxRtpPacket(capacity, RTP_PACKET_FOR_ENC_RS_FEC) {}
CRTPRSPacket::CRTPRSPacket(CRTPRSPacket& other) : CVlxRtpPacket(other) {}
CRTPRSPacket::~CRTPRSPacket() = default;

unsigned short CRTPRSPacket::get_rs_sequence_number_base() const { return Load16(get_payload_ptr()); }
void CRTPRSPacket::set_rs_sequence_number_base(unsigned short sn) { Store16(get_payload_ptr(), sn); }
unsigned short CRTPRSPacket::get_rs_recover_length() const { return Load16(get_payload_ptr() + 2); }
void CRTPRSPacket::set_rs_recover_length(unsigned short len) { Store16(get_payload_ptr() + 2, len); }
unsigned char CRTPRSPacket::get_rs_index() const { return get_payload_ptr()[4]; }
void CRTPRSPacket::set_rs_index(unsigned char i) { get_payload_ptr()[4] = i; }
unsigned char CRTPRSPacket::get_rs_count() const { return get_payload_ptr()[5]; }
void CRTPRSPacket::set_rs_count(unsigned char m) { get_payload_ptr()[5] = m; }
// A plain number, unlike the XOR packet's bit mask: four media packets give 4, not 0x0F.
unsigned char CRTPRSPacket::get_rs_mask() const { return get_payload_ptr()[6]; }
void CRTPRSPacket::set_rs_mask(unsigned char k) { get_payload_ptr()[6] = k; }
