/*
 * Turns received RTP packets into FEC records, rebuilds a lost data packet from an FEC packet by
 * XOR, and writes a data pack back out as a plain RTP packet. The fromRtpData methods check the
 * sizes first, so the steps after them can read fixed offsets. Recovery works on one protected
 * string, 4 extension bytes followed by the payload, which is why lengths here are the payload
 * size plus 4.
 */
#include "rtp/rtplib/fec_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "rtp/rtplib/rtp_packet.h"

bool DataPack::fromRtpData(const RtpData& d) {
  if (d.m_extension == nullptr || d.m_ext_length != RTP_EXTEN_SIZE || d.m_payload == nullptr ||
      d.m_payload_size < 4) {
    return false;
  }
  static_cast<RtpData&>(*this) = d;
  std::memcpy(m_info.m_buf, d.m_extension, 4);
  std::memcpy(m_info.m_buf + 4, d.m_payload, 4);
  m_info.m_size = kFecInfoSize;
  return true;
}

// Width and height are six-bit counts of 16, so a low part of 40 prints as 640. Byte 4 holds two
// numbers: 0x31 prints as sliceIdx=3, sliceCnt=1.
std::string DataPack::describe(const char* prefix) const {
  const unsigned char* b = m_info.m_buf;
  char text[512];
  std::snprintf(text, sizeof text,
                "%s [frameIdx=%u, sliceCnt=%u, sliceIdx=%u, packCnt=%u, packIdx=%u, \nts=%u, "
                "seq=%u, \nSPS FLAG=%u, QVX FLAG=%u, IMAGE WIDTH=%u, LARGE VIDEO FLAG=%u, "
                "IDR FLAG=%u, IMAGE HEIGH=%u]",
                prefix != nullptr ? prefix : "", b[5], b[4] & 15u, b[4] >> 4, b[3], b[2],
                m_timestamp, m_sequence, b[0] >> 7, (b[0] >> 6) & 1u, (b[0] & 63u) * 16,
                b[1] >> 7, (b[1] >> 6) & 1u, (b[1] & 63u) * 16);
  return text;
}

void DataPack::dump(const char* prefix) const {
  fec_trace::Line(fec_trace::kInfo, describe(prefix));
}

void DataPack::packToRtp(CRTPPacket& packet) const {
  packet.reset();
  packet.set_marker_flag(m_marker);
  packet.set_payload_type(m_payload_type & 0x7F);
  packet.set_sync_source(m_ssrc);
  packet.set_timestamp(m_timestamp);
  packet.set_sequence_number(m_sequence);
  if (m_extension != nullptr && m_ext_length > 0) {
    packet.set_extension(m_ext_profile, m_extension, m_ext_length);
  }
  // The first 4 payload bytes are FEC info, so a 100-byte payload leaves as 96 bytes. A payload of
  // 4 bytes or fewer, or one beyond the packet's buffer, leaves as an empty one.
  const int payload = m_payload_size > 4 ? static_cast<int>(m_payload_size - 4) : 0;
  if (payload > 0 && packet.get_header_size() + payload <= packet.get_buffer_size()) {
    std::memcpy(packet.get_payload_ptr(), m_payload + 4, static_cast<size_t>(payload));
    packet.set_payload_size(payload);
  } else {
    packet.set_payload_size(0);
  }
}

bool FecPack::fromRtpData(const RtpData& d) {
  if (d.m_payload == nullptr || d.m_payload_size < kFecHeaderSize + kFecInfoSize) return false;
  static_cast<RtpData&>(*this) = d;
  const unsigned char* p = d.m_payload;
  m_sn_base = static_cast<uint16_t>(p[0] << 8 | p[1]);
  m_length_recovery = static_cast<uint16_t>(p[2] << 8 | p[3]);
  m_pt_recovery = p[4];
  m_mask = static_cast<uint32_t>(p[5]) << 16 | static_cast<uint32_t>(p[6]) << 8 | p[7];
  std::memcpy(m_info.m_buf, p + kFecHeaderSize, kFecInfoSize);
  m_info.m_size = kFecInfoSize;
  return true;
}

namespace {

// out as a recovered pack of `length` protected bytes (4 extension bytes,
// then the payload), with owned memory.
void Shape(const FecPack& fec, DataPack& out, size_t length) {
  // The two sizes must be set before allocMemory, which takes no arguments. Callers have already
  // ensured a length of at least 8, so length - 4 can't wrap and FinishInfo finds its 4 payload
  // bytes.
  out.freeMemory();
  out.initialZero();
  out.m_ssrc = fec.m_ssrc;
  out.m_timestamp = fec.m_timestamp;
  out.m_ext_length = RTP_EXTEN_SIZE;
  out.m_payload_size = static_cast<uint32_t>(length - 4);
  out.allocMemory();
}

void FinishInfo(DataPack& out) {
  std::memcpy(out.m_info.m_buf, out.m_extension, 4);
  std::memcpy(out.m_info.m_buf + 4, out.m_payload, 4);
  out.m_info.m_size = kFecInfoSize;
}

}  // namespace

bool FecPack::recoverFromSelf(DataPack& out) const {
  const size_t length = m_length_recovery;
  // protected_size() is an unsigned subtraction, so this relies on fromRtpData having accepted the
  // packet first.
  if (length < 8 || length > protected_size()) return false;
  Shape(*this, out, length);
  out.m_payload_type = m_pt_recovery & 0x7F;
  std::memcpy(out.m_extension, protected_data(), 4);
  std::memcpy(out.m_payload, protected_data() + 4, length - 4);
  FinishInfo(out);
  return true;
}

bool FecPack::recover(const DataPack& have, DataPack& out) const {
  if (have.m_extension == nullptr || have.m_ext_length < 4 || have.m_payload == nullptr) {
    return false;
  }
  const size_t haveLength = static_cast<size_t>(have.m_payload_size) + 4;
  // The field holds the XOR of both packets' lengths, so XOR with the known one leaves the other:
  // 100 and 60 are stored as 88, and 88 ^ 100 = 60.
  const size_t length = m_length_recovery ^ static_cast<uint16_t>(haveLength);
  if (length < 8 || length > protected_size()) return false;
  const unsigned char* prot = protected_data();
  Shape(*this, out, length);
  out.m_ssrc = have.m_ssrc;
  out.m_timestamp = have.m_timestamp;
  out.m_payload_type = have.m_payload_type;
  for (size_t k = 0; k < 4; ++k) out.m_extension[k] = prot[k] ^ have.m_extension[k];
  // Beyond the shorter packet the protected bytes were XORed with nothing. With 60 bytes at hand
  // and 100 missing, bytes up to 59 are XORed and 60 to 99 copied as they are.
  const size_t m = std::min(haveLength, length);
  for (size_t k = 4; k < m; ++k) out.m_payload[k - 4] = prot[k] ^ have.m_payload[k - 4];
  if (length > m) std::memcpy(out.m_payload + (m - 4), prot + m, length - m);
  FinishInfo(out);
  return true;
}

// Copies pointers, not bytes: the extension, the NAL data and the length table must stay alive as
// long as this record is used.
void FrameData::getValueFrom(const SliceInformation& info, const FecProfile& profile) {
  m_payload_type = profile.payload_type;
  m_ssrc = profile.ssrc;
  m_extension = profile.extension;
  m_ext_length = static_cast<uint16_t>(profile.extension_length);
  m_ext_profile = 0;
  m_marker = false;
  m_nal_data = info.data;
  m_nal_count = static_cast<uint8_t>(info.nal_count);
  m_nal_lengths = info.nal_lengths;
  m_frame_index = info.frame_index;
  m_fec_type = info.fec_type;
  m_first_slice = info.first_slice_index;
  m_slice_count = info.slice_count;
  m_nri = info.nri;
  m_nal_type = info.nal_type;
}
