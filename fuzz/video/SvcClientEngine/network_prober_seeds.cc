// Writes the prober fuzz target's seeds: a request, data packets, an end
// notice and a result, each behind a two-octet length, as one sender
// would send them, and a run with a foreign authentication.
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian, unlike the length in front of each packet: 1000 becomes E8 03 00 00. The caller
// must leave four octets from at, as nothing checks the bound.
void Put32(Bytes& b, size_t at, int v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * i));
}

// A 12-octet RTP header, then the probe block; field offsets count from the block's start. 0xA3 is
// payload type 35 with the marker bit set. The authentication fills block octets 36 to 43,
// counting up from auth, so payload must be at least 44, the default.
Bytes Packet(int type, std::vector<std::pair<int, int>> fields, unsigned char auth, size_t payload = 44) {
  Bytes p(12 + payload, 0);
  p[0] = 0x80;
  p[1] = 0xA3;
  p[3] = 1;
  Put32(p, 12 + 8, type);
  for (auto [offset, value] : fields) Put32(p, 12 + static_cast<size_t>(offset), value);
  for (int i = 0; i < 8; ++i) p[12 + 36 + static_cast<size_t>(i)] = static_cast<unsigned char>(auth + i);
  return p;
}

// The length goes high octet first, as the target reads it: a 1012-octet packet is preceded by 03
// F4.
void Add(Bytes& seed, const Bytes& packet) {
  seed.push_back(static_cast<unsigned char>(packet.size() >> 8));
  seed.push_back(static_cast<unsigned char>(packet.size()));
  seed.insert(seed.end(), packet.begin(), packet.end());
}

void Save(const std::string& dir, const char* name, const Bytes& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The request carries 0xA1 in both seeds. In the second run the packets after it carry 0xB1, so
  // they don't match the request that came before them.
  for (unsigned char auth : {0xA1, 0xB1}) {
    Bytes seed;
    Add(seed, Packet(0, {{12, 2}, {16, 16}, {20, 1000}, {32, 15}}, 0xA1));
    // The sequence sits in the upper half of the field at 12, so 3 is stored as 00 00 03 00. The
    // field at 16 repeats the payload size.
    for (int seq = 0; seq < 4; ++seq) Add(seed, Packet(4, {{12, seq << 16}, {16, 1000}, {20, 15}, {24, 700}}, auth, 1000));
    Add(seed, Packet(4, {{16, 100}, {20, 8}}, auth, 100));
    Add(seed, Packet(2, {{12, 1}, {16, 15}, {32, 15}}, auth));
    Add(seed, Packet(3, {{12, 2000}, {16, 700}, {20, 1800}, {32, 15}}, auth));
    Add(seed, Packet(1, {{12, 1}, {24, 15}}, auth));
    Save(dir, auth == 0xA1 ? "one_sender" : "foreign_data", seed);
  }
  return 0;
}
