/*
 * Measures a packet stream from its sequence numbers, send times and arrival times: throughput per
 * window, smoothed jitter, queuing delay against a moving reference, and loss in 1/1000. The
 * classes are fed packet by packet and keep separate state; the loss counter orders packets with
 * VlxSeqNewer(). Times are cut to 32 bits and subtracted unsigned, and the windowed measurements
 * treat a time below their stored start as a clock that went back.
 */
#include "video/common/vlx_rtp_stat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "video/common/vlx_trace.h"

namespace {
constexpr const char* kModule = "common/VlxRtpStat";
}

// Equal numbers are not newer. A smaller a is newer just when it has wrapped and lies at most 3001
// ahead: a = 5 after b = 65530 differs by 65525, so it is newer, and the reverse pair is not.
bool VlxSeqNewer(uint16_t a, uint16_t b) {
  return (a > b && a - b <= 62534) || (a < b && b - a >= 62535);
}

int32_t VlxJitterStep(int32_t jitter, int32_t d) {
  // std::abs(INT32_MIN) would overflow, so that value is held at INT32_MAX.
  const int32_t magnitude = d == INT32_MIN ? INT32_MAX : std::abs(d);
  // Moves a sixteenth of the way to the new magnitude: jitter 10 and d -40 give 10 + 30 / 16 = 11.
  // The division truncates, so a gap below 16 changes nothing.
  return static_cast<int32_t>(jitter + (int64_t{magnitude} - jitter) / 16);
}

// Returns 1 when a window has closed and the rate is new, else 0. The packet that closes a window
// is counted in it, and the next window starts empty.
int CVlxRtpThruputStat::OnTraffIn(unsigned long bytes, unsigned long now, signed char smooth, double weight) {
  const auto t = static_cast<uint32_t>(now);
  if (!m_bStarted) {
    m_bStarted = true;
    m_dwWindowStart = t;
    m_dwBytes = static_cast<uint32_t>(bytes);
    return 0;
  }
  m_dwBytes += static_cast<uint32_t>(bytes);
  if (m_dwWindowStart > t) {
    const uint32_t last = m_dwWindowStart;
    m_dwWindowStart = t;
    m_dwBytes = static_cast<uint32_t>(bytes);
    VLX_WARNING_TRACE("rtp_bit_rate_cal, now " << t << ", last " << last);
  }
  const uint32_t elapsed = t - m_dwWindowStart;
  if (elapsed < m_dwWindow || elapsed == 0) return 0;
  // Octets times 8 bits times 1000 ms: 125000 octets in 1000 ms give 1000000 bit/s. The product
  // needs 64 bits beyond 536870 octets.
  const auto measured = static_cast<uint32_t>(uint64_t{m_dwBytes} * 8000 / elapsed);
  if (smooth != 0 && m_dwRate != 0) {
    // weight is the share of the old rate: 0.75 with old 1000 and measured 2000 gives 1250. A rate
    // of 0 has no past to blend, so the measurement is taken whole.
    m_dwRate = static_cast<uint32_t>(weight * m_dwRate + (1.0 - weight) * measured);
  } else {
    m_dwRate = measured;
  }
  m_dwWindowStart = t;
  m_dwBytes = 0;
  return 1;
}

int CVlxRtpStat::InputData(unsigned short, unsigned long sendTime, unsigned long now) {
  const auto t = static_cast<uint32_t>(now);
  const auto s = static_cast<uint32_t>(sendTime);
  int32_t d = 0;
  // The arrival gap minus the send gap, so a constant clock offset cancels out: packets sent 20
  // apart and arriving 52 apart give 32.
  if (m_bStarted) d = static_cast<int32_t>((t - m_dwLastArrival) - (s - m_dwLastSend));
  m_bStarted = true;
  m_iJitter = VlxJitterStep(m_iJitter, d);
  m_dwLastArrival = t;
  m_dwLastSend = s;
  return 0;
}

// Counts one disturbed packet. The fourth clears the quiet run unless that has reached the 20
// UpdateReference() asks for; OnTickIn() forgives earlier ones after 15 quiet packets.
void CVlxDelayCal::ReSet() {
  ++m_dwNoisyRun;
  if (m_dwNoisyRun >= 4 && m_dwQuietRun <= 19) {
    m_dwNoisyRun = 0;
    m_dwQuietRun = 0;
  }
}

void CVlxDelayCal::OnTickIn(unsigned long sendTime, unsigned long now) {
  const auto t = static_cast<uint32_t>(now);
  const auto s = static_cast<uint32_t>(sendTime);
  // Includes the unknown offset between the two clocks, so it has meaning just relative to
  // m_iReference.
  const auto d = static_cast<int32_t>(t - s);
  if (!m_bStarted) {
    m_bStarted = true;
    m_iReference = m_iQuietAverage = m_iHighAverage = d;
    m_dwLatestUpdateTick = t;
    m_dwLastArrival = t;
    m_dwLastSend = s;
    return;
  }
  if (d < m_iReference) {
    // A smaller delay becomes the reference at once, while a rise must pass the tests in
    // UpdateReference().
    m_iReference = m_iQuietAverage = m_iHighAverage = d;
    m_dwLatestUpdateTick = t;
  } else {
    UpdateReference(now, 0);
  }
  // Send times that jump by years apart the arrivals would overflow the
  // 32-bit sums; they are held at the largest delay instead.
  const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
  const int32_t q = clamp(std::llabs(int64_t{d} - m_iReference));
  const int32_t e = clamp(q + 15 * int64_t{m_iQueuingDelay});
  m_iQueuingDelay = e / 16;
  const auto v = static_cast<int32_t>((t - m_dwLastArrival) - (s - m_dwLastSend));
  m_dwLastArrival = t;
  m_dwLastSend = s;
  const bool noisy = v < -19 || v > 19;
  // The same as a new average of at most 100: with average 100, a q of 115 gives e = 1615 and
  // stays here, while 116 gives 1616 / 16 = 101 and goes on to the high-delay part.
  if (e <= 1615) {
    if (noisy) {
      ReSet();
    } else {
      m_iQuietAverage = d / 4 + 3 * (m_iQuietAverage / 4);
      ++m_dwQuietRun;
      if (m_dwQuietRun >= 15) m_dwNoisyRun = 0;
    }
    return;
  }
  // High delay counts against the quiet run even when the packet spacing is steady.
  ReSet();
  if (noisy) {
    ++m_dwBurstRun;
    // Twenty unsteady packets discard a high run that is still short of the 300 needed to move the
    // reference.
    if (m_dwBurstRun >= 20 && m_dwHighRun <= 299) {
      m_dwHighRun = 0;
      m_dwBurstRun = 0;
    }
    return;
  }
  const int cls = q > 300 ? 2 : 1;
  // Crossing 300 in either direction starts a new run with this packet as its first, so one run
  // does not mix two delay levels.
  if ((m_iDelayClass == 2 && cls == 1) || (m_iDelayClass == 1 && cls == 2)) {
    m_dwBurstRun = 0;
    m_dwHighRun = 1;
  } else {
    ++m_dwHighRun;
  }
  m_iDelayClass = cls;
  m_iHighAverage = 7 * (m_iHighAverage / 8) + d / 8;
  if (m_dwHighRun >= 200) m_dwBurstRun = 0;
}

// Lets the reference rise in two ways: after 5000 ticks with 20 quiet packets it takes the quiet
// average; after 75000 with 300 high-delay packets it accepts the high average as the new normal.
void CVlxDelayCal::UpdateReference(unsigned long now, int) {
  const auto t = static_cast<uint32_t>(now);
  if (m_dwLatestUpdateTick > t) {
    VLX_ASSERT_TRACE(kModule, "(dwNow >= m_dwLatestUpdateTick)");
    return;
  }
  const uint32_t elapsed = t - m_dwLatestUpdateTick;
  if (elapsed < 5000) return;
  if (m_dwQuietRun >= 20) {
    m_iReference = m_iQuietAverage;
    m_iHighAverage = m_iQuietAverage;
    m_dwLatestUpdateTick = t;
    m_dwQuietRun = m_dwNoisyRun = 0;
  } else if (elapsed >= 75000 && m_dwHighRun >= 300) {
    m_iReference = m_iHighAverage;
    m_iQuietAverage = m_iHighAverage;
    m_dwQuietRun = m_dwNoisyRun = m_dwBurstRun = m_dwHighRun = 0;
    m_iDelayClass = 0;
    m_dwLatestUpdateTick = t;
  }
}

// m_dwMaxCycleNums is computed from m_dwInterval, which must therefore be declared first in the
// class. An interval of 1000 keeps 6 cycles.
CMmLossRateCal::CMmLossRateCal(unsigned long interval)
    : m_dwInterval(interval == 0 ? 1000 : static_cast<uint32_t>(interval)), m_dwMaxCycleNums(6000 / m_dwInterval) {}

void CMmLossRateCal::OnSeqIn(unsigned short seq, unsigned long now) {
  const auto t = static_cast<uint32_t>(now);
  m_wLastSeq = seq;
  if (!m_bStarted) {
    m_bStarted = true;
    m_wFirst = m_wHighest = m_wHighestEarly = seq;
    m_dwIntervalStart = t;
    return;
  }
  const bool newer = VlxSeqNewer(seq, m_wHighest);
  // A packet 100 or more behind the highest, or 3000 or more ahead, is taken as a restarted
  // sequence and not as loss: with highest 500, 401 is merely late and 400 starts over.
  const bool backBreak = !newer && seq != m_wHighest && static_cast<uint16_t>(m_wHighest - seq + 1) >= 101;
  const bool forwardBreak = newer && static_cast<uint16_t>(seq - m_wHighest + 1) > 3000;
  if (backBreak || forwardBreak) {
    PrintInfo(backBreak ? "seqbreak" : "sequbreak2", seq);
    m_wReceived = m_wEarly = 0;
    m_wFirst = m_wHighest = m_wHighestEarly = seq;
    m_dwIntervalStart = t;
    return;
  }
  if (m_dwIntervalStart > t) {
    m_dwIntervalStart = t;
    return;
  }
  const uint32_t elapsed = t - m_dwIntervalStart;
  // The last third of the interval, at most 500, is a grace period: for 1000 it starts above 667.
  // Newer packets there are put aside for the next cycle, so late ones of this cycle can still
  // arrive before they count as lost.
  const bool tail = elapsed > m_dwInterval - std::min<uint32_t>(m_dwInterval / 3, 500);
  if (tail) {
    if (newer) {
      ++m_wEarly;
      if (VlxSeqNewer(seq, m_wHighestEarly)) m_wHighestEarly = seq;
    } else if (VlxSeqNewer(seq, m_wFirst)) {
      ++m_wReceived;
    }
  } else {
    if (newer) m_wHighest = m_wHighestEarly = seq;
    ++m_wReceived;
  }
  if (elapsed >= m_dwInterval) {
    DoCal();
    m_dwIntervalStart = t;
  }
}

void CMmLossRateCal::DoCal() {
  if (static_cast<uint16_t>(m_wHighest + 1) == m_wFirst) {
    PrintInfo("nopacketcoming", m_wHighest);
  } else {
    UpdateLastSeqInfo(static_cast<uint16_t>(m_wHighest + 1 - m_wFirst));
    CalImpl();
  }
  // Must precede the update of m_wHighest below. With first 100, highest 149 and 150 to 152 early,
  // this cycle expects 50; the next starts at 150 with 3 received and highest 152.
  m_wFirst = static_cast<uint16_t>(m_wHighest + 1);
  m_wReceived = m_wEarly;
  m_wEarly = 0;
  if (VlxSeqNewer(m_wHighestEarly, m_wHighest)) {
    m_wHighest = m_wHighestEarly;
  } else {
    m_wHighestEarly = m_wHighest;
  }
}

void CMmLossRateCal::UpdateLastSeqInfo(unsigned short expected) {
  if (m_dwMaxCycleNums == 0) {
    VLX_ASSERT_TRACE(kModule, "(m_dwMaxCycleNums)");
    return;
  }
  while (!m_History.empty() && m_History.size() >= m_dwMaxCycleNums) m_History.pop_front();
  m_History.push_back(Record{expected, m_wReceived, m_wFirst});
}

void CMmLossRateCal::CalImpl() {
  uint16_t expected = 0;
  uint16_t received = 0;
  for (auto it = m_History.rbegin(); it != m_History.rend(); ++it) {
    expected = static_cast<uint16_t>(expected + it->expected);
    received = static_cast<uint16_t>(received + it->received);
    // Goes back from the newest cycle until 100 packets are covered, so a slow stream is judged
    // over several cycles: three of 40 expect 120, and 114 received give 6 * 1000 / 120 = 50.
    if (expected >= 100) break;
  }
  // Duplicates are counted as received and can exceed the expected number; the subtraction would
  // then go negative.
  if (expected == 0 || expected < received) {
    m_wLoss = 0;
  } else {
    m_wLoss = static_cast<uint16_t>((expected - received) * 1000u / expected);
  }
}

void CMmLossRateCal::PrintInfo(const std::string&, unsigned short) {}
void CMmLossRateCal::DumpHistory() {}
bool CMmLossRateCal::InInterval(unsigned long) { return false; }
