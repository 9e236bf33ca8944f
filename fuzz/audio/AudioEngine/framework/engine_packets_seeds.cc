// Writes the engine packet fuzz target's seeds: 20 ms PCMU and Opus-typed
// streams built with the RTP frame writer on two channels, with a loss, a
// bad id and a restart, in the target's record layout.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioEngine/common/rtp_frame.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Rtp(uint16_t seq, uint32_t ts, int pt, const Bytes& payload) {
  RTP_Frame frame;
  frame.set_sequence_number(seq);
  frame.set_timestamp(ts);
  frame.set_sync_source(0x5678);
  frame.set_payload_type(pt);
  std::memcpy(frame.get_payload_ptr(), payload.data(), payload.size());
  frame.set_payload_size(static_cast<int>(payload.size()));
  return Bytes(frame.get_buffer(), frame.get_buffer() + frame.get_frame_size());
}

// The channel byte for id (id + 1, as the target subtracts one).
void Add(Bytes& out, int id, const Bytes& packet, int pulls, int tens, bool restart = false) {
  out.push_back(static_cast<unsigned char>(id + 1));
  out.push_back(static_cast<unsigned char>(pulls | (tens << 3) | (restart ? 0x40 : 0)));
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
  Bytes two;
  for (int i = 0; i < 20; ++i) {
    if (i != 9) Add(two, 0, Rtp(static_cast<uint16_t>(i), 160u * i, 0, Bytes(160, 0x55)), 1, 1);
    Add(two, 3, Rtp(static_cast<uint16_t>(500 + i), 960u * i, 101, Bytes(40, 0x78)), 1, 1, i == 12);
  }
  Add(two, 10, Rtp(1, 0, 0, Bytes(160, 0)), 1, 0);
  Add(two, -1, Rtp(1, 0, 0, Bytes(160, 0)), 1, 0);
  Add(two, 2, Bytes(), 1, 0);
  Write(dir, "two_channels", two);
  return 0;
}
