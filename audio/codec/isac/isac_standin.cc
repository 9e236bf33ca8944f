/*
 * Codes speech as 30 ms frames of ADPCM at 8 kHz behind the WebRtcIsac_ functions. The encoder
 * gathers three 10 ms blocks at 16 or 32 kHz, downsamples them and writes 4 bits per sample; the
 * last frame can also be written again at 2 bits per sample as a redundant payload. Each payload
 * starts with the predictor and step index it was coded from, so decoding needs no earlier packet,
 * and only the upsampler keeps decoder history. Encoder and decoder halves share one instance but
 * are reset separately.
 */
#include "audio/codec/isac/isac_standin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "audio/codec/tnd_resample.h"

namespace {

constexpr int kCodedRate = 8000;
constexpr int kFrameSamples8k = 240;  // 30 ms at 8000 Hz
constexpr int kHeaderBytes = 4;
constexpr int kKindNormal = 0;
constexpr int kKindRed = 1;
// Last valid step index. ReadHeader rejects larger ones, which keeps lookups in Steps() within the
// array.
constexpr int kMaxIndex = 88;

// Step sizes growing by about 10 % from 7 to the 16-bit range.
const std::array<int, kMaxIndex + 1>& Steps() {
  static const std::array<int, kMaxIndex + 1> steps = [] {
    std::array<int, kMaxIndex + 1> s{};
    int prev = 0;
    for (int i = 0; i <= kMaxIndex; ++i) {
      const int v = static_cast<int>(std::lround(7.0 * std::pow(1.1, i)));
      // Taking at least prev + 1 keeps the steps rising where rounding would repeat a value:
      // entries 0 and 1 are 7 and 8, and entry 2 rounds to 8 but becomes 9.
      prev = std::min(32767, std::max(prev + 1, v));
      s[static_cast<size_t>(i)] = prev;
    }
    return s;
  }();
  return steps;
}

// The whole coding state. Encoder and decoder stay in step only if both update it identically from
// the same codes.
struct AdpcmState {
  int predictor = 0;
  int index = 0;
};

int Clamp16(int v) { return std::clamp(v, -32768, 32767); }

// 4-bit code: sign and three magnitude bits.
int Encode4(AdpcmState& st, int sample) {
  int step = Steps()[static_cast<size_t>(st.index)];
  int diff = sample - st.predictor;
  int code = 0;
  if (diff < 0) {
    code = 8;
    diff = -diff;
  }
  // Starting from an eighth of the step places the rebuilt value near the middle of the
  // quantisation interval.
  int vpdiff = step >> 3;
  for (int bit = 4; bit >= 1; bit >>= 1) {
    if (diff >= step) {
      code |= bit;
      diff -= step;
      vpdiff += step;
    }
    step >>= 1;
  }
  st.predictor = Clamp16(st.predictor + ((code & 8) ? -vpdiff : vpdiff));
  static const int adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  // Small codes shrink the step slowly and large ones grow it fast, so the coder can follow sudden
  // onsets. The table must match the one in Decode4.
  st.index = std::clamp(st.index + adjust[code & 7], 0, kMaxIndex);
  return code;
}

int Decode4(AdpcmState& st, int code) {
  int step = Steps()[static_cast<size_t>(st.index)];
  int vpdiff = step >> 3;
  for (int bit = 4; bit >= 1; bit >>= 1) {
    if (code & bit) vpdiff += step;
    step >>= 1;
  }
  st.predictor = Clamp16(st.predictor + ((code & 8) ? -vpdiff : vpdiff));
  static const int adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  st.index = std::clamp(st.index + adjust[code & 7], 0, kMaxIndex);
  return st.predictor;
}

// 2-bit code: sign and one magnitude bit.
int Step2(const AdpcmState& st, int code) {
  const int step = Steps()[static_cast<size_t>(st.index)];
  return (code & 1) ? step + step / 2 : step / 2;
}

// Shared by Encode2 and Decode2, so the two cannot drift apart.
void Adapt2(AdpcmState& st, int code, int vpdiff) {
  st.predictor = Clamp16(st.predictor + ((code & 2) ? -vpdiff : vpdiff));
  st.index = std::clamp(st.index + ((code & 1) ? 3 : -1), 0, kMaxIndex);
}

int Encode2(AdpcmState& st, int sample) {
  const int step = Steps()[static_cast<size_t>(st.index)];
  int diff = sample - st.predictor;
  int code = 0;
  if (diff < 0) {
    code = 2;
    diff = -diff;
  }
  if (diff >= step) code |= 1;
  Adapt2(st, code, Step2(st, code));
  return code;
}

int Decode2(AdpcmState& st, int code) {
  Adapt2(st, code, Step2(st, code));
  return st.predictor;
}

// Must run before the frame's first sample is coded, because it records the state the decoder
// starts from. The predictor is stored high byte first in two's complement, so -2 becomes FF FE.
void WriteHeader(uint8_t* out, int kind, int bandwidth, const AdpcmState& st) {
  out[0] = static_cast<uint8_t>((kind << 4) | bandwidth);
  const uint16_t p = static_cast<uint16_t>(static_cast<int16_t>(st.predictor));
  out[1] = static_cast<uint8_t>(p >> 8);
  out[2] = static_cast<uint8_t>(p & 0xFF);
  out[3] = static_cast<uint8_t>(st.index);
}

// Demands the exact length for the kind, so the unpacking loops need no bounds checks of their
// own. st is changed only when all checks pass.
bool ReadHeader(const uint8_t* in, size_t len, int kind, AdpcmState& st) {
  const size_t want = kind == kKindNormal ? kIsacStandinFrameBytes : kIsacStandinRedBytes;
  if (in == nullptr || len != want) return false;
  if ((in[0] >> 4) != kind || (in[0] & 0x0F) > 1 || in[3] > kMaxIndex) return false;
  st.predictor = static_cast<int16_t>(static_cast<uint16_t>((in[1] << 8) | in[2]));
  st.index = in[3];
  return true;
}

}  // namespace

struct ISACStruct {
  int encRate = 16000;
  int decRate = 16000;
  int codingMode = 0;
  int maxPayload = kIsacStandinFrameBytes;
  int32_t maxRate = 0;
  // Holds three 10 ms blocks at the highest rate, 3 * 320 samples at 32 kHz.
  int16_t collect[960] = {};
  int collected = 0;
  std::unique_ptr<CtndResample> down;
  std::unique_ptr<CtndResample> up;
  AdpcmState enc;
  // The latest frame after downsampling, kept so WebRtcIsac_GetRedPayload can code it again. It
  // counts only while haveLast is true.
  int16_t last8k[kFrameSamples8k] = {};
  bool haveLast = false;

  void ResetEncoder() {
    collected = 0;
    enc = AdpcmState{};
    haveLast = false;
    // Made by the first frame encoded: a decoder never builds its filter.
    down.reset();
  }
  // Building a new resampler drops the old filter history and picks up the current decRate.
  void ResetDecoder() { up = std::make_unique<CtndResample>(kCodedRate, decRate); }
};

namespace {

// Writes rate only for an accepted value, so a refused call leaves the instance's old rate in
// place.
bool RateFromKhz(uint16_t khz, int& rate) {
  if (khz != 16 && khz != 32) return false;
  rate = khz * 1000;
  return true;
}

// Decodes either payload kind into 30 ms at decRate and returns the sample count, or -1 on
// failure.
int DecodeCommon(ISACStruct* inst, const uint8_t* encoded, size_t len, int16_t* decoded, int16_t* speechType,
                 int kind) {
  if (inst == nullptr || decoded == nullptr) return -1;
  AdpcmState st;
  if (!ReadHeader(encoded, len, kind, st)) return -1;
  int16_t pcm8k[kFrameSamples8k];
  if (kind == kKindNormal) {
    for (int i = 0; i < kFrameSamples8k; ++i) {
      // Two samples share a byte, the earlier one in the high nibble.
      const int code = (encoded[kHeaderBytes + i / 2] >> ((i % 2) ? 0 : 4)) & 0x0F;
      pcm8k[i] = static_cast<int16_t>(Decode4(st, code));
    }
  } else {
    for (int i = 0; i < kFrameSamples8k; ++i) {
      // Four samples share a byte, the earliest in the top two bits, with shifts 6, 4, 2 and 0.
      const int code = (encoded[kHeaderBytes + i / 4] >> (6 - 2 * (i % 4))) & 0x03;
      pcm8k[i] = static_cast<int16_t>(Decode2(st, code));
    }
  }
  // 240 samples become 480 at 16 kHz or 960 at 32 kHz; decoded must have room for that many.
  const int out = kFrameSamples8k * inst->decRate / kCodedRate;
  if (inst->up == nullptr || inst->up->resample(pcm8k, kFrameSamples8k, decoded, out) != out) return -1;
  if (speechType != nullptr) *speechType = 1;
  return out;
}

}  // namespace

extern "C" {

int16_t WebRtcIsac_Create(ISACStruct** inst) {
  if (inst == nullptr) return -1;
  ISACStruct* s = new (std::nothrow) ISACStruct;
  if (s == nullptr) return -1;
  s->ResetEncoder();
  s->ResetDecoder();
  *inst = s;
  return 0;
}

int16_t WebRtcIsac_Free(ISACStruct* inst) {
  if (inst == nullptr) return -1;
  delete inst;
  return 0;
}

uint16_t WebRtcIsac_EncSampRate(ISACStruct* inst) {
  return inst == nullptr ? 0 : static_cast<uint16_t>(inst->encRate / 1000);
}

int16_t WebRtcIsac_SetEncSampRate(ISACStruct* inst, uint16_t rateKhz) {
  if (inst == nullptr || !RateFromKhz(rateKhz, inst->encRate)) return -1;
  // Samples already collected were taken at the old rate, so they are dropped along with the
  // downsampler.
  inst->ResetEncoder();
  return 0;
}

int16_t WebRtcIsac_SetDecSampRate(ISACStruct* inst, uint16_t rateKhz) {
  if (inst == nullptr || !RateFromKhz(rateKhz, inst->decRate)) return -1;
  inst->ResetDecoder();
  return 0;
}

int16_t WebRtcIsac_EncoderInit(ISACStruct* inst, int16_t codingMode) {
  if (inst == nullptr || (codingMode != 0 && codingMode != 1)) return -1;
  inst->codingMode = codingMode;
  inst->ResetEncoder();
  return 0;
}

int16_t WebRtcIsac_DecoderInit(ISACStruct* inst) {
  if (inst == nullptr) return -1;
  inst->ResetDecoder();
  return 0;
}

int16_t WebRtcIsac_SetMaxPayloadSize(ISACStruct* inst, int16_t maxBytes) {
  if (inst == nullptr || maxBytes < kIsacStandinFrameBytes) return -1;
  inst->maxPayload = maxBytes;
  return 0;
}

int16_t WebRtcIsac_SetMaxRate(ISACStruct* inst, int32_t maxRate) {
  if (inst == nullptr || maxRate < 0) return -1;
  inst->maxRate = maxRate;
  return 0;
}

// Takes one 10 ms block, 160 or 320 samples by rate. Returns 0 while a frame is still filling, the
// payload size on every third block, and -1 on bad arguments or failed resampling.
int WebRtcIsac_Encode(ISACStruct* inst, const int16_t* speechIn, uint8_t* encoded) {
  if (inst == nullptr || speechIn == nullptr || encoded == nullptr) return -1;
  const int block = inst->encRate / 100;
  std::memcpy(inst->collect + inst->collected, speechIn, sizeof(int16_t) * static_cast<size_t>(block));
  inst->collected += block;
  if (inst->collected < 3 * block) return 0;
  // Cleared before resampling, so a failure drops this frame and the next call starts a new one.
  inst->collected = 0;
  if (!inst->down) inst->down = std::make_unique<CtndResample>(inst->encRate, kCodedRate);
  if (inst->down->resample(inst->collect, 3 * block, inst->last8k, kFrameSamples8k) != kFrameSamples8k) return -1;
  inst->haveLast = true;
  WriteHeader(encoded, kKindNormal, inst->encRate == 32000 ? 1 : 0, inst->enc);
  // The codes are merged in with OR, so the payload bytes have to start at zero.
  std::memset(encoded + kHeaderBytes, 0, kFrameSamples8k / 2);
  for (int i = 0; i < kFrameSamples8k; ++i) {
    // inst->enc runs on from frame to frame, so the step size stays adapted to the speech.
    const int code = Encode4(inst->enc, inst->last8k[i]);
    encoded[kHeaderBytes + i / 2] |= static_cast<uint8_t>(code << ((i % 2) ? 0 : 4));
  }
  return kIsacStandinFrameBytes;
}

int WebRtcIsac_Decode(ISACStruct* inst, const uint8_t* encoded, size_t len, int16_t* decoded,
                      int16_t* speechType) {
  return DecodeCommon(inst, encoded, len, decoded, speechType, kKindNormal);
}

int WebRtcIsac_DecodeRcu(ISACStruct* inst, const uint8_t* encoded, size_t len, int16_t* decoded,
                         int16_t* speechType) {
  return DecodeCommon(inst, encoded, len, decoded, speechType, kKindRed);
}

// Codes the last complete frame with a local state, leaving the main encoder undisturbed. It can
// be called repeatedly, and fails until a frame has been encoded since the last encoder reset.
int WebRtcIsac_GetRedPayload(ISACStruct* inst, uint8_t* encoded) {
  if (inst == nullptr || encoded == nullptr || !inst->haveLast) return -1;
  // The redundant form restarts from silence so it decodes on its own.
  AdpcmState st;
  WriteHeader(encoded, kKindRed, inst->encRate == 32000 ? 1 : 0, st);
  std::memset(encoded + kHeaderBytes, 0, kFrameSamples8k / 4);
  for (int i = 0; i < kFrameSamples8k; ++i) {
    const int code = Encode2(st, inst->last8k[i]);
    encoded[kHeaderBytes + i / 4] |= static_cast<uint8_t>(code << (6 - 2 * (i % 4)));
  }
  return kIsacStandinRedBytes;
}

}  // extern "C"
