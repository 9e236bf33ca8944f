/*
 * Puts received RTP packets back in sequence order and gives up on missing ones after a wait that
 * follows the measured jitter. SortRTPPacket copies a packet into the wait list but delivers
 * nothing; CheckForWaitPkt, called directly or by OnTimer, hands out packets while the head is the
 * expected one or past its deadline. No lock is taken here, so calls on one object must not
 * overlap. Ticks are 32-bit milliseconds compared by signed difference, which holds across a wrap.
 */
#include "video/SvcClientEngine/rtp_recover.h"

#include "video/common/vlx_clock.h"
#include "video/common/vlx_trace.h"

namespace {
constexpr const char* kModule = "client/SvcClientEngine/rtprecover";
constexpr unsigned char kFecPayloadType = 0x6E;  // 110 and 111
}  // namespace

void StRtpInfo::update_content(unsigned long timestamp, unsigned long receiveTime, unsigned char* data,
                               unsigned long length) {
  m_dwTimestamp = static_cast<uint32_t>(timestamp);
  m_dwRecvTime = static_cast<uint32_t>(receiveTime);
  m_Payload.assign(data, data + length);
}

CRTPRecover::CRTPRecover(CRTPRecoverSink* sink, unsigned long minimumWait, unsigned long maximumWait)
    : m_pSink(sink),
      m_dwMinWait(static_cast<uint32_t>(minimumWait)),
      m_dwMaxWait(static_cast<uint32_t>(maximumWait)),
      m_dwLastStatTime(static_cast<uint32_t>(TickNowMS())) {
  // A null sink is only traced; packets then leave the list without being output.
  if (sink == nullptr) VLX_ASSERT_TRACE(kModule, "pSink");
  VLX_INFO_TRACE("CRTPRecover::CRTPRecover, factor=" << m_dFactor << ",this=" << this);
}

CRTPRecover::~CRTPRecover() {
  VLX_INFO_TRACE("CRTPRecover::~CRTPRecover, size=" << m_WaitList.size() << ",this=" << this);
}

// The cut to 32 bits makes the tick wrap after about 49.7 days.
unsigned long CRTPRecover::TickNowMS() { return static_cast<uint32_t>(vlx_tick_policy::now() / 1000); }

int CRTPRecover::IsFecRtpPacket(unsigned char* data, unsigned long length) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return 0;
  }
  if (length < 2) {
    VLX_ASSERT_TRACE(kModule, "(len >= 2)");
    return 0;
  }
  // The top bit of octet 1 is the marker and is masked off, and clearing the lowest bit lets 110
  // and 111 match together: 0xEF becomes 0x6F, then 0x6E.
  return ((data[1] & 0x7F) & ~1u) == kFecPayloadType ? 1 : 0;
}

void CRTPRecover::UpdateJitter(unsigned long now, unsigned long mediaTime) {
  if (mediaTime == 0) return;
  // The two clocks need no common start, because only the change from one transit to the next
  // counts.
  const uint32_t transit = static_cast<uint32_t>(now) - static_cast<uint32_t>(mediaTime);
  // 0 stands for no earlier packet, so the first one only sets the reference.
  if (m_dwLastTransit != 0) {
    const int32_t diff = static_cast<int32_t>(transit - m_dwLastTransit);
    const double d = diff < 0 ? -static_cast<double>(diff) : static_cast<double>(diff);
    m_dwJitter = static_cast<uint32_t>(m_dwJitter + (d - m_dwJitter) * m_dFactor);
  }
  m_dwLastTransit = transit;
}

int CRTPRecover::SortRTPPacket(unsigned long timestamp, unsigned short sequence, unsigned char* data,
                               unsigned long length, unsigned long kind, unsigned long receiveTime,
                               VlxVideoCodecType codec) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return 0;
  }
  if (length == 0) {
    VLX_ASSERT_TRACE(kModule, "(len > 0)");
    return 0;
  }
  const auto now = static_cast<uint32_t>(TickNowMS());
  const auto sendTick = static_cast<uint32_t>(timestamp / 90);
  // Runs before the FEC test, so FEC packets count for the jitter although they are not queued.
  UpdateJitter(now, sendTick);
  if (IsFecRtpPacket(data, length)) return 0;
  if (!m_bInitialised) {
    m_expectSeqNo = sequence;
    m_bInitialised = true;
    if (codec == 0) bFjardellVideo = true;
    VLX_INFO_TRACE("CRTPRecover::SortRTPPacket init, m_expectSeqNo="
                   << sequence << ", factor=" << m_dFactor << ", bFjardellVideo=" << (bFjardellVideo ? 1 : 0)
                   << ", CodecType=" << codec << ", nSendTick=" << sendTick << ", ts=" << sendTick
                   << ",this=" << this);
  }
  // The signed 16-bit difference survives the wrap: with 65535 expected, 1 is 2 ahead; with 2
  // expected, 65535 is 3 behind and too late.
  if (static_cast<int16_t>(sequence - m_expectSeqNo) < 0) {
    VLX_WARNING_TRACE("CRTPRecover::SortRTPPacket, get seq:"
                      << sequence << " too late, expect seq is:" << m_expectSeqNo << ", ts/send tick=" << sendTick
                      << ", current tick=" << now << ", diff=" << (now - sendTick) << ", jitter=" << m_dwJitter
                      << ",this=" << this);
    ++m_dwTooLate[0];
    return 0;
  }
  const auto ts = static_cast<uint32_t>(timestamp);
  for (auto it = m_WaitList.begin(); it != m_WaitList.end(); ++it) {
    StRtpInfo& held = it->m_Info;
    if (held.m_wSeq == sequence) {
      if (held.m_dwTimestamp == ts) {
        // Another part of one aggregated packet.
        VLX_WARNING_TRACE("CRTPRecover::SortRTPPacket, aggregation packet seq number is: " << sequence
                                                                                         << ",this=" << this);
        held.m_Payload.insert(held.m_Payload.end(), data, data + length);
      } else {
        VLX_WARNING_TRACE("CRTPRecover::SortRTPPacket, impossible seq number is: " << sequence
                                                                                 << ",this=" << this);
        held.update_content(timestamp, receiveTime, data, length);
      }
      return 1;
    }
    if (static_cast<int16_t>(sequence - held.m_wSeq) >= 0) continue;
    // Fills a gap: given up together with the packet after it.
    WaitPkt pkt;
    pkt.m_dwDeadline = it->m_dwDeadline;
    pkt.m_dwArrival = now;
    pkt.m_Info.m_dwTimestamp = ts;
    pkt.m_Info.m_dwRecvTime = static_cast<uint32_t>(receiveTime);
    pkt.m_Info.m_dwKind = static_cast<uint32_t>(kind);
    pkt.m_Info.m_wSeq = sequence;
    pkt.m_Info.m_Payload.assign(data, data + length);
    m_WaitList.insert(it, std::move(pkt));
    ++m_dwOutOfOrder[0];
    return 1;
  }
  WaitPkt pkt;
  pkt.m_dwArrival = now;
  pkt.m_Info.m_dwTimestamp = ts;
  pkt.m_Info.m_dwRecvTime = static_cast<uint32_t>(receiveTime);
  pkt.m_Info.m_dwKind = static_cast<uint32_t>(kind);
  pkt.m_Info.m_wSeq = sequence;
  pkt.m_Info.m_Payload.assign(data, data + length);
  // A direct successor of the tail shares its deadline, so a run of packets behind one gap is
  // released together.
  if (!m_WaitList.empty() && static_cast<uint16_t>(m_WaitList.back().m_Info.m_wSeq + 1) == sequence &&
      m_WaitList.back().m_dwDeadline != 0) {
    pkt.m_dwDeadline = m_WaitList.back().m_dwDeadline;
  } else {
    // A jitter of 20 gives 60 ms, or 70 with bFjardellVideo set, before the limits apply.
    uint32_t wait = 3 * m_dwJitter;
    if (bFjardellVideo) wait += m_dwJitter / 2;
    if (wait > m_dwMaxWait) {
      wait = m_dwMaxWait;
    } else if (wait < m_dwMinWait) {
      wait = m_dwMinWait;
    }
    pkt.m_dwDeadline = now + wait;
  }
  m_WaitList.push_back(std::move(pkt));
  return 1;
}

// Leaves m_expectSeqNo as it is: after a result of 1 the caller must set it to sequence + 1, or
// the next packet in order looks like one behind a gap. On 0 sequence may still have been written.
int CRTPRecover::GetNextDeliverPacket(unsigned short& sequence) {
  if (m_WaitList.empty()) return 0;
  const auto now = static_cast<uint32_t>(TickNowMS());
  WaitPkt& head = m_WaitList.front();
  sequence = head.m_Info.m_wSeq;
  if (head.m_Info.m_wSeq == m_expectSeqNo) {
    ++m_dwReceived[0];
  } else {
    if (static_cast<int32_t>(now - head.m_dwDeadline) < 0) return 0;  // keep waiting
    // With 10 expected and 13 at the head, 3 are counted as lost; the cast keeps this right across
    // 65535.
    m_dwLost[0] += static_cast<uint16_t>(head.m_Info.m_wSeq - m_expectSeqNo);
  }
  const uint32_t wait = now - head.m_dwArrival;
  if (static_cast<int32_t>(wait - m_dwMaxWaitTick[0]) > 0) m_dwMaxWaitTick[0] = wait;
  if (m_pSink != nullptr) {
    // The payload lives in the list entry and goes with pop_front, so the sink must copy what it
    // keeps. The packet is still at the head during this call, so a sink must not call back into
    // delivery, which would hand it out again.
    m_pSink->OnOutput(head.m_Info.m_dwKind, head.m_Info.m_dwRecvTime, head.m_Info.m_Payload.data(),
                      head.m_Info.m_Payload.size());
  }
  m_WaitList.pop_front();
  return 1;
}

// Stops at the first packet that has to wait, since nothing behind it may overtake it.
int CRTPRecover::CheckForWaitPkt() {
  unsigned short sequence = 0;
  while (GetNextDeliverPacket(sequence) != 0) m_expectSeqNo = static_cast<unsigned short>(sequence + 1);
  return 0;
}

void CRTPRecover::OnTimer() {
  CheckForWaitPkt();
  const auto now = static_cast<uint32_t>(TickNowMS());
  if (static_cast<int32_t>(now - m_dwLastStatTime) < 1000) return;
  m_dwLastStatTime = now;
  // Losses alone do not trigger the trace; a packet that came too late or a wait of 100 ms does.
  if (m_dwTooLate[0] != 0 || m_dwMaxWaitTick[0] >= 100) {
    VLX_WARNING_TRACE("CRTPRecover::OnTimer, in previous one second, lost packets: "
                      << m_dwLost[0] << ", received packets: " << m_dwReceived[0]
                      << ", max delay tick:" << m_dwMaxWaitTick[0] << "ms" << ", jitter: " << m_dwJitter
                      << ", too late packets: " << m_dwTooLate[0] << ", rtp size: " << m_WaitList.size()
                      << ",this=" << this);
  }
  // Index 1 keeps the period just ended while index 0 starts again from zero.
  for (uint32_t* counter : {m_dwTooLate, m_dwLost, m_dwReceived, m_dwOutOfOrder, m_dwMaxWaitTick}) {
    counter[1] = counter[0];
    counter[0] = 0;
  }
}

unsigned long CRTPRecover::DeadlineOf(unsigned short sequence) const {
  for (const WaitPkt& pkt : m_WaitList) {
    if (pkt.m_Info.m_wSeq == sequence) return pkt.m_dwDeadline;
  }
  return 0;
}
