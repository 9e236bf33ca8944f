// The SVC RTP session's interfaces and the exported factories. A session
// carries one H.264 SVC stream (one SSRC): the send half fills packet
// objects the caller gives it; the receive half takes the stream's raw
// packets in any order and hands each NAL unit back to the sink, inside
// the call that completed it. No lock: one caller thread at a time.
#pragma once

#include "platform/base/export.h"
#include "video/rtp/rtp_fec_packet.h"
#include "video/rtp/vlx_rtp_packet.h"

// Implemented by the session's user. Called on the thread that gave the
// session its input, once per depacketised unit; the packet is the
// session's and valid only during the call.
class IVlxRTPSessionSink {
 public:
  virtual ~IVlxRTPSessionSink() = default;
  virtual void OnRTPReceivedIndication(CVlxRtpPacket& packet) = 0;
};

class IVlxRTPSession {
 public:
  virtual ~IVlxRTPSession() = default;
  virtual int SetPayloadType(unsigned long mediaType, unsigned long fecType) = 0;
  virtual int SetFecType(unsigned long type) = 0;  // 0 XOR, 1 Reed-Solomon
  virtual int CreateStapaPacket(unsigned long timestamp, int count, int* lengths, unsigned char** nals,
                                CVlxRtpPacket* packet) = 0;
  virtual int CreateFuaPackets(unsigned long timestamp, int length, unsigned char* nal, int count,
                               CVlxRtpPacket* packets) = 0;
  virtual int CreateSinglePacket(unsigned long timestamp, int length, unsigned char* nal,
                                 CVlxRtpPacket* packet) = 0;
  virtual int CreateXorFecPackets(CVlxRtpPacket* packets, int count, unsigned int mask, CRTPFECPacket* fec) = 0;
  virtual int CreateRsFecPackets(CVlxRtpPacket* packets, int k, CVlxRtpPacket* fecs, int m) = 0;
  // 0 handled (stored, used or a dropped duplicate); 1 a payload type that
  // is neither media nor FEC; -1 null data or an invalid packet. The bytes
  // are copied; nowMs serves the purge ages and the statistics only.
  virtual int InputReceivedData(unsigned char* data, int len, unsigned long nowMs) = 0;
  // Hands over the units of one time stamp that are not yet delivered,
  // complete or not; 0 when it handed over any, else 1.
  virtual int ForceHandover(unsigned long timestamp) = 0;
};

extern "C" {
// Kind 2: an SVC session for the sink (may be null) and SSRC; any other
// kind stores null and writes a warning.
QVX_EXPORT void CreateVlxRTPSession(IVlxRTPSession** session, IVlxRTPSessionSink* sink, unsigned int ssrc,
                                    int kind);
QVX_EXPORT void DestroyVlxRTPSession(IVlxRTPSession* session);  // null is ignored
}
