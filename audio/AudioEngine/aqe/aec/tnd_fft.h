// The echo canceller's transforms: a forward transform of real samples into
// a packed half spectrum and an inverse of a full split spectrum, with fixed
// in-place paths for 256 and 768 points (the windows at 16 and 48 kHz) and
// general power-of-two paths.
//
// Forward: X_k = sum_n x_n e^(-j 2 pi k n / N), unscaled. Inverse: x_n =
// (1/N) sum_k X_k e^(+j 2 pi k n / N); only the real part is scaled. A
// packed half spectrum is N floats: bins 0..N/2-1 as (re, im) pairs, bin
// N/2 not carried. The building blocks answer 0, or 1 for a null array or
// a size they do not take.
#pragma once

#include <array>
#include <cstdint>

// sin(2 pi k / 768); cos(2 pi k / 768) is entry k + 192. For a transform
// of M points the factor e^(-j 2 pi k / M) is read at 768 k / M.
extern const std::array<float, 768> twiddleFactor768;
// i with its four base-4 digits reversed.
extern const std::array<uint8_t, 256> reverseValue256;
// i with its seven bits reversed.
extern const std::array<uint8_t, 128> reverseSplit128;
// Entry 128 m + k is 3 k + m.
extern const std::array<uint16_t, 384> reverse384;

// x: N real samples in, packed half spectrum out; scratch: N floats.
int tndFFT(float* x, float* scratch, int N);
// re, im: the full spectrum in; re: the real signal out; im is clobbered.
int tndInvFFT(float* re, float* im, int N);

int realFFT768(float* x);
int FFT384(float* re, float* im);
int FFT256(float* re, float* im);
int FFT768(float* re, float* im);
int splitFFT128(float* re, float* im);
int FFT2(float* re, float* im, int N);
// N a power of four.
int RadixFourFFT(float* re, float* im, int N);
// N a power of two, at least 2; allocates its working arrays per call.
int splitRadixFFT(float* re, float* im, int N);
int InvFFT256(float* re, float* im);
int InvFFT768(float* re, float* im);
int InvFFT2(float* re, float* im, int N);
