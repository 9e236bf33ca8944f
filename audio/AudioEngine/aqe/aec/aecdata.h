// The frame context the echo canceller's stages share: the spectra of the
// frame, the filter bank's sizes and the detector results. The engine fills
// it at construction and keeps it current frame by frame; the adaptive
// filter bank, the noise suppressor and the limiter work on copies, the
// post filter and the shell on the engine's record. The pointers are not
// owned.
#pragma once

#include <cstdint>

struct aecdata {
  float* pMicSpec = nullptr;   // microphone spectrum (packed, nFFT floats)
  int nFFT = 0;                // N
  float* pEchoSpec = nullptr;  // echo estimate spectrum
  float* pErrSpec = nullptr;   // error spectrum
  float* pFarSpec = nullptr;   // delay-aligned far-end spectrum
  float* pTapPeak = nullptr;   // largest squared tap per adapted subband
  uint32_t nSubbands = 0;      // adapted subbands (120 at 16 kHz, 320 at 48 kHz)
  float* pSpare = nullptr;     // neither set nor read
  float* pGain = nullptr;      // post-filter gain per bin (nBins floats)
  int nBins = 0;               // N / 2
  int binOffset = 2;
  uint8_t* pSwitches = nullptr;    // the four switch bytes
  float* pNoisePerBin = nullptr;   // noise power per bin of the suppressor
  float* pMicPowSmooth = nullptr;  // smoothed microphone power per bin
  float* pErrPowSmooth = nullptr;  // smoothed error power per bin
  float nlpFactor = 1.0f;          // the post filter's factor at construction; not updated
  float gainFloorDb = 0.0f;        // gain-floor level of the previous frame, dB
  int farVad = 0;                  // far-end voice activity of the frame
  float dtdLevel = 0.0f;           // larger output of the two coherence detectors
  float dtdWeight = 0.0f;          // coherence map of dtdLevel, 0..1
  float farPowWeighted = 0.0f;     // smoothed weighted far-end power (post filter)
};
