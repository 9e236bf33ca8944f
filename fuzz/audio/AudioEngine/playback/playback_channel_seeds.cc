// Writes the playback channel fuzz target's seeds: 20 ms PCMU streams built
// with the RTP frame writer, plain and in RED packets from the RED builder,
// with a loss and a change of payload type, in the target's record layout.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioEngine/common/rtp_frame.h"
#include "audio/AudioEngine/common/tnd_ae_red.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Returns a copy of the packet's bytes, since the frame dies with the call. The payload is copied
// in before its size is set, so it has to fit the room a new frame already has.
Bytes Rtp(uint16_t seq, uint32_t ts, int pt, const Bytes& payload) {
  RTP_Frame frame;
  frame.set_sequence_number(seq);
  frame.set_timestamp(ts);
  frame.set_sync_source(0x1234);
  frame.set_payload_type(pt);
  std::memcpy(frame.get_payload_ptr(), payload.data(), payload.size());
  frame.set_payload_size(static_cast<int>(payload.size()));
  return Bytes(frame.get_buffer(), frame.get_buffer() + frame.get_frame_size());
}

// Fills the main block with the low byte of seq and the redundant one with that of seq - 1, so the
// copy repeats the main block of the packet before: 105 holds bytes of 105 and, 160 timestamp
// units earlier, bytes of 104.
Bytes Red(uint16_t seq, uint32_t ts, bool withRedundant) {
  tagTndAERedStruct red{};
  red.pl[0] = 0;
  red.pl[1] = withRedundant ? 0 : 255;
  red.fragmentationDataLength[0] = 160;
  std::memset(red.fragmentationData[0], seq & 0xFF, 160);
  if (withRedundant) {
    red.fragmentationDataLength[1] = 160;
    red.fragmentationTimeDiff[1] = 160;
    std::memset(red.fragmentationData[1], (seq - 1) & 0xFF, 160);
  }
  unsigned char* buffer = nullptr;
  unsigned length = 0;
  BuildRedStream(red, 0, buffer, length);
  Bytes payload;
  // The builder's first 12 bytes are left out because Rtp puts a header of its own in front. The
  // buffer is ours to delete once copied.
  if (buffer && length > 12) payload.assign(buffer + 12, buffer + length);
  delete[] buffer;
  return Rtp(seq, ts, 127, payload);
}

void Add(Bytes& out, const Bytes& packet, int pulls, int tens) {
  // Two pulls and two tens give 2 | 16 = 18. The size follows high byte first, so 172 bytes are
  // written as 0, 172.
  out.push_back(static_cast<unsigned char>(pulls | (tens << 3)));
  out.push_back(static_cast<unsigned char>(packet.size() >> 8));
  out.push_back(static_cast<unsigned char>(packet.size()));
  out.insert(out.end(), packet.begin(), packet.end());
}

void Write(const std::string& dir, const char* name, const Bytes& out) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Bytes plain;
  for (int i = 0; i < 16; ++i) {
    if (i == 7) continue;  // one loss
    // The timestamp counts from i, so the lost packet leaves a step of 320 between its neighbours.
    // The payload type changes from 0 to 8 at i = 12.
    Add(plain, Rtp(static_cast<uint16_t>(65530 + i), 160u * i, i < 12 ? 0 : 8, Bytes(160, 0x55)), 2, 2);
  }
  Write(dir, "plain_loss_switch", plain);
  Bytes red;
  for (int i = 0; i < 12; ++i) {
    if (i == 4) continue;
    // The first packet has no predecessor to repeat. Packet 104 is left out above, but 105 still
    // brings its block as the redundant copy.
    Add(red, Red(static_cast<uint16_t>(100 + i), 160u * i, i != 0), 2, 2);
  }
  Write(dir, "red_stream", red);
  Bytes odd;
  Add(odd, Rtp(1, 0, 101, Bytes(40, 0xA5)), 1, 2);
  Add(odd, Rtp(2, 960, 13, Bytes(1, 0x40)), 2, 2);
  Add(odd, Rtp(3, 1920, 50, Bytes(20, 0)), 3, 2);
  Write(dir, "opus_cn_unknown", odd);
  return 0;
}
