// Hex: the bytes of a hand-written test fixture. Two hex digits make a byte;
// white space and '|' separate fields; "text" in double quotes stands for
// its own bytes; z<N> for N zero bytes (the padding of fixed-size fields).
// Anything else, or a lone digit, is a mistake in the fixture and throws,
// so that a typo cannot shift the bytes after it. HexDigits writes bytes
// back as hex, for comparing sent bytes with a fixture.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvx_testing {

inline std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> out;
  auto digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  auto refuse = [&](size_t at) {
    throw std::invalid_argument("hex fixture: cannot read \"" + std::string(text.substr(at, 8)) + "\"");
  };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == '|') {
      ++i;
    } else if (c == '"') {
      const size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) refuse(i);
      out.insert(out.end(), text.begin() + i + 1, text.begin() + end);
      i = end + 1;
    } else if (c == 'z') {
      size_t end = i + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      if (end == i + 1) refuse(i);
      out.insert(out.end(), std::stoul(std::string(text.substr(i + 1, end - i - 1))), 0);
      i = end;
    } else if (digit(c) && i + 1 < text.size() && digit(text[i + 1])) {
      out.push_back(static_cast<uint8_t>(value(c) << 4 | value(text[i + 1])));
      i += 2;
    } else {
      refuse(i);
    }
  }
  return out;
}

// The fixture's bytes as a string, for byte-string comparisons.
inline std::string HexString(std::string_view text) {
  const std::vector<uint8_t> b = Hex(text);
  return std::string(b.begin(), b.end());
}

// Bytes as lower-case hex digits, two per byte, nothing between.
inline std::string HexDigits(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace qvx_testing
