// The RTP half of a session. Send side: cuts a media unit into packets of
// at most 1004 payload bytes with a four-byte profile-0 extension (the
// caller's two bytes, fragment index, fragment count) and hands each to the
// sink. Receive side: validates, keeps the source's sequence state and
// jitter, holds the first packet after a sequence jump until the source
// proves to have restarted, and stores the packet in the jitter buffer (or
// hands it to an attached extension processor). do_process, on a pool
// thread, delivers at most one buffered frame per call, under the
// processor's lock.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "platform/base/export.h"
#include "rtp/rtplib/jitter_buffer.h"
#include "rtp/rtplib/rtp_packet.h"
#include "rtp/rtplib/rtp_proc_ext.h"
#include "rtp/rtplib/rtp_session_data.h"
#include "rtp/rtplib/rtp_thread_pool.h"

class QVX_EXPORT CRTPProcessor : public CProcessor {
 public:
  static constexpr int kFragmentSize = 1004;
  static constexpr unsigned int kMaxPacketSize = 65535;

  CRTPProcessor(__session_data& session, RTPMediaType mediaType);
  ~CRTPProcessor() override;

  int do_process() override;
  void destroy() override { delete this; }
  int GetType() override { return m_media_type == 1 ? 1 : 0; }
  RTPMediaType GetMediaType() const { return m_media_type; }
  // The receive path with the current time, MCS mode off and no override.
  int OnRecvData(unsigned char* data, int length) override;

  // The receive path; 0 when the packet was taken in, -1 when refused.
  int OnProcessRecvData(const unsigned char* data, unsigned int length,
                        const _time_t& arrival, bool mcsMode, unsigned int ssrcOverride);
  // Hands one accepted packet on: to the extension processor, else into the
  // jitter buffer.
  int OnProcessRecvData(CRTPPacket& packet);

  // Empties the jitter buffer of the remote SSRC, then marks the processor
  // done; no delivery runs once it returns.
  void SetDone();

  // The session's send entry: timestamps from the fixed increment or the
  // 1 kHz session clock.
  int ProcessSendData(const unsigned char* data, unsigned int length, unsigned char payloadType,
                      const unsigned char* extension, unsigned int extensionLength,
                      unsigned short profile);
  // Fragmentation with one timestamp.
  int ProcessSendData(const unsigned char* data, unsigned int length, unsigned int timestamp,
                      unsigned char payloadType, bool marker, int csrcCount,
                      const unsigned int* csrcs, const unsigned char* extension,
                      unsigned int extensionLength, unsigned short profile);
  // Header completion and accounting of one packet.
  int ProcessSendData(CRTPPacket& packet, bool restamp, bool notify);
  int OnProcessSendData(CRTPPacket&) { return 0; }

  void SetTimeStampTransformFactor(double factor) { m_jitter.set_ts_trans_factor(factor); }
  void SetRTCPSendingInterval(unsigned int packets) { m_report_count = packets; }
  void SetExtensionProcessor(IRtpProcExt* ext) { m_ext = ext; }
  // Milliseconds between packets of `bytes` at the session bandwidth.
  int RTPInterval(int bytes);

  _time_t GetLastSendTime() const;
  CJitterBuffer& GetJitterBuffer() { return m_jitter; }

 private:
  void HandOff(CRTPPacket& packet, uint32_t cycles);
  void SendReceiverReport();

  RTPMediaType m_media_type;
  __session_data& m_session;
  CJitterBuffer m_jitter;
  std::atomic<long long> m_last_send_us;
  bool m_first_ts_taken = false;
  uint32_t m_report_count = 100;
  uint32_t m_since_report = 0;
  std::map<uint32_t, std::unique_ptr<CRTPPacket>> m_held;
  IRtpProcExt* m_ext = nullptr;
};
