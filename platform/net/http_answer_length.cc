#include "platform/net/http_answer_length.h"

#include <strings.h>

#include <cstring>

namespace platform::net {

HttpAnswerLength::Line HttpAnswerLength::Take(std::string_view line) {
  if (line.size() >= 5 && std::memcmp(line.data(), "HTTP/", 5) == 0) {
    known_ = false;
    value_ = 0;
    return Line::kStatus;
  }
  static constexpr std::string_view kName = "content-length:";
  if (line.size() < kName.size() || strncasecmp(line.data(), kName.data(), kName.size()) != 0) return Line::kOther;
  return TakeValue(line.substr(kName.size())) ? Line::kLength : Line::kBadLength;
}

// A comma-separated list of one value, each within INT64_MAX.
bool HttpAnswerLength::TakeValue(std::string_view value) {
  const char* v = value.data();
  const std::size_t n = value.size();
  std::size_t i = 0;
  for (;;) {
    while (i < n && (v[i] == ' ' || v[i] == '\t')) ++i;
    std::uint64_t number = 0;
    std::size_t digits = 0;
    for (; i < n && v[i] >= '0' && v[i] <= '9'; ++i, ++digits) {
      const std::uint64_t d = static_cast<std::uint64_t>(v[i] - '0');
      if (number > (static_cast<std::uint64_t>(INT64_MAX) - d) / 10) return false;
      number = number * 10 + d;
    }
    while (i < n && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r' || v[i] == '\n')) ++i;
    if (digits == 0) return false;
    if (known_ && number != value_) return false;
    known_ = true;
    value_ = number;
    if (i == n) return true;
    if (v[i] != ',') return false;
    ++i;
  }
}

}  // namespace platform::net
