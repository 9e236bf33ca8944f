/*
 * Checks a caller's audio format and buffers for the codecs and swaps the detector or resampler
 * that a codec owns. The codec passes its own pointer by reference, so each replacement frees the
 * old object and stores the new one, or null, in the codec itself. The checks return a status code
 * and keep no state; what they change is the flag or length the caller passes in. Set-up calls use
 * the format checks, and the per-frame calls use the ready checks, which rely on the flag set-up
 * left behind.
 */
#include "audio/codec/adapter_frame.h"

#include <new>

#include "audio/codec/tandor_client_vad.h"
#include "audio/codec/tnd_ae_codec.h"
#include "audio/codec/tnd_ae_codec_trace.h"
#include "audio/codec/tnd_resample.h"

namespace adapterframe {

bool RateSupported(unsigned long rate, bool with32000) {
  switch (rate) {
    case 8000: case 12000: case 16000: case 24000: case 44100: case 48000: return true;
    case 32000: return with32000;
    default: return false;
  }
}

int ReplaceVad(ITandorClientVad*& vad, bool enabled, uint32_t level) {
  DestroyITandorClientVad(vad);
  // Cleared at once, so that the disabled path does not leave the codec holding a destroyed
  // detector.
  vad = nullptr;
  if (!enabled) return TNDAE_CODEC_OK;
  if (CreateITandorClientVad(&vad, static_cast<int>(level)) != 0) {
    vad = nullptr;
    return TNDAE_CODEC_VAD_MISSING;
  }
  return TNDAE_CODEC_OK;
}

bool ReplaceResampler(CtndResample*& resampler, unsigned long inRate, unsigned long outRate) {
  delete resampler;
  // The nothrow form gives null instead of an exception, which the return value then reports; the
  // old converter is gone either way.
  resampler = new (std::nothrow) CtndResample(static_cast<int>(inRate), static_cast<int>(outRate));
  return resampler != nullptr;
}

bool SetUpConverter(CtndResample*& resampler, bool& need, unsigned long from, unsigned long to) {
  // The flag is set even when creation then fails, so the result must be checked before the flag
  // is acted on. 8000 to 8000 needs no converter, 16000 to 8000 does.
  need = from != to;
  if (need) return ReplaceResampler(resampler, from, to);
  delete resampler;
  resampler = nullptr;
  return true;
}

int CheckEncodeInput(const char* tag, const char* codec, const void* self, bool rate_ok, const tagTndAEEncodePara& p,
                     bool& encodeInitialized) {
  if (!rate_ok) {
    encodeInitialized = false;
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, tag << codec << "::InitializeEncode, ulInputSampleRate:"
                                                   << p.ulInputSampleRate << ",this=" << self);
    return TNDAE_CODEC_REFUSED;
  }
  // Unlike a refused rate, a wrong sample width or channel count leaves encodeInitialized as it
  // was.
  if (p.ulInputBitsPerSample != 16 || p.ulInputChannelNumber != 1) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, tag << codec << "::InitializeEncode, intial error, ulInputBitsPerSample:"
                                                   << p.ulInputBitsPerSample << ", ulInputChannelNumber:"
                                                   << p.ulInputChannelNumber << ",this=" << self);
    return TNDAE_CODEC_REFUSED;
  }
  return TNDAE_CODEC_OK;
}

int CheckDecodeOutput(const char* tag, const char* codec, const void* self, bool rate_ok, const tagTndAEDecodePara& p) {
  if (rate_ok && p.ulOutputBitsPerSample == 16 && p.ulOutputChannelNumber == 1) return TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR,
                    tag << codec << "::InitializeDecode, ulOutputSampleRate:" << p.ulOutputSampleRate
                        << ", ulOutputBitsPerSample:" << p.ulOutputBitsPerSample
                        << ", ulOutputChannelNumber:" << p.ulOutputChannelNumber << ",this=" << self);
  return TNDAE_CODEC_REFUSED;
}

int CheckEncodeReady(const char* tag, const char* codec, const void* self, bool initialized, uint32_t inputRate) {
  // A zero input rate counts as not set up, even when the flag is true.
  if (initialized && inputRate != 0) return TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, tag << codec << "::EncodeFrame, m_bIsEncodeInitialized:"
                                                 << static_cast<int>(initialized) << ",this=" << self);
  return TNDAE_CODEC_ENCODE_NOT_INITIALIZED;
}

int CheckDecodeReady(const char* tag, const char* codec, const void* self, bool initialized, const unsigned char* out,
                     uint32_t outCapacity, uint32_t minCapacity, uint32_t& outLen) {
  // This case comes first and is not traced; both refusals zero outLen so the caller sees no
  // decoded bytes.
  if (!initialized) {
    outLen = 0;
    return TNDAE_CODEC_DECODE_NOT_INITIALIZED;
  }
  if (out == nullptr || outCapacity < minCapacity) {
    outLen = 0;
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR,
                      tag << codec << "::DecodeFrame, ulDstBufferLen:" << outCapacity << ",this=" << self);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  return TNDAE_CODEC_OK;
}

}  // namespace adapterframe
