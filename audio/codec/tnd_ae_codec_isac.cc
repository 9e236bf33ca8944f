/*
 * Encodes and decodes speech through one codec library instance, converting between the caller's
 * sample rate and the codec's on both sides. On the way in, PCM is copied, converted when needed,
 * optionally judged by a voice detector and then fed to the library in 10 ms blocks. On the way
 * out, an ordinary packet and a redundant one take the same path: decode into m_decoded, then
 * Deliver. Encoding and decoding share the library instance but have separate initialised flags,
 * and each direction refuses frames until its own initialisation has succeeded.
 */
#include "audio/codec/tnd_ae_codec_isac.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/codec/adapter_frame.h"
#include "audio/codec/isac/isac_standin.h"
#include "audio/codec/tandor_client_vad.h"
#include "audio/codec/tnd_ae_codec_trace.h"
#include "audio/codec/tnd_resample.h"

namespace {

constexpr char kTag[] = "[iSAC]:";
// The voice detector is given 8000 Hz samples: either the caller's own PCM, when it already has
// that rate, or a converted copy.
constexpr uint32_t kVadRate = 8000;

}  // namespace

// Initialisers run in the order the members are declared, so m_ulDecoderRate must stay declared
// before m_ulCodingRate, which copies it. The frame size is 30 ms at the decoder rate: 960 samples
// at 32000 Hz, 480 at 16000 Hz.
CTndAeCodeciSAC::CTndAeCodeciSAC(ISAC_BANDWIDTHMODE bandwidth)
    : m_bandwidth(bandwidth),
      m_ulDecoderRate(bandwidth == ISAC_SUPER_WIDEBAND ? 32000 : 16000),
      m_ulDecodeFrameSize(bandwidth == ISAC_SUPER_WIDEBAND ? 960 : 480),
      m_ulCodingRate(m_ulDecoderRate) {
  // A constructor has no result to return, so a failed creation is remembered as a null pointer,
  // which both initialisers and EncodeFrame test before they use the library.
  if (WebRtcIsac_Create(&m_pISACStruct) != 0) m_pISACStruct = nullptr;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciSAC::CTndAeCodeciSAC, bandwidth:"
                                                 << static_cast<int>(bandwidth) << ",this=" << this);
}

CTndAeCodeciSAC::~CTndAeCodeciSAC() {
  DestroyITandorClientVad(m_pVadInstance);
  delete m_pEncodeResample;
  delete m_pDecodeResample;
  delete m_pVadResample;
  WebRtcIsac_Free(m_pISACStruct);
}

int CTndAeCodeciSAC::CheckSampleRateSupported(unsigned long rate) {
  if (adapterframe::RateSupported(rate, true)) return TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciSAC::CheckSampleRateSupported, rate:" << rate
                                                 << " isn't supported,this=" << this);
  return TNDAE_CODEC_REFUSED;
}

// Checks come first, then the converter, the frame size, the detector and finally the library
// encoder. The initialised flag is set only when the last of these steps has succeeded.
int CTndAeCodeciSAC::InitializeEncode(tagTndAEEncodePara p) {
  if (m_pISACStruct == nullptr) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::InitializeEncode, m_pISACStruct is null,this="
                                                    << this);
    return TNDAE_CODEC_REFUSED;
  }
  if (adapterframe::CheckEncodeInput(kTag, "CTndAeCodeciSAC", this,
                                     CheckSampleRateSupported(p.ulInputSampleRate) == TNDAE_CODEC_OK, p,
                                     m_bIsEncodeInitialized) != TNDAE_CODEC_OK) {
    return TNDAE_CODEC_REFUSED;
  }
  // Coding at 32000 Hz passes here with any interval, coding at 16000 Hz only with 30 or 60 ms,
  // and another coding rate is refused. So 16000 Hz with 20 ms fails, while 32000 Hz with 20 ms
  // goes on.
  const bool wideOk = p.ulmaxInternalSampleRate == 16000 &&
                      (p.ulEncodeFrameInterval == 30 || p.ulEncodeFrameInterval == 60);
  if (p.ulmaxInternalSampleRate != 32000 && !wideOk) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::InitializeEncode, doesn't support "
                                                    << p.ulEncodeFrameInterval << "ms in wide band mode!,this="
                                                    << this);
    return TNDAE_CODEC_REFUSED;
  }
  // The format is pinned to mono 16-bit because EncodeFrame takes two bytes as one sample
  // throughout.
  m_encodePara = p;
  m_encodePara.ulInputChannelNumber = 1;
  m_encodePara.ulInputBitsPerSample = 16;
  m_ulCodingRate = p.ulmaxInternalSampleRate;

  if (!adapterframe::SetUpConverter(m_pEncodeResample, m_bEncodeNeedResample, p.ulInputSampleRate,
                                    m_ulCodingRate)) {
    return TNDAE_CODEC_ENCODE_RESAMPLER_MISSING;
  }
  // Rate times milliseconds, in 64 bits so that a huge interval can't wrap past the test. At 32000
  // Hz, 60 ms gives 1920000 and passes as 1920 samples, exactly kWorkSamples; 61 ms gives 1952000
  // and is refused.
  const uint64_t perFrame = static_cast<uint64_t>(m_ulCodingRate) * p.ulEncodeFrameInterval;
  if (perFrame >= 1921000) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::InitializeEncode, intial parameter failed,this="
                                                    << this);
    return TNDAE_CODEC_REFUSED;
  }
  // Only a starting value: EncodeFrame replaces the sample count with what each call really holds.
  m_ulEncodingSampleNum = static_cast<uint32_t>(perFrame / 1000);
  m_ulEncodingSampleLen = m_ulEncodingSampleNum * 2;

  if (p.bVadEnabled != 0) {
    m_bEncodeVadEnabled = true;
    // A missing detector is only traced here and initialisation carries on. EncodeFrame reports it
    // later with its own error code, because m_bEncodeVadEnabled stays set.
    if (adapterframe::ReplaceVad(m_pVadInstance, true, p.ulVadLevel) != TNDAE_CODEC_OK) {
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::InitializeEncode, no detector,this=" << this);
    }
    // With 8000 Hz input the detector reads the caller's samples directly and needs no converter.
    // Otherwise it gets the signal at the coding rate, brought down to 8000 Hz, so this converter
    // starts from m_ulCodingRate and not from the input rate.
    m_bVadOnInput = p.ulInputSampleRate == kVadRate;
    if (m_bVadOnInput) {
      delete m_pVadResample;
      m_pVadResample = nullptr;
      m_bVadNeedResample = false;
    } else {
      adapterframe::ReplaceResampler(m_pVadResample, m_ulCodingRate, kVadRate);
      m_bVadNeedResample = true;
    }
  } else {
    m_bEncodeVadEnabled = false;
    adapterframe::ReplaceVad(m_pVadInstance, false, 0);
  }
  // The library takes its rates in kHz, and the rate has to be set before the encoder is
  // initialised.
  const uint16_t khz = m_ulCodingRate == 32000 ? 32 : 16;
  if (WebRtcIsac_EncSampRate(m_pISACStruct) != khz) WebRtcIsac_SetEncSampRate(m_pISACStruct, khz);
  // The bitrate counts here only as zero or not zero, which picks the coding mode. A limit in bits
  // per second goes through SetMaxEncodeBitrate.
  const int16_t init = WebRtcIsac_EncoderInit(m_pISACStruct, p.ulEncodeBitrate != 0 ? 1 : 0);
  if (init != 0) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::InitializeEncode, WebRtcIsac_EncoderInit error:"
                                                    << init << ",this=" << this);
    return TNDAE_CODEC_REFUSED;
  }
  WebRtcIsac_SetMaxPayloadSize(m_pISACStruct, 150);
  m_bIsEncodeInitialized = true;
  return TNDAE_CODEC_OK;
}

int CTndAeCodeciSAC::InitializeDecode(tagTndAEDecodePara p) {
  if (m_pISACStruct == nullptr) return TNDAE_CODEC_REFUSED;
  // Cleared before the checks, so a failed call leaves decoding switched off even if an earlier
  // one had succeeded.
  m_bIsDecodeInitialized = false;
  if (adapterframe::CheckDecodeOutput(kTag, "CTndAeCodeciSAC", this,
                                      CheckSampleRateSupported(p.ulOutputSampleRate) == TNDAE_CODEC_OK,
                                      p) != TNDAE_CODEC_OK) {
    return TNDAE_CODEC_REFUSED;
  }
  m_decodePara = p;
  // The library decodes at m_ulDecoderRate, fixed by the bandwidth mode, and Deliver converts to
  // the caller's rate. Without a converter this call still goes on, and Deliver then hands out
  // zero bytes.
  if (!adapterframe::SetUpConverter(m_pDecodeResample, m_bDecodeNeedResample, m_ulDecoderRate,
                                    p.ulOutputSampleRate)) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::InitializeDecode, no converter,this="
                                                    << this);
  }
  WebRtcIsac_SetDecSampRate(m_pISACStruct, m_ulDecoderRate == 32000 ? 32 : 16);
  if (WebRtcIsac_EncoderInit(m_pISACStruct, 1) < 0) return TNDAE_CODEC_NOT_SUPPORTED;
  const int r = WebRtcIsac_DecoderInit(m_pISACStruct);
  m_bIsDecodeInitialized = r == 0;
  return r;
}

// Only the conversion after decoding changes. The library keeps decoding at m_ulDecoderRate, so
// its state carries on across the switch, and asking for the current rate keeps the existing
// converter.
int CTndAeCodeciSAC::SetOutputSampleRate(unsigned long rate) {
  if (CheckSampleRateSupported(rate) != TNDAE_CODEC_OK) return TNDAE_CODEC_REFUSED;
  if (rate == m_decodePara.ulOutputSampleRate) return TNDAE_CODEC_OK;
  m_decodePara.ulOutputSampleRate = static_cast<uint32_t>(rate);
  adapterframe::SetUpConverter(m_pDecodeResample, m_bDecodeNeedResample, m_ulDecoderRate, rate);
  return TNDAE_CODEC_OK;
}

int CTndAeCodeciSAC::SetVadStatus(bool enabled, unsigned long level) {
  m_encodePara.bVadEnabled = enabled ? 1 : 0;
  m_bEncodeVadEnabled = enabled;
  // Levels 0 to 3 are kept; 4 and above fall back to 0.
  m_encodePara.ulVadLevel = level >= 4 ? 0 : static_cast<uint32_t>(level);
  const int result = adapterframe::ReplaceVad(m_pVadInstance, enabled, m_encodePara.ulVadLevel);
  // Detection is turned off when no detector could be made, so that EncodeFrame goes on encoding
  // instead of failing with TNDAE_CODEC_VAD_MISSING.
  if (result != TNDAE_CODEC_OK) m_bEncodeVadEnabled = false;
  return result;
}

int CTndAeCodeciSAC::SetMaxEncodeBitrate(uint32_t bps) {
  return static_cast<int16_t>(WebRtcIsac_SetMaxRate(m_pISACStruct, static_cast<int32_t>(bps)));
}

int CTndAeCodeciSAC::SetParameter(tagTndAESetCodecPara para) {
  switch (para.paraType) {
    // Only the low byte of the value is the switch, so 0x100 counts as off. The level travels in
    // value2.
    case TNDAE_PARA_VAD: return SetVadStatus((para.value & 0xFF) != 0, para.value2);
    case TNDAE_PARA_BITRATE: return SetMaxEncodeBitrate(para.value);
    case TNDAE_PARA_OUTPUT_SAMPLE_RATE: return SetOutputSampleRate(para.value);
    default: return TNDAE_CODEC_REFUSED;
  }
}

// The first two refusals leave dstLen and encodedType as the caller had them. After that, a frame
// judged silent returns OK with zero bytes, so a caller must look at the length or the type, not
// just the result.
int CTndAeCodeciSAC::EncodeFrame(const unsigned char* src, uint32_t srcLen, unsigned char* dst, uint32_t dstCapacity,
                                 uint32_t& dstLen, TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) {
  if (!m_bIsEncodeInitialized || m_encodePara.ulInputSampleRate == 0 || m_pISACStruct == nullptr) {
    return TNDAE_CODEC_ENCODE_NOT_INITIALIZED;
  }
  const uint32_t n = srcLen / 2;
  // The sample count after conversion. 60 ms at 48000 Hz is 2880 samples, and 2880 * 32000 / 48000
  // = 1920, which just fits the work area.
  const uint64_t target = static_cast<uint64_t>(n) * m_ulCodingRate / m_encodePara.ulInputSampleRate;
  // The library call below is given no size for dst, so the minimum capacity must be enforced
  // here.
  if (src == nullptr || srcLen == 0 || target > kWorkSamples || dst == nullptr || dstCapacity < kMinEncodeCapacity ||
      n > static_cast<uint32_t>(std::size(m_encodeInput))) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::EncodeFrame, ulSrcLen:" << srcLen
                                                    << ", ulDstBufferSize:" << dstCapacity << ",this=" << this);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  encodedType = TNDAE_AUDIO_CODEC_ENCODED_NORMAL;
  // The caller's bytes may not be aligned for short, hence the copy. An odd last byte is dropped
  // by the division above.
  std::memcpy(m_encodeInput, src, static_cast<size_t>(n) * sizeof(short));
  const short* block = m_encodeInput;
  if (m_bEncodeNeedResample) {
    if (m_pEncodeResample == nullptr) {
      encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
      dstLen = 0;
      return TNDAE_CODEC_ENCODE_RESAMPLER_MISSING;
    }
    const int converted = m_pEncodeResample->resample(m_encodeInput, static_cast<int>(n), m_convertedInput,
                                                      static_cast<int>(target));
    if (converted < 1 || converted > static_cast<int>(kWorkSamples)) {
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::EncodeFrame, resampled failed,this=" << this);
      encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
      dstLen = 0;
      return TNDAE_CODEC_ENCODE_RESAMPLE_COUNT;
    }
    m_ulEncodingSampleNum = static_cast<uint32_t>(converted);
    block = m_convertedInput;
  } else {
    // 3842 bytes are 1921 samples, one more than kWorkSamples, so from there the count is held at
    // 1920.
    m_ulEncodingSampleNum = srcLen >= 3842 ? kWorkSamples : n;
  }
  const uint32_t count = m_ulEncodingSampleNum;

  if (m_bEncodeVadEnabled) {
    if (m_pVadInstance == nullptr) {
      dstLen = 0;
      encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
      return TNDAE_CODEC_VAD_MISSING;
    }
    // Starts as false, so a missing or failed conversion to 8000 Hz is treated as silence and the
    // frame isn't encoded.
    bool voice = false;
    if (m_bVadOnInput) {
      voice = m_pVadInstance->Vad_Process(m_encodeInput, static_cast<int>(n)) == 1;
    } else if (m_pVadResample != nullptr) {
      // The same duration at the detector's rate: 480 samples at 16000 Hz become 240.
      const int want = static_cast<int>(static_cast<uint64_t>(count) * kVadRate / m_ulCodingRate);
      short* in = const_cast<short*>(block);
      if (m_pVadResample->resample(in, static_cast<int>(count), m_vadSignal, want) == want) {
        voice = m_pVadInstance->Vad_Process(m_vadSignal, want) == 1;
      }
    }
    if (!voice) {
      dstLen = 0;
      encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
      return TNDAE_CODEC_OK;
    }
  }

  const uint32_t interval = m_encodePara.ulEncodeFrameInterval;
  const uint32_t sub = m_ulCodingRate / 100;
  // An interval below 10 would make the divisor zero, so it is tested first. At least one whole
  // block is needed for the loop below to call the library.
  if (interval < 10 || count % (interval / 10) != 0 || count < sub) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::EncodeFrame, " << count
                                                    << " samples don't split into 10 ms blocks,this=" << this);
    dstLen = 0;
    return TNDAE_CODEC_REFUSED;
  }
  int last = 0;
  // The library gathers blocks until a frame is complete, so only the last call's result counts.
  // 30 ms at 16000 Hz is 480 samples, with blocks at 0, 160 and 320, and the third one decides the
  // payload length.
  for (uint32_t at = 0; at + sub <= count; at += sub) {
    last = WebRtcIsac_Encode(m_pISACStruct, block + at, dst);
  }
  if (last >= 1) {
    dstLen = static_cast<uint32_t>(last);
    return TNDAE_CODEC_OK;
  }
  dstLen = 0;
  return TNDAE_CODEC_REFUSED;
}

// Expects n, at least 1, samples in m_decoded at the decoder rate. With setRate false, a
// successful delivery leaves outRate untouched.
int CTndAeCodeciSAC::Deliver(int n, unsigned char* out, uint32_t outCapacity, uint32_t& outLen, uint32_t& outRate,
                             bool setRate) {
  const uint32_t count = static_cast<uint32_t>(n);
  if (!m_bDecodeNeedResample) {
    // Without conversion, output that is too long for the buffer is cut to fit and still counts as
    // success.
    const uint32_t bytes = std::min(count * 2, outCapacity);
    std::memcpy(out, m_decoded, bytes);
    outLen = bytes;
    if (setRate) outRate = m_decodePara.ulOutputSampleRate;
    return TNDAE_CODEC_OK;
  }
  if (m_pDecodeResample == nullptr || m_ulDecoderRate == 0) {
    outLen = 0;
    outRate = setRate ? m_decodePara.ulOutputSampleRate : 0;
    return TNDAE_CODEC_OK;
  }
  // The decoded count is converted, whatever length the packet had.
  uint32_t m = static_cast<uint32_t>(static_cast<uint64_t>(count) * m_decodePara.ulOutputSampleRate / m_ulDecoderRate);
  // 480 samples at 16000 Hz become 1440 at 48000 Hz, or 2880 bytes. The count is limited by both
  // the caller's buffer and m_decodeOutput, and the converter must then produce exactly that many.
  m = std::min({m, outCapacity / 2, static_cast<uint32_t>(std::size(m_decodeOutput))});
  if (m_pDecodeResample->resample(m_decoded, n, m_decodeOutput, static_cast<int>(m)) != static_cast<int>(m) ||
      m == 0) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciSAC::DecodeFrame, resampled failed, count:" << n
                                                    << ", wanted:" << m << ",this=" << this);
    outLen = 0;
    return TNDAE_CODEC_DECODE_RESAMPLE_FAILED;
  }
  std::memcpy(out, m_decodeOutput, static_cast<size_t>(m) * 2);
  outLen = m * 2;
  if (setRate) outRate = m_decodePara.ulOutputSampleRate;
  return TNDAE_CODEC_OK;
}

int CTndAeCodeciSAC::CheckDecodeCall(const unsigned char* out, uint32_t outCapacity, uint32_t& outLen) const {
  return adapterframe::CheckDecodeReady(kTag, "CTndAeCodeciSAC", this, m_bIsDecodeInitialized, out, outCapacity,
                                        kMinDecodeCapacity, outLen);
}

int CTndAeCodeciSAC::DecodeFrame(const unsigned char* in, uint32_t inLen, unsigned char* out, uint32_t outCapacity,
                                 uint32_t& outLen, uint32_t& outRate, bool bLost, const tagTndAEFecRecoveStruct*,
                                 uint32_t) {
  const int ready = CheckDecodeCall(out, outCapacity, outLen);
  if (ready != TNDAE_CODEC_OK) return ready;
  // A lost packet yields no samples and never reaches the library; the recovery records are
  // ignored. This comes before the input test because a lost packet may have no data.
  if (bLost) {
    outLen = 0;
    outRate = m_decodePara.ulOutputSampleRate;
    return TNDAE_CODEC_OK;
  }
  if (in == nullptr || inLen == 0) {
    outLen = 0;
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  int16_t speechType = 0;
  const int n = WebRtcIsac_Decode(m_pISACStruct, in, inLen, m_decoded, &speechType);
  // A packet the library can't decode is reported as OK with no samples, unlike in
  // RestructRedPayload, which returns an error.
  if (n < 1) {
    outLen = 0;
    return TNDAE_CODEC_OK;
  }
  return Deliver(n, out, outCapacity, outLen, outRate, true);
}

int CTndAeCodeciSAC::GetRedPayload(unsigned char* dst, uint32_t capacity, uint32_t& len) {
  len = 0;
  if (m_pISACStruct == nullptr || dst == nullptr) return TNDAE_CODEC_NOT_SUPPORTED;
  // The library call takes no capacity, so the payload lands in a member buffer first and is
  // copied out only once its size is known.
  const int r = WebRtcIsac_GetRedPayload(m_pISACStruct, m_redPayload);
  // A payload that does not fit the caller's buffer is not delivered.
  if (r < 0 || static_cast<uint32_t>(r) > capacity) return TNDAE_CODEC_NOT_SUPPORTED;
  std::memcpy(dst, m_redPayload, static_cast<size_t>(r));
  len = static_cast<uint32_t>(r);
  return TNDAE_CODEC_OK;
}

// Decodes the redundant copy into the same m_decoded buffer and on the same library instance as
// DecodeFrame, so the two must not run at once.
int CTndAeCodeciSAC::RestructRedPayload(const unsigned char* red, uint32_t redLen, unsigned char* out,
                                        uint32_t outCapacity, uint32_t& outLen, uint32_t& outRate) {
  const int ready = CheckDecodeCall(out, outCapacity, outLen);
  if (ready != TNDAE_CODEC_OK) return ready;
  int16_t speechType = 0;
  const int n = WebRtcIsac_DecodeRcu(m_pISACStruct, red, redLen, m_decoded, &speechType);
  if (n < 1) {
    outLen = 0;
    return TNDAE_CODEC_ISAC_RED_DECODE;
  }
  return Deliver(n, out, outCapacity, outLen, outRate, false);
}
