/*
 * Keeps a ring of octet counters and derives a send rate from the whole ring. Count adds to the
 * bucket that m_nCurrent names, while Tick sums all buckets, then recycles the oldest as the new
 * current one. Reset gives the buckets their start times; without it the first Tick would measure
 * from time 0.
 */
#include "video/SvcClientEngine/vlx_source_traffic.h"

#include <string>

#include "video/common/vlx_trace.h"

void CVlxSourceTraffic::Reset(uint32_t nowMs) {
  for (int i = 0; i < kBuckets; ++i) {
    m_dwBytes[i].store(0);
    m_ulTrafficStartingStatTime[i] = nowMs;
  }
  m_nCurrent.store(0);
}

std::optional<uint32_t> CVlxSourceTraffic::Tick(uint32_t nowMs) {
  const int current = m_nCurrent.load();
  // Unsigned, so a clock that stepped back gives a huge age and passes the test below; the signed
  // test further down recognises it.
  const uint32_t age = nowMs - m_ulTrafficStartingStatTime[current];
  if (age < 1000) return std::nullopt;
  auto times = [this] {
    std::string s;
    for (int i = 0; i < kBuckets; ++i)
      s += ",m_ulTrafficStartingStatTime[" + std::to_string(i) + "] = " +
           std::to_string(m_ulTrafficStartingStatTime[i]);
    return s;
  };
  if (static_cast<int32_t>(age) < 0)
    VLX_WARNING_TRACE("CVlxVideoSourceChannel::OnTimer timer backward!!! ulNow = "
                      << nowMs << ",m_ulCurTrafficIndex = " << current << times());
  // Buckets are reused in ring order, so the one after the current is the oldest.
  const int next = current == kBuckets - 1 ? 0 : current + 1;
  const uint32_t span = nowMs - m_ulTrafficStartingStatTime[next];
  if (static_cast<int32_t>(span) < 0) {
    // Back before the oldest bucket began: no span to measure over (read
    // unsigned it would be a huge one, and the rate near zero). Counting
    // starts again from now.
    VLX_WARNING_TRACE("CVlxVideoSourceChannel::OnTimer timer backward past every bucket, counting again. ulNow = "
                      << nowMs << ",m_ulCurTrafficIndex = " << current << times());
    Reset(nowMs);
    return std::nullopt;
  }
  // Also keeps the divisor span / 1000 from being zero.
  if (span < 1000) {
    VLX_ERROR_TRACE("CVlxVideoSourceChannel::OnTimer timer protection(ulNow - "
                    "m_ulTrafficStartingStatTime[ulNextTrafficIndex] < 1000)!!! ulNow = "
                    << nowMs << ",m_ulCurTrafficIndex = " << current << ",ulNextTrafficIndex = " << next << times());
    return std::nullopt;
  }
  uint64_t sum = 0;
  for (const auto& b : m_dwBytes) sum += b.load();
  // The span is cut to whole seconds: 600000 octets over 4900 ms are divided by 4, giving 150000.
  const auto rate = static_cast<uint32_t>(sum / (span / 1000));
  // Emptied before it becomes current, so octets counted after the switch are not wiped.
  m_dwBytes[next].store(0);
  m_ulTrafficStartingStatTime[next] = nowMs;
  m_nCurrent.store(next);
  return rate;
}
