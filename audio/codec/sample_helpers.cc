/*
 * Conversions between 16-bit and float samples that clamp or cast value by value, plus a
 * saturating addition; they share no state.
 */
#include "audio/codec/sample_helpers.h"

#include <cmath>
#include <cstdint>

extern "C" {

int ChangeFloat2Short(const float* in, short* out, int count) {
  if (in == nullptr || out == nullptr || count <= 0) return 0;
  for (int i = count - 1; i >= 0; --i) {
    const float v = in[i];
    if (v < -32768.0f) {
      out[i] = -32768;
    } else if (v > 32767.0f) {
      out[i] = 32767;
    } else if (std::isnan(v)) {
      // NaN fails both range tests above and casting it would be undefined, so it becomes a zero
      // sample.
      out[i] = 0;
    } else {
      out[i] = static_cast<short>(v);
    }
  }
  return 1;
}

int ChangeShort2Float(const short* in, float* out, int count) {
  if (in == nullptr || out == nullptr || count < 0) return 0;
  for (int i = count - 1; i >= 0; --i) out[i] = static_cast<float>(in[i]);
  return 1;
}

int ADD_SAT16(int a, int b) {
  // Any upper half is dropped: 0x18000 counts as -32768.
  const int sum = static_cast<int16_t>(a & 0xFFFF) + static_cast<int16_t>(b & 0xFFFF);
  if (sum > 32767) return 32767;
  if (sum < -32768) return -32768;
  return sum;
}

}  // extern "C"
