// The plain RTP session: received RTP and RTCP in, per-source accounting,
// a jitter buffer whose frames reach the sink on a pool thread, RTP headers
// for sent media and RTCP reports on the RFC 3550 schedule. The processors
// run on the library's task sets unless MCS mode (none) or VoIP mode (RTCP
// only) is set; a processor that no set holds is deleted with the session.
#pragma once

#include "platform/base/export.h"
#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/rtcp_processor.h"
#include "rtp/rtplib/rtp_processor.h"
#include "rtp/rtplib/rtp_session_data.h"

class QVX_EXPORT CRTPSession : public IMMRTPSession {
 public:
  CRTPSession(IMMRTPSessionSink* sink, RTPMediaType mediaType, unsigned int ssrc, bool mcsMode,
              unsigned int timestampIncrement, bool voipMode);
  CRTPSession(const CRTPSession&) = delete;
  CRTPSession& operator=(const CRTPSession&) = delete;

  int SetReady() override;
  // 10005 without an RTP processor.
  int AddRtpHeaderForSend(unsigned char* data, unsigned int length, unsigned int unused,
                          unsigned char payloadType, unsigned char* extension,
                          unsigned int extensionLength) override;
  // Second byte 200..204: RTCP. The bytes are copied.
  int InputReceivedRtpData(unsigned char* data, unsigned int length,
                           unsigned int ssrcOverride) override;
  int InputReceivedRtcpData(unsigned char* data, unsigned int length) override;
  int ModifyReceivedSRNtpTime(unsigned char* data, unsigned int length) override;
  // 0 when the report that source sent about the most recent reportee was
  // removed, else -1; the source goes either way (never the local one).
  int RemoveRtpSource(unsigned int ssrc) override;
  ~CRTPSession() override;

  virtual int SendData(unsigned char*, unsigned int, unsigned char, unsigned char*, unsigned int) {
    return 0;
  }
  virtual int SendData(CRTPPacket*) { return 0; }
  // Writes nothing for null, or before a report about the local SSRC came.
  virtual int GetRTCPStatInfo(tagRTCPStatInfo* info);
  virtual void Destroy();
  virtual void SetTimeStampTransformFactor(double factor);
  // kbit/s, scaled by "DiscountOfBandwidth".
  virtual void SetBandWidth(unsigned int first, unsigned int second);

  void SetRTCPSendingInterval(unsigned int packets);
  // The SSRC of the first report block of a receiver report; 0 for other
  // packets and for buffers under 12 bytes.
  static unsigned int GetRRSourceId(unsigned char* data, unsigned int length);

  __session_data& GetSessionData() { return m_data; }
  unsigned int GetLocalSsrc() const { return m_data.local_source->ssrc; }

  // While set, sessions built afterwards register no processor with the
  // task sets: a test steps them itself (do_process) on its ManualClock.
  static void SetManualProcessingForTesting(bool manual);

 private:
  __session_data m_data;
  bool m_mcs_mode;
  bool m_rtp_held = false;   // a task set runs (and deletes) it
  bool m_rtcp_held = false;
};
