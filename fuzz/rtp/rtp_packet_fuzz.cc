// Received RTP and RTCP bytes: wrapping, validation and the accessors stay
// inside the bytes, and what validates has a consistent header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rtp/rtplib/rtp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // An exact-size copy, so any read past the end is caught.
  std::vector<unsigned char> bytes(data, data + size);
  const int length = static_cast<int>(size);

  CRTPPacket packet(bytes.data(), length);
  if (packet.validate() == 1) {
    const int header = packet.get_header_size();
    if (header > packet.get_packet_size() || header < 12) abort();
    if (packet.get_payload_size() != packet.get_packet_size() - header) abort();
    for (int i = 0; i < packet.get_contrib_src_count(); ++i) (void)packet.get_contrib_source(i);
  }
  unsigned char ext[64];
  int extLength = sizeof ext;
  packet.get_extension(static_cast<unsigned short>(size), ext, &extLength);
  if (extLength < 0 || extLength > static_cast<int>(sizeof ext)) abort();

  // Copies carry the bytes and the verdict.
  CRTPPacket copy(packet);
  if (copy.validate() != packet.validate()) abort();
  CRTPPacket small(12);
  small = packet;
  if (small.validate() != packet.validate()) abort();
  CRTPPacket exact(size > 0 ? length : 1);
  exact.from_buffer(bytes.data(), length);
  if (exact.validate() != packet.validate()) abort();

  CRTCPPacket::validate(bytes.data(), length);
  return 0;
}
