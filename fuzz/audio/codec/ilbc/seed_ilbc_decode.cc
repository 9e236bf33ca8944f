// Seeds for the core decoder's fuzz target: frames our encoder made from the
// synthetic vowels in both modes, with a few losses among them.
#include <cstdio>
#include <string>
#include <vector>

#include "audio/codec/ilbc/ilbc.h"
#include "tools/audiofixtures/audio_fixture.h"

// Encodes the vowels afresh for each pairing of frame mode and enhancer setting and writes one
// seed for each, four in all. A seed is the mode byte and then up to 24 frames, each a flag byte
// followed by the encoded bytes unless it is lost. A file error ends the run with 1.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  initILBC();
  const audiofixture::Wav wav = audiofixture::SynthesizeVowels(8000);
  int written = 0;
  for (int mode : {20, 30}) {
    for (int enhancerOff : {0, 1}) {
      iLBC_Enc_Inst_t enc{};
      initEncode(&enc, mode);
      std::vector<uint8_t> seed = {static_cast<uint8_t>((mode == 30 ? 1 : 0) | (enhancerOff ? 2 : 0))};
      const size_t blockl = static_cast<size_t>(enc.blockl);
      // Takes whole blocks only, starting 2000 samples in, which is 250 ms at 8000 Hz.
      for (size_t f = 0; f < 24 && (f + 1) * blockl + 2000 <= wav.samples.size(); ++f) {
        float block[BLOCKL_MAX];
        for (size_t i = 0; i < blockl; ++i) block[i] = wav.samples[2000 + f * blockl + i];
        unsigned char bytes[NO_OF_BYTES_30MS];
        iLBC_encode(bytes, block, &enc);
        // Frames 5, 12 and 19 are marked lost. They are encoded all the same, so the encoder's
        // state runs on as a sender's would, and the target expects no bytes after their flag.
        if (f % 7 == 5) {
          seed.push_back(1);
          continue;
        }
        seed.push_back(0);
        seed.insert(seed.end(), bytes, bytes + enc.no_of_bytes);
      }
      const std::string path = std::string(argv[1]) + "/ilbc_" + std::to_string(mode) + "_" +
                               std::to_string(enhancerOff);
      FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr) return 1;
      const bool ok = std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
      if (std::fclose(file) != 0 || !ok) return 1;
      ++written;
    }
  }
  return written == 4 ? 0 : 1;
}
