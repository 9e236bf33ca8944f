// The recording reader on arbitrary bytes: it must refuse or accept without
// reading past the input, and what it accepts must write back to the same
// bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "outside/qvxpfw/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvxpfw::Recording r;
  std::string error;
  if (!r.Parse(std::span(data, size), &error)) {
    if (error.empty() || !r.channels().empty()) std::abort();
    return 0;
  }
  std::vector<uint8_t> out;
  if (!r.Serialize(out, &error)) std::abort();
  if (out != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
