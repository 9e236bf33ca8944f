/*
 * Sorts an RTP packet by its payload type first and, failing a match, by the first octet after the
 * RTP header.
 */
#include "video/SvcClientEngine/vlx_source_packet_type.h"

#include "video/rtp/vlx_rtp_packet.h"
#include "video/common/vlx_trace.h"

int GetPacketType(const unsigned char* data, int len) {
  if (data == nullptr || len < CVlxRtpPacket::kFixedHeader) return 100;
  auto* p = const_cast<unsigned char*>(data);  // the accessors only read
  const unsigned int payloadType = CVlxRtpPacket::get_payload_type(p);
  if (payloadType == 110) return 101;
  if (payloadType == 111) return 102;
  const int header = CVlxRtpPacket::get_header_size(p, len);
  // header < len keeps data[header] inside the buffer. The mask keeps the low five bits, so 0x67
  // gives 7.
  if (header > 0 && header < len && (data[header] & 0x1F) == 7) {
    VLX_INFO_TRACE("GetPacketType , SPS frame.");
    return 7;
  }
  return 100;
}
