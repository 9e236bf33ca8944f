// Seeds for the snoop fuzz target: Opus voice streams with losses, a
// duplicate and a late packet, each packet behind its length byte.
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes streams of hand-made RTP packets, each as a length byte and then its bytes. Packet lays
// out a 12-byte big-endian header and a payload whose second byte is the given flags; main gathers
// packets into lists and Save writes each list to a file. The length has one byte, so a packet may
// have at most 255 bytes, 243 of them payload.
std::vector<unsigned char> Packet(unsigned seq, unsigned ts, unsigned ssrc, int payload, unsigned char flags) {
  std::vector<unsigned char> p = {0x80, 101, (unsigned char)(seq >> 8), (unsigned char)seq, (unsigned char)(ts >> 24),
                                  (unsigned char)(ts >> 16), (unsigned char)(ts >> 8), (unsigned char)ts,
                                  (unsigned char)(ssrc >> 24), (unsigned char)(ssrc >> 16), (unsigned char)(ssrc >> 8),
                                  (unsigned char)ssrc};
  for (int i = 0; i < payload; ++i) p.push_back(i == 0 ? 0x78 : i == 1 ? flags : 0x55);
  return p;
}

void Save(const std::string& dir, const char* name, const std::vector<std::vector<unsigned char>>& packets) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  for (const auto& p : packets) {
    std::fputc(int(p.size()), f);
    std::fwrite(p.data(), 1, p.size(), f);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::vector<std::vector<unsigned char>> stream;
  for (unsigned i = 0; i < 300; ++i) {
    // Leaves out i = 5, 42, 79 and so on. Sequence number and timestamp still count on, so the gap
    // shows in both.
    if (i % 37 == 5) continue;                                  // a loss now and then
    stream.push_back(Packet(i, 960 * i, 0x1111, i % 11 == 0 ? 9 : 60, i % 13 == 0 ? 0xC0 : 0x80));
    if (i == 100) stream.push_back(stream.back());              // a duplicate
  }
  Save(argv[1], "voice", stream);
  std::vector<std::vector<unsigned char>> two;
  for (unsigned i = 0; i < 120; ++i) {
    // 65500 + i passes 65535 at i = 36; the byte casts in Packet drop the carry, so the sequence
    // goes on from 0.
    two.push_back(Packet(65500 + i, 960 * i, 0x2222, 40, 0x80));
    two.push_back(Packet(i, 960 * i, 0x3333, 20, 0x00));
  }
  Save(argv[1], "two_sources_wrap", two);
  return 0;
}
