// Test audio for the codec library: 16-bit mono WAV files, a synthetic vowel
// sequence, rate conversion of a whole signal, and the SNR measure the codec
// tests use. Everything is made at build or test time; no media is kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/codec/tnd_ae_codec.h"

namespace audiofixture {

struct Wav {
  int sampleRate = 0;
  std::vector<int16_t> samples;
};

// The 44-byte PCM header and the samples, little-endian.
std::vector<uint8_t> WriteWav(const Wav& wav);
// 16-bit PCM, mono; chunks walked by their sizes, a data chunk that claims
// more than the file holds is cut to what is there. False on anything else.
bool ReadWav(std::span<const uint8_t> bytes, Wav& out);

bool SaveWav(const std::string& path, const Wav& wav);
bool LoadWav(const std::string& path, Wav& out);

// Five vowels, each a pulse train gliding 110 to 170 Hz through three formant
// resonators, with pauses of low noise between them. Deterministic.
Wav SynthesizeVowels(int sampleRate);

// The whole signal through the codec library's converter, in blocks that
// match the rate ratio; the converter's start-up delay is removed.
Wav Resample(const Wav& in, int outRate);

struct Snr {
  int delay = 0;           // samples the decoded signal runs late
  double global = 0;       // dB over the aligned signals
  double segmental = 0;    // mean of per-frame dB (frames with signal only)
};

// Finds the delay of decoded against reference by cross-correlation (0 to
// maxDelay samples), then measures over the overlap.
Snr MeasureSnr(std::span<const int16_t> reference, std::span<const int16_t> decoded, int maxDelay,
               int frameSamples);

// The record the engine's record channel fills for a codec: mono, 16 bits,
// complexity 5, loss 20 with FEC, VAD off, voice mode, wideband, VBR.
tagTndAEEncodePara EngineEncodePara(uint32_t rate, uint32_t intervalMs, uint32_t bitrate);

}  // namespace audiofixture
