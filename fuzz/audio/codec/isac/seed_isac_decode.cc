// Seeds for the wideband stand-in's decode fuzz target: frames and
// redundant payloads our encoder made from the synthetic vowels.
#include <cstdio>
#include <string>
#include <vector>

#include "audio/codec/isac/isac_standin.h"
#include "tools/audiofixtures/audio_fixture.h"

// Encodes the vowels at 16 and 32 kHz and writes one seed for each rate. The samples go to the
// encoder in 10 ms blocks; each packet that comes out is stored with flag 0, followed by its
// redundant form with flag 1 if there is one.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  for (uint16_t khz : {16, 32}) {
    const audiofixture::Wav wav = audiofixture::SynthesizeVowels(khz * 1000);
    ISACStruct* inst = nullptr;
    if (WebRtcIsac_Create(&inst) != 0) return 1;
    WebRtcIsac_SetEncSampRate(inst, khz);
    WebRtcIsac_EncoderInit(inst, 1);
    std::vector<uint8_t> seed = {static_cast<uint8_t>(khz == 32 ? 1 : 0)};
    const size_t block = khz * 10u;
    // Starts 300 ms in. The size is tested before a block, so the last packets may take the seed
    // past 1500 bytes.
    for (size_t at = block * 30; at + block <= wav.samples.size() && seed.size() < 1500; at += block) {
      uint8_t packet[kIsacStandinMaxPacket];
      const int len = WebRtcIsac_Encode(inst, wav.samples.data() + at, packet);
      // A call that yields no packet, or fails, adds no record.
      if (len <= 0) continue;
      seed.push_back(0);
      seed.push_back(static_cast<uint8_t>(len));
      seed.insert(seed.end(), packet, packet + len);
      // Reuses the packet buffer, so the normal payload must already be in the seed.
      const int red = WebRtcIsac_GetRedPayload(inst, packet);
      if (red > 0) {
        seed.push_back(1);
        seed.push_back(static_cast<uint8_t>(red));
        seed.insert(seed.end(), packet, packet + red);
      }
    }
    WebRtcIsac_Free(inst);
    const std::string path = std::string(argv[1]) + "/isac_" + std::to_string(khz);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 1;
    const bool ok = std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
    if (std::fclose(file) != 0 || !ok) return 1;
  }
  return 0;
}
