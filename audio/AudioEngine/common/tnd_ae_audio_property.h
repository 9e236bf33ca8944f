// Measurements and flags that the quality pipeline's stages write into a
// media block; all zero in a new block. dwSize is 148 when filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/AudioEngine/common/tnd_ae_types.h"

struct TNDAEAudioProperty {
  uint32_t dwSize;
  float dwEnerge;         // frame energy; -10000 in generated silence
  int8_t bZero;           // silence flag; 1 in generated silence
  float fSnr;
  int8_t bAnalysisFlag;   // the signal analysis stage's flag
  float fNoiseLevel;
  float fAnalysisLevel;   // set through the pipeline's property setter
  int8_t bVAD;
  int8_t bCapture;        // 1 capture side, 0 playback side
  TNDAE_DATA_TYPE dataType;
  int32_t nEchoPresent;
  int32_t nEchoIndicator;
  float fSpeechLevel;
  float fGainFloorDb;
  uint8_t reserved[96];
};

static_assert(sizeof(TNDAEAudioProperty) == 148);
static_assert(offsetof(TNDAEAudioProperty, fSnr) == 12);
static_assert(offsetof(TNDAEAudioProperty, bCapture) == 29);
static_assert(offsetof(TNDAEAudioProperty, dataType) == 32);
static_assert(offsetof(TNDAEAudioProperty, fGainFloorDb) == 48);
static_assert(offsetof(TNDAEAudioProperty, reserved) == 52);
