// The pipeline's second-order high-pass (a double zero at DC, -3 dB near
// 61 Hz at 16 kHz) in transposed form: two state values carry it from one
// block to the next. Any block length, in place or not.
#pragma once

namespace aqe {

constexpr float kHighPassB0 = 0.98463833f;
constexpr float kHighPassB1 = -1.9692767f;
constexpr float kHighPassB2 = 0.98463833f;
constexpr float kHighPassA1 = -1.9691578f;
constexpr float kHighPassA2 = 0.9693956f;

inline void HighPass(float* state, const float* x, float* y, int n) {
  float s0 = state[0];
  float s1 = state[1];
  for (int k = 0; k < n; ++k) {
    const float in = x[k];
    const float out = kHighPassB0 * in + s0;
    s0 = kHighPassB1 * in - kHighPassA1 * out + s1;
    s1 = kHighPassB2 * in - kHighPassA2 * out;
    y[k] = out;
  }
  state[0] = s0;
  state[1] = s1;
}

}  // namespace aqe
