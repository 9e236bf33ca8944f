/*
 * Turns received RTP packets into receive statistics and feedback values. A packet first has its
 * GCC element fed to the estimators, whose results are cached and published. FEC packets then end
 * in byte counters, while the others go on to the trace window, the sequence and jitter counters
 * and, last, the manager. GetReportInfo and GetGCCFBInfo read what those steps left and restart
 * their counters, so a second caller would cut short the interval of the first. The packet path
 * and the getters hold the optional lock for their whole body, callbacks included.
 */
#include "video/rtpmonitor/vlx_rtp_monitor.h"

#include <cstring>

#include "video/common/rtp_extend.h"
#include "video/common/vlx_app_message.h"
#include "video/common/vlx_clock.h"
#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"
#include "video/rtp/vlx_rtp_packet.h"

namespace {

constexpr const char* kModule = "common/VlxRtpMonitor";

constexpr unsigned char kGccId = 2;
constexpr unsigned char kFecForFecId = 4;
constexpr uint32_t kStatWindowMs = 5000;
// Farther below the highest sequence than this, a packet starts a new cycle.
constexpr uint32_t kWrapDistance = 3001;
// Ninety RTP ticks make a millisecond, as on a 90 kHz video clock.
constexpr uint32_t kRtpClockPerMs = 90;

// Holds the manager's lock, when the monitor has one, for a scope.
class OptionalLock {
 public:
  explicit OptionalLock(CVlxMutex* lock) : m_lock(lock) {
    // A failed Lock clears the pointer, so that the destructor does not release a lock this scope
    // never got.
    if (m_lock != nullptr && m_lock->Lock() != VLX_S_OK) m_lock = nullptr;
  }
  ~OptionalLock() {
    if (m_lock != nullptr) m_lock->UnLock();
  }
  OptionalLock(const OptionalLock&) = delete;
  OptionalLock& operator=(const OptionalLock&) = delete;

 private:
  CVlxMutex* m_lock;
};

uint32_t Percent(uint32_t part, uint32_t whole) {
  // The product is taken in 64 bits because a part of 42949673 or more, times 100, no longer fits
  // in 32. An empty window gives 0 instead of a division by zero.
  return whole == 0 ? 0 : static_cast<uint32_t>(uint64_t{part} * 100 / whole);
}

// A received element is read only at its own size; a shorter one counts as
// missing, so no field is read from the octets after it.
bool FindElement(unsigned char* data, int len, unsigned char id, int size, unsigned char*& element,
                 int& element_len) {
  if (!CVlxRtpPacket::get_onebyte_extension_element(data, len, id, element, element_len)) return false;
  // An absent element still returns true, with a null pointer or no length, so callers must test
  // both. False means that the lookup failed or the element is too short.
  return element == nullptr || element_len <= 0 || element_len >= size;
}

}  // namespace

// Loss 150 with delay 600 gives 1, because the loss rules return before the delay is looked at;
// loss 50 with the same delay gives 2.
int VlxCongestStatus(int loss, int delay) {
  if (loss > 200) return 2;
  if (loss > 100) return 1;
  if (delay > 500) return 2;
  if (delay > 150) return 1;
  return 0;
}

CVlxRtpMonitor::CVlxRtpMonitor(unsigned int ssrc, IVlxRtpMonitorSink* sink, IVlxRtpMonitorManager* manager)
    : m_dwSsrc(ssrc), m_pSink(sink), m_pManager(manager) {}

int CVlxRtpMonitor::InputReceivedRtpData(unsigned char* data, int len, unsigned long now) {
  // Held through the manager's callback at the end, which may call back into this monitor; the
  // shared lock has to be recursive for that.
  OptionalLock lock(m_pLock);
  if (m_pManager == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(m_pManager)");
    return VLX_E_POINTER;
  }
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return VLX_E_INVALIDARG;
  }
  if (len <= 0) {
    VLX_ASSERT_TRACE(kModule, "(len > 0)");
    return VLX_E_INVALIDARG;
  }
  // The header is read below: a shorter packet is no RTP packet.
  if (len < CVlxRtpPacket::kFixedHeader) {
    VLX_ASSERT_TRACE(kModule, "(len >= 12)");
    return VLX_E_INVALIDARG;
  }
  // Times are kept in 32 bits and compared by unsigned subtraction, so an interval stays right
  // when the counter wraps.
  const auto t = static_cast<uint32_t>(now);

  // Runs before the FEC test, so FEC packets with a GCC element feed the estimators too. A failure
  // is traced and the packet still counts below.
  if (ProcessGCC(data, len, now) < 0) VLX_ASSERT_TRACE(kModule, "lret >= 0");

  m_dwWindowBytes += static_cast<uint32_t>(len);
  ++m_dwWindowPackets;

  // Payload types 110 and 111 are FEC; they take no part in the RTP
  // statistics.
  if ((data[1] & 0x7E) == 0x6E) {
    // The mask drops the marker bit and the lowest payload type bit: 0x6E, 0x6F and, with the
    // marker set, 0xEF all give 0x6E.
    m_dwWindowFecBytes += static_cast<uint32_t>(len);
    unsigned char* element = nullptr;
    int element_len = 0;
    if (!FindElement(data, len, kFecForFecId, CRtpOneByteHeaderExtend_FECForFEC::kSize, element, element_len) ||
        element == nullptr || element_len <= 0)
      return -2;
    const unsigned level = CRtpOneByteHeaderExtend_FECForFEC::GetFeclevel(element);
    // The level comes from the packet and indexes an array of eight, so it is checked first.
    if (level <= 7) {
      m_dwFecBytes[level] += static_cast<uint32_t>(len);
    } else {
      VLX_WARNING_TRACE("uncorrect fec level " << level);
    }
    return -2;
  }

  // FEC packets have returned by now, so a window is closed by a media packet, whose own bytes are
  // already in it.
  TraceWindow(t);
  // Must come before CountJitter, which tells the first packet by the m_dwReceived counted here.
  CountSequence(CVlxRtpPacket::get_sequence_number(data));
  CountJitter(CVlxRtpPacket::get_timestamp(data), t);
  return m_pManager->InputReceivedRtpData(this, data, len, now);
}

// Checks the element, feeds the four estimators, then copies their results into the m_*Pub*
// fields. Those copies, not the estimators, are what the trace, the congestion status and the
// feedback read. On an early return they keep the values of the last good packet.
int CVlxRtpMonitor::ProcessGCC(unsigned char* data, int len, unsigned long now) {
  if (data == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(data)");
    return VLX_E_POINTER;
  }
  if (len <= 0) {
    VLX_ASSERT_TRACE(kModule, "(len>0)");
    return VLX_E_INVALIDARG;
  }
  if (CVlxRtpPacket::get_extension(CVlxRtpPacket::kOneByteProfile, data, len) == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(extdata)");
    return 1;
  }
  unsigned char* gcc = nullptr;
  int gcclen = 0;
  if (!FindElement(data, len, kGccId, CRtpOneByteHeaderExtend_GCC::kSize, gcc, gcclen)) {
    VLX_ASSERT_TRACE(kModule, "(true == ret)");
    return VLX_E_FAIL;
  }
  if (gcc == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(gccbuf)");
    return VLX_E_POINTER;
  }
  if (gcclen <= 0) {
    VLX_ASSERT_TRACE(kModule, "(gcclen>0)");
    return VLX_E_POINTER;
  }

  const unsigned short seq = CRtpOneByteHeaderExtend_GCC::GetSequence(gcc);
  const uint32_t sendTime = CRtpOneByteHeaderExtend_GCC::GetTimestamp(gcc);
  m_dwGccTimestamp = sendTime;
  // Stamped from the tick clock and not from now, because GetGCCFBInfo subtracts it from a time on
  // that clock.
  m_dwGccArrival = static_cast<uint32_t>(vlx_tick_policy::now() / 1000);
  ++m_dwGccPackets;
  m_dwGccRtt = CRtpOneByteHeaderExtend_GCC::GetRTT(gcc);

  m_Thruput.OnTraffIn(static_cast<unsigned long>(len), now, 1, 0.4);
  m_SendJitter.InputData(seq, sendTime, now);
  m_Delay.OnTickIn(sendTime, now);
  m_Loss.OnSeqIn(seq, now);

  m_iPubJitter = m_SendJitter.m_iJitter;
  // Widening through signed long keeps the sign: a negative value can be cast back to signed long
  // by the notifier.
  Publish(1, static_cast<unsigned long>(static_cast<long>(m_iPubJitter)));
  m_iPubDelay = m_Delay.m_iQueuingDelay;
  Publish(2, static_cast<unsigned long>(static_cast<long>(m_iPubDelay)));
  m_dwPubRate = m_Thruput.m_dwRate >> 10;
  Publish(0, m_dwPubRate);
  m_wPubLoss = m_Loss.m_wLoss;
  // A whole loss (1000) would make 256, which wraps to 0 in the octet.
  const auto fraction = static_cast<uint32_t>(static_cast<float>(m_wPubLoss) / 1000.0f * 256.0f);
  // A loss of 250 gives 64, a quarter of 256.
  m_ucPubFraction = static_cast<uint8_t>(fraction > 255 ? 255 : fraction);
  Publish(3, m_wPubLoss);
  return 0;
}

void CVlxRtpMonitor::Publish(unsigned long type, unsigned long value) {
  if (m_pNotifier != nullptr) m_pNotifier->OnParameterChanged(type, value);
}

void CVlxRtpMonitor::TraceWindow(uint32_t now) {
  // Zero stands for a window not yet started; the first media packet opens it.
  if (m_dwWindowStart == 0) m_dwWindowStart = now;
  const uint32_t elapsed = now - m_dwWindowStart;
  if (elapsed <= kStatWindowMs) return;
  // Past the return above, elapsed is over 5000, so the divisor is at least 5. Seconds are whole:
  // 600 packets in 5400 ms give 600 / 5 = 120.
  VLX_INFO_TRACE("Recv Stat: Channel " << m_dwSsrc << ", packet_rate=" << m_dwWindowPackets / (elapsed / 1000)
                                       << "packets/second" << ", bit_rate=" << m_dwPubRate << "kbps"
                                       << ", rtt=" << m_dwGccRtt << ", loss_rate=" << m_wPubLoss
                                       << ", total_fec=" << Percent(m_dwWindowFecBytes, m_dwWindowBytes) << "%, "
                                       << "fec0=" << Percent(m_dwFecBytes[0], m_dwWindowBytes) << "%, "
                                       << "fec1=" << Percent(m_dwFecBytes[1], m_dwWindowBytes) << "%, "
                                       << "fec2=" << Percent(m_dwFecBytes[2], m_dwWindowBytes) << "%, "
                                       << "fec3=" << Percent(m_dwFecBytes[3], m_dwWindowBytes) << "%, "
                                       << "fec4=" << Percent(m_dwFecBytes[4], m_dwWindowBytes) << "%, "
                                       << "fec5=" << Percent(m_dwFecBytes[5], m_dwWindowBytes) << "%, "
                                       << "fec6=" << Percent(m_dwFecBytes[6], m_dwWindowBytes) << "%.");
  m_dwWindowBytes = 0;
  m_dwWindowPackets = 0;
  m_dwWindowFecBytes = 0;
  for (int k = 0; k <= 6; ++k) m_dwFecBytes[k] = 0;
  m_dwWindowStart = now;
}

void CVlxRtpMonitor::CountSequence(unsigned short seq) {
  // The first packet sets the base from which the expected count runs.
  if (m_dwReceived == 0) m_dwBaseSeq = seq;
  if (m_wHighestSeq < seq) {
    m_wHighestSeq = seq;
  } else if (static_cast<uint32_t>(m_wHighestSeq - seq) >= kWrapDistance) {
    // After 65535, sequence 0 lies 65535 below the highest and opens a cycle. A late 498 after 500
    // lies 2 below: it is counted as received and moves nothing.
    m_wHighestSeq = seq;
    m_dwCycles += 65536;
  }
  ++m_dwReceived;
  ++m_dwReceivedSinceReport;
  // With base 65534 and highest 1 after one cycle, this is 65536 + 1 + 1 - 65534 = 4: packets
  // 65534, 65535, 0 and 1.
  m_dwExpected = m_dwCycles + m_wHighestSeq + 1 - m_dwBaseSeq;
  const uint32_t intervalExpected = m_dwExpected - m_dwExpectedAtLastReport;
  const uint32_t intervalReceived = m_dwReceivedSinceReport;
  // Duplicates can bring the received count up to or past the expected one; without this test the
  // subtraction below would wrap.
  if (intervalExpected == 0 || intervalReceived >= intervalExpected) {
    m_dwFractionLost = 0;
  } else {
    // In 1/256: 100 expected and 90 received give 10 * 256 / 100 = 25.
    m_dwFractionLost = static_cast<uint32_t>(uint64_t{intervalExpected - intervalReceived} * 256 / intervalExpected);
  }
}

void CVlxRtpMonitor::CountJitter(uint32_t timestamp, uint32_t now) {
  const uint32_t timestampMs = timestamp / kRtpClockPerMs;
  int32_t d = 0;
  // Change in transit time between two packets: arrivals 40 ms apart with timestamps 33 ms apart
  // give 7. The first packet has no predecessor and enters as 0.
  if (m_dwReceived > 1) d = static_cast<int32_t>((now - m_dwPrevArrival) - (timestampMs - m_dwPrevTimestampMs));
  m_iJitter = VlxJitterStep(m_iJitter, d);
  m_dwPrevArrival = now;
  m_dwPrevTimestampMs = timestampMs;
}

int CVlxRtpMonitor::InputReceivedRtcpData(unsigned char* data, int len) {
  if (data == nullptr || len <= 0) return -1;
  return 0;
}

int CVlxRtpMonitor::GetReportInfo(_ReportBlock& block) {
  OptionalLock lock(m_pLock);
  if (m_dwReceivedSinceReport == 0) return 1;
  block.ssrc = m_dwSsrc;
  // Received can exceed expected when packets are duplicated; the difference then wraps, and its
  // low 24 bits are kept.
  const uint32_t cumulative = (m_dwExpected - m_dwReceived) & 0x00FFFFFFu;
  block.lost = (cumulative << 8) | (m_dwFractionLost & 0xFF);
  block.highestSeq = m_dwCycles + m_wHighestSeq;
  block.jitter = static_cast<uint32_t>(m_iJitter);
  block.lastSr = 0;
  block.delaySinceLastSr = 0;
  // Both lines start the next interval together: CountSequence compares packets expected since
  // this mark with packets received since this reset.
  m_dwExpectedAtLastReport = m_dwExpected;
  m_dwReceivedSinceReport = 0;
  if (m_dwWindowBytes != 0) {
    VLX_INFO_TRACE("FEC: ssrc=" << m_dwSsrc << ", total_received=" << m_dwWindowBytes
                                << ", total_fec=" << m_dwWindowFecBytes
                                << ", fec_redun=" << Percent(m_dwWindowFecBytes, m_dwWindowBytes));
    m_dwWindowBytes = 0;
    m_dwWindowFecBytes = 0;
  }
  return 0;
}

int CVlxRtpMonitor::GetGCCFBInfo(unsigned long& ssrc, unsigned char* fci, int& fciLen, unsigned long now) {
  OptionalLock lock(m_pLock);
  if (fci == nullptr) return VLX_E_POINTER;
  CVlxFBMsgGCC msg;
  msg.uiEchoSendTime = m_dwGccTimestamp;
  // Milliseconds the latest GCC packet has waited here, so now must be on the tick clock.
  msg.uiHoldTime = static_cast<uint32_t>(now) - m_dwGccArrival;
  msg.uiDelay = static_cast<uint32_t>(m_iPubDelay);
  msg.uiRecvRate = m_dwPubRate;
  msg.ucFractionLost = m_ucPubFraction;
  unsigned char* out = nullptr;
  unsigned long len = 0;
  const int rv = msg.Encode(out, len);
  if (rv != VLX_S_OK) return rv;
  // fciLen is output only: fci must already have room for the encoded message.
  std::memcpy(fci, out, len);
  fciLen = static_cast<int>(len);
  ssrc = m_dwSsrc;
  // Reached after a successful encode, so a failed one leaves the count standing.
  m_dwGccPackets = 0;
  return VLX_S_OK;
}

int CVlxRtpMonitor::GetCongestStatus() {
  OptionalLock lock(m_pLock);
  return VlxCongestStatus(m_wPubLoss, m_iPubDelay);
}

int CVlxRtpMonitor::GetPacketNumSincLastReport() {
  OptionalLock lock(m_pLock);
  // Counts packets that carried a usable GCC element, FEC ones included, since the last feedback;
  // it is unrelated to GetReportInfo's interval.
  return static_cast<int>(m_dwGccPackets);
}

int CVlxRtpMonitor::GetSmoothedJitter() {
  OptionalLock lock(m_pLock);
  return m_iJitter;
}

int CVlxRtpMonitor::SetNotifier(IVlxRtpMonitorNotifier* notifier) {
  OptionalLock lock(m_pLock);
  // The pointer is not owned and is called from the packet path; null stops publishing.
  m_pNotifier = notifier;
  return VLX_S_OK;
}

// Writes out on success alone. The new monitor has no lock until SetLock is called, and it is
// released with VlxDestroyRtpMonitor.
int VlxCreateRtpMonitor(unsigned int ssrc, IVlxRtpMonitorSink* sink, IVlxRtpMonitor** out,
                        IVlxRtpMonitorManager* manager) {
  if (sink == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pSink)");
    return VLX_E_INVALIDARG;
  }
  if (out == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(ppMonitor)");
    return VLX_E_INVALIDARG;
  }
  if (manager == nullptr) {
    VLX_ASSERT_TRACE(kModule, "(pManager)");
    return VLX_E_INVALIDARG;
  }
  *out = new CVlxRtpMonitor(ssrc, sink, manager);
  return VLX_S_OK;
}

int VlxDestroyRtpMonitor(IVlxRtpMonitor* monitor) {
  // Deletes through the interface's virtual destructor; null is harmless. The manager is not told.
  delete monitor;
  return VLX_S_OK;
}
