// Pieces of the adapter frame the 8000 Hz codecs and the wideband codec
// share: the caller rates they accept, and replacing the detector or a
// converter of one direction.
#pragma once

#include <cstdint>

class CtndResample;
class ITandorClientVad;
struct tagTndAEEncodePara;
struct tagTndAEDecodePara;

namespace adapterframe {

// 8000, 12000, 16000, 24000, 44100 and 48000 Hz, and 32000 Hz when asked.
bool RateSupported(unsigned long rate, bool with32000 = false);

// Frees the detector and, when enabled, creates one at the level: 0, or
// TNDAE_CODEC_VAD_MISSING (detector null) when it cannot be created.
int ReplaceVad(ITandorClientVad*& vad, bool enabled, uint32_t level);

// Frees the converter and creates one between the rates; false when that
// fails (converter null).
bool ReplaceResampler(CtndResample*& resampler, unsigned long inRate, unsigned long outRate);

// The converter of one direction: none when the rates are equal (need
// false), else a new one (need true). False when one is needed and cannot
// be created.
bool SetUpConverter(CtndResample*& resampler, bool& need, unsigned long from, unsigned long to);

// What every adapter-frame codec asks of the caller's samples: a rate its
// own CheckSampleRateSupported took (rate_ok), 16 bits, one channel. 0, or
// TNDAE_CODEC_REFUSED traced as "<tag><codec>::InitializeEncode, ..." (and
// InitializeDecode); a refused encode rate also clears encodeInitialized.
int CheckEncodeInput(const char* tag, const char* codec, const void* self, bool rate_ok, const tagTndAEEncodePara& p,
                     bool& encodeInitialized);
int CheckDecodeOutput(const char* tag, const char* codec, const void* self, bool rate_ok, const tagTndAEDecodePara& p);

// EncodeFrame's first check: encoding set up, with an input rate. 0, or
// TNDAE_CODEC_ENCODE_NOT_INITIALIZED traced.
int CheckEncodeReady(const char* tag, const char* codec, const void* self, bool initialized, uint32_t inputRate);
// DecodeFrame's first checks: decoding set up, and room for minCapacity
// bytes. 0, or TNDAE_CODEC_DECODE_NOT_INITIALIZED or TNDAE_CODEC_BAD_BUFFERS
// (traced) with outLen 0.
int CheckDecodeReady(const char* tag, const char* codec, const void* self, bool initialized, const unsigned char* out,
                     uint32_t outCapacity, uint32_t minCapacity, uint32_t& outLen);

}  // namespace adapterframe
