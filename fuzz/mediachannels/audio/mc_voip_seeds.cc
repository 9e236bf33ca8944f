// Seeds for the VoIP fuzz target from our own writers: each packet form and
// the speaker PDUs.
#include <cstdio>
#include <string>
#include <vector>

#include "mediachannels/audio/voip/voip_writer.h"

namespace {

void Save(const std::string& dir, const char* name, const voipwriter::Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const voipwriter::Bytes p24(24, 0x5a), p4(4, 0x11), p38(38, 0x22);
  Save(dir, "form0", voipwriter::Form0(0x8001, 1000, 7, 13, p24, p4));
  Save(dir, "formA2", voipwriter::FormA2(false, 3, 800, 9, 102, p38, p38));
  Save(dir, "formB2", voipwriter::FormA2(true, 3, 800, 9, 0, p24, p24));
  Save(dir, "formA1", voipwriter::FormA1(voipwriter::Rtp(0, 5, 160, 11, p24)));
  const voipwriter::Frame frames[] = {{0x0d, 160, 1, p4}, {0x8d, 320, 2, p24}};
  Save(dir, "formC", voipwriter::FormC(0x01020304, 99, frames));
  const voipwriter::Speaker speakers[] = {{7, true}, {9, false}};
  Save(dir, "speakers", voipwriter::SpeakerList(speakers));
  const uint32_t sources[] = {5, 6};
  Save(dir, "newspeaker", voipwriter::NewSpeaker(true, sources));
  return 0;
}
