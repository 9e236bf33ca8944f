/*
 * Builds a session out of shared data, an RTP and an RTCP processor, and exposes it through C
 * exports. Outgoing media goes to the RTP processor; incoming bytes are sorted by their second
 * byte and go to one of the two. The constructor fills the shared data first, as the processors
 * read it, then offers them to the thread pools; a pool that accepts one takes over deleting it.
 * The destructor must therefore stop both before the data disappears.
 */
#include "rtp/rtplib/rtp_session.h"

#include <atomic>

#include "rtp/platform/rtp_config.h"
#include "rtp/rtplib/rtp_bytes.h"
#include "rtp/rtplib/rtp_exports.h"
#include "rtp/rtplib/rtp_session_fec.h"
#include "rtp/rtplib/rtp_source.h"
#include "rtp/rtplib/rtp_thread_pool.h"

namespace {

constexpr int kMaxTasks = 10;
constexpr int kMaxProcessorsPerTask = 50;
constexpr int kNoProcessor = 10005;

std::atomic<bool> g_manual_processing{false};

}  // namespace

void CRTPSession::SetManualProcessingForTesting(bool manual) { g_manual_processing = manual; }

CRTPSession::CRTPSession(IMMRTPSessionSink* sink, RTPMediaType mediaType, unsigned int ssrc,
                         bool mcsMode, unsigned int timestampIncrement, bool voipMode)
    : m_mcs_mode(mcsMode) {
  m_data.creation_time = _time_t::now();
  m_data.media_type = mediaType;
  m_data.sink = sink;
  m_data.config = CRTPConfig::getInstance("RtpConfig.ini");
  m_data.report_started = 0;
  m_data.avg_rtcp_size = -1.0;
  m_data.we_sent = 0;
  m_data.rtcp_bandwidth = 30000.0;
  m_data.session_bandwidth = 300000.0;
  m_data.second_bandwidth = 500000.0;
  m_data.next_sequence = static_cast<uint16_t>(CRTPSource::random32());
  m_data.remote_ssrc = 0xFFFFFFFF;
  m_data.timestamp_increment = timestampIncrement;
  m_data.timestamp_base = static_cast<uint16_t>(CRTPSource::random32());
  m_data.running_timestamp = m_data.timestamp_base;
  m_data.local_source = m_data.sources.create_source(ssrc, false, true);
  m_data.ready = 0;
  m_data.mcs_mode = mcsMode ? 1 : 0;
  m_data.voip_mode = voipMode ? 1 : 0;
  m_data.rtp_processor = new CRTPProcessor(m_data, mediaType);
  m_data.rtcp_processor = new CRTCPProcessor(m_data);
  // In MCS mode neither processor joins a pool: receiver reports then go out from the receive
  // path. VoIP mode keeps just the RTCP processor there, since no frames are buffered. A result of
  // 0 marks a processor as held by its task.
  if (!mcsMode && !g_manual_processing) {
    m_rtcp_held = _task_set_t::get_instance(kMaxTasks, kMaxProcessorsPerTask)
                      ->add_sub_task(m_data.rtcp_processor, false) == 0;
    if (!voipMode) {
      m_rtp_held = _task_set_t::get_recv_instance(kMaxTasks, kMaxProcessorsPerTask)
                       ->add_sub_task(m_data.rtp_processor, false) == 0;
    }
  }
  m_data.rtcp_processor->SetMediaType(mediaType);
}

CRTPSession::~CRTPSession() {
  CRTPProcessor* rtp = m_data.rtp_processor;
  CRTCPProcessor* rtcp = m_data.rtcp_processor;
  // The RTCP timer's pass reads the RTP processor, which the other pool
  // deletes once it is done: the RTCP side lets go first. Its done mark
  // waits for a pass in progress (both take its lock), and later passes
  // stop at the mark, so from here on nothing on that pool reads the
  // pointers.
  if (rtcp != nullptr) {
    // The BYE has to leave before the done mark, and while the sink is still set.
    rtcp->SendBye();
    rtcp->SetDone();
  }
  m_data.rtp_processor = nullptr;
  m_data.rtcp_processor = nullptr;
  if (rtp != nullptr) rtp->SetDone();
  // A held processor is deleted by its task.
  if (!m_rtp_held) delete rtp;
  if (!m_rtcp_held) delete rtcp;
  m_data.sink = nullptr;
}

int CRTPSession::SetReady() {
  m_data.ready = 1;
  return 0;
}

int CRTPSession::AddRtpHeaderForSend(unsigned char* data, unsigned int length, unsigned int,
                                     unsigned char payloadType, unsigned char* extension,
                                     unsigned int extensionLength) {
  if (m_data.rtp_processor == nullptr) return kNoProcessor;
  return m_data.rtp_processor->ProcessSendData(data, length, payloadType, extension,
                                               extensionLength, 0);
}

int CRTPSession::InputReceivedRtpData(unsigned char* data, unsigned int length,
                                      unsigned int ssrcOverride) {
  // RTCP types 200 to 204 occupy the byte where RTP has marker and payload type. RTP with the
  // marker set and payload type 72 to 76 looks the same (128 + 72 = 200), so those types cannot
  // carry marked media here.
  if (data != nullptr && length >= 2 && data[1] >= RTCP_SR && data[1] <= RTCP_APP) {
    return InputReceivedRtcpData(data, length);
  }
  if (m_data.rtp_processor == nullptr) return 0;
  m_data.rtp_processor->OnProcessRecvData(data, length, _time_t::now(), m_mcs_mode, ssrcOverride);
  return 0;
}

int CRTPSession::InputReceivedRtcpData(unsigned char* data, unsigned int length) {
  if (m_data.rtcp_processor != nullptr) m_data.rtcp_processor->OnProcessData(data, length);
  return 0;
}

int CRTPSession::ModifyReceivedSRNtpTime(unsigned char* data, unsigned int length) {
  return m_data.rtcp_processor != nullptr ? m_data.rtcp_processor->ModifySRNtpTime(data, length)
                                          : 0;
}

int CRTPSession::RemoveRtpSource(unsigned int ssrc) {
  m_data.sources.delete_source(ssrc);
  return m_data.reception_reports.remove_reporter_rr(ssrc);
}

int CRTPSession::GetRTCPStatInfo(tagRTCPStatInfo* info) {
  if (info == nullptr || m_data.local_source == nullptr) return 0;
  const uint32_t local = m_data.local_source->ssrc;
  _rtcp_rr_t report;
  uint32_t previousLost = 0;
  _time_t receipt;
  // Without a report about the local source, info is left untouched and the answer is still 0, so
  // callers should preset it.
  if (!m_data.reception_reports.get_reportee_first_rr(local, &report, &previousLost, &receipt)) {
    return 0;
  }
  _sender_info_t sent;
  m_data.sources.get_sr(local, &sent);
  const uint32_t lost = report.cumulative_lost();
  info->loss_ratio = sent.packets > 0 ? static_cast<double>(lost) / sent.packets : 0;
  info->fraction_lost = report.fraction / 256.0;
  // The product is widened to 64 bits, as octets * 8 would wrap in 32 bits from 512 MiB on.
  const double bitsPerPacket =
      sent.packets > 0 ? static_cast<double>(static_cast<uint64_t>(sent.octets) * 8 / sent.packets)
                       : 4096;
  const double elapsed = receipt - m_data.creation_time;
  // Delivered kilobits per second since creation, with 1024 bits to the kilobit: 1000 packets of
  // 4000 bits with 100 lost over 10 s give 3600000 bits, or 351.6. The test on elapsed avoids a
  // division by zero.
  info->delivered_rate =
      elapsed < 1 ? 0
                  : bitsPerPacket * (static_cast<double>(sent.packets) - lost) * 1000000 /
                        elapsed / 1024;
  info->session_bandwidth = m_data.session_bandwidth / 1024;
  // A cumulative loss can fall when duplicates arrive; the signed cast turns 5 - 9 into -4 instead
  // of a huge number.
  info->lost_since_previous = static_cast<int32_t>(lost - previousLost);
  info->cumulative_lost = static_cast<int32_t>(lost);
  info->jitter = report.jitter;
  return 0;
}

void CRTPSession::Destroy() { delete this; }

void CRTPSession::SetTimeStampTransformFactor(double factor) {
  if (m_data.rtp_processor != nullptr) m_data.rtp_processor->SetTimeStampTransformFactor(factor);
}

void CRTPSession::SetBandWidth(unsigned int first, unsigned int second) {
  double discount =
      m_data.config != nullptr ? m_data.config->getDouble("DiscountOfBandwidth", 0.8) : 0.8;
  if (discount <= 0) discount = 0.8;
  // Dividing by the discount raises the figure: 800 at 0.8 becomes 800 * 1024 / 0.8 = 1024000
  // bit/s, and RTCP gets a tenth of it, 102400.
  m_data.session_bandwidth = first * 1024.0 / discount;
  m_data.second_bandwidth = second * 1024.0 / discount;
  m_data.rtcp_bandwidth = m_data.session_bandwidth * 0.1;
}

void CRTPSession::SetRTCPSendingInterval(unsigned int packets) {
  if (m_data.rtp_processor != nullptr) m_data.rtp_processor->SetRTCPSendingInterval(packets);
}

unsigned int CRTPSession::GetRRSourceId(unsigned char* data, unsigned int length) {
  // A receiver report has 4 header bytes and the reporter's SSRC before its first block, so offset
  // 8 holds the SSRC reported on; hence the minimum of 12 bytes.
  if (data == nullptr || length < 12 || data[1] != RTCP_RR) return 0;
  return rtp_bytes::Get32(data + 8);
}

// Exports.

extern "C" {

const int JITTER_BUFFER_SIZE = 300;

// The caller owns the new session and ends it with DestroyMMRTPSession; with a null outSession
// nothing is created.
void CreateMMRTPSession(IMMRTPSessionSink* sink, RTPMediaType mediaType,
                        IMMRTPSession** outSession, unsigned int ssrc, bool mcsMode,
                        unsigned int timestampIncrement, bool voipMode, int fecKind) {
  if (outSession == nullptr) return;
  if (ssrc == 0) ssrc = CRTPSource::random32();
  if (fecKind == 1) {
    // The caller's sink is then the FEC session's kind.
    *outSession = new CRtpSessionFec(static_cast<IMmRtpSessionSinkPlc*>(sink), mediaType, ssrc,
                                     mcsMode, timestampIncrement, voipMode);
    return;
  }
  *outSession = new CRTPSession(sink, mediaType, ssrc, mcsMode, timestampIncrement, voipMode);
}

void DestroyMMRTPSession(IMMRTPSession* session) { delete session; }

void StopRTPThreadPool() {}

// No length comes in, so the caller must provide at least 12 readable bytes.
unsigned int GetRRSourceId(unsigned char* buffer) {
  return CRTPSession::GetRRSourceId(buffer, 12);
}
}
