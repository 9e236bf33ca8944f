// Writes a file of recorded RTP packets from a 16-bit mono WAV through our
// G.711 mu-law (8 kHz input) or Opus (16 kHz input) encoder, 20 ms frames
// arriving 20 ms apart.
//   tndae_packets g711|opus IN.wav OUT.aepk
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/aeplay/packet_file.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "g711") != 0 && std::strcmp(argv[1], "opus") != 0)) {
    std::fprintf(stderr, "usage: tndae_packets g711|opus IN.wav OUT.aepk\n");
    return 1;
  }
  const bool opus = std::strcmp(argv[1], "opus") == 0;
  audiofixture::Wav in;
  if (!audiofixture::LoadWav(argv[2], in)) {
    std::fprintf(stderr, "tndae_packets: cannot read %s\n", argv[2]);
    return 2;
  }
  const int rate = opus ? 16000 : 8000;
  if (in.sampleRate != rate) in = audiofixture::Resample(in, rate);
  const auto packets = aeplay::EncodeStream(in, opus ? 3 : 0, opus ? 0x0F0F0002u : 0x0F0F0001u);
  if (packets.empty() || !aeplay::SavePacketFile(argv[3], packets)) {
    std::fprintf(stderr, "tndae_packets: cannot write %s\n", argv[3]);
    return 3;
  }
  return 0;
}
