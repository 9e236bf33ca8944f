// Received RTP packets for the monitor tests, laid out octet by octet: the
// fixed header, then the one-byte extension (0xBEDE, its word count, the
// elements padded with zeros to whole words), then the payload.
#pragma once

#include <cstdint>
#include <vector>

namespace vlx_monitor_testing {

inline std::vector<uint8_t> GccElement(uint16_t seq, uint32_t sendTime, uint16_t rtt) {
  return {0x27,
          static_cast<uint8_t>(seq >> 8),
          static_cast<uint8_t>(seq),
          static_cast<uint8_t>(sendTime >> 24),
          static_cast<uint8_t>(sendTime >> 16),
          static_cast<uint8_t>(sendTime >> 8),
          static_cast<uint8_t>(sendTime),
          static_cast<uint8_t>(rtt >> 8),
          static_cast<uint8_t>(rtt)};
}

inline std::vector<uint8_t> FecLevelElement(uint8_t level) { return {0x40, level}; }

// elements empty: no extension at all.
inline std::vector<uint8_t> RtpPacket(uint8_t payloadType, uint16_t seq, uint32_t timestamp, uint32_t ssrc,
                                      const std::vector<uint8_t>& elements, size_t payload = 0) {
  std::vector<uint8_t> p = {static_cast<uint8_t>(elements.empty() ? 0x80 : 0x90),
                            payloadType,
                            static_cast<uint8_t>(seq >> 8),
                            static_cast<uint8_t>(seq),
                            static_cast<uint8_t>(timestamp >> 24),
                            static_cast<uint8_t>(timestamp >> 16),
                            static_cast<uint8_t>(timestamp >> 8),
                            static_cast<uint8_t>(timestamp),
                            static_cast<uint8_t>(ssrc >> 24),
                            static_cast<uint8_t>(ssrc >> 16),
                            static_cast<uint8_t>(ssrc >> 8),
                            static_cast<uint8_t>(ssrc)};
  if (!elements.empty()) {
    const size_t words = (elements.size() + 3) / 4;
    p.insert(p.end(), {0xBE, 0xDE, static_cast<uint8_t>(words >> 8), static_cast<uint8_t>(words)});
    p.insert(p.end(), elements.begin(), elements.end());
    p.resize(p.size() + words * 4 - elements.size(), 0);
  }
  p.resize(p.size() + payload, 0xA5);
  return p;
}

inline std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace vlx_monitor_testing
