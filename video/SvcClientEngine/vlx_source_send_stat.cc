/*
 * Adds up octets and packets in a window and turns them into rates when a later packet finds the
 * window old enough. No timer is involved: a window closes only inside CountSent, and ClearWindow
 * then zeroes every counter and restarts the clock.
 */
#include "video/SvcClientEngine/vlx_source_send_stat.h"

void CVlxSourceSendStat::CountDropped(int32_t packets, int32_t octets) {
  m_nPacketsDropped += packets;
  m_nDroppedBytes += octets;
}

void CVlxSourceSendStat::ClearWindow(uint32_t now) {
  *this = CVlxSourceSendStat();
  m_dwWindowStart = now;
}

std::optional<CVlxSourceSendStat::Rates> CVlxSourceSendStat::CountSent(uint32_t now, int32_t size, Kind kind,
                                                                     bool priority0) {
  switch (kind) {
    case Kind::Padding: m_nPaddingBytes += size; break;
    case Kind::Fec: m_nFecBytes += size; break;
    case Kind::Media: m_nMediaBytes += size; break;
  }
  ++m_nPacketsSent;
  if (priority0) m_nPriority0Bytes += size;

  // This also discards drops counted before the first packet.
  if (m_dwWindowStart == 0) {
    ClearWindow(now);
    return std::nullopt;
  }
  // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x400 is 1280 ms.
  const uint32_t elapsed = now - m_dwWindowStart;
  // A window with only padding stays open, which also avoids a zero divisor for fecRedundancy.
  if (elapsed <= 1000 || static_cast<int64_t>(m_nFecBytes) + m_nMediaBytes <= 0) return std::nullopt;

  std::optional<Rates> rates;
  if (elapsed < 10000) {
    // 256000 octets in 2000 ms give f = 4 and 1000 kbit/s.
    const double f = 8000.0 / elapsed;
    auto kbps = [f](int32_t octets) { return static_cast<int32_t>(octets * f / 1024); };
    Rates r;
    r.mediaKbps = kbps(m_nMediaBytes);
    r.fecKbps = kbps(m_nFecBytes);
    r.droppedKbps = kbps(m_nDroppedBytes);
    r.paddingKbps = kbps(m_nPaddingBytes);
    r.priority0Kbps = kbps(m_nPriority0Bytes);
    r.packetsSent = m_nPacketsSent;
    r.packetsDropped = m_nPacketsDropped;
    r.fecRedundancy = static_cast<float>(m_nFecBytes) / static_cast<float>(m_nFecBytes + m_nMediaBytes);
    rates = r;
  }
  ClearWindow(now);
  return rates;
}
