// The video source channel's send statistics: octets and packets counted
// per window as they leave (or are dropped by the send adaptor), turned
// into rates once a window spans more than a second. A window of 10 s or
// more (the send thread stalled, or nothing left for that long) is thrown
// away instead of averaged. Written on the send thread only.
#pragma once

#include <cstdint>
#include <optional>

class CVlxSourceSendStat {
 public:
  enum class Kind { Media, Fec, Padding };

  // One window's figures; rates in kbit/s of 1024 bits.
  struct Rates {
    int32_t mediaKbps = 0;
    int32_t fecKbps = 0;
    int32_t droppedKbps = 0;
    int32_t paddingKbps = 0;
    int32_t priority0Kbps = 0;
    int32_t packetsSent = 0;
    int32_t packetsDropped = 0;
    float fecRedundancy = 0;  // FEC octets / (FEC + media octets)
  };

  // A packet set the adaptor refused.
  void CountDropped(int32_t packets, int32_t octets);

  // One packet left at now (ms) with size octets. The first packet only
  // opens the window and is not counted. Returns the window's rates when
  // this packet closed a window of 1 to 10 s that carried media or FEC.
  std::optional<Rates> CountSent(uint32_t now, int32_t size, Kind kind, bool priority0);

  uint32_t WindowStart() const { return m_dwWindowStart; }

 private:
  void ClearWindow(uint32_t now);

  int32_t m_nFecBytes = 0;
  int32_t m_nMediaBytes = 0;
  int32_t m_nDroppedBytes = 0;
  int32_t m_nPaddingBytes = 0;
  int32_t m_nPacketsSent = 0;
  int32_t m_nPacketsDropped = 0;
  int32_t m_nPriority0Bytes = 0;
  uint32_t m_dwWindowStart = 0;  // 0: no window yet
};
