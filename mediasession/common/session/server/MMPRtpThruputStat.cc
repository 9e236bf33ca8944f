/*
 * Measures received traffic in bits per second over successive windows. OnDataIn adds packets and
 * closes a window once it is long enough: by elapsed time when the caller passes a time, otherwise
 * by packet count, with the clock read only then. GetTraffic closes the current window too, so
 * asking for the rate also restarts the count.
 */
#include "mediasession/common/h/MMPRtpThruputStat.h"

#include "outside/util/cm_time_value.h"

namespace {

std::uint32_t ClockMs() { return static_cast<std::uint32_t>(CCmTimeValue::GetTimeOfDayInMsec()); }

}  // namespace

unsigned int CMMPRtpThruputStat::CloseWindow(std::uint32_t elapsed, std::uint32_t now) {
  // Bytes times 8 bits times 1000 ms, divided by the elapsed ms: 125000 bytes in 500 ms give
  // 2000000. The product needs 64 bits from 536871 bytes on. elapsed must not be 0, which the
  // callers ensure.
  const std::uint64_t rate = std::uint64_t{m_dwBytes} * 8000 / elapsed;
  m_dwRate = rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rate);
  m_dwStartMs = now;
  m_dwBytes = 0;
  m_dwPackets = 0;
  return m_dwRate;
}

void CMMPRtpThruputStat::OnDataIn(unsigned int bytes, unsigned int nowMs) {
  if (!m_bStarted) {
    m_bStarted = true;
    m_dwPackets = 0;
    m_dwStartMs = nowMs != 0 ? nowMs : ClockMs();
  }
  m_dwBytes += bytes;
  ++m_dwPackets;
  if (nowMs != 0) {
    // Same millisecond (or a clock that went back): this packet starts a
    // new window, rather than dividing by zero.
    if (m_dwStartMs >= nowMs) {
      m_dwStartMs = nowMs;
      m_dwBytes = bytes;
      m_dwPackets = 1;
      return;
    }
    if (nowMs - m_dwStartMs < m_dwInterval) return;
    CloseWindow(nowMs - m_dwStartMs, nowMs);
    return;
  }
  if (m_dwPackets < m_dwPacketThreshold) return;
  const std::uint32_t now = ClockMs();
  if (now <= m_dwStartMs) {
    m_dwStartMs = now;
    m_dwBytes = bytes;
    m_dwPackets = 1;
    return;
  }
  CloseWindow(now - m_dwStartMs, now);
}

unsigned int CMMPRtpThruputStat::GetTraffic(unsigned int nowMs) {
  // No time has passed since the window began, so the last rate is returned and the window stays
  // open. A nowMs of 0 always ends here.
  if (m_dwStartMs >= nowMs) return m_dwRate;
  return CloseWindow(nowMs - m_dwStartMs, nowMs);
}

void CMMPRtpThruputStat::Reset() {
  m_bStarted = false;
  m_dwBytes = 0;
  m_dwStartMs = 0;
  m_dwPackets = 0;
  m_dwRate = 0;
}
