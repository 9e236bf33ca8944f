// Seeds for the WAV fuzz target: small 16-bit files from our own writer,
// into the folder given as the argument.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/wav_format.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  using namespace platform::audio;
  const std::string dir = argv[1];
  bool ok = true;
  int i = 0;
  for (StreamFormat f : {StreamFormat{8000, 1}, StreamFormat{44100, 2}, StreamFormat{48000, 4}}) {
    std::vector<uint8_t> file = Pcm16WavHeader(f, f.channels * 6);
    for (uint32_t s = 0; s < f.channels * 3; ++s) {
      int16_t v = FloatToPcm16(s * 0.1f - 0.5f);
      file.push_back(static_cast<uint8_t>(v));
      file.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    FILE* out = std::fopen((dir + "/seed" + std::to_string(i++) + ".wav").c_str(), "wb");
    if (!out) return 1;
    ok &= std::fwrite(file.data(), 1, file.size(), out) == file.size();
    ok &= std::fclose(out) == 0;
  }
  return ok ? 0 : 1;
}
