// One RED packet: index 0 the primary block, index 1 the redundant one.
#pragma once

#include <cstdint>

constexpr int TNDAE_RED_MAX_BLOCK = 1024;

struct tagTndAERedStruct {
  uint8_t fragmentationData[2][TNDAE_RED_MAX_BLOCK];
  uint16_t fragmentationDataLength[2];  // 0: block absent
  int16_t fragmentationTimeDiff[2];     // index 0 always 0
  uint8_t pl[2];                        // payload types; 255 none
  int8_t bPrimary[2];                   // 1 primary, 0 redundant
};
