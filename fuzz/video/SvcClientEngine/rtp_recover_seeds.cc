// Writes the wait-list fuzz target's seeds: packets in order, out of order,
// with a gap that is given up, across the sequence wrap, FEC packets, and
// the parts of one aggregated packet.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/video/SvcClientEngine/rtp_recover_input.h"

namespace {

using namespace rtp_recover_fuzz;

std::vector<uint8_t> Rtp(uint16_t seq, uint32_t ts, uint8_t pt = 98) {
  std::vector<uint8_t> p = {0x80, pt};
  Put16(p, seq);
  Put32(p, ts);
  Put32(p, 0x11223344);
  for (uint8_t b : {0x7C, 0x85, 0x01, 0x02}) p.push_back(b);
  return p;
}

void Save(const std::string& dir, const char* name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void Packet(std::vector<uint8_t>& out, uint16_t step, uint16_t seq, uint32_t ts, uint8_t codec = 1,
            uint8_t pt = 98) {
  AddPacket(out, step, seq, ts, codec, Rtp(seq, ts, pt));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  std::vector<uint8_t> s;

  for (uint16_t i = 0; i < 6; ++i) {
    Packet(s, 10, static_cast<uint16_t>(100 + i), 90000u + 3000u * i);
    AddTimer(s, 5);
  }
  Save(dir, "in_order", s);

  s.clear();
  Packet(s, 10, 10, 90000);
  Packet(s, 10, 12, 93000);
  Packet(s, 10, 11, 90000);
  AddTimer(s, 15);
  AddTimer(s, 1000);
  Save(dir, "reordered", s);

  s.clear();
  Packet(s, 10, 10, 90000, 0);
  AddTimer(s, 0);
  Packet(s, 10, 12, 93000, 0);
  AddTimer(s, 600);
  Packet(s, 10, 11, 90000, 0);
  AddTimer(s, 1000);
  Save(dir, "given_up", s);

  s.clear();
  Packet(s, 10, 65534, 90000);
  Packet(s, 10, 65535, 90000);
  Packet(s, 10, 1, 93000);
  AddTimer(s, 30);
  Packet(s, 10, 0, 93000);
  AddTimer(s, 1000);
  Save(dir, "wrap", s);

  s.clear();
  Packet(s, 10, 20, 90000, 1, 110);
  Packet(s, 10, 21, 90000, 1, 111);
  Packet(s, 10, 22, 90000, 1, 112);
  Packet(s, 0, 22, 90000, 1, 112);  // another part of the same packet
  Packet(s, 0, 22, 99000, 1, 112);  // same number, other time
  AddTimer(s, 15);
  Save(dir, "fec_and_merge", s);
  return 0;
}
