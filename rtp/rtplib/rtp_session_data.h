// The state that an RTP session shares by reference with its RTP and RTCP
// processors, and the statistics records that cross to the caller. The
// session builds the record (every field zero, then its initial values).
#pragma once

#include <atomic>
#include <cstdint>

#include "rtp/platform/rtp_time.h"
#include "rtp/rtplib/rtp_reception_report_db.h"
#include "rtp/rtplib/rtp_src_db.h"

class CRTPProcessor;
class CRTCPProcessor;
class CRTPConfig;
class IMMRTPSessionSink;

// The session's media type: 0 or nonzero matters (video sessions pass 1).
using RTPMediaType = int32_t;

enum _rtcp_type_t : int32_t {
  RTCP_SR = 200,
  RTCP_RR = 201,
  RTCP_SDES = 202,
  RTCP_BYE = 203,
  RTCP_APP = 204,
};

// Shared by the session (the caller's thread) and its processors (the
// pool's threads): every scalar is atomic (relaxed reads and writes are
// enough; the source and report stores have their own locks).
struct __session_data {
  _source_t* local_source = nullptr;  // first field: the local SSRC
  std::atomic<uint8_t> report_started{0};  // a first report went out
  std::atomic<uint32_t> invalid_rtp{0};
  std::atomic<uint32_t> invalid_rtcp{0};
  std::atomic<int32_t> senders{0};  // heard since the last report
  std::atomic<double> avg_rtcp_size{0};  // bytes incl. 28 of UDP/IP; < 0: none seen
  std::atomic<uint8_t> we_sent{0};
  std::atomic<double> rtcp_bandwidth{0};  // bit/s
  std::atomic<double> session_bandwidth{0};  // bit/s
  std::atomic<double> second_bandwidth{0};  // bit/s; nothing reads it
  std::atomic<uint16_t> next_sequence{0};
  std::atomic<uint32_t> remote_ssrc{0};  // 0xFFFFFFFF until a valid packet
  std::atomic<uint32_t> sdes_packets{0};
  std::atomic<uint32_t> sdes_names{0};
  std::atomic<uint32_t> sdes_items{0};
  std::atomic<uint32_t> timestamp_increment{0};  // ms per sent packet; 0: from the clock
  std::atomic<uint32_t> running_timestamp{0};
  std::atomic<uint16_t> timestamp_base{0};
  _time_t creation_time;
  std::atomic<uint8_t> ready{0};
  CRTPReceptionReportDB reception_reports;
  CRTPSrcDB sources;
  CRTPProcessor* rtp_processor = nullptr;
  CRTCPProcessor* rtcp_processor = nullptr;
  IMMRTPSessionSink* sink = nullptr;
  CRTPConfig* config = nullptr;
  uint8_t mcs_mode = 0;
  uint8_t voip_mode = 0;
  RTPMediaType media_type = 0;
};

// Filled by GetRTCPStatInfo.
struct tagRTCPStatInfo {
  double loss_ratio;       // cumulative lost / packets sent
  double fraction_lost;    // the report's fraction / 256
  double delivered_rate;   // kbit/s
  double session_bandwidth;  // kbit/s
  int32_t lost_since_previous;
  int32_t cumulative_lost;   // the report's 24-bit value
  uint32_t jitter;           // the report's raw interarrival jitter
};

// Passed to OnNetStatusIndicate.
struct NetStatusInfo {
  double fraction_lost;  // 0..1
  double jitter;         // the report's raw value
  int32_t rtt_ms;        // 0 when it cannot be computed
};
