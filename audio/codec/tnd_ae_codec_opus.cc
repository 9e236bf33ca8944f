/*
 * Wraps a libopus mono encoder and decoder, each created at the caller's own sample rate, so no
 * rate conversion happens here. Initialisation checks the format, creates the library object and
 * works out the buffer limits that the frame calls then enforce. Settings are kept in m_encodePara
 * as well as sent to the live encoder, because a rebuilt encoder starts from library defaults and
 * has to be given them again. A lost packet is rebuilt from recovery data when there is some and
 * concealed by the library otherwise.
 */
#include "audio/codec/tnd_ae_codec_opus.h"

#include <opus.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "audio/codec/tnd_ae_codec_trace.h"
#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

constexpr char kTag[] = "[Opus]:";
// The fixed part of an RTP header, which DecodeFrame skips when a recovery record still carries
// it.
constexpr uint32_t kRtpHeaderBytes = 12;
constexpr uint32_t kMaxEncodeMs = 120;  // the longest frame libopus takes

// A mode other than voice or music leaves the choice to the library. InitializeEncode has already
// refused unknown modes, so in practice that means automatic.
int LibrarySignal(uint32_t mode) {
  switch (mode) {
    case TNDAE_OPUS_MODE_VOICE: return OPUS_SIGNAL_VOICE;
    case TNDAE_OPUS_MODE_MUSIC: return OPUS_SIGNAL_MUSIC;
    default: return OPUS_AUTO;
  }
}

// 1101..1105 are the library's own bandwidth values; anything else it refuses.
int LibraryBandwidth(uint32_t bandwidth) {
  return bandwidth == TNDAE_OPUS_BANDWIDTH_AUTO ? OPUS_AUTO : static_cast<int>(bandwidth);
}

}  // namespace

CTndAeCodecOpus::CTndAeCodecOpus() {
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::CTndAeCodecOpus,this=" << this);
}

CTndAeCodecOpus::~CTndAeCodecOpus() {
  DestroyDecoder();
  DestroyEncoder();
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::~CTndAeCodecOpus,this=" << this);
}

// Clearing the pointer makes a repeated call harmless and lets the setters and EncodeFrame see
// that there is no encoder. DestroyDecoder follows the same pattern.
void CTndAeCodecOpus::DestroyEncoder() {
  if (m_pOpusEncoder != nullptr) {
    opus_encoder_destroy(m_pOpusEncoder);
    m_pOpusEncoder = nullptr;
  }
}

void CTndAeCodecOpus::DestroyDecoder() {
  if (m_pOpusDecoder != nullptr) {
    opus_decoder_destroy(m_pOpusDecoder);
    m_pOpusDecoder = nullptr;
  }
}

// These are the rates libopus itself accepts. With no converter in this class, something like
// 44100 has to be refused.
int CTndAeCodecOpus::CheckSampleRateSupported(unsigned long rate) {
  switch (rate) {
    case 8000: case 12000: case 16000: case 24000: case 48000: return TNDAE_CODEC_OK;
    default: return TNDAE_CODEC_REFUSED;
  }
}

// The verdict rests on the mode alone; the bandwidth appears only in the trace.
int CTndAeCodecOpus::CheckEncodeModeAndBandwidth(unsigned long mode, unsigned long bandwidth) {
  if (mode == TNDAE_OPUS_MODE_AUTO || mode == TNDAE_OPUS_MODE_VOICE || mode == TNDAE_OPUS_MODE_MUSIC) {
    return TNDAE_CODEC_OK;
  }
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::CheckEncodeModeAndBandwidth, ulMode:" << mode
                                                  << ", bandwidthmode:" << bandwidth << " isn't supported!,this="
                                                  << this);
  return TNDAE_CODEC_REFUSED;
}

// Needs a live encoder and is called right after one is created. The results of the controls
// aren't looked at: a value the library refuses simply leaves that setting at its default.
void CTndAeCodecOpus::ApplyEncoderControls() {
  OpusEncoder* e = m_pOpusEncoder;
  const tagTndAEEncodePara& p = m_encodePara;
  opus_encoder_ctl(e, OPUS_SET_SIGNAL(LibrarySignal(p.opusMode)));
  // Capped before the cast because a value above INT_MAX would turn negative, and libopus gives
  // some negative bitrates a special meaning.
  opus_encoder_ctl(e, OPUS_SET_BITRATE(static_cast<opus_int32>(std::min<uint32_t>(p.ulEncodeBitrate, INT_MAX))));
  opus_encoder_ctl(e, OPUS_SET_BANDWIDTH(LibraryBandwidth(p.opusBandwidthMode)));
  opus_encoder_ctl(e, OPUS_SET_VBR(p.nOpusUseVBR));
  opus_encoder_ctl(e, OPUS_SET_COMPLEXITY(static_cast<opus_int32>(p.ulEncodeComplex)));
  opus_encoder_ctl(e, OPUS_SET_INBAND_FEC(p.bFECEnabled != 0 ? 1 : 0));
  // Voice detection is done by the library's discontinuous transmission, so there is no separate
  // detector object and the stored level has no control of its own.
  opus_encoder_ctl(e, OPUS_SET_DTX(p.bVadEnabled != 0 ? 1 : 0));
  opus_encoder_ctl(e, OPUS_SET_PACKET_LOSS_PERC(static_cast<opus_int32>(std::min<uint32_t>(p.ulMaxLostRate, INT_MAX))));
}

// Validates, stores the parameters, replaces the encoder and sizes the buffers.
// SetEncodeMaxInternalSampleRate also calls it, with the stored parameters, to rebuild the
// encoder.
int CTndAeCodecOpus::InitializeEncode(tagTndAEEncodePara p) {
  // Cleared first, so that EncodeFrame refuses to work after a failure at any later step, even if
  // an older encoder object still exists.
  m_bEncodeInitialized = false;
  if (CheckSampleRateSupported(p.ulInputSampleRate) != TNDAE_CODEC_OK) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::InitializeEncode, ulInputSampleRate:"
                                                    << p.ulInputSampleRate << " isn't supported,this=" << this);
    return TNDAE_CODEC_OPUS_INPUT_RATE;
  }
  if (CheckEncodeModeAndBandwidth(p.opusMode, p.opusBandwidthMode) != TNDAE_CODEC_OK) return TNDAE_CODEC_OPUS_MODE;
  if (p.ulInputBitsPerSample != 16 || p.ulInputChannelNumber != 1) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::InitializeEncode, intial error, ulInputBitsPerSample:"
                                                    << p.ulInputBitsPerSample << ", ulInputChannelNumber:"
                                                    << p.ulInputChannelNumber << ",this=" << this);
    return TNDAE_CODEC_OPUS_INPUT_FORMAT;
  }
  m_encodePara = p;
  m_encodePara.ulInputChannelNumber = 1;
  m_encodePara.ulInputBitsPerSample = 16;
  // Values above 10, the library's maximum, are brought down to it: 12 becomes 10.
  // SetEncodeComplex treats them differently and uses 0.
  m_encodePara.ulEncodeComplex = std::min<uint32_t>(p.ulEncodeComplex, 10);
  // Despite its name this counts samples: 16000 Hz with 20 ms gives 16000 * 20 / 1000 = 320.
  // EncodeFrame refuses input shorter than that.
  m_ulEncodeMinInputPackets =
      static_cast<uint32_t>(static_cast<uint64_t>(p.ulInputSampleRate) * p.ulEncodeFrameInterval / 1000);

  if (m_pOpusEncoder != nullptr) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::InitializeEncode, destroy encoder,this=" << this);
    DestroyEncoder();
  }
  int error = OPUS_OK;
  m_pOpusEncoder = opus_encoder_create(static_cast<opus_int32>(p.ulInputSampleRate), 1, OPUS_APPLICATION_VOIP, &error);
  if (m_pOpusEncoder == nullptr) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::InitializeEncode, opus_encoder_create failed:"
                                                    << error << ",this=" << this);
    return TNDAE_CODEC_OPUS_ENCODER_NOT_CREATED;
  }
  // The new encoder knows nothing of earlier settings, so this must come after creation and before
  // the first frame.
  ApplyEncoderControls();
  // Room for 120 ms at the input rate, for example 5760 samples at 48000 Hz. EncodeFrame uses this
  // size as its upper limit.
  m_encodeInput.assign(static_cast<size_t>(p.ulInputSampleRate) * kMaxEncodeMs / 1000, 0);

  m_bEncodeInitialized = true;
  // 1024 bytes for each whole 20 ms, kept between 1024 and 5120. 60 ms asks for 3072; 10 ms
  // divides to zero and is raised to 1024; 120 ms would be 6144 and is held at 5120.
  const uint64_t capacity = 1024ull * (p.ulEncodeFrameInterval / 20);
  m_ulEncodeMinOutputBytes = static_cast<uint32_t>(std::clamp<uint64_t>(capacity, 1024, 5120));
  m_ulTotalEncodedBytes = 0;
  m_ulEncodedFrames = 0;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::InitializeEncode, ulInputSampleRate:"
                                                 << p.ulInputSampleRate << ", ulEncodeBitrate:" << p.ulEncodeBitrate
                                                 << ", ulEncodeFrameInterval:" << p.ulEncodeFrameInterval
                                                 << ", opusMode:" << p.opusMode << ", opusBandwidthMode:"
                                                 << p.opusBandwidthMode << ",this=" << this);
  return TNDAE_CODEC_OK;
}

int CTndAeCodecOpus::InitializeDecode(tagTndAEDecodePara p) {
  // As on the encoding side, decoding stays off until this call gets to its end.
  m_bDecodeInitialized = false;
  if (CheckSampleRateSupported(p.ulOutputSampleRate) != TNDAE_CODEC_OK) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::InitializeDecode, not supported format!, ulOutputSampleRate:"
                                                    << p.ulOutputSampleRate << ",this=" << this);
    return TNDAE_CODEC_OPUS_OUTPUT_RATE;
  }
  if (p.ulOutputBitsPerSample != 16 || p.ulOutputChannelNumber != 1) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::InitializeDecode, ulOutputBitsPerSample:"
                                                    << p.ulOutputBitsPerSample << ", ulOutputChannelNumber:"
                                                    << p.ulOutputChannelNumber << ",this=" << this);
    return TNDAE_CODEC_OPUS_OUTPUT_FORMAT;
  }
  m_decodePara.ulOutputBitsPerSample = 16;
  m_decodePara.ulOutputChannelNumber = 1;
  m_decodePara.ulOutputSampleRate = p.ulOutputSampleRate;
  // 60 ms at the output rate: 2880 samples at 48000 Hz. This is both the size of the work buffer
  // and the least a caller's buffer must hold, 5760 bytes in this case.
  m_ulMaxDecodeSamples = p.ulOutputSampleRate * 60 / 1000;
  m_decodeOutput.assign(m_ulMaxDecodeSamples, 0);
  // The old decoder goes only after the format checks have passed, and its history goes with it.
  DestroyDecoder();
  int error = OPUS_OK;
  m_pOpusDecoder = opus_decoder_create(static_cast<opus_int32>(p.ulOutputSampleRate), 1, &error);
  if (m_pOpusDecoder == nullptr) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::InitializeDecode, opus_decoder_create failed:"
                                                    << error << ",this=" << this);
    return TNDAE_CODEC_OPUS_DECODER_NOT_CREATED;
  }
  m_bDecodeInitialized = true;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::InitializeDecode, ulOutputSampleRate:"
                                                 << p.ulOutputSampleRate << ",this=" << this);
  return TNDAE_CODEC_OK;
}

int CTndAeCodecOpus::SetParameter(tagTndAESetCodecPara para) {
  // Only the low byte is the switch, so a value of 0x100 means off.
  const bool flag = (para.value & 0xFF) != 0;
  switch (para.paraType) {
    // The two sample rate settings can fail and pass their result on. The settings below them
    // adjust odd values instead of refusing them, so they report OK.
    case TNDAE_PARA_MAX_INTERNAL_SAMPLE_RATE: return SetEncodeMaxInternalSampleRate(para.value);
    case TNDAE_PARA_OUTPUT_SAMPLE_RATE: return SetOutputSampleRate(para.value);
    case TNDAE_PARA_VAD: SetVadStatus(flag, para.value2); return TNDAE_CODEC_OK;
    case TNDAE_PARA_BITRATE: SetEncodeTargetBitrate(para.value); return TNDAE_CODEC_OK;
    case TNDAE_PARA_COMPLEXITY: SetEncodeComplex(para.value); return TNDAE_CODEC_OK;
    case TNDAE_PARA_INBAND_FEC: SetEncodeInbandFEC(flag, para.value2); return TNDAE_CODEC_OK;
    case TNDAE_PARA_PACKET_LOSS: SetEncodeLostRate(para.value); return TNDAE_CODEC_OK;
    default:
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::SetParameter, paraType:" << para.paraType
                                                      << " isn't supported,this=" << this);
      return TNDAE_CODEC_REFUSED;
  }
}

int CTndAeCodecOpus::EncodeFrame(const unsigned char* src, uint32_t srcLen, unsigned char* dst, uint32_t dstCapacity,
                                 uint32_t& dstLen, TNDAE_AUDIO_CODEC_ENCODED_TYPE& encodedType) {
  // The limits come from the last InitializeEncode. Buffers are judged before the encoder's state,
  // so a call that fails on both counts returns TNDAE_CODEC_BAD_BUFFERS and leaves dstLen and
  // encodedType unchanged.
  if (dst == nullptr || src == nullptr || srcLen == 0 || dstCapacity == 0 || dstCapacity < m_ulEncodeMinOutputBytes ||
      srcLen / 2 < m_ulEncodeMinInputPackets) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::EncodeFrame, bad buffers, ulSrcLen:" << srcLen
                                                    << ", ulDstBufferSize:" << dstCapacity
                                                    << ", m_ulEncodeMinInputPackets:" << m_ulEncodeMinInputPackets
                                                    << ",this=" << this);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  if (m_pOpusEncoder == nullptr || !m_bEncodeInitialized) return TNDAE_CODEC_ENCODE_NOT_INITIALIZED;

  const uint32_t n = srcLen / 2;
  opus_int32 written = OPUS_BAD_ARG;  // longer than any frame: the library would refuse it too
  if (n <= m_encodeInput.size()) {
    // Copied so that the library reads properly aligned samples, whatever the address of the
    // caller's bytes.
    std::memcpy(m_encodeInput.data(), src, static_cast<size_t>(n) * 2);
    // The whole input goes in as one frame, so its length must be a duration libopus knows, such
    // as 320 samples for 20 ms at 16000 Hz.
    written = opus_encode(m_pOpusEncoder, m_encodeInput.data(), static_cast<int>(n), dst,
                          static_cast<opus_int32>(std::min<uint32_t>(dstCapacity, INT_MAX)));
  }
  // A frame the library refuses still ends in TNDAE_CODEC_OK below. Callers recognise it by the
  // zero length and the NONE type.
  if (written <= 0) {
    dstLen = 0;
    encodedType = TNDAE_AUDIO_CODEC_ENCODED_NONE;
  } else {
    dstLen = static_cast<uint32_t>(written);
    encodedType = TNDAE_AUDIO_CODEC_ENCODED_NORMAL;
  }

  m_ulTotalEncodedBytes += dstLen;
  // A rough bitrate is traced once per 200 calls, and then both counters start again. Refused
  // frames count as calls that added no bytes.
  if (++m_ulEncodedFrames >= 200) {
    const uint32_t interval = m_encodePara.ulEncodeFrameInterval;
    // A zero interval would make the divisor below zero.
    if (interval != 0) {
      // A kilobit is 1024 bits here. 16000 bytes over 200 frames of 20 ms, which is 4 seconds,
      // give 16000 * 8 / 1024 / 4 = 31.25.
      const double kbps = static_cast<double>(m_ulTotalEncodedBytes) * 8 / 1024 / (200.0 * interval / 1000);
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::EncodeFrame, it's bitate is about :" << kbps
                                                     << " kbps,this=" << this);
    }
    m_ulTotalEncodedBytes = 0;
    m_ulEncodedFrames = 0;
  }
  return TNDAE_CODEC_OK;
}

// Three outcomes: a received packet is decoded, a lost one is rebuilt or concealed, and a library
// failure hands out silence together with an error result.
int CTndAeCodecOpus::DecodeFrame(const unsigned char* in, uint32_t inLen, unsigned char* out, uint32_t outCapacity,
                                 uint32_t& outLen, uint32_t& outRate, bool bLost, const tagTndAEFecRecoveStruct* fec,
                                 uint32_t fecCount) {
  // A payload of one byte or none counts as empty. A lost packet skips this test because it
  // normally has no data.
  if (!bLost && (in == nullptr || inLen <= 1)) {
    outLen = 0;
    outRate = 0;
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_STATE, kTag << "CTndAeCodecOpus::DecodeFrame, empty input, ulEncodedDataLen:"
                                                    << inLen << ",this=" << this);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  // The buffer must hold the longest output, not just this packet's, since the length isn't known
  // until the library has decoded it.
  if (out == nullptr || outCapacity == 0 || outCapacity / 2 < m_ulMaxDecodeSamples) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::DecodeFrame, ulDstBufferLen:" << outCapacity
                                                    << ",this=" << this);
    return TNDAE_CODEC_BAD_BUFFERS;
  }
  if (m_pOpusDecoder == nullptr || !m_bDecodeInitialized) return TNDAE_CODEC_ENCODE_NOT_INITIALIZED;

  int n;
  if (!bLost) {
    n = opus_decode(m_pOpusDecoder, in, static_cast<opus_int32>(std::min<uint32_t>(inLen, INT_MAX)),
                    m_decodeOutput.data(), static_cast<int>(m_ulMaxDecodeSamples), 0);
  } else {
    // Null data with zero length is how libopus is asked to conceal a loss, so these values stand
    // when no usable recovery record is found.
    const unsigned char* data = nullptr;
    uint32_t length = 0;
    // Only the first record is used; further ones are ignored.
    if (fecCount != 0 && fec != nullptr && fec[0].pData != nullptr && fec[0].ulDataLen != 0) {
      data = fec[0].pData;
      length = fec[0].ulDataLen;
      // The library wants the bare Opus payload. A 60-byte record with its header becomes 48 bytes
      // starting at offset 12.
      if (fec[0].bHasRtpHeader != 0 && length > kRtpHeaderBytes) {
        data += kRtpHeaderBytes;
        length -= kRtpHeaderBytes;
      }
    }
    // The library conceals or rebuilds exactly the samples asked for: ask for
    // what the last packet held, so one lost frame stays one frame long.
    opus_int32 lastDuration = 0;
    opus_decoder_ctl(m_pOpusDecoder, OPUS_GET_LAST_PACKET_DURATION(&lastDuration));
    // Before anything has been decoded there is no last duration, so 20 ms is assumed: 48000 / 50
    // = 960 samples.
    if (lastDuration <= 0) lastDuration = static_cast<opus_int32>(m_decodePara.ulOutputSampleRate / 50);
    // Opus packets can last up to 120 ms, but the work buffer holds 60, so the request is capped.
    const int frame = std::min(static_cast<int>(lastDuration), static_cast<int>(m_ulMaxDecodeSamples));
    // The final 1 asks for the in-band recovery data, the low-rate copy of the previous frame that
    // a packet may carry. The received-packet call above passes 0 for a normal decode.
    n = opus_decode(m_pOpusDecoder, data, static_cast<opus_int32>(std::min<uint32_t>(length, INT_MAX)),
                    m_decodeOutput.data(), frame, 1);
  }

  if (n > 0) {
    // This fits: the library was limited to m_ulMaxDecodeSamples, and the caller's buffer was
    // checked against the same number.
    memcpy_s(out, outCapacity, m_decodeOutput.data(), static_cast<size_t>(n) * 2);
    outLen = static_cast<uint32_t>(n) * 2;
    outRate = m_decodePara.ulOutputSampleRate;
    return TNDAE_CODEC_OK;
  }
  // The engine plays the reported length whatever the result: make it silence.
  cs_memset_s(out, kEmptyDecodeBytes, 0);
  // A zero rate next to a non-zero length marks this output as filler and not decoded sound.
  outRate = 0;
  outLen = kEmptyDecodeBytes;
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::DecodeFrame, opus_decode failed:" << n
                                                  << ", bLost:" << static_cast<int>(bLost) << ",this=" << this);
  return TNDAE_CODEC_REFUSED;
}

// Limits the audio bandwidth, not the input rate: 16000 selects wide band, for example. 48000
// isn't in the list and is refused.
int CTndAeCodecOpus::SetEncodeMaxInternalSampleRate(unsigned long rate) {
  uint32_t bandwidth;
  switch (rate) {
    case 8000: bandwidth = TNDAE_OPUS_BANDWIDTH_NARROW; break;
    case 12000: bandwidth = TNDAE_OPUS_BANDWIDTH_MEDIUM; break;
    case 16000: bandwidth = TNDAE_OPUS_BANDWIDTH_WIDE; break;
    case 24000: bandwidth = TNDAE_OPUS_BANDWIDTH_SUPERWIDE; break;
    default:
      TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_WARNING, kTag << "CTndAeCodecOpus::SetEncodeMaxInternalSampleRate, ulSampleRate:"
                                                        << rate << ",this=" << this);
      return TNDAE_CODEC_REFUSED;
  }
  if (CheckEncodeModeAndBandwidth(m_encodePara.opusMode, bandwidth) != TNDAE_CODEC_OK) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::SetEncodeMaxInternalSampleRate, opusMode:"
                                                    << m_encodePara.opusMode << ",this=" << this);
    return TNDAE_CODEC_REFUSED;
  }
  m_encodePara.opusBandwidthMode = bandwidth;
  m_encodePara.ulmaxInternalSampleRate = static_cast<uint32_t>(rate);
  // Rebuilds the encoder from the stored parameters, so values saved by the other setters survive,
  // while the encoder's signal history and the bitrate counters start afresh.
  InitializeEncode(m_encodePara);
  if (m_pOpusEncoder == nullptr) return TNDAE_CODEC_REFUSED;
  opus_encoder_ctl(m_pOpusEncoder, OPUS_SET_BANDWIDTH(LibraryBandwidth(bandwidth)));
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::SetEncodeMaxInternalSampleRate, set encode mode to"
                                                 << bandwidth << ",this=" << this);
  return TNDAE_CODEC_OK;
}

// The switch takes effect at once on a live encoder. It is also stored, so that a rebuild through
// SetEncodeMaxInternalSampleRate applies it again. Levels of 3 and above are stored as 0.
int CTndAeCodecOpus::SetVadStatus(bool enabled, unsigned long level) {
  m_encodePara.bVadEnabled = enabled ? 1 : 0;
  m_encodePara.ulVadLevel = level >= 3 ? 0 : static_cast<uint32_t>(level);
  if (m_pOpusEncoder != nullptr) opus_encoder_ctl(m_pOpusEncoder, OPUS_SET_DTX(enabled ? 1 : 0));
  return TNDAE_CODEC_OK;
}

int CTndAeCodecOpus::SetEncodeTargetBitrate(unsigned long bps) {
  // Zero means the ceiling here, not silence: 0 and 64000 both become 40000, while 24000 is kept.
  // InitializeEncode does not apply this ceiling.
  if (bps == 0 || bps >= 40000) bps = 40000;
  m_encodePara.ulEncodeBitrate = static_cast<uint32_t>(bps);
  if (m_pOpusEncoder != nullptr) opus_encoder_ctl(m_pOpusEncoder, OPUS_SET_BITRATE(static_cast<opus_int32>(bps)));
  return TNDAE_CODEC_OK;
}

int CTndAeCodecOpus::SetEncodeComplex(unsigned long complexity) {
  // Out of range falls to the cheapest setting, not the nearest: 11 becomes 0.
  if (complexity > 10) complexity = 0;
  m_encodePara.ulEncodeComplex = static_cast<uint32_t>(complexity);
  if (m_pOpusEncoder != nullptr) {
    opus_encoder_ctl(m_pOpusEncoder, OPUS_SET_COMPLEXITY(static_cast<opus_int32>(complexity)));
  }
  return TNDAE_CODEC_OK;
}

int CTndAeCodecOpus::SetEncodeInbandFEC(bool enabled, unsigned long lossRate) {
  TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_INFO, kTag << "CTndAeCodecOpus::SetEncodeInbandFEC, bFECEnabled:"
                                                 << static_cast<int>(enabled) << ", ulMaxLostRate:" << lossRate
                                                 << ",this=" << this);
  return SetEncodeLostRate(lossRate);
}

// The loss rate also decides in-band recovery: zero turns it off and anything else turns it on.
// Rates from 1 to 10 are raised to 10, 11 to 100 are kept, and larger ones become 20. So 3 gives
// 10, 35 stays 35 and 150 gives 20.
int CTndAeCodecOpus::SetEncodeLostRate(unsigned long rate) {
  bool fec = true;
  if (rate == 0) {
    fec = false;
  } else if (rate <= 10) {
    rate = 10;
  } else if (rate > 100) {
    rate = 20;
  }
  // Stored together so that a later rebuild sends the encoder a matching pair of switch and rate.
  m_encodePara.bFECEnabled = fec ? 1 : 0;
  m_encodePara.ulMaxLostRate = static_cast<uint32_t>(rate);
  if (m_pOpusEncoder != nullptr) {
    opus_encoder_ctl(m_pOpusEncoder, OPUS_SET_INBAND_FEC(fec ? 1 : 0));
    opus_encoder_ctl(m_pOpusEncoder, OPUS_SET_PACKET_LOSS_PERC(static_cast<opus_int32>(rate)));
  }
  return TNDAE_CODEC_OK;
}

// A libopus decoder's rate is fixed when it is created, so a new rate needs a new decoder, and the
// history used for concealment is lost. The initialised flag isn't touched: before a successful
// InitializeDecode, DecodeFrame still refuses.
int CTndAeCodecOpus::SetOutputSampleRate(unsigned long rate) {
  if (CheckSampleRateSupported(rate) != TNDAE_CODEC_OK) return TNDAE_CODEC_REFUSED;
  m_decodePara.ulOutputSampleRate = static_cast<uint32_t>(rate);
  DestroyDecoder();
  int error = OPUS_OK;
  m_pOpusDecoder = opus_decoder_create(static_cast<opus_int32>(rate), 1, &error);
  // The pointer is null after a failure, so DecodeFrame refuses until a decoder has been created
  // again.
  if (m_pOpusDecoder == nullptr) {
    TNDAE_CODEC_TRACE(TNDAE_CODEC_TRACE_ERROR, kTag << "CTndAeCodecOpus::SetOutputSampleRate, opus_decoder_create failed:"
                                                    << error << ",this=" << this);
    return TNDAE_CODEC_REFUSED;
  }
  return TNDAE_CODEC_OK;
}
