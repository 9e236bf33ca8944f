// Seeds for the VoIP fuzz target from our own writers: each packet form and
// the speaker PDUs.
#include <cstdio>
#include <string>
#include <vector>

#include "mediachannels/audio/voip/voip_writer.h"
#include "outside/playercontract/qvx_pdu.h"

namespace {

void Save(const std::string& dir, const char* name, const voipwriter::Bytes& b) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

}  // namespace

// The controller target's seeds: a pick byte (bit 0 the VoIP channel, bits
// 1-3 the record kind, bit 5 the keyed controller, bits 6-7 a jump (1) or a
// pause (2) before it) and the record.
voipwriter::Bytes Picked(uint8_t pick, CQVXPduObject& record) {
  // The pick byte leads because the controller target reads it from byte 0 and passes on the rest
  // as the record. For example, 0x05 sets bit 0 (channel 20) and puts 2 in bits 1-3, which selects
  // kind 1004.
  voipwriter::Bytes b = {pick};
  const std::vector<uint8_t> r = QVXPduToBytes(record);
  b.insert(b.end(), r.begin(), r.end());
  return b;
}

void ControllerSeeds(const std::string& dir) {
  const voipwriter::Bytes p24(24, 0x5a);
  CPSESendRawPDU voice;
  voice.Set(0, 40, 0x40, voipwriter::Form0(1, 1000, 7, 13, p24, p24));
  Save(dir, "voice", Picked(0x05, voice));
  // The same record as the plain voice seed; only bit 5 differs, which sends it to the controller
  // whose index carries a session key.
  Save(dir, "voice_keyed", Picked(0x25, voice));
  // 0x45 has 1 in its top two bits, so a jump and a resume come before the record; 0x85 below has
  // 2 there, for a pause and a resume.
  Save(dir, "voice_after_jump", Picked(0x45, voice));
  CPSESendRawPDU frames;
  const voipwriter::Frame isac[] = {{103, 480, 3, voipwriter::Bytes(30, 0x33)}};
  frames.Set(0, 40, 0x40, voipwriter::FormC(9, 480, isac));
  Save(dir, "frames_after_pause", Picked(0x85, frames));
  const voipwriter::Speaker speakers[] = {{7, true}};
  CPSESendRawPDU command;
  command.Set(0, 0, 0, voipwriter::SpeakerList(speakers));
  Save(dir, "speakers", Picked(0x05, command));
  CPSESendRawPDU wav;
  wav.Set(0, 20, 0, voipwriter::Bytes(160, 0xff));
  // 0x14 leaves bit 0 clear for channel 5, and its bit 4 sets the sub code to 2006.
  Save(dir, "wav_block", Picked(0x14, wav));
  CPSESendSyncPDU sync;
  sync.Set(0, 100);
  // Bits 1-3 of 0x07 hold 3, which selects kind 1005; in 0x08 below they hold 4, for kind 1008.
  Save(dir, "sync", Picked(0x07, sync));
  CPSESendSAInfoPDU sessions;
  // One 8-byte session of two little-endian values: 0, then 10 27 00 00, which is 10000.
  sessions.Set(0, voipwriter::Bytes{0, 0, 0, 0, 0x10, 0x27, 0, 0});
  Save(dir, "sessions", Picked(0x08, sessions));
}

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The folder's path decides which target is seeded, so a controller corpus needs "mc_audio_ctrl"
  // somewhere in its path. Any other path gets bare packets without a pick byte.
  if (dir.find("mc_audio_ctrl") != std::string::npos) {
    ControllerSeeds(dir);
    return 0;
  }
  const voipwriter::Bytes p24(24, 0x5a), p4(4, 0x11), p38(38, 0x22);
  // The two payloads differ in length, 24 and 4 bytes, so a reader that mixes up their sizes meets
  // a mismatch.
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
