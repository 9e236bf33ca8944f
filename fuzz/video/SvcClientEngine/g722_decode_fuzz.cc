// Received code bytes through the wideband decoder: the first byte picks
// mono or stereo and how the rest is cut into frames; every frame must
// decode to four output bytes per code byte, in the codec's buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/SvcClientEngine/g722_coder.h"
#include "video/SvcClientEngine/vlx_g722_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool stereo = (data[0] & 1) != 0;
  const size_t frame = 1 + (data[0] >> 1) * 4;
  CG722Codec codec;
  tagVlxAudioCodecProperty p = {64000, 16000, stereo ? 2 : 1};
  codec.SetProperty(&p);
  std::vector<uint8_t> rest(data + 1, data + size);
  for (size_t pos = 0; pos < rest.size(); pos += frame) {
    const size_t n = rest.size() - pos < frame ? rest.size() - pos : frame;
    std::vector<uint8_t> chunk(rest.begin() + static_cast<std::ptrdiff_t>(pos),
                               rest.begin() + static_cast<std::ptrdiff_t>(pos + n));
    void* out = nullptr;
    int outLength = -1;
    if (codec.DecodeFrame(chunk.data(), static_cast<int>(n), &out, outLength) != 0) std::abort();
    if (stereo ? outLength != static_cast<int>(4 * (n / 2 * 2)) : outLength != static_cast<int>(4 * n)) std::abort();
  }
  // The plain interface over the whole input, mono.
  int state[kG722StateWords] = {};
  g722_reset_decoder(state);
  state[kG722StrideWord] = 1;
  std::vector<short> pcm(2 * rest.size() + 2);
  if (g722_decode(reinterpret_cast<const char*>(rest.data()), pcm.data(), 0, static_cast<int>(rest.size()), state) !=
      static_cast<int>(2 * rest.size()))
    std::abort();
  return 0;
}
