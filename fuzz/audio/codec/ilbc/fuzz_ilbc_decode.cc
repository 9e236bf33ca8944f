// The speech codec core's decoder on arbitrary frames: the first byte picks
// the mode (bit 0: 30 ms) and the enhancer (bit 1: off); then per frame a
// flag byte (bit 0: lost) and, for a received frame, 38 or 50 bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  initILBC();
  const int mode = (data[0] & 1) ? 30 : 20;
  iLBC_Dec_Inst_t dec{};
  initDecode(&dec, mode, (data[0] & 2) ? 0 : 1);
  const size_t frameBytes = static_cast<size_t>(dec.no_of_bytes);
  size_t at = 1;
  float out[BLOCKL_MAX];
  // Each frame costs the enhancer's correlation search, a fixed amount of
  // work; a dozen frames reach every state that lasts across frames.
  for (int frames = 0; at < size && frames < 12; ++frames) {
    const bool lost = (data[at++] & 1) != 0;
    if (lost) {
      iLBC_decode(out, nullptr, &dec, 0);
    } else {
      if (size - at < frameBytes) break;
      // An exact heap copy, so any read past the frame shows.
      const std::vector<unsigned char> frame(data + at, data + at + frameBytes);
      at += frameBytes;
      iLBC_decode(out, frame.data(), &dec, 1);
    }
    for (int i = 0; i < dec.blockl; ++i) {
      if (std::isnan(out[i])) __builtin_trap();
    }
  }
  return 0;
}
