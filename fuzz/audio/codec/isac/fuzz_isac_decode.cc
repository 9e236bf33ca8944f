// The wideband stand-in's Decode and DecodeRcu on arbitrary payloads: the
// first byte picks the decoder rate (bit 0: 32 kHz); then per payload a flag
// byte (bit 0: redundant), a length byte and the payload.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/codec/isac/isac_standin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ISACStruct* inst = nullptr;
  if (WebRtcIsac_Create(&inst) != 0) return 0;
  const uint16_t khz = (data[0] & 1) ? 32 : 16;
  WebRtcIsac_SetDecSampRate(inst, khz);
  WebRtcIsac_DecoderInit(inst);
  size_t at = 1;
  for (int n = 0; at + 2 <= size && n < 64; ++n) {
    const bool red = (data[at] & 1) != 0;
    const size_t len = std::min<size_t>(data[at + 1], size - at - 2);
    at += 2;
    // An exact heap copy, so any read past the payload shows.
    const std::vector<uint8_t> payload(data + at, data + at + len);
    at += len;
    std::vector<int16_t> out(960);
    int16_t type = 0;
    const int got = red ? WebRtcIsac_DecodeRcu(inst, payload.data(), payload.size(), out.data(), &type)
                        : WebRtcIsac_Decode(inst, payload.data(), payload.size(), out.data(), &type);
    if (got != -1 && got != khz * 30) __builtin_trap();
  }
  WebRtcIsac_Free(inst);
  return 0;
}
