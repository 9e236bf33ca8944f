// The fuzz input of the event reader: a signature and the values a sender
// appended under it. Byte 0 is the signature's length (up to 31), the next
// bytes its characters (each byte picks one of kTypes), the rest the values,
// read as the signature asks: u 4 bytes little-endian, b and y one byte, an
// array a count byte (its low three bits; 255 for a list of (uay): one more
// item than a reader takes, each empty) then its elements, an array of
// bytes a count byte then the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eventfuzz {

inline constexpr char kTypes[] = "uybsa()";
inline constexpr size_t kTypeCount = sizeof kTypes - 1;

// The input bytes for a signature and its values.
inline std::vector<uint8_t> Encode(const std::string& signature, const std::vector<uint8_t>& values) {
  std::vector<uint8_t> out{uint8_t(signature.size())};
  for (char c : signature) {
    size_t k = 0;
    while (k < kTypeCount && kTypes[k] != c) ++k;
    out.push_back(uint8_t(k));
  }
  out.insert(out.end(), values.begin(), values.end());
  return out;
}

}  // namespace eventfuzz
