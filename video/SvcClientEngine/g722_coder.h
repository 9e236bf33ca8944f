// The wideband speech coder at 64 kbit/s: two sub-bands from a 24-tap
// quadrature mirror filter, the lower coded with 6-bit and the upper with
// 2-bit adaptive differential PCM, one code byte per two 16 kHz samples.
// A state record is 117 words: the coder's working state, then the channel
// stride (1 mono, 2 interleaved stereo), which only its owner sets.
#pragma once

#include "platform/base/export.h"

inline constexpr int kG722StateWords = 117;
inline constexpr int kG722StrideWord = 116;

extern "C" {
// Zero state with the initial scale factors; null does nothing.
QVX_EXPORT void g722_reset_encoder(int* state);
QVX_EXPORT void g722_reset_decoder(int* state);
// sampleCount 16-bit values over all channels; one byte per two samples of
// the state's channel, at every stride-th output byte. The bytes written;
// 1 for a null state, 3 for null buffers.
QVX_EXPORT int g722_encode(short* pcm, char* out, int sampleCount, int* state);
// Every stride-th byte of byteCount, two samples each at every stride-th
// value. The final output index (2 x byteCount); 1 for a null state, 3 for
// null buffers.
QVX_EXPORT int g722_decode(const char* in, short* pcm, int unused, int byteCount, int* state);
}
