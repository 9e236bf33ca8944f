// The session interface the caller drives and the sink interface the caller
// implements, in their slot order. The sink must outlive the session and
// must not destroy it from inside a callback.
#pragma once

#include "rtp/rtplib/rtp_packet.h"
#include "rtp/rtplib/rtp_session_data.h"

class IMMRTPSession {
 public:
  virtual int SetReady() = 0;
  virtual int AddRtpHeaderForSend(unsigned char* data, unsigned int length, unsigned int unused,
                                  unsigned char payloadType, unsigned char* extension,
                                  unsigned int extensionLength) = 0;
  virtual int InputReceivedRtpData(unsigned char* data, unsigned int length,
                                   unsigned int ssrcOverride) = 0;
  virtual int InputReceivedRtcpData(unsigned char* data, unsigned int length) = 0;
  virtual int ModifyReceivedSRNtpTime(unsigned char* data, unsigned int length) = 0;
  virtual int RemoveRtpSource(unsigned int ssrc) = 0;
  virtual ~IMMRTPSession() = default;
};

class IMMRTPSessionSink {
 public:
  virtual int OnRtcpSendIndicate(unsigned char* data, int length, _rtcp_type_t type,
                                 unsigned int localSsrc) = 0;
  virtual int OnRTPFrameSendIndicate(CRTPPacket& packet) = 0;
  virtual int OnRTPFrameRecvIndicate(CRTPPacket& packet, int mediaType) = 0;
  virtual int OnNetStatusIndicate(NetStatusInfo* info, unsigned int reporterSsrc) = 0;

 protected:
  ~IMMRTPSessionSink() = default;  // no destructor slots
};

class IMmRtpSessionSinkPlc : public IMMRTPSessionSink {
 public:
  using IMMRTPSessionSink::OnRTPFrameSendIndicate;
  virtual int OnRTPFrameSendIndicate(CRTPPacket& packet, unsigned char priority) = 0;

 protected:
  ~IMmRtpSessionSinkPlc() = default;
};
