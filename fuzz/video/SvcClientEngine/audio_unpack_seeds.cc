// Writes the audio unpacker fuzz target's seeds with our packer: a mono
// and a stereo media packet, an FEC packet, and one without the extension.
#include <cstdio>
#include <string>
#include <vector>

#include "video/SvcClientEngine/vlx_audio_pack.h"

namespace {

void Save(const std::string& dir, const char* name, const void* bytes, int n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes, 1, static_cast<size_t>(n), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CVlxAudioPack pack;
  std::vector<unsigned char> frame(240, 0x5A);
  void* out = nullptr;
  int n = 0;
  tagVlxPacketParam mono = {16000, 1, 1000, 9, 0x1234, 0, 0};
  pack.DoPack(frame.data(), 240, &mono, &out, n);
  Save(dir, "mono", out, n);
  tagVlxPacketParam stereo = {16000, 2, 1030, 9, 0x1234, 0, 0};
  pack.DoPack(frame.data(), 240, &stereo, &out, n);
  Save(dir, "stereo", out, n);
  tagVlxPacketParam fec = {16000, 2, 1030, 108, 0x1234, 0, 1};
  pack.DoPack(frame.data(), 240, &fec, &out, n);
  Save(dir, "fec", out, n);
  const unsigned char plain[] = {0x80, 0x09, 0, 5, 0, 0, 0, 30, 0, 0, 0, 7, 1, 2, 3, 4};
  Save(dir, "plain", plain, sizeof plain);
  return 0;
}
