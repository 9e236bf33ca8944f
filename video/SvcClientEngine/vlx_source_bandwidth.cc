/*
 * Stateless arithmetic: RequiredMinMax grows a level range by the share from FecRedundancyNeeded,
 * while PaddingFecLevel picks a level from rates alone.
 */
#include "video/SvcClientEngine/vlx_source_bandwidth.h"

#include <algorithm>

namespace vlx_source_bandwidth {

float FecRedundancyNeeded(int fecThresold) {
  return fecThresold == -1 ? 0.0f : static_cast<float>(fecThresold) * 0.08f + 0.1f;
}

Required RequiredMinMax(uint32_t levelMin, uint32_t levelMax, int fecThresold, bool padding, float measured,
                        uint32_t sendRate, bool reachedMinMode) {
  const float needed = FecRedundancyNeeded(fecThresold);
  float effective = needed;
  if (!padding && measured <= needed) effective = measured;
  uint32_t minBps = levelMin;
  uint32_t maxBps = levelMax;
  if (effective > 0 && effective != 1) {
    // The share is part of the total, so 500000 at a share of 0.5 needs 1000000.
    minBps = static_cast<uint32_t>(static_cast<float>(levelMin) / (1 - effective));
    maxBps = static_cast<uint32_t>(static_cast<float>(levelMax) / (1 - effective));
  }
  auto scaled = static_cast<uint32_t>((1 - measured) * static_cast<float>(sendRate) / (1 - needed));
  // With nothing sent yet, the upper bound stands in for the rate.
  if (scaled == 0) scaled = maxBps;
  const auto average = static_cast<uint32_t>(scaled * 1.05);
  Required r{minBps, std::max(maxBps, average), average};
  if (reachedMinMode && r.minBps < average) r.minBps = average;
  return r;
}

int PaddingFecLevel(uint32_t targetBps, uint32_t sendRate, float measured) {
  if (targetBps == 0 || !(0.95 * targetBps > sendRate)) return -1;
  // The part of the target that media leaves free: 500000 sent without FEC towards 1000000 gives
  // 0.5, hence level 5.
  const double r = 1 - static_cast<double>(sendRate) * (1 - measured) / targetBps;
  if (r <= 0.05) return -1;
  return std::clamp(static_cast<int>(r * 10), 0, 7);
}

}  // namespace vlx_source_bandwidth
