/*
 * Turns 16-bit mono PCM into one-byte mu-law or A-law codes and back, with rate conversion when
 * the caller does not run at 8000 Hz. InitializeEncode and InitializeDecode store the parameters
 * and set up the converters and the optional voice detector; EncodeFrame and DecodeFrame then work
 * from that stored state. Encoding goes from the caller's bytes to an aligned buffer, through the
 * converter if one is needed, then voice detection, then companding. Decoding expands the codes
 * first and converts the rate last. The companding functions keep no state, so frame length and
 * law may change from one call to the next.
 */
#include "audio/codec/tnd_ae_codec_g711.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/codec/adapter_frame.h"
#include "audio/codec/tandor_client_vad.h"
#include "audio/codec/tnd_ae_codec_trace.h"
#include "audio/codec/tnd_resample.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

extern "C" {

// Indexed by a mu-law code with its sign and inversion removed, 0 to 127. The entries are one
// higher than the A-law value that ulaw2alaw builds from them, so it subtracts 1 before applying
// the mask.
const unsigned char _u2a[128] = {
    1,   1,   2,   2,   3,   3,   4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   10,  11,
    12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  27,  29,  31,  33,  34,
    35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  46,  48,  49,  50,  51,  52,  53,  54,  55,
    56,  57,  58,  59,  60,  61,  62,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
    115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128};

// Indexed by an A-law code after its mask is taken off, 0 to 127. Unlike _u2a, the entries are
// used as they stand, with no 1 to subtract.
const unsigned char _a2u[128] = {
    1,   3,   5,   7,   9,   11,  13,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,
    27,  28,  29,  30,  31,  32,  32,  33,  33,  34,  34,  35,  35,  36,  37,  38,  39,  40,  41,
    42,  43,  44,  45,  46,  47,  48,  48,  49,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,
    59,  60,  61,  62,  63,  64,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,
    77,  78,  79,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

// Inclusive upper bounds of the eight segments. The bounds must stay in ascending order because
// Segment stops at the first one that fits.
const short seg_end[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};

}  // extern "C"

namespace {

constexpr char kTag[] = "[G711]:";

// Returns the first segment whose bound is not below the value, so 255 gives 0 and 256 gives 1. A
// result of 8 means the value lies above 0x7FFF, and callers must handle it before shifting it
// into a code.
int Segment(int value) {
  for (int i = 0; i < 8; ++i) {
    if (value <= seg_end[i]) return i;
  }
  return 8;
}

// Values beyond 16 bits land on the same codes as the 16-bit extremes.
int Clamp16(int pcm) { return std::clamp(pcm, -32768, 32767); }

// The count is in samples, not bytes. Copying rather than casting the pointer matters because the
// caller's byte buffer need not be aligned for short.
void LoadSamples(const unsigned char* bytes, uint32_t count, short* out) {
  std::memcpy(out, bytes, static_cast<size_t>(count) * sizeof(short));
}

}  // namespace

extern "C" {

// Builds a code from sign, segment (3 bits) and step within the segment (4 bits), then XORs it
// with the mask. Traced for 1000: segment 2, step (1000 >> 5) & 15 = 15, so 0x2F, and 0x2F ^ 0xD5
// = 0xFA. alaw2linear turns 0xFA back into 1008.
unsigned char linear2alaw(int pcm) {
  pcm = Clamp16(pcm);
  int mask;
  if (pcm >= 0) {
    // The two masks differ only in bit 7, which is the sign: set for zero and positive samples,
    // clear for negative ones.
    mask = 0xD5;
  } else {
    mask = 0x55;
    // -1..-7 would go below zero and land on a loud code; they are the
    // quietest negative step.
    pcm = std::max(-pcm - 8, 0);
  }
  const int seg = Segment(pcm);
  if (seg >= 8) return static_cast<unsigned char>(0x7F ^ mask);
  int aval = seg << 4;
  // Segments 0 and 1 share a step of 16, hence the fixed shift of 4. From segment 2 on the step
  // doubles with each segment: 32 in segment 2, 64 in segment 3.
  aval |= seg < 2 ? (pcm >> 4) & 0xF : (pcm >> (seg + 3)) & 0xF;
  return static_cast<unsigned char>(aval ^ mask);
}

// Undoes the mask and returns the middle of the step, not its lower edge, which halves the largest
// rounding error. For 0xFA the unmasked value is 0xAF: step 15 gives 240, adding 0x108 gives 504,
// and one shift for segment 2 gives 1008.
int alaw2linear(unsigned char code) {
  const int x = code ^ 0x55;
  int t = (x & 0xF) << 4;
  const int seg = (x >> 4) & 7;
  if (seg == 0) {
    // Segment 0 has no implied leading bit, so only half a step (8) is added. The other segments
    // add 0x108, which is that half step plus the 256 where segment 1 starts.
    t += 8;
  } else if (seg == 1) {
    t += 0x108;
  } else {
    t += 0x108;
    t <<= seg - 1;
  }
  return (x & 0x80) ? t : -t;
}

// The bias of 132 lifts the smallest magnitude to 132, so the leading bit sits at position 7 plus
// the segment number and the four bits below it are the step. Traced for 1000: 1132 falls in
// segment 3, (1132 >> 6) & 15 = 1, so 0x31, and 0x31 ^ 0xFF = 0xCE.
unsigned char linear2ulaw(int pcm) {
  pcm = Clamp16(pcm);
  int mask;
  if (pcm < 0) {
    pcm = 132 - pcm;
    mask = 0x7F;
  } else {
    pcm += 132;
    mask = 0xFF;
  }
  const int seg = Segment(pcm);
  // Reached for magnitudes above 32635, since the bias then pushes the sum past 0x7FFF. They get
  // the loudest code of their sign, 0x80 or 0x00, where a segment of 8 would spill into the sign
  // bit.
  if (seg >= 8) return static_cast<unsigned char>(0x7F ^ mask);
  return static_cast<unsigned char>(((seg << 4) | ((pcm >> (seg + 3)) & 0xF)) ^ mask);
}

// Rebuilds the biased magnitude, shifts it by the segment and takes the 132 off again. For 0xCE
// the inverted code is 0x31: 8 + 132 = 140, shifted by 3 is 1120, less 132 is 988. Here a set bit
// 7 after inversion means negative.
int ulaw2linear(unsigned char code) {
  const int x = ~code & 0xFF;
  int t = ((x & 0xF) << 3) + 0x84;
  t <<= (x >> 4) & 7;
  return (x & 0x80) ? 0x84 - t : t - 0x84;
}

// Converts directly between the laws without going through PCM. Testing bit 7 first picks the mask
// that clears it, which keeps the table index within 0 to 127, and the outer mask puts the same
// sign back. For example 0xD5 has index 0, entry 1, and becomes 0xFE.
unsigned char alaw2ulaw(unsigned char code) {
  return (code & 0x80) ? static_cast<unsigned char>(0xFF ^ _a2u[code ^ 0xD5])
                       : static_cast<unsigned char>(0x7F ^ _a2u[code ^ 0x55]);
}

unsigned char ulaw2alaw(unsigned char code) {
  // Table entries reach 128, so the subtraction must come before the XOR; otherwise that entry
  // would flip the sign bit. For example 0xFF has index 0, entry 1, and becomes 0xD5.
  return (code & 0x80) ? static_cast<unsigned char>(0xD5 ^ (_u2a[0xFF ^ code] - 1))
                       : static_cast<unsigned char>(0x55 ^ (_u2a[0x7F ^ code] - 1));
}

}  // extern "C"

CTndAeCodecG711::CTndAeCodecG711(TNDAE_G711_TYPE type) : m_type(type) {
  cs_memset_s(m_encodeWork, sizeof(m_encodeWork), 0);
  cs_memset_s(m_decodeWork, sizeof(m_decodeWork), 0);
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::CTndAeCodecG711, type:"
                                                 << static_cast<int>(type) << ",this=" << this);
}

// The codec owns the detector and both converters. Either converter may be null when its direction
// was never set up, which delete accepts.
CTndAeCodecG711::~CTndAeCodecG711() {
  DestroyITandorClientVad(m_pVadInstance);
  delete m_pEncodeResample;
  delete m_pDecodeResample;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::~CTndAeCodecG711,this=" << this);
}

int CTndAeCodecG711::CheckSampleRateSupported(unsigned long rate) {
  if (adapterframe::RateSupported(rate)) return TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::CheckSampleRateSupported, rate:" << rate
                                                 << " isn't supported,this=" << this);
  return TNDAE_CODEC_REFUSED;
}

// A value other than the two laws leaves the current one in place, and the return is 0 in both
// cases, so law() is the way to see the outcome. A change applies from the next frame, because the
// law is read per frame.
int CTndAeCodecG711::SetG711CodecType(TNDAE_G711_TYPE type) {
  if (type == TNDAE_G711_ALAW || type == TNDAE_G711_ULAW) m_type = type;
  return 0;
}

int CTndAeCodecG711::InitializeEncode(tagTndAEEncodePara p) {
  if (adapterframe::CheckEncodeInput(kTag, "CTndAeCodecG711", this,
                                     CheckSampleRateSupported(p.ulInputSampleRate) == TNDAE_CODEC_OK, p,
                                     m_bIsEncodeInitialized) != TNDAE_CODEC_OK) {
    return TNDAE_CODEC_REFUSED;
  }
  // Stored only after the format check, so refused parameters do not replace the earlier ones.
  // Channels and bits are fixed at 1 and 16 because EncodeFrame reads its input as mono shorts.
  m_encodePara = p;
  m_encodePara.ulInputChannelNumber = 1;
  m_encodePara.ulInputBitsPerSample = 16;

  int result = TNDAE_CODEC_OK;
  if (!adapterframe::SetUpConverter(m_pEncodeResample, m_bEncodeNeedResample, p.ulInputSampleRate, kCodecRate)) {
    result = TNDAE_CODEC_ENCODE_RESAMPLER_MISSING;
  } else if (m_bEncodeNeedResample) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::InitializeEncode, resampler from "
                                                   << p.ulInputSampleRate << " to " << kCodecRate
                                                   << ",this=" << this);
  }

  if (result == TNDAE_CODEC_OK) {
    // Accepts up to 30 ms: 30 * 8000 = 240000 passes, while 31 * 8000 = 248000 is refused. The
    // 64-bit product keeps a huge interval from wrapping round to a small one.
    if (static_cast<uint64_t>(p.ulEncodeFrameInterval) * kCodecRate >= 241000) {
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR,
                        kTag << "CTndAeCodecG711::InitializeEncode, intial parameter failed, ulEncodeFrameInterval:"
                             << p.ulEncodeFrameInterval << ", max sample supported :" << kMaxFrameSamples
                             << ",this=" << this);
      result = TNDAE_CODEC_REFUSED;
    } else {
      // At 8000 Hz there are 8 samples per millisecond and each becomes one byte, so 20 ms is 160
      // samples and 160 bytes.
      m_ulEncodingSampleNum = p.ulEncodeFrameInterval * 8;
      m_ulEncodedLen = p.ulEncodeFrameInterval * 8;
    }
  }

  if (result == TNDAE_CODEC_OK) {
    if (p.bVadEnabled != 0) {
      m_bEncodeVadEnabled = true;
      // The old detector goes before the new one is made, so a repeated call does not leak it. The
      // pointer is cleared at once so that a failed creation cannot leave it pointing at a
      // destroyed object.
      DestroyITandorClientVad(m_pVadInstance);
      m_pVadInstance = nullptr;
      if (CreateITandorClientVad(&m_pVadInstance, static_cast<int>(p.ulVadLevel)) != 0) {
        m_pVadInstance = nullptr;
        result = TNDAE_CODEC_VAD_MISSING;
      } else {
        TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::InitializeEncode, vad created, ulVadLevel:"
                                                       << p.ulVadLevel << ",this=" << this);
      }
    } else {
      m_bEncodeVadEnabled = false;
      DestroyITandorClientVad(m_pVadInstance);
      m_pVadInstance = nullptr;
    }
  }
  // Set from the combined result: parameters may already be stored when a later step fails, and
  // this flag is what records that they are not ready for use.
  m_bIsEncodeInitialized = result == TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::InitializeEncode, ulInputSampleRate:"
                                                 << p.ulInputSampleRate << ", ulEncodeFrameInterval:"
                                                 << p.ulEncodeFrameInterval << ", bVadEnabled:" << p.bVadEnabled
                                                 << ", result:" << CTextFormator::HEX << result << ",this=" << this);
  return result;
}

int CTndAeCodecG711::InitializeDecode(tagTndAEDecodePara p) {
  // Cleared before the checks, so a refused call also ends the validity of an earlier successful
  // one.
  m_bIsDecodeInitialized = false;
  if (adapterframe::CheckDecodeOutput(kTag, "CTndAeCodecG711", this,
                                      CheckSampleRateSupported(p.ulOutputSampleRate) == TNDAE_CODEC_OK,
                                      p) != TNDAE_CODEC_OK) {
    return TNDAE_CODEC_REFUSED;
  }
  m_decodePara = p;
  int result = TNDAE_CODEC_OK;
  if (!adapterframe::SetUpConverter(m_pDecodeResample, m_bDecodeNeedResample, kCodecRate, p.ulOutputSampleRate)) {
    result = TNDAE_CODEC_ENCODE_RESAMPLER_MISSING;
  }
  m_bIsDecodeInitialized = result == TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::InitializeDecode, ulOutputSampleRate:"
                                                 << p.ulOutputSampleRate << ", result:" << CTextFormator::HEX
                                                 << result << ",this=" << this);
  return result;
}

int CTndAeCodecG711::SetOutputSampleRate(unsigned long rate) {
  if (CheckSampleRateSupported(rate) != TNDAE_CODEC_OK) return TNDAE_CODEC_REFUSED;
  // With an unchanged rate the existing converter is kept, so repeating the current rate does not
  // disturb a running stream.
  if (rate == m_decodePara.ulOutputSampleRate) return TNDAE_CODEC_OK;
  m_decodePara.ulOutputSampleRate = static_cast<uint32_t>(rate);
  adapterframe::SetUpConverter(m_pDecodeResample, m_bDecodeNeedResample, kCodecRate, rate);
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::SetOutputSampleRate, rate:" << rate
                                                 << ",this=" << this);
  return TNDAE_CODEC_OK;
}

int CTndAeCodecG711::SetVadStatus(bool enabled, unsigned long level) {
  m_encodePara.bVadEnabled = enabled ? 1 : 0;
  m_bEncodeVadEnabled = enabled;
  // Levels 0 to 3 are kept and larger ones become 0, so 5 is stored and used as 0.
  m_encodePara.ulVadLevel = level >= 4 ? 0 : static_cast<uint32_t>(level);
  const int result = adapterframe::ReplaceVad(m_pVadInstance, enabled, m_encodePara.ulVadLevel);
  // Without a detector, detection is switched off, so DetectVoice lets later frames through to be
  // encoded. The caller still gets the error.
  if (result != TNDAE_CODEC_OK) m_bEncodeVadEnabled = false;
  return result;
}

int CTndAeCodecG711::SetParameter(tagTndAESetCodecPara para) {
  switch (para.paraType) {
    case TNDAE_PARA_OUTPUT_SAMPLE_RATE: return SetOutputSampleRate(para.value);
    // Only the low byte of the value counts as the switch: 1 turns detection on, 0x100 turns it
    // off.
    case TNDAE_PARA_VAD: return SetVadStatus((para.value & 0xFF) != 0, para.value2);
    default:
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecG711::SetParameter, paraType:"
                                                      << para.paraType << " isn't supported,this=" << this);
      return TNDAE_CODEC_REFUSED;
  }
}

namespace {

// The companding function is a template argument, so one loop serves both laws. Input length is in
// bytes and an odd last byte is dropped. A block that does not fit yields true with outLen 0, so
// callers must look at outLen as well as the result; with a null pointer outLen is left untouched.
template <unsigned char (*compress)(int)>
bool CompressBlock(const short* in, uint32_t inBytes, unsigned char* out, uint32_t outCapacity, uint32_t& outLen) {
  if (in == nullptr || out == nullptr) return false;
  const uint32_t n = inBytes / 2;
  outLen = 0;
  if (n > outCapacity) return true;
  for (uint32_t i = 0; i < n; ++i) out[i] = compress(in[i]);
  outLen = n;
  return true;
}

template <int (*expand)(unsigned char)>
bool ExpandBlock(const unsigned char* in, uint32_t inBytes, short* out, uint32_t outCapacity, uint32_t& outLen) {
  if (in == nullptr || out == nullptr) return false;
  outLen = 0;
  // Compares in samples rather than doubling inBytes, which could overflow. A 480-byte output
  // holds exactly 240 codes.
  if (outCapacity / 2 < inBytes) return true;
  for (uint32_t i = 0; i < inBytes; ++i) out[i] = static_cast<short>(expand(in[i]));
  outLen = inBytes * 2;
  return true;
}

}  // namespace

bool CTndAeCodecG711::LinearToUlaw(const short* in, uint32_t inBytes, unsigned char* out, uint32_t outCapacity,
                                   uint32_t& outLen) {
  return CompressBlock<linear2ulaw>(in, inBytes, out, outCapacity, outLen);
}

bool CTndAeCodecG711::LinearToAlaw(const short* in, uint32_t inBytes, unsigned char* out, uint32_t outCapacity,
                                   uint32_t& outLen) {
  return CompressBlock<linear2alaw>(in, inBytes, out, outCapacity, outLen);
}

bool CTndAeCodecG711::UlawToLinear(const unsigned char* in, uint32_t inBytes, short* out, uint32_t outCapacity,
                                   uint32_t& outLen) {
  return ExpandBlock<ulaw2linear>(in, inBytes, out, outCapacity, outLen);
}

bool CTndAeCodecG711::AlawToLinear(const unsigned char* in, uint32_t inBytes, short* out, uint32_t outCapacity,
                                   uint32_t& outLen) {
  return ExpandBlock<alaw2linear>(in, inBytes, out, outCapacity, outLen);
}

bool CTndAeCodecG711::Encode(const short* samples, uint32_t count, unsigned char* dst, uint32_t capacity,
                             uint32_t& len) {
  // The block converters take their input length in bytes, hence the doubling. The callers pass at
  // most 240 samples with room for 240 codes, so a frame fits whole.
  const uint32_t bytes = count * 2;
  return m_type == TNDAE_G711_ULAW ? LinearToUlaw(samples, bytes, dst, capacity, len)
                                   : LinearToAlaw(samples, bytes, dst, capacity, len);
}

int CTndAeCodecG711::DetectVoice(const short* samples, uint32_t count, uint32_t& dstLen,
                                 TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType, bool& skip) {
  skip = false;
  if (!m_bEncodeVadEnabled) return TNDAE_CODEC_OK;
  // Detection is on but there is no detector: the frame is dropped and EncodeFrame passes the
  // error on.
  if (m_pVadInstance == nullptr) {
    dstLen = 0;
    encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
    skip = true;
    return TNDAE_CODEC_VAD_MISSING;
  }
  // A result other than 1 counts as silence. The frame then succeeds with no bytes, so a caller
  // has to test dstLen or the type before sending anything.
  if (m_pVadInstance->Vad_Process(samples, static_cast<int>(count)) != 1) {
    dstLen = 0;
    encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
    skip = true;
  }
  return TNDAE_CODEC_OK;
}

int CTndAeCodecG711::EncodeFrame(const unsigned char* src, uint32_t srcLen, unsigned char* dst,
                                 uint32_t dstCapacity, uint32_t& dstLen, TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) {
  const int ready = adapterframe::CheckEncodeReady(kTag, "CTndAeCodecG711", this, m_bIsEncodeInitialized,
                                                   m_encodePara.ulInputSampleRate);
  if (ready != TNDAE_CODEC_OK) return ready;
  const uint32_t n = srcLen / 2;
  // The frame's length at 8000 Hz, rounded down: 1440 samples at 48000 Hz give 240. The rate is
  // the divisor, so a zero rate must not get past the readiness check.
  const uint64_t target = static_cast<uint64_t>(n) * kCodecRate / m_encodePara.ulInputSampleRate;
  // The output must have room for 240 bytes even when the frame is shorter, so a 160-sample frame
  // with a 160-byte buffer is refused. At 48000 Hz 1445 samples still round down to 240 and 1446
  // do not, which keeps the copy inside m_encodeInput. On refusal dstLen and encodedType keep the
  // caller's values.
  if (src == nullptr || srcLen == 0 || target > kMaxFrameSamples || dst == nullptr ||
      dstCapacity < kMaxFrameSamples) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecG711::EncodeFrame, bad buffers, ulSrcLen:" << srcLen
                                                    << ", ulDstBufferSize:" << dstCapacity << ",this=" << this);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  encodedType = TNDAE_AUDIO_CODEC_ENCODED_NORMAL;
  bool skip = false;

  if (m_bEncodeNeedResample) {
    if (m_pEncodeResample == nullptr) {
      encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
      dstLen = 0;
      return TNDAE_CODEC_ENCODE_RESAMPLER_MISSING;
    }
    LoadSamples(src, n, m_encodeInput);
    const int converted = m_pEncodeResample->resample(m_encodeInput, static_cast<int>(n), m_encodeWork,
                                                      static_cast<int>(target));
    // The converter's own count is what gets encoded, so it may differ from the target but must
    // lie within 1 to 240.
    if (converted < 1 || converted > static_cast<int>(kMaxFrameSamples)) {
      encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
      dstLen = 0;
      return TNDAE_CODEC_ENCODE_RESAMPLE_COUNT;
    }
    const uint32_t count = static_cast<uint32_t>(converted);
    // Detection runs on the converted samples, so the detector gets 8000 Hz audio on this path
    // too.
    const int vad = DetectVoice(m_encodeWork, count, dstLen, encodedType, skip);
    if (skip) return vad;
    if (count != m_ulEncodingSampleNum) {
      m_ulEncodingSampleNum = count;
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecG711::EncodeFrame, m_ulEncodingSampleNum change to :"
                                                     << count << ",this=" << this);
    }
    uint32_t written = 0;
    Encode(m_encodeWork, count, dst, dstCapacity, written);
    dstLen = written;
    return TNDAE_CODEC_OK;
  }

  // A new frame length is adopted, not refused: after 160-sample frames, 480 bytes of input make
  // the count 240.
  if (n != m_ulEncodingSampleNum) m_ulEncodingSampleNum = srcLen >= 482 ? kMaxFrameSamples : n;
  const uint32_t count = std::min(m_ulEncodingSampleNum, n);
  LoadSamples(src, count, m_encodeInput);
  const int vad = DetectVoice(m_encodeInput, count, dstLen, encodedType, skip);
  if (skip) return vad;
  uint32_t written = 0;
  Encode(m_encodeInput, count, dst, dstCapacity, written);
  dstLen = written;
  return TNDAE_CODEC_OK;
}

int CTndAeCodecG711::DecodeFrame(const unsigned char* in, uint32_t inLen, unsigned char* out, uint32_t outCapacity,
                                 uint32_t& outLen, uint32_t& outRate, bool bLost, const tagTndAEFecRecoveStruct*,
                                 uint32_t) {
  const int ready = adapterframe::CheckDecodeReady(kTag, "CTndAeCodecG711", this, m_bIsDecodeInitialized, out,
                                                   outCapacity, kMinDecodeCapacity, outLen);
  if (ready != TNDAE_CODEC_OK) return ready;
  // A lost frame yields no samples and still succeeds. G.711 has no history to conceal from here,
  // so filling the gap is left to the caller.
  if (bLost) {
    outLen = 0;
    return TNDAE_CODEC_OK;
  }
  if (in == nullptr || inLen == 0) {
    outLen = 0;
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  // m_decodeWork holds 240 samples, so at most 240 codes of a packet are decoded; from 320 bytes
  // the last 80 are ignored.
  m_ulDecodingSampleNum = std::min(inLen, kMaxFrameSamples);
  const uint32_t count = m_ulDecodingSampleNum;
  uint32_t decodedBytes = 0;
  if (m_type == TNDAE_G711_ULAW) {
    UlawToLinear(in, count, m_decodeWork, sizeof(m_decodeWork), decodedBytes);
  } else {
    AlawToLinear(in, count, m_decodeWork, sizeof(m_decodeWork), decodedBytes);
  }

  if (!m_bDecodeNeedResample) {
    memcpy_s(out, outCapacity, m_decodeWork, decodedBytes);
    outLen = decodedBytes;
    return TNDAE_CODEC_OK;
  }
  // A missing converter shows up as zero bytes at rate 0 with an OK result, so the caller must
  // check outLen.
  if (m_pDecodeResample == nullptr) {
    outLen = 0;
    outRate = 0;
    return TNDAE_CODEC_OK;
  }
  const uint32_t wanted = static_cast<uint32_t>(static_cast<uint64_t>(count) * m_decodePara.ulOutputSampleRate /
                                                kCodecRate);
  // 240 codes at 48000 Hz want 240 * 48000 / 8000 = 1440 samples, the size of m_decodeOutput. The
  // limit is applied before conversion, so the converter is never asked for more than fits in
  // either buffer.
  const uint32_t m = std::min({wanted, outCapacity / 2, static_cast<uint32_t>(std::size(m_decodeOutput))});
  const int converted = m_pDecodeResample->resample(m_decodeWork, static_cast<int>(count), m_decodeOutput,
                                                    static_cast<int>(m));
  // Stricter than encoding: the converter must deliver exactly the requested count, because outLen
  // is computed from m and not from what came back.
  if (converted != static_cast<int>(m) || m == 0) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecG711::DecodeFrame, resampled failed, count:" << count
                                                    << ", wanted:" << m << ",this=" << this);
    outLen = 0;
    return TNDAE_CODEC_DECODE_RESAMPLE_FAILED;
  }
  memcpy_s(out, outCapacity, m_decodeOutput, static_cast<size_t>(m) * 2);
  outLen = m * 2;
  return TNDAE_CODEC_OK;
}
