// Manifest and version texts: the splitter and the bounds-checked tokenizer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gpc/common/gpc_utils.h"

extern const char kGpcTraceModule[] = "GPCPlugin";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte serves twice: its low three bits give 0 to 7 delimiter bytes, its top bit picks
  // the size told to the tokenizer. With 0x82, bytes 1 and 2 are delimiters and the text starts at
  // byte 3.
  size_t split = data[0] % 8;
  if (split + 1 > size) return 0;
  std::string delimiters(reinterpret_cast<const char*>(data + 1), split);
  std::string text(reinterpret_cast<const char*>(data + 1 + split), size - 1 - split);
  divideStr(text, delimiters);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  std::string delims(delimiters.c_str());
  // With the top bit set, the count reaches 8 past the buffer, so only the NUL can stop the
  // tokenizer in time.
  size_t remaining = data[0] & 0x80 ? buffer.size() + 8 : text.size();
  char* context = nullptr;
  char* p = buffer.data();
  for (int i = 0; i < 100000; ++i) {
    char* token = strtok_s(p, &remaining, delims.c_str(), &context);
    if (!token) break;
    p = nullptr;
  }
  return 0;
}
