// Hex fixtures and archive helpers for the recorded-playback tests.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_archive.h"

namespace docsharetest {

typedef std::vector<unsigned char> Bytes;

// Hex digits; spaces and '|' separate.
inline Bytes Hex(const std::string& s) {
  Bytes out;
  for (size_t i = 0; i < s.size();) {
    if (std::isxdigit(static_cast<unsigned char>(s[i]))) {
      out.push_back(static_cast<unsigned char>(std::stoul(s.substr(i, 2), nullptr, 16)));
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// What a writer put into a fresh memory archive.
template <class Fn>
Bytes Written(Fn write) {
  CPDMemArchive ar;
  write(ar);
  const unsigned char* p = ar.GetBuffer();
  return Bytes(p, p + ar.GetArchiveSize());
}

// A read archive over a copy of the bytes (kept alive by the holder).
struct ReadArchive {
  explicit ReadArchive(const Bytes& b) : bytes(b), ar(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0) {}
  Bytes bytes;
  CPDMemArchive ar;
};

}  // namespace docsharetest
