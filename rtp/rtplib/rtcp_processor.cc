/*
 * Reads incoming compound RTCP into the session's source table and reception reports, and decides
 * when this side sends its own. do_process calls Schedule, which takes the waiting time from
 * rtcp_interval and has SendReport build the compound and pass it to the sink. The two directions
 * meet in shared session state: the sender count, the average packet size and the known sources,
 * fed by received packets, shape the next interval. The local source must exist before packets are
 * handled or reports are built, because its SSRC is read without a null test.
 */
#include "rtp/rtplib/rtcp_processor.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtp/platform/rtp_config.h"
#include "rtp/rtplib/rtp_bytes.h"
#include "rtp/rtplib/i_mm_rtp_session.h"
#include "rtp/rtplib/rtp_packet.h"
#include "rtp/rtplib/rtp_processor.h"
#include "rtp/rtplib/rtp_source.h"

namespace {

using rtp_bytes::Get32;
using rtp_bytes::Put32;

constexpr uint32_t kUnsetSsrc = 0xFFFFFFFF;
constexpr double kMicros = 1000000;
constexpr int kSrSize = 28;
constexpr int kRrSize = 8;
constexpr int kBlock = 24;

// The least time in milliseconds one do_process step takes; atomic because it can be changed while
// steps run.
std::atomic<int> g_step_pause_ms{5};

int ConfigInt(const CRTPConfig* config, const char* name, int fallback) {
  return config != nullptr ? config->getInt(name, fallback) : fallback;
}

double ConfigDouble(const CRTPConfig* config, const char* name, double fallback) {
  return config != nullptr ? config->getDouble(name, fallback) : fallback;
}

// t shifted by seconds.
_time_t After(_time_t t, double seconds) {
  t + seconds * kMicros;
  return t;
}

}  // namespace

void CRTCPProcessor::SetStepPauseForTesting(int ms) { g_step_pause_ms = ms; }

CRTCPProcessor::CRTCPProcessor(__session_data& session)
    : m_session(session), m_next(_time_t::now()), m_previous(m_next), m_membership(m_next) {
  // SDES type 1 is the CNAME. It is stored under the local SSRC, where ProcessSDES looks it up.
  if (session.local_source != nullptr) {
    session.sources.set_sdes(session.local_source->ssrc, 1, kCname,
                             static_cast<int>(std::strlen(kCname)));
  }
}

int CRTCPProcessor::OnRecvData(unsigned char* data, int length) {
  // A negative length must be stopped here, as the cast would turn it into a huge one.
  if (length < 0) return -1;
  return OnProcessData(data, static_cast<unsigned int>(length));
}

// Walks the compound packet by packet. Empty input is ignored without being counted, while input
// that fails the check adds to invalid_rtcp and changes no source.
int CRTCPProcessor::OnProcessData(const unsigned char* data, unsigned int length) {
  if (length == 0) return 0;
  if (data == nullptr || length > 65535 ||
      CRTCPPacket::validate(data, static_cast<int>(length)) == 0) {
    ++m_session.invalid_rtcp;
    return -1;
  }
  const _time_t arrival = _time_t::now();
  size_t pos = 0;
  bool walking = true;
  // The check above makes every packet's length field end inside the data.
  while (walking && pos + 4 <= length) {
    const unsigned char* p = data + pos;
    // The length field counts 32-bit words minus one: 6 means 28 bytes, a sender report without
    // blocks.
    const size_t size = 4 + 4 * ((static_cast<size_t>(p[2]) << 8) | p[3]);
    if (pos + size > length) break;
    const int count = p[0] & 0x1F;
    switch (p[1]) {
      case RTCP_SR: {
        // This break leaves only the switch, so a packet that is too short is skipped and the walk
        // goes on behind it.
        if (size < kSrSize) break;
        const uint32_t reporter = Get32(p + 4);
        m_session.sources.with_source(reporter, true, [&](_source_t& s, bool) {
          // The sender is counted only when its flag goes from 0 to 1, so repeated reports count
          // it once until the flag is cleared.
          if (s.reportable == 0) {
            s.reportable = 1;
            ++m_session.senders;
          }
          s.sr.ssrc = reporter;
          s.sr.ntp_sec = Get32(p + 8);
          s.sr.ntp_frac = Get32(p + 12);
          s.sr.rtp_ts = Get32(p + 16);
          s.sr.packets = Get32(p + 20);
          s.sr.octets = Get32(p + 24);
          s.sr_time = arrival;
        });
        // The header's count is capped by the room there is: a count of 31 in a 52-byte packet
        // yields (52 - 28) / 24 = 1 block.
        const int blocks = std::min<int>(count, static_cast<int>((size - kSrSize) / kBlock));
        ReportBlocks(p + kSrSize, blocks, reporter, arrival);
        break;
      }
      case RTCP_RR: {
        if (size < kRrSize) break;
        const uint32_t reporter = Get32(p + 4);
        m_session.sources.create_source(reporter, false, false);
        const int blocks = std::min<int>(count, static_cast<int>((size - kRrSize) / kBlock));
        ReportBlocks(p + kRrSize, blocks, reporter, arrival);
        break;
      }
      case RTCP_SDES:
        ParseSdes(p, size);
        break;
      case RTCP_BYE: {
        const int n = std::min<int>(count, static_cast<int>((size - 4) / 4));
        for (int i = 0; i < n; ++i) {
          // The source is only marked as leaving here, not removed.
          m_session.sources.with_source(Get32(p + 4 + 4 * i), true,
                                        [](_source_t& s, bool) { s.bye = 1; });
        }
        break;
      }
      case RTCP_APP:
        break;
      default:
        // An unknown type ends the walk, but what came before it stays applied and the size
        // average below is still updated.
        walking = false;
        break;
    }
    pos += size;
  }
  const double s = static_cast<double>(length) + 28;  // with UDP and IP headers
  // A negative average means nothing was received yet, so the first size is taken whole. Later
  // ones weigh 1/16: an average of 100 and a packet of 232 + 28 bytes give 110.
  m_session.avg_rtcp_size =
      m_session.avg_rtcp_size < 0 ? s : 0.0625 * s + 0.9375 * m_session.avg_rtcp_size;
  return 0;
}

void CRTCPProcessor::ReportBlocks(const unsigned char* blocks, int count, unsigned int reporter,
                                  const _time_t& arrival) {
  const uint32_t local = m_session.local_source->ssrc;
  for (int i = 0; i < count; ++i) {
    const _rtcp_rr_t block = _rtcp_rr_t::parse(blocks + static_cast<size_t>(i) * kBlock);
    m_session.sources.create_source(block.ssrc, false, false);
    m_session.reception_reports.insert_rr(reporter, block, arrival);
    // Outside MCS mode only blocks about our own stream reach the sink; in MCS mode blocks about
    // other sources do too.
    if ((m_session.mcs_mode != 0 || block.ssrc == local) && m_session.sink != nullptr) {
      NetStatusInfo info;
      // The fraction is in 256ths, so 64 is a loss of 0.25.
      info.fraction_lost = block.fraction / 256.0;
      info.jitter = block.jitter;
      info.rtt_ms = static_cast<int32_t>(GetRoundTripDelay(block.lsr, block.dlsr));
      m_session.sink->OnNetStatusIndicate(&info, reporter);
    }
  }
}

// Reads chunks of an SSRC, type-length-text items and a closing zero byte. Each length is tested
// before use, and a chunk that breaks off ends the parse with the items read so far kept.
void CRTCPProcessor::ParseSdes(const unsigned char* p, size_t size) {
  const int chunks = p[0] & 0x1F;
  size_t off = 4;
  for (int c = 0; c < chunks; ++c) {
    if (off + 4 > size) return;
    const uint32_t ssrc = Get32(p + off);
    off += 4;
    m_session.sources.create_source(ssrc, false, false);
    for (;;) {
      if (off >= size) return;
      const int type = p[off];
      if (type == 0) {
        ++off;
        break;
      }
      if (off + 2 > size) return;
      const size_t len = p[off + 1];
      if (off + 2 + len > size) return;  // the item would run past the packet
      m_session.sources.set_sdes(ssrc, type, reinterpret_cast<const char*>(p + off + 2),
                                 static_cast<int>(len));
      off += 2 + len;
    }
    // The next chunk starts on a word boundary. From offset 8, a 6-byte text ends at 16, its zero
    // byte at 17, and the next chunk begins at 20.
    off = (off + 3) & ~static_cast<size_t>(3);
  }
}

int CRTCPProcessor::do_process() {
  const auto start = std::chrono::steady_clock::now();
  {
    // The lock covers only the scheduling and is released before the sleep below, so other holders
    // don't wait out the pause.
    _auto_lock_t guard(m_lock);
    if (m_done != 0 || m_session.ready == 0) return 1;
    const _time_t now = _time_t::now();
    Schedule(RtpTimestampNow(now), now);
  }
  const int pause = g_step_pause_ms.load();
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  // Only the rest of the step is slept: 2 ms of work in a 5 ms step leaves 3 ms.
  if (spent < pause) _event_t::msleep(static_cast<int>(pause - spent));
  return 1;
}

unsigned int CRTCPProcessor::RtpTimestampNow(const _time_t& now) const {
  // Time differences are in microseconds and this clock ticks in milliseconds: 1.5 s after
  // creation gives timestamp_base + 1500, wrapping at 32 bits.
  const double elapsedMs = (now - m_session.creation_time) / 1000.0;
  return static_cast<unsigned int>(static_cast<long long>(elapsedMs)) + m_session.timestamp_base;
}

void CRTCPProcessor::Schedule(unsigned int rtpTimestamp, const _time_t& now) {
  const uint32_t remote = m_session.remote_ssrc;
  // With no remote source and nothing sent there is nothing to report.
  if (remote == kUnsetSsrc && m_session.we_sent == 0) return;
  // The extra one stands for this side and keeps the divisions below from dividing by zero.
  const int members = m_session.sources.get_csrc_count() + 1;
  if (now >= m_next) {
    // When the planned time comes, the interval is computed again from the current state. If that
    // yields a later time, the report is postponed to it instead of being sent.
    const _time_t t = After(m_previous, rtcp_interval() / members);
    if (now >= t) {
      SendReport(rtpTimestamp, now);
      // Set before the next rtcp_interval call, so that RtcpFirstInterval applies only up to the
      // first report.
      m_session.report_started = 1;
      m_previous = now;
      m_next = After(now, rtcp_interval() / members);
      m_session.sources.SetSender(false, &m_session.senders);
    } else {
      m_next = t;
    }
  }
  // The upkeep of sources runs at most once a second and only with a remote source known.
  if (remote != kUnsetSsrc && now - m_membership >= kMicros) {
    m_membership = now;
    const double e = m_session.rtp_processor != nullptr
                         ? now - m_session.rtp_processor->GetLastSendTime()
                         : 0;
    const double interval = rtcp_interval() * kMicros;
    // After two intervals without sent media this side counts as a receiver, and SendReport
    // switches to receiver reports. Without an RTP processor e is 0 and the flag stays.
    if (e >= 2 * interval) m_session.we_sent = 0;
    m_session.sources.Update(interval, remote, m_session.local_source->ssrc, &m_session.senders);
  }
}

// Returns seconds: the larger of a minimum and the time this side's share of the RTCP bandwidth
// needs, then varied at random. Its inputs are read anew on each call, so two calls in a row can
// differ.
double CRTCPProcessor::rtcp_interval() {
  const CRTPConfig* config = m_session.config;
  const int m = ConfigInt(config, "MinRTPCountPerRTCP", 50);
  double a = ConfigInt(config, "InitAvgPacketSize", 512);
  const double tmin = ConfigDouble(config, "MinRtcpInterval", 5);
  const double x = ConfigDouble(config, "MaxLostRate", 0.4);
  const uint32_t local = m_session.local_source->ssrc;
  _sender_info_t sent;
  // Once packets were sent, their real average size replaces the configured one.
  if (m_session.sources.get_sr(local, &sent) && sent.packets > 0) a = sent.octets / sent.packets;
  double loss = 0;
  _rtcp_rr_t report;
  if (m_session.reception_reports.get_reportee_first_rr(local, &report, nullptr, nullptr)) {
    loss = report.fraction / 256.0;
  }
  double minimum;
  if (m_session.report_started == 0) {
    minimum = ConfigDouble(config, "RtcpFirstInterval", 0.2);
  } else if (x < loss && m_session.session_bandwidth > 0) {
    // Under heavy loss the minimum is the time that m packets of a bytes take: 50 * 512 * 8 bits
    // at 204800 bits per second make 1 second.
    minimum = (m * a * 8) / m_session.session_bandwidth;
  } else {
    minimum = tmin;
  }
  // The stored share can only fall here. With a session bandwidth of 1000, a share of 100 becomes
  // 55, then 52.75, and settles near 52.6.
  m_session.rtcp_bandwidth = std::min(
      m_session.rtcp_bandwidth.load(), 0.05 * (m_session.rtcp_bandwidth + m_session.session_bandwidth));
  const double senders = m_session.senders;
  const double all = m_session.sources.get_source_count();
  double c = m_session.rtcp_bandwidth;
  double n = all;
  // When senders are at most a quarter of the sources, they split 25% of the bandwidth and the
  // receivers 75%. With 4 senders among 20 sources, a sender counts 4 rivals and a receiver 16.
  if (senders > 0 && senders <= 0.25 * all) {
    if (m_session.we_sent != 0) {
      c = 0.25 * m_session.rtcp_bandwidth;
      n = senders;
    } else {
      c = 0.75 * m_session.rtcp_bandwidth;
      n = all - senders;
    }
  }
  double t = minimum;
  // Without bandwidth the share term is unbounded: the minimum applies.
  if (c > 0) t = std::max(minimum, n * m_session.avg_rtcp_size * 8 / c);
  const double r = CRTPSource::rand();
  // The random factor runs from 0.5 for r = 0 to 1.5 for r = 2147483647, which keeps participants
  // from reporting in step. A t of 5 becomes about 2.05 to 6.16 seconds.
  return t * (r / 2147483647.0 + 0.5) / 1.21828;
}

// Starts with a sender report if media was sent recently, otherwise with a receiver report, and
// appends further receiver reports while flagged senders remain.
void CRTCPProcessor::SendReport(unsigned int rtpTimestamp, const _time_t& now) {
  unsigned char buffer[kReportBufferSize] = {};
  const uint32_t local = m_session.local_source->ssrc;
  int size;
  _rtcp_type_t type;
  if (m_session.we_sent != 0) {
    _sender_info_t sent;
    m_session.sources.get_sr(local, &sent);
    size = m_session.sources.ProcessSR(buffer, &m_session.senders, local, rtpTimestamp, now,
                                       sent.octets, sent.packets);
    type = RTCP_SR;
  } else {
    size = m_session.sources.ProcessRR(buffer, &m_session.senders, local);
    type = RTCP_RR;
    // 8 bytes are a receiver report's header and SSRC alone, without a block.
    if (size < kRrSize + 1) return;  // nothing to report
  }
  // Further receiver reports for the sources not yet reported, as many
  // blocks as keep the compound below the buffer size.
  while (m_session.senders > 0 && size < kReportBufferSize) {
    // One byte stays spare because only a size below the buffer size is handed to the sink. A room
    // of 60 bytes holds (60 - 8) / 24 = 2 blocks.
    const int room = kReportBufferSize - 1 - size;
    const int blocks = (room - kRrSize) / kBlock;
    if (blocks <= 0) break;
    const int n = m_session.sources.ProcessRR(buffer + size, &m_session.senders, local, blocks);
    if (n <= kRrSize) break;  // the count ran ahead of the flagged sources
    size += n;
  }
  if (m_session.sink != nullptr && m_session.rtcp_bandwidth > 0 && size >= 1 &&
      size < kReportBufferSize) {
    // The buffer lives on this stack frame, so the sink must use or copy the bytes before it
    // returns.
    m_session.sink->OnRtcpSendIndicate(buffer, size, type, local);
  }
}

int CRTCPProcessor::ProcessSR(unsigned char* buffer, unsigned int rtpTimestamp,
                              const _time_t& now) {
  const uint32_t local = m_session.local_source->ssrc;
  _sender_info_t sent;
  m_session.sources.get_sr(local, &sent);
  return m_session.sources.ProcessSR(buffer, &m_session.senders, local, rtpTimestamp, now,
                                     sent.octets, sent.packets);
}

int CRTCPProcessor::ProcessRR(unsigned char* buffer) {
  return m_session.sources.ProcessRR(buffer, &m_session.senders, m_session.local_source->ssrc);
}

int CRTCPProcessor::ProcessAPP(unsigned char* buffer, unsigned int ssrc, const unsigned char* data,
                               int length, const unsigned char* name, unsigned char subtype) {
  if (buffer == nullptr || data == nullptr || name == nullptr || length < 0) return 0;
  // 12 bytes of header, SSRC and name plus the data, rounded up to a word: 5 data bytes give 20,
  // with a length field of 4. The memset below supplies the zero padding.
  const int size = (length + 15) / 4 * 4;
  if (size > kReportBufferSize) return 0;
  const unsigned int words = static_cast<unsigned int>((length + 15) / 4 - 1);
  std::memset(buffer, 0, static_cast<size_t>(size));
  rtp_bytes::PutRtcpHeader(buffer, subtype & 0x1F, RTCP_APP, words, ssrc);
  // Exactly 4 bytes are read, so name needs no terminator but must not be shorter.
  std::memcpy(buffer + 8, name, 4);
  if (length > 0) std::memcpy(buffer + 12, data, static_cast<size_t>(length));
  return size;
}

int CRTCPProcessor::SendAppRtcpPacket(const unsigned char* data, int length,
                                      const unsigned char* name, unsigned char subtype) {
  if (data == nullptr || name == nullptr) return 0;
  unsigned char buffer[kReportBufferSize];
  const uint32_t local = m_session.local_source->ssrc;
  const int size = ProcessAPP(buffer, local, data, length, name, subtype);
  if (m_session.sink != nullptr && m_session.rtcp_bandwidth > 0 && size >= 1 &&
      size < kReportBufferSize) {
    m_session.sink->OnRtcpSendIndicate(buffer, size, RTCP_APP, local);
    return 1;
  }
  return 0;
}

int CRTCPProcessor::ProcessSDES(unsigned char* buffer, unsigned int ssrc) {
  if (buffer == nullptr) return 0;
  struct Item {
    int type;
    std::string text;
  };
  std::vector<Item> items;
  // Types 1 (CNAME) and 7 (NOTE) are included whenever the source has a text for them.
  for (int type : {1, 7}) {
    std::string text = m_session.sources.get_sdes(ssrc, type);
    if (!text.empty()) items.push_back({type, std::move(text)});
  }
  // Every third packet carries one more item: NAME seven times out of eight, otherwise the next of
  // the rotating five. Counting from zero, packet 24 is the first to take from the rotation, with
  // TOOL, and packet 48 takes EMAIL.
  if (++m_session.sdes_packets % 3 == 0) {
    int type;
    if (++m_session.sdes_names % 8 != 0) {
      type = 2;
    } else {
      static constexpr int kByItem[5] = {6, 3, 4, 5, 8};  // TOOL, EMAIL, PHONE, LOC, PRIV
      type = kByItem[m_session.sdes_items % 5];
      ++m_session.sdes_items;
    }
    std::string text = m_session.sources.get_sdes(ssrc, type);
    if (!text.empty()) items.push_back({type, std::move(text)});
  }
  size_t off = 8;
  Put32(buffer + 4, ssrc);
  for (const Item& item : items) {
    // The length field is one byte, so longer texts are cut at 255.
    const size_t len = std::min<size_t>(item.text.size(), 255);
    if (off + 2 + len + 1 > kReportBufferSize) break;
    buffer[off] = static_cast<unsigned char>(item.type);
    buffer[off + 1] = static_cast<unsigned char>(len);
    std::memcpy(buffer + off + 2, item.text.data(), len);
    off += 2 + len;
  }
  // At least one zero byte ends the item list, then up to the word boundary.
  const size_t end = (off + 4) & ~static_cast<size_t>(3);
  // With off at 15, end is 16 and one zero is written; with off at 16, end is 20 and four are, so
  // the terminator is present even on a word boundary.
  std::memset(buffer + off, 0, end - off);
  const unsigned int words = static_cast<unsigned int>(end / 4 - 1);
  buffer[0] = 0x81;  // one chunk
  buffer[1] = RTCP_SDES;
  buffer[2] = static_cast<unsigned char>(words >> 8);
  buffer[3] = static_cast<unsigned char>(words);
  return static_cast<int>(end);
}

int CRTCPProcessor::ModifySRNtpTime(unsigned char* data, unsigned int length) {
  // 16 bytes reach to the end of the NTP timestamp. Only a sender report at the very start is
  // changed; its RTP timestamp and counts stay.
  if (data == nullptr || length < 16 || data[1] != RTCP_SR) return 0;
  tagNtpTime64 ntp;
  GetCurrentNtpTime(&ntp);
  Put32(data + 4, m_session.local_source->ssrc);
  Put32(data + 8, ntp.seconds);
  Put32(data + 12, ntp.fraction);
  return 1;
}

void CRTCPProcessor::GetCurrentNtpTime(tagNtpTime64* out) {
  if (out == nullptr) return;
  const _time_t now = _time_t::now();
  out->seconds = now.getsecond() + kNtpOffset;
  out->fraction = now.getfraction();
}

// Both times are 16 bits of seconds and 16 bits of fraction; the result is in milliseconds. From
// 0x00010000 to 0x00028000 is 1 second plus 2147483648 / 4294000 = 500, so 1500.
unsigned int CRTCPProcessor::GetLastTimeDelay(unsigned int from, unsigned int to) {
  if (to <= from) return 0;
  // Sixteen-bit fractions scaled to 32 bits, so 4294000 units are about 1 ms.
  const int64_t fromSec = from >> 16, toSec = to >> 16;
  const int64_t fromFrac = static_cast<int64_t>(from & 0xFFFF) << 16;
  const int64_t toFrac = static_cast<int64_t>(to & 0xFFFF) << 16;
  int64_t fraction = toFrac - fromFrac;
  if (toSec == fromSec) return static_cast<unsigned int>(fraction / 4294000);
  int64_t seconds = toSec - fromSec;
  // Borrows a second: from 1.75 s to 3.25 s leaves 1 second and 499 ms after rounding down. The
  // borrowed amount is slightly less than 2^32, so the largest deficit would stay negative and is
  // set to 0.
  if (fraction < 0) {
    --seconds;
    fraction += 4294000000LL;
    if (fraction < 0) fraction = 0;
  }
  return static_cast<unsigned int>(seconds * 1000 + fraction / 4294000);
}

unsigned int CRTCPProcessor::GetRoundTripDelay(unsigned int lsr, unsigned int dlsr) {
  if (lsr == 0) return 0;  // the reporter has no sender report of ours
  const _time_t now = _time_t::now();
  const uint32_t seconds = (now.getsecond() + kNtpOffset) & 0xFFFF;
  // Microseconds times 4294 approximate a 32-bit fraction. The largest product, 999999 * 4294,
  // still fits 32 bits, and the shift keeps the upper half to match the layout of lsr.
  const uint32_t fraction = (now.getusecond() * 4294u) >> 16;
  const unsigned int delay = GetLastTimeDelay(lsr, (seconds << 16) | fraction);
  // dlsr counts 1/65536 seconds, so 32768 is 500 ms. The time the reporter held our report is
  // taken off, and a result below zero becomes 0.
  const uint64_t held = (static_cast<uint64_t>(dlsr) * 1000) >> 16;
  return delay > held ? static_cast<unsigned int>(delay - held) : 0;
}

int CRTCPProcessor::get_cname(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  char host[256] = {};
  // One byte is held back and the array starts zeroed, so the name is terminated even when it
  // fills the space.
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return 0;
  const int n = std::snprintf(buffer, static_cast<size_t>(size), "root@%s", host);
  // snprintf returns the length the full text needs, so the result is capped at what was stored.
  return n < 0 ? 0 : std::min(n, size - 1);
}
