/*
 * Wraps the iLBC speech core, which works on float blocks of 20 or 30 ms at 8000 Hz. One encoder
 * and one decoder state is kept for each block length, and each frame picks its state by its own
 * size, not by the configured interval. Encoding converts the rate, changes samples to float, runs
 * optional voice detection and then the core; decoding runs the core, converts the rate in float
 * and rounds to 16 bits last. The last decoder used is remembered so that a lost frame can be
 * concealed from it. Initialization must succeed before frames are processed.
 */
#include "audio/codec/tnd_ae_codec_ilbc.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "audio/codec/adapter_frame.h"
#include "audio/codec/sample_helpers.h"
#include "audio/codec/tandor_client_vad.h"
#include "audio/codec/tnd_ae_codec_trace.h"
#include "audio/codec/tnd_resample.h"

namespace {

constexpr char kTag[] = "[iLBC]:";

}  // namespace

// The one-time core set-up of the process.
void InitIlbcOnce() {
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "init, core set up once per process");
  initILBC();
}

CTndAeCodeciLBC::CTndAeCodeciLBC() {
  // The core set-up comes ahead of InitCoreStates, which calls into the same core to prepare the
  // four states.
  InitIlbcOnce();
  InitCoreStates();
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciLBC::CTndAeCodeciLBC,this=" << this);
}

CTndAeCodeciLBC::~CTndAeCodeciLBC() {
  DestroyITandorClientVad(m_pVadInstance);
  delete m_pEncodeResample;
  delete m_pDecodeResample;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciLBC::~CTndAeCodeciLBC,this=" << this);
}

// The 20 ms and 30 ms states are separate because the core fixes the block length when a state is
// initialized. Clearing them first removes all history. The last argument of initDecode turns on
// the core's enhancer.
void CTndAeCodeciLBC::InitCoreStates() {
  std::memset(&m_ilbcEncodeInstance20ms, 0, sizeof(m_ilbcEncodeInstance20ms));
  std::memset(&m_ilbcEncodeInstance30ms, 0, sizeof(m_ilbcEncodeInstance30ms));
  std::memset(&m_ilbcDecodeInstance20ms, 0, sizeof(m_ilbcDecodeInstance20ms));
  std::memset(&m_ilbcDecodeInstance30ms, 0, sizeof(m_ilbcDecodeInstance30ms));
  initEncode(&m_ilbcEncodeInstance20ms, 20);
  initEncode(&m_ilbcEncodeInstance30ms, 30);
  initDecode(&m_ilbcDecodeInstance20ms, 20, 1);
  initDecode(&m_ilbcDecodeInstance30ms, 30, 1);
}

// Restarts the signal history of all four states. Converters, detector, parameters, bitrate
// counters and the choice of last decoder stay as they are, so no new initialization is needed
// afterwards.
int CTndAeCodeciLBC::Reset() {
  InitCoreStates();
  return TNDAE_CODEC_OK;
}

int CTndAeCodeciLBC::CheckSampleRateSupported(unsigned long rate) {
  if (adapterframe::RateSupported(rate)) return TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciLBC::CheckSampleRateSupported, rate:" << rate
                                                 << " isn't supported,this=" << this);
  return TNDAE_CODEC_REFUSED;
}

int CTndAeCodeciLBC::InitializeEncode(tagTndAEEncodePara p) {
  if (adapterframe::CheckEncodeInput(kTag, "CTndAeCodeciLBC", this,
                                     CheckSampleRateSupported(p.ulInputSampleRate) == TNDAE_CODEC_OK, p,
                                     m_bIsEncodeInitialized) != TNDAE_CODEC_OK) {
    return TNDAE_CODEC_REFUSED;
  }
  // Parameters are stored only once the format check has passed. Channels and bits are fixed at 1
  // and 16 because EncodeFrame reads its input as mono shorts.
  m_encodePara = p;
  m_encodePara.ulInputChannelNumber = 1;
  m_encodePara.ulInputBitsPerSample = 16;

  int result = TNDAE_CODEC_OK;
  if (!adapterframe::SetUpConverter(m_pEncodeResample, m_bEncodeNeedResample, p.ulInputSampleRate, kCodecRate)) {
    result = TNDAE_CODEC_ENCODE_RESAMPLER_MISSING;
  }
  // 20 ms gives 20 * 8000 / 1000 = 160 samples and 30 ms gives 240. The 64-bit product prevents a
  // huge interval from wrapping onto one of these.
  const uint64_t samples = static_cast<uint64_t>(p.ulEncodeFrameInterval) * kCodecRate / 1000;
  if (samples != m_ulEncodingSampleNum20ms && samples != m_ulEncodingSampleNum30ms) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciLBC::InitializeEncode, ulEncodeFrameInterval:"
                                                    << p.ulEncodeFrameInterval << " isn't 20 or 30 ms,this="
                                                    << this);
    // The checks go on after a failed converter set-up, so when both fail the caller gets the
    // interval error.
    result = TNDAE_CODEC_ILBC_FRAME_INTERVAL;
  }
  m_bEncodeVadEnabled = p.bVadEnabled != 0;
  // The detector is replaced even when an earlier step failed, and its own failure takes
  // precedence over the earlier result. The flag must be cleared here because this return skips
  // the common assignment below.
  if (adapterframe::ReplaceVad(m_pVadInstance, m_bEncodeVadEnabled, p.ulVadLevel) != TNDAE_CODEC_OK) {
    m_bIsEncodeInitialized = false;
    return TNDAE_CODEC_VAD_MISSING;
  }
  m_bIsEncodeInitialized = result == TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciLBC::InitializeEncode, ulInputSampleRate:"
                                                 << p.ulInputSampleRate << ", ulEncodeFrameInterval:"
                                                 << p.ulEncodeFrameInterval << ", result:" << CTextFormator::HEX
                                                 << result << ",this=" << this);
  return result;
}

// Makes the scratch buffer hold at least the given number of float samples. It only grows: a
// smaller request keeps the present size, so callers wanting an exact size clear it first.
// Clearing before the resize also spares copying old samples on reallocation. Zero samples are
// refused and leave the buffer as it was.
bool CTndAeCodeciLBC::PrepareScratch(uint32_t samples) {
  if (samples < 1) return false;
  if (m_decodeScratch.size() < samples) {
    m_decodeScratch.clear();
    m_decodeScratch.resize(samples, 0.0f);
  }
  return true;
}

int CTndAeCodeciLBC::InitializeDecode(tagTndAEDecodePara p) {
  // Cleared before the checks, so a refused call also ends the validity of an earlier successful
  // one.
  m_bIsDecodeInitialized = false;
  if (adapterframe::CheckDecodeOutput(kTag, "CTndAeCodeciLBC", this,
                                      CheckSampleRateSupported(p.ulOutputSampleRate) == TNDAE_CODEC_OK,
                                      p) != TNDAE_CODEC_OK) {
    return TNDAE_CODEC_ILBC_DECODE_FORMAT;
  }
  m_decodePara = p;
  int result = TNDAE_CODEC_OK;
  if (!adapterframe::SetUpConverter(m_pDecodeResample, m_bDecodeNeedResample, kCodecRate, p.ulOutputSampleRate)) {
    result = TNDAE_CODEC_DECODE_RESAMPLER_MISSING;
  }
  if (m_bDecodeNeedResample) {
    m_decodeScratch.clear();
    // Room for the longest block at the output rate: 48000 * 240 / 8000 = 1440 samples. Reserving
    // it here means that normal frames do not allocate while decoding.
    PrepareScratch(p.ulOutputSampleRate * BLOCKL_MAX / kCodecRate);
  }
  m_bIsDecodeInitialized = result == TNDAE_CODEC_OK;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciLBC::InitializeDecode, ulOutputSampleRate:"
                                                 << p.ulOutputSampleRate << ", result:" << CTextFormator::HEX
                                                 << result << ",this=" << this);
  return result;
}

int CTndAeCodeciLBC::SetOutputSampleRate(unsigned long rate) {
  if (CheckSampleRateSupported(rate) != TNDAE_CODEC_OK) return TNDAE_CODEC_REFUSED;
  // An unchanged rate returns early, which keeps the converter and its scratch buffer for the
  // running stream.
  if (rate == m_decodePara.ulOutputSampleRate) return TNDAE_CODEC_OK;
  m_decodePara.ulOutputSampleRate = static_cast<uint32_t>(rate);
  adapterframe::SetUpConverter(m_pDecodeResample, m_bDecodeNeedResample, kCodecRate, rate);
  if (m_bDecodeNeedResample) {
    // Without the clear, PrepareScratch would keep the size of a higher earlier rate. Going from
    // 48000 to 16000 Hz takes it from 1440 to 480 samples.
    m_decodeScratch.clear();
    PrepareScratch(static_cast<uint32_t>(rate * BLOCKL_MAX / kCodecRate));
  }
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciLBC::SetOutputSampleRate, rate:" << rate
                                                 << ",this=" << this);
  return TNDAE_CODEC_OK;
}

int CTndAeCodeciLBC::SetVadStatus(bool enabled, unsigned long level) {
  m_encodePara.bVadEnabled = enabled ? 1 : 0;
  m_bEncodeVadEnabled = enabled;
  // Levels 0 to 3 are kept and larger ones become 0.
  m_encodePara.ulVadLevel = level >= 4 ? 0 : static_cast<uint32_t>(level);
  // A detector that cannot be created leaves detection switched on: frames
  // fail until it is switched again.
  return adapterframe::ReplaceVad(m_pVadInstance, enabled, m_encodePara.ulVadLevel);
}

int CTndAeCodeciLBC::SetParameter(tagTndAESetCodecPara para) {
  switch (para.paraType) {
    case TNDAE_PARA_OUTPUT_SAMPLE_RATE: return SetOutputSampleRate(para.value);
    // Only the low byte of the value is the switch, so 0x100 turns detection off.
    case TNDAE_PARA_VAD: return SetVadStatus((para.value & 0xFF) != 0, para.value2);
    default:
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciLBC::SetParameter, paraType:"
                                                      << para.paraType << " isn't supported,this=" << this);
      return TNDAE_CODEC_REFUSED;
  }
}

int CTndAeCodeciLBC::EncodeFrame(const unsigned char* src, uint32_t srcLen, unsigned char* dst,
                                 uint32_t dstCapacity, uint32_t& dstLen, TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) {
  const int ready = adapterframe::CheckEncodeReady(kTag, "CTndAeCodeciLBC", this, m_bIsEncodeInitialized,
                                                   m_encodePara.ulInputSampleRate);
  if (ready != TNDAE_CODEC_OK) return ready;
  if (src == nullptr || srcLen == 0) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciLBC::EncodeFrame, pSrcData:"
                                                    << static_cast<const void*>(src) << ", ulSrcLen:" << srcLen
                                                    << ",this=" << this);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  const uint32_t n = srcLen / 2;
  // Frame length at the codec rate, rounded down: 960 samples at 48000 Hz give 160. The rate is
  // the divisor and must not be zero by this point.
  const uint64_t target = static_cast<uint64_t>(n) * kCodecRate / m_encodePara.ulInputSampleRate;
  iLBC_Enc_Inst_t* encoder = nullptr;
  uint32_t frameBytes = 0;
  // The frame's length alone selects the encoder, so a caller may mix 20 and 30 ms frames. Each
  // length then continues from its own history, not from the frame of the other length before it.
  if (target == m_ulEncodingSampleNum20ms) {
    encoder = &m_ilbcEncodeInstance20ms;
    frameBytes = m_ulEncodedLen20ms;
  } else if (target == m_ulEncodingSampleNum30ms) {
    encoder = &m_ilbcEncodeInstance30ms;
    frameBytes = m_ulEncodedLen30ms;
  }
  // The output must have room for a 30 ms packet even when a 20 ms frame is encoded. The bound on
  // n protects the copy into m_encodeInput.
  if (encoder == nullptr || dst == nullptr || dstCapacity < m_ulEncodedLen30ms ||
      n > static_cast<uint32_t>(std::size(m_encodeInput))) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR,
                      kTag << "CTndAeCodeciLBC::EncodeFrame, pDstData:" << static_cast<const void*>(dst)
                           << ", ulDstBufferSize:" << dstCapacity << ", targetSamples:" << target
                           << ", m_ulEncodingSampleNum20ms:" << m_ulEncodingSampleNum20ms
                           << ", m_ulEncodingSampleNum30ms:" << m_ulEncodingSampleNum30ms << ",this=" << this);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  const int samples = static_cast<int>(target);
  int result = TNDAE_CODEC_OK;
  // From here on failures do not return at once. They clear the encode flag and leave dstLen at 0,
  // so the encoded type and the bitrate counters below are updated in one place for every outcome.
  dstLen = 0;
  bool encode = true;
  // Copied because the caller's bytes need not be aligned for short.
  std::memcpy(m_encodeInput, src, static_cast<size_t>(n) * sizeof(short));
  if (m_bEncodeNeedResample) {
    if (m_pEncodeResample == nullptr) {
      result = TNDAE_CODEC_ENCODE_RESAMPLER_MISSING;
      encode = false;
    } else if (m_pEncodeResample->resample(m_encodeInput, static_cast<int>(n), m_encodeWork, samples) != samples) {
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciLBC::EncodeFrame, resampled failed, ulSrcLen:"
                                                      << srcLen << ",this=" << this);
      result = TNDAE_CODEC_ENCODE_RESAMPLE_COUNT;
      encode = false;
    } else if (ChangeShort2Float(m_encodeWork, m_encodeBlock, samples) == 0) {
      result = TNDAE_CODEC_SAMPLE_CONVERSION;
      encode = false;
    }
  } else {
    ChangeShort2Float(m_encodeInput, m_encodeBlock, samples);
  }
  if (encode && m_bEncodeVadEnabled) {
    if (m_pVadInstance == nullptr) {
      result = TNDAE_CODEC_VAD_MISSING;
      encode = false;
    } else if (m_pVadInstance->Vad_Process(m_encodeBlock, samples) != 1) {
      encode = false;
    }
  }
  if (encode) {
    // The core writes a packet of fixed size and reports no length, so dstLen comes from the
    // encoder choice made above.
    iLBC_encode(dst, m_encodeBlock, encoder);
    dstLen = frameBytes;
  }
  encodedType = dstLen != 0 ? TNDAE_AUDIO_CODEC_ENCODED_NORMAL : TNDAE_AUDIO_CODEC_ENCODED_NONE;
  m_ulTotalEncodedBytes += dstLen;
  // Logs an average over 200 frames, counting silent and failed ones that got this far. For
  // example, 7600 bytes in 200 frames of 20 ms cover 4 seconds and are logged as 14.
  if (++m_ulEncodedFrames >= 200) {
    // The time span comes from the configured interval, and a zero interval would make it a
    // division by zero. The counters restart either way.
    if (m_encodePara.ulEncodeFrameInterval != 0) {
      const double seconds = 200.0 * m_encodePara.ulEncodeFrameInterval / 1000.0;
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodeciLBC::EncodeFrame, m_ulTotalEncodedBytes:"
                                                     << m_ulTotalEncodedBytes << ", it's bitate is about :"
                                                     << static_cast<long long>(m_ulTotalEncodedBytes * 8 / 1024 /
                                                                               seconds)
                                                     << " kbps,this=" << this);
    }
    m_ulTotalEncodedBytes = 0;
    m_ulEncodedFrames = 0;
  }
  return result;
}

int CTndAeCodeciLBC::DecodeFrame(const unsigned char* in, uint32_t inLen, unsigned char* out, uint32_t outCapacity,
                                 uint32_t& outLen, uint32_t& outRate, bool bLost, const tagTndAEFecRecoveStruct*,
                                 uint32_t) {
  const int ready = adapterframe::CheckDecodeReady(kTag, "CTndAeCodeciLBC", this, m_bIsDecodeInitialized, out,
                                                   outCapacity, kMinDecodeCapacity, outLen);
  if (ready != TNDAE_CODEC_OK) return ready;
  if (bLost) {
    // Mode 0 with no data asks the core to conceal the gap from the history of the decoder that
    // handled the last packet. The input pointer and length are ignored.
    iLBC_decode(m_decodeBlock, nullptr, m_pLastDecodeInstance, 0);
  } else {
    iLBC_Dec_Inst_t* decoder = nullptr;
    uint32_t samples = 0;
    // The packet's byte length is the only sign of its block length, so anything other than the
    // two exact sizes is refused before it can touch a decoder state.
    if (in != nullptr && inLen == m_ulEncodedLen20ms) {
      decoder = &m_ilbcDecodeInstance20ms;
      samples = m_ulEncodingSampleNum20ms;
    } else if (in != nullptr && inLen == m_ulEncodedLen30ms) {
      decoder = &m_ilbcDecodeInstance30ms;
      samples = m_ulEncodingSampleNum30ms;
    }
    if (decoder == nullptr) {
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciLBC::DecodeFrame, pEncodedData:"
                                                      << static_cast<const void*>(in) << ", ulEncodedDataLen:" << inLen
                                                      << ", m_ulEncodedLen20ms:" << m_ulEncodedLen20ms
                                                      << ", m_ulEncodedLen30ms:" << m_ulEncodedLen30ms
                                                      << ",this=" << this);
      outLen = 0;
      return TNDAE_CODEC_BAD_BUFFERS;
    }
    // Decoder and sample count must change together, since a later lost frame takes both from
    // here.
    if (decoder != m_pLastDecodeInstance) {
      m_pLastDecodeInstance = decoder;
      m_ulLastDecodeSampleNum = samples;
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_WARNING, kTag << "CTndAeCodeciLBC::DecodeFrame, decoder changes to "
                                                        << samples << " samples,this=" << this);
    }
    iLBC_decode(m_decodeBlock, in, decoder, 1);
  }
  // Holds for received and lost frames alike: after a 30 ms packet, a lost frame yields 240
  // samples too.
  const uint32_t samples = m_ulLastDecodeSampleNum;

  if (!m_bDecodeNeedResample) {
    // Rounded into an aligned buffer first and then copied as bytes, since the caller's output
    // need not be aligned for short.
    ChangeFloat2Short(m_decodeBlock, m_decodeOutput, static_cast<int>(samples));
    std::memcpy(out, m_decodeOutput, static_cast<size_t>(samples) * 2);
    outLen = samples * 2;
    outRate = m_decodePara.ulOutputSampleRate;
    return TNDAE_CODEC_OK;
  }
  // An empty scratch buffer counts as a missing converter, because there would be nowhere to put
  // the converted samples.
  if (m_pDecodeResample == nullptr || m_decodeScratch.empty()) {
    outLen = 0;
    outRate = 0;
    return TNDAE_CODEC_DECODE_RESAMPLER_MISSING;
  }
  // 160 samples at an output rate of 16000 Hz become 160 * 16000 / 8000 = 320.
  uint32_t m = static_cast<uint32_t>(static_cast<uint64_t>(m_decodePara.ulOutputSampleRate) * samples / kCodecRate);
  if (m_decodeScratch.size() < m) PrepareScratch(m);
  if (m_pDecodeResample->resample(m_decodeBlock, static_cast<int>(samples), m_decodeScratch.data(),
                                  static_cast<int>(m)) != static_cast<int>(m)) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodeciLBC::DecodeFrame, resampled failed, samples:"
                                                    << samples << ", wanted:" << m << ",this=" << this);
    return TNDAE_CODEC_DECODE_RESAMPLE_FAILED;
  }
  // The limit is applied after conversion, so the whole block has passed through the converter and
  // a short buffer only cuts off the end of this frame. Halving outCapacity turns bytes into
  // samples.
  m = std::min({m, outCapacity / 2, static_cast<uint32_t>(std::size(m_decodeOutput))});
  ChangeFloat2Short(m_decodeScratch.data(), m_decodeOutput, static_cast<int>(m));
  std::memcpy(out, m_decodeOutput, static_cast<size_t>(m) * 2);
  outLen = m * 2;
  outRate = m_decodePara.ulOutputSampleRate;
  return TNDAE_CODEC_OK;
}
