// Writes the jitter buffer fuzz target's seeds: 20 ms streams built with
// the RTP frame writer, with loss, reordering, redundant copies and a new
// source, in the target's record layout.
#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioEngine/common/rtp_frame.h"

namespace {

// Turns short tables of packet descriptions into seed files, one record per packet. Write builds
// an RTP frame from each Packet and puts two bytes before it, a packed flag byte and the frame's
// size. pulls and advanceTens get three bits each in the flag byte, so neither may exceed 7.
struct Packet {
  uint16_t seq;
  uint32_t ts;
  uint32_t ssrc;
  int pt;
  bool marker;
  bool primary;
  int advanceTens;
  int pulls;
};

void Write(const std::string& dir, const char* name, const std::vector<Packet>& packets) {
  std::vector<unsigned char> out;
  for (const Packet& p : packets) {
    RTP_Frame frame;
    frame.set_sequence_number(p.seq);
    frame.set_timestamp(p.ts);
    frame.set_sync_source(p.ssrc);
    frame.set_payload_type(p.pt);
    frame.set_marker(p.marker);
    frame.set_payload_size(40);
    for (int i = 0; i < 40; ++i) frame.get_payload_ptr()[i] = static_cast<unsigned char>(p.seq + i);
    // With primary set, one pull and an advance of 2 this is 1 | 2 | 4 | 64 = 71.
    out.push_back(static_cast<unsigned char>((p.primary ? 1 : 0) | 2 | (p.pulls << 2) | (p.advanceTens << 5)));
    out.push_back(static_cast<unsigned char>(frame.get_frame_size()));
    out.insert(out.end(), frame.get_buffer(), frame.get_buffer() + frame.get_frame_size());
  }
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  std::vector<Packet> steady;
  // The sequence number runs from 65530 to 65535, and the cast takes it on to 0 at i = 6.
  for (int i = 0; i < 12; ++i)
    steady.push_back({static_cast<uint16_t>(65530 + i), 160u * i, 7, 0, i == 0, true, 2, 1});
  Write(dir, "steady_wrap", steady);
  // 11 comes after 12 and only as a redundant copy; 13 comes late, after 14, and then again as a
  // copy.
  Write(dir, "loss_reorder_red",
        {{10, 0, 7, 0, true, true, 2, 1}, {12, 320, 7, 0, false, true, 2, 1}, {11, 160, 7, 0, false, false, 0, 0},
         {14, 640, 7, 0, false, true, 2, 1}, {13, 480, 7, 0, false, true, 0, 2}, {13, 480, 7, 0, false, false, 2, 1},
         {15, 800, 7, 0, false, true, 2, 3}});
  // The sequence jumps from 2 to 300 within source 7, then source 0 starts at 5 with its timestamp
  // back at 0.
  Write(dir, "new_source_and_payload",
        {{1, 0, 7, 101, false, true, 2, 1}, {2, 960, 7, 101, false, true, 2, 1}, {300, 1920, 7, 101, false, true, 2, 1},
         {5, 0, 0, 103, false, true, 3, 2}, {6, 480, 0, 103, false, true, 3, 7}});
  return 0;
}
