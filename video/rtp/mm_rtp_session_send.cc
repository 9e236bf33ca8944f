// The session's send half: its settings. Building packets is not here yet;
// every build operation answers -1 and fills nothing.
#include "video/rtp/mm_rtp_session.h"
#include "video/rtp/vlx_rtp_trace.h"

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

int CMMRTPSessionBase::SetFecType(unsigned long type) {
  if (type != 0 && type != 1) {
    VLXRTP_WARNING_TRACE("CMMRTPSessionBase::SetFecType invalid parameter: unknown fecType, fecType = " << type);
    return -1;
  }
  m_fecType = static_cast<uint32_t>(type);
  return 0;
}

int CMMRTPSessionBase::CreateStapaPacket(unsigned long, int, int*, unsigned char**, CVlxRtpPacket*) { return -1; }
int CMMRTPSessionBase::CreateFuaPackets(unsigned long, int, unsigned char*, int, CVlxRtpPacket*) { return -1; }
int CMMRTPSessionBase::CreateSinglePacket(unsigned long, int, unsigned char*, CVlxRtpPacket*) { return -1; }
int CMMRTPSessionBase::CreateXorFecPackets(CVlxRtpPacket*, int, unsigned int, CRTPFECPacket*) { return -1; }
int CMMRTPSessionBase::CreateRsFecPackets(CVlxRtpPacket*, int, CVlxRtpPacket*, int) { return -1; }
int CMMRTPSessionBase::setPacketHeader(unsigned long, CVlxRtpPacket*) { return -1; }
int CMMRTPSessionBase::setPacketPayload(int, int, int, unsigned char*, CVlxRtpPacket*) { return -1; }
