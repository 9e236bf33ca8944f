/*
 * Parses arbitrary bytes as WAV and traps if an accepted result has zero channels or an incomplete
 * sample frame.
 */
#include <cstddef>
#include <cstdint>

#include "platform/audio/wav_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::audio::WavData wav;
  std::string why;
  if (platform::audio::ParseWav({data, size}, wav, &why)) {
    if (wav.format.channels == 0 || wav.samples.size() % wav.format.channels != 0) __builtin_trap();
  }
  return 0;
}
