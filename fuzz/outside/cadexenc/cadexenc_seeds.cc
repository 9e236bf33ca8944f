// Seeds for the encoder's parameter records: one layer of I420, two layers
// of bottom-up RGB24, and YUY2 with several slices, each followed by a few
// picture bytes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include "outside/cadexenc/tests/cadexenc_records.h"

namespace {

using cadexenc_testing::Record;

void Write(const std::string& path, const SVCEncodingParam& r) {
  std::vector<unsigned char> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<unsigned char>(i * 5));
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Write(dir + "/i420_one_layer", Record(64, 36, 23, 1));
  Write(dir + "/rgb24_two_layers", Record(64, 36, static_cast<int32_t>(0x80000001u), 2));
  SVCEncodingParam yuy2 = Record(48, 32, 20, 1);
  yuy2.sSpatialLayers[0].iSliceMode = 1;
  yuy2.sSpatialLayers[0].iSliceCount = 4;
  Write(dir + "/yuy2_slices", yuy2);
  return 0;
}
