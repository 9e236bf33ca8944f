// The sample format record of the whole engine, copied by value. dwSize is
// 20 in every format the engine fills.
#pragma once

#include <cstddef>
#include <cstdint>

struct TNDWAVEFORMAT {
  uint32_t dwSize;
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
};

static_assert(sizeof(TNDWAVEFORMAT) == 20);
static_assert(offsetof(TNDWAVEFORMAT, nSamplesPerSec) == 8);
static_assert(offsetof(TNDWAVEFORMAT, wBitsPerSample) == 18);
