// A lossless-coder section from arbitrary bytes behind a width and a height
// (two bytes each, little-endian): it decodes or fails, never reading past
// the section or writing past the picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "appshare/dlc/dlc_lossless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  const int w = data[0] | data[1] << 8, h = data[2] | data[3] << 8;
  if (int64_t(w) * h > (1 << 18)) return 0;
  std::vector<uint8_t> section(data + 4, data + size);  // exactly sized, so ASan sees over-reads
  std::vector<uint32_t> px(size_t(w) * size_t(h) + 1);
  auto coder = std::make_unique<CLosslessCompressor>();
  if (coder->StartDecompress(w, h, section.data(), section.size()))
    coder->DecompressImage(w, h, uint32_t(4 * w), px.data());
  coder->FinishDecompress();
  return 0;
}
