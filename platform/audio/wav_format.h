// RIFF/WAVE reading and writing. The reader takes integer PCM of 8, 16, 24
// or 32 bits and 32-bit float, plain or in the extensible form; every chunk
// size is checked against the bytes there before it is used.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"

namespace platform::audio {

struct WavData {
  StreamFormat format;
  std::vector<float> samples;  // interleaved, -1..1
};

// False (with why set) for anything that is not a WAV file we can play.
// A trailing partial frame in the data chunk is dropped.
bool ParseWav(std::span<const uint8_t> bytes, WavData& out, std::string* why = nullptr);

// The 44-byte header of a 16-bit PCM file holding data_bytes of samples.
std::vector<uint8_t> Pcm16WavHeader(const StreamFormat& format, uint32_t data_bytes);

// A RIFF file's sizes are 32-bit: a 16-bit PCM file holds at most this many
// sample bytes behind its header (its RIFF size, 36 + them, fills 32 bits).
inline constexpr uint64_t kMaxPcm16WavDataBytes = 0xFFFFFFFFull - 36;
// The longest play, in ms, whose sound a 16-bit PCM file of the format
// holds (ms of play are ms * rate / 1000 whole frames).
constexpr uint64_t Pcm16WavMaxMs(const StreamFormat& format) {
  const uint64_t frames = kMaxPcm16WavDataBytes / (uint64_t{format.channels} * 2);
  return ((frames + 1) * 1000 - 1) / format.sample_rate;
}

// Scales by 32767 and rounds, clipping outside -1..1; NaN is silence.
// Halves go away from zero, as lround has them, without its library call
// (an hour's WAV converts 345 million samples): the fraction a whole part
// leaves is exact in a float. Inline, for the writer's loop.
inline int16_t FloatToPcm16(float v) {
  if (std::isnan(v)) return 0;
  const float x = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  const int whole = static_cast<int>(x);
  const float fraction = x - static_cast<float>(whole);
  return static_cast<int16_t>(whole + (fraction >= 0.5f) - (fraction <= -0.5f));
}

}  // namespace platform::audio
