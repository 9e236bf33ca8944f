// Throughput of RTP traffic: counted bytes turned into bits per second
// once per window. A window closes when the interval has passed (caller
// times) or the packet threshold is reached (clock times), and on every
// GetTraffic after its start. One thread's own object; no locks.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

class QVX_EXPORT CMMPRtpThruputStat {
 public:
  void SetInterval(unsigned int intervalMs, unsigned int packetThreshold) {
    m_dwInterval = intervalMs;
    m_dwPacketThreshold = packetThreshold;
  }
  // nowMs 0 reads the utility framework's clock.
  void OnDataIn(unsigned int bytes, unsigned int nowMs);
  unsigned int GetTraffic(unsigned int nowMs);
  // Interval and threshold stay.
  void Reset();

  bool m_bStarted = false;
  std::uint32_t m_dwBytes = 0;
  std::uint32_t m_dwStartMs = 0;
  std::uint32_t m_dwInterval = 0;
  std::uint32_t m_dwPacketThreshold = 0;
  std::uint32_t m_dwPackets = 0;
  std::uint32_t m_dwRate = 0;

 private:
  // Bytes × 8000 in 64 bits, saturated to 32, so big windows do not wrap.
  unsigned int CloseWindow(std::uint32_t elapsed, std::uint32_t now);
};
