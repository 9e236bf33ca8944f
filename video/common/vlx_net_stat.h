// One receiver report of a video stream, as the engine and the congestion
// controller take it.
#pragma once

#include <cstdint>

struct tagNetStat {
  int32_t loss;      // 1/1000
  int32_t rtt;       // ms; the delay
  int32_t jitter;    // ms
  int32_t recvRate;  // bit/s
};
