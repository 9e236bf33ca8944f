// Hex fixtures for the stream and node tests.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace hmftest {

// "01 0A" and "abc"-style pieces: hex digits, with text in double quotes
// taken byte for byte; spaces and '|' separate.
inline std::vector<unsigned char> Hex(const std::string& s) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '"') {
      size_t j = s.find('"', i + 1);
      for (size_t k = i + 1; k < j; ++k) out.push_back(static_cast<unsigned char>(s[k]));
      i = j + 1;
    } else if (std::isxdigit(static_cast<unsigned char>(s[i]))) {
      out.push_back(static_cast<unsigned char>(std::stoul(s.substr(i, 2), nullptr, 16)));
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// A copy of n bytes at p (none for null).
inline std::vector<unsigned char> Bytes(const unsigned char* p, unsigned long n) {
  return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

}  // namespace hmftest
