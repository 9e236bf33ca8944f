// An answer's header lines, as the transfer hands them to the length
// reader one at a time: the input is cut after each LF.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/http_answer_length.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Line = platform::net::HttpAnswerLength::Line;
  platform::net::HttpAnswerLength length;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const size_t cut = end == std::string_view::npos ? rest.size() : end + 1;
    const bool knownBefore = length.known();
    const uint64_t before = length.value();
    switch (length.Take(rest.substr(0, cut))) {
      case Line::kStatus:
        if (length.known()) std::abort();
        break;
      case Line::kLength:
        // A second length may only repeat the first.
        if (!length.known() || (knownBefore && length.value() != before)) std::abort();
        if (length.value() > uint64_t(INT64_MAX)) std::abort();
        break;
      case Line::kBadLength:
        return 0;  // the transfer stops here
      case Line::kOther:
        if (length.known() != knownBefore || length.value() != before) std::abort();
        break;
    }
    rest.remove_prefix(cut);
  }
  return 0;
}
