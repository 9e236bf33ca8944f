// The decoder bundle's header reader on any byte stream: the input is cut
// at its start codes and every unit goes to one reader, so parameter sets
// seen earlier shape how later slices are read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "outside/cadexdec/svc_slice_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cadex::SvcHeaderReader reader;
  size_t start = 0;
  auto feed = [&](size_t end) {
    if (end > start) {
      cadex::SvcSliceHeader slice;
      reader.ReadNal(std::span<const uint8_t>(data + start, end - start), slice);
    }
  };
  for (size_t i = 0; i + 3 <= size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      feed(i);
      start = i + 3;
      i += 2;
    }
  }
  feed(size);
  return 0;
}
