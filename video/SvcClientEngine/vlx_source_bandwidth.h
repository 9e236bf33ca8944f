// The video source channel's bandwidth arithmetic: the FEC share a
// threshold asks for, the bandwidth the channel tells its host it needs
// (the encode controller's level range grown by the FEC share, and at
// least what is being sent), and the FEC level that fills a padded link.
#pragma once

#include <cstdint>

namespace vlx_source_bandwidth {

// 0 for no FEC (-1), else 0.1 for state 0 up to 0.66 for state 7.
float FecRedundancyNeeded(int fecThresold);

struct Required {
  uint32_t minBps;
  uint32_t maxBps;
  uint32_t averageBps;  // what is sent, scaled to the needed FEC share, + 5 %
};

// levelMin/levelMax: the encode controller's range (bit/s); measured: the
// last window's FEC share; sendRate: the last window's rate (bit/s).
Required RequiredMinMax(uint32_t levelMin, uint32_t levelMax, int fecThresold, bool padding, float measured,
                        uint32_t sendRate, bool reachedMinMode);

// The FEC level (0..7, -1 for none) that brings the send rate up towards a
// padding target: none unless the rate is below 95 % of the target.
int PaddingFecLevel(uint32_t targetBps, uint32_t sendRate, float measured);

}  // namespace vlx_source_bandwidth
