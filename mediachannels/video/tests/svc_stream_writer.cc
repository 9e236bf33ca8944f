// Writes a two-layer camera test stream's packets, in sending order, to
// the file named by its argument: each a 32-bit little-endian length, then
// the packet. A tool of its own, so the engine road's test does not link
// the stream library's static copy of the engine's RTP code.
#include <cstdio>

#include "video/SvcClientEngine/tests/vlx_test_stream.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  vlx_test::StreamOptions options;
  options.frames = 20;
  const vlx_test::TestStream stream = vlx_test::MakeTestStream(options);
  if (!stream.ok) return 1;
  FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) return 1;
  for (const auto& frame : stream.frames) {
    for (const auto& group : frame.groups) {
      for (const auto& packet : group) {
        const uint32_t n = static_cast<uint32_t>(packet.size());
        const unsigned char length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        std::fwrite(length, 1, 4, f);
        std::fwrite(packet.data(), 1, packet.size(), f);
      }
    }
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
