// The session's send half: media packet headers, single NAL unit, STAP-A
// and FU-A payloads, and XOR and Reed-Solomon FEC packets over groups of
// media packets. The session fills the caller's packet objects only.
//
// Every writer checks the room the packet object has and answers -1 before
// writing past it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "video/rtp/mm_rtp_session.h"
#include "video/rtp/mm_rtp_session_svc.h"
#include "video/rtp/rs_fec.h"
#include "video/rtp/rs_fec_fields.h"
#include "video/rtp/vlx_rtp_bytes.h"
#include "video/rtp/vlx_rtp_trace.h"

namespace {

constexpr int kHeader = CVlxRtpPacket::kFixedHeader;
// Octets ahead of the parity in an XOR FEC packet: the fixed RTP header, then a FEC header that
// CreateXorFecPackets also counts as kHeader octets.
constexpr int kXorFecHeader = 24;
constexpr int kRsFecHeader = 20;
constexpr int kMaxGroup = 256;
// Values of the low five bits of a payload's first octet: 24 marks several units in one packet, 28
// a fragment of one unit.
constexpr unsigned char kStapA = 24;
constexpr unsigned char kFuA = 28;
constexpr unsigned char kFuStart = 0x80;
constexpr unsigned char kFuEnd = 0x40;

// Turns an unsigned char* into a plain address for the traces; a standard stream would take it for
// a character string and read through it.
const void* Ptr(const void* p) { return p; }

// Room for a payload of n octets behind the packet's current header.
bool Fits(const CVlxRtpPacket& p, long n) { return n >= 0 && p.get_header_size() + n <= p.get_buffer_size(); }

}  // namespace

// Media and FEC packets leave with the same m_ssrc and separately counted sequence numbers, so the
// two payload types must differ. A refused call leaves both earlier values in place.
int CMMRTPSessionBase::SetPayloadType(unsigned long mediaType, unsigned long fecType) {
  if (mediaType == fecType) {
    VLXRTP_WARNING_TRACE(
        "CMMRTPSessionBase::SetPayloadType invalid parameter: payloadType is same as fecPayloadType, payloadType = "
        << mediaType);
    return -1;
  }
  m_mediaPayloadType = static_cast<uint32_t>(mediaType);
  m_fecPayloadType = static_cast<uint32_t>(fecType);
  return 0;
}

// With 0 CreateXorFecPackets runs and with 1 CreateRsFecPackets does; the one not chosen answers
// -2. An unknown value leaves the earlier choice standing.
int CMMRTPSessionBase::SetFecType(unsigned long type) {
  if (type != 0 && type != 1) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::SetFecType invalid parameter: unknown fecType, fecType = " << type);
    return -1;
  }
  m_fecType = static_cast<uint32_t>(type);
  return 0;
}

// Starts the packet over and takes the next media sequence number. The number is spent here,
// before a payload is tried, so a payload refused afterwards does not give it back.
int CMMRTPSessionBase::setPacketHeader(unsigned long timestamp, CVlxRtpPacket* packet) {
  if (packet == nullptr || packet->get_buffer_size() < kHeader) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::setPacketHeader invalid parameter, packet = " << Ptr(packet));
    return -1;
  }
  ++m_stat.createdMedia;
  packet->reset();
  packet->set_sequence_number(m_mediaSeq++);
  packet->set_payload_type(m_mediaPayloadType);
  // Holds for a packet that ends its unit; CreateFuaPackets clears the flag again on every
  // fragment but the last.
  packet->set_marker_flag(true);
  packet->set_sync_source(m_ssrc);
  packet->set_timestamp(static_cast<unsigned int>(timestamp));
  // setAUPayload appends at the current payload size, so the first unit of an aggregate depends on
  // this zero.
  packet->set_payload_size(0);
  return 0;
}

// The base session writes only whole units, index 1 of 1. The count of 0 from CreateStapaPacket
// and the counts above 1 from CreateFuaPackets are refused here and handled by the SVC session's
// version.
int CMMRTPSessionBase::setPacketPayload(int index, int count, int length, unsigned char* data, CVlxRtpPacket* packet) {
  if (packet == nullptr || data == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::setPacketPayload invalid parameter"
                       << ", packet = " << Ptr(packet) << ", data = " << Ptr(data));
    return -1;
  }
  if (index != 1 || count != 1) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::setPacketPayload support only single packet.");
    return -1;
  }
  // Fits also turns down a negative length, which the cast to size_t below would make into an
  // enormous copy.
  if (!Fits(*packet, length)) return -1;
  std::memcpy(packet->get_payload_ptr(), data, static_cast<size_t>(length));
  packet->set_payload_size(length);
  return 0;
}

int CMMRTPSessionBase::CreateSinglePacket(unsigned long timestamp, int length, unsigned char* nal,
                                          CVlxRtpPacket* packet) {
  if (nal == nullptr || packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateSinglePacket invalid parameter: nal_buf = "
                       << Ptr(nal) << ", pRtpPacket = " << Ptr(packet));
    return -1;
  }
  const int rv = setPacketHeader(timestamp, packet);
  if (rv != 0) return rv;
  return setPacketPayload(1, 1, length, nal, packet);
}

// Builds one packet by appending the units in order. If a unit is refused the call stops there:
// the units before it stay in the packet and its sequence number stays spent.
int CMMRTPSessionBase::CreateStapaPacket(unsigned long timestamp, int count, int* lengths, unsigned char** nals,
                                         CVlxRtpPacket* packet) {
  if (nals == nullptr || lengths == nullptr || packet == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateStapaPacket invalid parameter: nal_buf = "
                       << Ptr(nals) << ", nal_len = " << Ptr(lengths) << ", pRtpPacket = " << Ptr(packet));
    return -1;
  }
  int rv = setPacketHeader(timestamp, packet);
  if (rv != 0) return rv;
  for (int i = 1; i <= count; ++i) {
    // A count of 0 is the signal for aggregation, not a number of units; i runs from 1 because
    // index 1 makes the payload writer reserve the aggregate's header octet.
    rv = setPacketPayload(i, 0, lengths[i - 1], nals[i - 1], packet);
    if (rv != 0) {
      VLXRTP_WARNING_TRACE("CMMRTPSessionBase::CreateStapaPacket ret = " << rv << ", nal_index = " << i);
      return rv;
    }
  }
  return 0;
}

// Cuts one unit over count packets that share the timestamp and take consecutive sequence numbers.
// A count of 1 is written as a plain single unit, since the SVC payload writer picks the form from
// count. On failure the packets already built keep their contents.
int CMMRTPSessionBase::CreateFuaPackets(unsigned long timestamp, int length, unsigned char* nal, int count,
                                        CVlxRtpPacket* packets) {
  // A count below 1 would divide by zero below.
  if (nal == nullptr || packets == nullptr || count < 1) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateFuaPackets invalid parameter: nal_buf = "
                       << Ptr(nal) << ", pRtpPacket = " << Ptr(packets));
    return -1;
  }
  // Rounded up so that count pieces cover the whole unit: 10 octets over 4 packets give a piece of
  // 3, cut as 3, 3, 3 and 1.
  const int piece = (length + count - 1) / count;
  for (int i = 0; i < count; ++i) {
    CVlxRtpPacket* p = &packets[i];
    int rv = setPacketHeader(timestamp, p);
    if (rv == 0) {
      const int offset = piece * i;
      rv = setPacketPayload(i + 1, count, std::min(piece, length - offset), nal + offset, p);
    }
    if (rv != 0) {
      VLXRTP_WARNING_TRACE("CMMRTPSessionBase::CreateFuaPackets ret = " << rv << ", packet_index = " << i + 1);
      return rv;
    }
    p->set_marker_flag(i == count - 1);
  }
  return 0;
}

// Protects everything behind the fixed RTP header of the selected packets. A first pass finds the
// longest packet, the base sequence number and the timestamp, so that the room is known before a
// FEC number is spent; a second pass folds the packets together.
int CMMRTPSessionBase::CreateXorFecPackets(CVlxRtpPacket* packets, int count, unsigned int mask, CRTPFECPacket* fec) {
  if (packets == nullptr || fec == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateXorFecPackets invalid parameter: pPacket = "
                       << Ptr(packets) << ", pFecPacket = " << Ptr(fec));
    return -1;
  }
  if (m_fecType != 0) {
    VLXRTP_WARNING_TRACE(
        "CMMRTPSessionBase::CreateXorFecPackets FEC type is not RTP_FEC_XOR type: fecType = " << m_fecType);
    return -2;
  }
  // Bit j of mask selects packets[j]. The index is taken modulo 32, which keeps the shift defined,
  // so packet 32 goes by bit 0 again.
  auto selected = [mask](int j) { return ((mask >> (j % 32)) & 1u) != 0; };
  int n = 0;
  int maxLen = 0;
  uint16_t base = 0;
  uint32_t ts = 0;
  for (int j = 0; j < count; ++j) {
    if (!selected(j)) continue;
    const CVlxRtpPacket& p = packets[j];
    maxLen = std::max(maxLen, p.get_packet_size() - kHeader);
    // The earliest number becomes the base, compared with compareSeq because a plain less-than
    // fails across the wrap from 65535 to 0.
    if (n == 0 || compareSeq(p.get_sequence_number(), base) == -1) base = p.get_sequence_number();
    if (n == 0 || compareTS(p.get_timestamp(), ts) == 1) ts = p.get_timestamp();
    ++n;
  }
  if (n == 0) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateXorFecPackets invalid mask count"
                       << ", mask = " << mask << ", count = " << 0);
    return -1;
  }
  if (fec->get_buffer_size() < kXorFecHeader + maxLen) return -1;

  ++m_stat.createdFec;
  fec->reset();
  fec->set_payload_type(m_fecPayloadType);
  fec->set_sync_source(m_ssrc);
  fec->set_sequence_number(m_fecSeq++);
  fec->set_timestamp(ts);
  // kHeader stands here for the FEC header in front of the parity, not for the RTP header, which
  // the payload size leaves out.
  fec->set_payload_size(maxLen + kHeader);
  unsigned char* parity = fec->get_payload_ptr() + kHeader;
  bool pad = false, ext = false, marker = false;
  int cc = 0;
  unsigned int pt = 0, tsRecovery = 0, lenRecovery = 0, fecMask = 0;
  for (int j = 0; j < count; ++j) {
    if (!selected(j)) continue;
    CVlxRtpPacket& p = packets[j];
    const uint16_t seq = p.get_sequence_number();
    // The cast keeps the distance right across the wrap: base 65534 and sequence number 1 give 3.
    const int d = static_cast<uint16_t>(seq - base);
    if (d >= 24) {
      VLXRTP_WARNING_TRACE("CMMRTPSessionBase::CreateXorFecPackets sequence number slop over"
                           << ", baseSeq = " << base << ", packetSeq = " << seq);
      // The mask has 24 positions, so a packet further off is left out of both the mask and the
      // parity; a FEC packet is still made from the others.
      continue;
    }
    // The base packet owns the top bit of the 24. With base 100, packet 103 has d = 3 and sets bit
    // 20.
    fecMask |= 1u << (23 - d);
    pad ^= p.get_pad_flag();
    ext ^= p.get_extension_flag();
    cc ^= p.get_contrib_src_count();
    marker ^= p.get_marker_flag();
    pt ^= p.get_payload_type();
    tsRecovery ^= p.get_timestamp();
    const int len = p.get_packet_size() - kHeader;
    // With one packet of the group lost, XORing the lengths of the others into this value yields
    // the length of the lost one.
    lenRecovery ^= static_cast<unsigned int>(len);
    // Only len octets are folded in, so a packet shorter than maxLen counts as if it were padded
    // with zeros.
    deployXorProcess(parity, parity, p.get_buffer() + kHeader, len);
  }
  // These four header fields carry the XOR over the group, not properties of the FEC packet
  // itself; a set padding flag here does not mean that this packet is padded.
  fec->set_pad_flag(pad);
  fec->set_extension_flag(ext);
  fec->set_marker_flag(marker);
  fec->set_contrib_src_count(cc);
  fec->set_fec_sequence_number_base(base);
  fec->set_fec_mask(fecMask);
  fec->set_fec_recover_payload_type(static_cast<unsigned char>(pt));
  fec->set_fec_recover_timestamp(tsRecovery);
  fec->set_fec_recover_length(static_cast<unsigned short>(lenRecovery));
  return 0;
}

// Makes m parity packets over k media packets, coding whole packets with their RTP headers, unlike
// the XOR variant. Answers -1 for bad input or too little room, -2 for the wrong FEC type and 1
// when no coding model is available.
int CMMRTPSessionBase::CreateRsFecPackets(CVlxRtpPacket* packets, int k, CVlxRtpPacket* fecs, int m) {
  // An empty group has no earliest packet to count from.
  if (packets == nullptr || fecs == nullptr || k < 1 || m < 0) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateRsFecPackets invalid parameter: pPacket = "
                       << Ptr(packets) << ", pFecPacket = " << Ptr(fecs));
    return -1;
  }
  if (k + m > kMaxGroup) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateRsFecPackets total number of packet and fec is over 256.");
    return -1;
  }
  if (m_fecType != 1) {
    VLXRTP_WARNING_TRACE(
        "CMMRTPSessionBase::CreateRsFecPackets FEC type is not RTP_FEC_RS type: fecType = " << m_fecType);
    return -2;
  }
  int maxSize = 0;
  uint16_t earliest = packets[0].get_sequence_number(), latest = earliest;
  uint32_t ts = packets[0].get_timestamp();
  for (int j = 0; j < k; ++j) {
    const CVlxRtpPacket& p = packets[j];
    // The full packet size, because the data handed to the encoder starts at the RTP header.
    maxSize = std::max(maxSize, p.get_packet_size());
    if (compareSeq(p.get_sequence_number(), earliest) == -1) earliest = p.get_sequence_number();
    if (compareSeq(p.get_sequence_number(), latest) == 1) latest = p.get_sequence_number();
    if (compareTS(p.get_timestamp(), ts) == 1) ts = p.get_timestamp();
  }
  // The span from earliest to latest must equal k. Numbers 65534, 65535 and 0 give a difference of
  // 2 after the cast, plus 1 is 3, so a group across the wrap passes.
  if (static_cast<uint16_t>(latest - earliest) + 1 != k) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateRsFecPackets packet seq numbers are discontinuous.");
    return -1;
  }
  // All FEC packets are checked before the first one is touched, so a small buffer leaves none of
  // them half written.
  for (int i = 0; i < m; ++i)
    if (fecs[i].get_buffer_size() < kRsFecHeader + maxSize) return -1;
  for (int i = 0; i < m; ++i) {
    CVlxRtpPacket& f = fecs[i];
    f.reset();
    f.set_payload_type(m_fecPayloadType);
    f.set_sync_source(m_ssrc);
    f.set_timestamp(ts);
    f.set_payload_size(maxSize + rs_fec_fields::kHeader);
  }
  // Fetched before sequence numbers are given out: a failure here spends no FEC number and counts
  // no packet, though the FEC packets have already been reset.
  rs_param_* model = GetRsModel(k, k + m);
  if (model == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSessionBase::CreateRsFecPackets get rs model failed"
                       << ", k = " << k << ", n = " << k + m);
    return 1;
  }
  std::vector<unsigned char*> data(k), parity(m), lengthData(k), lengthParity(m);
  std::vector<int> sizes(k);
  // Each length as a 16-bit symbol, low octet first, coded octet by octet.
  std::vector<unsigned char> lengths(2 * static_cast<size_t>(k)), lengthOut(2 * static_cast<size_t>(m));
  for (int j = 0; j < k; ++j) {
    data[j] = packets[j].get_buffer();
    sizes[j] = packets[j].get_packet_size();
    // A packet of 1200 octets, 0x04B0, is stored as B0 then 04; the parity symbols are put
    // together in the same order further down.
    lengths[2 * j] = static_cast<unsigned char>(sizes[j]);
    lengths[2 * j + 1] = static_cast<unsigned char>(sizes[j] >> 8);
    lengthData[j] = &lengths[2 * j];
  }
  for (int i = 0; i < m; ++i) {
    // Taken after the payload sizes were set above; the parity starts behind the field block that
    // rs_fec_fields::Set fills in last.
    parity[i] = fecs[i].get_payload_ptr() + rs_fec_fields::kHeader;
    lengthParity[i] = &lengthOut[2 * i];
  }
  CRsFec::Encode(model, data.data(), sizes.data(), parity.data());
  // Parity runs to the longest packet, so the true lengths are coded as data of their own, with
  // the same model.
  CRsFec::Encode(model, lengthData.data(), 2, lengthParity.data());
  for (int i = 0; i < m; ++i) {
    ++m_stat.createdFec;
    fecs[i].set_sequence_number(m_fecSeq++);
    const auto length = static_cast<unsigned short>(lengthOut[2 * i] | (lengthOut[2 * i + 1] << 8));
    // Each parity packet carries its index i along with m, k and the first sequence number, which
    // together place it in its group.
    rs_fec_fields::Set(fecs[i], earliest, length, static_cast<unsigned char>(i), static_cast<unsigned char>(m),
                       static_cast<unsigned char>(k));
  }
  return 0;
}

// The SVC session's payloads.

int CMMRTPSession4SVC::setPacketPayload(int index, int count, int length, unsigned char* data, CVlxRtpPacket* packet) {
  if (count < 0) {
    VLXRTP_WARNING_TRACE("CMMRTPSession4SVC::setPacketPayload payload count is samller zero, count = " << count);
    return -1;
  }
  // count picks the form: 0 appends to an aggregate, 1 writes a whole unit, anything higher writes
  // fragment index of count.
  if (count == 0) return setAUPayload(index, length, data, packet);
  if (count == 1) return setSinglePayload(length, data, packet);
  return setFUPayload(index, count, length, data, packet);
}

int CMMRTPSession4SVC::setSinglePayload(int length, unsigned char* data, CVlxRtpPacket* packet) {
  if (packet == nullptr || data == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::setSinglePayload invalid parameter: packet = " << Ptr(packet)
                                                                                          << ", data = " << Ptr(data));
    return -1;
  }
  if (!Fits(*packet, length)) return -1;
  // Guarded because an empty unit has no first octet to read; it is still accepted and leaves an
  // empty payload.
  if (length > 0) m_nalHeader = data[0];
  std::memcpy(packet->get_payload_ptr(), data, static_cast<size_t>(length));
  packet->set_payload_size(length);
  return 0;
}

// Appends one unit behind a 2-octet size. Units must come in order from index 1, right after
// setPacketHeader, because both the write position and m_nalHeader carry over between calls.
int CMMRTPSession4SVC::setAUPayload(int index, int length, unsigned char* data, CVlxRtpPacket* packet) {
  if (packet == nullptr || data == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::setAUPayload invalid parameter: packet = " << Ptr(packet)
                                                                                      << ", data = " << Ptr(data));
    return -1;
  }
  // Index 1 leaves one octet for the aggregate's header. Units of 5 and 7 octets are written at 1
  // and 8, and the payload grows to 8 and then 17.
  const int at = packet->get_payload_size() + (index == 1 ? 1 : 0);
  // A unit needs its header octet, and the unit and its size field must fit.
  if (length < 1 || length > 0xFFFF || !Fits(*packet, static_cast<long>(at) + 2 + length)) return -1;
  const unsigned char b = data[0];
  // The aggregate's header takes its top three bits from the unit with the highest 0x60 bits so
  // far: 0x41 gives 0x58, and a later 0x65 raises it to 0x78. This follows the room check, so a
  // refused unit does not change it.
  if (index == 1 || (b & 0x60) > (m_nalHeader & 0x60)) m_nalHeader = static_cast<uint8_t>((b & 0xE0) | kStapA);
  unsigned char* payload = packet->get_payload_ptr();
  payload[0] = m_nalHeader;
  vlx_rtp_bytes::Store16(payload + at, static_cast<unsigned short>(length));
  std::memcpy(payload + at + 2, data, static_cast<size_t>(length));
  packet->set_payload_size(at + 2 + length);
  return 0;
}

// Writes two header octets and then the fragment. Fragments of one unit must be written in a row
// on the same session, since only the first contains the unit's header octet and the rest take it
// from m_nalHeader.
int CMMRTPSession4SVC::setFUPayload(int index, int count, int length, unsigned char* data, CVlxRtpPacket* packet) {
  if (packet == nullptr || data == nullptr) {
    VLXRTP_ERROR_TRACE("CMMRTPSession4SVC::setFUPayload invalid parameter: packet = " << Ptr(packet)
                                                                                      << ", data = " << Ptr(data));
    return -1;
  }
  if (index == 1) {
    if (length < 1) return -1;
    // The unit's header octet is not sent as data: its bits are spread over the two octets below,
    // and the receiver rebuilds it from them.
    m_nalHeader = data[0];
    ++data;
    --length;
  }
  if (!Fits(*packet, static_cast<long>(length) + 2)) return -1;
  unsigned char* payload = packet->get_payload_ptr();
  // A unit header of 0x65 gives 0x7C here, and a second octet of 0x85 for the first fragment, 0x05
  // in the middle and 0x45 for the last.
  payload[0] = static_cast<unsigned char>((m_nalHeader & 0xE0) | kFuA);
  payload[1] =
      static_cast<unsigned char>((m_nalHeader & 0x1F) | (index == 1 ? kFuStart : 0) | (index == count ? kFuEnd : 0));
  std::memcpy(payload + 2, data, static_cast<size_t>(length));
  packet->set_payload_size(length + 2);
  return 0;
}
