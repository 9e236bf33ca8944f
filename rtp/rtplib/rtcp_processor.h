// The RTCP half of a session. Receive side (caller's thread): parses
// compound packets (SR, RR, SDES, BYE; APP skipped) into the source and
// reception-report stores and tells the sink about loss, jitter and
// round-trip time. Timer side (do_process on a pool thread, under the
// processor's lock): the RFC 3550 schedule with timer reconsideration, the
// library's minimum intervals and bandwidth rules; the reports it builds go
// to the sink. Reports are built in a 1024-byte buffer.
#pragma once

#include <cstdint>

#include "platform/base/export.h"
#include "rtp/platform/rtp_time.h"
#include "rtp/rtplib/rtp_session_data.h"
#include "rtp/rtplib/rtp_thread_pool.h"

struct tagNtpTime64 {
  uint32_t seconds;
  uint32_t fraction;
};

class QVX_EXPORT CRTCPProcessor : public CProcessor {
 public:
  static constexpr int kReportBufferSize = 1024;
  static constexpr unsigned int kNtpOffset = 2208988800u;
  // What the local source is registered with.
  static constexpr const char* kCname = "root@media.rtp-server.local";

  explicit CRTCPProcessor(__session_data& session);
  ~CRTCPProcessor() override = default;

  int do_process() override;
  void destroy() override { delete this; }
  int GetType() override { return m_media_type != 0 ? 3 : 2; }
  int OnRecvData(unsigned char* data, int length) override;

  // The receive path.
  int OnProcessData(const unsigned char* data, unsigned int length);
  void SetDone() { CProcessor::SetDone(); }
  void SendBye() {}
  void SetMediaType(RTPMediaType type) { m_media_type = type; }

  int SendAppRtcpPacket(const unsigned char* data, int length, const unsigned char* name,
                        unsigned char subtype);
  // Rewrites a sender report in place (sender SSRC, NTP timestamp): 1, or 0
  // for anything else and for buffers under 16 bytes.
  int ModifySRNtpTime(unsigned char* data, unsigned int length);

  // Reports built with the source store into a 1024-byte buffer; the size.
  int ProcessSR(unsigned char* buffer, unsigned int rtpTimestamp, const _time_t& now);
  int ProcessRR(unsigned char* buffer);
  int ProcessSDES(unsigned char* buffer, unsigned int ssrc);
  int ProcessAPP(unsigned char* buffer, unsigned int ssrc, const unsigned char* data, int length,
                 const unsigned char* name, unsigned char subtype);
  int OnProcessAPP() { return 0; }

  // Milliseconds; 0 when it cannot be told (no sender report reflected).
  unsigned int GetRoundTripDelay(unsigned int lsr, unsigned int dlsr);
  // Milliseconds from one middle-32-bit NTP time to a later one.
  static unsigned int GetLastTimeDelay(unsigned int from, unsigned int to);
  static void GetCurrentNtpTime(tagNtpTime64* out);
  static int get_cname(char* buffer, int size);

  // The next RTCP interval in seconds (draws from the library's generator).
  double rtcp_interval();
  // The millisecond RTP clock of the session.
  unsigned int RtpTimestampNow(const _time_t& now) const;

  // The rest of 5 ms that do_process waits on a pool thread; tests that
  // step processors themselves set 0.
  static void SetStepPauseForTesting(int ms);

 private:
  void Schedule(unsigned int rtpTimestamp, const _time_t& now);
  void SendReport(unsigned int rtpTimestamp, const _time_t& now);
  void ReportBlocks(const unsigned char* blocks, int count, unsigned int reporter,
                    const _time_t& arrival);
  void ParseSdes(const unsigned char* p, size_t size);

  __session_data& m_session;
  _time_t m_next;         // tn
  _time_t m_previous;     // tp
  _time_t m_membership;   // last membership update
  RTPMediaType m_media_type = 0;
};
