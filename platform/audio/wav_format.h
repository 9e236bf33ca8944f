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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Samples times their channel's gain (left and right by turns for two
// channels, else left for every one), each as FloatToPcm16 has it, into
// little-endian 16-bit PCM (two bytes a sample in out): eight at a time
// where the processor can, as the file device converts every sample of a
// play.
inline void GainedToPcm16Le(std::span<const float> in, unsigned channels, float left, float right, uint8_t* out) {
  const float gain[2] = {left, channels == 2 ? right : left};
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 g = _mm_setr_ps(gain[0], gain[1], gain[0], gain[1]);
  const __m128 lo = _mm_set1_ps(-1.0f), hi = _mm_set1_ps(1.0f), scale = _mm_set1_ps(32767.0f);
  const __m128 half = _mm_set1_ps(0.5f), minus_half = _mm_set1_ps(-0.5f);
  const auto four = [&](const float* at) {
    __m128 v = _mm_mul_ps(_mm_loadu_ps(at), g);
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN is silence
    const __m128 x = _mm_mul_ps(_mm_min_ps(_mm_max_ps(v, lo), hi), scale);
    const __m128i whole = _mm_cvttps_epi32(x);
    const __m128 fraction = _mm_sub_ps(x, _mm_cvtepi32_ps(whole));
    // The masks are -1 where true: up subtracts one, down adds it.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, half));
    const __m128i down = _mm_castps_si128(_mm_cmple_ps(fraction, minus_half));
    return _mm_add_epi32(_mm_sub_epi32(whole, up), down);
  };
  for (; i + 8 <= in.size(); i += 8) {
    // Within -32767..32767, so packing saturates nothing; stored as the
    // processor's own little-endian words.
    const __m128i words = _mm_packs_epi32(four(in.data() + i), four(in.data() + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), words);
  }
#endif
  for (; i < in.size(); ++i) {
    const auto s = static_cast<uint16_t>(FloatToPcm16(in[i] * gain[i & 1]));
    out[2 * i] = static_cast<uint8_t>(s);
    out[2 * i + 1] = static_cast<uint8_t>(s >> 8);
  }
}

}  // namespace platform::audio
