// The body length an HTTP answer's header lines declare, read a line at a
// time as the transfer hands them over. curl reads past a Content-Length it
// cannot hold and keeps the last of several: either would let a cut body
// pass as whole, so every length of one answer must parse and agree. A
// status line starts another answer (interim, redirect, proxy) and forgets
// the length.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::net {

class HttpAnswerLength {
 public:
  enum class Line { kOther, kStatus, kLength, kBadLength };

  // One header line as received, its CR LF included or not.
  Line Take(std::string_view line);

  bool known() const { return known_; }
  std::uint64_t value() const { return value_; }

 private:
  bool TakeValue(std::string_view value);

  bool known_ = false;
  std::uint64_t value_ = 0;
};

}  // namespace platform::net
