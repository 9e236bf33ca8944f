// The FEC-capable session: a plain session whose RTP processor hands every
// accepted packet to a CVideoH264Buffer. That router sends packets with a
// header extension or payload type 110 to the FEC receiver and all others to
// a depacketiser per source (keyed by the low 16 bits of the SSRC); the old
// source's depacketiser goes at the new source's eleventh packet. Errors
// inside the processors never leave the session.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/base/export.h"
#include "rtp/rtplib/fec_records.h"
#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/rtp_proc_ext.h"
#include "rtp/rtplib/rtp_session.h"
#include "rtp/rtplib/video_fec.h"
#include "rtp/rtplib/video_h264.h"

class IMmRtpSessionPlc : public IMMRTPSession {
 public:
  virtual int PackData(const SliceInformation& info, unsigned ssrc, unsigned char payloadType,
                       unsigned char* ext, unsigned extLen, unsigned timestamp) = 0;
  virtual int GenerateAppRtcpAndSend(unsigned a, unsigned b) = 0;
  virtual int GetFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex,
                           bool& integrated) = 0;
};

class QVX_EXPORT CVideoH264Buffer : public IRtpProcExt {
 public:
  CVideoH264Buffer(IMmRtpSessionSinkPlc* sink, __session_data& session);
  CVideoH264Buffer(const CVideoH264Buffer&) = delete;
  CVideoH264Buffer& operator=(const CVideoH264Buffer&) = delete;
  ~CVideoH264Buffer() override;

  // 10008 after an assertion line unless data, profile and the FEC profile
  // are given; else the FEC sender's answer.
  int onDataForSending(void* data, unsigned size, RTPEXT_PROFILE_ID profileId, void* profile,
                       unsigned profileSize, unsigned timestamp) override;
  void onDataReceived(RtpData& d) override;

  int getFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex, bool& integrated);
  void clearAllBuffer();
  void clearBuffer(unsigned int ssrc);
  // The depacketiser of ssrc's low 16 bits, or null.
  CVideoH264* depacketiser(unsigned int ssrc);
  size_t depacketiser_count() const { return m_depacketisers.size(); }
  CVideoFec* fec() { return m_fec.get(); }

 private:
  IMmRtpSessionSinkPlc* m_sink;
  __session_data& m_session;
  std::unique_ptr<CVideoFec> m_fec;
  std::map<uint16_t, std::unique_ptr<CVideoH264>> m_depacketisers;
  uint32_t m_current_ssrc = 0;
  uint32_t m_previous_ssrc = 0;  // 0: none
  int m_since_change = 0;
};

class QVX_EXPORT CRtpSessionFec : public IMmRtpSessionPlc {
 public:
  CRtpSessionFec(IMmRtpSessionSinkPlc* sink, RTPMediaType mediaType, unsigned int ssrc,
                 bool mcsMode, unsigned int timestampIncrement, bool voipMode);
  CRtpSessionFec(const CRtpSessionFec&) = delete;
  CRtpSessionFec& operator=(const CRtpSessionFec&) = delete;

  int SetReady() override;
  int AddRtpHeaderForSend(unsigned char* data, unsigned int length, unsigned int unused,
                          unsigned char payloadType, unsigned char* extension,
                          unsigned int extensionLength) override;
  int InputReceivedRtpData(unsigned char* data, unsigned int length,
                           unsigned int ssrcOverride) override;
  int InputReceivedRtcpData(unsigned char* data, unsigned int length) override;
  int ModifyReceivedSRNtpTime(unsigned char* data, unsigned int length) override;
  int RemoveRtpSource(unsigned int ssrc) override;
  ~CRtpSessionFec() override;
  int PackData(const SliceInformation& info, unsigned ssrc, unsigned char payloadType,
               unsigned char* ext, unsigned extLen, unsigned timestamp) override;
  int GenerateAppRtcpAndSend(unsigned a, unsigned b) override;
  int GetFrameInfo(unsigned long timestamp, unsigned char& nri, int& frameIndex,
                   bool& integrated) override;

  CRTPSession& GetSession() { return m_session; }
  CVideoH264Buffer* GetExtension() { return m_ext.get(); }

 private:
  CRTPSession m_session;
  __session_data& m_data;
  std::unique_ptr<CVideoH264Buffer> m_ext;
};
