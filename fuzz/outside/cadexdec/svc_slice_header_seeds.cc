// Seeds for the header reader: the units of its tests as one stream, and a
// few pictures from OpenH264's encoder.
#include <cstdio>
#include <string>
#include <vector>

#include "outside/cadexdec/tests/openh264_test_encoder.h"

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Joins the access units of up to three pictures; a failed encode ends the loop and keeps the
// units gathered so far, possibly none.
std::vector<uint8_t> Encoded() {
  std::vector<uint8_t> stream;
  cadex_testing::TestEncoder encoder(32, 32, 100000, 10);
  // I420 size: 1024 luma bytes plus 512 chroma bytes, 1536 in all.
  std::vector<uint8_t> frame(32 * 32 * 3 / 2, 90);
  for (int i = 0; i < 3; ++i) {
    // The frame is reused, so changes at offsets 0, 7 and 14 add up and each picture differs from
    // the last by one luma sample.
    frame[i * 7] = 200;
    SFrameBSInfo info;
    if (!encoder.Encode(frame, i * 100, info)) break;
    const std::vector<uint8_t> unit = cadex_testing::AccessUnit(info);
    stream.insert(stream.end(), unit.begin(), unit.end());
  }
  return stream;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The low five bits after each start code give the unit type: 0x67 is 7, 0x6F is 15 (subset
  // sequence set), 0x74 is 20 (slice extension). Parameter sets come before the slices that need
  // them.
  Write(dir + "/units.264", {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0xED, 0x02, 0x83, 0xF2,  // sequence set
                             0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80,                          // picture set
                             0, 0, 0, 1, 0x65, 0x88, 0x81, 0x00, 0x60,                    // IDR
                             0, 0, 0, 1, 0x41, 0x9A, 0x63, 0x13, 0xBC,                    // P, long-term mark
                             0, 0, 0, 1, 0x6F, 0x53, 0x00, 0x1E, 0x4B, 0x2D, 0x01, 0x40, 0x5F, 0x20,
                             0, 0, 0, 1, 0x68, 0x48, 0xE3, 0xC8,
                             0, 0, 0, 1, 0x74, 0x80, 0x10, 0x47, 0x99, 0x10, 0x80});
  Write(dir + "/encoded.264", Encoded());
  return 0;
}
