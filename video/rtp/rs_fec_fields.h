// The Reed-Solomon FEC header fields of any packet object, relative to its
// payload pointer, as CRTPRSPacket lays them out. The session builds and
// receives these packets in the aligned buffer kinds of the plain packet
// class, so it cannot use CRTPRSPacket's members on them.
#pragma once

#include "video/rtp/vlx_rtp_bytes.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace rs_fec_fields {

constexpr int kHeader = 8;  // after the RTP header

inline unsigned short Base(const CVlxRtpPacket& p) { return vlx_rtp_bytes::Load16(p.get_payload_ptr()); }
inline unsigned short RecoverLength(const CVlxRtpPacket& p) { return vlx_rtp_bytes::Load16(p.get_payload_ptr() + 2); }
inline unsigned char Index(const CVlxRtpPacket& p) { return p.get_payload_ptr()[4]; }
inline unsigned char Count(const CVlxRtpPacket& p) { return p.get_payload_ptr()[5]; }
inline unsigned char Mask(const CVlxRtpPacket& p) { return p.get_payload_ptr()[6]; }

inline void Set(CVlxRtpPacket& p, unsigned short base, unsigned short length, unsigned char index, unsigned char count,
                unsigned char mask) {
  unsigned char* h = p.get_payload_ptr();
  vlx_rtp_bytes::Store16(h, base);
  vlx_rtp_bytes::Store16(h + 2, length);
  h[4] = index;
  h[5] = count;
  h[6] = mask;
}

}  // namespace rs_fec_fields
