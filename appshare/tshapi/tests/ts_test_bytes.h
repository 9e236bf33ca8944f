// Hex fixtures for the share record tests: pairs of hex digits, anything
// else separates.
#pragma once

#include <cctype>
#include <cstdint>
#include <string_view>
#include <vector>

#include "appshare/tshapi/ts_mem_archive.h"

namespace tstest {

inline std::vector<uint8_t> Hex(std::string_view s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size();) {
    if (std::isxdigit(static_cast<unsigned char>(s[i]))) {
      auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10; };
      out.push_back(static_cast<uint8_t>(digit(s[i]) * 16 + digit(s[i + 1])));
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// The record's fixed part as its own writer writes it.
template <class R>
std::vector<uint8_t> Written(const R& record) {
  std::vector<uint8_t> out(R::kSize);
  TSMemArchive archive(out.data(), R::kSize);
  record.SerializeTo(archive);
  return out;
}

}  // namespace tstest
