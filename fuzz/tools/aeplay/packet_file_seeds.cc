// Writes the packet-file fuzz target's seeds with our own writer: a short
// G.711 stream of the vowel fixture, and a file of two odd packets.
#include <string>

#include "tools/aeplay/packet_file.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  audiofixture::Wav vowels = audiofixture::SynthesizeVowels(8000);
  vowels.samples.resize(1600);
  aeplay::SavePacketFile(dir + "/g711", aeplay::EncodeStream(vowels, 0, 0x1234));
  aeplay::SavePacketFile(dir + "/odd", {{0, {0x80}}, {70000, std::vector<uint8_t>(300, 0xA5)}});
  return 0;
}
