// What the caller reports of the send path's network, passed to the record
// channel's encoder: expected loss (percent), target bit rate (bits per
// second) and the highest internal sample rate (Hz).
#pragma once

#include <cstdint>

struct TNDAE_QOS_NETWORK_PARAM {
  uint32_t ulLossRate;
  uint32_t ulBitrate;
  uint32_t ulMaxInternalSampleRate;
};
