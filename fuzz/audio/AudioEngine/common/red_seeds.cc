// Writes the RED fuzz target's seed corpus with the builder.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "audio/AudioEngine/common/tnd_ae_red.h"

namespace {

// Build fills a RED structure with byte patterns, has BuildRedStream serialize it and hands the
// payload to Save, which writes it into the folder from the command line. The inputs cover
// payloads with and without a redundant block. The last one is a hand-written RTP packet, saved
// whole.
void Save(const std::string& dir, const char* name, const unsigned char* p, size_t n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(p, 1, n, f);
  std::fclose(f);
}

void Build(const std::string& dir, const char* name, unsigned primary, unsigned redundant,
           int offset) {
  auto red = std::make_unique<tagTndAERedStruct>();
  std::memset(red.get(), 0, sizeof *red);
  red->pl[0] = 103;
  red->pl[1] = 103;
  red->fragmentationDataLength[0] = static_cast<uint16_t>(primary);
  red->fragmentationDataLength[1] = static_cast<uint16_t>(redundant);
  red->fragmentationTimeDiff[1] = static_cast<int16_t>(offset);
  for (unsigned i = 0; i < primary; ++i) red->fragmentationData[0][i] = static_cast<uint8_t>(i);
  for (unsigned i = 0; i < redundant; ++i) red->fragmentationData[1][i] = static_cast<uint8_t>(~i);
  unsigned char* out = nullptr;
  unsigned int len = 0;
  // The stream has 12 bytes in front of the payload; the fuzz target parses the payload alone, so
  // they are cut off here.
  if (BuildRedStream(*red, 0, out, len) == 0 && out != nullptr) Save(dir, name, out + 12, len - 12);
  delete[] out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Build(dir, "red_480_at_960", 480, 480, 960);
  Build(dir, "red_small", 40, 20, 320);
  Build(dir, "primary_only", 160, 0, 0);
  Build(dir, "primary_1024", 1024, 0, 0);
  // A raw RTP header with CSRCs and an extension in front of a RED payload.
  const unsigned char rtp[] = {0x92, 0xFF, 0x00, 0x01, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4,
                               0,    0,    0,    5,    0xBE, 0xDE, 0x00, 0x01, 1, 2, 3, 4,
                               0xE7, 0x0F, 0x00, 0x02, 0x67, 9, 9, 7};
  // 0x92 announces two CSRCs and an extension, so the header takes 12 + 8 + 4 + 4 = 28 bytes.
  // Behind it, 0xE7 0x0F 0x00 0x02 describes a redundant block of type 103 with offset 960 and
  // length 2 (9, 9), and 0x67 the primary block, whose one byte is 7.
  Save(dir, "rtp_header", rtp, sizeof rtp);
  return 0;
}
