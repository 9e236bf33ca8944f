// Profile lines as read from a file: headers, entries, comments, quotes and
// lines longer than the reader's buffer.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "recdecode/arm/qvxarm/mcsutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> copy(data, data + size);
  static const char* const kLookups[][2] = {{"S", "k"}, {"s", "K"}, {"", ""}, {"T", "x"}};
  for (const auto& lookup : kLookups) {
    FILE* file = fmemopen(copy.data(), copy.size(), "r");
    if (file == nullptr) return 0;
    char out[64];
    read_init_file(file, lookup[0], lookup[1], out, sizeof out);
    std::fclose(file);
  }
  return 0;
}
